/*
 * Drives the program under test from outside, as a child process on an X display. The program
 * describes its windows in a JSON file on request; Mappa makes the request and parses the answer,
 * the waiting methods poll Mappa until a window or control appears, and the clicks use the
 * coordinates that came with it. Avvia has to come first, since without a running process Mappa
 * returns an empty list. The end of a run is judged once, either by the caller through AttendiFine
 * or by ControllaFine at the next start or on destruction. The free functions at the end add test
 * failures with a description of the screen.
 */
#include "ProgrammaEsterno.h"

#include "support/FineProgramma.h"
#include "support/SchermoX.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <iostream>

namespace schermo {
namespace {

// Reads x, y, width and height in that order. A missing value or a short array gives zeros, so an
// entry without a "visibile" rectangle comes out empty and both Cerca overloads pass over it.
QRect rettangolo(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

void pausa(int ms) {
    QThread::msleep(ms);
}

}  // namespace

// The condition is tried at least once, even with ms at 0, and the time is checked only after a
// failed try. A slow condition can therefore overrun the limit by its own duration plus one step.
bool AttendiChe(const std::function<bool()>& condizione, int ms, int passo) {
    QElapsedTimer t;
    t.start();
    while (!condizione()) {
        if (t.elapsed() > ms) return false;
        pausa(passo);
    }
    return true;
}

// Drops the marks of the Alt keys: "&Chiudi" reads "Chiudi" and "A && B" reads "A & B", because
// the character after a mark is copied without being looked at. A lone "&" at the very end stays.
QString Voce::Letto() const {
    QString r;
    for (int i = 0; i < testo.size(); ++i) {
        if (testo.at(i) == u'&' && i + 1 < testo.size()) ++i;
        r += testo.at(i);
    }
    return r;
}

// The first match in map order wins, and entries with an empty visible rectangle never match. The
// result is a copy, so it stays usable after the Finestra is gone, but its position is that of the
// moment of the map.
std::optional<Voce> Finestra::Cerca(const std::function<bool(const Voce&)>& condizione) const {
    for (const Voce& v : voci)
        if (!v.visibile.isEmpty() && condizione(v)) return v;
    return std::nullopt;
}

// A leading "#" searches by object name, as in "#txtRicerca"; anything else must equal the whole
// shown text, without Alt marks and outer spaces, so "No" finds "&No" but not "Nota". An empty
// tipo accepts entries of any type.
std::optional<Voce> Finestra::Cerca(const QString& tipo, const QString& testo) const {
    const bool perNome = testo.startsWith(u'#');
    const QString cercato = perNome ? testo.mid(1) : testo;
    return Cerca([&](const Voce& v) {
        return (tipo.isEmpty() || v.tipo == tipo) &&
               (perNome ? v.nome == cercato : v.Letto().trimmed() == cercato);
    });
}

// False covers a tool that did not start, one that ran over 15 s and one that ended with a code
// other than 0. In the first two cases uscita is left untouched; in the last it still receives the
// output.
bool Xdotool(const QStringList& argomenti, QString* uscita) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), argomenti);
    if (!p.waitForFinished(15000)) {
        p.kill();
        // Waits for the killed process to go, so that the QProcess is not destroyed while its
        // child still runs.
        p.waitForFinished(2000);
        return false;
    }
    if (uscita) *uscita = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QList<quint64> FinestreX(const QString& modello) {
    QString uscita;
    // The result is not looked at: after a timeout uscita is still empty, and the caller gets an
    // empty list just as when no window matches.
    Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), modello},
            &uscita);
    QList<quint64> id;
    for (const QString& r : uscita.split(u'\n', Qt::SkipEmptyParts)) id << r.trimmed().toULongLong();
    return id;
}

ProgrammaSuSchermo::ProgrammaSuSchermo(const QString& programma, const QString& cartellaMappa)
    : programma_(programma), mappa_(cartellaMappa + QStringLiteral("/mappa.json")) {}

