/*
 * Asks the customer's consent to remote assistance and, once confirmed, starts the configured
 * program or opens a web page. The check box enables the frame's confirm button, and that button's
 * caption is also the mode: SchedaVisualizza sets "&Connetti", the event filter changes it to
 * "&Collega", and SchedaConferma hands it to Avvia, which compares it. No other variable holds the
 * mode, so a caption changed in one place must be changed in the others. The settings are asked
 * for at the moment of confirmation, not when the window is built.
 */
#include "maintenance/assistenza/frmTeleAssistenza.h"

#include "archive/RegistroProgramma.h"
#include "maintenance/FinestraFissa.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

namespace {

// An unreadable value, an empty one and one of blanks alone all give the default, since the text
// is trimmed before the test.
QString impostazione(const char* nome, const QString& predefinito) {
    QString valore;
    vb::IgnoraErrori("a settings file that cannot be read leaves the default", [&] {
        valore = RegistroProgramma::LeggiRegistro(QString::fromLatin1(nome)).testo().trimmed();
    });
    return valore.isEmpty() ? predefinito : valore;
}

QRect inTwips(int sinistra, int alto, int larghezza, int altezza) {
    return QRect(twips::APixelX(sinistra), twips::APixelY(alto), twips::APixelX(larghezza),
                 twips::APixelY(altezza));
}

}  // namespace

frmTeleAssistenza::frmTeleAssistenza(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("frmTeleAssistenza"));
    setWindowTitle(QStringLiteral("TeleAssistenza"));
    // The window deletes itself when closed, so it must be created with new, and a pointer kept to
    // it does not outlive the closing.
    setAttribute(Qt::WA_DeleteOnClose);
    FinestraFissa::Imposta(this, kLarghezza, kAltezza);

    corInput0 = new QFrame(this);
    corInput0->setObjectName(QStringLiteral("corInput0"));
    rtfInfo = new QTextEdit(corInput0);
    rtfInfo->setObjectName(QStringLiteral("rtfInfo"));
    rtfInfo->setReadOnly(true);
    ScriviDichiarazione(rtfInfo->document());
    rtfInfo->setGeometry(inTwips(60, 30, 5775, 3555));
    chkAccetto = new QCheckBox(QStringLiteral("Autorizzo l'intervento di assistenza sul mio Pc"), corInput0);
    chkAccetto->setObjectName(QStringLiteral("chkAccetto"));
    chkAccetto->setGeometry(inTwips(1380, 3660, 3465, 255));
    // The button is looked up at each toggle, because the frame does not exist yet when this
    // connection is made.
    connect(chkAccetto, &QCheckBox::toggled, this, [this](bool spuntato) {
        if (QPushButton* ok = qdExplorerBar1 ? qdExplorerBar1->ButtonOK() : nullptr) ok->setEnabled(spuntato);
    });
    // Created after the controls, so that chkAccetto exists whenever the frame calls this object's
    // events.
    qdExplorerBar1 = new qdExplorerBar(this, this);
    // Installed after the frame's: the window sees its closing and its keys first.
    installEventFilter(this);
    // Keys go to the control that has the focus, which a filter on the window alone would not see.
    // In exchange eventFilter receives the events of the whole application, and those of this
    // window twice, so what it does must bear repeating.
    qApp->installEventFilter(this);
}

void frmTeleAssistenza::ScriviDichiarazione(QTextDocument* documento) {
    // One paragraph a line, the empty ones included; the parts between "*" in bold.
    const char* righe[] = {
        "A *garanzia del cliente*, si dichiara quanto segue:",
        "",
        "1. Il monitor del cliente non verrà *mai oscurato*, per cui il cliente, sul proprio monitor, vedrà "
        "sempre tutte le operazioni che il supporter eseguirà.",
        "2. Il cliente potrà sempre utilizzare *mouse e tastiera*, anche se, a volte, sarà invitato a non "
        "usarli.",
        "3. Eventuali trasferimenti di file che dovessero rendersi necessari, dovranno essere "
        "*esplicitamente "
        "autorizzati* dal cliente.",
        "4. Non verrà *mai* eseguita alcuna *registrazione* nè rimarrà alcuna *traccia*, dopo la "
        "disconnessione, "
        "delle operazioni effettuate.",
        "",
        "*Ogni operazione eseguita ha il solo scopo di rispondere alle esigenze del cliente.*",
    };
    // Whatever the caller's document held is replaced.
    documento->clear();
    documento->setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
    QTextCursor c(documento);
    QTextCharFormat normale, grassetto;
    grassetto.setFontWeight(QFont::Bold);
    bool prima = true;
    for (const char* riga : righe) {
        // A cleared document already has one empty paragraph, so a block is inserted before every
        // line but the first; otherwise the text would begin with a blank one.
        if (!prima) c.insertBlock();
        prima = false;
        const QStringList parti = QString::fromUtf8(riga).split(u'*');
        // The pieces at odd positions lay between two asterisks: "4. Non verrà *mai* eseguita"
        // gives "mai" at position 1, in bold. A line that begins with an asterisk gets an empty
        // piece 0, so the rule still holds. Asterisks must be paired within each line.
        for (int i = 0; i < parti.size(); ++i) c.insertText(parti[i], i % 2 ? grassetto : normale);
    }
}

