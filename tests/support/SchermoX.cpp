/*
 * Drives and checks real windows as the X server holds them. Pictures come from grabs of the
 * screen, while the pointer, the keys and the window properties go through xdotool, xprop and
 * xwininfo, each run as a child process by one helper that first flushes Qt's own requests. Clicks
 * rest on a pointer move confirmed by the server, and text beyond ASCII rests on spare keys of the
 * server's keyboard map, changed over Qt's own connection and left changed. Waits between steps
 * run the event loop, so that the windows under test can paint and answer.
 */
#include "support/SchermoX.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace schermo {

namespace {

// Still null when the application has no screen at all, which afferra answers with a null image.
QScreen* schermoDi(QWidget* w) {
    QScreen* s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s;
}

QImage afferra(QScreen* s, const QRect& globale) {
    if (!s || globale.isEmpty()) return {};
    QGuiApplication::sync();  // every request of ours reached the server
    // grabWindow(0) counts from the corner of its own screen, not of the desktop: on a screen that
    // starts at x 1920, the global x 2000 becomes 80.
    const QRect locale = globale.translated(-s->geometry().topLeft());
    return s->grabWindow(0, locale.x(), locale.y(), locale.width(), locale.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Runs a tool of the X server's (xdotool, xprop) and answers what it printed; ok false when it
// could not run or failed.
QString strumento(const QString& programma, const QStringList& argomenti, bool* ok = nullptr) {
    QGuiApplication::sync();  // our own requests first: the tool sees the windows as we left them
    QProcess p;
    p.start(programma, argomenti);
    // Both waits block without running the test's event loop, so our windows handle nothing while
    // the tool runs. A tool that has not ended after 10 seconds counts as failed.
    const bool finito = p.waitForStarted(5000) && p.waitForFinished(10000);
    const bool riuscito = finito && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!riuscito)
        qWarning("%s %s: %s", qPrintable(programma), qPrintable(argomenti.join(u' ')),
                 qPrintable(QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString()));
    if (ok) *ok = riuscito;
    // Whatever was printed is given back even after a failure; a caller that must tell an empty
    // answer from a failed one passes ok.
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The hexadecimal numbers of the text in the order they stand, repeats kept: "window id #
// 0x1200003, 0x1400007" gives two ids, a text without any gives an empty list.
QList<unsigned long> idFinestre(const QString& testo) {
    QList<unsigned long> r;
    static const QRegularExpression esadecimale(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto m = esadecimale.globalMatch(testo); m.hasNext();) r << m.next().captured().toULong(nullptr, 16);
    return r;
}

// The tolerance holds for each channel by itself, not for their sum: with 3, (10,10,10) is near
// (13,13,13) but not (10,10,14). Alpha is not looked at.
bool vicini(QRgb a, QRgb b, int tolleranza) {
    return qAbs(qRed(a) - qRed(b)) <= tolleranza && qAbs(qGreen(a) - qGreen(b)) <= tolleranza &&
           qAbs(qBlue(a) - qBlue(b)) <= tolleranza;
}

}  // namespace

bool SuServerX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What is on the screen in the window's area, without its frame; another window lying over it is
// therefore in the picture too.
QImage Afferra(QWidget* finestra) {
    if (!finestra) return {};
    return afferra(schermoDi(finestra), QRect(finestra->mapToGlobal(QPoint(0, 0)), finestra->size()));
}

// The screen under the centre of the area is the one grabbed; a centre that lies on no screen
// gives a null image.
QImage AfferraArea(const QRect& globale) {
    return afferra(QGuiApplication::screenAt(globale.center()), globale);
}

// Waits for the picture to settle: two grabs in a row, 60 ms apart, must be equal. When ms runs
// out first, the last grab is returned all the same, so the result does not tell which of the two
// happened.
QImage Attendi(QWidget* finestra, int ms) {
    QElapsedTimer t;
    t.start();
    QImage prima = Afferra(finestra);
    while (t.elapsed() < ms) {
        QTest::qWait(60);
        QImage dopo = Afferra(finestra);
        // Two null images compare equal, so without the null check a failed grab would pass for a
        // window that has settled.
        if (!prima.isNull() && dopo == prima) return dopo;
        prima = std::move(dopo);
    }
    return prima;
}

// The time is granted twice, once for the window to be exposed and once for its picture to settle.
// Only the first can make it fail: a window that keeps changing (a blinking cursor) still answers
// true.
bool Mostra(QWidget* finestra, int ms) {
    if (!finestra) return false;
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
    if (!QTest::qWaitForWindowExposed(finestra, ms)) return false;
    Attendi(finestra, ms);
    return true;
}

// The box is written in X geometry form, as in "12 pixel diversi in 4x3+10+20": width, height,
// then the left and top edges.
std::string Differenza::Descrizione() const {
    return QStringLiteral("%1 pixel diversi in %2x%3+%4+%5")
        .arg(pixel)
        .arg(riquadro.width())
        .arg(riquadro.height())
        .arg(riquadro.x())
        .arg(riquadro.y())
        .toStdString();
}

Differenza Confronta(const QImage& a, const QImage& b, const QRect& regione, int tolleranza) {
    Differenza d;
    // An empty region means the whole image. Cutting it to both images keeps the row and column
    // indexes below within their pixels.
    const QRect area = (regione.isEmpty() ? a.rect() : regione) & a.rect() & b.rect();
    if (a.size() != b.size()) {
        // The count of -1 marks images of different sizes, whose pixels are not compared.
        d.pixel = -1;  // not the same window any more
        d.riquadro = a.rect().united(b.rect());
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    for (int r = area.top(); r <= area.bottom(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c) {
            if (vicini(p[c], q[c], tolleranza)) continue;
            ++d.pixel;
            // The box grows to hold each differing pixel: (3,5) and (10,7) give 8x3+3+5.
            d.riquadro |= QRect(c, r, 1, 1);
        }
    }
    return d;
}

// Where the slider's centre lies along the track, as a fraction, read from the one line of pixels
// through the middle of the bar; freccia is the length left out at each end. For a length of 120
// with freccia 10 and a slider on pixels 30 to 49, the mean is 39.5 and the result (39.5 - 10) /
// 100 = 0.295. Being a centre, it stays off 0 and 1 even with the slider at an end. -1 means that
// no slider could be told apart.
double PosizioneCursore(const QImage& barra, Qt::Orientation verso, int freccia) {
    const bool verticale = verso == Qt::Vertical;
    const int lunghezza = verticale ? barra.height() : barra.width();
    const int inizio = freccia, fine = lunghezza - freccia;
    if (fine - inizio < 2) return -1;
    const auto grigio = [&](int i) {
        return qGray(verticale ? barra.pixel(barra.width() / 2, i) : barra.pixel(i, barra.height() / 2));
    };
    std::map<int, int> quanti;  // grey level -> pixels of it along the track
    for (int i = inizio; i < fine; ++i) ++quanti[grigio(i)];
    std::vector<std::pair<int, int>> colori(quanti.begin(), quanti.end());
    std::sort(colori.begin(), colori.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // The two commonest greys are taken for track and slider, the darker being the slider. The
    // second needs at least 4 pixels, so that a border line or a stray pixel is not taken for one
    // of them.
    if (colori.size() < 2 || colori[1].second < 4) return -1;
    const int scuro = std::min(colori[0].first, colori[1].first);
    double somma = 0;
    int pixel = 0;
    for (int i = inizio; i < fine; ++i)
        if (std::abs(grigio(i) - scuro) <= 3) {
            somma += i;
            ++pixel;
        }
    // pixel is not 0 here, since the darker grey was itself counted on this same stretch.
    return (somma / pixel - inizio) / double(fine - inizio);
}

// The share, from 0 to 1, of the area's pixels near the colour: 50 of a 10x20 area give 0.25. An
// area that misses the image gives 0 instead of a division by zero.
double Quota(const QImage& immagine, const QRect& regione, const QColor& colore, int tolleranza) {
    const QRect area = (regione.isEmpty() ? immagine.rect() : regione) & immagine.rect();
    if (area.isEmpty()) return 0;
    const QImage x = immagine.convertToFormat(QImage::Format_RGB32);
    const QRgb cercato = colore.rgb();
    long uguali = 0;
    for (int r = area.top(); r <= area.bottom(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        for (int c = area.left(); c <= area.right(); ++c)
            if (vicini(p[c], cercato, tolleranza)) ++uguali;
    }
    return double(uguali) / (double(area.width()) * area.height());
}

QString Conserva(const QImage& immagine, const QString& nome) {
    QString cartella = qEnvironmentVariable("CORVANE_SCHERMO_ESITI");
    if (cartella.isEmpty()) cartella = QDir::currentPath() + QStringLiteral("/schermo-esiti");
    QDir().mkpath(cartella);
    const QString percorso = cartella + u'/' + nome + QStringLiteral(".png");
    immagine.save(percorso);
    return percorso;
}

}  // namespace schermo

namespace schermo {

bool Muovi(const QPoint& globale) {
    // Not "mousemove --sync": it waits for a motion that never comes when the pointer is
    // already there. The position is asked of the server instead.
    bool ok = false;
    strumento(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QString::number(globale.x()), QString::number(globale.y())}, &ok);
    if (!ok) return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        const QString dove = strumento(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}, &ok);
        // The blank after y closes the number: without it, a wait for y 20 would also accept a
        // pointer at y 200.
        if (ok && dove.startsWith(QStringLiteral("x:%1 y:%2 ").arg(globale.x()).arg(globale.y())))
            return true;
        QTest::qWait(10);
    }
    return false;
}

// Moves the pointer there and leaves it there. 0 means that the move or the question to the server
// failed.
unsigned long FinestraSottoIlPuntatore(const QPoint& globale) {
    if (!Muovi(globale)) return 0;
    bool ok = false;
    // The client window the X server has under the pointer, as xdotool finds it (the top one of
    // the stack there, whatever Qt believes).
    const QString dove = strumento(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}, &ok);
    if (!ok) return 0;
    const qsizetype i = dove.indexOf(QStringLiteral("window:"));
    if (i < 0) return 0;
    // The id follows the 7 characters of "window:" and is decimal here, unlike the hexadecimal ids
    // of xprop and xwininfo.
    const unsigned long sotto = dove.mid(i + 7).trimmed().section(u' ', 0, 0).toULong();
    // The window manager's frame lies there: its client is the window inside it that carries
    // WM_STATE.
    std::function<unsigned long(unsigned long, int)> cliente = [&](unsigned long w,
                                                                   int livello) -> unsigned long {
        if (!ProprietaX(w, QStringLiteral("WM_STATE")).isEmpty()) return w;
        // livello counts down from 3, so the search covers the window itself and at most three
        // levels of children. Each window visited costs one or two processes.
        if (livello == 0) return 0;
        bool letti = false;
        const QString figli =
            strumento(QStringLiteral("xwininfo"),
                      {QStringLiteral("-children"), QStringLiteral("-id"), QString::number(w)}, &letti);
        if (!letti) return 0;
        static const QRegularExpression id(QStringLiteral("^\\s+(0x[0-9a-fA-F]+)"),
                                           QRegularExpression::MultilineOption);
        // Only an id that comes first on its indented line is a child's; the heading lines, which
        // name the window itself, its root and its parent, have words before theirs.
        for (auto m = id.globalMatch(figli); m.hasNext();) {
            const unsigned long f = m.next().captured(1).toULong(nullptr, 16);
            if (const unsigned long c = cliente(f, livello - 1)) return c;
        }
        return 0;
    };
    const unsigned long c = cliente(sotto, 3);
    // With no client found inside, the window xdotool named is the answer, as over the bare
    // desktop.
    return c ? c : sotto;
}

bool CliccaIn(const QPoint& globale, int volte) {
    if (!Muovi(globale)) return false;
    // The widget under the pointer takes its enter and hover first, as when a hand moves there.
    QTest::qWait(30);
    bool ok = false;
    // Button 1 is the left one. Repeated clicks come 80 ms apart, well within Qt's default double
    // click interval of 400 ms, so volte 2 makes a double click.
    strumento(QStringLiteral("xdotool"),
              {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(qMax(1, volte)),
               QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")},
              &ok);
    return ok;
}

bool Clicca(const QWidget* w, int volte) {
    return w && Clicca(w, w->rect().center(), volte);
}

// The click goes to a place on the screen, not to the widget: if something covers w there, that
// takes it, and the answer is still true.
bool Clicca(const QWidget* w, const QPoint& locale, int volte) {
    return w && CliccaIn(w->mapToGlobal(locale), volte);
}

// Keys are separated by blanks and pressed one after the other, while a "+" joins those held
// together: "ctrl+a Delete" is two presses.
bool Tasti(const QString& tasti) {
    bool ok = false;
    QStringList argomenti{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")};
    argomenti << tasti.split(u' ', Qt::SkipEmptyParts);
    strumento(QStringLiteral("xdotool"), argomenti, &ok);
    return ok;
}

// xdotool's key command wants keysym names. Letters and digits are their own names, the
// punctuation listed here is not; another sign must be added here before Digita can type it.
QString NomeTasto(QChar c) {
    switch (c.unicode()) {
        case ',':
            return QStringLiteral("comma");
        case '.':
            return QStringLiteral("period");
        case '-':
            return QStringLiteral("minus");
        case '(':
            return QStringLiteral("parenleft");
        case ')':
            return QStringLiteral("parenright");
        case '&':
            return QStringLiteral("ampersand");
        default:
            return QString(c);
    }
}

// One xdotool run for each character, with the event loop run after it, so the window handles each
// key before the next one comes. Scrivi instead sends whole runs at once. Stops at the first key
// that fails, leaving the earlier ones typed.
bool Digita(const QString& testo) {
    for (QChar c : testo) {
        if (!Tasti(NomeTasto(c))) return false;
        QTest::qWait(40);
    }
    return true;
}

namespace {

// The keyboard's map as the X server holds it: the keysyms of each keycode, column 0 the one a
// key gives without a modifier.
struct MappaTastiera {
    int primo = 0, ultimo = -1, perTasto = 0;
    std::vector<xcb_keysym_t> simboli;
    // The table holds perTasto columns for each key in turn: with primo 8 and perTasto 7, key 10
    // column 1 is at (10 - 8) * 7 + 1 = 15. The key must lie between primo and ultimo.
    xcb_keysym_t Simbolo(int tasto, int colonna) const {
        return simboli[std::size_t((tasto - primo) * perTasto + colonna)];
    }
    // Keysym 0 is X's NoSymbol. Each column must be empty, so that a key with a meaning only under
    // a modifier is not taken over.
    bool Libero(int tasto) const {
        for (int c = 0; c < perTasto; ++c)
            if (Simbolo(tasto, c) != 0) return false;
        return true;
    }
};

// The connection is Qt's own and must not be closed here. Null when there is no application or it
// does not run on X.
xcb_connection_t* connessioneX() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<MappaTastiera> leggiMappa(xcb_connection_t* c) {
    const xcb_setup_t* s = xcb_get_setup(c);
    MappaTastiera m;
    m.primo = s->min_keycode;
    m.ultimo = s->max_keycode;
    // The reply is allocated by xcb with malloc, hence free as its deleter. Keycodes start at 8 or
    // above in X, so the count is at most 248 and fits the uint8_t.
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> r(
        xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, s->min_keycode, uint8_t(m.ultimo - m.primo + 1)), nullptr),
        &std::free);
    if (!r || r->keysyms_per_keycode == 0) return std::nullopt;
    m.perTasto = r->keysyms_per_keycode;
    const xcb_keysym_t* k = xcb_get_keyboard_mapping_keysyms(r.get());
    m.simboli.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(r.get()));
    // A reply shorter than its own key range would let Simbolo read past the end of the table.
    if (int(m.simboli.size()) < (m.ultimo - m.primo + 1) * m.perTasto) return std::nullopt;
    return m;
}

// The keysym of a letter: Latin-1 by its own code, the rest of Unicode by 0x01000000 plus it.
xcb_keysym_t simboloDi(char32_t lettera) {
    // So U+00E8 is 0xE8 itself, and U+20AC becomes 0x010020AC.
    return lettera < 0x100 ? lettera : 0x01000000u | lettera;
}

// Gives each letter of tasti the key that types it without a modifier: one of the map's when it
// has one, else a spare key (the highest free first, xdotool's own scratch key being the lowest)
// mapped to it and left so. Answers once the server reports every one; false when the map could
// not be read or changed, or no spare key is left.
bool assegnaTasti(std::map<char32_t, int>& tasti) {
    xcb_connection_t* c = connessioneX();
    std::optional<MappaTastiera> m = c ? leggiMappa(c) : std::nullopt;
    if (!m) {
        qWarning("the keyboard's map of the X server cannot be read");
        return false;
    }
    int libero = m->ultimo;
    bool nuovi = false;
    for (auto& [lettera, tasto] : tasti) {
        const xcb_keysym_t simbolo = simboloDi(lettera);
        // A tasto of 0 means none yet, as no keycode is 0; the loop ends at the first match. Since
        // mappings are left in place, a later call finds its letters here and changes nothing.
        for (int k = m->primo; k <= m->ultimo && !tasto; ++k)
            if (m->Simbolo(k, 0) == simbolo) tasto = k;
        if (tasto) continue;
        while (libero >= m->primo && !m->Libero(libero)) --libero;
        if (libero < m->primo) {
            qWarning("no spare key left for U+%04X", unsigned(lettera));
            return false;
        }
        // The map in m is not read again inside this loop, so the key just taken still looks free
        // in it; stepping down keeps the next letter from getting the same one.
        tasto = libero--;
        // The same keysym twice, so that the key types the letter with Shift or without.
        const xcb_keysym_t coppia[] = {simbolo, simbolo};
        // The checked request brings an error back here; unchecked, it would arrive later among
        // Qt's events. The error belongs to the caller, who frees it.
        if (xcb_generic_error_t* e = xcb_request_check(
                c, xcb_change_keyboard_mapping_checked(c, 1, xcb_keycode_t(tasto), 2, coppia))) {
            qWarning("key %d not mapped to U+%04X (error %d)", tasto, unsigned(lettera), int(e->error_code));
            std::free(e);
            return false;
        }
        nuovi = true;
    }
    if (!nuovi) return true;
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Reads the whole map afresh at each turn and wants each letter on its key in column 0,
        // the column the keys are later sent with.
        m = leggiMappa(c);
        const bool riportati = m && std::all_of(tasti.begin(), tasti.end(), [&](const auto& x) {
                                   return m->Simbolo(x.second, 0) == simboloDi(x.first);
                               });
        if (riportati) break;
        if (t.elapsed() > 3000) {
            qWarning("the X server does not report the keys mapped");
            return false;
        }
        QTest::qWait(20);
    }
    // Every window is told of the new map before the keys that follow; the window manager takes
    // its key bindings again on it, which a short wait lets it finish.
    QTest::qWait(150);
    return true;
}

}  // namespace

