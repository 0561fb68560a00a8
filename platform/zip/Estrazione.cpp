// Extraction: the entries weighed before anything is written, then each chosen, given its
// destination below the target folder, opened, copied through a file of its own and put in
// place.
#include "platform/os/CopiaFile.h"
#include "platform/os/PermessiDati.h"
#include "platform/zip/ZipInterno.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace zipx {

using namespace interno;

namespace {

// Creates the folders of `relativo` below `radice` (canonical), refusing to pass through a
// symbolic link or anything that is not a folder. Returns the canonical folder, or empty; when
// a folder could not be made, that folder in *mancata and the system's cause in *numero.
QString creaCartelleSicure(const QString& radice, const QString& relativo, QString* mancata = nullptr,
                           int* numero = nullptr) {
    QString corrente = radice;
    if (relativo.isEmpty()) return corrente;
    const QStringList parti = relativo.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : parti) {
        const QString prossimo = corrente + u'/' + p;
        QFileInfo fi(prossimo);
        if (fi.isSymLink()) return {};
        if (fi.exists()) {
            if (!fi.isDir()) return {};
        } else if (errno = 0; !os::CreaCartellaDati(prossimo)) {
            if (numero) *numero = errno != 0 ? errno : EIO;
            if (mancata) *mancata = prossimo;
            return {};
        }
        corrente = prossimo;
    }
    const QString canonico = QFileInfo(corrente).canonicalFilePath();
    if (canonico != radice && !canonico.startsWith(radice + u'/')) return {};
    return canonico;
}

