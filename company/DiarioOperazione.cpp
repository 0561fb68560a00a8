#include "company/DiarioOperazione.h"

#include "archive/TabellaPercorsi.h"
#include "company/mFileAzienda.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/PassiPerProve.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>

namespace {

const QString kOrigine = QStringLiteral("Gestione aziende");

// The first line, of fixed width, whose digits the renewal writes in place.
const QByteArray kRinnovo = "rinnovo=";
constexpr int kCifreRinnovo = 10;

QString senzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

QString nome(const QString& percorso) {
    return QFileInfo(senzaBarra(percorso)).fileName();
}

bool esiste(const QString& percorso) {
    const QString p = senzaBarra(percorso);
    return QFileInfo::exists(p) || QFileInfo(p).isSymLink();
}

// What is at the path goes (a file, or a folder with everything below it); when something
// stays, error 75 naming the path with the system's cause.
void rimuovi(const QString& percorso) {
    if (!esiste(percorso) || mFileAzienda::RimuoviAlbero(percorso)) return;
    const int numero = errno;
    throw vb::Errore(
        75,
        QStringLiteral("impossibile rimuovere '%1': %2").arg(percorso, os::DescrizioneErroreSistema(numero)),
        kOrigine);
}

void scriviTutto(int fd, const QByteArray& dati, const QString& percorso, bool suDisco = true) {
    for (qsizetype fatto = 0; fatto < dati.size();) {
        const ssize_t n = ::write(fd, dati.constData() + fatto, size_t(dati.size() - fatto));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) mFileAzienda::ErroreSistema(n < 0 ? errno : EIO, percorso);
        fatto += n;
    }
    if (suDisco && ::fsync(fd) != 0) mFileAzienda::ErroreSistema(errno, percorso);
}

// A path of a journal's line: a relative one, each of its names a plain name.
bool relativoSemplice(const QString& r) {
    if (r.isEmpty() || r.startsWith(u'/') || r.contains(QChar(0))) return false;
    for (const QString& n : r.split(u'/'))
        if (n.isEmpty() || n == u"." || n == u"..") return false;
    return true;
}

QString rigaPasso(const DiarioOperazione::Passo& p, const QString& da, const QString& a) {
    return p.cosa == u"nuovo" ? p.cosa + u'\t' + da : p.cosa + u'\t' + da + u'\t' + a;
}

}  // namespace

// The journal's open file, shared with the renewal thread, which owns it as long as a renewal
// runs: the file is closed by the last of the two to let it go, so that the journal's object
// never waits for a renewal under way.
struct DiarioOperazione::Scrittura {
    std::mutex mutex;  // one writing at a time
    std::atomic<int> fd{-1};
    std::atomic<bool> spento{false};
    quint64 rinnovo = 0;
    ~Scrittura() {
        if (fd >= 0) ::close(fd);
    }
    int rinnova() {
        std::lock_guard<std::mutex> l(mutex);
        if (fd < 0 || spento) return 0;
        const QByteArray cifre = QByteArray::number(++rinnovo).rightJustified(kCifreRinnovo, '0');
        if (::pwrite(fd, cifre.constData(), size_t(cifre.size()), kRinnovo.size()) == cifre.size()) return 0;
        return errno != 0 ? errno : EIO;
    }
};

DiarioOperazione::DiarioOperazione(const QString& percorso, NomiDiLavoro::Diario tipo,
                                   const QStringList& righe)
    : percorso_(percorso), cartella_(QFileInfo(percorso).absolutePath()) {
    const QByteArray testo =
        kRinnovo + QByteArray(kCifreRinnovo, '0') + '\n' +
        (QStringLiteral("operazione=") + NomiDiLavoro::Tipo(tipo) + u'\n' + righe.join(u'\n') + u'\n')
            .toUtf8() +
        os::TestoProprietario();
    if (esiste(percorso) || !os::PercorsoReale(percorso).isEmpty())
        mFileAzienda::ErroreSistema(EEXIST, percorso);
    // Its renewal first: a journal no one renews would look stopped to the others, so none is
    // written without it.
    scrittura_ = std::make_shared<Scrittura>();
    rinnovo_ = std::make_unique<os::Rinnovo>(
        cartella_,
        QStringLiteral("il diario '%1' del lavoro in corso, che lo riserva a questa postazione")
            .arg(percorso),
        [s = scrittura_] { return s->rinnova(); });
    if (!rinnovo_->Avviato())
        throw vb::Errore(7,
                         QStringLiteral("impossibile rinnovare il diario '%1': %2")
                             .arg(percorso, os::MessaggioSenzaRinnovo()),
                         kOrigine);
    scrittura_->fd = scriviAlSuoPosto(percorso, testo);
}

