/*
 * Lets the user say where the data folder is, and hands the answer back in cNuovoPercorso and
 * lCreaStruttura. The caller fills in the previous path, then SchedaAzzera picks one of three
 * modes (change, first start, data not reachable) and words the labels for it. The mode also
 * steers the status texts and the refusals later on. Each check of the box goes through
 * ControlloPercorso::Controlla, which also fills completamento_, the piece that Conferma appends
 * to the chosen path. The dialog is accepted only when Conferma returns true.
 */
#include "shell/frmLocalizzazioneArchivi.h"

#include "archive/qdSistema.h"
#include "platform/os/Cartelle.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using MainModulo::ControlloPercorso;

frmLocalizzazioneArchivi::frmLocalizzazioneArchivi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLocalizzazioneArchivi"));
    setWindowTitle(QStringLiteral("Localizzazione Archivi"));
    auto* colonna = new QVBoxLayout(this);
    // A dialog of fixed size, as its contents need it: the window manager draws no resize strip
    // along its bottom edge, and a status that wraps onto more lines makes it taller.
    colonna->setSizeConstraint(QLayout::SetFixedSize);
    // By index: 0 is the title, 1 and 2 the explanation, 3 the red warning, 4 the caption of the
    // box, 5 the status line. SchedaAzzera and mostraStato rely on these places.
    for (int i = 0; i < 6; ++i) {
        etichette_[i] = new QLabel(this);
        etichette_[i]->setObjectName(QStringLiteral("etcLabel%1").arg(i));
        etichette_[i]->setTextFormat(Qt::PlainText);
        etichette_[i]->setWordWrap(true);
    }
    QFont titolo = etichette_[0]->font();
    titolo.setBold(true);
    titolo.setPointSize(titolo.pointSize() + 2);
    etichette_[0]->setFont(titolo);
    etichette_[3]->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    etichette_[4]->setText(QStringLiteral("Percorso:"));
    colonna->addWidget(etichette_[0]);
    colonna->addWidget(etichette_[1]);
    colonna->addWidget(etichette_[2]);
    colonna->addWidget(etichette_[3]);
    auto* riga = new QHBoxLayout;
    riga->addWidget(etichette_[4]);
    txtTarget = new QLineEdit(this);
    txtTarget->setObjectName(QStringLiteral("txtTarget"));
    txtTarget->setMinimumWidth(360);
    riga->addWidget(txtTarget, 1);
    cmdSfoglia = new QPushButton(QStringLiteral("&Sfoglia"), this);
    cmdSfoglia->setObjectName(QStringLiteral("cmdSfoglia"));
    riga->addWidget(cmdSfoglia);
    colonna->addLayout(riga);
    colonna->addWidget(etichette_[5]);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    cmdButton0 = new QPushButton(QStringLiteral("&Conferma"), this);
    cmdButton0->setObjectName(QStringLiteral("cmdButton0"));
    cmdButton1 = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdButton1->setObjectName(QStringLiteral("cmdButton1"));
    pulsanti->addWidget(cmdButton0);
    pulsanti->addWidget(cmdButton1);
    colonna->addLayout(pulsanti);
    connect(cmdSfoglia, &QPushButton::clicked, this, &frmLocalizzazioneArchivi::sfoglia);
    connect(cmdButton0, &QPushButton::clicked, this, [this] {
        // After a refusal or a "No" the dialog stays open with the path as typed, so the user can
        // correct it.
        if (Conferma()) accept();
    });
    // Cancelling leaves cNuovoPercorso empty, as SchedaAzzera set it, because Conferma writes it
    // only on the way to accepting.
    connect(cmdButton1, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished comes on Enter or when the box loses the focus, so the path is not checked
    // at every keystroke. It does not come from setText, which is why sfoglia asks for the check
    // itself.
    connect(txtTarget, &QLineEdit::editingFinished, this, &frmLocalizzazioneArchivi::AggiornaStato);
}

// The dialog's own hiding, when it is destroyed shown, takes the focus from the box, which
// ends its editing: by then this object is only a QDialog, so the check must not run.
frmLocalizzazioneArchivi::~frmLocalizzazioneArchivi() {
    disconnect(txtTarget, nullptr, this, nullptr);
}

QLabel* frmLocalizzazioneArchivi::etcLabel(int indice) const {
    return indice >= 0 && indice < 6 ? etichette_[indice] : nullptr;
}

