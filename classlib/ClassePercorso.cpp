/*
 * Splits a path into its parts, looks it up on disk and classifies mounted volumes. Setting a path
 * makes Aggiorna work out every part, date and attribute at once, and the getters then return
 * those stored values. A getter given a non-empty path first makes it the object's current path,
 * so the calls after it refer to that path too. The methods on folders, drives and shares leave
 * this state alone and work from their arguments and the mount table.
 */
#include "classlib/ClassePercorso.h"

#include "classlib/Classi.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/os/File.h"
#include "platform/os/Montaggi.h"
#include "platform/os/PermessiDati.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>

CORVANE_REGISTRA_CLASSE(classlib::ClassePercorso)

namespace classlib {

const QString ClassePercorso::kTipoSconosciuto =
    QStringLiteral("Il tipo di drive non può essere determinato!");
const QString ClassePercorso::kNessunaRadice = QStringLiteral("Non esiste la cartella principale!");
// These texts also work as keys: ListaDrives compares them to apply its filters and shows them in
// the list items.
const QString ClassePercorso::kFloppy = QStringLiteral("Floppy drive");
const QString ClassePercorso::kRimovibile = QStringLiteral("Disco removibile");
const QString ClassePercorso::kFisso = QStringLiteral("Disco fisso locale");
const QString ClassePercorso::kRete = QStringLiteral("Disco di rete");
const QString ClassePercorso::kCdRom = QStringLiteral("CD-ROM drive");
const QString ClassePercorso::kRamDisk = QStringLiteral("RAM disk");

namespace {

bool separatore(QChar c) {
    return c == u'/' || c == u'\\';
}

bool prefissoDrive(const QString& p) {
    // Only the second character is tested, so any first character followed by a colon counts as a
    // drive.
    return p.size() >= 2 && p[1] == u':';
}

bool haJolly(const QString& s) {
    return s.contains(u'*') || s.contains(u'?');
}

// The path on disk of the first match, through the program's one case-insensitive lookup;
// empty when nothing matches (or for a root, or a path ending with a separator).
QString primoCorrispondente(const QString& percorso) {
    // Expects "/" as the only separator, which is why Aggiorna passes the normalized path.
    if (!os::EsisteFile(percorso)) return {};
    const int barra = percorso.lastIndexOf(u'/');
    const QString nome = percorso.mid(barra + 1);
    // Wildcards are looked for in the last part only; a plain name needs no search of the folder.
    if (!haJolly(nome)) return os::PercorsoReale(percorso);
    const QString trovato = os::CercaFile(percorso, os::attrCartella | os::attrNascosto);
    if (trovato.isEmpty()) return {};
    if (barra < 0) return trovato;
    const QString cartella = os::PercorsoReale(percorso.left(barra + 1));
    // The search result is joined to the folder's real path: a match "b1.txt" for "/dati/b*.txt"
    // gives "/dati/b1.txt". A folder that cannot be resolved counts as no match.
    return cartella.isEmpty() ? QString() : (cartella.endsWith(u'/') ? cartella : cartella + u'/') + trovato;
}

QDateTime alSecondo(const QDateTime& d) {
    if (!d.isValid()) return {};
    return QDateTime::fromSecsSinceEpoch(d.toSecsSinceEpoch(), Qt::UTC);
}

QDateTime tempoZero() {
    // 1 January 1601 is the zero of Windows file times; Aggiorna gives it as the date of a path
    // that was not found.
    return QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
}

QString normalizza(const QString& p) {
    QString n = p;
    n.replace(u'\\', u'/');
    return n;
}

bool leggiUno(const QString& file) {
    QFile f(file);
    // A file that cannot be opened counts as not "1", so a device without a readable flag is not
    // removable.
    return f.open(QIODevice::ReadOnly) && f.read(1) == "1";
}

// /sys/class/block/<device>/removable, or that of the disk holding the partition.
bool rimovibile(const QByteArray& dispositivo) {
    if (!dispositivo.startsWith("/dev/")) return false;
    // Links under /dev are resolved to the real device first; mid(5) then drops "/dev/", so
    // "/dev/sdb1" gives "sdb1".
    const QString nome = QFileInfo(QString::fromLocal8Bit(dispositivo)).canonicalFilePath().mid(5);
    if (nome.isEmpty()) return false;
    const QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + nome).canonicalFilePath();
    if (sys.isEmpty()) return false;
    if (QFile::exists(sys + QStringLiteral("/removable")))
        return leggiUno(sys + QStringLiteral("/removable"));
    // A partition's folder lies inside its disk's folder in sysfs and has no flag of its own: for
    // ".../sdb/sdb1" the file read is ".../sdb/removable".
    return leggiUno(QFileInfo(sys).path() + QStringLiteral("/removable"));
}

bool diRete(const QByteArray& tipo) {
    static const QList<QByteArray> reti = {"cifs",  "smb3", "smbfs",      "nfs", "nfs4",
                                           "ncpfs", "afs",  "fuse.sshfs", "9p"};
    return reti.contains(tipo.toLower());
}

// The type of the mount from the table and the machine's description of its device; the mount
// itself is never asked.
QString tipoVolume(const os::Montaggio& m) {
    const QByteArray tipo = m.tipo.toLower();
    // The first test that matches decides, so the order matters: a disc with iso9660 is a CD-ROM
    // even when its drive is marked removable. Whatever matches no test counts as a fixed disk.
    if (diRete(tipo)) return ClassePercorso::kRete;
    if (tipo == "iso9660" || tipo == "udf") return ClassePercorso::kCdRom;
    if (tipo == "tmpfs" || tipo == "ramfs") return ClassePercorso::kRamDisk;
    if (m.sorgente.startsWith("/dev/fd")) return ClassePercorso::kFloppy;
    if (rimovibile(m.sorgente)) return ClassePercorso::kRimovibile;
    return ClassePercorso::kFisso;
}

QString conBarra(const QString& s) {
    return s.endsWith(u'/') ? s : s + u'/';
}

void svuota(QWidget* elenco) {
    // Accepts a combo box or a list widget; a widget of another kind is left untouched.
    if (auto* c = qobject_cast<QComboBox*>(elenco))
        c->clear();
    else if (auto* l = qobject_cast<QListWidget*>(elenco))
        l->clear();
}

void aggiungi(QWidget* elenco, const QString& voce) {
    if (auto* c = qobject_cast<QComboBox*>(elenco))
        c->addItem(voce);
    else if (auto* l = qobject_cast<QListWidget*>(elenco))
        l->addItem(voce);
}

// "//server/share" of a network mount's source ("//server/share", "server:/export").
QString condivisione(const os::Montaggio& m) {
    QString d = QString::fromLocal8Bit(m.sorgente);
    d.replace(u'\\', u'/');
    if (!d.startsWith(QStringLiteral("//"))) {
        const int duePunti = d.indexOf(u':');
        // "server:/export" first becomes "//server//export". The replacement below then reduces
        // repeated slashes to one except at the very start, which gives "//server/export", and the
        // return adds the final "/".
        if (duePunti > 0) d = QStringLiteral("//") + d.left(duePunti) + u'/' + d.mid(duePunti + 1);
        d.replace(QRegularExpression(QStringLiteral("(?<!^)/{2,}")), QStringLiteral("/"));
    }
    return conBarra(d);
}

}  // namespace

