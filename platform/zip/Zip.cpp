/*
 * Lists, reads, extracts, creates and prunes zip archives through libzip, with zlib deflating new
 * entries on several threads. Reading goes through one opener that turns failures into Italian
 * text, then through one reader of entry figures; extraction first weighs the declared sizes, then
 * writes entry by entry below a canonical folder. Creation gathers paths into named elements,
 * drops duplicates and queues a source for each; libzip pulls the data from those sources only
 * when the archive is closed. The thread pool behind the sources must therefore outlive the
 * archive handle. Until that close succeeds the archive on disk is unchanged, and an early return
 * simply discards the handle.
 */
#include "platform/zip/Zip.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"

#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace zipx {

namespace {

// Lets go of an archive without writing it: zip_discard drops pending changes, so any return
// before zip_close leaves the file on disk as it was. Code that does want to write must first
// release the pointer and call zip_close itself.
struct ChiudiArchivio {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using Archivio = std::unique_ptr<zip_t, ChiudiArchivio>;

// Closes an entry's reader. In the functions here it is declared after its archive, so it is
// destroyed first, while the archive it reads from is still open.
struct ChiudiVoce {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};
using FileVoce = std::unique_ptr<zip_file_t, ChiudiVoce>;

// Opens the entry (with the password, for an encrypted one); null with the archive's error set
// when it cannot. An encryption method libzip does not know is refused before libzip is asked:
// libzip 1.7 loses the layers it has built for such an entry when it gives up on it.
FileVoce apriVoce(zip_t* z, zip_uint64_t i, const char* password) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Flags 0 ask for the entry as it stands in the archive. The encryption method is trusted as a
    // figure only if libzip marks the field valid.
    if (zip_stat_index(z, i, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        st.encryption_method != ZIP_EM_NONE && !zip_encryption_method_supported(st.encryption_method, 0)) {
        // The error is put on the archive by hand because libzip has not been asked to open
        // anything: callers read zip_strerror and zip_get_error after a null, and would otherwise
        // find an unrelated or empty error.
        zip_error_set(zip_get_error(z), ZIP_ER_ENCRNOTSUPP, 0);
        return nullptr;
    }
    return FileVoce(password ? zip_fopen_index_encrypted(z, i, 0, password) : zip_fopen_index(z, i, 0));
}

// Why an archive does not open, in Italian for what a user meets (a file that is no zip, one
// cut short, one that cannot be read); libzip's own text for the rest.
QString testoErroreApertura(int codice) {
    switch (codice) {
        case ZIP_ER_NOZIP:
            return QStringLiteral("il file non è un archivio compresso (zip)");
        case ZIP_ER_INCONS:
            return QStringLiteral("l'archivio è danneggiato o incompleto");
        case ZIP_ER_NOENT:
            return os::DescrizioneErroreSistema(ENOENT);
        // These three codes only say which step failed; errno says why. It has a meaning here
        // because apri sets it to zero just before zip_open, so a value other than zero comes from
        // that call. With errno still zero the switch is left and libzip's text is used.
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
            if (errno != 0) return os::DescrizioneErroreSistema(errno);
            break;
        default:
            break;
    }
    zip_error_t e;
    zip_error_init_with_code(&e, codice);
    // Copied into a QString before zip_error_fini, which frees the text that the error owns.
    const QString t = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return t;
}

// Opens the archive or returns an empty pointer. Both text pointers may be null: errore receives
// the full sentence with the archive's path, causa just the reason, for a caller that builds its
// own sentence. Neither is touched when the opening succeeds.
Archivio apri(const QString& archivio, int flags, QString* errore, QString* causa = nullptr) {
    int codice = 0;
    errno = 0;
    zip_t* z = zip_open(QFile::encodeName(archivio).constData(), flags, &codice);
    if (!z) {
        const QString perche = testoErroreApertura(codice);
        if (errore) *errore = QStringLiteral("Impossibile aprire l'archivio %1: %2").arg(archivio, perche);
        if (causa) *causa = perche;
    }
    return Archivio(z);
}

QString nomeMetodo(zip_uint16_t m) {
    switch (m) {
        case ZIP_CM_STORE:
            return QStringLiteral("Stored");
        case ZIP_CM_DEFLATE:
            return QStringLiteral("Deflated");
        case ZIP_CM_DEFLATE64:
            return QStringLiteral("Deflate64");
        case ZIP_CM_BZIP2:
            return QStringLiteral("BZip2");
        case ZIP_CM_LZMA:
            return QStringLiteral("LZMA");
        case ZIP_CM_XZ:
            return QStringLiteral("XZ");
        default:
            return QStringLiteral("Unknown");
    }
}

// Fills v with the figures of entry i, and returns false, with v untouched, if libzip cannot
// describe the entry or gives it no name. Figures that libzip does not mark valid become zero,
// empty or an invalid date, so callers must not read a zero size as a measured one.
bool leggiVoce(zip_t* z, zip_uint64_t i, Voce* v) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return false;
    v->indice = qint64(i);
    v->nome = QString::fromUtf8(st.name);
    // A name whose bytes hold control characters keeps them: the guess of the old DOS code page
    // would show ESC as an arrow, and the caller would not see what the name really holds.
    if (const char* grezzo = zip_get_name(z, i, ZIP_FL_ENC_RAW);
        grezzo && std::any_of(grezzo, grezzo + std::strlen(grezzo), [](char c) { return uchar(c) < 0x20; }))
        v->nome = QString::fromUtf8(grezzo);
    // Zip has no separate mark for folders that is read here: a final "/" in the name decides, and
    // it is taken from the name as settled just above, raw or guessed.
    v->cartella = v->nome.endsWith(u'/');
    // A size beyond what a signed 64-bit count holds (a forged zip64 field) counts as the most
    // it holds: no sum of sizes turns negative and slips under a bound.
    const auto misura = [](zip_uint64_t n) {
        return n > zip_uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                    : qint64(n);
    };
    v->dimensione = (st.valid & ZIP_STAT_SIZE) ? misura(st.size) : 0;
    v->compressa = (st.valid & ZIP_STAT_COMP_SIZE) ? misura(st.comp_size) : 0;
    v->crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
    if (st.valid & ZIP_STAT_MTIME) v->data = QDateTime::fromSecsSinceEpoch(st.mtime);
    v->metodo = (st.valid & ZIP_STAT_COMP_METHOD) ? nomeMetodo(st.comp_method) : QString();
    v->cifrata = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    zip_uint8_t os = 0;
    zip_uint32_t attr = 0;
    v->collegamento = false;
    // For entries made on Unix the upper 16 bits of the attributes hold the file mode. With
    // 0xA1FF0000 the shift gives 0120777, whose type bits are 0120000, a symbolic link. For other
    // systems those bits have no such meaning, so the entry counts as no link.
    if (zip_file_get_external_attributes(z, i, 0, &os, &attr) == 0 && os == ZIP_OPSYS_UNIX)
        v->collegamento = ((attr >> 16) & S_IFMT) == S_IFLNK;
    return true;
}

// Wildcards of the zip programs: "*" and "?" (also across "/"), "[...]" sets.
QRegularExpression regexJolly(const QString& modello, bool distingueMaiuscole) {
    // Built one character at a time: "[!a-c]*.txt" becomes "[^a-c].*\.txt". Characters that are no
    // wildcard are escaped, so that the dot of an extension matches a dot and nothing else.
    QString re;
    for (int i = 0; i < modello.size(); ++i) {
        const QChar c = modello[i];
        if (c == u'*')
            re += QStringLiteral(".*");
        else if (c == u'?')
            re += u'.';
        else if (c == u'[') {
            // Without a closing "]" the bracket is an ordinary character and is escaped; the
            // characters after it are then read as usual, wildcards included.
            const int fine = modello.indexOf(u']', i + 1);
            if (fine < 0) {
                re += QStringLiteral("\\[");
            } else {
                QString set = modello.mid(i + 1, fine - i - 1);
                if (set.startsWith(u'!')) set[0] = u'^';
                // A backslash has no special meaning in these sets, so it is doubled to keep the
                // regular expression from taking it as an escape.
                re += u'[' + set.replace(QStringLiteral("\\"), QStringLiteral("\\\\")) + u']';
                i = fine;
            }
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    // The pattern must cover the whole name. EliminaVoci relies on this: a name given without
    // wildcards deletes that entry and not those that merely contain it.
    return QRegularExpression(
        QRegularExpression::anchoredPattern(re),
        distingueMaiuscole ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
}

// Tells raccogli whether the last part of a path is a pattern or a plain name. A lone "]" does not
// count, since it means nothing without its "[".
bool haJolly(const QString& s) {
    return s.contains(u'*') || s.contains(u'?') || s.contains(u'[');
}

// Creates the folders of `relativo` below `radice` (canonical), refusing to pass through a
// symbolic link or anything that is not a folder. Returns the canonical folder, or empty.
QString creaCartelleSicure(const QString& radice, const QString& relativo) {
    QString corrente = radice;
    if (relativo.isEmpty()) return corrente;
    const QStringList parti = relativo.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parti) {
        const QString prossimo = corrente + u'/' + p;
        QFileInfo fi(prossimo);
        // Asked before exists(), which follows links: a link to a missing target would look like a
        // free name, and a link to a folder would pass as that folder.
        if (fi.isSymLink()) return {};
        if (fi.exists()) {
            if (!fi.isDir()) return {};
        } else if (!os::CreaCartellaDati(prossimo)) {
            return {};
        }
        corrente = prossimo;
    }
    const QString canonico = QFileInfo(corrente).canonicalFilePath();
    // Needs radice in canonical form, or the prefix would not match. The added "/" matters: with
    // radice "/tmp/out", the folder "/tmp/out2" begins with the same letters but lies outside.
    if (canonico != radice && !canonico.startsWith(radice + u'/')) return {};
    return canonico;
}

void invia(const std::function<void(const QString&)>& f, const QString& testo) {
    if (f) f(testo);
}

// Turns CR LF into LF across the chunks of one entry.
class ConvertitoreFineRiga {
  public:
    // A CR at the end of a chunk may be half of a CR LF, so it is held back and put before the
    // next chunk: "a\r" then "\nb" gives "a" then "\nb". The call with ultimo set holds nothing
    // back, so a lone CR at the very end is still written. Use one object for one entry, from its
    // first chunk to its last.
    QByteArray converti(const QByteArray& blocco, bool ultimo) {
        QByteArray in = crSospeso_ ? QByteArray("\r") + blocco : blocco;
        crSospeso_ = false;
        if (!ultimo && in.endsWith('\r')) {
            in.chop(1);
            crSospeso_ = true;
        }
        return in.replace("\r\n", "\n");
    }

  private:
    bool crSospeso_ = false;
};

}  // namespace

// The version of the libzip that is loaded at run time, not of the headers compiled against.
QString VersioneLibreria() {
    return QString::fromLatin1(zip_libzip_version());
}

// Opens the archive just to learn why it would not open: empty when it does open. The handle is
// discarded at the end of the statement.
QString CausaApertura(const QString& archivio) {
    QString causa;
    apri(archivio, ZIP_RDONLY, nullptr, &causa);
    return causa;
}

// Appends to voci, which is not emptied first and must not be null; errore may be. Entries that
// leggiVoce cannot describe are left out, so an entry's place in the list can differ from its
// number in the archive, which is kept in indice.
bool ElencaVoci(const QString& archivio, QList<Voce>* voci, QString* errore) {
    Archivio z = apri(archivio, ZIP_RDONLY, errore);
    if (!z) return false;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        Voce v;
        if (leggiVoce(z.get(), zip_uint64_t(i), &v)) voci->append(v);
    }
    return true;
}

// Turns an entry's name into a path relative to the destination, or into an empty string if it
// must be refused. "a\b/./c" gives "a/b/c"; "../x", "/x" and "C:/x" give nothing. A name that
// reduces to nothing, such as "./", also comes back empty, and Estrai refuses it like the others.
QString PercorsoSicuro(const QString& nomeVoce) {
    QString n = nomeVoce;
    if (n.contains(QChar(0))) return {};
    // Comes before the tests, so that a path written with backslashes, "..\x" or "\x", is split
    // and judged like one written with slashes.
    n.replace(u'\\', u'/');
    if (n.startsWith(u'/')) return {};
    if (n.size() >= 2 && n[1] == u':' && n[0].isLetter()) return {};
    QStringList fuori;
    for (const QString& p : n.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QStringLiteral(".")) continue;
        if (p == QStringLiteral("..")) return {};
        if (p.contains(u':')) return {};  // "C:" inside a name, or an alternate stream
        fuori.append(p);
    }
    return fuori.join(u'/');
}

