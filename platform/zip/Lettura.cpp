// Reading an archive: opening it, the figures and names of its entries, its comment, one entry
// read whole.
#include "platform/os/CopiaFile.h"
#include "platform/zip/ZipInterno.h"

#include <sys/stat.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace zipx {

namespace {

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
    const QString t = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return t;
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

}  // namespace

namespace interno {

Archivio apri(const QString& archivio, int flags, QString* errore, QString* causa) {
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

// An encryption method libzip does not know is refused before libzip is asked: libzip 1.7
// loses the layers it has built for such an entry when it gives up on it.
FileVoce apriVoce(zip_t* z, zip_uint64_t i, const char* password) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, 0, &st) == 0 && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
        st.encryption_method != ZIP_EM_NONE && !zip_encryption_method_supported(st.encryption_method, 0)) {
        zip_error_set(zip_get_error(z), ZIP_ER_ENCRNOTSUPP, 0);
        return nullptr;
    }
    return FileVoce(password ? zip_fopen_index_encrypted(z, i, 0, password) : zip_fopen_index(z, i, 0));
}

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
    // UTC: a local time would look the time zone up again for every entry.
    if (st.valid & ZIP_STAT_MTIME) v->data = QDateTime::fromSecsSinceEpoch(st.mtime, Qt::UTC);
    v->metodo = (st.valid & ZIP_STAT_COMP_METHOD) ? nomeMetodo(st.comp_method) : QString();
    v->cifrata = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    zip_uint8_t os = 0;
    zip_uint32_t attr = 0;
    v->collegamento = false;
    if (zip_file_get_external_attributes(z, i, 0, &os, &attr) == 0 && os == ZIP_OPSYS_UNIX)
        v->collegamento = ((attr >> 16) & S_IFMT) == S_IFLNK;
    return true;
}

Indice leggiIndice(zip_t* z) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    Indice r(size_t(qMax<zip_int64_t>(n, 0)));
    for (zip_int64_t i = 0; i < n; ++i) {
        Voce v;
        if (leggiVoce(z, zip_uint64_t(i), &v)) r[size_t(i)] = std::move(v);
    }
    return r;
}

}  // namespace interno

using namespace interno;

namespace {

std::optional<QByteArray> leggiTutta(zip_t* z, const QString& nome) {
    const zip_int64_t i = zip_name_locate(z, nome.toUtf8().constData(), 0);
    if (i < 0) return std::nullopt;
    FileVoce f = apriVoce(z, zip_uint64_t(i), nullptr);
    if (!f) return std::nullopt;
    QByteArray dati;
    char buf[65536];
    zip_int64_t letti;
    while ((letti = zip_fread(f.get(), buf, sizeof buf)) > 0) dati.append(buf, int(letti));
    if (letti < 0) return std::nullopt;
    return dati;
}

}  // namespace

struct Lettore::Interno {
    QString archivio;
    Archivio z;
    QString errore, causa;
    QByteArray commento;
    Indice indice;
    QList<Voce> voci;
};

Lettore::Lettore(const QString& archivio) : d_(std::make_unique<Interno>()) {
    d_->archivio = archivio;
    d_->z = apri(archivio, ZIP_RDONLY, &d_->errore, &d_->causa);
    if (!d_->z) return;
    int lunghezza = 0;
    if (const char* c = zip_get_archive_comment(d_->z.get(), &lunghezza, ZIP_FL_ENC_RAW))
        d_->commento = QByteArray(c, lunghezza);
    d_->indice = leggiIndice(d_->z.get());
    for (const std::optional<Voce>& v : d_->indice)
        if (v) d_->voci.append(*v);
}

Lettore::~Lettore() = default;

bool Lettore::Aperto() const {
    return bool(d_->z);
}

const QString& Lettore::Causa() const {
    return d_->causa;
}

const QString& Lettore::Errore() const {
    return d_->errore;
}

const QByteArray& Lettore::Commento() const {
    return d_->commento;
}

const QList<Voce>& Lettore::Voci() const {
    return d_->voci;
}

std::optional<QByteArray> Lettore::LeggiVoce(const QString& nome) const {
    if (!d_->z) return std::nullopt;
    return leggiTutta(d_->z.get(), nome);
}

EsitoEstrazione Lettore::Estrai(const QString& cartella, const OpzioniEstrazione& o) const {
    if (!d_->z) {
        EsitoEstrazione esito;
        esito.codice = kNonApribile;
        esito.errore = d_->errore;
        invia(o.messaggio, esito.errore);
        return esito;
    }
    return estrai(d_->z.get(), d_->indice, d_->archivio, cartella, o);
}

QString VersioneLibreria() {
    return QString::fromLatin1(zip_libzip_version());
}

QString CausaApertura(const QString& archivio) {
    QString causa;
    apri(archivio, ZIP_RDONLY, nullptr, &causa);
    return causa;
}

bool ElencaVoci(const QString& archivio, QList<Voce>* voci, QString* errore) {
    const Lettore l(archivio);
    if (!l.Aperto()) {
        if (errore) *errore = l.Errore();
        return false;
    }
    voci->append(l.Voci());
    return true;
}

QString PercorsoSicuro(const QString& nomeVoce) {
    QString n = nomeVoce;
    if (n.contains(QChar(0))) return {};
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

std::optional<QByteArray> LeggiCommento(const QString& archivio) {
    Archivio z = apri(archivio, ZIP_RDONLY, nullptr);
    if (!z) return std::nullopt;
    int lunghezza = 0;
    const char* c = zip_get_archive_comment(z.get(), &lunghezza, ZIP_FL_ENC_RAW);
    return c ? QByteArray(c, lunghezza) : QByteArray();
}

std::optional<QByteArray> LeggiVoce(const QString& archivio, const QString& nome) {
    Archivio z = apri(archivio, ZIP_RDONLY, nullptr);
    if (!z) return std::nullopt;
    return leggiTutta(z.get(), nome);
}

}  // namespace zipx