DiarioOperazione::~DiarioOperazione() {
    rinnovo_.reset();
}

// Written whole under a name of its own, then renamed into place without replacing any journal:
// a kill leaves either no journal or a whole one. The journal's open file, on the disk with its
// name before it returns.
int DiarioOperazione::scriviAlSuoPosto(const QString& percorso, const QByteArray& testo) {
    const QString provvisorio = os::NomeProvvisorio(percorso);
    const QByteArray nomeProvvisorio = QFile::encodeName(provvisorio);
    // The work's mark on the data folder names it first: a kill leaves nothing nobody owns.
    if (const QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati); !dati.isEmpty()) {
        segnoLavoro_ = std::make_unique<os::Lavoro>(dati + QStringLiteral("DatiStudio.mdb"));
        if (!segnoLavoro_->Messo() || !segnoLavoro_->Annota(provvisorio))
            throw vb::Errore(70, segnoLavoro_->Errore(), kOrigine);
    }
    const int fd = os::CreaFileDati(provvisorio);
    if (fd < 0) mFileAzienda::ErroreSistema(errno, percorso);
    try {
        scriviTutto(fd, testo, percorso);
        vb::PassoPerProve(QStringLiteral("diario: scritto"));
        if (!os::RinominaSenzaSostituire(provvisorio, percorso)) mFileAzienda::ErroreSistema(errno, percorso);
    } catch (...) {
        ::close(fd);
        ::unlink(nomeProvvisorio.constData());
        throw;
    }
    try {
        vb::PassoPerProve(QStringLiteral("diario: al suo posto"));
    } catch (...) {
        ::close(fd);
        QFile::remove(percorso);
        throw;
    }
    // The journal's name is on the disk too before the first step.
    os::Sincronizza(cartella_);
    segnoLavoro_.reset();
    return fd;
}

void DiarioOperazione::Annota(const QString& riga, bool suDisco) {
    Annota(QStringList{riga}, suDisco);
}

void DiarioOperazione::Annota(const QStringList& righe, bool suDisco) {
    if (righe.isEmpty()) return;
    vb::PassoPerProve(QStringLiteral("diario: ") + righe.first().section(u'\t', 0, 0));
    std::lock_guard<std::mutex> l(scrittura_->mutex);
    if (scrittura_->fd < 0 || scrittura_->spento) mFileAzienda::ErroreSistema(EBADF, percorso_);
    scriviTutto(scrittura_->fd, (righe.join(u'\n') + u'\n').toUtf8(), percorso_, suDisco);
}

QString DiarioOperazione::relativo(const QString& percorso) const {
    const QString r = QDir(cartella_).relativeFilePath(QFileInfo(senzaBarra(percorso)).absoluteFilePath());
    if (!relativoSemplice(r) || r.contains(u'\t') || r.contains(u'\n'))
        throw vb::Errore(5,
                         QStringLiteral("'%1' non è nella cartella del diario '%2'").arg(percorso, percorso_),
                         kOrigine);
    return r;
}

void DiarioOperazione::pianifica(const QList<Passo>& passi) {
    QStringList righe;
    for (const Passo& p : passi)
        righe << rigaPasso(p, relativo(p.da), p.a.isEmpty() ? QString() : relativo(p.a));
    Annota(righe);
    fatti_ << passi;
}

void DiarioOperazione::esegui(const Passo& p, const QSet<QString>* nomi) {
    if (p.cosa == u"nuovo") {
        if (p.crea) mFileAzienda::CreaCartella(p.da);
        return;
    }
    if (p.cosa == u"conserva") {
        QString di = nome(p.da);
        if (di.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive)) di.chop(4);
        vb::PassoPerProve(QStringLiteral("rinomina la copia precedente di ") + di);
    }
    mFileAzienda::RinominaSenzaSostituire(p.da, p.a, nomi);
}

void DiarioOperazione::Sposta(const QString& da, const QString& a) {
    const Passo p{QStringLiteral("sposta"), senzaBarra(da), senzaBarra(a)};
    pianifica({p});
    vb::PassoPerProve(QStringLiteral("rinomina ") + nome(da));
    esegui(p);
}

