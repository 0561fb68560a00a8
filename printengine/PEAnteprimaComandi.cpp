// The output commands of the preview: the page on screen or all pages to the printer or to a
// PDF, separated-values or text file through the output window's renderers, the separator of
// the separated-values output, and the closing.
#include "printengine/PEAnteprima.h"

#include "printengine/PEStampaInCorso.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Servizi.h"
#include "printengine/mPrinterEngine.h"

#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace printengine {

namespace {

// Registry place of the separator for the current user; leggiSeparatore and scriviSeparatore must
// use the same key and value, or a stored choice is not found again.
const QString kChiaveSeparatore = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano");
const QString kValoreSeparatore = QStringLiteral("SeparatoreCSV");

}  // namespace

// Each pair gives an entry's command key and its text. The key is stored as the action's data and
// read back at the moment of the click, not captured here, so preparaMenuCSV can change what an
// entry does without a new connection. The menu is a child of the button and goes with it.
QMenu* PEAnteprima::menu(QToolButton* b, const QList<QPair<QString, QString>>& voci) {
    auto* m = new QMenu(b);
    m->setObjectName(b->objectName() + QStringLiteral("Menu"));
    for (const auto& [chiave, testo] : voci) {
        QAction* a = m->addAction(testo);
        a->setObjectName(chiave);
        a->setData(chiave);
        connect(a, &QAction::triggered, this, [this, a] { comando(a->data().toString()); });
    }
    b->setMenu(m);
    // With this mode only the arrow opens the menu; a press on the body still emits clicked, which
    // creaComandi ties to the button's own key.
    b->setPopupMode(QToolButton::MenuButtonPopup);
    return m;
}

void PEAnteprima::creaComandi() {
    QToolButton* stampa = pulsante(barOpzioni_, QStringLiteral("Stampa"), QStringLiteral("Stampa tutto"),
                                   QStringLiteral("Stampa"), -1);
    QMenu* m = menu(stampa, {{QStringLiteral("StampaCorrente"), QStringLiteral("Stampa pagina corrente")},
                             {QStringLiteral("StampaTutto"), QStringLiteral("Stampa tutte le pagine")}});
    // Taken by position: index 1 must stay the entry for all pages if the list above is reordered.
    stampaTutto_ = m->actions().at(1);

    generaPDF_ = pulsante(barOpzioni_, QStringLiteral("GeneraPDF"), QStringLiteral("Genera PDF"),
                          QStringLiteral("Genera PDF"), -1);
    menu(generaPDF_, {{QStringLiteral("PDFCorrente"), QStringLiteral("Pagina corrente")},
                      {QStringLiteral("PDFTutto"), QStringLiteral("Tutte le pagine")}});

    generaCSV_ = pulsante(barOpzioni_, QStringLiteral("GeneraCSV"),
                          QStringLiteral("Genera un foglio elettronico in formato CSV"),
                          QStringLiteral("Esporta Excel"), -1);
    m = menu(generaCSV_, {{QStringLiteral("CSVCorrente"), QStringLiteral("Pagina corrente")},
                          {QStringLiteral("CSVTutto"), QStringLiteral("Tutte le pagine")},
                          {QStringLiteral(";"), QStringLiteral("Imposta \";\" come separatore")}});
    // Also taken by position. This entry's key alternates between "," and ";", so it gets a fixed
    // object name in place of the one menu() derived from the key.
    separatore_ = m->actions().at(2);
    separatore_->setObjectName(QStringLiteral("SeparatoreCSV"));
    // The text given at creation is a placeholder: key and text are set again each time the menu
    // is about to open.
    connect(m, &QMenu::aboutToShow, this, [this] { preparaMenuCSV(); });

    generaTXT_ = pulsante(barOpzioni_, QStringLiteral("GeneraTXT"),
                          QStringLiteral("Genera un file di testo TXT"), QStringLiteral("Esporta testo"), -1);
    menu(generaTXT_, {{QStringLiteral("TXTCorrente"), QStringLiteral("Pagina corrente")},
                      {QStringLiteral("TXTTutto"), QStringLiteral("Tutte le pagine")}});

    QToolButton* esci =
        pulsante(barOpzioni_, QStringLiteral("Esci"), QStringLiteral("Esci dall'anteprima di stampa"),
                 QStringLiteral("Chiusura anteprima"), -1);

    // A click on the body of a button.
    for (QToolButton* b : {stampa, generaPDF_, generaCSV_, generaTXT_, esci})
        connect(b, &QToolButton::clicked, this, [this, b] { comando(b->objectName()); });
}

