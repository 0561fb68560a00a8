#include "maintenance/copie/CopiaSicurezza.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/qdVersioni.h"
#include "company/mFileAzienda.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/VociCopia.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/LavoroAvanti.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace CopiaSicurezza {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kRiprovaDocumento = QStringLiteral(
    "Se si desidera ritentare il backup selezionare RIPROVA, per ignorare il backup del documento "
    "selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
    "l'operazione di copia di sicurezza.");

// Where the copies wait for the package (ends with "/"): the staging folder of the backup
// under way, beside its package; outside a backup, the private temporary folder.
QString g_preparazione;

QString temporanea() {
    return g_preparazione.isEmpty() ? os::CartellaTemporanea() : g_preparazione;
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
        const QRegularExpression lasciata(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(fp.fileName()) + QStringLiteral("\\.[0-9a-f]{8}\\.preparazione")));
        for (const QFileInfo& f : QDir(fp.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (lasciata.match(f.fileName()).hasMatch() && !f.isSymLink() &&
                ArchivioCompresso::LasciatoDaRimuovere(f))
                QDir(f.filePath()).removeRecursively();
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
                pacchetto + QStringLiteral(".%1.preparazione")
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            segnoLavoro_->Annota(c);
            errno = 0;
            if (::mkdir(QFile::encodeName(c).constData(), 0700) == 0)
                cartella_ = c + u'/';
            else if (errno != EEXIST)
                break;
        }
        if (cartella_.isEmpty()) causa_ = os::DescrizioneErroreSistema(errno);
        g_preparazione = cartella_;
    }
    ~Preparazione() {
        g_preparazione.clear();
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

// Each company's copies wait in a folder of their own inside it, so that adding a company to
// the package reads its own copies only, however many companies came before.
const QString kCopieAziende = QStringLiteral("CopiaSicurezza/");

QString copieAzienda(const QString& codice) {
    return temporanea() + kCopieAziende + VociCopia::ChiaveDitta(codice) + u'/';
}

// The start of the names of the company's copies in their folder, as the package holds them.
QString prefissoCopie(const QString& codice) {
    return copieAzienda(codice) + VociCopia::PrefissoDitta(VociCopia::ChiaveDitta(codice));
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

std::function<void(const QString&)> g_passoAvantiPerProve;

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
                  Annullamento* annullamento) {
    const QString reale = conBarra(os::PercorsoReale(cartella));
    for (const QString& f : fileDi(cartella))
        if (ErroreCopiaSicurezza(tipo, nome, reale + f, prefisso + f, annullamento) == vb::vbAbort)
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

// The archive files of the company, which its copy reads (their keys may be derived ahead).
QStringList archiviAzienda(const RigaAzienda& r) {
    const QString reale = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + r.Codice + u'/');
    QStringList percorsi;
    if (reale.isEmpty()) return percorsi;
    for (const QString& f : os::ElencoFile(conBarra(reale) + QStringLiteral("*.MDB"), os::attrNormale))
        percorsi << conBarra(reale) + f;
    return percorsi;
}

// The archives of the next company, copied on another thread while the current one is being
// copied: destination -> source of each copy made. The copy of a company takes its archives
// from here, and copies again (with its prompt) only those not made.
struct CopieAnticipate {
    QMutex mutex;
    QHash<QString, QString> fatte;

    void Aggiungi(const QString& origine, const QString& destinazione) {
        QMutexLocker l(&mutex);
        fatte.insert(destinazione, origine);
    }
    bool Prendi(const QString& origine, const QString& destinazione) {
        QMutexLocker l(&mutex);
        const auto it = fatte.constFind(destinazione);
        if (it == fatte.constEnd() || it.value() != origine) return false;
        fatte.erase(it);
        return true;
    }
    void Svuota() {
        QMutexLocker l(&mutex);
        fatte.clear();
    }
};

CopieAnticipate& anticipate() {
    static CopieAnticipate c;
    return c;
}

// Every file the copy of the company takes, under the name it gives it: its attachments, the
// documents of its years, its notes texts (as copiaAzienda finds them) and its archives.
void copiaAvanti(const RigaAzienda& r, const os::LavoroAvanti& lavoro) {
    if (!QDir().mkpath(copieAzienda(r.Codice))) return;
    const QString f = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + r.Codice + u'/';
    const QString p = prefissoCopie(r.Codice);
    QList<QPair<QString, QString>> cartelle{{f + QStringLiteral("Allegati"), p + VociCopia::kAllegati}};
    cartelle << cartelleEsercizi(f + QStringLiteral("Documenti"), p);
    cartelle.append({f + QStringLiteral("NI/"), p + VociCopia::kNI});
    QList<QPair<QString, QString>> copie;
    for (const auto& [cartella, prefisso] : cartelle) {
        const QString reale = conBarra(os::PercorsoReale(cartella));
        for (const QString& n : fileDi(cartella)) copie.append({reale + n, prefisso + n});
    }
    for (const QString& a : archiviAzienda(r)) copie.append({a, p + QFileInfo(a).fileName()});
    for (const auto& [origine, destinazione] : copie) {
        // Stopped (Annulla, or the backup's end): what is not copied is not needed.
        if (lavoro.Fermato()) return;
        if (g_passoAvantiPerProve) g_passoAvantiPerProve(origine);
        // A copy that fails here is made again, with its prompt, when its company comes.
        QString causa;
        if (copia(origine, destinazione, &causa)) anticipate().Aggiungi(origine, destinazione);
    }
}

// The copies ahead of the companies that follow the current one, a few at a time on other
// threads (they wait for the disks: eight at most); the copy of a company waits for its own,
// and the backup's end for all. Ferma (Annulla) drops those not begun and ends those under way
// at their next file.
class CopiaAvanti {
  public:
    CopiaAvanti(const QList<const RigaAzienda*>& aziende, Annullamento& annullamento)
        : aziende_(aziende), annullamento_(annullamento), futuri_(size_t(aziende.size())) {}
    ~CopiaAvanti() {
        lavoro_.Ferma();
        anticipate().Svuota();
    }
    CopiaAvanti(const CopiaAvanti&) = delete;
    CopiaAvanti& operator=(const CopiaAvanti&) = delete;
    // Before company i: its own copy ahead over, those of the next ones started; false when
    // the user stopped the backup while it was waited for. A copy ahead that failed (out of
    // memory among the rest) leaves its files to the company's own copy.
    bool Prima(qsizetype i) {
        for (qsizetype j = i + 1; j < aziende_.size() && j <= i + lavoro_.NumeroFili(); ++j)
            if (!futuri_[size_t(j)].valid())
                futuri_[size_t(j)] = lavoro_.Avvia([this, r = *aziende_[j]] { copiaAvanti(r, lavoro_); });
        const std::shared_future<void>& propria = futuri_[size_t(i)];
        if (propria.valid())
            while (propria.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (!annullamento_.Continua()) return false;
        return true;
    }
    void Ferma() { lavoro_.Ferma(); }

  private:
    const QList<const RigaAzienda*>& aziende_;
    Annullamento& annullamento_;
    std::vector<std::shared_future<void>> futuri_;
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Attesa, 8};
};

// The company's archive files, under the names the copy ahead gives them: OK, Ignore (the
// company is left out) or Abort.
int copiaArchiviAzienda(const RigaAzienda& r, const QString& prefisso, Annullamento& annullamento) {
    for (const QString& a : archiviAzienda(r)) {
        const int esito =
            ErroreCopiaSicurezza(kAzienda, r.Codice, a, prefisso + QFileInfo(a).fileName(), &annullamento);
        if (esito != vb::vbOK) return esito;
    }
    return vb::vbOK;
}

// Steps 4.1 to 4.6 for one company: OK (the item added), Ignore (left out) or Abort, with
// the cause of a failure that no prompt covers in *causa.
int copiaAzienda(ArchivioCompresso& archivio, const RigaAzienda& r, Annullamento& annullamento,
                 QString* causa) {
    const QString t = copieAzienda(r.Codice);
    const QString f = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + r.Codice + u'/';
    const QString p = prefissoCopie(r.Codice);
    attesa(QStringLiteral("Attendere prego, copia di sicurezza dell'azienda ") + r.Codice +
               QStringLiteral(" in corso..."),
           annullamento.Annullabile());
    if (os::PercorsoReale(f).isEmpty()) {
        *causa = QStringLiteral("La cartella dell'azienda %1 non esiste: '%2'.").arg(r.Codice, f);
        return vb::vbAbort;
    }
    errno = 0;
    if (!QDir().mkpath(t)) {
        const int numero = errno;
        *causa = numero != 0 ? QStringLiteral("Impossibile creare la cartella temporanea '%1': %2.")
                                   .arg(t, os::DescrizioneErroreSistema(numero))
                             : QStringLiteral("Impossibile creare la cartella temporanea '%1'.").arg(t);
        return vb::vbAbort;
    }

    QFile nome(p + VociCopia::kRagioneSociale);
    const QByteArray testo = VociCopia::TestoRagioneSociale(r.Nome);
    errno = 0;
    if (!nome.open(QIODevice::WriteOnly | QIODevice::Truncate) || nome.write(testo) != testo.size() ||
        !nome.flush()) {
        const int numero = errno;
        *causa = QStringLiteral("Impossibile scrivere il file '%1': %2.")
                     .arg(nome.fileName(),
                          numero != 0 ? os::DescrizioneErroreSistema(numero) : nome.errorString());
        return vb::vbAbort;
    }
    nome.close();

    const QString allegati = conBarra(os::PercorsoReale(f + QStringLiteral("Allegati")));
    for (const QString& a : fileDi(f + QStringLiteral("Allegati"))) {
        if (!annullamento.Continua()) return vb::vbAbort;
        if (anticipate().Prendi(allegati + a, p + VociCopia::kAllegati + a)) continue;
        if (!os::CopiaFile(allegati + a, p + VociCopia::kAllegati + a, causa)) return vb::vbAbort;
    }
    if (CopiaDocumentiEsercizi(f + QStringLiteral("Documenti"), p, r.Codice, &annullamento) == vb::vbAbort)
        return vb::vbAbort;
    if (CopiaNoteAzienda(f, p, &annullamento) == vb::vbAbort) return vb::vbAbort;
    const int archivi = copiaArchiviAzienda(r, p, annullamento);
    if (archivi != vb::vbOK) return archivi;
    if (!archivio.AggiungiFile(
            p + QStringLiteral("*.*"),
            QStringLiteral("Azienda ") + r.Codice + u' ' + r.Nome + QStringLiteral(" (tutti gli esercizi)"),
            r.Codice)) {
        *causa = archivio.Errore();
        return vb::vbAbort;
    }
    return vb::vbOK;
}

}  // namespace