// A destructor has no result to return, so problems become test failures here. A run already
// judged through AttendiFine adds nothing, because ControllaFine stops at fineLetta_.
ProgrammaSuSchermo::~ProgrammaSuSchermo() {
    if (InEsecuzione()) {
        // Left running by the test: killed. Ended by itself just before the kill, it is judged as
        // any end the test did not read.
        const testing::AssertionResult ucciso = fine::Interrotto(*processo_);
        if (ucciso) return;
        if (InEsecuzione()) {
            ADD_FAILURE() << ucciso.message();
            return;
        }
    }
    ControllaFine();
}

// Judges the end of a run at most once. Nothing happens when no program was started, when it still
// runs, or when AttendiFine has already handed the end to the caller.
void ProgrammaSuSchermo::ControllaFine() {
    if (!processo_ || fineLetta_ || InEsecuzione()) return;
    fineLetta_ = true;
    // A crash (the sanitizers' abort among them) or a code other than 0 (UBSan's, for one).
    EXPECT_TRUE(fine::FinitoDaSe(*processo_, 0)) << Uscita().toStdString();
}

bool ProgrammaSuSchermo::Avvia(const QStringList& argomenti) {
    // The previous run must be judged before processo_ is replaced, since its exit code and unread
    // output go with the old QProcess. A run still going is not judged here; destroying its
    // QProcess kills it.
    ControllaFine();
    fineLetta_ = false;
    processo_ = std::make_unique<QProcess>();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The same path Mappa waits on: the program learns only from this variable where its map is to
    // go.
    e.insert(QStringLiteral("CORVANE_MAPPA_FINESTRE"), mappa_);
    // Forces the X11 platform even if the environment of the test run names another one; without X
    // windows neither FinestreX nor the clicks would find anything.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    processo_->setProcessEnvironment(e);
    // Joins standard error to standard output, so that Uscita returns error messages too, in the
    // one stream it reads.
    processo_->setProcessChannelMode(QProcess::MergedChannels);
    processo_->start(programma_, argomenti);
    return processo_->waitForStarted(10000);
}

// Once the program has ended, the result returned here is the only verdict on it: the destructor
// will not judge it again, so a caller that drops the result loses a crash. After a timeout with
// the program still running the flag stays unset and the destructor deals with it.
testing::AssertionResult ProgrammaSuSchermo::AttendiFine(int ms) {
    if (!processo_) return testing::AssertionFailure() << "the program was never started";
    testing::AssertionResult esito = fine::FinitoDaSe(*processo_, ms);
    if (!InEsecuzione()) fineLetta_ = true;  // the caller judges it
    return esito;
}

bool ProgrammaSuSchermo::InEsecuzione() const {
    // Asked of the system each time: without it a program that has ended stays "running" for
    // good, and a program that writes much fills the pipe and stops at its next line.
    return processo_ && fine::InEsecuzione(*processo_);
}

// Reading empties the buffer: a second call returns only what has arrived since the first. Keep
// the text if it is needed twice.
QString ProgrammaSuSchermo::Uscita() const {
    return processo_ ? QString::fromUtf8(processo_->readAll()) : QString();
}

// Attaches gdb to the running program and keeps only the frame lines, those starting with "#", cut
// to 200 characters, for at most 30 frames of thread 1. The result is empty when the program has
// ended, gdb is not installed or it takes over 60 s. The program stands still while gdb is
// attached.
QString ProgrammaSuSchermo::Pila() const {
    if (!InEsecuzione() || QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) return {};
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"),
              {QStringLiteral("-p"), QString::number(processo_->processId()), QStringLiteral("-batch"),
               QStringLiteral("-ex"), QStringLiteral("thread apply 1 bt 30")});
    if (!gdb.waitForFinished(60000)) return {};
    QStringList righe;
    for (const QString& r : QString::fromUtf8(gdb.readAllStandardOutput()).split(u'\n'))
        if (r.startsWith(u'#')) righe << r.left(200);
    return righe.join(u'\n');
}

