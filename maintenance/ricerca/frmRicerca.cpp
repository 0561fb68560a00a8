#include "maintenance/ricerca/frmRicerca.h"

#include "maintenance/FinestraFissa.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"
#include "platform/web/Navigatore.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

frmRicerca::frmRicerca(QLineEdit* txtRicerca, PaginaRicerca::VoceMenu voce, QWidget* proprietario)
    : QDialog(proprietario), txtRicerca_(txtRicerca), voce_(std::move(voce)) {
    setObjectName(QStringLiteral("frmRicerca"));
    setWindowTitle(QStringLiteral("Trova menù"));
    FinestraFissa::Imposta(this, kLarghezza, kAltezza, Qt::Tool);

    webRicerca = new web::Navigatore(this);
    webRicerca->setObjectName(QStringLiteral("webRicerca"));
    // The page is text made by the program: no script, and read as the code page it is
    // written in (it declares none).
    QWebEngineSettings* impostazioni = webRicerca->Vista()->page()->settings();
    impostazioni->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    impostazioni->setDefaultTextEncoding(QStringLiteral("windows-1252"));
    webRicerca->ImpostaCartelleAmmesse({os::CartellaTemporanea()});
    webRicerca->setGeometry(0, 0, width(), height());
    connect(webRicerca, &web::Navigatore::PrimaDellaNavigazione, this,
            [this](const QUrl& indirizzo, bool& annulla) { annulla = Scelta(indirizzo); });
    // A link to "#key" moves within the page: no navigation is asked for, the address changes.
    connect(webRicerca->Vista(), &QWebEngineView::urlChanged, this, [this](const QUrl& u) { Scelta(u); });
    // Esc hides the window wherever the focus is, the page included (which keeps the keys it
    // is given).
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &frmRicerca::reject);
    Carica();
}

frmRicerca::~frmRicerca() = default;

QString frmRicerca::Cerca(QLineEdit* txtRicerca, PaginaRicerca::VoceMenu voce, QWidget* proprietario) {
    frmRicerca finestra(txtRicerca, std::move(voce), proprietario);
    if (!finestra.Caricata()) return QString();
    finestra.exec();
    return finestra.cMenu;
}

QString frmRicerca::AggiornaPesi() {
    const QString testo = PaginaRicerca::TagliaTesto(txtRicerca_ ? txtRicerca_->text() : QString());
    if (txtRicerca_) txtRicerca_->setText(testo);
    return testo;
}

void frmRicerca::Carica() {
    cMenu.clear();
    const QString testo = AggiornaPesi();
    const PaginaRicerca::Esito esito = PaginaRicerca::Carica(testo, voce_);
    QString errore = esito.errore;
    QString percorso;
    if (errore.isEmpty()) {
        percorso = PaginaRicerca::ScriviPagina(esito.pagina, &errore);
        if (percorso.isEmpty())
            errore = QStringLiteral("Impossibile scrivere la pagina dei risultati della ricerca: ") + errore;
    }
    if (!errore.isEmpty()) {
        vb::MsgBox(errore, vb::vbExclamation, QStringLiteral("Trova menù"));
        return;
    }
    caricata_ = true;
    webRicerca->NavigaFile(percorso);
}

bool frmRicerca::Scelta(const QUrl& indirizzo) {
    const QString testo = indirizzo.toString();
    const qsizetype cancelletto = testo.indexOf(u'#');
    if (cancelletto < 0) return false;
    cMenu = testo.mid(cancelletto + 1);
    hide();
    return true;
}

void frmRicerca::reject() {
    hide();
}

void frmRicerca::closeEvent(QCloseEvent* evento) {
    // Closed by the user: the window only hides; its caller unloads it.
    evento->ignore();
    hide();
}

void frmRicerca::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    if (webRicerca) webRicerca->setGeometry(0, 0, width(), height());
}