bool Scrivi(const QString& testo) {
    const QList<uint> lettere = testo.toUcs4();
    std::map<char32_t, int> tasti;
    // toUcs4 has made one value of each surrogate pair, so a letter outside the first 65536 gets
    // one key. The map asks only once for a letter that comes up again.
    for (const uint l : lettere)
        if (l >= 0x80) tasti[l] = 0;
    if (!tasti.empty() && !assegnaTasti(tasti)) return false;
    // ASCII goes as xdotool types it, every other letter by its own key's code.
    bool riuscito = true;
    QString corsa;
    QStringList codici;
    // Sends the run gathered so far and empties it. Only one of corsa and codici ever holds
    // something, because the loop below sends the one before it adds to the other; this keeps the
    // letters in order. "caffè nero" goes as "caff", the key of "è", then " nero". A failed run
    // makes the result false but does not hold back the runs after it.
    const auto invia = [&] {
        bool ok = true;
        if (!corsa.isEmpty())
            strumento(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), corsa}, &ok);
        else if (!codici.isEmpty())
            strumento(
                QStringLiteral("xdotool"),
                QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + codici,
                &ok);
        riuscito = riuscito && ok;
        corsa.clear();
        codici.clear();
    };
    for (const uint l : lettere) {
        if (l < 0x80) {
            if (!codici.isEmpty()) invia();
            corsa += QChar(char16_t(l));
        } else {
            if (!corsa.isEmpty()) invia();
            codici << QString::number(tasti[l]);
        }
    }
    // The last run has no change of kind after it to send it. For an empty text nothing is sent
    // and the answer is true.
    invia();
    return riuscito;
}