// One exchange through two files: the request file is written, the program removes it and leaves
// the map at mappa_. An empty list stands for a timeout, an ended program or an unreadable answer
// as well as for no windows, and callers cannot tell these apart.
QList<Finestra> ProgrammaSuSchermo::Mappa(int ms, bool pagine, bool punti) {
    QList<Finestra> r;
    if (!InEsecuzione()) return r;
    const QString chiedi = mappa_ + QStringLiteral(".chiedi");
    // The old answer has to go before the new request is written; otherwise the loop below would
    // take it for the new one as soon as the request file vanished.
    QFile::remove(mappa_);
    {
        // The inner block closes the file, and so writes out its content, before the wait starts.
        QFile f(chiedi);
        if (!f.open(QIODevice::WriteOnly)) return r;
        // With pagine the request is a number one higher than the last one, otherwise the word
        // "widget"; punti appends a word, giving for example "widget punti".
        f.write((pagine ? QByteArray::number(++richiesta_) : QByteArray("widget")) +
                (punti ? QByteArray(" punti") : QByteArray()));
    }
    QElapsedTimer t;
    t.start();
    // Both signs are needed: the request gone and the map present. The map alone could still be in
    // the making.
    while (QFile::exists(chiedi) || !QFile::exists(mappa_)) {
        if (t.elapsed() > ms || !InEsecuzione()) return r;
        pausa(5);
    }
    QFile f(mappa_);
    if (!f.open(QIODevice::ReadOnly)) return r;
    for (const QJsonValue& fv : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonArray voci = fv.toArray();
        if (voci.isEmpty()) continue;
        // Each window is an array whose first element describes the window itself; its "testo" is
        // the title.
        const QJsonObject w = voci.at(0).toObject();
        Finestra fin;
        fin.classe = w.value("classe").toString();
        fin.nome = w.value("nome").toString();
        fin.titolo = w.value("testo").toString();
        fin.rettangolo = rettangolo(w.value("rettangolo"));
        // The id travels as text: a JSON number is read as a double, which holds whole numbers
        // exactly only up to 2^53.
        fin.id = w.value("id").toString().toULongLong();
        fin.attiva = w.value("attiva").toBool();
        fin.modale = w.value("modale").toBool();
        fin.abilitata = w.value("abilitato").toBool();
        fin.attese = w.value("attese").toInt();
        fin.annidate = w.value("annidate").toInt();
        fin.scadute = w.value("scadute").toInt();
        fin.lente = w.value("lente").toInt();
        // Starts again at the first element, so the window itself is also the first of its own
        // voci and a Cerca by text can match its title.
        for (const QJsonValue& vv : voci) {
            const QJsonObject o = vv.toObject();
            Voce v;
            v.tipo = o.value("tipo").toString();
            v.classe = o.value("classe").toString();
            v.nome = o.value("nome").toString();
            v.testo = o.value("testo").toString();
            v.genere = o.value("genere").toString();
            v.scorrevole = o.value("scorrevole").toBool();
            v.rettangolo = rettangolo(o.value("rettangolo"));
            v.visibile = rettangolo(o.value("visibile"));
            v.abilitato = o.value("abilitato").toBool();
            v.spuntato = o.value("spuntato").toInt();
            v.fuoco = o.value("fuoco").toBool();
            v.padre = o.value("padre").toInt();
            // A missing key reads as -2 here and as -1 for "libero" below, not as the 0 that toInt
            // gives by default, so it stays distinct from a real 0.
            v.colpito = o.value("colpito").toInt(-2);
            v.colpitoFuori = o.value("colpitoFuori").toString();
            v.libero = o.value("libero").toInt(-1);
            for (const QJsonValue& t : o.value("tagli").toArray())
                v.tagli.append({t.toArray().at(0).toString(), t.toArray().at(1).toString()});
            fin.voci << v;
        }
        r << fin;
    }
    return r;
}

// A window counts only when its title matches in the map, the X server shows it and the condition,
// if given, holds. The pattern is used both by QRegularExpression and by xdotool, so it must mean
// the same to both. Callers let the condition store the control it found: it ran last on the
// window returned, so the stored control belongs to that window. At least one look is taken,
// however small ms is.
std::optional<Finestra> ProgrammaSuSchermo::Attendi(const QString& titolo, int ms,
                                                    const std::function<bool(const Finestra&)>& condizione) {
    const QRegularExpression re(titolo);
    QElapsedTimer t;
    t.start();
    do {
        for (const Finestra& f : Mappa()) {
            if (!re.match(f.titolo).hasMatch()) continue;
            if (!FinestreX(titolo).contains(f.id)) continue;  // not yet mapped on the X server
            if (!condizione || condizione(f)) return f;
        }
        pausa(100);
    } while (t.elapsed() < ms && InEsecuzione());
    errore_ = QStringLiteral("nessuna finestra \"%1\" entro %2 ms").arg(titolo).arg(ms);
    return std::nullopt;
}