// Turns CR LF into LF across the chunks of one entry.
class ConvertitoreFineRiga {
  public:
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

constexpr qint64 kSogliaRapporto = qint64(1) << 20;  // below this, any ratio is harmless

std::atomic<qint64> gEsaminate{0};  // VociEsaminate

// A sum of sizes that stops at the most a count holds instead of turning negative.
qint64 somma(qint64 a, qint64 b) {
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

QString mega(qint64 byte) {
    return QString::number(double(byte) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u',') +
           QStringLiteral(" MB");
}

// The name of an entry as the names asked for are compared with it.
QString chiaveNome(const QString& nome, const OpzioniEstrazione& o) {
    return o.distingueMaiuscole ? nome : nome.toCaseFolded();
}

// Weighs what the run would write, from the sizes the archive declares, before anything is
// written; empty when it may go on, else why it may not.
QString pesa(const Indice& indice, const std::vector<size_t>& daVedere, const QString& archivio,
             const QString& cartella, const QSet<QString>& richiesti, const OpzioniEstrazione& o) {
    qint64 totale = 0;
    for (const size_t i : daVedere) {
        const std::optional<Voce>& letta = indice[i];
        if (!letta || letta->cartella) continue;
        const Voce& v = *letta;
        if (!richiesti.isEmpty() && !richiesti.contains(chiaveNome(v.nome, o))) continue;
        if (v.dimensione > o.limiteVoce)
            return QStringLiteral(
                       "La voce '%1' dell'archivio '%2' occupa %3 (al massimo %4): archivio rifiutato, "
                       "nulla estratto")
                .arg(v.nome, archivio, mega(v.dimensione), mega(o.limiteVoce));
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
    if (!cartella.isEmpty()) {
        QString esistente = QFileInfo(cartella).absoluteFilePath();
        while (!QFileInfo(esistente).isDir() && QFileInfo(esistente).absolutePath() != esistente)
            esistente = QFileInfo(esistente).absolutePath();
        const QStorageInfo disco(esistente);
        const qint64 margine = qMax<qint64>(o.margineSpazio, 0);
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

// A file being extracted, given up: a saved one is never put in place, a temporary one is
// removed.
void scarta(QFileDevice& f) {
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
    const bool ok = f.flush() && f.error() == QFileDevice::NoError;
    f.close();
    if (!ok) QFile::remove(f.fileName());
    return ok;
}

// One run over the archive's entries: what its steps share (the problems met so far, the
// answers about existing files, the bytes extracted) and the result it builds.
class Estrazione {
  public:
    Estrazione(zip_t* z, const Indice& indice, const QString& archivio, const OpzioniEstrazione& o,
               const QString& radice, const QSet<QString>& richiesti)
        : z_(z),
          indice_(indice),
          archivio_(archivio),
          o_(o),
          radice_(radice),
          richiesti_(richiesti),
          sovrascriviTutti_(o.sovrascrivi) {}

    // Extracts (or checks) entry i; false when the run stops there.
    bool EstraiVoce(zip_uint64_t i);
    // The result of a run stopped.
    EsitoEstrazione& Esito() { return esito_; }
    // The result of a run gone through every entry.
    EsitoEstrazione Fine();

  private:
    bool scegli(zip_uint64_t i, Voce* v, QString* relativo);
    bool destinazione(const Voce& v, const QString& relativo, QString* percorso);
    bool sostituisce(const Voce& v, const QString& percorso, const QFileInfo& fi);
    FileVoce apriLettura(zip_uint64_t i, const Voce& v);
    std::unique_ptr<QFileDevice> apriScrittura(const Voce& v, const QString& percorso);
    enum class Copia { Fatta, Fallita, Fermata };
    Copia copia(zip_file_t* f, const Voce& v, QFileDevice* out, const QString& percorso);
    void concludi(const Voce& v, QFileDevice* out, const QString& percorso);

    // The first entry that could not be read, refused or written, and why: the run's cause.
    void problema(const QString& testo) {
        if (primoProblema_.isEmpty()) primoProblema_ = testo;
    }
    QString erroreScrittura(const QString& percorso, int numero, const QFileDevice& f) const {
        return QStringLiteral("impossibile scrivere il file '%1' (%2)")
            .arg(percorso, numero ? os::DescrizioneErroreSistema(numero) : f.errorString());
    }
    static QString erroreCartella(const QString& cartella, int numero) {
        return QStringLiteral("impossibile creare la cartella '%1' (%2)")
            .arg(cartella, os::DescrizioneErroreSistema(numero));
    }

    zip_t* const z_;
    const Indice& indice_;
    const QString archivio_;
    const OpzioniEstrazione& o_;
    const QString radice_;  // the canonical target folder; empty in a verification
    const QSet<QString> richiesti_;
    QSet<QString> trovati_;
    EsitoEstrazione esito_;
    QString primoProblema_;
    bool problemi_ = false;
    bool passwordRifiutata_ = false;
    bool sovrascriviTutti_ = false;
    bool nessunaSovrascrittura_ = false;
    qint64 totale_ = 0;
};

bool Estrazione::EstraiVoce(zip_uint64_t i) {
    Voce v;
    QString relativo;
    if (!scegli(i, &v, &relativo)) return true;
    if (o_.annulla && o_.annulla(v.nome)) {
        esito_.codice = kAnnullato;
        esito_.errore = QStringLiteral("Operazione annullata");
        return false;
    }
    QString percorso;
    if (!o_.soloVerifica && !destinazione(v, relativo, &percorso)) return true;
    const FileVoce f = apriLettura(i, v);
    if (!f) return true;
    std::unique_ptr<QFileDevice> out;
    if (!o_.soloVerifica) {
        out = apriScrittura(v, percorso);
        if (!out) return true;
    }
    invia(o_.messaggio,
          (o_.soloVerifica ? QStringLiteral("    testing: %1") : QStringLiteral("  inflating: %1"))
              .arg(o_.soloVerifica ? v.nome : percorso));
    switch (copia(f.get(), v, out.get(), percorso)) {
        case Copia::Fermata:
            return false;
        case Copia::Fallita:
            return true;
        case Copia::Fatta:
            break;
    }
    concludi(v, out.get(), percorso);
    return true;
}

EsitoEstrazione Estrazione::Fine() {
    if (!richiesti_.isEmpty() && trovati_.isEmpty()) {
        esito_.codice = kNessunaCorrispondenza;
        esito_.errore = QStringLiteral("Nessuna voce corrispondente nell'archivio");
    } else if (problemi_) {
        esito_.codice = kAvviso;
        esito_.errore = primoProblema_;
    }
    return esito_;
}

// Choosing: the entry is one of those asked for and its name stays below the target; a folder
// entry is made here. True with the entry's safe relative path when it is a file to extract.
bool Estrazione::scegli(zip_uint64_t i, Voce* v, QString* relativo) {
    if (i >= indice_.size() || !indice_[i]) {
        problemi_ = true;
        return false;
    }
    if (!richiesti_.isEmpty()) {
        const QString chiave = chiaveNome(indice_[i]->nome, o_);
        if (!richiesti_.contains(chiave)) return false;
        trovati_.insert(chiave);
    }
    *v = *indice_[i];
    *relativo = PercorsoSicuro(v->nome);
    if (v->collegamento || relativo->isEmpty()) {
        esito_.rifiutati.append(v->nome);
        invia(o_.messaggio, QStringLiteral("Voce rifiutata: %1").arg(v->nome));
        problema(QStringLiteral("la voce '%1' ha un nome che esce dalla cartella di destinazione")
                     .arg(QString(v->nome).replace(QChar(0), u'?')));
        problemi_ = true;
        return false;
    }
    if (o_.spaziInUnderscore) relativo->replace(u' ', u'_');
    if (v->cartella) {
        if (!o_.soloVerifica && o_.usaCartelle) {
            QString mancata;
            int numero = 0;
            if (creaCartelleSicure(radice_, *relativo, &mancata, &numero).isEmpty()) {
                esito_.rifiutati.append(v->nome);
                if (numero) problema(erroreCartella(mancata, numero));
                problemi_ = true;
            }
        }
        return false;
    }
    return true;
}

// The destination: the entry's folder made below the target, and an existing file replaced only
// when the overwrite decision says so. True with the path to write.
bool Estrazione::destinazione(const Voce& v, const QString& relativo, QString* percorso) {
    const int barra = relativo.lastIndexOf(u'/');
    const QString nomeFile = relativo.mid(barra + 1);
    const QString cartellaVoce = (o_.usaCartelle && barra >= 0) ? relativo.left(barra) : QString();
    QString mancata;
    int numero = 0;
    const QString padre = creaCartelleSicure(radice_, cartellaVoce, &mancata, &numero);
    if (padre.isEmpty()) {
        esito_.rifiutati.append(v.nome);
        if (numero) {
            const QString causa = erroreCartella(mancata, numero);
            problema(causa);
            invia(o_.messaggio, QStringLiteral("Voce rifiutata: %1 (%2)").arg(v.nome, causa));
        } else {
            invia(o_.messaggio, QStringLiteral("Voce rifiutata: %1").arg(v.nome));
        }
        problemi_ = true;
        return false;
    }
    *percorso = padre + u'/' + nomeFile;
    const QFileInfo fi(*percorso);
    if (fi.isDir() && !fi.isSymLink()) {
        esito_.saltati.append(v.nome);
        problemi_ = true;
        return false;
    }
    if (fi.exists() || fi.isSymLink()) {
        if (!sostituisce(v, *percorso, fi)) {
            esito_.saltati.append(v.nome);
            return false;
        }
        // A link in the file's place is removed, never followed (the save would write through
        // it to its target).
        if (fi.isSymLink() && !QFile::remove(*percorso)) {
            esito_.saltati.append(v.nome);
            problemi_ = true;
            return false;
        }
    }
    return true;
}

// The overwrite decision for a file already there: the options, else the caller's answer (whose
// "all" and "none" hold for the rest of the run).
bool Estrazione::sostituisce(const Voce& v, const QString& percorso, const QFileInfo& fi) {
    if (sovrascriviTutti_) return true;
    if (o_.soloPiuRecenti) return v.data.isValid() && v.data > fi.lastModified();
    if (nessunaSovrascrittura_ || !o_.chiediSovrascrittura) return false;
    switch (o_.chiediSovrascrittura(percorso)) {
        case Sovrascrittura::Si:
            return true;
        case Sovrascrittura::Tutti:
            sovrascriviTutti_ = true;
            return true;
        case Sovrascrittura::Nessuno:
            nessunaSovrascrittura_ = true;
            return false;
        case Sovrascrittura::No:
            break;
    }
    return false;
}

// Opening the entry, with the caller's password for an encrypted one (once refused, asked no
// more); null when it cannot be read.
FileVoce Estrazione::apriLettura(zip_uint64_t i, const Voce& v) {
    FileVoce f;
    if (v.cifrata) {
        std::optional<QByteArray> pwd;
        if (!passwordRifiutata_ && o_.password) pwd = o_.password(v.nome);
        if (!pwd) {
            passwordRifiutata_ = true;
            esito_.saltati.append(v.nome);
            invia(o_.messaggio, QStringLiteral("Voce cifrata saltata: %1").arg(v.nome));
            problema(QStringLiteral("la voce '%1' è cifrata con una password").arg(v.nome));
            problemi_ = esito_.voceIlleggibile = true;
            return nullptr;
        }
        f = apriVoce(z_, i, pwd->constData());
    } else {
        f = apriVoce(z_, i, nullptr);
    }
    if (!f) {
        esito_.saltati.append(v.nome);
        invia(o_.messaggio, QStringLiteral("Impossibile leggere la voce %1: %2")
                                .arg(v.nome, QString::fromUtf8(zip_strerror(z_))));
        problema(zip_error_code_zip(zip_get_error(z_)) == ZIP_ER_WRONGPASSWD
                     ? QStringLiteral("la voce '%1' è cifrata con un'altra password").arg(v.nome)
                     : QStringLiteral("impossibile leggere la voce '%1' (%2)")
                           .arg(v.nome, QString::fromUtf8(zip_strerror(z_))));
        problemi_ = esito_.voceIlleggibile = true;
    }
    return f;
}

// Opening the file the entry is written to: a new file in its place for a temporary one, else a
// file of its own that takes the name once written whole. Null when it cannot be opened.
std::unique_ptr<QFileDevice> Estrazione::apriScrittura(const Voce& v, const QString& percorso) {
    std::unique_ptr<QFileDevice> out;
    bool aperto = false;
    if (o_.temporanei) {
        QFile::remove(percorso);  // a link itself, never its target
        auto f = std::make_unique<QFile>(percorso);
        aperto = f->open(QIODevice::WriteOnly | QIODevice::NewOnly);
        out = std::move(f);
    } else {
        auto f = std::make_unique<QSaveFile>(percorso);
        aperto = f->open(QIODevice::WriteOnly);
        out = std::move(f);
    }
    if (!aperto) {
        const int numero = errno;
        esito_.saltati.append(v.nome);
        invia(o_.messaggio,
              QStringLiteral("Impossibile scrivere %1: %2")
                  .arg(percorso, numero ? os::DescrizioneErroreSistema(numero) : out->errorString()));
        problema(erroreScrittura(percorso, numero, *out));
        problemi_ = true;
        return nullptr;
    }
    // The mode of the folder's rule before the first byte, as every file written.
    ::fchmod(out->handle(), os::PermessiPer(QFileInfo(percorso).absolutePath()).file);
    return out;
}

// Copying the entry's bytes into the file (none in a verification), line ends converted in text;
// an entry that gives more than it declares, or more than the caps, stops the run.
Estrazione::Copia Estrazione::copia(zip_file_t* f, const Voce& v, QFileDevice* out, const QString& percorso) {
    ConvertitoreFineRiga conv;
    bool testo = true;
    bool primo = true;
    bool erroreVoce = false;
    char buf[65536];
    qint64 dellaVoce = 0;
    for (;;) {
        const zip_int64_t letti = zip_fread(f, buf, sizeof buf);
        if (letti < 0) {
            erroreVoce = esito_.voceIlleggibile = true;
            problema(zip_error_code_zip(zip_file_get_error(f)) == ZIP_ER_CRC
                         ? QStringLiteral("la voce '%1' è danneggiata (CRC errato)").arg(v.nome)
                         : QStringLiteral("la voce '%1' è danneggiata (%2)")
                               .arg(v.nome, QString::fromUtf8(zip_file_strerror(f))));
            break;
        }
        totale_ += letti;
        dellaVoce += letti;
        // An entry that gives more than it declared lies about its size.
        if (dellaVoce > v.dimensione || dellaVoce > o_.limiteVoce || totale_ > o_.limiteTotale) {
            if (out) scarta(*out);
            esito_.codice = kLimiteSuperato;
            esito_.errore = QStringLiteral(
                                "Estrazione interrotta: la voce '%1' dell'archivio '%2' supera la "
                                "dimensione dichiarata o i limiti dell'estrazione")
                                .arg(v.nome, archivio_);
            invia(o_.messaggio, esito_.errore);
            return Copia::Fermata;
        }
        QByteArray blocco(buf, int(letti));
        if (primo) {
            testo = !blocco.contains('\0');
            primo = false;
        }
        if (out) {
            const bool ultimo = letti == 0;
            if (o_.convertiFineRiga && testo) blocco = conv.converti(blocco, ultimo);
            if (!blocco.isEmpty() && out->write(blocco) != blocco.size()) {
                problema(erroreScrittura(percorso, errno, *out));
                erroreVoce = true;
                break;
            }
        }
        if (letti == 0) break;
    }
    // An entry that gives less than it declared is cut short.
    if (!erroreVoce && dellaVoce != v.dimensione) {
        erroreVoce = esito_.voceIlleggibile = true;
        problema(QStringLiteral("la voce '%1' è danneggiata (contiene %2 byte invece dei %3 dichiarati)")
                     .arg(v.nome)
                     .arg(dellaVoce)
                     .arg(v.dimensione));
    }
    if (!erroreVoce) return Copia::Fatta;
    if (out) scarta(*out);
    esito_.saltati.append(v.nome);
    invia(o_.messaggio,
          QStringLiteral("Errore nella voce %1: %2").arg(v.nome, QString::fromUtf8(zip_file_strerror(f))));
    problemi_ = true;
    return Copia::Fallita;
}

// Confirming: the file synced and put in place with the entry's time, and counted as written
// (the entry as checked, in a verification).
void Estrazione::concludi(const Voce& v, QFileDevice* out, const QString& percorso) {
    if (!out) {
        esito_.scritti.append(v.nome);
        return;
    }
    errno = 0;
    // A temporary file is still open here: its time is set and its writing begun on it.
    const bool temporaneo = qobject_cast<QSaveFile*>(out) == nullptr;
    if (temporaneo && out->flush()) {
        if (v.data.isValid()) out->setFileTime(v.data, QFileDevice::FileModificationTime);
        if (o_.avviaScrittura) ::sync_file_range(out->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (!conferma(*out)) {
        problema(erroreScrittura(percorso, errno, *out));
        esito_.saltati.append(v.nome);
        problemi_ = true;
        return;
    }
    if (!temporaneo && v.data.isValid()) {
        QFile scritto(percorso);
        if (scritto.open(QIODevice::ReadWrite))
            scritto.setFileTime(v.data, QFileDevice::FileModificationTime);
    }
    esito_.scritti.append(percorso);
    if (o_.scritto) o_.scritto(percorso);
}

// The target folder made (and read canonical) for a run that writes; empty when it cannot be,
// with the system's cause in *numero when it could not be made.
QString preparaCartella(const QString& cartella, int* numero) {
    errno = 0;
    if (!os::CreaCartellaDati(cartella)) {
        *numero = errno != 0 ? errno : EIO;
        return {};
    }
    const QString radice = QFileInfo(cartella).canonicalFilePath();
    return radice.isEmpty() || !QFileInfo(radice).isDir() ? QString() : radice;
}

}  // namespace

EsitoEstrazione Estrai(const QString& archivio, const QString& cartella, const OpzioniEstrazione& o) {
    return Lettore(archivio).Estrai(cartella, o);
}

qint64 VociEsaminate() {
    return gEsaminate;
}

namespace interno {

EsitoEstrazione estrai(zip_t* z, const Indice& indice, const QString& archivio, const QString& cartella,
                       const OpzioniEstrazione& o) {
    EsitoEstrazione esito;
    QSet<QString> richiesti;
    for (const QString& n : o.nomi) richiesti.insert(chiaveNome(n, o));
    // The entries the run goes over: those asked for by index, in the archive's order, or all.
    std::vector<size_t> daVedere;
    if (o.indici.isEmpty()) {
        daVedere.resize(indice.size());
        std::iota(daVedere.begin(), daVedere.end(), size_t(0));
    } else {
        for (const qint64 i : o.indici)
            if (i >= 0 && quint64(i) < indice.size()) daVedere.push_back(size_t(i));
        std::sort(daVedere.begin(), daVedere.end());
        daVedere.erase(std::unique(daVedere.begin(), daVedere.end()), daVedere.end());
        if (daVedere.empty()) {
            esito.codice = kNessunaCorrispondenza;
            esito.errore = QStringLiteral("Nessuna voce corrispondente nell'archivio");
            return esito;
        }
    }
    gEsaminate += qint64(daVedere.size());
    if (const QString rifiuto =
            pesa(indice, daVedere, archivio, o.soloVerifica ? QString() : cartella, richiesti, o);
        !rifiuto.isEmpty()) {
        esito.codice = kLimiteSuperato;
        esito.errore = rifiuto;
        invia(o.messaggio, rifiuto);
        return esito;
    }
    QString radice;
    if (!o.soloVerifica) {
        int numero = 0;
        radice = preparaCartella(cartella, &numero);
        if (radice.isEmpty()) {
            esito.codice = kScritturaFallita;
            esito.errore = numero ? QStringLiteral("Impossibile creare la cartella %1: %2")
                                        .arg(cartella, os::DescrizioneErroreSistema(numero))
                                  : QStringLiteral("Impossibile creare la cartella %1").arg(cartella);
            invia(o.messaggio, esito.errore);
            return esito;
        }
    }
    Estrazione corsa(z, indice, archivio, o, radice, richiesti);
    for (const size_t i : daVedere)
        if (!corsa.EstraiVoce(zip_uint64_t(i))) return corsa.Esito();
    return corsa.Fine();
}

}  // namespace interno

}  // namespace zipx