void ClassePercorso::usa(const QString& cPath) {
    // An empty path keeps the current one and its stored values without looking at the disk again.
    // To see later changes to the file, call Aggiorna.
    if (!cPath.isEmpty()) setPercorso(cPath);
}

void ClassePercorso::setPercorso(const QString& v) {
    percorso_ = v;
    Aggiorna();
}

void ClassePercorso::Aggiorna() {
    const QString& p = percorso_;
    // Root: a network path keeps its server and share, every other path has "/".
    const QString n = normalizza(p);
    if (n.startsWith(QStringLiteral("//"))) {
        const QStringList parti = n.mid(2).split(u'/', Qt::SkipEmptyParts);
        // Only the first two parts are kept: "//server/share/dir/a.txt" gives "//server/share".
        // Root adds the closing slash.
        radice_ = QStringLiteral("//") + parti.mid(0, 2).join(u'/');
    } else {
        radice_ = QStringLiteral("/");
    }

    drive_.clear();
    // The parts are taken from the path as written, less the drive prefix, and in upper case.
    // "C:\Dati\Bil.xls" gives the folder "\DATI\", the file "BIL.XLS", the name "BIL" and the
    // extension "XLS".
    const QString resto = prefissoDrive(p) ? p.mid(2) : p;
    int ultimaBarra = -1;
    for (int i = resto.size() - 1; i >= 0; --i) {
        if (separatore(resto[i])) {
            ultimaBarra = i;
            break;
        }
    }
    cartella_ = resto.left(ultimaBarra + 1).toUpper();
    file_ = resto.mid(ultimaBarra + 1).toUpper();
    // The last dot divides the name: "a.tar.gz" has the name "A.TAR" and the extension "GZ", while
    // ".profile" has an empty name and the extension "PROFILE".
    const int punto = file_.lastIndexOf(u'.');
    nome_ = punto < 0 ? file_ : file_.left(punto);
    estensione_ = punto < 0 ? QString() : file_.mid(punto + 1);

    // The find-first-file search: nothing for a root or a path ending with a separator.
    QString trovato;
    // A path with a drive prefix is not looked up either, so it is reported as missing. The lookup
    // uses n, not the upper case parts, because the folder and file names above are only for
    // display and comparison.
    if (!p.isEmpty() && !separatore(p.back()) && !prefissoDrive(p)) trovato = primoCorrispondente(n);
    esiste_ = !trovato.isEmpty();
    // Cleared on every run so that no attribute of the previous path survives; the ones not set
    // below stay false.
    nascosto_ = sistema_ = solaLettura_ = archivio_ = temporaneo_ = normale_ = compresso_ = false;
    if (esiste_) {
        const QFileInfo fi(trovato);
        // This is the path as the caller gave it, not the match found on disk; for a wildcard
        // search it is still the pattern.
        breve_ = p;
        dimensione_ = fi.isDir() ? 0 : fi.size();
        modifica_ = alSecondo(fi.lastModified().toUTC());
        const QDateTime nascita = fi.birthTime();
        // Some file systems record no creation time; the last modification stands in for it.
        creazione_ = nascita.isValid() ? alSecondo(nascita.toUTC()) : modifica_;
        const QDateTime letto = fi.lastRead().toUTC();
        // Only the day of the last access is kept, at midnight UTC.
        accesso_ = letto.isValid() ? QDateTime(letto.date(), QTime(0, 0), Qt::UTC) : modifica_;
        nascosto_ = fi.fileName().startsWith(u'.');
        solaLettura_ = !fi.isWritable();
        normale_ = !nascosto_ && !solaLettura_ && !fi.isDir();
    } else {
        breve_.clear();
        dimensione_ = 0;
        creazione_ = modifica_ = accesso_ = tempoZero();
    }
}