// Looks only at the program's map, not at the X server. A program that ends while waiting counts
// as closed, since its windows went with it.
bool ProgrammaSuSchermo::AttendiChiusura(const QString& titolo, int ms) {
    const QRegularExpression re(titolo);
    QElapsedTimer t;
    t.start();
    do {
        bool presente = false;
        for (const Finestra& f : Mappa()) presente = presente || re.match(f.titolo).hasMatch();
        if (!presente) return true;
        pausa(100);
    } while (t.elapsed() < ms && InEsecuzione());
    return !InEsecuzione();
}

// Through the screen checks' own pointer: xdotool's "mousemove --sync" waits some 15 s for a
// motion that never comes when the pointer already stands on the point (a button clicked twice
// in a row), and the click was lost to the time limit.
bool ProgrammaSuSchermo::Clic(const QPoint& p) {
    return schermo::CliccaIn(p);
}

bool ProgrammaSuSchermo::DoppioClic(const QPoint& p) {
    return schermo::CliccaIn(p, 2);
}

// Takes key names separated by spaces and presses them in turn, 60 ms apart: "ctrl+a BackSpace" is
// two strokes. No window is named, so they go to whichever has the focus.
bool ProgrammaSuSchermo::Tasti(const QString& tasti) {
    QStringList a{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    a << tasti.split(u' ', Qt::SkipEmptyParts);
    return Xdotool(a);
}

bool ProgrammaSuSchermo::Scrivi(const QString& testo) {
    return schermo::Scrivi(testo);
}

// True says only that the click was sent, not that it had an effect; Premi is the one that waits
// for an effect.
bool ProgrammaSuSchermo::ClicSu(const QString& titolo, const QString& tipo, const QString& testo, int ms) {
    std::optional<Voce> voce;
    const auto f = Attendi(titolo, ms, [&](const Finestra& w) {
        voce = w.Cerca(tipo, testo);
        return voce && voce->abilitato;
    });
    if (!f) {
        // Replaces the message left by Attendi, which speaks only of the window, with one that
        // names the control as well.
        errore_ = QStringLiteral("\"%1\" non trovato (o disabilitato) in \"%2\"").arg(testo, titolo);
        return false;
    }
    return Clic(voce->Centro());
}

// The first name is looked for in frmMain, the others in open QMenu popups, each for about 5 s
// because a popup appears only after the click before it. For {A, B, C} that is A on the bar, then
// B and C in the popups. Disabled entries count as not found.
bool ProgrammaSuSchermo::ApriMenu(const QStringList& voci) {
    auto voceDiMenu = [&](const QString& nome, bool barra) -> std::optional<Voce> {
        for (const Finestra& f : Mappa())
            if (barra ? f.classe == QLatin1String("frmMain") : f.classe == QLatin1String("QMenu"))
                if (const auto v = f.Cerca(QStringLiteral("voce"), QStringLiteral("#") + nome);
                    v && v->abilitato)
                    return v;
        return std::nullopt;
    };
    for (int i = 0; i < voci.size(); ++i) {
        std::optional<Voce> v;
        QElapsedTimer t;
        t.start();
        while (!(v = voceDiMenu(voci[i], i == 0)) && t.elapsed() < 5000) pausa(50);
        if (!v) {
            errore_ = QStringLiteral("voce di menu %1 non trovata").arg(voci[i]);
            // Escape closes one popup level at a time; an open popup would take the input meant
            // for the next step.
            Tasti(QStringLiteral("Escape Escape Escape"));
            return false;
        }
        Clic(v->Centro());
    }
    return true;
}

// Taken before an action and passed as prima to AttendiNuova or ChiudiNuove, which then treat the
// ids not in it as new.
QList<quint64> ProgrammaSuSchermo::IdFinestre() {
    QList<quint64> r;
    for (const Finestra& f : Mappa()) r << f.id;
    return r;
}

// Returns the first window not in prima that is enabled and filled in. Menus and frmAttesa windows
// are passed over, and one not ready yet is looked at again on the next round.
std::optional<Finestra> ProgrammaSuSchermo::AttendiNuova(const QList<quint64>& prima, int ms, bool pagine) {
    QElapsedTimer t;
    t.start();
    do {
        for (const Finestra& f : Mappa(8000, pagine)) {
            if (prima.contains(f.id) || f.classe == QLatin1String("QMenu") ||
                f.classe == QLatin1String("frmAttesa"))
                continue;
            if (!f.abilitata) continue;
            // Starts true so that a window without an etcTitolo is not held back; only an
            // etcTitolo that is present but blank makes it false.
            bool titolo = true;
            bool pulsante = false;
            bool cornice = false;
            for (const Voce& v : f.voci) {
                if (v.classe == QLatin1String("qdExplorerBar")) cornice = true;
                if (v.nome == QLatin1String("etcTitolo") && v.testo.trimmed().isEmpty()) titolo = false;
                if (v.nome.startsWith(QLatin1String("cmdButton")) && !v.visibile.isEmpty() && v.abilitato)
                    pulsante = true;
            }
            // Only windows with a qdExplorerBar must pass this test: their title has to be filled
            // in and at least one cmdButton visible and enabled. Other windows are returned as
            // soon as they are enabled.
            if (cornice && !(titolo && pulsante)) continue;
            return f;
        }
        pausa(5);
    } while (t.elapsed() < ms && InEsecuzione());
    errore_ = QStringLiteral("nessuna nuova finestra entro %1 ms").arg(ms);
    return std::nullopt;
}

bool ProgrammaSuSchermo::Chiudi(const Finestra& finestra, int ms) {
    if (finestra.classe == QLatin1String("frmMain")) return false;  // that would end the program
    if (finestra.classe == QLatin1String("frmAbout")) {
        // The about box goes with a click on its background (it ignores the close while the
        // main window waits).
        Clic(finestra.rettangolo.bottomLeft() + QPoint(12, -12));
    } else {
        // Alt+F4 goes to the window with the focus, so the right one is activated first and --sync
        // waits until it is.
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(finestra.id)});
        Tasti(QStringLiteral("alt+F4"));
    }
    QElapsedTimer t;
    t.start();
    do {
        bool presente = false;
        for (const Finestra& f : Mappa()) {
            presente = presente || f.id == finestra.id;
            // Closing may raise a question, which would keep the window open. An active message
            // box is answered "No" if it has that button, otherwise "OK", again on each round
            // until the window is gone.
            if (f.classe == QLatin1String("QMessageBox") && f.attiva) {
                auto p = f.Cerca(QStringLiteral("controllo"), QStringLiteral("No"));
                if (!p) p = f.Cerca(QStringLiteral("controllo"), QStringLiteral("OK"));
                if (p) Clic(p->Centro());
            }
        }
        if (!presente) return true;
        pausa(100);
    } while (t.elapsed() < ms && InEsecuzione());
    return false;
}