// No value means that the archive could not be opened; an empty array means that it has no
// comment. The bytes are returned as stored, with no guess at their encoding.
std::optional<QByteArray> LeggiCommento(const QString& archivio) {
    Archivio z = apri(archivio, ZIP_RDONLY, nullptr);
    if (!z) return std::nullopt;
    int lunghezza = 0;
    const char* c = zip_get_archive_comment(z.get(), &lunghezza, ZIP_FL_ENC_RAW);
    return c ? QByteArray(c, lunghezza) : QByteArray();
}

// Finds the entry by its exact name, case included, and returns its content from memory. No value
// covers every failure alike: archive not opened, name absent, entry encrypted (no password is
// passed) or damaged.
std::optional<QByteArray> LeggiVoce(const QString& archivio, const QString& nome) {
    Archivio z = apri(archivio, ZIP_RDONLY, nullptr);
    if (!z) return std::nullopt;
    const zip_int64_t i = zip_name_locate(z.get(), nome.toUtf8().constData(), 0);
    if (i < 0) return std::nullopt;
    FileVoce f = apriVoce(z.get(), zip_uint64_t(i), nullptr);
    if (!f) return std::nullopt;
    QByteArray dati;
    char buf[65536];
    zip_int64_t letti;
    while ((letti = zip_fread(f.get(), buf, sizeof buf)) > 0) dati.append(buf, int(letti));
    // A negative count ends the loop just as zero does, but means a read error, which includes a
    // CRC mismatch found at the end. The part read so far is dropped rather than returned as the
    // whole entry.
    if (letti < 0) return std::nullopt;
    return dati;
}

