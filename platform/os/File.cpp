/*
 * Finds files under names whose case may differ from the disk's, lists a folder by wildcard,
 * writes temporary files and opens documents or web addresses with the desktop's programs. A
 * lookup tries the spelling as given first and reads the folder, comparing case-folded names, only
 * when that misses; the readings are counted per folder. Listings, existence checks and document
 * openings build on the same path resolution. A document must also lie inside its folder before it
 * is opened, and every opening passes one point where a registered function can take its place.
 */
#include "platform/os/File.h"

#include "platform/os/Cartelle.h"
#include "platform/os/LavoroAvanti.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <mutex>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace os {

namespace {

// Guards gIntercetta only, and is released before an opening starts; the counts below have their
// own mutex.
std::mutex gMutexApertura;
std::mutex gMutexLetture;
QHash<QString, qint64> gLetture;  // folder (cleaned) -> readings of its names

void contaLettura(const QString& cartella) {
    // The cleaned path is the key, so "/a/b/" and "/a/b" share one count and an empty folder
    // counts as ".".
    const QString chiave = QDir::cleanPath(cartella.isEmpty() ? QStringLiteral(".") : cartella);
    std::lock_guard l(gMutexLetture);
    ++gLetture[chiave];
}
std::function<bool(const QUrl&)> gIntercetta;

bool haJolly(const QString& s) {
    return s.contains(u'*') || s.contains(u'?');
}

// As Windows reads a pattern, a final ".*" also matches a name without any extension: "*.*"
// every name, "{DITTA}*.*" "{DITTA}{0001}{RAGIONESOCIALE}" too.
bool estensioneQualsiasi(const QString& modello) {
    return modello.endsWith(QLatin1String(".*"));
}

// Wildcard match over folded texts: '*' any run, '?' one character.
bool corrisponde(const QString& nome, const QString& modello) {
    // stella is the place of the last '*' and ripresa the name position it is retried from. On a
    // mismatch after a star, the star takes one character more and matching resumes behind it.
    // "abcb" against "a*b": the first 'b' matches but the pattern ends with "cb" left, so ripresa
    // goes to 2, then 3, where the last 'b' ends both and the answer is true. Only the last star
    // is ever retried.
    int n = 0, m = 0, stella = -1, ripresa = 0;
    while (n < nome.size()) {
        if (m < modello.size() && (modello[m] == u'?' || modello[m] == nome[n])) {
            ++n;
            ++m;
        } else if (m < modello.size() && modello[m] == u'*') {
            stella = m++;
            ripresa = n;
        } else if (stella >= 0) {
            m = stella + 1;
            n = ++ripresa;
        } else {
            return false;
        }
    }
    while (m < modello.size() && modello[m] == u'*') ++m;
    return m == modello.size();
}

// The entry of the folder that is the name without regard to case (exact spelling first; of
// several spellings, the first in name order). The folder is read as it is, unsorted and
// without looking at each entry: a name missing from a large folder costs one reading of it.
QString componente(const QString& cartella, const QString& nome) {
    // These two never come out of NomiNellaCartella, so a search for them would fail.
    if (nome == QLatin1String(".") || nome == QLatin1String("..")) return nome;
    // exists follows links and is false for one whose target is gone; isSymLink still finds the
    // entry itself.
    if (QFileInfo::exists(cartella + nome) || QFileInfo(cartella + nome).isSymLink()) return nome;
    const QString piegato = nome.toCaseFolded();
    QString trovato;
    for (const QString& v : NomiNellaCartella(cartella))
        if (v.toCaseFolded() == piegato && (trovato.isEmpty() || v < trovato)) trovato = v;
    return trovato;
}

// Resolves the folder part of a path (which must end with "/"), component by component.
QString cartellaReale(const QString& cartella) {
    if (cartella.isEmpty()) return {};
    QString risultato = cartella.startsWith(u'/') ? QStringLiteral("/") : QString();
    // The current folder serves only to look names up: a relative path stays relative in the
    // result, so "DATI/Doc/" may become "dati/doc/". The result ends with "/", and callers append
    // a name to it directly.
    const QString base = risultato.isEmpty() ? QDir::currentPath() + u'/' : QString();
    for (const QString& parte : cartella.split(u'/', Qt::SkipEmptyParts)) {
        const QString trovata = componente(base + risultato, parte);
        // One missing component ends the walk; the empty result tells callers that the folder does
        // not exist.
        if (trovata.isEmpty()) return {};
        risultato += trovata + u'/';
    }
    return risultato.isEmpty() ? QStringLiteral("./") : risultato;
}

}  // namespace