void frmLocalizzazioneArchivi::SchedaAzzera() {
    lCreaStruttura = false;
    cNuovoPercorso.clear();
    // The mode is settled in steps and the last one that applies wins: Modifica to begin with,
    // NonRaggiungibile if the database is not found, PrimoAvvio if there is no previous path at
    // all. Testing the empty path earlier would let the failed search for the database overwrite
    // PrimoAvvio.
    modo_ = ControlloPercorso::Modifica;
    // The folder in use may be on a share that hangs: asked with a bound, and told when it does
    // not answer.
    const QString archivio = cPercorsoPrecedente + cDatabase;
    // The path is captured by value, so the question holds no reference to this dialog or to the
    // local string.
    const os::Risposta<bool> esiste =
        os::ChiediConLimite(cPercorsoPrecedente, [archivio] { return os::EsisteFile(archivio); });
    // No answer and a clear "not there" lead to the same mode; only the status line written at the
    // end tells them apart.
    if (!esiste.Data() || !esiste.valore) modo_ = ControlloPercorso::NonRaggiungibile;
    txtTarget->setText(cPercorsoPrecedente);
    if (txtTarget->text().isEmpty()) {
        modo_ = ControlloPercorso::PrimoAvvio;
        // The home folder stands where the Windows program proposed the first drive; the new
        // structure then goes into ~/ARCHIVI.QD/Corvane/.
        txtTarget->setText(os::CartellaHome());
    }
    completamento_.clear();
    // An earlier reset may have left the warning on show; only the NonRaggiungibile case brings it
    // back.
    etichette_[3]->setVisible(false);
    switch (modo_) {
        case ControlloPercorso::Modifica:
            etichette_[0]->setText(QStringLiteral("Stai modificando il percorso dei DATI"));
            etichette_[1]->setText(QStringLiteral(
                "Attualmente i tuoi dati sono nella cartella  ' ARCHIVI.QD '  nel percorso sottoindicato"));
            etichette_[2]->setText(QStringLiteral("Clicca su SFOGLIA e localizza il nuovo percorso"));
            break;
        case ControlloPercorso::PrimoAvvio:
            etichette_[0]->setText(QStringLiteral("CORVANE - Primo Avvio su questo computer"));
            etichette_[1]->setText(
                QStringLiteral("Dove vuoi memorizzare i dati?    (cartella 'ARCHIVI.QD')"));
            etichette_[2]->setText(QStringLiteral("Clicca su SFOGLIA e localizza il percorso"));
            break;
        case ControlloPercorso::NonRaggiungibile: {
            etichette_[0]->setText(QStringLiteral("ERRORE - Dati non raggiungibili"));
            etichette_[1]->setText(
                QStringLiteral("Se è la prima volta che ricevi questo messaggio, NON PROSEGUIRE!"));
            etichette_[2]->setText(
                QStringLiteral("Prosegui solo se sei sicuro che la cartella si trova in un altro percorso"));
            // A path that names no server gets the general advice, since there is no connection to
            // check.
            const QString server = ControlloPercorso::Dividi(txtTarget->text()).server;
            etichette_[3]->setText(
                server.isEmpty()
                    ? QStringLiteral("Chiudi il programma e verifica il percorso")
                    : QStringLiteral("Chiudi il programma e verifica le connessioni con il server  ' ") +
                          server + QStringLiteral(" '"));
            etichette_[3]->setVisible(true);
            break;
        }
    }
    etichette_[5]->clear();
    // This must follow the clearing of the status line, or the message would be wiped at once.
    if (esiste.esito == os::EsitoDomanda::NonRisponde) mostraStato(os::TestoNonRisponde(cPercorsoPrecedente));
}

void frmLocalizzazioneArchivi::AggiornaStato() {
    // The text is checked as it stands in the box; Conferma cleans it up first and checks it
    // again.
    const ControlloPercorso::Codice codice = ControlloPercorso::Controlla(txtTarget->text(), &completamento_);
    mostraStato(ControlloPercorso::TestoStato(codice, modo_));
}

void frmLocalizzazioneArchivi::mostraStato(const QString& testo) {
    etichette_[5]->setText(testo);
    etichette_[5]->setVisible(true);
    // The layout gives the dialog the height the wrapped status needs: no line of it is cut.
    if (QLayout* l = layout()) l->activate();
}

void frmLocalizzazioneArchivi::sfoglia() {
    const QString scelta = qdSistema::SfogliaCartella(this, txtTarget->text(),
                                                      QStringLiteral("Selezionare la cartella destinazione"));
    // An empty choice leaves the box as it was. The status is refreshed either way.
    if (!scelta.isEmpty()) txtTarget->setText(scelta);
    AggiornaStato();
}

bool frmLocalizzazioneArchivi::Conferma() {
    QString percorso = os::NormalizzaPercorso(txtTarget->text().trimmed());
    // An empty box stays empty here: adding the slash would turn it into "/", the root of the file
    // system. Other paths need the slash because completamento_ and cDatabase are simply appended.
    if (!percorso.isEmpty() && !percorso.endsWith(u'/')) percorso += u'/';
    // The check is run again on the cleaned path, both to judge what will really be used and to
    // have the completamento_ that belongs to it.
    const ControlloPercorso::Codice codice = ControlloPercorso::Controlla(percorso, &completamento_);
    mostraStato(ControlloPercorso::TestoStato(codice, modo_));
    const QString rifiuto = ControlloPercorso::MessaggioRifiuto(codice, modo_, percorso);
    // An empty refusal text means that the path is acceptable in this mode.
    if (!rifiuto.isEmpty()) {
        vb::MsgBox(rifiuto, vb::vbOKOnly, vb::TitoloProgramma());
        return false;
    }
    // With "/dati" in the box and a completion of "ARCHIVI.QD/Corvane/", f becomes
    // "/dati/ARCHIVI.QD/Corvane/".
    const QString f = percorso + completamento_;
    if (f.toUpper() != cPercorsoPrecedente.toUpper()) {
        if (vb::MsgBox(QStringLiteral("Nuovo percorso: ") + f + u'\n' + QStringLiteral("Confermi?"),
                       vb::vbYesNo | vb::vbQuestion, QStringLiteral("Percorso ARCHIVI.QD")) == vb::vbYes) {
            cNuovoPercorso = f;
            // If the folder already holds the database it is only connected; if not, the caller is
            // told to set up a new structure there.
            lCreaStruttura = !os::EsisteFile(f + cDatabase);
            return true;
        }
        return false;
    }
    vb::MsgBox(QStringLiteral("Nessuna modifica al percorso precedente!") + u'\n' +
                   QStringLiteral("I dati sono nella cartella ") + cPercorsoPrecedente,
               vb::vbOKOnly, vb::TitoloProgramma());
    // Confirming the folder already in use counts as no change: the dialog stays open and no
    // result is set.
    return false;
}