namespace {

constexpr qint64 kSogliaRapporto = qint64(1) << 20;  // below this, any ratio is harmless

// A sum of sizes that stops at the most a count holds instead of turning negative.
qint64 somma(qint64 a, qint64 b) {
    // The test subtracts from the maximum instead of adding, so it cannot overflow itself. It
    // needs b not negative, which holds for sizes from leggiVoce and for the clamped margin.
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

// One decimal with the Italian comma: 1572864 bytes give "1,5 MB". A unit here is 1024 times 1024
// bytes.
QString mega(qint64 byte) {
    return QString::number(double(byte) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u',') +
           QStringLiteral(" MB");
}

// Weighs what the run would write, from the sizes the archive declares, before anything is
// written; empty when it may go on, else why it may not.
QString pesa(zip_t* z, const QString& archivio, const QString& cartella, const QSet<QString>& richiesti,
             const OpzioniEstrazione& o) {
    // Looks at the same entries that Estrai will take: richiesti must already be folded by the
    // same case rule, and empty means all. Folders weigh nothing, and entries that cannot be
    // described are left for Estrai to count as problems. Files that will later be skipped because
    // they exist are still weighed.
    qint64 totale = 0;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        Voce v;
        if (!leggiVoce(z, zip_uint64_t(i), &v) || v.cartella) continue;
        if (!richiesti.isEmpty() &&
            !richiesti.contains(o.distingueMaiuscole ? v.nome : v.nome.toCaseFolded()))
            continue;
        if (v.dimensione > o.limiteVoce)
            return QStringLiteral(
                       "La voce '%1' dell'archivio '%2' occupa %3 (al massimo %4): archivio rifiutato, "
                       "nulla estratto")
                .arg(v.nome, archivio, mega(v.dimensione), mega(o.limiteVoce));
        // The division stands for dimensione > rapportoMassimo * compressa without the product
        // that could overflow. With a ratio of 100 and 20000 bytes compressed, 2000000 bytes pass
        // (1999999 / 100 = 19999) and 2000001 are refused (20000). A compressed size of zero
        // counts as one. A maximum of zero or less turns the test off.
        if (o.rapportoMassimo > 0 && v.dimensione > kSogliaRapporto &&
            (v.dimensione - 1) / o.rapportoMassimo >= qMax<qint64>(v.compressa, 1))
            return QStringLiteral(
                       "La voce '%1' dell'archivio '%2' occupa %3 compressi in %4: archivio rifiutato, "
                       "nulla estratto")
                .arg(v.nome, archivio, mega(v.dimensione), mega(v.compressa));
        totale = somma(totale, v.dimensione);
    }
    if (totale > o.limiteTotale)
        return QStringLiteral(
                   "L'archivio '%1' contiene %2 da estrarre (al massimo %3): archivio rifiutato, nulla "
                   "estratto")
            .arg(archivio, mega(totale), mega(o.limiteTotale));
    // An empty folder means a run that only verifies: nothing is written, so disk space is not
    // asked about.
    if (!cartella.isEmpty()) {
        // The destination may not exist yet, and a path that does not exist has no volume to
        // measure. The loop climbs to the nearest folder that does; it ends at the root, whose
        // parent is itself.
        QString esistente = QFileInfo(cartella).absoluteFilePath();
        while (!QFileInfo(esistente).isDir() && QFileInfo(esistente).absolutePath() != esistente)
            esistente = QFileInfo(esistente).absolutePath();
        const QStorageInfo disco(esistente);
        const qint64 margine = qMax<qint64>(o.margineSpazio, 0);
        // If the free space cannot be learned, the run goes on. The margin is added to what is
        // needed: 300 MB to extract and a margin of 100 require 400 free.
        if (disco.isValid() && disco.bytesAvailable() >= 0 && somma(totale, margine) > disco.bytesAvailable())
            return QStringLiteral(
                       "Spazio su disco insufficiente per estrarre l'archivio '%1' in '%2': servono %3%4, "
                       "liberi %5")
                .arg(archivio, cartella, mega(somma(totale, margine)),
                     margine > 0 ? QStringLiteral(" (%1 da estrarre e %2 da lasciare liberi)")
                                       .arg(mega(totale), mega(margine))
                                 : QString(),
                     mega(disco.bytesAvailable()));
    }
    return {};
}

}  // namespace

namespace {

// A file being extracted, given up: a saved one is never put in place, a temporary one is
// removed.
void scarta(QFileDevice& f) {
    // A QSaveFile writes to a temporary file of its own, so cancelling leaves whatever stood at
    // the destination. A plain QFile has been writing at the destination itself, and its partial
    // content has to be removed by name.
    if (auto* s = qobject_cast<QSaveFile*>(&f)) {
        s->cancelWriting();
        return;
    }
    f.close();
    QFile::remove(f.fileName());
}

// The file written whole: a saved one synced and put in place, a temporary one closed.
bool conferma(QFileDevice& f) {
    if (auto* s = qobject_cast<QSaveFile*>(&f)) return s->commit();
    // Flushed and checked before close, because closing can reset the error state and a full disk
    // may show only when the buffer is written out. On failure the partial file is removed, so a
    // false result leaves nothing half written.
    const bool ok = f.flush() && f.error() == QFileDevice::NoError;
    f.close();
    if (!ok) QFile::remove(f.fileName());
    return ok;
}

}  // namespace

