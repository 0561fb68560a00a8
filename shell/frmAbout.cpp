/*
 * Builds a frameless box over an optional picture and closes it at the first sign that the user
 * has moved on. Clicks, keys and loss of activation all lead to RichiediChiusura, which does
 * nothing while the main window is disabled; closeEvent repeats that test for closings that come
 * another way. The labels pass their mouse presses through eventFilter, so that the logo and the
 * two addresses run a command instead of closing the box. The version text is built by static
 * functions that need no box.
 */
#include "shell/frmAbout.h"

#include "archive/qdSistema.h"
#include "platform/os/File.h"
#include "platform/vb/Formato.h"
#include "platform/vb/Versione.h"
#include "shell/EseguiComando.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* principale)
    : QWidget(principale, Qt::Tool | Qt::FramelessWindowHint), principale_(principale) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Informazioni su Corvane"));
    // The box deletes itself once a close is accepted, so it must be created with new, and a plain
    // pointer to it is dead from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString sfondo =
        os::PercorsoReale(qdSistema::CartellaTemporanea() + QStringLiteral("SfondoAbout.bmp"));
    QPixmap figura;
    // frmMain extracts this picture when it is built. Without it the box keeps the plain
    // background and the size its layout asks for.
    if (!sfondo.isEmpty() && figura.load(sfondo)) {
        // The box takes the picture's size, so that the picture shows once, whole.
        QPalette p = palette();
        p.setBrush(QPalette::Window, QBrush(figura));
        setPalette(p);
        setAutoFillBackground(true);
        setFixedSize(figura.size());
    }
    auto* colonna = new QVBoxLayout(this);
    auto* nome = new QLabel(QStringLiteral("Corvane"), this);
    nome->setObjectName(QStringLiteral("etcLabel1"));
    nome->setFont(QFont(QStringLiteral("Times New Roman"), 28, QFont::Bold));
    auto* linea = new QLabel(QStringLiteral("Xbrl, Nota Integrativa, Analisi e Indici"), this);
    linea->setObjectName(QStringLiteral("etcLabel0"));
    etcVersione = new QLabel(TestoVersioneProgramma(), this);
    etcVersione->setObjectName(QStringLiteral("etcVersione"));
    auto* logo = new QLabel(QStringLiteral("Veltrano"), this);
    // eventFilter recognises the logo and the addresses by these object names: renaming one turns
    // its click into a plain request to close.
    logo->setObjectName(QStringLiteral("imgQDLogo"));
    auto* sito = new QLabel(mComandi::IndirizzoInternet(), this);
    sito->setObjectName(QStringLiteral("etcVeltra2"));
    auto* posta = new QLabel(mComandi::IndirizzoEMail(), this);
    posta->setObjectName(QStringLiteral("etcVeltra3"));
    for (QLabel* l : {nome, linea, etcVersione, logo, sito, posta}) {
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
        colonna->addWidget(l);
    }
    sito->setCursor(Qt::PointingHandCursor);
    posta->setCursor(Qt::PointingHandCursor);
    logo->setCursor(Qt::PointingHandCursor);
}

QString frmAbout::NumeroVersione(long major, long minor, long revisione) {
    return vb::NumeroVersione(major, minor, revisione);
}

QString frmAbout::TestoVersione(long major, long minor, long revisione, const QDateTime& data) {
    QString testo = QStringLiteral("Versione ") + NumeroVersione(major, minor, revisione);
    if (data.isValid())
        testo += QStringLiteral(" (") + vb::Format(data, QStringLiteral("d mmmm yyyy")) + u')';
    return testo;
}

QString frmAbout::TestoVersioneProgramma() {
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    // The date shown is the program file's last modification. If the file is not found, the
    // invalid date makes TestoVersione leave out the brackets.
    return TestoVersione(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR, CORVANE_VERSION_REVISION,
                         programma.exists() ? programma.lastModified() : QDateTime());
}

bool frmAbout::principaleDisabilitata() const {
    return principale_ && !principale_->isEnabled();
}

void frmAbout::RichiediChiusura() {
    if (!principaleDisabilitata()) close();
}

void frmAbout::mousePressEvent(QMouseEvent*) {
    RichiediChiusura();
}
void frmAbout::keyPressEvent(QKeyEvent*) {
    RichiediChiusura();
}

void frmAbout::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // Activation also changes when the box gains it, so only a loss counts, and only while the box
    // is still on screen.
    if (evento->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) RichiediChiusura();
}

void frmAbout::closeEvent(QCloseEvent* evento) {
    // An ignored close also keeps WA_DeleteOnClose from deleting the box.
    if (principaleDisabilitata())
        evento->ignore();
    else
        evento->accept();
}

bool frmAbout::eventFilter(QObject* oggetto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonPress) {
        const QString nome = oggetto->objectName();
        if (nome == QLatin1String("imgQDLogo") || nome == QLatin1String("etcVeltra2")) {
            mComandi::EseguiComando(QStringLiteral("Internet"));
            return true;
        }
        if (nome == QLatin1String("etcVeltra3")) {
            mComandi::EseguiComando(QStringLiteral("E-Mail"));
            return true;
        }
        RichiediChiusura();
        // The press is consumed here, or it would travel on to the box and ask for the closing a
        // second time.
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}