void DiarioOperazione::Togli(const QString& da, const QString& aParte) {
    const Passo p{QStringLiteral("togli"), senzaBarra(da), senzaBarra(aParte)};
    pianifica({p});
    vb::PassoPerProve(QStringLiteral("rinomina ") + nome(da));
    esegui(p);
}

void DiarioOperazione::Nuovo(const QString& percorso) {
    Nuovo(QStringList{percorso});
}

void DiarioOperazione::Nuovo(const QStringList& percorsi) {
    QList<Passo> passi;
    for (const QString& p : percorsi)
        if (!esiste(p)) passi.append({QStringLiteral("nuovo"), senzaBarra(p), {}});
    if (!passi.isEmpty()) pianifica(passi);
}

QString DiarioOperazione::NomeDatato(const QString& copia) {
    QString base = senzaBarra(copia);
    const QDateTime quando = QFileInfo(base).lastModified();
    if (base.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive)) base.chop(4);
    return NomiDiLavoro::NomeDatato(base + u'-', quando, QStringLiteral(".BAK"));
}

namespace {

// The older copy of that name, in any case; empty when none.
QString copiaPrecedente(const QString& copia, const QSet<QString>* nomi) {
    const QString c = senzaBarra(copia);
    if (esiste(c)) return c;
    if (nomi && !nomi->contains(QFileInfo(c).fileName().toCaseFolded())) return {};
    return senzaBarra(os::PercorsoReale(c));
}

}  // namespace

QString DiarioOperazione::ConservaPrecedente(const QString& copia, const QSet<QString>* nomi) {
    const QString precedente = copiaPrecedente(copia, nomi);
    if (precedente.isEmpty()) return {};
    const Passo p{QStringLiteral("conserva"), precedente, NomeDatato(precedente)};
    pianifica({p});
    esegui(p);
    conservate_ << p.a;
    return p.a;
}

void DiarioOperazione::Sostituisci(const QString& attualeArg, const QString& nuova, const QSet<QString>* nomi,
                                   bool sincronizza) {
    const QString attuale = senzaBarra(attualeArg);
    const qsizetype barra = attuale.lastIndexOf(u'/');
    const QString reale = senzaBarra(
        os::PercorsoRealeTra(attuale.left(barra + 1), attuale.mid(barra + 1), barra < 0 ? nullptr : nomi));
    const QString bak = (reale.isEmpty() ? attuale : reale) + QStringLiteral(".BAK");
    // The older copy is looked for only when there is a copy to make.
    const QString precedente = reale.isEmpty() ? QString() : copiaPrecedente(bak, nomi);
    QList<Passo> piano;
    if (!precedente.isEmpty()) piano.append({QStringLiteral("conserva"), precedente, NomeDatato(precedente)});
    if (!reale.isEmpty()) piano.append({QStringLiteral("sposta"), reale, bak});
    if (!nuova.isEmpty()) piano.append({QStringLiteral("sposta"), senzaBarra(nuova), attuale});
    if (piano.isEmpty()) return;
    eseguiPiano(piano, nomi);
    if (sincronizza) os::Sincronizza(QFileInfo(attuale).absolutePath());
}

void DiarioOperazione::SostituisciDaParte(const QString& attualeArg, const QString& nuova) {
    const QString attuale = senzaBarra(attualeArg);
    const QString reale = senzaBarra(os::PercorsoReale(attuale));
    QList<Passo> piano;
    if (!reale.isEmpty())
        piano.append({QStringLiteral("togli"), reale,
                      mFileAzienda::NomeProvvisorio(reale, NomiDiLavoro::Provvisorio::Accantonato)});
    piano.append({QStringLiteral("sposta"), senzaBarra(nuova), attuale});
    eseguiPiano(piano, nullptr);
    os::Sincronizza(QFileInfo(attuale).absolutePath());
}

