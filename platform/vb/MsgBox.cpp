#include "platform/vb/MsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVector>
#include <QWidget>
#include <cstdio>
#include <mutex>

namespace vb {

namespace {

// Pixels of a title bar beside its title: the window's icon, its three buttons and their gaps.
constexpr int kMargineTitolo = 112;

std::mutex g_mutex;
QString g_titolo = QStringLiteral("Corvane");
IntercettaMsgBox g_intercetta;

struct Pulsante {
    int risposta;
    const char* testo;
    QMessageBox::ButtonRole ruolo;
};

// The buttons of a style, in the order the language shows them, each but "OK" (the Enter key's)
// with its Alt key.
QVector<Pulsante> pulsantiDi(int stile) {
    switch (stile & 0x7) {
        case vbOKCancel:
            return {{vbOK, "OK", QMessageBox::AcceptRole}, {vbCancel, "&Annulla", QMessageBox::RejectRole}};
        case vbAbortRetryIgnore:
            return {{vbAbort, "&Interrompi", QMessageBox::ActionRole},
                    {vbRetry, "&Riprova", QMessageBox::ActionRole},
                    {vbIgnore, "I&gnora", QMessageBox::ActionRole}};
        case vbYesNoCancel:
            return {{vbYes, "&Sì", QMessageBox::YesRole},
                    {vbNo, "&No", QMessageBox::NoRole},
                    {vbCancel, "&Annulla", QMessageBox::RejectRole}};
        case vbYesNo:
            return {{vbYes, "&Sì", QMessageBox::YesRole}, {vbNo, "&No", QMessageBox::NoRole}};
        case vbRetryCancel:
            return {{vbRetry, "&Riprova", QMessageBox::AcceptRole},
                    {vbCancel, "&Annulla", QMessageBox::RejectRole}};
        default:
            return {{vbOK, "OK", QMessageBox::AcceptRole}};
    }
}

// The index of the default button: the style's first, second or third, or the first when
// the style names one it does not have.
int indicePredefinito(int stile, int quanti) {
    const int i = (stile >> 8) & 0x3;
    return i < quanti ? i : 0;
}

QMessageBox::Icon iconaDi(int stile) {
    switch (stile & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// No window can be shown (no widget application, or the offscreen platform of tests and
// headless runs): the message must not wait for a click that never comes.
bool senzaSchermo() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return true;
    return qgetenv("QT_QPA_PLATFORM") == "offscreen";
}

}  // namespace

QString TitoloProgramma() {
    std::lock_guard<std::mutex> l(g_mutex);
    return g_titolo;
}

void ImpostaTitoloProgramma(const QString& titolo) {
    std::lock_guard<std::mutex> l(g_mutex);
    g_titolo = titolo;
}

IntercettaMsgBox ImpostaIntercettaMsgBox(IntercettaMsgBox intercetta) {
    std::lock_guard<std::mutex> l(g_mutex);
    IntercettaMsgBox precedente = std::move(g_intercetta);
    g_intercetta = std::move(intercetta);
    return precedente;
}

int MsgBox(const QString& messaggio, int stile, const QString& titolo, QWidget* genitore) {
    const QString titoloEffettivo = titolo.isEmpty() ? TitoloProgramma() : titolo;
    IntercettaMsgBox intercetta;
    {
        std::lock_guard<std::mutex> l(g_mutex);
        intercetta = g_intercetta;
    }
    if (intercetta) return intercetta(messaggio, stile, titoloEffettivo);

    const QVector<Pulsante> pulsanti = pulsantiDi(stile);
    const int predefinito = indicePredefinito(stile, pulsanti.size());

    if (senzaSchermo()) {
        const QByteArray riga =
            (QStringLiteral("[MsgBox] ") + titoloEffettivo + QStringLiteral(": ") + messaggio + u'\n')
                .toUtf8();
        std::fputs(riga.constData(), stderr);
        return pulsanti[predefinito].risposta;
    }

    // The parent may go away while the box waits: the guarded pointer knows.
    QPointer<QMessageBox> box = CreaFinestraMsgBox(messaggio, stile, titoloEffettivo,
                                                   genitore ? genitore : QApplication::activeWindow());
    box->exec();
    if (!box) return pulsanti[predefinito].risposta;
    const QAbstractButton* scelto = box->clickedButton();
    const int risposta = scelto ? scelto->property("risposta").toInt() : pulsanti[predefinito].risposta;
    delete box;
    return risposta;
}

QMessageBox* CreaFinestraMsgBox(const QString& messaggio, int stile, const QString& titolo,
                                QWidget* genitore) {
    const QVector<Pulsante> pulsanti = pulsantiDi(stile);
    auto* box = new QMessageBox(genitore);
    box->setWindowTitle(titolo.isEmpty() ? TitoloProgramma() : titolo);
    // Messages often carry data (names, paths): never read them as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(messaggio);
    box->setIcon(iconaDi(stile));
    for (int i = 0; i < pulsanti.size(); ++i) {
        QPushButton* b = box->addButton(QString::fromUtf8(pulsanti[i].testo), pulsanti[i].ruolo);
        b->setProperty("risposta", pulsanti[i].risposta);
        if (i == indicePredefinito(stile, pulsanti.size())) box->setDefaultButton(b);
        if (pulsanti[i].risposta == vbCancel || pulsanti.size() == 1) box->setEscapeButton(b);
    }
    // The window manager writes the title in bold between the title bar's icon and its three
    // buttons: the box is at least as wide as that needs, so the title is read whole (a short
    // question under a long title showed it as "Creazi... grativa").
    QFont grassetto = box->font();
    grassetto.setBold(true);
    const int perTitolo = QFontMetrics(grassetto).horizontalAdvance(box->windowTitle()) + kMargineTitolo;
    if (auto* griglia = qobject_cast<QGridLayout*>(box->layout()))
        griglia->addItem(new QSpacerItem(perTitolo, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                         griglia->rowCount(), 0, 1, griglia->columnCount());
    return box;
}

}  // namespace vb
