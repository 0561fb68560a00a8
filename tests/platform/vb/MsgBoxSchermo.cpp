// The message box on a real X server, under the openbox window manager: its title as the
// window manager writes it in the title bar.
#include "platform/vb/MsgBox.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QMessageBox>
#include <QTest>
#include <memory>

namespace {

// The title bar the window manager draws above the window, as the X server shows it: the frame's
// top as the window manager gives it (_NET_FRAME_EXTENTS: left, right, top, bottom), over the
// whole width of the frame.
QImage barraDelTitolo(const QWidget* finestra) {
    QString estensioni;
    if (!QTest::qWaitFor(
            [&] {
                estensioni =
                    schermo::ProprietaX(schermo::IdX(finestra), QStringLiteral("_NET_FRAME_EXTENTS"));
                return estensioni.contains(u'=');
            },
            3000))
        return {};
    const QStringList bordi = estensioni.section(u'=', 1).split(u',');
    if (bordi.size() != 4) return {};
    const int sinistra = bordi[0].trimmed().toInt(), destra = bordi[1].trimmed().toInt(),
              alto = bordi[2].trimmed().toInt();
    const QPoint cliente = finestra->mapToGlobal(QPoint(0, 0));
    return schermo::AfferraArea(
        QRect(cliente.x() - sinistra, cliente.y() - alto, finestra->width() + sinistra + destra, alto));
}

// Whether the column holds ink: a pixel differing from the bar's ground, read in the column
// vuota, where nothing is drawn.
bool inchiostro(const QImage& barra, int x, int vuota) {
    for (int y = 0; y < barra.height(); ++y) {
        const QColor a = barra.pixelColor(x, y), b = barra.pixelColor(vuota, y);
        if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) >
            24)
            return true;
    }
    return false;
}

// The title as a bar much wider than it shows it, centred: the columns of ink around the bar's
// middle, up to gaps wider than a blank between words.
QImage titoloNellaBarra(const QImage& barra) {
    const int vuota = barra.width() / 6, mezzo = barra.width() / 2;
    const auto inizioOFine = [&](int passo) {
        int x = mezzo, ultimo = mezzo;
        for (int vuote = 0; x > vuota && x < barra.width() - vuota && vuote < 12; x += passo)
            if (inchiostro(barra, x, vuota)) {
                ultimo = x;
                vuote = 0;
            } else {
                ++vuote;
            }
        return ultimo;
    };
    const int inizio = inizioOFine(-1), fine = inizioOFine(1);
    return barra.copy(inizio, 0, fine - inizio + 1, barra.height());
}

// The place where the bar shows the title's picture pixel for pixel; -1 when nowhere.
int dove(const QImage& barra, const QImage& titolo) {
    for (int x = 0; x + titolo.width() <= barra.width(); ++x)
        if (schermo::Confronta(barra.copy(x, 0, titolo.width(), titolo.height()), titolo).pixel == 0)
            return x;
    return -1;
}

}  // namespace

// A short question under a long title: the box is wide enough for the title bar to show the
// title whole, drawn as on a window wide enough for any title (cut, openbox writes its middle
// as "..."; squeezed, its buttons cover the end).
TEST(MsgBox, LaFinestraEAbbastanzaLargaPerIlTitolo) {
    SCHERMO_RICHIESTO();
    for (const char* titolo :
         {"Creazione Nota Integrativa", "Errore negli archivi della ditta ROSSI & FIGLI S.R.L."}) {
        SCOPED_TRACE(titolo);
        QWidget largo;
        largo.setWindowTitle(QString::fromUtf8(titolo));
        largo.setGeometry(40, 60, 1100, 120);
        ASSERT_TRUE(schermo::Mostra(&largo));
        const QImage atteso = barraDelTitolo(&largo);
        largo.hide();
        ASSERT_GT(atteso.height(), 10) << "the window manager draws a title bar";
        const QImage scritta = titoloNellaBarra(atteso);
        ASSERT_GT(scritta.width(), 50) << schermo::Conserva(atteso, "titolo-largo").toStdString();

        std::unique_ptr<QMessageBox> box(vb::CreaFinestraMsgBox(
            "Vuoi visualizzare il risultato?", vb::vbYesNo + vb::vbQuestion, QString::fromUtf8(titolo)));
        box->move(40, 300);
        ASSERT_TRUE(schermo::Mostra(box.get()));
        const QImage visto = barraDelTitolo(box.get());
        ASSERT_EQ(visto.height(), atteso.height());
        EXPECT_GE(dove(visto, scritta), 0) << schermo::Conserva(visto, "titolo-msgbox").toStdString() << " "
                                           << schermo::Conserva(scritta, "titolo-atteso").toStdString();
    }
}