namespace {
// The web view is asked for by class name, which needs neither its header nor its library here.
bool cliccabile(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           w->inherits("QWebEngineView");
}
}  // namespace

// Lists the visible controls whose centre belongs to another widget, by Qt's own widget tree and
// without moving the pointer. Only the centre is tried, so a control covered just at an edge is
// not listed.
QStringList ControlliCoperti(QWidget* finestra) {
    QStringList coperti;
    if (!finestra) return coperti;
    // A part of the window wholly behind a later sibling (a card under the card shown) is not
    // seen: its controls are not asked to take the pointer.
    QList<QWidget*> dietro;
    // Qt keeps children in stacking order, the lowest first, so a sibling later in the list lies
    // above the earlier ones.
    const QList<QWidget*> figli = finestra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = 0; i < figli.size(); ++i)
        for (qsizetype j = i + 1; j < figli.size(); ++j)
            if (figli[i]->isVisible() && figli[j]->isVisible() && !figli[j]->isWindow() &&
                figli[j]->geometry().contains(figli[i]->geometry()))
                dietro << figli[i];
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || !cliccabile(w)) continue;
        // The parts of a compound control (a list's scroll bars, a combo box's field) are its own.
        bool parte = false;
        // dietro holds direct children of the window only, so climbing the parents finds whether
        // the control sits anywhere inside a hidden card.
        for (QWidget* a = w->parentWidget(); a && a != finestra && !parte; a = a->parentWidget())
            parte = cliccabile(a) || dietro.contains(a);
        if (parte || dietro.contains(w)) continue;
        const QPoint centro = w->mapTo(finestra, w->rect().center());
        const QWidget* sopra = finestra->childAt(centro);
        // A part of the control, such as the viewport of a list, counts as the control itself.
        if (sopra == w || w->isAncestorOf(sopra)) continue;
        coperti << QStringLiteral("%1 (%2) sotto %3")
                       .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                            sopra ? sopra->objectName() + u' ' +
                                        QString::fromLatin1(sopra->metaObject()->className())
                                  : QStringLiteral("nulla"));
    }
    return coperti;
}

