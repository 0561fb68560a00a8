#include "maintenance/copie/CopiaSicurezza.h"

#include "archive/NomiDiLavoro.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/qdVersioni.h"
#include "company/mFileAzienda.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/VociCopia.h"
#include "platform/db/Database.h"
#include "platform/db/LetturaCifrata.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace CopiaSicurezza {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kRiprovaDocumento = QStringLiteral(
    "Se si desidera ritentare il backup selezionare RIPROVA, per ignorare il backup del documento "
    "selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
    "l'operazione di copia di sicurezza.");

class Raccolta;

}  // namespace

// One backup run, passed to its steps: nothing of a run lives outside it.
struct Corsa {
    // Where the copies wait for the package (ends with "/"): the staging folder, beside the package.
    QString preparazione;
    // The item being gathered, while its files are taken; none between items.
    Raccolta* raccolta = nullptr;
};

namespace {

// The backup under way on this workstation's program: a second one is refused while it runs.
std::atomic<const Corsa*> g_inCorso{nullptr};

// Where the copies wait (ends with "/"): the run's staging folder; outside a backup, the private
// temporary folder.
QString temporanea(const Corsa* corsa) {
    return corsa && !corsa->preparazione.isEmpty() ? corsa->preparazione : os::CartellaTemporanea();
}

// The staging folder of one backup, beside the package it becomes: on the destination's disk,
// which the user chose and must hold the package anyway (a temporary folder in memory may be
// far smaller than a studio). Only this user may read it, and it goes with everything in it
// however the backup ends; one a kill left is swept by the next backup there once the backup
// that made it is gone (ArchivioCompresso::LasciatoDaRimuovere).
class Preparazione {
  public:
    explicit Preparazione(const QString& pacchetto) {
        const QFileInfo fp(pacchetto);
        for (const QFileInfo& f : QDir(fp.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            NomiDiLavoro::LavoroCopia tipo{};
            if (NomiDiLavoro::PacchettoDi(f.absoluteFilePath(), &tipo) == fp.absoluteFilePath() &&
                tipo == NomiDiLavoro::LavoroCopia::Preparazione && !f.isSymLink() &&
                ArchivioCompresso::LasciatoDaRimuovere(f))
                QDir(f.filePath()).removeRecursively();
        }
        // The backup's work is marked beside its package, naming its staging folder before it is
        // made: another backup into the folder leaves it while this one runs.
        segnoLavoro_ = std::make_unique<os::Lavoro>(pacchetto);
        // Unmarked (its mark not written, or no thread to renew it), the backup does not begin.
        if (!segnoLavoro_->Messo()) {
            causa_ = segnoLavoro_->Errore();
            return;
        }
        for (int tentativi = 0; tentativi < 16 && cartella_.isEmpty(); ++tentativi) {
            const QString c =
                NomiDiLavoro::NomeLavoroCopia(pacchetto, NomiDiLavoro::LavoroCopia::Preparazione);
            segnoLavoro_->Annota(c);
            errno = 0;
            if (::mkdir(QFile::encodeName(c).constData(), 0700) == 0)
                cartella_ = c + u'/';
            else if (errno != EEXIST)
                break;
        }
        if (cartella_.isEmpty()) causa_ = os::DescrizioneErroreSistema(errno);
    }
    ~Preparazione() {
        if (!cartella_.isEmpty()) QDir(cartella_).removeRecursively();
    }
    Preparazione(const Preparazione&) = delete;
    Preparazione& operator=(const Preparazione&) = delete;
    const QString& Cartella() const { return cartella_; }
    // Why there is no staging folder.
    const QString& Causa() const { return causa_; }

  private:
    std::unique_ptr<os::Lavoro> segnoLavoro_;
    QString cartella_;
    QString causa_;
};

// The copies of a company's archives that the engine alone can take wait in a folder of the
// company's own inside it.
const QString kCopieAziende = QStringLiteral("CopiaSicurezza/");

QString copieAzienda(const Corsa* corsa, const QString& codice) {
    return temporanea(corsa) + kCopieAziende + VociCopia::ChiaveDitta(codice) + u'/';
}

// The start of the names of the company's copies in their folder, as the package holds them.
QString prefissoCopie(const Corsa* corsa, const QString& codice) {
    return copieAzienda(corsa, codice) + VociCopia::PrefissoDitta(VociCopia::ChiaveDitta(codice));
}

// True unless the backup was stopped through annullamento.
bool continua(Annullamento* annullamento) {
    return !annullamento || annullamento->Continua();
}

void attesa(const QString& testo, bool annullabile) {
    // The tall window keeps the bar and "Annulla" while the copies may be stopped.
    if (servizi::FinestraAttesa* a = servizi::Attesa()) a->Msg(testo, annullabile, 2);
    QCoreApplication::processEvents();
}

QString conBarra(const QString& cartella) {
    return cartella.endsWith(u'/') ? cartella : cartella + u'/';
}

// The plain files of a folder (no subfolders, no hidden files, no journal files), found in
// any case; empty when the folder is missing.
QStringList fileDi(const QString& cartella) {
    QStringList nomi;
    const QString reale = os::PercorsoReale(cartella);
    if (reale.isEmpty() || !QFileInfo(reale).isDir()) return nomi;
    for (const QString& n : os::ElencoFile(conBarra(reale) + QStringLiteral("*.*"), os::attrNormale))
        if (!VociCopia::FileGiornale(n) && !mFileAzienda::FileDiLavoro(n)) nomi << n;
    return nomi;
}

// Copies every plain file of the folder to prefisso + name, with the prompt of the kind.
int copiaCartella(const QString& cartella, const QString& prefisso, const QString& tipo, const QString& nome,
                  Annullamento* annullamento, Corsa* corsa) {
    const QString reale = conBarra(os::PercorsoReale(cartella));
    for (const QString& f : fileDi(cartella))
        if (ErroreCopiaSicurezza(tipo, nome, reale + f, prefisso + f, annullamento, corsa) == vb::vbAbort)
            return vb::vbAbort;
    return vb::vbOK;
}

// The folders of a company's fiscal-year documents (documenti: the company folder followed by
// "Documenti", as their names begin) with the start of their entries' names after prefisso.
QList<QPair<QString, QString>> cartelleEsercizi(const QString& documenti, const QString& prefisso) {
    QList<QPair<QString, QString>> r;
    const int barra = documenti.lastIndexOf(u'/');
    const QString cartella = os::PercorsoReale(documenti.left(barra + 1));
    const QString inizio = documenti.mid(barra + 1);
    if (cartella.isEmpty()) return r;
    for (const QString& d : os::ElencoFile(cartella + inizio + u'*', os::attrCartella)) {
        if (!QFileInfo(cartella + d).isDir()) continue;
        r.append({cartella + d + u'/', prefisso + u'{' + d.mid(inizio.size()) + u'}'});
    }
    return r;
}

// A file that the engine may hold as an archive: only those are copied with its backup.
bool nomeArchivio(const QString& percorso) {
    return percorso.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
}

// One copy, with the archive engine for an archive and byte for byte for anything else; the
// cause of a failure in *causa: a full disk named with its figures, else the copy's own.
bool copia(const QString& origine, const QString& destinazione, QString* causa) {
    const auto fallita = [&](const QString& propria) {
        *causa = os::CausaSpazio(QFileInfo(destinazione).absolutePath(), QFileInfo(origine).size());
        if (causa->isEmpty()) *causa = propria;
        return false;
    };
    // The folder of the company's copies is made by its first copy.
    if (!QDir().mkpath(QFileInfo(destinazione).absolutePath())) {
        const int numero = errno;
        return fallita(
            QStringLiteral("Impossibile creare la cartella temporanea '%1': %2.")
                .arg(QFileInfo(destinazione).absolutePath(), os::DescrizioneErroreSistema(numero)));
    }
    if (nomeArchivio(origine)) {
        try {
            // The copy waits in the temporary folder for the package, which is synced whole.
            db::CopiaArchivio(origine, destinazione, os::PasswordArchivi(), true);
            // The copy keeps the time the archive was last changed.
            QFile f(destinazione);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(QFileInfo(origine).lastModified(), QFileDevice::FileModificationTime);
            return true;
        } catch (const vb::Errore& e) {
            // A file that does not open as an archive is copied as it is; any other failure
            // (held by another workstation past the wait, a full disk) goes to the prompt.
            if (e.Number() != 3343) return fallita(e.Description());
        }
    }
    QString errore;
    return os::CopiaFile(origine, destinazione, &errore) || fallita(errore);
}

// The entries of the item being gathered, under their names: the package reads each when it is
// written, a file where it is, an archive under the engine's lock (ArchivioSottoBlocco), and a
// copy in the staging folder only for an archive that the engine alone can take. A later file
// of the same name takes the place of the earlier, as its copy would have.
class Raccolta {
  public:
    void Aggiungi(const zipx::NuovaVoce& v) {
        const auto it = indice_.constFind(v.nome);
        if (it != indice_.constEnd()) {
            voci_[*it] = v;
            return;
        }
        indice_.insert(v.nome, voci_.size());
        voci_.append(v);
    }
    // The first of its entries the restore would refuse, named by its files: one whose name is too
    // long (VociCopia::VoceTroppoLunga), two it would take for one (VociCopia::NomiSenzaMaiuscole).
    // The sentence, after "contains", with what to do; empty when the restore takes them all.
    QString Rifiuto() const {
        VociCopia::NomiSenzaMaiuscole nomi;
        for (const zipx::NuovaVoce& v : voci_) {
            const QString file = v.percorso.isEmpty() ? v.nome : v.percorso;
            if (const QString lunga = VociCopia::VoceTroppoLunga(v.nome, file); !lunga.isEmpty())
                return lunga + QStringLiteral(
                                   ", che il ripristino non potrebbe rimettere. Rinominarlo e ripetere "
                                   "la copia.");
            if (const QString d = nomi.Aggiungi(v.nome, file); !d.isEmpty())
                return d + QStringLiteral(
                               ", che il ripristino non potrebbe rimettere entrambe. Rinominarne una e "
                               "ripetere la copia.");
        }
        return {};
    }
    // In the order of the names, as a folder of copies lists them.
    QList<zipx::NuovaVoce> Voci() const {
        QList<zipx::NuovaVoce> r = voci_;
        std::sort(r.begin(), r.end(), [](const zipx::NuovaVoce& a, const zipx::NuovaVoce& b) {
            const int c = a.nome.compare(b.nome, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a.nome < b.nome;
        });
        return r;
    }

  private:
    QList<zipx::NuovaVoce> voci_;
    QHash<QString, qsizetype> indice_;
};

// The item the run gathers while this lives (Corsa::raccolta).
class RaccoltaInCorso {
  public:
    explicit RaccoltaInCorso(Corsa& corsa) : corsa_(corsa) { corsa_.raccolta = &raccolta; }
    ~RaccoltaInCorso() { corsa_.raccolta = nullptr; }
    RaccoltaInCorso(const RaccoltaInCorso&) = delete;
    RaccoltaInCorso& operator=(const RaccoltaInCorso&) = delete;
    Raccolta raccolta;