void ProgrammaSuSchermo::ChiudiNuove(const QList<quint64>& prima, bool pagine) {
    // Closing one window may bring up another, so the map is read afresh each round. Five rounds
    // bound the work when a window refuses to close.
    for (int giro = 0; giro < 5; ++giro) {
        bool altre = false;
        for (const Finestra& w : Mappa(8000, pagine))
            if (!prima.contains(w.id) && w.classe != QLatin1String("QMenu")) {
                altre = true;
                Chiudi(w, 8000);
            }
        if (!altre) break;
    }
}

// No about box within ms counts as success. The click falls 12 pixels in from the left and up from
// the bottom: for a box at (100, 50) of 400 by 300, bottomLeft is (100, 349) and the point (112,
// 337). Three tries, each with 3 s to take effect.
bool ProgrammaSuSchermo::ChiudiInformazioni(int ms) {
    const QString titolo = QStringLiteral("^Informazioni su Corvane$");
    const auto about = Attendi(titolo, ms);
    if (!about) return true;
    for (int i = 0; i < 3; ++i) {
        // On its background, not on one of its texts.
        Clic(about->rettangolo.bottomLeft() + QPoint(12, -12));
        if (AttendiChiusura(titolo, 3000)) return true;
    }
    return false;
}

QString ProgrammaSuSchermo::Fumetto() {
    for (const Finestra& f : Mappa(8000, false))
        if (f.classe == QLatin1String("QDTooltipFinestra")) return f.titolo;
    return {};
}