qint64 LettureDellaCartella(const QString& cartella) {
    std::lock_guard l(gMutexLetture);
    return gLetture.value(QDir::cleanPath(cartella.isEmpty() ? QStringLiteral(".") : cartella));
}

QStringList NomiNellaCartella(const QString& cartella) {
    // Counted before the folder is opened, so a reading that fails counts too.
    contaLettura(cartella);
    QStringList nomi;
    DIR* d = ::opendir(QFile::encodeName(cartella.isEmpty() ? QStringLiteral(".") : cartella).constData());
    // A folder that cannot be opened gives the same empty list as one without entries. The names
    // otherwise come in the order of readdir, which is no sorted order.
    if (!d) return nomi;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        // Skips exactly "." and ".."; other names with a leading dot, such as ".bak", stay in the
        // list.
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
        nomi << QFile::decodeName(n);
    }
    ::closedir(d);
    return nomi;
}

QList<QStringList> NomiNelleCartelle(const QStringList& cartelle) {
    // Sized before the threads start: each writes only the elements whose index it drew, so no
    // lock is needed and the results keep the order of cartelle.
    std::vector<QStringList> nomi(size_t(cartelle.size()));
    std::atomic<qsizetype> prossima{0};
    const auto leggi = [&] {
        // The atomic increment hands each index to one thread, and a thread that finishes early
        // simply draws the next folder.
        for (qsizetype i = prossima++; i < cartelle.size(); i = prossima++)
            nomi[size_t(i)] = NomiNellaCartella(cartelle.at(i));
    };
    // A thread for every 32 folders (fewer are read here before a thread would start), this
    // one among them.
    const int fili = LavoroAvanti::Fili(
        LavoroAvanti::Genere::Attesa, int(qMin<qsizetype>(cartelle.size() / 32, LavoroAvanti::kMassimoFili)));
    // 63 folders ask for 63 / 32 = 1 thread and are read right here; 64 ask for 2, this thread and
    // one other.
    if (fili <= 1) {
        leggi();
    } else {
        LavoroAvanti altri(LavoroAvanti::Genere::Attesa, fili - 1);
        std::vector<std::shared_future<void>> letture;
        for (int f = 1; f < fili; ++f) letture.push_back(altri.Avvia(leggi));
        leggi();
        // The tasks hold nomi and prossima by reference, so they must have ended before a get
        // below can throw and take these locals away.
        altri.Attendi();
        for (const auto& l : letture) l.get();  // what a reading raised, raised here
    }
    return QList<QStringList>(std::make_move_iterator(nomi.begin()), std::make_move_iterator(nomi.end()));
}

bool CorrispondeModello(const QString& nome, const QString& modello) {
    const QString n = nome.toCaseFolded();
    const QString m = modello.toCaseFolded();
    // The second try drops the final ".*": "*.*" becomes "*", which matches "LEGGIMI" although it
    // has no dot.
    return corrisponde(n, m) || (estensioneQualsiasi(m) && corrisponde(n, m.chopped(2)));
}

QString InizioModello(const QString& modello) {
    // The ".*" goes first because the pattern also matches names without extension: "DITTA.*"
    // gives "DITTA", not "DITTA.", which would leave out a file named just "DITTA". The case stays
    // as written in the pattern.
    const QString m = estensioneQualsiasi(modello) ? modello.chopped(2) : modello;
    qsizetype jolly = m.size();
    for (const QChar c : {u'*', u'?'})
        if (const qsizetype p = m.indexOf(c); p >= 0) jolly = std::min(jolly, p);
    return m.left(jolly);
}

QString PercorsoReale(const QString& percorso) {
    const QString p = NormalizzaPercorso(percorso);
    if (p.isEmpty()) return {};
    // A path spelled as on disk ends here without any folder being read.
    if (QFileInfo::exists(p)) return p;
    const int barra = p.lastIndexOf(u'/');
    const QString nome = p.mid(barra + 1);
    const QString cartella = barra < 0 ? QString() : cartellaReale(p.left(barra + 1));
    // An empty cartella is an error only when the path had a folder part; a bare name is looked up
    // in the current folder.
    if (barra >= 0 && cartella.isEmpty()) return {};
    if (nome.isEmpty()) return cartella;
    // The "./" used for the lookup is kept out of the result: "nota.txt" comes back as "NOTA.TXT",
    // not "./NOTA.TXT".
    const QString dove = barra < 0 ? QString() : cartella;
    const QString trovato = componente(dove.isEmpty() ? QStringLiteral("./") : dove, nome);
    if (trovato.isEmpty()) return {};
    return dove + trovato;
}