  private:
    Corsa& corsa_;
};

// An archive read into the package as its encrypted file, under the engine's shared lock held
// while the package reads it: no copy is written and no key derived. An archive that can no
// longer be read so (a journal left by a writer that stopped, a write-ahead log) is copied
// through the engine into the staging folder, under the name its copy has there, and read from
// that copy, which goes once read.
class ArchivioSottoBlocco : public zipx::Sorgente {
  public:
    ArchivioSottoBlocco(const QString& origine, const QString& copia)
        : origine_(origine), copia_(copia), lettura_(origine) {}
    bool Apri(QString* errore) override {
        posizione_ = 0;
        vb::Errore occupato(0, {});
        switch (lettura_.Apri(&occupato)) {
            case db::LetturaCifrata::Esito::Aperta:
                return true;
            case db::LetturaCifrata::Esito::Occupata:
                *errore = occupato.Description();
                return false;
            case db::LetturaCifrata::Esito::DaMotore:
                break;
        }
        if (!copia(origine_, copia_, errore)) return false;
        copiata_.setFileName(copia_);
        if (!copiata_.open(QIODevice::ReadOnly)) {
            *errore =
                QStringLiteral("Impossibile leggere il file '%1': %2.").arg(copia_, copiata_.errorString());
            return false;
        }
        return true;
    }
    qint64 Leggi(char* dati, qint64 n, QString* errore) override {
        if (copiata_.isOpen()) {
            const qint64 letti = copiata_.read(dati, n);
            if (letti < 0)
                *errore = QStringLiteral("Impossibile leggere il file '%1': %2.")
                              .arg(copia_, copiata_.errorString());
            return letti;
        }
        const int quanti = int(std::min<qint64>({n, lettura_.Dimensione() - posizione_, qint64(1) << 20}));
        if (quanti <= 0) return 0;
        if (!lettura_.Leggi(dati, quanti, posizione_)) {
            *errore = QStringLiteral("Impossibile leggere l'archivio '%1'.").arg(origine_);
            return -1;
        }
        posizione_ += quanti;
        return quanti;
    }
    void Chiudi() override {
        lettura_.Chiudi();
        if (copiata_.isOpen()) {
            copiata_.close();
            QFile::remove(copia_);
        }
    }