bool ClassePercorso::Esiste(const QString& c) {
    // The comma operator runs usa first and reads the member afterwards, so the value returned
    // belongs to the path just passed. The getters below rely on the same order.
    return usa(c), esiste_;
}
QString ClassePercorso::PercorsoDos(const QString& c) {
    return usa(c), breve_;
}
QString ClassePercorso::NomeFile(const QString& c) {
    return usa(c), nome_;
}
QString ClassePercorso::file(const QString& c) {
    return usa(c), file_;
}
QString ClassePercorso::Estensione(const QString& c) {
    return usa(c), estensione_;
}
QString ClassePercorso::Directory(const QString& c) {
    return usa(c), cartella_;
}
QString ClassePercorso::Drive(const QString& c) {
    return usa(c), drive_;
}
QDateTime ClassePercorso::Creazione(const QString& c) {
    return usa(c), creazione_;
}
QDateTime ClassePercorso::UltimaModifica(const QString& c) {
    return usa(c), modifica_;
}
QDateTime ClassePercorso::UltimoAccesso(const QString& c) {
    return usa(c), accesso_;
}
bool ClassePercorso::Nascosto(const QString& c) {
    return usa(c), nascosto_;
}
bool ClassePercorso::Sistema(const QString& c) {
    return usa(c), sistema_;
}
bool ClassePercorso::SolaLettura(const QString& c) {
    return usa(c), solaLettura_;
}
bool ClassePercorso::Archivio(const QString& c) {
    return usa(c), archivio_;
}
bool ClassePercorso::Temporaneo(const QString& c) {
    return usa(c), temporaneo_;
}
bool ClassePercorso::Normale(const QString& c) {
    return usa(c), normale_;
}
bool ClassePercorso::Compresso(const QString& c) {
    return usa(c), compresso_;
}
qint64 ClassePercorso::Dimensione(const QString& c) {
    return usa(c), dimensione_;
}
QString ClassePercorso::Root(const QString& c) {
    usa(c);
    return radice_.endsWith(u'/') ? radice_ : radice_ + u'/';
}