void DiarioOperazione::SostituisciInCopia(const QStringList& attuali, const QStringList& nuove,
                                          const QStringList& finali, const QString& copiaArg) {
    const QString copia = senzaBarra(copiaArg);
    QList<Passo> piano;
    if (const QString precedente = copiaPrecedente(copia, nullptr); !precedente.isEmpty())
        piano.append({QStringLiteral("conserva"), precedente, NomeDatato(precedente)});
    Passo cartella{QStringLiteral("nuovo"), copia, {}};
    cartella.crea = true;
    piano.append(cartella);
    for (const QString& a : attuali)
        piano.append({QStringLiteral("sposta"), senzaBarra(a), copia + u'/' + nome(a)});
    for (qsizetype i = 0; i < nuove.size() && i < finali.size(); ++i)
        piano.append({QStringLiteral("sposta"), senzaBarra(nuove[i]), senzaBarra(finali[i])});
    eseguiPiano(piano, nullptr);
    os::Sincronizza(QFileInfo(copia).absolutePath());
}

void DiarioOperazione::eseguiPiano(const QList<Passo>& piano, const QSet<QString>* nomi) {
    pianifica(piano);
    // The folder's names as the steps leave them, so that each target is looked up among them.
    std::optional<QSet<QString>> ora;
    if (nomi) ora = *nomi;
    try {
        for (const Passo& p : std::as_const(piano)) {
            if (p.cosa == u"sposta" || p.cosa == u"togli")
                vb::PassoPerProve(p.a.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive)
                                      ? QStringLiteral("rinomina ") + nome(p.da) + QStringLiteral(" in .BAK")
                                      : QStringLiteral("rinomina ") + nome(p.da));
            esegui(p, ora ? &*ora : nullptr);
            if (ora && p.cosa != u"nuovo") {
                ora->remove(nome(p.da).toCaseFolded());
                ora->insert(nome(p.a).toCaseFolded());
            }
        }
        for (const Passo& p : piano)
            if (p.cosa == u"conserva") conservate_ << p.a;
    } catch (...) {
        // Every folder back where it was, and the plan struck out of the journal: the start does
        // not finish a replacement that failed here.
        const int numero = errno;
        disfa(piano);
        fatti_.resize(fatti_.size() - piano.size());
        vb::IgnoraErrori("a plan not struck out is undone or finished by the start as the work's kind says",
                         [&] { Annota(QStringLiteral("annullati\t") + QString::number(piano.size())); });
        errno = numero;
        throw;
    }
}

void DiarioOperazione::Conferma() {
    Annota(QStringLiteral("confermata"));
}

void DiarioOperazione::ConfermaDopoLaFine() {
    vb::PassoPerProve(QStringLiteral("dopo la conferma: diario"));
    std::lock_guard<std::mutex> l(scrittura_->mutex);
    if (scrittura_->fd < 0 || scrittura_->spento) mFileAzienda::ErroreSistema(EBADF, percorso_);
    scriviTutto(scrittura_->fd, QByteArrayLiteral("confermata\n"), percorso_);
}

namespace {

// Whether the path the i-th step ("nuovo") names was made by the work: a path an earlier step of
// the plan was to move something away from (an older copy kept under its date) still holds that
// something when that move was not made, and is never removed.
bool fattoDalLavoro(const QList<DiarioOperazione::Passo>& passi, qsizetype i) {
    for (qsizetype j = 0; j < i; ++j) {
        const DiarioOperazione::Passo& p = passi[j];
        if (p.cosa == u"nuovo" || p.da != passi[i].da) continue;
        // Not moved: nothing at its end, or only the place the fallback made there.
        if (!esiste(p.a) || (esiste(p.da) && os::Segnaposto(p.a) && !os::Segnaposto(p.da))) return false;
    }
    return true;
}

// The step's rename brought to one end (os::ConcludiRinomina): error 75 naming the step when a
// call fails.
os::Rinomina concludi(const DiarioOperazione::Passo& p, bool completa) {
    os::Rinomina esito = os::Rinomina::NonFatta;
    if (!os::ConcludiRinomina(p.da, p.a, completa, &esito)) {
        const int numero = errno;
        throw vb::Errore(
            75,
            QStringLiteral("impossibile %1 '%2' in '%3': %4")
                .arg(completa ? QStringLiteral("completare lo spostamento di") : QStringLiteral("riportare"),
                     completa ? p.da : p.a, completa ? p.a : p.da, os::DescrizioneErroreSistema(numero)),
            kOrigine);
    }
    return esito;
}

}  // namespace

bool DiarioOperazione::disfa(const QList<Passo>& passi) {
    bool tutto = true;
    for (qsizetype i = passi.size() - 1; i >= 0; --i) {
        const Passo* p = &passi[i];
        try {
            if (p->cosa == u"nuovo") {
                if (fattoDalLavoro(passi, i)) rimuovi(p->da);
            } else {
                concludi(*p, false);
            }
        } catch (const vb::Errore& e) {
            tutto = false;
            qWarning().noquote() << "Annullamento:" << e.Number() << e.Description();
        }
    }
    return tutto;
}