// Returns the raw text, Alt marks included. With inizio the name only has to begin with nome. An
// empty string may mean an empty control, a hidden one or no such window.
QString ProgrammaSuSchermo::Testo(const QString& titolo, const QString& nome, bool inizio) {
    const auto f = Attendi(titolo, 2000);
    const auto v = !f       ? std::nullopt
                   : inizio ? f->Cerca([&](const Voce& x) { return x.nome.startsWith(nome); })
                            : f->Cerca(QString(), QStringLiteral("#") + nome);
    return v ? v->testo : QString();
}

QString ProgrammaSuSchermo::ConFuoco(const QString& titolo) {
    const auto f = Attendi(titolo, 2000);
    const auto v = f ? f->Cerca([](const Voce& x) { return x.fuoco; }) : std::nullopt;
    return v ? v->nome : QString();
}

std::optional<Voce> ProgrammaSuSchermo::RigaScelta(const QString& titolo) {
    const auto f = Attendi(titolo, 2000);
    return f ? f->Cerca([](const Voce& v) { return v.tipo == QLatin1String("riga") && v.spuntato == 1; })
             : std::nullopt;
}

// The cell must match whole: the row "01 | Cassa | 5" contains "Cassa" but not "Cas". Each try may
// itself wait about 2 s for the window, so a small ms can be overrun.
bool ProgrammaSuSchermo::RigaSceltaCon(const QString& titolo, const QString& cella, int ms) {
    return AttendiChe(
        [&] {
            const auto r = RigaScelta(titolo);
            return r && r->testo.split(QStringLiteral(" | ")).contains(cella);
        },
        ms);
}

// Unlike the search in ApriMenu, this one returns disabled entries too.
std::optional<Voce> ProgrammaSuSchermo::VoceDiMenu(const QString& nome) {
    for (const Finestra& f : Mappa())
        if (f.classe == QLatin1String("QMenu"))
            if (const auto v = f.Cerca(QStringLiteral("voce"), QStringLiteral("#") + nome)) return v;
    return std::nullopt;
}

// How long a click's effect may take to show on a machine loaded by other work: at a load of 60 on
// 15 cores a list window's "Chiudi" took longer than the 10 s the roads gave it.
constexpr int kEffettoMs = 45000;