QString CartellaPreparazione() {
    return g_preparazione;
}

void ImpostaCopiaAvantiPerProve(std::function<void(const QString&)> passo) {
    g_passoAvantiPerProve = std::move(passo);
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
                         const QString& destinazione, Annullamento* annullamento) {
    if (!continua(annullamento)) return vb::vbAbort;
    vb::PassoPerProve(QStringLiteral("copia di ") + origine);
    if (anticipate().Prendi(origine, destinazione)) return vb::vbOK;
    for (;;) {
        QString causa;
        if (copia(origine, destinazione, &causa)) return vb::vbOK;
        const int risposta =
            vb::MsgBox(TestoErrore(tipo, nome, causa), vb::vbAbortRetryIgnore | vb::vbExclamation,
                       QStringLiteral("Avvertimento"));
        if (risposta == vb::vbAbort || risposta == vb::vbIgnore) return risposta;
        if (risposta != vb::vbRetry) return vb::vbAbort;  // a closed box stops, as Abort
    }
}

int CopiaDocumentiStandard(Annullamento* annullamento) {
    return copiaCartella(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti),
                         temporanea() + VociCopia::kDocumenti, kDocumenti, QString(), annullamento);
}

int CopiaNoteStandard(Annullamento* annullamento) {
    return copiaCartella(TabellaPercorsi::Voce(TabellaPercorsi::kTestiNotaStandard),
                         temporanea() + VociCopia::kDocumenti + VociCopia::kNI, kNotaIntegrativa, QString(),
                         annullamento);
}