void DiarioOperazione::Annulla() {
    if (chiuso_) return;
    chiuso_ = true;
    const bool tutto = disfa(fatti_);
    fatti_.clear();
    if (tutto) Rimuovi();
}

namespace {

// A step after the confirmation: its failure is written to the log; false then.
bool dopoLaConferma(const std::function<void()>& passo) {
    try {
        passo();
        return true;
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Dopo la conferma:" << e.Number() << e.Description();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Dopo la conferma:" << e.what();
    }
    return false;
}

}  // namespace

QStringList DiarioOperazione::CopieDatate(const QString& copia) {
    QString base = QFileInfo(senzaBarra(copia)).fileName();
    if (base.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive)) base.chop(4);
    const QRegularExpression datata(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(base) +
                                            QStringLiteral("-([0-9]{8}-[0-9]{6})(?:-([0-9]+))?\\.BAK")),
        QRegularExpression::CaseInsensitiveOption);
    const QString cartella = QFileInfo(senzaBarra(copia)).absolutePath() + u'/';
    struct Datata {
        QString nome, quando;
        int numero;
    };
    QList<Datata> trovate;
    for (const QString& n : os::NomiNellaCartella(cartella))
        if (const QRegularExpressionMatch m = datata.match(n); m.hasMatch())
            trovate.append({n, m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
    // The newest first: by the date in the name, then by the number added when it was taken.
    std::sort(trovate.begin(), trovate.end(), [](const Datata& a, const Datata& b) {
        return a.quando != b.quando ? a.quando > b.quando : a.numero > b.numero;
    });
    QStringList r;
    for (const Datata& d : trovate) r << cartella + d.nome;
    return r;
}

QStringList DiarioOperazione::CopieDaTogliere(const QString& copia) {
    // The copy there now takes a dated name too: one fewer of the older ones stays.
    const qsizetype tenute =
        esiste(copia) || !os::PercorsoReale(copia).isEmpty() ? kCopieDatate - 1 : kCopieDatate;
    return CopieDatate(copia).mid(tenute);
}

QString DiarioOperazione::FraseCopieTolte(const QStringList& copie, bool future) {
    if (copie.isEmpty()) return {};
    return QStringLiteral(
               "Delle copie precedenti conservate con la loro data restano le %1 più recenti: %2 %3.")
        .arg(kCopieDatate)
        .arg(future ? (copie.size() == 1 ? QStringLiteral("si elimina") : QStringLiteral("si eliminano"))
                    : (copie.size() == 1 ? QStringLiteral("è stata eliminata")
                                         : QStringLiteral("sono state eliminate")),
             copie.join(QStringLiteral(", ")));
}

void DiarioOperazione::Completa() {
    if (chiuso_) return;
    chiuso_ = true;
    bool tutto = true;
    for (const Passo& p : std::as_const(fatti_)) {
        if (p.cosa != u"togli") continue;
        tutto = dopoLaConferma([&] {
                    vb::PassoPerProve(QStringLiteral("dopo la conferma: rimozione di ") + nome(p.a));
                    rimuovi(p.a);
                }) &&
                tutto;
    }
    // Of the copies kept under their date, the newest few stay: each goes under a name on its way
    // out first, so that no half removed copy is ever taken for a whole one.
    for (const Passo& p : std::as_const(fatti_)) {
        if (p.cosa != u"conserva") continue;
        for (const QString& vecchia : CopieDatate(p.da).mid(kCopieDatate))
            if (dopoLaConferma([&] {
                    vb::PassoPerProve(QStringLiteral("dopo la conferma: rimozione della copia ") +
                                      nome(vecchia));
                    const QString via =
                        mFileAzienda::NomeProvvisorio(vecchia, NomiDiLavoro::Provvisorio::Rimozione);
                    mFileAzienda::RinominaSenzaSostituire(vecchia, via);
                    rimuovi(via);
                }))
                rimosse_ << vecchia;
    }
    fatti_.clear();
    if (!tutto) return;
    vb::IgnoraErrori("the work is done: a journal left is finished by the start",
                     [] { vb::PassoPerProve(QStringLiteral("dopo la conferma: rimozione del diario")); });
    Rimuovi();
}

void DiarioOperazione::Rimuovi() {
    rinnovo_.reset();
    // A renewal under way writes into the file removed, which no one sees.
    if (scrittura_) scrittura_->spento = true;
    QFile::remove(percorso_);
    os::Sincronizza(cartella_);
}

std::optional<DiarioOperazione::Letto> DiarioOperazione::Leggi(const QString& percorso) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    Letto l;
    l.testo = f.read(1024 * 1024);
    const QString cartella = QFileInfo(percorso).absolutePath();
    bool proprietario = false, conTipo = false;
    for (const QString& riga : QString::fromUtf8(l.testo).split(u'\n', Qt::SkipEmptyParts)) {
        if (riga.startsWith(QLatin1String("rinnovo="))) continue;
        if (os::RigaProprietario(riga)) {
            proprietario = true;
            if (riga.startsWith(QLatin1String("host="))) l.host = riga.mid(5);
            continue;
        }
        if (riga == u"confermata") {
            l.confermata = true;
            continue;
        }
        const QStringList c = riga.split(u'\t');
        // The plan of a replacement that failed and was undone in its process.
        if (c.size() == 2 && c[0] == u"annullati") {
            l.passi.resize(std::max<qsizetype>(0, l.passi.size() - c[1].toInt()));
            continue;
        }
        const QString& cosa = c.first();
        if ((c.size() == 3 && (cosa == u"sposta" || cosa == u"togli" || cosa == u"conserva")) ||
            (c.size() == 2 && cosa == u"nuovo")) {
            if (!relativoSemplice(c[1]) || (c.size() == 3 && !relativoSemplice(c[2]))) {
                l.leggibile = false;
                continue;
            }
            l.passi.append(
                {cosa, cartella + u'/' + c[1], c.size() == 3 ? cartella + u'/' + c[2] : QString()});
            continue;
        }
        if (riga.startsWith(QLatin1String("operazione="))) {
            conTipo = true;
            l.tipo = NomiDiLavoro::DiarioDelTipo(riga.mid(11));
        }
        l.righe << riga;
    }
    // The journals of earlier versions named no kind.
    if (conTipo) {
        // Its kind named, known or not.
    } else if (!Valore(l.righe, QStringLiteral("azienda")).isEmpty() ||
               !Valore(l.righe, QStringLiteral("esercizio")).isEmpty()) {
        l.tipo = NomiDiLavoro::Diario::Eliminazione;
    } else if (!Valore(l.righe, QStringLiteral("pacchetto")).isEmpty()) {
        l.tipo = NomiDiLavoro::Diario::Ripristino;
    }
    // The owner's lines were written with the rest, in one piece: without them nothing of the
    // journal was written whole, and no step followed it.
    l.vuoto = !proprietario;
    l.giudizio = os::Giudica(percorso, l.testo);
    return l;
}