QString PercorsoRealeTra(const QString& cartella, const QString& nome, const QSet<QString>* piegati) {
    // piegati must hold the folder's names already case-folded. Without it, or for a name with a
    // separator, which a set of single names cannot answer, the full lookup is made.
    if (!piegati || nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\'))
        return PercorsoReale(cartella + nome);
    const QString esatto = NormalizzaPercorso(cartella + nome);
    // The disk is asked before the set, so a file created after the set was taken is still found
    // under its exact spelling.
    if (QFileInfo::exists(esatto) || QFileInfo(esatto).isSymLink()) return esatto;
    // Spares a reading of the folder for each missing name. A file that appeared since under
    // another case is not seen until the set is taken again.
    if (!piegati->contains(nome.toCaseFolded())) return {};
    return PercorsoReale(cartella + nome);
}

QString FileNellaCartella(const QString& cartella, const QString& nome) {
    const QString reale = PercorsoReale(cartella + nome);
    // When nothing matches, the name as asked is returned, so the caller has a path to create the
    // file at. cartella must end with "/", since the two are simply joined.
    return reale.isEmpty() ? cartella + nome : reale;
}

QStringList ElencoFile(const QString& modello, int attributi) {
    const QString p = NormalizzaPercorso(modello);
    const int barra = p.lastIndexOf(u'/');
    const QString nome = p.mid(barra + 1);
    // Wildcards count only in the last component; one in the folder part gives an empty list.
    if (nome.isEmpty() || haJolly(p.left(barra + 1))) return {};
    QString cartella = barra < 0 ? QStringLiteral("./") : cartellaReale(p.left(barra + 1));
    if (cartella.isEmpty()) return {};
    QStringList trovati;
    for (const QString& v : NomiNellaCartella(cartella)) {
        if (!CorrispondeModello(v, nome)) continue;
        if (v.startsWith(u'.') && !(attributi & attrNascosto)) continue;
        // Asked after the pattern test, so only matching names cost a look at the entry. A link to
        // a folder counts as a folder.
        if (!(attributi & attrCartella) && QFileInfo(cartella + v).isDir()) continue;
        trovati << v;
    }
    std::sort(trovati.begin(), trovati.end(), [](const QString& a, const QString& b) {
        // Names equal but for case are ordered by their exact text ("A.TXT" before "a.txt"), so
        // the order, and with it CercaFile's answer, does not depend on how the folder was read.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return trovati;
}

QString CercaFile(const QString& modello, int attributi) {
    const QStringList trovati = ElencoFile(modello, attributi);
    return trovati.isEmpty() ? QString() : trovati.first();
}

bool EsisteFile(const QString& percorso) {
    const QString p = NormalizzaPercorso(percorso);
    if (p.isEmpty() || p.endsWith(u'/')) return false;
    const QString nome = p.mid(p.lastIndexOf(u'/') + 1);
    if (nome == QLatin1String(".") || nome == QLatin1String("..")) return false;
    // Folders count as existing here, as they do with a wildcard below, where hidden names are let
    // in as well.
    if (!haJolly(nome)) return !PercorsoReale(p).isEmpty();
    return !ElencoFile(p, attrCartella | attrNascosto).isEmpty();
}

QString ScriviFileTemporaneo(const QString& nome, const QByteArray& contenuto, QString* errore) {
    auto sbaglia = [&](const QString& messaggio) {
        if (errore) *errore = messaggio;
        return QString();
    };
    // The name is joined to the temporary folder as it is, so it must be a single component that
    // cannot lead out of it.
    if (nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || nome == QLatin1String(".") ||
        nome == QLatin1String(".."))
        return sbaglia(QStringLiteral("Nome di file temporaneo non valido: \"%1\"").arg(nome));
    QString messaggio;
    const QString cartella = CartellaTemporanea(&messaggio);
    if (cartella.isEmpty()) return sbaglia(messaggio);
    const QString percorso = cartella + nome;
    QFile::remove(percorso);  // removes a link itself, never its target
    QFile f(percorso);
    // NewOnly makes creation fail if something took the name after the removal, instead of writing
    // into it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return sbaglia(QStringLiteral("Impossibile creare il file temporaneo \"%1\": %2")
                           .arg(percorso, f.errorString()));
    // Set before the first byte is written, so the content goes into a file already limited to its
    // owner.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // write may only fill a buffer; a full disk can show first at flush. A partial file is
    // removed, not handed back.
    if (f.write(contenuto) != contenuto.size() || !f.flush()) {
        f.close();
        QFile::remove(percorso);
        return sbaglia(QStringLiteral("Impossibile scrivere il file temporaneo \"%1\"").arg(percorso));
    }
    return percorso;
}

bool DentroCartella(const QString& percorso, const QString& cartella) {
    // Canonical paths have links and ".." resolved, and are empty for what does not exist, so both
    // must exist.
    const QString file = QFileInfo(NormalizzaPercorso(percorso)).canonicalFilePath();
    const QString base = QFileInfo(NormalizzaPercorso(cartella)).canonicalFilePath();
    if (file.isEmpty() || base.isEmpty()) return false;
    if (base == QLatin1String("/")) return true;
    // The added "/" keeps "/dati/doc2/x" from passing as inside "/dati/doc"; the root is handled
    // above because it would give "//". The folder itself is not inside itself.
    return file.startsWith(base + u'/');
}

namespace {

// The openers still running, held until they end, up to the end of the program (their list is
// never destroyed): deleting one would end it, and with it the program that shows the file.
QSet<QProcess*>& apritoriInCorso() {
    static auto* apritori = new QSet<QProcess*>;
    return *apritori;
}

// A local file goes to xdg-open, whose answer tells whether a program took it: it ends at
// once with an error when no program is set for the type. It is given a short while; one
// still running then holds the file open and is left to run. Without xdg-open, Qt's launcher.
bool apriFileLocale(const QUrl& url) {
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdg.isEmpty()) return QDesktopServices::openUrl(url);
    auto* processo = new QProcess;
    processo->setProgram(xdg);
    processo->setArguments({url.toLocalFile()});
    processo->setStandardOutputFile(QProcess::nullDevice());
    processo->setStandardErrorFile(QProcess::nullDevice());
    processo->start();
    // This wait and the next block the caller, for up to about 3 and 2 seconds.
    if (!processo->waitForStarted(3000)) {
        delete processo;
        return false;
    }
    if (processo->waitForFinished(2000)) {
        const bool aperto = processo->exitStatus() == QProcess::NormalExit && processo->exitCode() == 0;
        delete processo;
        return aperto;
    }
    apritoriInCorso().insert(processo);
    QObject::connect(processo, &QProcess::finished, processo, [processo] {
        apritoriInCorso().remove(processo);
        // deleteLater, because the process is still emitting this signal and cannot be deleted
        // inside it.
        processo->deleteLater();
    });
    return true;
}

bool apri(const QUrl& url) {
    std::function<bool(const QUrl&)> intercetta;
    {
        // Copied under the lock and called outside it, so the function may itself call
        // ImpostaIntercettaApertura without a deadlock.
        std::lock_guard l(gMutexApertura);
        intercetta = gIntercetta;
    }
    if (intercetta) return intercetta(url);
    if (url.isLocalFile()) return apriFileLocale(url);
    return QDesktopServices::openUrl(url);
}

}  // namespace

bool ApriDocumento(const QString& percorso, const QString& cartella, QString* errore) {
    const QString reale = PercorsoReale(percorso);
    if (reale.isEmpty() || !QFileInfo(reale).isFile()) {
        if (errore) *errore = QStringLiteral("Il documento \"%1\" non esiste").arg(percorso);
        return false;
    }
    if (!DentroCartella(reale, cartella)) {
        if (errore)
            *errore = QStringLiteral("Il documento \"%1\" non si trova nella sua cartella: non viene aperto")
                          .arg(percorso);
        return false;
    }
    // Opens the canonical path, the form DentroCartella judged, rather than a link leading to it.
    if (!apri(QUrl::fromLocalFile(QFileInfo(reale).canonicalFilePath()))) {
        if (errore) *errore = QStringLiteral("Impossibile aprire il documento \"%1\"").arg(percorso);
        return false;
    }
    return true;
}

bool ApriIndirizzo(const QString& indirizzo, QString* errore) {
    const QUrl url(indirizzo.trimmed(), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    // Only web addresses with a host and mailto with a recipient part pass. A "file:" address is
    // refused, so local files are opened only through ApriDocumento and its folder check.
    const bool ammesso =
        url.isValid() &&
        (((schema == QLatin1String("http") || schema == QLatin1String("https")) && !url.host().isEmpty()) ||
         (schema == QLatin1String("mailto") && !url.path().isEmpty()));
    if (!ammesso) {
        if (errore) *errore = QStringLiteral("L'indirizzo \"%1\" non può essere aperto").arg(indirizzo);
        return false;
    }
    if (!apri(url)) {
        if (errore) *errore = QStringLiteral("Impossibile aprire l'indirizzo \"%1\"").arg(indirizzo);
        return false;
    }
    return true;
}

void ImpostaIntercettaApertura(std::function<bool(const QUrl&)> intercetta) {
    std::lock_guard l(gMutexApertura);
    // An empty function brings back the real opening.
    gIntercetta = std::move(intercetta);
}

}  // namespace os