QString frmTeleAssistenza::ProgrammaTeleAssistenza() {
    const QString nome = impostazione("TeleAssistenza", QString());
    if (nome.isEmpty()) return QString();
    // The whole setting is taken as one file name, so arguments written after the program would
    // make it not found.
    const QString programma = QFileInfo(nome).isAbsolute() ? nome : QStandardPaths::findExecutable(nome);
    const QFileInfo info(programma);
    // A folder can carry the execute permission too, hence the test that it is a file.
    return !programma.isEmpty() && info.isFile() && info.isExecutable() ? programma : QString();
}

QString frmTeleAssistenza::IndirizzoTeleAssistenza() {
    return impostazione("IndirizzoTeleAssistenza", QStringLiteral("https://www.veltrano.it/teleassistenza/"));
}

void frmTeleAssistenza::Avvia(const QString& didascalia) {
    // An exact match, ampersand included; any other caption falls through to the program.
    if (didascalia == QLatin1String("&Collega")) {
        const QString indirizzo = IndirizzoTeleAssistenza();
        QString errore;
        if (QUrl(indirizzo).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            errore = QStringLiteral(
                "Indirizzo della teleassistenza non valido: indicare un indirizzo https nel "
                "valore 'IndirizzoTeleAssistenza' delle impostazioni.");
        else
            os::ApriIndirizzo(indirizzo, &errore);
        // One message serves both the refused address and a failure to open it.
        if (!errore.isEmpty()) vb::MsgBox(errore, vb::vbExclamation, vb::TitoloProgramma());
        return;
    }
    const QString programma = ProgrammaTeleAssistenza();
    if (programma.isEmpty()) {
        vb::MsgBox(QStringLiteral("TeleAssistenza non disponibile: indicare il programma nel valore "
                                  "'TeleAssistenza' delle impostazioni."),
                   vb::vbInformation, vb::TitoloProgramma());
        return;
    }
    // Started as it is, without a shell, in the user's home folder.
    QProcess::startDetached(programma, {}, os::CartellaHome());
}

void frmTeleAssistenza::InizializzaForm(QString& cDatabase, int& nInput) {
    cDatabase.clear();
    nInput = 1;
}

void frmTeleAssistenza::InizializzaInput(ArrayCampi& aDati) {
    aDati[0]->QDOggetto(chkAccetto);
}

// Brings the button back to the program mode, so a "&Collega" set earlier does not last; ticking
// the box is what enables it again.
void frmTeleAssistenza::SchedaVisualizza(ArrayCampi&, long, int&) {
    QPushButton* ok = qdExplorerBar1->ButtonOK();
    ok->setText(QStringLiteral("&Connetti"));
    ok->setEnabled(false);
}

// Ticking the box is a consent, not data to save, so the card is reported as unchanged.
void frmTeleAssistenza::SchedaModificata(ArrayCampi&, bool& lModificata) {
    lModificata = false;
}

void frmTeleAssistenza::SchedaConferma(ArrayCampi&, long&, bool&) {
    Avvia(qdExplorerBar1->ButtonOK()->text());
}

// Always returns false: the filter only adjusts the button, and every event goes on to its
// receiver.
bool frmTeleAssistenza::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == this && evento->type() == QEvent::Close) {
        // Asked to close: the confirm button is enabled again, so that the frame lets the
        // window go.
        if (QPushButton* ok = qdExplorerBar1 ? qdExplorerBar1->ButtonOK() : nullptr) ok->setEnabled(true);
        return false;
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        // Qt delivers keys to objects that are not widgets as well, such as the native window; the
        // cast gives null for those and they are passed over.
        auto* w = qobject_cast<QWidget*>(oggetto);
        // Ctrl+F12, with any other modifier, on the window or any of its controls.
        if (w && (w == this || isAncestorOf(w)) && tasto->key() == Qt::Key_F12 &&
            (tasto->modifiers() & Qt::ControlModifier) && qdExplorerBar1 && qdExplorerBar1->ButtonOK())
            qdExplorerBar1->ButtonOK()->setText(QStringLiteral("&Collega"));
    }
    return false;
}