QString DiarioOperazione::Valore(const QStringList& righe, const QString& nome) {
    for (const QString& r : righe)
        if (r.startsWith(nome + u'=')) return r.mid(nome.size() + 1);
    return {};
}

void DiarioOperazione::Riprendi(const QString& percorso, const Letto& letto, bool completa) {
    if (!letto.leggibile)
        throw vb::Errore(5, QStringLiteral("il diario '%1' non è leggibile").arg(percorso), kOrigine);
    if (completa) {
        for (qsizetype i = 0; i < letto.passi.size(); ++i) {
            const Passo& p = letto.passi[i];
            if (p.cosa == u"nuovo") continue;
            // A path a later step put something else at (a file replaced while put aside): this
            // step was made before it, even if what it put aside has gone already.
            const bool rioccupato =
                std::any_of(letto.passi.cbegin() + i + 1, letto.passi.cend(), [&](const Passo& poi) {
                    return poi.cosa != u"nuovo" && poi.a == p.da && esiste(poi.a) && !esiste(poi.da);
                });
            if (!rioccupato) concludi(p, true);
            if (p.cosa == u"togli") rimuovi(p.a);
        }
    } else if (!disfa(letto.passi)) {
        throw vb::Errore(75, QStringLiteral("un passo del diario '%1' non si annulla").arg(percorso),
                         kOrigine);
    }
    QFile::remove(percorso);
    os::Dimentica(percorso);
    os::Sincronizza(QFileInfo(percorso).absolutePath());
}
