// Creation: the files named by the specifications gathered once each, added to the archive (or
// replacing their entries) from their sources, the comment set, and the archive written whole;
// and the deletion of entries.
#include "platform/os/CopiaFile.h"
#include "platform/zip/ChiamataSicura.h"
#include "platform/zip/DeflatoreAvanti.h"
#include "platform/zip/ZipInterno.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zipx {

using namespace interno;

namespace {

struct Elemento {
    QString percorso;  // on disk
    QString nome;      // entry name
    bool cartella = false;
    std::shared_ptr<Sorgente> sorgente;  // the bytes read from it (NuovaVoce)
    std::optional<QByteArray> dati;      // the bytes themselves (NuovaVoce)
    QDateTime data;                      // the time of dati
};

// The library's view of a Sorgente: its size and time as its file says right before it opens, its
// bytes as it gives them; the cause of a failure kept for the run's error. Lives until the
// archive is written or discarded.
struct Lettura {
    std::shared_ptr<Sorgente> sorgente;
    QByteArray percorso;
    zip_error_t errore{};
    QString causa;
    bool aperta = false;

    Lettura(std::shared_ptr<Sorgente> s, const QString& p)
        : sorgente(std::move(s)), percorso(QFile::encodeName(p)) {
        zip_error_init(&errore);
    }
    ~Lettura() {
        if (aperta) sorgente->Chiudi();
        zip_error_fini(&errore);
    }
    Lettura(const Lettura&) = delete;
    Lettura& operator=(const Lettura&) = delete;