  private:
    const QString origine_, copia_;
    db::LetturaCifrata lettura_;
    QFile copiata_;
    qint64 posizione_ = 0;
};

// One file taken for the item being gathered, under the name of destinazione (a path in the
// staging folder, where a copy of it would go): a plain file must open for reading, and is read
// where it is when the package is written; an archive must be had under the engine's lock (its
// lock is taken again while the package reads it), or else is copied through the engine as the
// copy routine copies it; semplice takes any file as a plain one (an attachment). The cause of a
// failure in *causa.
bool prendi(Raccolta& raccolta, const QString& origine, const QString& destinazione, QString* causa,
            bool semplice = false) {
    const QString nome = QFileInfo(destinazione).fileName();
    if (!semplice && nomeArchivio(origine)) {
        db::LetturaCifrata lettura(origine);
        vb::Errore occupato(0, {});
        const db::LetturaCifrata::Esito esito = lettura.Apri(&occupato);
        lettura.Chiudi();
        if (esito == db::LetturaCifrata::Esito::Occupata) {
            *causa = occupato.Description();
            return false;
        }
        if (esito == db::LetturaCifrata::Esito::Aperta) {
            raccolta.Aggiungi(
                {nome, origine, std::make_shared<ArchivioSottoBlocco>(origine, destinazione), {}, {}});
            return true;
        }
        if (!copia(origine, destinazione, causa)) return false;
        raccolta.Aggiungi({nome, destinazione, {}, {}, {}});
        return true;
    }
    const int fd = ::open(QFile::encodeName(origine).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int numero = fd < 0 ? errno : 0;
    struct stat st {};
    if (fd >= 0) {
        if (::fstat(fd, &st) != 0)
            numero = errno;
        else if (!S_ISREG(st.st_mode))
            numero = EISDIR;
        ::close(fd);
    }
    if (numero != 0) {
        *causa = QStringLiteral("Impossibile leggere il file '%1': %2.")
                     .arg(origine, os::DescrizioneErroreSistema(numero));
        return false;
    }
    raccolta.Aggiungi({nome, origine, {}, {}, {}});
    return true;
}

void interrotta(const QString& causa) {
    QString testo = QStringLiteral("Copia di sicurezza interrotta!");
    if (!causa.isEmpty()) testo = causa + kCRLF + kCRLF + testo;
    vb::MsgBox(testo, vb::vbExclamation, QStringLiteral("Fine"));
}

// The destination must be a complete path of an existing folder that takes a new file: what
// cannot hold the package stops the backup before anything is copied.
QString controllaDestinazione(const QString& destinazione) {
    const QString d = os::NormalizzaPercorso(destinazione.trimmed());
    if (d.isEmpty() || QDir::isRelativePath(d))
        return QStringLiteral("La cartella destinazione '%1' non è un percorso completo.").arg(destinazione);
    if (!QFileInfo(d).isDir())
        return QStringLiteral("La cartella destinazione '%1' non esiste.").arg(destinazione);
    QTemporaryFile prova(conBarra(d) + QStringLiteral("Corvane-XXXXXX.tmp"));
    errno = 0;
    if (!prova.open()) {
        const int numero = errno;
        return QStringLiteral("Impossibile scrivere nella cartella destinazione '%1': %2.")
            .arg(destinazione, numero != 0 ? os::DescrizioneErroreSistema(numero) : prova.errorString());
    }
    return {};
}

// Each ticked company's entries are found by K; two companies with one K would mix their
// files, and a code without letters or digits gives no K at all.
QString controllaChiavi(const QList<RigaAzienda>& elenco) {
    QHash<QString, QString> codici;
    for (const RigaAzienda& r : elenco) {
        if (!r.Selezionata) continue;
        const QString k = VociCopia::ChiaveDitta(r.Codice);
        if (k.isEmpty())
            return QStringLiteral(
                       "Il codice dell'azienda '%1' non contiene lettere o cifre: l'azienda non può "
                       "essere inclusa nella copia di sicurezza.")
                .arg(r.Codice);
        if (codici.contains(k))
            return QStringLiteral(
                       "Le aziende '%1' e '%2' non possono essere incluse nella stessa copia di "
                       "sicurezza: i loro codici si distinguono solo per caratteri diversi da lettere "
                       "e cifre. Eseguire la copia di una delle due alla volta.")
                .arg(codici.value(k), r.Codice);
        codici.insert(k, r.Codice);
    }
    return {};
}

// The archive files of the company.
QStringList archiviAzienda(const RigaAzienda& r) {
    const QString reale = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + r.Codice + u'/');
    QStringList percorsi;
    if (reale.isEmpty()) return percorsi;
    for (const QString& f : os::ElencoFile(conBarra(reale) + QStringLiteral("*.MDB"), os::attrNormale))
        percorsi << conBarra(reale) + f;
    return percorsi;
}

// The company's archive files: OK, Ignore (the company is left out) or Abort.
int copiaArchiviAzienda(const RigaAzienda& r, const QString& prefisso, Annullamento& annullamento,
                        Corsa& corsa) {
    for (const QString& a : archiviAzienda(r)) {
        const int esito = ErroreCopiaSicurezza(kAzienda, r.Codice, a, prefisso + QFileInfo(a).fileName(),
                                               &annullamento, &corsa);
        if (esito != vb::vbOK) return esito;
    }
    return vb::vbOK;
}

// One company's item: its name file, attachments, years' documents, notes texts and archives
// taken, then the item added: OK, Ignore (left out) or Abort, with the cause of a failure that
// no prompt covers in *causa.
int copiaAzienda(ArchivioCompresso& archivio, const RigaAzienda& r, Annullamento& annullamento, Corsa& corsa,
                 QString* causa) {
    const QString f = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + r.Codice + u'/';
    const QString p = prefissoCopie(&corsa, r.Codice);
    const QString chiave = VociCopia::PrefissoDitta(VociCopia::ChiaveDitta(r.Codice));
    attesa(QStringLiteral("Attendere prego, copia di sicurezza dell'azienda ") + r.Codice +
               QStringLiteral(" in corso..."),
           annullamento.Annullabile());
    if (os::PercorsoReale(f).isEmpty()) {
        *causa = QStringLiteral("La cartella dell'azienda %1 non esiste: '%2'.").arg(r.Codice, f);
        return vb::vbAbort;
    }
    RaccoltaInCorso voci(corsa);
    // The name file is written into the package from memory.
    voci.raccolta.Aggiungi({chiave + VociCopia::kRagioneSociale,
                            {},
                            {},
                            VociCopia::TestoRagioneSociale(r.Nome),
                            QDateTime::currentDateTime()});
    const QString allegati = conBarra(os::PercorsoReale(f + QStringLiteral("Allegati")));
    for (const QString& a : fileDi(f + QStringLiteral("Allegati"))) {
        if (!annullamento.Continua()) return vb::vbAbort;
        if (!prendi(voci.raccolta, allegati + a, p + VociCopia::kAllegati + a, causa, true))
            return vb::vbAbort;
    }
    if (CopiaDocumentiEsercizi(f + QStringLiteral("Documenti"), p, r.Codice, &annullamento, &corsa) ==
        vb::vbAbort)
        return vb::vbAbort;
    if (CopiaNoteAzienda(f, p, &annullamento, &corsa) == vb::vbAbort) return vb::vbAbort;
    const int archivi = copiaArchiviAzienda(r, p, annullamento, corsa);
    if (archivi != vb::vbOK) return archivi;
    if (const QString rifiuto = voci.raccolta.Rifiuto(); !rifiuto.isEmpty()) {
        *causa = QStringLiteral(
                     "L'azienda %1 non può essere inclusa nella copia di sicurezza: la sua cartella "
                     "contiene %2")
                     .arg(r.Codice, rifiuto);
        return vb::vbAbort;
    }
    if (!archivio.AggiungiVoci(
            chiave + QStringLiteral("*.*"),
            QStringLiteral("Azienda ") + r.Codice + u' ' + r.Nome + QStringLiteral(" (tutti gli esercizi)"),
            r.Codice, voci.raccolta.Voci())) {
        *causa = archivio.Errore();
        return vb::vbAbort;
    }
    return vb::vbOK;
}

}  // namespace

QString CartellaPreparazione() {
    const Corsa* corsa = g_inCorso.load();
    return corsa ? corsa->preparazione : QString();
}

QString TestoErrore(const QString& tipo, const QString& nome, const QString& causa) {
    // A known cause is said; only an unknown one gets the hint of another user.
    const auto perche = [&](const char* suggerimento) {
        if (causa.isEmpty()) return QString::fromUtf8(suggerimento);
        QString c = causa.trimmed();
        while (c.endsWith(u'.')) c.chop(1);
        return QStringLiteral(": ") + c + u'.';
    };
    if (tipo == kAzienda)
        return QStringLiteral("Errore durante il backup dell'azienda ") + nome +
               perche(
                   ": se si lavora in ambiente di rete verificare che nessun altro utente utilizzi "
                   "l'azienda specificata.") +
               kCRLF + kCRLF +
               QStringLiteral(
                   "Se si desidera ritentare il backup selezionare RIPROVA, per ignorare il backup "
                   "dell'azienda ") +
               nome +
               QStringLiteral(
                   " selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
                   "l'operazione di copia di sicurezza.");
    QString oggetto;
    if (tipo == kDocumentiEsercizio)
        oggetto = QStringLiteral("un documento dell'azienda ") + nome;
    else if (tipo == kNotaIntegrativaPersonalizzata)
        oggetto = QStringLiteral("un testo della nota integrativa dell'azienda ") + nome;
    else if (tipo == kNotaIntegrativa)
        oggetto = QStringLiteral("un testo della nota integrativa standard");
    else
        oggetto = QStringLiteral("un documento standard");
    return QStringLiteral("Errore durante il backup di ") + oggetto +
           perche(
               ": se si lavora in ambiente di rete verificare che nessun altro utente utilizzi il "
               "documento specificato.") +
           kCRLF + kCRLF + kRiprovaDocumento;
}

int ErroreCopiaSicurezza(const QString& tipo, const QString& nome, const QString& origine,
                         const QString& destinazione, Annullamento* annullamento, Corsa* corsa) {
    if (!continua(annullamento)) return vb::vbAbort;
    for (;;) {
        QString causa;
        bool fatta = false;
        try {
            // A fault of a test there fails this copy.
            vb::PassoPerProve(QStringLiteral("copia di ") + origine);
            fatta = corsa && corsa->raccolta ? prendi(*corsa->raccolta, origine, destinazione, &causa)
                                             : copia(origine, destinazione, &causa);
        } catch (const vb::Errore& e) {
            causa = e.Description();
        }
        if (fatta) return vb::vbOK;
        const int risposta =
            vb::MsgBox(TestoErrore(tipo, nome, causa), vb::vbAbortRetryIgnore | vb::vbExclamation,
                       QStringLiteral("Avvertimento"));
        if (risposta == vb::vbAbort || risposta == vb::vbIgnore) return risposta;
        if (risposta != vb::vbRetry) return vb::vbAbort;  // a closed box stops, as Abort
    }
}

int CopiaDocumentiStandard(Annullamento* annullamento, Corsa* corsa) {
    return copiaCartella(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti),
                         temporanea(corsa) + VociCopia::kDocumenti, kDocumenti, QString(), annullamento,
                         corsa);
}

int CopiaNoteStandard(Annullamento* annullamento, Corsa* corsa) {
    return copiaCartella(TabellaPercorsi::Voce(TabellaPercorsi::kTestiNotaStandard),
                         temporanea(corsa) + VociCopia::kDocumenti + VociCopia::kNI, kNotaIntegrativa,
                         QString(), annullamento, corsa);
}

int CopiaNoteAzienda(const QString& cartellaAzienda, const QString& prefisso, Annullamento* annullamento,
                     Corsa* corsa) {
    // The code the prompt names is the company folder's name.
    const QString codice =
        QFileInfo(cartellaAzienda.endsWith(u'/') ? cartellaAzienda.chopped(1) : cartellaAzienda).fileName();
    return copiaCartella(conBarra(cartellaAzienda) + QStringLiteral("NI/"), prefisso + VociCopia::kNI,
                         kNotaIntegrativaPersonalizzata, codice, annullamento, corsa);
}

int CopiaDocumentiEsercizi(const QString& documenti, const QString& prefisso, const QString& codice,
                           Annullamento* annullamento, Corsa* corsa) {
    for (const auto& [cartella, inizio] : cartelleEsercizi(documenti, prefisso))
        if (copiaCartella(cartella, inizio, kDocumentiEsercizio, codice, annullamento, corsa) == vb::vbAbort)
            return vb::vbAbort;
    return vb::vbOK;
}

bool EseguiCopiaSicurezza(const QString& titolo, const QString& destinazione, const QString& note,
                          bool aziende, bool documenti, const QList<RigaAzienda>& elenco,
                          QWidget* proprietario) {
    QString causa = controllaDestinazione(destinazione);
    if (causa.isEmpty() && aziende) causa = controllaChiavi(elenco);
    if (!causa.isEmpty()) {
        interrotta(causa);
        return false;
    }

    ArchivioCompresso archivio;
    archivio.setApplicazione(QStringLiteral("Corvane"));
    archivio.setDescrizioneApplicazione(QStringLiteral("Corvane e nota integrativa (") +
                                        qdVersioni::VersioneProgramma() + u')');
    archivio.setTitoloArchivio(titolo);
    archivio.setVersioneDati(mDatabase::VersioneArchivi.isEmpty() ? QStringLiteral("1.0.0")
                                                                  : mDatabase::VersioneArchivi);
    archivio.setCartellaLavoro(os::NormalizzaPercorso(destinazione.trimmed()));
    QString nota = note;
    archivio.setNoteArchivio(nota.replace(kCRLF, QStringLiteral("; ")).replace(u'\n', QStringLiteral("; ")));
    if (proprietario) archivio.setFinestraPadre(proprietario);
    archivio.Prepara(0);
    // One backup at a time: a second one (started from the first one's progress) is refused.
    Corsa corsa;
    const Corsa* nessuna = nullptr;
    if (!g_inCorso.compare_exchange_strong(nessuna, &corsa)) {
        vb::MsgBox(QStringLiteral("È già in corso una copia di sicurezza: la nuova copia non viene eseguita. "
                                  "Attendere che termini e riprovare."),
                   vb::vbExclamation, QStringLiteral("Copia di sicurezza"));
        return false;
    }
    const std::unique_ptr<Corsa, void (*)(Corsa*)> finita(&corsa, [](Corsa*) { g_inCorso = nullptr; });
    const Preparazione preparazione(archivio.PercorsoPacchetto());
    if (preparazione.Cartella().isEmpty()) {
        interrotta(QStringLiteral("Impossibile creare la cartella di preparazione della copia in '%1': %2.")
                       .arg(destinazione, preparazione.Causa()));
        return false;
    }
    corsa.preparazione = preparazione.Cartella();
    servizi::FinestraAttesa* finestra = servizi::Attesa();
    if (finestra) finestra->Mostra(proprietario);
    // The copies may be stopped from the wait window (the package too, below).
    Annullamento annullamento(finestra ? finestra->Annullabile(proprietario, QString()) : nullptr);
    auto fine = [&](bool riuscita, const QString& motivo) {
        if (finestra) finestra->Scarica();
        if (!riuscita)
            interrotta(
                annullamento.Chiesto()
                    ? QStringLiteral("Copia di sicurezza '%1' annullata: la copia non è stata scritta.")
                          .arg(archivio.PercorsoPacchetto())
                    : motivo);
        return riuscita;
    };

    if (documenti) {
        attesa(QStringLiteral("Attendere prego, copia di sicurezza dei documenti standard in corso..."),
               annullamento.Annullabile());
        RaccoltaInCorso voci(corsa);
        if (CopiaDocumentiStandard(&annullamento, &corsa) == vb::vbAbort ||
            CopiaNoteStandard(&annullamento, &corsa) == vb::vbAbort)
            return fine(false, QString());
        if (const QString rifiuto = voci.raccolta.Rifiuto(); !rifiuto.isEmpty())
            return fine(false,
                        QStringLiteral("I documenti standard non possono essere inclusi nella copia di "
                                       "sicurezza: la loro cartella contiene %1")
                            .arg(rifiuto));
        if (!archivio.AggiungiVoci(VociCopia::kDocumenti + QStringLiteral("*.*"),
                                   QStringLiteral("Documenti standard"), QString(), voci.raccolta.Voci()))
            return fine(false, archivio.Errore());
    }
    if (aziende) {
        QList<const RigaAzienda*> scelte;
        for (const RigaAzienda& r : elenco)
            if (r.Selezionata) scelte << &r;
        // No key is derived ahead: an archive is read as its encrypted file.
        for (qsizetype i = 0; i < scelte.size(); ++i) {
            annullamento.Percento(int(i * 100 / scelte.size()));
            if (!annullamento.Continua()) return fine(false, QString());
            causa.clear();
            if (copiaAzienda(archivio, *scelte[i], annullamento, corsa, &causa) == vb::vbAbort)
                return fine(false, causa);
        }
    }
    const QString scrittura = QStringLiteral("Attendere prego, compattazione in corso...");
    attesa(scrittura, false);
    // The package is the long part of a large backup: its progress is shown, and "Annulla"
    // stops it with no package written.
    if (finestra) archivio.setAvanzamento(finestra->Annullabile(proprietario, scrittura));
    vb::PassoPerProve(QStringLiteral("pacchetto"));
    if (!archivio.CreaArchivio()) return fine(false, archivio.Errore());
    return fine(true, QString());
}

}  // namespace CopiaSicurezza