int CopiaNoteAzienda(const QString& cartellaAzienda, const QString& prefisso, Annullamento* annullamento) {
    // The code the prompt names is the company folder's name.
    const QString codice =
        QFileInfo(cartellaAzienda.endsWith(u'/') ? cartellaAzienda.chopped(1) : cartellaAzienda).fileName();
    return copiaCartella(conBarra(cartellaAzienda) + QStringLiteral("NI/"), prefisso + VociCopia::kNI,
                         kNotaIntegrativaPersonalizzata, codice, annullamento);
}

int CopiaDocumentiEsercizi(const QString& documenti, const QString& prefisso, const QString& codice,
                           Annullamento* annullamento) {
    for (const auto& [cartella, inizio] : cartelleEsercizi(documenti, prefisso))
        if (copiaCartella(cartella, inizio, kDocumentiEsercizio, codice, annullamento) == vb::vbAbort)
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
    const Preparazione preparazione(archivio.PercorsoPacchetto());
    if (preparazione.Cartella().isEmpty()) {
        interrotta(QStringLiteral("Impossibile creare la cartella di preparazione della copia in '%1': %2.")
                       .arg(destinazione, preparazione.Causa()));
        return false;
    }
    const QString t = temporanea();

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
        if (CopiaDocumentiStandard(&annullamento) == vb::vbAbort ||
            CopiaNoteStandard(&annullamento) == vb::vbAbort)
            return fine(false, QString());
        if (!archivio.AggiungiFile(t + VociCopia::kDocumenti + QStringLiteral("*.*"),
                                   QStringLiteral("Documenti standard")))
            return fine(false, archivio.Errore());
    }
    if (aziende) {
        QList<const RigaAzienda*> scelte;
        for (const RigaAzienda& r : elenco)
            if (r.Selezionata) scelte << &r;
        // The keys of the archives about to be copied are derived on every core, a few
        // companies ahead of the copy: a backup stopped early leaves few derived for nothing.
        const int avanti = 2 * qMax(1, QThread::idealThreadCount());
        QList<int> inCorso;  // archives prepared of each company from the current one
        qsizetype preparata = 0;
        int archiviAvanti = 0;
        const QString password = os::PasswordArchivi();
        CopiaAvanti copiaAvanti(scelte, annullamento);
        for (qsizetype i = 0; i < scelte.size(); ++i) {
            annullamento.Percento(int(i * 100 / scelte.size()));
            if (!annullamento.Continua()) {
                copiaAvanti.Ferma();
                return fine(false, QString());
            }
            while (preparata < scelte.size() && (preparata <= i || archiviAvanti < avanti)) {
                const QStringList archivi = archiviAzienda(*scelte[preparata++]);
                db::PreparaChiavi(archivi, password);
                inCorso << int(archivi.size());
                archiviAvanti += int(archivi.size());
            }
            if (!copiaAvanti.Prima(i)) {
                copiaAvanti.Ferma();
                return fine(false, QString());
            }
            causa.clear();
            if (copiaAzienda(archivio, *scelte[i], annullamento, &causa) == vb::vbAbort) {
                copiaAvanti.Ferma();
                return fine(false, causa);
            }
            archiviAvanti -= inCorso.takeFirst();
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