// Runs in order: open, weigh, prepare the folder, then one pass over the entries. A problem with
// one entry is recorded and the pass goes on; cancelling or exceeding a limit returns at once, and
// the files already written stay on disk and in scritti.
EsitoEstrazione Estrai(const QString& archivio, const QString& cartella, const OpzioniEstrazione& o) {
    EsitoEstrazione esito;
    Archivio z = apri(archivio, ZIP_RDONLY, &esito.errore);
    if (!z) {
        esito.codice = kNonApribile;
        invia(o.messaggio, esito.errore);
        return esito;
    }
    QSet<QString> richiesti;
    // Wanted names are folded once here and the entries' names again at each comparison: without
    // case distinction "Leggimi.TXT" and "LEGGIMI.txt" both become "leggimi.txt". An empty set
    // means every entry.
    for (const QString& n : o.nomi) richiesti.insert(o.distingueMaiuscole ? n : n.toCaseFolded());
    // Weighed before the destination is created, so that a refused archive leaves not even an
    // empty folder behind.
    if (const QString rifiuto = pesa(z.get(), archivio, o.soloVerifica ? QString() : cartella, richiesti, o);
        !rifiuto.isEmpty()) {
        esito.codice = kLimiteSuperato;
        esito.errore = rifiuto;
        invia(o.messaggio, rifiuto);
        return esito;
    }
    QString radice;
    if (!o.soloVerifica) {
        // The result is not looked at, because the folder may already exist: the canonical path
        // taken next is empty if there is none. That canonical form is also what
        // creaCartelleSicure compares against.
        os::CreaCartellaDati(cartella);
        radice = QFileInfo(cartella).canonicalFilePath();
        if (radice.isEmpty() || !QFileInfo(radice).isDir()) {
            esito.codice = kScritturaFallita;
            esito.errore = QStringLiteral("Impossibile creare la cartella %1").arg(cartella);
            invia(o.messaggio, esito.errore);
            return esito;
        }
    }
    QSet<QString> trovati;

    // The first entry that could not be read, refused or written, and why: the run's cause.
    QString primoProblema;
    // Later problems do not replace the first, which becomes the errore of the whole run.
    const auto problema = [&](const QString& testo) {
        if (primoProblema.isEmpty()) primoProblema = testo;
    };
    bool problemi = false;
    // Set once an encrypted entry gets no password: the caller is not asked again, and the
    // encrypted entries that follow are skipped.
    bool passwordRifiutata = false;
    // This and the next flag remember an answer given for all files. They live outside the loop so
    // that one "Tutti" or "Nessuno" holds for the rest of the run.
    bool sovrascriviTutti = o.sovrascrivi;
    bool nessunaSovrascrittura = false;
    // Bytes really unpacked over the whole run, as against the declared sizes that pesa has
    // summed.
    qint64 totale = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);

    for (zip_int64_t i = 0; i < n; ++i) {
        Voce v;
        if (!leggiVoce(z.get(), zip_uint64_t(i), &v)) {
            problemi = true;
            continue;
        }
        if (!richiesti.isEmpty()) {
            const QString chiave = o.distingueMaiuscole ? v.nome : v.nome.toCaseFolded();
            if (!richiesti.contains(chiave)) continue;
            // Noted before the entry is refused, skipped or read: a wanted entry that fails gives
            // a warning at the end, not the answer that nothing matched.
            trovati.insert(chiave);
        }
        QString relativo = PercorsoSicuro(v.nome);
        if (v.collegamento || relativo.isEmpty()) {
            esito.rifiutati.append(v.nome);
            invia(o.messaggio, QStringLiteral("Voce rifiutata: %1").arg(v.nome));
            problema(QStringLiteral("la voce '%1' ha un nome che esce dalla cartella di destinazione")
                         .arg(QString(v.nome).replace(QChar(0), u'?')));
            problemi = true;
            continue;
        }
        // Changes only the path on disk, folders included: "a b/c d.txt" is written as
        // "a_b/c_d.txt", while messages and lists of skipped entries keep the archive's name.
        if (o.spaziInUnderscore) relativo.replace(u' ', u'_');
        if (v.cartella) {
            // Folder entries matter just when the tree is rebuilt; this is what makes empty
            // folders appear. The folders of a file are created with the file, so an archive
            // without folder entries works too.
            if (!o.soloVerifica && o.usaCartelle && creaCartelleSicure(radice, relativo).isEmpty()) {
                esito.rifiutati.append(v.nome);
                problemi = true;
            }
            continue;
        }
        // Asked once for each file entry before anything of it is touched, so a stop here leaves
        // no partial file.
        if (o.annulla && o.annulla(v.nome)) {
            esito.codice = kAnnullato;
            esito.errore = QStringLiteral("Operazione annullata");
            return esito;
        }

        QString destinazione;
        if (!o.soloVerifica) {
            // "doc/it/a.txt" splits into "doc/it" and "a.txt". With no "/" barra is -1, and mid(0)
            // gives the whole name. Without usaCartelle the folder part is dropped and files land
            // in radice, where two entries of the same name meet in the overwrite test below.
            const int barra = relativo.lastIndexOf(u'/');
            const QString nomeFile = relativo.mid(barra + 1);
            const QString cartellaVoce = (o.usaCartelle && barra >= 0) ? relativo.left(barra) : QString();
            const QString padre = creaCartelleSicure(radice, cartellaVoce);
            if (padre.isEmpty()) {
                esito.rifiutati.append(v.nome);
                invia(o.messaggio, QStringLiteral("Voce rifiutata: %1").arg(v.nome));
                problemi = true;
                continue;
            }
            destinazione = padre + u'/' + nomeFile;
            QFileInfo fi(destinazione);
            // A real folder standing where the file should go is left alone: no overwrite option
            // applies to it.
            if (fi.isDir() && !fi.isSymLink()) {
                esito.saltati.append(v.nome);
                problemi = true;
                continue;
            }
            // isSymLink is asked as well because exists() follows a link and says no when its
            // target is missing.
            if (fi.exists() || fi.isSymLink()) {
                bool sostituisci = sovrascriviTutti;
                // With soloPiuRecenti the dates decide and the caller is not asked; an entry
                // without a valid date does not replace. Otherwise the question is put, unless an
                // earlier answer settled it for all. A file kept this way goes into saltati but is
                // not a problem.
                if (!sostituisci && o.soloPiuRecenti) {
                    sostituisci = v.data.isValid() && v.data > fi.lastModified();
                } else if (!sostituisci && !nessunaSovrascrittura && o.chiediSovrascrittura) {
                    switch (o.chiediSovrascrittura(destinazione)) {
                        case Sovrascrittura::Si:
                            sostituisci = true;
                            break;
                        case Sovrascrittura::Tutti:
                            sostituisci = sovrascriviTutti = true;
                            break;
                        case Sovrascrittura::Nessuno:
                            nessunaSovrascrittura = true;
                            break;
                        case Sovrascrittura::No:
                            break;
                    }
                }
                if (!sostituisci) {
                    esito.saltati.append(v.nome);
                    continue;
                }
                // A link in the file's place is removed, never followed (the save would
                // write through it to its target).
                if (fi.isSymLink() && !QFile::remove(destinazione)) {
                    esito.saltati.append(v.nome);
                    problemi = true;
                    continue;
                }
            }
        }

        FileVoce f;
        // The password is asked for each encrypted entry by name, so entries of one archive may
        // have different ones. An optional without value means none is given, which is not the
        // same as an empty password.
        if (v.cifrata) {
            std::optional<QByteArray> pwd;
            if (!passwordRifiutata && o.password) pwd = o.password(v.nome);
            if (!pwd) {
                passwordRifiutata = true;
                esito.saltati.append(v.nome);
                invia(o.messaggio, QStringLiteral("Voce cifrata saltata: %1").arg(v.nome));
                problema(QStringLiteral("la voce '%1' è cifrata con una password").arg(v.nome));
                problemi = esito.voceIlleggibile = true;
                continue;
            }
            f = apriVoce(z.get(), zip_uint64_t(i), pwd->constData());
        } else {
            f = apriVoce(z.get(), zip_uint64_t(i), nullptr);
        }
        if (!f) {
            esito.saltati.append(v.nome);
            invia(o.messaggio, QStringLiteral("Impossibile leggere la voce %1: %2")
                                   .arg(v.nome, QString::fromUtf8(zip_strerror(z.get()))));
            // The password is told apart from other causes because the user can do something about
            // it. The texts come from the archive's error, where apriVoce leaves its own refusal
            // too.
            problema(zip_error_code_zip(zip_get_error(z.get())) == ZIP_ER_WRONGPASSWD
                         ? QStringLiteral("la voce '%1' è cifrata con un'altra password").arg(v.nome)
                         : QStringLiteral("impossibile leggere la voce '%1' (%2)")
                               .arg(v.nome, QString::fromUtf8(zip_strerror(z.get()))));
            problemi = esito.voceIlleggibile = true;
            continue;
        }

        // Stays null in a run that only verifies, and the code below takes that as the sign to
        // read without writing.
        std::unique_ptr<QFileDevice> out;
        if (!o.soloVerifica) {
            bool aperto = false;
            // Two ways to write. Temporary files are written directly in place, opened with
            // NewOnly so that the open fails if something has taken the name again. The others go
            // through QSaveFile, which replaces the old file only on commit, so an entry that
            // turns out damaged does not destroy it.
            if (o.temporanei) {
                QFile::remove(destinazione);  // a link itself, never its target
                auto f = std::make_unique<QFile>(destinazione);
                aperto = f->open(QIODevice::WriteOnly | QIODevice::NewOnly);
                out = std::move(f);
            } else {
                auto f = std::make_unique<QSaveFile>(destinazione);
                aperto = f->open(QIODevice::WriteOnly);
                out = std::move(f);
            }
            if (!aperto) {
                // errno is copied first, since the calls that build the messages may change it.
                const int numero = errno;
                esito.saltati.append(v.nome);
                invia(o.messaggio, QStringLiteral("Impossibile scrivere %1").arg(destinazione));
                problema(QStringLiteral("impossibile scrivere il file '%1' (%2)")
                             .arg(destinazione,
                                  numero ? os::DescrizioneErroreSistema(numero) : out->errorString()));
                problemi = true;
                continue;
            }
            // The mode of the folder's rule before the first byte, as every file written.
            ::fchmod(out->handle(), os::PermessiPer(QFileInfo(destinazione).absolutePath()).file);
        }
        invia(o.messaggio,
              (o.soloVerifica ? QStringLiteral("    testing: %1") : QStringLiteral("  inflating: %1"))
                  .arg(o.soloVerifica ? v.nome : destinazione));
        // New for each entry, so a CR held from one file cannot appear at the head of the next.
        ConvertitoreFineRiga conv;
        bool testo = true;
        bool primo = true;
        bool erroreVoce = false;
        char buf[65536];
        qint64 dellaVoce = 0;
        // The read that returns zero also passes through the body before the break: the converter
        // needs that last call with ultimo set to give back a CR it holds.
        for (;;) {
            const zip_int64_t letti = zip_fread(f.get(), buf, sizeof buf);
            // Damage is often known only here, at the end of the data, where libzip compares the
            // CRC. That is why the output is confirmed after the loop and not as it is written.
            if (letti < 0) {
                erroreVoce = esito.voceIlleggibile = true;
                problema(zip_error_code_zip(zip_file_get_error(f.get())) == ZIP_ER_CRC
                             ? QStringLiteral("la voce '%1' è danneggiata (CRC errato)").arg(v.nome)
                             : QStringLiteral("la voce '%1' è danneggiata (%2)")
                                   .arg(v.nome, QString::fromUtf8(zip_file_strerror(f.get()))));
                break;
            }
            // Counted before line ends are converted, because the declared size is that of the
            // stored content. The counts grow in a run that only verifies as well.
            totale += letti;
            dellaVoce += letti;
            // An entry that gives more than it declared lies about its size.
            if (dellaVoce > v.dimensione || dellaVoce > o.limiteVoce || totale > o.limiteTotale) {
                // Unlike a damaged entry, this ends the whole run, since the declared sizes on
                // which pesa based its consent no longer hold.
                if (out) scarta(*out);
                esito.codice = kLimiteSuperato;
                esito.errore = QStringLiteral(
                                   "Estrazione interrotta: la voce '%1' dell'archivio '%2' supera la "
                                   "dimensione dichiarata o i limiti dell'estrazione")
                                   .arg(v.nome, archivio);
                invia(o.messaggio, esito.errore);
                return esito;
            }
            QByteArray blocco(buf, int(letti));
            if (primo) {
                // Judged from the first chunk alone, at most 65536 bytes: a zero byte there marks
                // the entry as binary and its line ends are left as they are.
                testo = !blocco.contains('\0');
                primo = false;
            }
            if (out) {
                const bool ultimo = letti == 0;
                if (o.convertiFineRiga && testo) blocco = conv.converti(blocco, ultimo);
                // The block can be empty, at the end or when its only character is a CR held back,
                // and then there is nothing to write. A short write counts as a failure.
                if (!blocco.isEmpty() && out->write(blocco) != blocco.size()) {
                    const int numero = errno;
                    problema(QStringLiteral("impossibile scrivere il file '%1' (%2)")
                                 .arg(destinazione,
                                      numero ? os::DescrizioneErroreSistema(numero) : out->errorString()));
                    erroreVoce = true;
                    break;
                }
            }
            if (letti == 0) break;
        }
        if (erroreVoce) {
            if (out) scarta(*out);
            esito.saltati.append(v.nome);
            invia(o.messaggio, QStringLiteral("Errore nella voce %1: %2")
                                   .arg(v.nome, QString::fromUtf8(zip_file_strerror(f.get()))));
            problemi = true;
            continue;
        }
        if (out) {
            // Cleared so that a number found after a failed conferma belongs to that step and not
            // to an earlier call.
            errno = 0;
            if (!conferma(*out)) {
                const int numero = errno;
                problema(QStringLiteral("impossibile scrivere il file '%1' (%2)")
                             .arg(destinazione,
                                  numero ? os::DescrizioneErroreSistema(numero) : out->errorString()));
                esito.saltati.append(v.nome);
                problemi = true;
                continue;
            }
            // Set after the file is in its final place: writing the content would have moved the
            // modification time again. The file is reopened with ReadWrite, which does not
            // truncate it. If it cannot be reopened it keeps the time of extraction.
            if (v.data.isValid()) {
                QFile scritto(destinazione);
                if (scritto.open(QIODevice::ReadWrite))
                    scritto.setFileTime(v.data, QFileDevice::FileModificationTime);
            }
            esito.scritti.append(destinazione);
            // Told when content, mode and date are done, so the caller may use the file straight
            // away.
            if (o.scritto) o.scritto(destinazione);
        } else {
            // In a run that only verifies, scritti holds names of entries and not paths on disk.
            esito.scritti.append(v.nome);
        }
    }
    // Only when none of the wanted names was met. If some were found and others not, the run does
    // not report the missing ones here.
    if (!richiesti.isEmpty() && trovati.isEmpty()) {
        esito.codice = kNessunaCorrispondenza;
        esito.errore = QStringLiteral("Nessuna voce corrispondente nell'archivio");
    } else if (problemi) {
        esito.codice = kAvviso;
        esito.errore = primoProblema;
    }
    return esito;
}