// Finds the control, waits for its window to be on top, clicks, then polls effetto. That function
// is called many times, so it must bear repetition. The time given is raised to at least
// kEffettoMs: a caller passing 10000 waits up to 45000.
bool Premi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo,
           const std::function<bool()>& effetto, int ms, const Resoconto& resoconto,
           const std::function<bool(const Voce&)>& altraVia) {
    std::optional<Voce> voce;
    const auto f = p.Attendi(titolo, 30000, [&](const Finestra& w) {
        voce = w.Cerca(QString(), testo);
        return voce && voce->abilitato;
    });
    if (!f) {
        ADD_FAILURE() << resoconto.prefisso << "\"" << testo.toStdString() << "\" not shown in \""
                      << titolo.toStdString() << "\"\n"
                      << resoconto.descrivi(p.Mappa());
        return false;
    }
    // What the screen shows decides when to click: the window on top at the point, as the X server
    // has it (a window the program puts back, after a word processor or a minimised main window,
    // comes back on the screen a while after the program has shown it, the longer the busier the
    // machine).
    unsigned long sotto = 0;
    // A failed wait does not stop the click; inCima and sotto only serve to explain in the
    // messages what lay at the point.
    const bool inCima = AttendiChe(
        [&] {
            sotto = FinestraSottoIlPuntatore(voce->Centro());
            return sotto == f->id;
        },
        20000, 100);
    ProgrammaSuSchermo::Clic(voce->Centro());
    // The effect is what the screen shows: waited for as long as a busy machine may take to show
    // it (a window closed, a card opened), at least kEffettoMs, never a fixed pause.
    ms = std::max(ms, kEffettoMs);
    if (AttendiChe(effetto, ms)) return true;
    // For the reader of a road that went on by another way: where the click went.
    std::cout << resoconto.prefisso << "the click on \"" << testo.toStdString() << "\" in \""
              << titolo.toStdString() << "\" at " << voce->Centro().x() << "," << voce->Centro().y()
              << " had no effect within " << ms << " ms; the X server had "
              << (inCima ? std::string("the window") : "another window (" + std::to_string(sotto) + ")")
              << " there\n"
              << resoconto.descrivi(p.Mappa());
    // The other way gets the same control and the effect the same time again. If it works the test
    // goes on, with only the note printed above as a trace.
    if (altraVia && altraVia(*voce) && AttendiChe(effetto, ms)) return true;
    ADD_FAILURE() << resoconto.prefisso << "a click on \"" << testo.toStdString() << "\" in \""
                  << titolo.toStdString() << "\" had no effect"
                  << (inCima ? std::string()
                             : " (another X window, " + std::to_string(sotto) + ", lay there)")
                  << "\n"
                  << resoconto.descrivi(p.Mappa());
    return false;
}

// Needs at least two names, since the first click is judged by the second entry showing up. For
// {A, B, C}: premi clicks A until B shows, B is clicked until C shows, and only the click on C is
// judged by effetto.
bool Menu(ProgrammaSuSchermo& p, const QStringList& voci, const std::function<bool()>& effetto,
          const std::function<bool(const QString&, const std::function<bool()>&)>& premi,
          const Resoconto& resoconto) {
    if (!premi(QStringLiteral("#") + voci.first(), [&] { return p.VoceDiMenu(voci.value(1)).has_value(); }))
        return false;
    for (int i = 1; i < voci.size(); ++i) {
        const auto v = p.VoceDiMenu(voci[i]);
        // Each break leads to the one failure report after the loop.
        if (!v) break;
        ProgrammaSuSchermo::Clic(v->Centro());
        if (i + 1 < voci.size()) {
            if (!AttendiChe([&] { return p.VoceDiMenu(voci[i + 1]).has_value(); }, 5000)) break;
            continue;
        }
        if (AttendiChe(effetto, 15000)) return true;
    }
    ADD_FAILURE() << resoconto.prefisso << "the menu " << voci.join(" > ").toStdString() << " had no effect\n"
                  << resoconto.descrivi(p.Mappa());
    return false;
}

// With a small ms this is a quick look, since Attendi always looks once; the tests negate it to
// see that a window has closed. A miss also overwrites the last error text.
bool Aperta(ProgrammaSuSchermo& p, const QString& titolo, int ms) {
    return p.Attendi(titolo, ms).has_value();
}

// A single look without waiting, made to be polled by AttendiChe. It takes the first message box
// whatever its title.
std::optional<Finestra> Messaggio(ProgrammaSuSchermo& p) {
    for (const Finestra& f : p.Mappa(8000, false))
        if (f.classe == QLatin1String("QMessageBox")) return f;
    return std::nullopt;
}