void PEAnteprima::comando(const QString& chiave) {
    // An output that fails tells the user and leaves the preview as it was: nothing of the
    // failure leaves the library through the window's event.
    try {
        eseguiComando(chiave);
    } catch (const std::exception& e) {
        // stampa and uscitaFile disable the window and an exception skips their last line, so it
        // is enabled again here. By now the unwinding has already destroyed the output window they
        // held.
        setEnabled(true);
        vb::MsgBox(QStringLiteral("Errore durante l'uscita di stampa: %1").arg(QString::fromUtf8(e.what())),
                   vb::vbCritical, QStringLiteral("Errore stampa"));
    }
}

void PEAnteprima::eseguiComando(const QString& chiave) {
    // A button's own key acts like its entry for all pages, so GeneraPDF equals PDFTutto. The file
    // kinds are 0 for PDF, 1 for text and 2 for separated values. The keys "," and ";" are
    // themselves the separator to set; an unknown key does nothing.
    if (chiave == QLatin1String("Stampa") || chiave == QLatin1String("StampaTutto"))
        stampa(true);
    else if (chiave == QLatin1String("StampaCorrente"))
        stampa(false);
    else if (chiave == QLatin1String("GeneraPDF") || chiave == QLatin1String("PDFTutto"))
        uscitaFile(0, true);
    else if (chiave == QLatin1String("PDFCorrente"))
        uscitaFile(0, false);
    else if (chiave == QLatin1String("GeneraCSV") || chiave == QLatin1String("CSVTutto"))
        uscitaFile(2, true);
    else if (chiave == QLatin1String("CSVCorrente"))
        uscitaFile(2, false);
    else if (chiave == QLatin1String("GeneraTXT") || chiave == QLatin1String("TXTTutto"))
        uscitaFile(1, true);
    else if (chiave == QLatin1String("TXTCorrente"))
        uscitaFile(1, false);
    else if (chiave == QLatin1String(",") || chiave == QLatin1String(";"))
        scriviSeparatore(chiave);
    else if (chiave == QLatin1String("Esci"))
        close();
}

void PEAnteprima::stampa(bool tutto) {
    if (!motore_ || !PreparaStampante(*motore_)) return;
    // The renderer runs the event loop before each page, so without this the user could start a
    // second output from the preview while the first is running.
    setEnabled(false);
    std::unique_ptr<UscitaStampa> uscita = Servizi().CreaUscita();
    uscita->Mostra(nullptr);
    uscita->Stampa(*this, *motore_, tutto);
    uscita->Chiudi();
    setEnabled(true);
}

// An empty path from PreparaFileOutput means there is nothing to write: the output is skipped, but
// the window must still be enabled again at the end.
void PEAnteprima::uscitaFile(int tipo, bool tutto) {
    if (!motore_) return;
    setEnabled(false);
    QString nome = motore_->NomeFile();
    const QString percorso = PreparaFileOutput(tipo, nome);
    if (!percorso.isEmpty()) {
        // Must come before the renderer is called: it gets no path argument and takes its target
        // from the engine's NomeFile.
        motore_->NomeFile(percorso);
        std::unique_ptr<UscitaStampa> uscita = Servizi().CreaUscita();
        uscita->Mostra(this);
        if (tipo == 0)
            uscita->StampaPDF(*this, *motore_, tutto, false);
        else if (tipo == 2)
            uscita->StampaCSV(*this, *motore_, tutto);
        else
            uscita->StampaTXT(*this, *motore_, tutto);
        uscita->Chiudi();
    }
    setEnabled(true);
}

// Accepts only a stored value of a string type; when the value is absent or of another type, the
// separator is a tab.
void PEAnteprima::leggiSeparatore() {
    os::ValoreRegistro v;
    if (os::Registro().LeggiValore(kChiaveSeparatore, kValoreSeparatore, &v) &&
        (v.tipo == os::REG_SZ || v.tipo == os::REG_EXPAND_SZ))
        separatoreCSV_ = v.testo;
    else
        separatoreCSV_ = QStringLiteral("\t");
}

// Offers the separator not in use. Starting from a tab the entry offers ","; once that is chosen
// it offers ";", then "," again. The tab itself is not offered.
void PEAnteprima::preparaMenuCSV() {
    const QString chiave = separatoreCSV_ == QLatin1String(",") ? QStringLiteral(";") : QStringLiteral(",");
    separatore_->setData(chiave);
    separatore_->setText(QStringLiteral("Imposta \"") + chiave + QStringLiteral("\" come separatore"));
}

void PEAnteprima::scriviSeparatore(const QString& separatore) {
    // Changes this preview at once; the registry write below keeps the choice for the next
    // leggiSeparatore.
    separatoreCSV_ = separatore;
    os::Registro().ScriviValore(kChiaveSeparatore, kValoreSeparatore,
                                os::ValoreRegistro::Stringa(separatore));
}

}  // namespace printengine