bool ClassePercorso::CreaDirectory(const QString& cDirectory) {
    const QString n = normalizza(cDirectory.trimmed());
    // A Windows drive has no meaning here: nothing is created for "C:\...".
    if (n.isEmpty() || prefissoDrive(n)) return false;
    // Folders of the program's data: for their owner only, or their group in a shared folder.
    os::CreaCartellaDati(n);
    // The answer comes from the disk, not from the creation call: a folder that was already there
    // gives true, a file with that name gives false.
    return QFileInfo(n).isDir();
}

QString ClassePercorso::TipoDrive(const QString& RootPathName) {
    QString n = normalizza(RootPathName.trimmed());
    // An empty path means the current folder, and the lines below make a relative path absolute,
    // since the mount is looked up by full path.
    if (n.isEmpty()) n = QDir::currentPath();
    if (prefissoDrive(n)) return kNessunaRadice;
    n = QDir::cleanPath(QDir(n).absolutePath());
    // A share that does not answer is still of its type: the table says it without asking it.
    const os::Risposta<bool> esiste = os::ChiediConLimite(n, [n] { return QFileInfo::exists(n); });
    // Only an answer that arrived and says "no" ends here; without an answer the type is still
    // worked out from the mount table.
    if (esiste.Data() && !esiste.valore) return kNessunaRadice;
    return tipoVolume(os::MontaggioDi(n));
}

QStringList ClassePercorso::ListaDrives(bool lNoFloppy, bool lNoCDRom, bool lNoNetwork, QWidget* objListBox) {
    if (objListBox) svuota(objListBox);
    QStringList radici;
    for (const os::Montaggio& m : os::Montaggi()) {
        const QString tipo = tipoVolume(m);
        // Only these three types can be left out; removable, fixed and RAM disks are always
        // listed.
        if ((tipo == kFloppy && lNoFloppy) || (tipo == kCdRom && lNoCDRom) || (tipo == kRete && lNoNetwork))
            continue;
        const QString radice = conBarra(m.punto);
        radici.append(radice);
        // The item carries the type, as in "/media/usb/ [Disco removibile]", while the returned
        // list holds the bare root.
        if (objListBox) aggiungi(objListBox, radice + QStringLiteral(" [") + tipo + u']');
    }
    return radici;
}

QStringList ClassePercorso::ListaCondivisioni(bool NoLogicalDrive, QWidget* objListBox, bool lAccoda) {
    // With lAccoda the items already in the list object stay. They are not compared with the new
    // ones: the check for duplicates below covers only the shares found in this call.
    if (objListBox && !lAccoda) svuota(objListBox);
    QStringList remoti;
    for (const os::Montaggio& m : os::Montaggi()) {
        if (!diRete(m.tipo)) continue;
        const QString remoto = condivisione(m);
        if (remoti.contains(remoto)) continue;  // one share mounted twice is listed once
        remoti.append(remoto);
        // The mount point shown is that of the first mount met for the share, as in
        // "//server/share/ [/mnt/dati/]"; the returned list never includes it.
        const QString locale = NoLogicalDrive ? QString() : QStringLiteral(" [") + conBarra(m.punto) + u']';
        if (objListBox) aggiungi(objListBox, remoto + locale);
    }
    return remoti;
}

}  // namespace classlib