// The window must be a message box holding both the text and the button before anything is
// pressed. The text is compared with Alt marks in place, the button without them.
bool Rispondi(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo, const QString& pulsante,
              const Resoconto& resoconto, bool perTasto) {
    std::optional<Voce> v;
    const auto m = p.Attendi(titolo, 30000, [&](const Finestra& f) {
        return f.classe == QLatin1String("QMessageBox") &&
               f.Cerca([&](const Voce& x) { return x.testo.contains(testo); }) &&
               (v = f.Cerca(QStringLiteral("controllo"), pulsante)).has_value();
    });
    if (!m) {
        ADD_FAILURE() << resoconto.prefisso << "no message \"" << testo.toStdString() << "\"\n"
                      << resoconto.descrivi(p.Mappa());
        return false;
    }
    if (perTasto) {
        // The Alt key is the letter after the mark: "&No" gives "alt+n". A button without a mark
        // fails here, since there is no key to press.
        const int e = v->testo.indexOf(u'&');
        if (e < 0 || e + 1 >= v->testo.size()) {
            ADD_FAILURE() << resoconto.prefisso << "\"" << pulsante.toStdString()
                          << "\" has no Alt key: " << v->testo.toStdString();
            return false;
        }
        ProgrammaSuSchermo::Tasti(QStringLiteral("alt+") + v->testo.at(e + 1).toLower());
    } else {
        ProgrammaSuSchermo::Clic(v->Centro());
    }
    // The message is recognised by its id and not by its title, so a second message with the same
    // title does not pass for the first one left open.
    if (AttendiChe(
            [&] {
                for (const Finestra& f : p.Mappa())
                    if (f.id == m->id) return false;
                return true;
            },
            10000))
        return true;
    ADD_FAILURE() << resoconto.prefisso << (perTasto ? "the Alt key of \"" : "a click on \"")
                  << pulsante.toStdString() << "\" left the message open\n"
                  << resoconto.descrivi(p.Mappa());
    return false;
}

// The steps follow the order in which the program asks: confirm the archive location, accept the
// path, wait for the main window, then click away the about box. Each step's effect is what the
// next one needs, and the first failure ends the sequence.
bool PrimoAvvio(ProgrammaSuSchermo& p, const PremiIn& premi, const Resoconto& resoconto) {
    const QString localizzazione = QStringLiteral("^Localizzazione Archivi$");
    const QString percorso = QStringLiteral("^Percorso ARCHIVI.QD$");
    if (!p.Avvia()) {
        ADD_FAILURE() << resoconto.prefisso << "the program did not start";
        return false;
    }
    if (!premi(localizzazione, QStringLiteral("Conferma"), [&] { return Aperta(p, percorso, 300); }))
        return false;
    if (!premi(percorso, QStringLiteral("Sì"),
               [&] { return !Aperta(p, percorso, 200) && !Aperta(p, localizzazione, 200); }))
        return false;
    // The main window counts only once it is enabled and its #DITTA control names the DEMO
    // company, so callers find the company already open. This gets 120 s, far more than the other
    // steps.
    const auto principale = p.Attendi(QStringLiteral("^C O R V A N E"), 120000, [](const Finestra& f) {
        const auto d = f.Cerca(QStringLiteral("controllo"), QStringLiteral("#DITTA"));
        return f.abilitata && d && d->testo.startsWith(QStringLiteral("Azienda: DEMO - "));
    });
    if (!principale) {
        ADD_FAILURE() << resoconto.prefisso << p.Errore().toStdString() << "\n"
                      << resoconto.descrivi(p.Mappa());
        return false;
    }
    // The about box stays as a splash, at every start, until it is clicked.
    if (p.ChiudiInformazioni()) return true;
    ADD_FAILURE() << resoconto.prefisso << "a click does not close the about box\n"
                  << resoconto.descrivi(p.Mappa());
    return false;
}

bool Cerca(ProgrammaSuSchermo& p, const QString& titolo, const QString& testo, const PremiIn& premi,
           const Resoconto& resoconto) {
    // This click is only to give the box the focus, so its effect is true at once and the pause
    // below is the wait before the keys.
    if (!premi(titolo, QStringLiteral("#txtRicerca"), [] { return true; })) return false;
    pausa(300);
    // Selects and deletes the old content; otherwise the new text would be added to it and the
    // comparison below would fail.
    ProgrammaSuSchermo::Tasti(QStringLiteral("ctrl+a BackSpace"));
    ProgrammaSuSchermo::Scrivi(testo);
    // Success means that the box reads the text, not that the list has already been filtered.
    if (AttendiChe([&] { return p.Testo(titolo, QStringLiteral("txtRicerca")) == testo; }, 5000)) return true;
    ADD_FAILURE() << resoconto.prefisso << "the search box of \"" << titolo.toStdString()
                  << "\" does not read \"" << testo.toStdString() << "\"\n"
                  << resoconto.descrivi(p.Mappa());
    return false;
}

}  // namespace schermo