// The id of the top-level window that holds the widget, or 0 while that has no native window yet;
// asking does not create one.
unsigned long IdX(const QWidget* finestra) {
    return finestra && finestra->window()->windowHandle() ? finestra->window()->windowHandle()->winId() : 0;
}

QString ProprietaX(unsigned long finestra, const QString& nome) {
    bool ok = false;
    const QString testo =
        strumento(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(finestra), nome}, &ok)
            .trimmed();
    return ok && !testo.contains(QLatin1String("not found")) && !testo.contains(QLatin1String("no such"))
               ? testo
               : QString();
}

unsigned long ProprietarioX(const QWidget* finestra) {
    // The property reads like "window id # 0x1a00007"; 0 stands for a window without an owner.
    const QList<unsigned long> id = idFinestre(ProprietaX(IdX(finestra), QStringLiteral("WM_TRANSIENT_FOR")));
    return id.isEmpty() ? 0 : id.first();
}

// The window manager's list of its windows from the lowest to the topmost; empty when it cannot be
// read.
QList<unsigned long> PilaX() {
    bool ok = false;
    const QString testo = strumento(
        QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, &ok);
    return ok ? idFinestre(testo) : QList<unsigned long>{};
}

bool SopraX(const QWidget* sopra, const QWidget* sotto) {
    const QList<unsigned long> pila = PilaX();
    const qsizetype a = pila.indexOf(IdX(sopra));
    const qsizetype b = pila.indexOf(IdX(sotto));
    // A window missing from the list has index -1 and makes the answer false, so false alone does
    // not prove that sotto is the higher one.
    return a >= 0 && b >= 0 && a > b;
}

}  // namespace schermo