namespace {

// One thing to put in the archive. The name of a folder carries the final "/" that marks it as
// such in a zip.
struct Elemento {
    QString percorso;  // on disk
    QString nome;      // entry name
    bool cartella = false;
};

// The path relative to base: with base "/home/u", "/home/u/doc/a.txt" gives "doc/a.txt". A path
// outside base keeps its folders without the leading slash, "/etc/x" as "etc/x". Without folders
// the bare file name remains, and Crea then keeps the first of any equal names.
QString nomeVoce(const QString& base, const QString& assoluto, bool conCartelle) {
    if (!conCartelle) return QFileInfo(assoluto).fileName();
    QString rel = assoluto.startsWith(base + u'/') ? assoluto.mid(base.size() + 1) : assoluto;
    while (rel.startsWith(u'/')) rel.remove(0, 1);
    return rel;
}

// Expands one specification into elements, appended in the order found. trovato becomes true on
// any match, even a folder that adds no entry of its own, and is left as it was otherwise; Crea
// uses it for its warning.
void raccogli(const QString& base, const QString& spec, const OpzioniCreazione& o, QList<Elemento>* elementi,
              bool* trovato) {
    QString s = spec;
    s.replace(u'\\', u'/');
    const QString assoluto = QDir::cleanPath(QDir::isAbsolutePath(s) ? s : base + u'/' + s);
    auto aggiungiFile = [&](const QString& p) {
        elementi->append({p, nomeVoce(base, p, o.nomiConCartelle), false});
        *trovato = true;
    };
    auto aggiungiCartella = [&](const QString& p) {
        *trovato = true;
        if (o.vociCartelle && o.nomiConCartelle) {
            const QString nome = nomeVoce(base, p, true);
            if (!nome.isEmpty() && nome != QStringLiteral(".")) elementi->append({p, nome + u'/', true});
        }
    };
    // Links met while listing are left out, which also keeps the walk from following a link in
    // circles. These filters apply to what a listing finds, not to a path named outright.
    const QDir::Filters filtri = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks |
                                 (o.nascosti ? QDir::Hidden | QDir::System : QDir::Filters());
    // Walks a whole tree. The results are sorted because the iterator promises no order; sorting
    // also puts a folder before what it holds. With a model just the files whose own name matches
    // are taken, and folders get no entry; without one everything is.
    auto albero = [&](const QString& cartella, const QRegularExpression* modello) {
        QDirIterator it(cartella, filtri, QDirIterator::Subdirectories);
        QStringList trovati;
        while (it.hasNext()) trovati.append(it.next());
        trovati.sort();
        for (const QString& p : trovati) {
            QFileInfo fi(p);
            if (fi.isDir()) {
                if (!modello) aggiungiCartella(p);
            } else if (!modello || modello->match(fi.fileName()).hasMatch()) {
                aggiungiFile(p);
            }
        }
    };

    const QFileInfo fi(assoluto);
    const QString modello = fi.fileName();
    // Wildcards count only in the last part of the path; the folder part is taken literally. With
    // letterali a file really named "a[1].txt" can be given by its name.
    if (!o.letterali && haJolly(modello)) {
        const QRegularExpression re = regexJolly(modello, true);
        const QString cartella = fi.path();
        if (o.ricorsivo) {
            albero(cartella, &re);
        } else {
            // Without recursion one folder is listed, sorted by name. A folder that matches can
            // get its own entry, but its content is not added.
            QDir d(cartella);
            for (const QFileInfo& e : d.entryInfoList(filtri, QDir::Name)) {
                if (!re.match(e.fileName()).hasMatch()) continue;
                if (e.isDir())
                    aggiungiCartella(e.absoluteFilePath());
                else
                    aggiungiFile(e.absoluteFilePath());
            }
        }
    } else if (fi.isDir()) {
        aggiungiCartella(assoluto);
        if (o.ricorsivo) albero(assoluto, nullptr);
    } else if (fi.isFile()) {
        aggiungiFile(assoluto);
    }
}

// A file deflated for its entry: the raw deflate stream (as an entry holds it), its CRC and size.
struct Deflato {
    // Emptied once the library has taken it, while crc and the two sizes stay: they may be asked
    // for again after the data are gone.
    QByteArray dati;
    quint32 crc = 0;
    qint64 dimensione = 0;
    qint64 compressa = 0;
    int erroreSistema = 0;  // errno of a read that failed
    bool fallito = false;
    // True once a thread has finished with the entry, whether it succeeded or not; Prendi waits
    // for this, then its caller looks at fallito.
    bool pronto = false;
};

// What one thread deflates at most, and what the entries deflated ahead may hold together: a
// larger file is deflated by the library as it is written.
constexpr qint64 kMassimoDeflatoAvanti = qint64(32) << 20;
// Counted in sizes before compression: four files of the largest size allowed ahead, 32 MiB each,
// fill it.
constexpr qint64 kMassimoInVolo = qint64(128) << 20;

// Runs on a thread of the pool and shares nothing with the others. Errors are returned in the
// result, since no one is there to receive them until the library asks for the entry.
Deflato deflata(const QString& percorso, int livello) {
    Deflato r;
    QFile f(percorso);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        r.fallito = true;
        // Qt can report a failure without errno being set; EIO stands in so that a failed read
        // does not carry the number of success.
        r.erroreSistema = errno ? errno : EIO;
        return r;
    }
    const QByteArray grezzi = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.fallito = true;
        r.erroreSistema = errno ? errno : EIO;
        return r;
    }
    z_stream z{};
    // The negative window size asks for a raw stream, without the zlib header and trailer: that is
    // the form a zip entry holds, with its CRC kept apart.
    if (deflateInit2(&z, livello, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        r.fallito = true;
        r.erroreSistema = ENOMEM;
        return r;
    }
    // Room for the worst case, so that a single deflate call with Z_FINISH can complete. Anything
    // but Z_STREAM_END is then a failure and not a request for more space.
    r.dati.resize(qsizetype(deflateBound(&z, uLong(grezzi.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(grezzi.constData()));
    z.avail_in = uInt(grezzi.size());
    z.next_out = reinterpret_cast<Bytef*>(r.dati.data());
    z.avail_out = uInt(r.dati.size());
    const int esito = deflate(&z, Z_FINISH);
    r.compressa = qint64(z.total_out);
    deflateEnd(&z);
    if (esito != Z_STREAM_END) {
        r.fallito = true;
        r.erroreSistema = ENOMEM;
        return r;
    }
    r.dati.resize(qsizetype(r.compressa));
    // The size of what was read, not the one seen when the file was listed: data, CRC and size
    // describe the same bytes even if the file has changed since.
    r.dimensione = grezzi.size();
    r.crc = quint32(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(grezzi.constData()), uInt(grezzi.size())));
    return r;
}

// Deflates the files of an archive being written on the machine's cores, a few entries ahead
// of the one the library writes: the library asks for them in the order of the entries and
// takes each as it is (raw deflate data with its CRC and size), so that the archive is what
// a single thread would write.
class DeflatoreAvanti {
  public:
    explicit DeflatoreAvanti(int livello) : livello_(livello) {
        pool_.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
        // How far ahead of the entry being written work may start: 8 threads give 32 entries,
        // enough to keep the threads busy while one slow file is awaited.
        avanti_ = 4 * pool_.maxThreadCount();
    }
    ~DeflatoreAvanti() {
        // Tasks still in the queue are dropped, those running are waited for: they hold this
        // object's address and write into voci_, so it must not go before them. This is the path
        // taken when the archive is cancelled or fails.
        pool_.clear();
        pool_.waitForDone();
    }
    DeflatoreAvanti(const DeflatoreAvanti&) = delete;
    DeflatoreAvanti& operator=(const DeflatoreAvanti&) = delete;

    // Only notes the file and returns its number; no thread starts yet. It takes no lock, and
    // growing the vector moves its elements, so all files must be added before the first Prendi.
    int Aggiungi(const QString& percorso, qint64 dimensione) {
        voci_.push_back({percorso, dimensione, {}});
        return int(voci_.size()) - 1;
    }
    // The entry i deflated, waited for; the entries after it are started meanwhile.
    const Deflato& Prendi(int i) {
        QMutexLocker l(&mutex_);
        // The entry asked for is started whatever the bounds, or the wait below would not end.
        // Those after it start while both bounds allow: with i = 10 and avanti_ = 32 up to number
        // 41, sooner stopped if the next file would take the sum above 128 MiB.
        while (avviate_ < int(voci_.size()) &&
               (avviate_ <= i ||
                (avviate_ - i < avanti_ && inVolo_ + voci_[avviate_].dimensione <= kMassimoInVolo)))
            avvia(avviate_++);
        while (!voci_[i].esito.pronto) pronto_.wait(&mutex_);
        // The reference outlives the lock. That holds because the finished result is changed only
        // by Rilascia, which the library's own thread calls when it closes the source.
        return voci_[i].esito;
    }
    // The data of entry i have been written: only its figures are kept.
    void Rilascia(int i) {
        QMutexLocker l(&mutex_);
        Voce& v = voci_[i];
        // The size must be taken off inVolo_ once only, or the bound would loosen with each
        // repeated close. An entry whose result is not there yet has nothing to release.
        if (!v.esito.pronto || v.rilasciata) return;
        v.esito.dati = QByteArray();
        v.rilasciata = true;
        // Takes off the same figure that avvia added, the listed size, so that the sum returns to
        // zero.
        inVolo_ -= v.dimensione;
    }

  private:
    struct Voce {
        QString percorso;
        qint64 dimensione = 0;
        Deflato esito;
        bool rilasciata = false;
    };

    // Called with the mutex held, by Prendi. The path is copied for the task, which can then do
    // its long work without reading voci_.
    void avvia(int i) {
        inVolo_ += voci_[i].dimensione;
        const QString percorso = voci_[i].percorso;
        pool_.start([this, i, percorso] {
            Deflato d = deflata(percorso, livello_);
            d.pronto = true;
            // The lock is taken after the compression, so threads do not wait for each other's
            // work. The result is moved in with pronto already set: whoever holds the lock sees
            // either nothing or all of it.
            QMutexLocker l(&mutex_);
            voci_[i].esito = std::move(d);
            pronto_.wakeAll();
        });
    }

    const int livello_;
    int avanti_ = 4;
    std::vector<Voce> voci_;  // never resized once the library writes
    // The next entry to start: all those before it have been given to the pool, in order and once
    // each.
    int avviate_ = 0;
    qint64 inVolo_ = 0;
    QMutex mutex_;
    QWaitCondition pronto_;
    QThreadPool pool_;
};

// The library's source of an entry deflated ahead.
struct SorgenteDeflata {
    DeflatoreAvanti* deflatore = nullptr;
    int indice = -1;
    const Deflato* esito = nullptr;
    qint64 letti = 0;
    zip_error_t errore;
};

// libzip's callback: one function for all commands, with stato as the entry's own state. -1 means
// failure, and libzip then asks for the reason with ZIP_SOURCE_ERROR, so errors are stored in the
// state first.
zip_int64_t leggiDeflata(void* stato, void* dati, zip_uint64_t lunghezza, zip_source_cmd_t comando) {
    auto* s = static_cast<SorgenteDeflata*>(stato);
    // Waits for the entry's compression if it is not done, which is what paces the writing to the
    // threads. A file that could not be read comes out here as a read error with its errno.
    const auto prendi = [s] {
        s->esito = &s->deflatore->Prendi(s->indice);
        if (!s->esito->fallito) return true;
        zip_error_set(&s->errore, ZIP_ER_READ, s->esito->erroreSistema);
        return false;
    };
    switch (comando) {
        case ZIP_SOURCE_OPEN:
            s->letti = 0;
            return prendi() ? 0 : -1;
        case ZIP_SOURCE_READ: {
            // Gives what is left, up to what is asked: 100000 bytes in requests of 8192 come out
            // as twelve full pieces, one of 1696, then zero, which tells the library that the data
            // are over.
            const qint64 n = std::min<qint64>(qint64(lunghezza), s->esito->dati.size() - s->letti);
            std::memcpy(dati, s->esito->dati.constData() + s->letti, size_t(n));
            s->letti += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            s->deflatore->Rilascia(s->indice);
            return 0;
        case ZIP_SOURCE_STAT: {
            // The figures may be asked for before the source is opened, and they are known only
            // once the file is deflated, so this waits as opening does.
            if (!prendi()) return -1;
            auto* st = static_cast<zip_stat_t*>(dati);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            st->size = zip_uint64_t(s->esito->dimensione);
            st->comp_size = zip_uint64_t(s->esito->compressa);
            // Tells the library that the bytes are already deflated. With the same method set for
            // the entry in Crea, it can copy them as they are instead of compressing again.
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = s->esito->crc;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->errore, dati, lunghezza);
        case ZIP_SOURCE_FREE:
            zip_error_fini(&s->errore);
            // The state belongs to the source once that has been made, and ends with it here. The
            // deflated data belong to the pool and stay there.
            delete s;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&s->errore, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

zip_source_t* sorgenteDeflata(zip_t* z, DeflatoreAvanti& deflatore, const QString& percorso,
                              qint64 dimensione) {
    auto* s = new SorgenteDeflata;
    s->deflatore = &deflatore;
    s->indice = deflatore.Aggiungi(percorso, dimensione);
    zip_error_init(&s->errore);
    zip_source_t* src = zip_source_function(z, leggiDeflata, s);
    // No source was made, so no ZIP_SOURCE_FREE will come and the state has to be freed here. The
    // caller finds the reason in the archive's error.
    if (!src) {
        zip_error_fini(&s->errore);
        delete s;
    }
    return src;
}

// Stored as it is: the name ends with one of the endings, in any case.
bool daMemorizzare(const QString& nome, const QStringList& memorizzati) {
    return std::any_of(memorizzati.begin(), memorizzati.end(), [&](const QString& fine) {
        // An empty ending is passed over, since every name ends with it and all files would be
        // stored uncompressed. ".jpg" matches "FOTO.JPG".
        return !fine.isEmpty() && nome.endsWith(fine, Qt::CaseInsensitive);
    });
}

// The permission bits an entry stores: those asked for, else the file's own (as zip stores
// them), else the zip programs' usual ones.
mode_t modoDi(const QString& percorso, const std::optional<int>& modo, mode_t solito) {
    // The mask keeps the nine permission bits and drops the rest: 0100644 becomes 0644. The caller
    // adds the type of the entry itself.
    if (modo) return mode_t(*modo) & 0777;
    struct stat st {};
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 ? st.st_mode & 0777 : solito;
}

// The caller's report of the archive being written, which may stop it: the library asks at
// each block it writes whether to stop, and says the share written as it grows.
struct Avanzamento {
    const std::function<bool(double)>* riferisci = nullptr;
    double frazione = 0;
    bool fermato = false;

    // Only notes the share written; the caller is spoken to in annulla alone, so each report can
    // also carry back the answer whether to go on.
    static void progresso(zip_t*, double frazione, void* stato) {
        static_cast<Avanzamento*>(stato)->frazione = frazione;
    }
    static int annulla(zip_t*, void* stato) {
        auto* a = static_cast<Avanzamento*>(stato);
        // riferisci returns false to stop. The answer is kept, so the caller is not asked again,
        // and Crea can tell a stop it wanted from a failed write.
        if (!a->fermato && !(*a->riferisci)(a->frazione)) a->fermato = true;
        return a->fermato ? 1 : 0;
    }
};

// Reads a whole file and converts its line ends if it is text. ok must not be null; it becomes
// false when the file cannot be opened.
QByteArray leggiConvertito(const QString& percorso, const OpzioniCreazione& o, bool* ok) {
    QFile f(percorso);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok) return {};
    QByteArray d = f.readAll();
    if (d.contains('\0')) return d;  // binary content is stored as it is
    if (o.crlfInLf) d.replace("\r\n", "\n");
    if (o.lfInCrlf) {
        // First everything to LF, so that line ends already right are not doubled: "a\r\nb\n"
        // becomes "a\nb\n" and then "a\r\nb\r\n". If both options are set, the result has CR LF.
        d.replace("\r\n", "\n");
        d.replace("\n", "\r\n");
    }
    return d;
}

}  // namespace

// Gathers and checks first, then queues each element on the open archive; files are mostly read
// and the archive is written in the zip_close at the end. An existing archive is updated: entries
// of the same name are replaced, the others stay.
EsitoCreazione Crea(const QString& archivio, const QStringList& specifiche, const OpzioniCreazione& o) {
    EsitoCreazione esito;
    const QString base = QDir::cleanPath(o.cartellaBase.trimmed().isEmpty()
                                             ? QDir::currentPath()
                                             : QFileInfo(o.cartellaBase.trimmed()).absoluteFilePath());
    // A relative archive path is taken from the base folder, like the specifications, not from the
    // program's current folder.
    const QString percorsoArchivio =
        QFileInfo(QFileInfo(archivio).isRelative() ? base + u'/' + archivio : archivio).absoluteFilePath();

    QList<Elemento> elementi;
    for (const QString& spec : specifiche) {
        if (spec.trimmed().isEmpty()) continue;
        bool trovato = false;
        raccogli(base, spec, o, &elementi, &trovato);
        if (!trovato) invia(o.messaggio, QStringLiteral("zip warning: name not matched: %1").arg(spec));
    }
    QSet<QString> visti;
    QList<Elemento> unici;
    for (const Elemento& e : elementi) {
        // A pattern such as "*" may take in the archive being written, which must not be packed
        // into itself.
        if (QFileInfo(e.percorso).absoluteFilePath() == percorsoArchivio) continue;
        // The first element with a name wins. Without folders in the names "a/x.txt" and "b/x.txt"
        // are both "x.txt", and only the first is added.
        if (e.nome.isEmpty() || visti.contains(e.nome)) continue;
        visti.insert(e.nome);
        unici.append(e);
    }
    // With a comment given, an empty list is still a job: the archive's comment alone is set.
    if (unici.isEmpty() && !o.commento) {
        esito.codice = kNienteDaFare;
        esito.errore = QStringLiteral("Niente da fare!");
        invia(o.messaggio, QStringLiteral("zip error: Nothing to do! (%1)").arg(archivio));
        return esito;
    }

    const bool esiste = QFileInfo::exists(percorsoArchivio);
    if (!esiste && o.soloEsistenti) {
        esito.codice = kNonApribile;
        esito.errore = QStringLiteral("L'archivio %1 non esiste").arg(archivio);
        return esito;
    }
    // Before the archive: its sources use it until the archive is written or discarded.
    DeflatoreAvanti deflatore(std::clamp(o.livello, 1, 9));
    // ZIP_EXCL makes the opening fail if the archive has appeared since the check above, instead
    // of changing a file that was thought to be new.
    Archivio z = apri(percorsoArchivio, esiste ? 0 : ZIP_CREATE | ZIP_EXCL, &esito.errore);
    if (!z) {
        esito.codice = esiste ? kNonApribile : kScritturaFallita;
        invia(o.messaggio, esito.errore);
        return esito;
    }

    for (const Elemento& e : unici) {
        if (o.annulla && o.annulla(e.nome)) {
            esito.codice = kAnnullato;
            esito.errore = QStringLiteral("Operazione annullata");
            esito.aggiunti.clear();
            return esito;  // the archive on disk is left as it was
        }
        const QByteArray nome = e.nome.toUtf8();
        zip_int64_t indice = zip_name_locate(z.get(), nome.constData(), 0);
        const QFileInfo fi(e.percorso);
        // soloEsistenti refreshes what is there and adds nothing, while soloPiuRecenti also adds
        // entries that are not there yet.
        if (o.soloEsistenti && indice < 0) continue;
        if ((o.soloPiuRecenti || o.soloEsistenti) && indice >= 0) {
            // A file changed at second 5 is stored with second 4: 5 <= 4 + 1, so it counts as
            // unchanged. At second 6 it would be replaced. An entry without a valid time is always
            // replaced.
            zip_stat_t st;
            zip_stat_init(&st);
            // DOS times keep even seconds: a file is newer only beyond that granularity.
            if (zip_stat_index(z.get(), zip_uint64_t(indice), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME) &&
                fi.lastModified().toSecsSinceEpoch() <= qint64(st.mtime) + 1)
                continue;
        }
        if (e.cartella) {
            // A folder entry that exists already is kept and only its attributes are set anew.
            if (indice < 0) indice = zip_dir_add(z.get(), nome.constData(), ZIP_FL_ENC_UTF_8);
            if (indice < 0) {
                esito.codice = kScritturaFallita;
                esito.errore = QString::fromUtf8(zip_strerror(z.get()));
                return esito;
            }
            // The Unix mode goes into the upper 16 bits, where leggiVoce looks for it: S_IFDIR
            // with 0755 is 0x41ED, stored as 0x41ED0000.
            zip_file_set_external_attributes(z.get(), zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFDIR | modoDi(e.percorso, o.modo, 0755)) << 16);
        } else {
            zip_source_t* src = nullptr;
            const bool memorizza = daMemorizzare(e.nome, o.memorizzati);
            // Converted text has to be prepared in memory, as no file on disk holds it. Files to
            // be stored keep their bytes even when a conversion is asked for.
            if (!memorizza && (o.crlfInLf || o.lfInCrlf)) {
                bool ok = false;
                const QByteArray dati = leggiConvertito(e.percorso, o, &ok);
                if (!ok) {
                    esito.codice = kLetturaFallita;
                    esito.errore = QStringLiteral("Impossibile leggere %1").arg(e.percorso);
                    return esito;
                }
                // malloc, because the last argument of zip_source_buffer hands the block to
                // libzip, which releases it with free. At least one byte is asked for: malloc(0)
                // may return null, and an empty file would look like a lack of memory.
                void* copia = std::malloc(size_t(std::max<qsizetype>(dati.size(), 1)));
                if (!copia) {
                    esito.codice = kMemoria;
                    return esito;
                }
                std::memcpy(copia, dati.constData(), size_t(dati.size()));
                src = zip_source_buffer(z.get(), copia, zip_uint64_t(dati.size()), 1);
                // The block passes to the source only if one was made; otherwise it is still ours.
                if (!src) std::free(copia);
            } else {
                // The file itself is opened much later, while the archive is being closed.
                // Checking now gives an error that names the file before any work is done.
                if (!fi.isReadable()) {
                    esito.codice = kLetturaFallita;
                    esito.errore = QStringLiteral("Impossibile leggere %1").arg(e.percorso);
                    return esito;
                }
                // Deflated ahead on the other cores, unless stored, encrypted by the library or
                // too large to hold in memory.
                src = !memorizza && !o.password && fi.size() <= kMassimoDeflatoAvanti
                          ? sorgenteDeflata(z.get(), deflatore, e.percorso, fi.size())
                          : zip_source_file(z.get(), QFile::encodeName(e.percorso).constData(), 0, -1);
            }
            if (!src) {
                esito.codice = kLetturaFallita;
                esito.errore = QString::fromUtf8(zip_strerror(z.get()));
                return esito;
            }
            // Replacing keeps the entry's number and place in the archive. In both branches the
            // source belongs to the archive only after success, so on failure it is freed here.
            if (indice >= 0) {
                if (zip_file_replace(z.get(), zip_uint64_t(indice), src, 0) < 0) {
                    zip_source_free(src);
                    esito.codice = kScritturaFallita;
                    esito.errore = QString::fromUtf8(zip_strerror(z.get()));
                    return esito;
                }
            } else {
                indice = zip_file_add(z.get(), nome.constData(), src, ZIP_FL_ENC_UTF_8);
                if (indice < 0) {
                    zip_source_free(src);
                    esito.codice = kScritturaFallita;
                    esito.errore = QString::fromUtf8(zip_strerror(z.get()));
                    return esito;
                }
            }
            // Set explicitly, since sources made from a buffer or deflated ahead state no time of
            // their own.
            zip_file_set_mtime(z.get(), zip_uint64_t(indice), time_t(fi.lastModified().toSecsSinceEpoch()),
                               0);
            // The level is limited to the same range as that of the pool, so a file gets the same
            // level whichever way it is compressed.
            zip_set_file_compression(z.get(), zip_uint64_t(indice), memorizza ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     memorizza ? 0 : zip_uint32_t(std::clamp(o.livello, 1, 9)));
            zip_file_set_external_attributes(z.get(), zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFREG | modoDi(e.percorso, o.modo, 0644)) << 16);
            if (o.password && zip_file_set_encryption(z.get(), zip_uint64_t(indice), ZIP_EM_AES_256,
                                                      o.password->constData()) < 0) {
                esito.codice = kScritturaFallita;
                esito.errore = QString::fromUtf8(zip_strerror(z.get()));
                return esito;
            }
        }
        esito.aggiunti.append(e.nome);
        if (!o.silenzioso) {
            QString m = QStringLiteral("  adding: %1").arg(e.nome);
            if (o.verboso && !e.cartella) m += QStringLiteral(" (%1 bytes)").arg(fi.size());
            invia(o.messaggio, m);
        }
    }
    // The zip format keeps the comment's length in 16 bits, so at most 65535 bytes are stored; an
    // empty comment removes the present one.
    if (o.commento) {
        const QByteArray& c = *o.commento;
        if (zip_set_archive_comment(z.get(), c.constData(),
                                    zip_uint16_t(std::min<qsizetype>(c.size(), 65535))) < 0) {
            esito.codice = kScritturaFallita;
            esito.errore = QString::fromUtf8(zip_strerror(z.get()));
            return esito;
        }
    }
    // On the stack, so the callbacks are registered with no function to free it. It must live
    // until zip_close returns, as that is when they are called. The 0.001 asks for progress at
    // steps of a tenth of a percent.
    Avanzamento avanzamento{&o.avanzamento};
    if (o.avanzamento) {
        zip_register_progress_callback_with_state(z.get(), 0.001, &Avanzamento::progresso, nullptr,
                                                  &avanzamento);
        zip_register_cancel_callback_with_state(z.get(), &Avanzamento::annulla, nullptr, &avanzamento);
    }
    // zip_close frees the handle when it succeeds and leaves it to us when it fails. The pointer
    // therefore gives it up first, and each failing path discards it by hand, after reading the
    // error it holds.
    zip_t* grezzo = z.release();
    if (zip_close(grezzo) < 0) {
        if (avanzamento.fermato) {
            // The library has removed what it had written: the archive is as it was.
            esito.codice = kAnnullato;
            esito.errore = QStringLiteral("Operazione annullata");
            esito.aggiunti.clear();
            zip_discard(grezzo);
            return esito;
        }
        esito.codice = kScritturaFallita;
        esito.errore = QStringLiteral("Impossibile scrivere l'archivio %1: %2")
                           .arg(archivio, QString::fromUtf8(zip_strerror(grezzo)));
        zip_error_t* e = zip_get_error(grezzo);
        // Only an error of the system kind carries an errno; for the others the number would mean
        // something else, so erroreSistema is left alone. The caller can use it to recognise a
        // full disk.
        if (zip_error_system_type(e) == ZIP_ET_SYS) esito.erroreSistema = zip_error_code_system(e);
        zip_discard(grezzo);
        // The names were listed as they were queued, but nothing has reached the disk.
        esito.aggiunti.clear();
        invia(o.messaggio, esito.errore);
    }
    return esito;
}

// Deletes the entries whose whole name matches a specification. aggiunti here lists the names
// deleted, and is emptied again if the archive cannot be written.
EsitoCreazione EliminaVoci(const QString& archivio, const QStringList& specifiche,
                           const std::function<void(const QString&)>& messaggio) {
    EsitoCreazione esito;
    if (!QFileInfo::exists(archivio)) {
        esito.codice = kNonApribile;
        esito.errore = QStringLiteral("L'archivio %1 non esiste").arg(archivio);
        return esito;
    }
    Archivio z = apri(archivio, 0, &esito.errore);
    if (!z) {
        esito.codice = kNonApribile;
        return esito;
    }
    QList<QRegularExpression> modelli;
    for (QString s : specifiche) {
        s.replace(u'\\', u'/');
        if (!s.trimmed().isEmpty()) modelli.append(regexJolly(s, true));
    }
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* grezzo = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!grezzo) continue;
        const QString nome = QString::fromUtf8(grezzo);
        for (const QRegularExpression& re : modelli) {
            if (re.match(nome).hasMatch()) {
                // zip_delete only marks the entry, so the numbers do not shift while the loop
                // runs.
                if (zip_delete(z.get(), zip_uint64_t(i)) == 0) {
                    esito.aggiunti.append(nome);
                    invia(messaggio, QStringLiteral("deleting: %1").arg(nome));
                }
                // One match is enough: trying the other patterns could delete and list the same
                // entry twice.
                break;
            }
        }
    }
    // Nothing was marked, so the handle is discarded on return and the file is not rewritten.
    if (esito.aggiunti.isEmpty()) {
        esito.codice = kNienteDaFare;
        esito.errore = QStringLiteral("Niente da fare!");
        return esito;
    }
    zip_t* grezzo = z.release();
    if (zip_close(grezzo) < 0) {
        esito.codice = kScritturaFallita;
        esito.errore = QString::fromUtf8(zip_strerror(grezzo));
        zip_discard(grezzo);
        esito.aggiunti.clear();
    }
    return esito;
}

}  // namespace zipx