    zip_int64_t fallita(int codice) {
        zip_error_set(&errore, codice, 0);
        return -1;
    }
    static zip_int64_t chiamata(void* stato, void* dati, zip_uint64_t n, zip_source_cmd_t comando) {
        auto* l = static_cast<Lettura*>(stato);
        const auto r = ChiamataSicura(&l->causa, [&] { return l->esegui(dati, n, comando); });
        return r ? *r : l->fallita(ZIP_ER_INTERNAL);
    }
    zip_int64_t esegui(void* dati, zip_uint64_t n, zip_source_cmd_t comando) {
        Lettura* l = this;
        switch (comando) {
            case ZIP_SOURCE_OPEN:
                if (!l->sorgente->Apri(&l->causa)) return l->fallita(ZIP_ER_OPEN);
                l->aperta = true;
                return 0;
            case ZIP_SOURCE_READ: {
                const qint64 letti =
                    l->sorgente->Leggi(static_cast<char*>(dati),
                                       qint64(std::min<zip_uint64_t>(n, zip_uint64_t(1) << 30)), &l->causa);
                return letti < 0 ? l->fallita(ZIP_ER_READ) : zip_int64_t(letti);
            }
            case ZIP_SOURCE_CLOSE:
                if (l->aperta) l->sorgente->Chiudi();
                l->aperta = false;
                return 0;
            case ZIP_SOURCE_STAT: {
                if (n < sizeof(zip_stat_t)) return l->fallita(ZIP_ER_INVAL);
                auto* st = static_cast<zip_stat_t*>(dati);
                zip_stat_init(st);
                struct stat f {};
                if (::stat(l->percorso.constData(), &f) == 0) {
                    st->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE;
                    st->mtime = f.st_mtime;
                    st->size = zip_uint64_t(f.st_size);
                }
                return zip_int64_t(sizeof(zip_stat_t));
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&l->errore, dati, n);
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                return l->fallita(ZIP_ER_OPNOTSUPP);
        }
    }
};
using Letture = std::vector<std::unique_ptr<Lettura>>;

QString nomeVoce(const QString& base, const QString& assoluto, bool conCartelle) {
    if (!conCartelle) return QFileInfo(assoluto).fileName();
    QString rel = assoluto.startsWith(base + u'/') ? assoluto.mid(base.size() + 1) : assoluto;
    while (rel.startsWith(u'/')) rel.remove(0, 1);
    return rel;
}

void raccogli(const QString& base, const QString& spec, const OpzioniCreazione& o, QList<Elemento>* elementi,
              bool* trovato) {
    QString s = spec;
    s.replace(u'\\', u'/');
    const QString assoluto = QDir::cleanPath(QDir::isAbsolutePath(s) ? s : base + u'/' + s);
    auto aggiungiFile = [&](const QString& p) {
        elementi->append({p, nomeVoce(base, p, o.nomiConCartelle), false, {}, {}, {}});
        *trovato = true;
    };
    auto aggiungiCartella = [&](const QString& p) {
        *trovato = true;
        if (o.vociCartelle && o.nomiConCartelle) {
            const QString nome = nomeVoce(base, p, true);
            if (!nome.isEmpty() && nome != QStringLiteral("."))
                elementi->append({p, nome + u'/', true, {}, {}, {}});
        }
    };
    const QDir::Filters filtri = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks |
                                 (o.nascosti ? QDir::Hidden | QDir::System : QDir::Filters());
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
    if (!o.letterali && haJolly(modello)) {
        const QRegularExpression re = regexJolly(modello, true);
        const QString cartella = fi.path();
        if (o.ricorsivo) {
            albero(cartella, &re);
        } else {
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

// Stored as it is: the name ends with one of the endings, in any case.
bool daMemorizzare(const QString& nome, const QStringList& memorizzati) {
    return std::any_of(memorizzati.begin(), memorizzati.end(), [&](const QString& fine) {
        return !fine.isEmpty() && nome.endsWith(fine, Qt::CaseInsensitive);
    });
}

// The permission bits an entry stores: those asked for, else the file's own (as zip stores
// them), else the zip programs' usual ones.
mode_t modoDi(const QString& percorso, const std::optional<int>& modo, mode_t solito) {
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

    QString causa;  // why the report failed, when it did (the archive is then stopped)

    static void progresso(zip_t*, double frazione, void* stato) {
        static_cast<Avanzamento*>(stato)->frazione = frazione;
    }
    static int annulla(zip_t*, void* stato) {
        auto* a = static_cast<Avanzamento*>(stato);
        if (!a->fermato &&
            !ChiamataSicura(&a->causa, [a] { return (*a->riferisci)(a->frazione); }).value_or(false))
            a->fermato = true;
        return a->fermato ? 1 : 0;
    }
};

// A file that cannot be read: its path with the system's cause, for the run's error.
void illeggibile(const QString& percorso, int numero, EsitoCreazione* esito) {
    esito->codice = kLetturaFallita;
    esito->erroreSistema = numero;
    esito->errore =
        QStringLiteral("Impossibile leggere %1: %2").arg(percorso, os::DescrizioneErroreSistema(numero));
}

// The file's text with its line ends converted; false with the system's cause in *numero when
// it cannot be read whole.
bool leggiConvertito(const QString& percorso, const OpzioniCreazione& o, QByteArray* dati, int* numero) {
    if (!leggiFile(percorso, dati, numero)) return false;
    QByteArray& d = *dati;
    if (d.contains('\0')) return true;  // binary content is stored as it is
    if (o.crlfInLf) d.replace("\r\n", "\n");
    if (o.lfInCrlf) {
        d.replace("\r\n", "\n");
        d.replace("\n", "\r\n");
    }
    return true;
}

// The unique elements: what the specifications name, each entry name once (the first file that
// gives it), the archive itself left out.
QList<Elemento> elementiUnici(const QString& base, const QString& percorsoArchivio,
                              const QStringList& specifiche, const OpzioniCreazione& o) {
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
        if (QFileInfo(e.percorso).absoluteFilePath() == percorsoArchivio) continue;
        if (e.nome.isEmpty() || visti.contains(e.nome)) continue;
        visti.insert(e.nome);
        unici.append(e);
    }
    return unici;
}

// A run stopped by the library's error: its text as the run's.
bool erroreLibreria(zip_t* z, int codice, EsitoCreazione* esito) {
    esito->codice = codice;
    esito->errore = QString::fromUtf8(zip_strerror(z));
    return false;
}

// The source of a file's entry: its text with the line ends converted, or the file deflated
// ahead on the other cores, or the file itself for the library to read (stored, encrypted by
// the library or too large to hold in memory). Null with the run's error when there is none.
zip_source_t* sorgente(zip_t* z, const Elemento& e, const QFileInfo& fi, bool memorizza,
                       const OpzioniCreazione& o, DeflatoreAvanti& deflatore, Letture& letture,
                       EsitoCreazione* esito) {
    zip_source_t* src = nullptr;
    if (e.sorgente) {
        letture.push_back(std::make_unique<Lettura>(e.sorgente, e.percorso));
        src = zip_source_function(z, &Lettura::chiamata, letture.back().get());
    } else if (e.dati || (!memorizza && (o.crlfInLf || o.lfInCrlf))) {
        QByteArray dati;
        if (e.dati) {
            dati = *e.dati;
        } else if (int numero = 0; !leggiConvertito(e.percorso, o, &dati, &numero)) {
            illeggibile(e.percorso, numero, esito);
            return nullptr;
        }
        void* copia = std::malloc(size_t(std::max<qsizetype>(dati.size(), 1)));
        if (!copia) {
            esito->codice = kMemoria;
            return nullptr;
        }
        std::memcpy(copia, dati.constData(), size_t(dati.size()));
        src = zip_source_buffer(z, copia, zip_uint64_t(dati.size()), 1);
        if (!src) std::free(copia);
    } else {
        // Opened as the library and the deflating ahead will open it: the cause is the system's.
        const int fd = ::open(QFile::encodeName(e.percorso).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            illeggibile(e.percorso, errno, esito);
            return nullptr;
        }
        ::close(fd);
        src = !memorizza && !o.password && fi.size() <= kMassimoDeflatoAvanti
                  ? sorgenteDeflata(z, deflatore, e.percorso, fi.size())
                  : zip_source_file(z, QFile::encodeName(e.percorso).constData(), 0, -1);
    }
    if (!src) erroreLibreria(z, kLetturaFallita, esito);
    return src;
}

// A folder's entry, made unless the archive has it, with the folder's permission bits.
bool voceCartella(zip_t* z, const Elemento& e, zip_int64_t indice, const OpzioniCreazione& o,
                  EsitoCreazione* esito) {
    if (indice < 0) indice = zip_dir_add(z, e.nome.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
    if (indice < 0) return erroreLibreria(z, kScritturaFallita, esito);
    zip_file_set_external_attributes(z, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(S_IFDIR | modoDi(e.percorso, o.modo, 0755)) << 16);
    return true;
}

// A file's entry from its source, replacing the archive's one of that name, with the file's
// time and permission bits, stored or deflated, encrypted when there is a password.
bool voceFile(zip_t* z, const Elemento& e, const QFileInfo& fi, zip_int64_t indice, const OpzioniCreazione& o,
              DeflatoreAvanti& deflatore, Letture& letture, EsitoCreazione* esito) {
    const bool memorizza = daMemorizzare(e.nome, o.memorizzati);
    zip_source_t* src = sorgente(z, e, fi, memorizza, o, deflatore, letture, esito);
    if (!src) return false;
    if (indice >= 0) {
        if (zip_file_replace(z, zip_uint64_t(indice), src, 0) < 0) {
            zip_source_free(src);
            return erroreLibreria(z, kScritturaFallita, esito);
        }
    } else {
        indice = zip_file_add(z, e.nome.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        if (indice < 0) {
            zip_source_free(src);
            return erroreLibreria(z, kScritturaFallita, esito);
        }
    }
    // A source's time is its file's as the library opens it (its stat).
    if (!e.sorgente)
        zip_file_set_mtime(z, zip_uint64_t(indice),
                           time_t((e.dati ? e.data : fi.lastModified()).toSecsSinceEpoch()), 0);
    zip_set_file_compression(z, zip_uint64_t(indice), memorizza ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                             memorizza ? 0 : zip_uint32_t(std::clamp(o.livello, 1, 9)));
    zip_file_set_external_attributes(z, zip_uint64_t(indice), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(S_IFREG | modoDi(e.percorso, o.modo, 0644)) << 16);
    if (o.password &&
        zip_file_set_encryption(z, zip_uint64_t(indice), ZIP_EM_AES_256, o.password->constData()) < 0)
        return erroreLibreria(z, kScritturaFallita, esito);
    return true;
}

enum class Aggiunta { Fatta, Saltata, Fallita };

// Adding one element: left out when only the archive's entries are freshened and it has none of
// that name, or when its entry is as recent as the file; else its folder or file entry.
Aggiunta aggiungi(zip_t* z, const Elemento& e, const QFileInfo& fi, const OpzioniCreazione& o,
                  DeflatoreAvanti& deflatore, Letture& letture, EsitoCreazione* esito) {
    const zip_int64_t indice = zip_name_locate(z, e.nome.toUtf8().constData(), 0);
    if (o.soloEsistenti && indice < 0) return Aggiunta::Saltata;
    if ((o.soloPiuRecenti || o.soloEsistenti) && indice >= 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        // DOS times keep even seconds: a file is newer only beyond that granularity.
        if (zip_stat_index(z, zip_uint64_t(indice), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME) &&
            fi.lastModified().toSecsSinceEpoch() <= qint64(st.mtime) + 1)
            return Aggiunta::Saltata;
    }
    const bool fatta = e.cartella ? voceCartella(z, e, indice, o, esito)
                                  : voceFile(z, e, fi, indice, o, deflatore, letture, esito);
    return fatta ? Aggiunta::Fatta : Aggiunta::Fallita;
}

// The archive comment, at most what a comment holds.
bool scriviCommento(zip_t* z, const QByteArray& c, EsitoCreazione* esito) {
    if (zip_set_archive_comment(z, c.constData(), zip_uint16_t(std::min<qsizetype>(c.size(), 65535))) < 0)
        return erroreLibreria(z, kScritturaFallita, esito);
    return true;
}

// The archive written whole, the caller told of its progress; on a failure or a stop the
// library leaves the archive on disk as it was.
void scriviArchivio(Archivio z, const QString& archivio, const OpzioniCreazione& o, EsitoCreazione* esito) {
    Avanzamento avanzamento;
    avanzamento.riferisci = &o.avanzamento;
    if (o.avanzamento) {
        zip_register_progress_callback_with_state(z.get(), 0.001, &Avanzamento::progresso, nullptr,
                                                  &avanzamento);
        zip_register_cancel_callback_with_state(z.get(), &Avanzamento::annulla, nullptr, &avanzamento);
    }
    zip_t* grezzo = z.release();
    if (zip_close(grezzo) == 0) return;
    if (avanzamento.fermato) {
        // The library has removed what it had written: the archive is as it was.
        esito->codice = avanzamento.causa.isEmpty() ? kAnnullato : kScritturaFallita;
        esito->errore =
            avanzamento.causa.isEmpty()
                ? QStringLiteral("Operazione annullata")
                : QStringLiteral("Impossibile scrivere l'archivio %1: %2").arg(archivio, avanzamento.causa);
        esito->aggiunti.clear();
        zip_discard(grezzo);
        return;
    }
    esito->codice = kScritturaFallita;
    esito->errore = QStringLiteral("Impossibile scrivere l'archivio %1: %2")
                        .arg(archivio, QString::fromUtf8(zip_strerror(grezzo)));
    zip_error_t* e = zip_get_error(grezzo);
    if (zip_error_system_type(e) == ZIP_ET_SYS) esito->erroreSistema = zip_error_code_system(e);
    zip_discard(grezzo);
    esito->aggiunti.clear();
    invia(o.messaggio, esito->errore);
}

// The archive written with the elements, each name once, the archive itself left out.
EsitoCreazione creaDa(const QString& archivio, const QString& percorsoArchivio, const QList<Elemento>& unici,
                      const OpzioniCreazione& o) {
    EsitoCreazione esito;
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
    // Before the archive: its sources use them until the archive is written or discarded.
    Letture letture;
    DeflatoreAvanti deflatore(std::clamp(o.livello, 1, 9));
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
        const QFileInfo fi(e.percorso);
        const Aggiunta aggiunta = aggiungi(z.get(), e, fi, o, deflatore, letture, &esito);
        if (aggiunta == Aggiunta::Fallita) return esito;
        if (aggiunta == Aggiunta::Saltata) continue;
        esito.aggiunti.append(e.nome);
        if (!o.silenzioso) {
            QString m = QStringLiteral("  adding: %1").arg(e.nome);
            if (o.verboso && !e.cartella) m += QStringLiteral(" (%1 bytes)").arg(fi.size());
            invia(o.messaggio, m);
        }
    }
    if (o.commento && !scriviCommento(z.get(), *o.commento, &esito)) return esito;
    scriviArchivio(std::move(z), archivio, o, &esito);
    // A source that failed says why (an archive held by another user...).
    if (esito.codice == kScritturaFallita)
        for (const auto& l : letture)
            if (!l->causa.isEmpty()) {
                esito.errore = l->causa;
                esito.erroreSistema = 0;
                break;
            }
    return esito;
}

QString percorsoDellArchivio(const QString& archivio, const OpzioniCreazione& o, QString* base) {
    *base = QDir::cleanPath(o.cartellaBase.trimmed().isEmpty()
                                ? QDir::currentPath()
                                : QFileInfo(o.cartellaBase.trimmed()).absoluteFilePath());
    return QFileInfo(QFileInfo(archivio).isRelative() ? *base + u'/' + archivio : archivio)
        .absoluteFilePath();
}

}  // namespace

EsitoCreazione Crea(const QString& archivio, const QStringList& specifiche, const OpzioniCreazione& o) {
    QString base;
    const QString percorsoArchivio = percorsoDellArchivio(archivio, o, &base);
    return creaDa(archivio, percorsoArchivio, elementiUnici(base, percorsoArchivio, specifiche, o), o);
}

EsitoCreazione CreaDaVoci(const QString& archivio, const QList<NuovaVoce>& voci, const OpzioniCreazione& o) {
    QString base;
    const QString percorsoArchivio = percorsoDellArchivio(archivio, o, &base);
    QSet<QString> visti;
    QList<Elemento> unici;
    for (const NuovaVoce& v : voci) {
        if (v.nome.isEmpty() || visti.contains(v.nome)) continue;
        if (!v.dati && QFileInfo(v.percorso).absoluteFilePath() == percorsoArchivio) continue;
        visti.insert(v.nome);
        unici.append({v.percorso, v.nome, false, v.sorgente, v.dati, v.data});
    }
    return creaDa(archivio, percorsoArchivio, unici, o);
}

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
                if (zip_delete(z.get(), zip_uint64_t(i)) == 0) {
                    esito.aggiunti.append(nome);
                    invia(messaggio, QStringLiteral("deleting: %1").arg(nome));
                }
                break;
            }
        }
    }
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
