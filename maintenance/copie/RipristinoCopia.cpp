#include "maintenance/copie/RipristinoCopia.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "company/DiarioOperazione.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/VociCopia.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtDebug>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace RipristinoCopia {

namespace {

const QString kDitta = QStringLiteral("Ditta");
const QString kDocumenti = QStringLiteral("Documenti");
const QString kCRLF = QStringLiteral("\r\n");
const QString kTitolo = QStringLiteral("Ripristino copie");

// How one step of the restore ended.
enum class Esito { Fatto, Saltato, Interrotto };

void avvisa(const QString& testo) {
    vb::MsgBox(testo, vb::vbExclamation, kTitolo);
}

void attesa(const QString& testo) {
    if (servizi::FinestraAttesa* a = servizi::Attesa()) a->Msg(testo, false, 2);
    QCoreApplication::processEvents();
}

QString senzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

// A folder the restore makes gets the modes of the data folders.
bool creaCartella(const QString& cartella) {
    return os::CreaCartellaDati(cartella);
}

void rimuoviAlbero(const QString& cartella) {
    if (QFileInfo(cartella).isDir() && !QFileInfo(cartella).isSymLink())
        QDir(cartella).removeRecursively();
    else
        QFile::remove(cartella);
}

// The plain files of a folder; hidden ones too when asked.
QStringList fileDi(const QString& cartella, bool nascosti = false) {
    return os::ElencoFile(senzaBarra(cartella) + QStringLiteral("/*"),
                          nascosti ? os::attrNormale | os::attrNascosto : os::attrNormale);
}

QString cartellaProgramma(long indice) {
    return TabellaPercorsi::Voce(indice);
}

// ---- The journal of a restore ----

// The journal (DiarioOperazione) of a restore that has begun to put rebuilt folders in place:
// hidden in the data folder, ".Ripristino.diario-" and six digits (one per restore, so that
// two workstations do not meet). Its lines: "operazione=ripristino", "pacchetto=" the package,
// "inizio=" when it began, then "voce" for each item it will put in place (its claim on those
// companies, mDittaInLinea::LavoroSullaDitta), "scambio" (the swap begins), the steps of each swap
// (DiarioOperazione::Sostituisci), "fatto" (in place and recorded) or "saltato", each item with
// its kind and code (the standard documents: no code), tab-separated.

QString chiaveVoce(const QString& tipo, const QString& codice) {
    return tipo + u'\t' + codice;
}

// The journal goes when the restore ends, whatever its end; a kill leaves it for the start.
// Raises vb::Errore when it cannot be written: nothing is put in place without it.
class DiarioRipristino {
  public:
    DiarioRipristino(const QString& pacchetto, const QList<std::pair<QString, QString>>& voci) {
        const QString dati = cartellaProgramma(TabellaPercorsi::kDati);
        QString mostrato = pacchetto;
        for (QChar& c : mostrato)
            if (c.unicode() < 0x20) c = u'?';
        QStringList righe{QStringLiteral("operazione=ripristino"), QStringLiteral("pacchetto=") + mostrato,
                          QStringLiteral("inizio=") +
                              QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))};
        for (const auto& [tipo, codice] : voci) righe << QStringLiteral("voce\t") + chiaveVoce(tipo, codice);
        diario_ = std::make_unique<DiarioOperazione>(
            mFileAzienda::NomeProvvisorio(dati + QStringLiteral("Ripristino"), QStringLiteral("diario")),
            righe);
    }
    ~DiarioRipristino() { diario_->Rimuovi(); }
    void Annota(const char* cosa, const QString& tipo, const QString& codice) {
        vb::IgnoraErrori("the restore goes on when its journal cannot be written",
                         [&] { diario_->Annota(QLatin1String(cosa) + u'\t' + chiaveVoce(tipo, codice)); });
    }
    DiarioOperazione& Diario() { return *diario_; }

  private:
    std::unique_ptr<DiarioOperazione> diario_;
};

// ---- The mark of the restore's work ----

QString fileSegnato() {
    return cartellaProgramma(TabellaPercorsi::kDati) + QStringLiteral("DatiStudio.mdb");
}

// A rebuilt folder is named in the mark of the restore's work before it is made: another
// workstation's start leaves it while this restore runs, however long it waits on a question.
bool segnaLasciato(const QString& cartella) {
    os::Lavoro lavoro(fileSegnato());
    if (lavoro.Messo() && lavoro.Annota(cartella)) return true;
    avvisa(
        QStringLiteral("Impossibile segnare alle altre postazioni il ripristino in corso (%1): non è stato "
                       "sostituito nulla.")
            .arg(lavoro.Errore()));
    return false;
}

// ---- Checks on a rebuilt folder and on the folder in use ----

// What is wrong with one archive: it does not open with the archive password, or it fails
// its integrity check.
struct Guasto {
    enum Tipo { Nessuno, NonSiApre, Danneggiato } tipo = Nessuno;
    QString causa;
};

Guasto esamina(const QString& percorso, const QString& password, bool solaLettura) {
    vb::Errore errore(0, QString());
    const db::ConnessionePtr c = solaLettura ? db::Connessione::ApriSolaLettura(percorso, password, &errore)
                                             : db::Connessione::Apri(percorso, password, &errore);
    if (!c) return {Guasto::NonSiApre, errore.Description()};
    QStringList esito;
    try {
        esito = mStruttureMDB::LeggiTesti(*c, QStringLiteral("PRAGMA integrity_check"));
    } catch (const vb::Errore& e) {
        return {Guasto::Danneggiato, e.Description()};
    }
    if (esito != QStringList{QStringLiteral("ok")}) return {Guasto::Danneggiato, esito.value(0)};
    return {};
}

QString testoGuasto(const QString& archivio, const Guasto& g) {
    if (g.tipo == Guasto::NonSiApre)
        return QStringLiteral("l'archivio '%1' non si apre con la password degli archivi (%2)")
            .arg(archivio, g.causa);
    return QStringLiteral("l'archivio '%1' è danneggiato (%2)").arg(archivio, g.causa);
}

// The archives unpacked into W, checked on the other cores while the unpacking goes on (the
// key of each derived where it is checked): these very files move into the rebuilt folders,
// where they need not be checked again.
class ControlliVoci {
  public:
    explicit ControlliVoci(QString password) : password_(std::move(password)) {
        pool_.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    }
    ~ControlliVoci() {
        pool_.clear();
        pool_.waitForDone();
    }
    // Waits for every check started: no file of W is open after.
    void Ferma() { pool_.waitForDone(); }
    ControlliVoci(const ControlliVoci&) = delete;
    ControlliVoci& operator=(const ControlliVoci&) = delete;

    void Avvia(const QString& percorso) {
        auto esito = std::make_shared<Esito>();
        {
            QMutexLocker l(&mutex_);
            esiti_.insert(QFileInfo(percorso).fileName(), esito);
        }
        pool_.start([this, percorso, esito] {
            Guasto g = esamina(percorso, password_, true);
            QMutexLocker l(&mutex_);
            esito->guasto = std::move(g);
            esito->fatto = true;
            pronto_.wakeAll();
        });
    }
    // The check of the entry of that name, once it has ended; nullopt when it was not checked.
    std::optional<Guasto> Di(const QString& voce) {
        QMutexLocker l(&mutex_);
        const std::shared_ptr<Esito> e = esiti_.value(voce);
        if (!e) return std::nullopt;
        while (!e->fatto) pronto_.wait(&mutex_);
        return e->guasto;
    }

  private:
    struct Esito {
        bool fatto = false;
        Guasto guasto;
    };
    const QString password_;
    QMutex mutex_;
    QWaitCondition pronto_;
    QHash<QString, std::shared_ptr<Esito>> esiti_;
    QThreadPool pool_;
};

// Every archive of the folder opens with the archive password and passes its integrity
// check; the first that does not is named in the result. An archive moved there from an entry
// of W that was checked in W (copie: its path -> the entry's name) takes that check's outcome.
QString archiviIntegri(const QString& cartella, const QHash<QString, QString>& copie = {},
                       ControlliVoci* controlli = nullptr) {
    const QString password = os::PasswordArchivi();
    for (const QString& f : fileDi(cartella)) {
        if (!f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
        const QString percorso = senzaBarra(cartella) + u'/' + f;
        const QString voce = copie.value(percorso);
        std::optional<Guasto> g;
        if (controlli && !voce.isEmpty()) g = controlli->Di(voce);
        if (!g) g = esamina(percorso, password, false);
        if (g->tipo != Guasto::Nessuno) return testoGuasto(f, *g);
    }
    return {};
}

// An archive of the folder in use that another connection holds (it cannot be opened, or an
// exclusive lock cannot be had, within the engine's wait): named in the result. An archive
// that fails the check for another reason is named too, with that reason in *causa. A file
// that does not open as an archive of ours holds no lock of the engine.
QString archiviInUso(const QString& cartella, QString* causa) {
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) return {};
    constexpr int kBloccato = 3260;
    struct Prova {
        QString archivio;
        bool tenuto = false;
        QString causa;
    };
    std::vector<Prova> prove;
    for (const QString& f : fileDi(cartella))
        if (f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) prove.push_back({f, false, {}});
    const QString password = os::PasswordArchivi();
    const auto prova = [&](Prova& p) {
        vb::Errore errore(0, QString());
        const db::ConnessionePtr c =
            db::Connessione::ApriPerBlocchi(senzaBarra(cartella) + u'/' + p.archivio, password, &errore);
        if (!c && errore.Number() == 3343) return;
        if (!c) {
            p.tenuto = true;
            if (errore.Number() != kBloccato) p.causa = errore.Description();
            return;
        }
        try {
            // A transaction of another workstation ends within a second; one held longer
            // is a user at work on the archive.
            c->EseguiNativo(QStringLiteral("PRAGMA busy_timeout = 1000"));
            c->EseguiNativo(QStringLiteral("BEGIN EXCLUSIVE"));
            c->EseguiNativo(QStringLiteral("COMMIT"));
        } catch (const vb::Errore& e) {
            p.tenuto = true;
            if (e.Number() != kBloccato) p.causa = e.Description();
        }
    };
    // The archives of the folder are tried together (each may wait its second).
    QThreadPool pool;
    pool.setMaxThreadCount(int(qBound<size_t>(1, prove.size(), 8)));
    for (Prova& p : prove) pool.start([&prova, &p] { prova(p); });
    pool.waitForDone();
    for (const Prova& p : prove)
        if (p.tenuto) {
            *causa = p.causa;
            return p.archivio;
        }
    return {};
}

// ---- The swap ----

// The names of a folder without regard to case, read once for many swaps in it: a name not
// among them is looked for no further (a name missing from a folder costs a reading of it).
// Without the names (nullptr) every name is looked for.
using NomiPiegati = QSet<QString>;

NomiPiegati nomiPiegati(const QString& cartella) {
    NomiPiegati nomi;
    for (const QString& n : os::NomiNellaCartella(cartella)) nomi.insert(n.toCaseFolded());
    return nomi;
}

// Puts the folder nuova in the place of attuale, which becomes attuale + ".BAK". A ".BAK"
// from before keeps its data under a dated name until the user removes it; any failure puts
// every folder back where it was (DiarioOperazione::Sostituisci, the one replace step). False
// when the swap did not happen, errno telling why. nomi: the names of attuale's folder read
// before the swaps began, or nullptr.
bool scambia(DiarioRipristino& diario, const QString& nuova, const QString& attuale,
             const NomiPiegati* nomi) {
    try {
        diario.Diario().Sostituisci(attuale, nuova, nomi);
        return true;
    } catch (const vb::Errore& e) {
        const int numero = errno;
        qWarning().noquote() << "Sostituzione non eseguita:" << e.Description();
        errno = numero;
        return false;
    }
}

// ---- The catalogue ----

void registraNelCatalogo(const QString& codice, const QString& nome) {
    vb::PassoPerProve(QStringLiteral("catalogo ") + codice);
    try {
        const db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        const QString descrizione = nome.left(60);
        const long long cambiate = studio->Execute(
            QStringLiteral("UPDATE ElencoAziende SET Descrizione = ?, Chiave = ? WHERE Trim(Codice) = ?"),
            {vb::Variante(descrizione), vb::Variante(mCodiciAzienda::ChiaveCatalogo(descrizione)),
             vb::Variante(codice.trimmed())});
        if (cambiate == 0) mCatalogoAziende::AggiungiAzienda(*studio, codice, descrizione);
    } catch (const vb::Errore& e) {
        avvisa(QStringLiteral("L'azienda %1 è stata ripristinata, ma non è stato possibile registrarla nel "
                              "catalogo delle aziende: errore %2 %3")
                   .arg(codice)
                   .arg(e.Number())
                   .arg(e.Description()));
    }
}

// Why the folder in use (reale, as found on disk; empty when there is none) cannot be replaced
// now: the company is in line on another workstation, or an archive of it is held by another
// user or cannot be replaced; "" when it can.
QString motivoInUso(const QString& tipo, const QString& codice, const QString& reale) {
    if (reale.isEmpty()) return {};
    const bool ditta = tipo == kDitta;
    // A company another workstation has in line is never replaced under it.
    if (const std::optional<QString> inLinea =
            ditta ? mDittaInLinea::RifiutoInLineaAltrove(senzaBarra(reale) + u'/', codice,
                                                         QStringLiteral("Avvertimento"))
                  : std::nullopt)
        return *inLinea + QStringLiteral(": non viene sostituita finché non è chiusa anche là.");
    QString guasto;
    const QString inUso = archiviInUso(reale, &guasto);
    if (inUso.isEmpty()) return {};
    if (!guasto.isEmpty())
        return QStringLiteral("L'archivio '%1' non può essere sostituito: %2")
            .arg(senzaBarra(reale) + u'/' + inUso, guasto);
    return QStringLiteral("L'archivio '%1' è bloccato da un altro utente: %2 finché è in uso.")
        .arg(senzaBarra(reale) + u'/' + inUso,
             ditta ? QStringLiteral("l'azienda %1 non viene sostituita").arg(codice)
                   : QStringLiteral("i documenti standard non vengono sostituiti"));
}

// The prompt of the kind after the cause: Retry, Ignore (Saltato) or Abort (Interrotto).
std::optional<Esito> chiedi(const QString& causa, const QString& tipo, const QString& codice) {
    const int r =
        vb::MsgBox((causa.isEmpty() ? QString() : causa + kCRLF + kCRLF) + TestoErrore(tipo, codice),
                   vb::vbAbortRetryIgnore | vb::vbExclamation, QStringLiteral("Avvertimento"));
    if (r == vb::vbRetry) return std::nullopt;
    return r == vb::vbIgnore ? Esito::Saltato : Esito::Interrotto;
}

// RegistraAziendaRipristinata with the Ignore told apart from a success.
Esito registra(DiarioRipristino& diario, const QString& origine, const QString& destinazione,
               const QString& tipo, const QString& codice, const QString& nome,
               const NomiPiegati* nomi = nullptr) {
    const bool ditta = tipo == kDitta;
    const QString ditte = cartellaProgramma(TabellaPercorsi::kDitte);
    const QString nuova = ditta ? ditte + QStringLiteral("__") + codice : origine;
    const QString attuale = ditta ? ditte + codice : destinazione;
    for (;;) {
        const QString reale = os::PercorsoReale(attuale);
        // Nor a company that other work replaces (its journal claims it): the check comes after
        // this restore's own journal claimed the company.
        const std::optional<mDittaInLinea::LavoroAltrui> altro =
            ditta ? mDittaInLinea::LavoroSullaDitta(codice, {}, diario.Diario().Percorso()) : std::nullopt;
        QString causa = altro ? QStringLiteral("L'azienda ") + codice +
                                    QStringLiteral(" non può essere sostituita ora: ") +
                                    altro->Descrizione() + u'.'
                              : motivoInUso(tipo, codice, reale);
        errno = 0;
        if (causa.isEmpty() && scambia(diario, nuova, attuale, nomi)) break;
        if (const int numero = errno; causa.isEmpty() && numero != 0)
            causa = QStringLiteral("Impossibile mettere la cartella ripristinata '%1' al posto di '%2': %3.")
                        .arg(nuova, senzaBarra(attuale), os::DescrizioneErroreSistema(numero));
        if (const std::optional<Esito> e = chiedi(causa, tipo, codice)) return *e;
    }
    if (ditta) registraNelCatalogo(codice, nome);
    return Esito::Fatto;
}

// ---- Rebuilding ----

// The files of W whose names begin with the prefix (in any case), in the listing's order.
QStringList vociCon(const QStringList& voci, const QString& prefisso) {
    QStringList r;
    for (const QString& v : voci)
        if (v.startsWith(prefisso, Qt::CaseInsensitive)) r << v;
    return r;
}

// The files moved into a rebuilt folder and its folders, written to disk on other threads once
// the folder has passed its checks, while the next one is rebuilt; the swaps wait for them.
struct Copiati {
    QStringList file;
    QStringList cartelle;
    QHash<QString, QString> daVoce;  // each file's path -> the name of its entry in W
};

// One entry of W into the rebuilt folder, where it stays: W lies on the data's disk, so the
// entry is renamed, never written again. An archive waits for its check in W to end first.
// False with the message shown.
bool spostaInCartella(const QString& w, const QString& voce, const QString& cartella, const QString& nome,
                      ControlliVoci* controlli, Copiati* copiati) {
    QString errore;
    if (!copiati->cartelle.contains(cartella)) {
        if (!creaCartella(cartella)) {
            avvisa(QStringLiteral("Impossibile creare la cartella '%1': %2.")
                       .arg(cartella, os::DescrizioneErroreSistema(errno)));
            return false;
        }
        copiati->cartelle << cartella;
    }
    if (controlli) controlli->Di(voce);
    if (!os::SpostaFile(w + u'/' + voce, cartella + u'/' + nome, &errore)) {
        avvisa(errore);
        return false;
    }
    copiati->file << cartella + u'/' + nome;
    copiati->daVoce.insert(cartella + u'/' + nome, voce);
    return true;
}

void avvisaScartati(const QStringList& scartati, const QString& di) {
    if (scartati.isEmpty()) return;
    avvisa(
        QStringLiteral("Alcuni file della copia di sicurezza (%1) hanno un nome che non indica un file nella "
                       "sua cartella e non sono stati ripristinati:\n%2")
            .arg(di, scartati.join(u'\n')));
}

// A folder rebuilt beside the one it is to replace, checked and waiting for the swap.
struct Preparato {
    QString tipo;     // kDocumenti or kDitta
    QString nuova;    // the rebuilt folder
    QString attuale;  // the folder it replaces (the standard documents)
    QString codice, nome;
    QString descrizione;  // its item in the package, as the user chose it
};

Esito ricostruisciDocumenti(const QString& w, const QStringList& voci, ControlliVoci* controlli,
                            os::SincronizzazioneInCorso* suDisco, Preparato* p) {
    attesa(QStringLiteral("Attendere prego, ripristino dei documenti standard in corso..."));
    vb::PassoPerProve(QStringLiteral("ricostruzione dei documenti"));
    const QString d = senzaBarra(cartellaProgramma(TabellaPercorsi::kDocumenti));
    const QFileInfo fi(d);
    const QString nuova = fi.absolutePath() + QStringLiteral("/__") + fi.fileName();
    rimuoviAlbero(nuova);
    const QString ni = nuova + QStringLiteral("/NI");
    if (!segnaLasciato(nuova)) return Esito::Interrotto;
    if (!creaCartella(nuova) || !creaCartella(ni)) {
        avvisa(QStringLiteral("Impossibile creare la cartella '%1': %2.")
                   .arg(nuova, os::DescrizioneErroreSistema(errno)));
        rimuoviAlbero(nuova);
        return Esito::Interrotto;
    }
    const QString prefissoNI = VociCopia::kDocumenti + VociCopia::kNI;
    QStringList scartate;
    Copiati copiati;
    copiati.cartelle << nuova << ni;
    for (const QString& v : vociCon(voci, VociCopia::kDocumenti)) {
        const bool testo = v.startsWith(prefissoNI, Qt::CaseInsensitive);
        const QString nome = v.mid(testo ? prefissoNI.size() : VociCopia::kDocumenti.size());
        if (!ArchivioCompresso::NomeVoceValido(nome)) {
            scartate << v;
            continue;
        }
        if (!spostaInCartella(w, v, testo ? ni : nuova, nome, controlli, &copiati)) {
            rimuoviAlbero(nuova);
            return Esito::Interrotto;
        }
    }
    avvisaScartati(scartate, QStringLiteral("documenti standard"));
    vb::PassoPerProve(QStringLiteral("controllo dei documenti"));
    // The documents come with the catalogue that lists them, or not at all.
    const QString guasto =
        os::PercorsoReale(nuova + QStringLiteral("/Catalogo.mdb")).isEmpty()
            ? QStringLiteral("la copia di sicurezza non contiene il loro catalogo (Catalogo.mdb)")
            : archiviIntegri(nuova, copiati.daVoce, controlli);
    if (!guasto.isEmpty()) {
        avvisa(QStringLiteral("I documenti standard non sono stati ripristinati: %1.").arg(guasto));
        rimuoviAlbero(nuova);
        return Esito::Saltato;
    }
    suDisco->Aggiungi(copiati.file + copiati.cartelle);
    *p = {kDocumenti, nuova, d, QString(), QString(), {}};
    return Esito::Fatto;
}

// What a rebuilt company folder t lacks to be whole: the general archive, or the archive of a
// year its general archive lists; "" when nothing.
QString incompleta(const QString& t) {
    const QString generale = os::PercorsoReale(t + QStringLiteral("/DatiGenerali.mdb"));
    const db::ConnessionePtr c =
        generale.isEmpty() ? nullptr : db::Connessione::Apri(generale, os::PasswordArchivi());
    if (!c) return QStringLiteral("manca l'archivio generale (DatiGenerali.mdb)");
    QStringList anni;
    try {
        anni = mStruttureMDB::LeggiTesti(*c,
                                         QStringLiteral("SELECT Codice FROM ElencoEsercizi ORDER BY Codice"));
    } catch (const vb::Errore& e) {
        return QStringLiteral("l'archivio generale non elenca gli esercizi (%1)").arg(e.Description());
    }
    QStringList mancanti;
    for (const QString& a : anni) {
        const QString nome = QStringLiteral("Esercizio") + a.trimmed() + QStringLiteral(".mdb");
        if (!mCodiciAzienda::NomeSingolo(a.trimmed()) || os::PercorsoReale(t + u'/' + nome).isEmpty())
            mancanti << nome;
    }
    if (mancanti.isEmpty()) return {};
    return QStringLiteral(
               "la copia di sicurezza è incompleta, mancano gli archivi degli esercizi che "
               "l'azienda elenca: %1")
        .arg(mancanti.join(QStringLiteral(", ")));
}

// Where an entry of a company goes in its rebuilt folder T ("" for entries that stay in W).
QString destinazioneVoce(const QString& resto, QString* nome) {
    auto dopo = [&](const QString& prefisso) {
        *nome = resto.mid(prefisso.size());
        return resto.startsWith(prefisso, Qt::CaseInsensitive);
    };
    if (dopo(VociCopia::kAllegati)) return QStringLiteral("Allegati");
    if (dopo(VociCopia::kNI)) return QStringLiteral("NI");
    if (resto.startsWith(u'{')) {
        const int chiusa = resto.indexOf(u'}');
        if (chiusa < 0) return {};
        const QString anno = resto.mid(1, chiusa - 1);
        *nome = resto.mid(chiusa + 1);
        return mCodiciAzienda::NomeSingolo(anno) ? QStringLiteral("Documenti") + anno : QStringLiteral("/");
    }
    *nome = resto;
    return resto.contains(QLatin1String(".MDB"), Qt::CaseInsensitive) ? QStringLiteral(".") : QString();
}

// voci: the entries of W of the company (their names begin with its prefix).
Esito ricostruisciAzienda(const QString& w, const QStringList& voci, const QString& chiave,
                          const QString& codice, ControlliVoci* controlli,
                          os::SincronizzazioneInCorso* suDisco, Preparato* p) {
    attesa(QStringLiteral("Attendere prego, ripristino dell'azienda ") + codice +
           QStringLiteral(" in corso..."));
    const QString t = cartellaProgramma(TabellaPercorsi::kDitte) + QStringLiteral("__") + codice;
    rimuoviAlbero(t);
    if (!segnaLasciato(t)) return Esito::Interrotto;
    if (!creaCartella(t)) {
        avvisa(QStringLiteral("Impossibile creare la cartella '%1': %2.")
                   .arg(t, os::DescrizioneErroreSistema(errno)));
        return Esito::Interrotto;
    }
    const QString prefisso = VociCopia::PrefissoDitta(chiave);
    QString nome;
    const QString fileNome = os::PercorsoReale(w + u'/' + prefisso + VociCopia::kRagioneSociale);
    if (!fileNome.isEmpty()) {
        QFile f(fileNome);
        if (f.open(QIODevice::ReadOnly)) nome = VociCopia::LeggiRagioneSociale(f.readAll());
        f.close();
        QFile::remove(fileNome);
    }
    QStringList scartate;
    Copiati copiati;
    copiati.cartelle << t;
    for (const QString& v : voci) {
        if (!fileNome.isEmpty() && v == QFileInfo(fileNome).fileName()) continue;
        QString file;
        const QString sotto = destinazioneVoce(v.mid(prefisso.size()), &file);
        if (sotto.isEmpty()) continue;
        if (sotto == QLatin1String("/") || !ArchivioCompresso::NomeVoceValido(file)) {
            scartate << v;
            continue;
        }
        vb::PassoPerProve(QStringLiteral("copia di ") + v);
        if (!spostaInCartella(w, v, sotto == QLatin1String(".") ? t : t + u'/' + sotto, file, controlli,
                              &copiati)) {
            rimuoviAlbero(t);
            return Esito::Interrotto;
        }
    }
    avvisaScartati(scartate, QStringLiteral("azienda ") + codice);
    vb::PassoPerProve(QStringLiteral("controllo dell'azienda ") + codice);
    QString guasto = archiviIntegri(t, copiati.daVoce, controlli);
    if (guasto.isEmpty()) guasto = incompleta(t);
    if (!guasto.isEmpty()) {
        avvisa(QStringLiteral("L'azienda %1 non è stata ripristinata: %2.").arg(codice, guasto));
        rimuoviAlbero(t);
        return Esito::Saltato;
    }
    suDisco->Aggiungi(copiati.file + copiati.cartelle);
    *p = {kDitta, t, QString(), codice, nome, {}};
    return Esito::Fatto;
}

// ---- The work folder ----

void metti(const QString& w, const QString& nome) {
    QFile f(w + u'/' + nome);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) f.close();
}

// Empty files telling the package which of its items the data folder already holds.
void mettiMarcatori(const QString& w) {
    for (const QString& f : fileDi(cartellaProgramma(TabellaPercorsi::kDocumenti))) {
        if (f.compare(QLatin1String("Catalogo.mdb"), Qt::CaseInsensitive) == 0 ||
            f.compare(QLatin1String("Catalogo.ldb"), Qt::CaseInsensitive) == 0 || VociCopia::FileGiornale(f))
            continue;
        metti(w, VociCopia::kDocumenti);
        break;
    }
    if (!fileDi(cartellaProgramma(TabellaPercorsi::kTestiNotaStandard), true).isEmpty())
        metti(w, VociCopia::kDocumenti + VociCopia::kNI);
    // Hidden names are the program's work (the work folder itself among them), never a company.
    for (const QString& d : os::ElencoFile(cartellaProgramma(TabellaPercorsi::kDitte) + QStringLiteral("*"),
                                           os::attrCartella | os::attrNascosto))
        if (!d.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive) && !d.startsWith(u'.') &&
            ArchivioCompresso::NomeVoceValido(d))
            metti(w, VociCopia::PrefissoDitta(d));
}

// The work folder W of one restore: hidden in the companies folder, on the disk of the data,
// where the rebuilt folders take its entries by a rename (the private temporary folder is in
// memory and may be far smaller than a studio). It is named as the work the start sweeps, and in
// the mark of the restore's work before it is made (nomina; false: not made), so that the next
// start after a kill removes it; it goes with all it holds however the restore ends.
class CartellaLavoro {
  public:
    explicit CartellaLavoro(const std::function<bool(const QString&)>& nomina) {
        // What an earlier version's restore left in the temporary folder, in memory.
        if (const QString temporanea = os::CartellaTemporanea(); !temporanea.isEmpty())
            rimuoviAlbero(temporanea + QStringLiteral("QDtmp"));
        percorso_ = mFileAzienda::NomeProvvisorio(
            cartellaProgramma(TabellaPercorsi::kDitte) + QStringLiteral("Ripristino"),
            QStringLiteral("ripristino"));
        if (!nomina(percorso_)) {
            percorso_.clear();
            return;
        }
        errno = 0;
        if (!creaCartella(percorso_)) {
            errore_ = errno;
            percorso_.clear();
        }
    }
    ~CartellaLavoro() { Svuota(); }
    CartellaLavoro(const CartellaLavoro&) = delete;
    CartellaLavoro& operator=(const CartellaLavoro&) = delete;
    const QString& Percorso() const { return percorso_; }
    int Errore() const { return errore_; }
    // Removes it with everything still in it.
    void Svuota() {
        if (!percorso_.isEmpty()) rimuoviAlbero(percorso_);
    }

  private:
    QString percorso_;
    int errore_ = 0;
};

// A code that names one folder of its own: "__" begins the names of the rebuilt folders, ".BAK"
// ends those of the replaced data, "." those of the program's temporary folders.
bool codiceValido(const QString& codice) {
    return mCodiciAzienda::NomeSingolo(codice) && !codice.startsWith(QLatin1String("__")) &&
           !codice.startsWith(u'.') && !codice.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive);
}

// A company of the package.
struct AziendaCopia {
    QString chiave;       // the key K of its entries' names
    QString codice;       // the code it is restored under
    QString descrizione;  // its item's description
    QString rifiuto;      // why it is not restored; "" when it is
};

// The companies of W: the key K of every entry named exactly "{DITTA}{K}DatiGenerali.MDB"
// (in any case), each once, in the listing's order. The code is the one the item gives, which
// must be the code of its entries (its key equal to K in any case): a label that names
// another company is refused. A company already in the folder keeps the spelling of its
// folder's name.
QList<AziendaCopia> aziendeDi(const QStringList& voci, const QList<ArchivioCompresso::Elemento>& elementi) {
    QList<AziendaCopia> aziende;
    QStringList viste;
    for (const QString& v : voci) {
        const QString maiuscolo = v.toUpper();
        if (!maiuscolo.startsWith(QLatin1String("{DITTA}{"))) continue;
        const int chiusa = v.indexOf(u'}', 8);
        if (chiusa < 0 || maiuscolo.mid(chiusa + 1) != QLatin1String("DATIGENERALI.MDB")) continue;
        AziendaCopia a;
        a.chiave = v.mid(8, chiusa - 8);
        if (viste.contains(a.chiave, Qt::CaseInsensitive)) continue;
        viste << a.chiave;
        a.codice = a.chiave;
        for (const ArchivioCompresso::Elemento& e : elementi) {
            if (e.Prefisso.compare(VociCopia::PrefissoDitta(a.chiave), Qt::CaseInsensitive) != 0) continue;
            a.descrizione = e.Descrizione;
            if (!e.Codice.isEmpty()) a.codice = e.Codice;
        }
        if (a.codice != a.chiave &&
            VociCopia::ChiaveDitta(a.codice).compare(a.chiave, Qt::CaseInsensitive) != 0) {
            a.rifiuto = QStringLiteral(
                            "L'elemento \"%1\" della copia di sicurezza indica l'azienda con codice "
                            "'%2', ma i suoi archivi sono dell'azienda '%3': l'azienda non viene "
                            "ripristinata.")
                            .arg(a.descrizione, a.codice, a.chiave);
        } else if (!codiceValido(a.codice)) {
            a.rifiuto = QStringLiteral(
                            "La copia di sicurezza contiene un'azienda con codice '%1', che non è un "
                            "nome di cartella valido: l'azienda non viene ripristinata.")
                            .arg(a.codice);
        } else if (const QString reale =
                       os::PercorsoReale(cartellaProgramma(TabellaPercorsi::kDitte) + a.codice);
                   !reale.isEmpty()) {
            a.codice = QFileInfo(senzaBarra(reale)).fileName();
        }
        aziende.append(a);
    }
    return aziende;
}

// Before the data in use are replaced the user is told which, by what, and where they will
// stay; true to replace them.
bool confermaSostituzione(const Preparato& p) {
    const bool ditta = p.tipo == kDitta;
    const QString reale = senzaBarra(
        os::PercorsoReale(ditta ? cartellaProgramma(TabellaPercorsi::kDitte) + p.codice : p.attuale));
    if (reale.isEmpty()) return true;
    const QString origine =
        p.descrizione.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(p.descrizione);
    const QString testo =
        (ditta ? QStringLiteral(
                     "L'azienda %1 esistente sarà sostituita dall'azienda della copia di sicurezza%2.")
                     .arg(p.codice, origine)
               : QStringLiteral("I documenti standard esistenti saranno sostituiti da quelli della copia di "
                                "sicurezza%1.")
                     .arg(origine)) +
        kCRLF +
        QStringLiteral("I dati sostituiti restano nella cartella '%1' finché non la si elimina.")
            .arg(reale + QStringLiteral(".BAK")) +
        kCRLF + kCRLF +
        (ditta ? QStringLiteral("Sostituire l'azienda %1?").arg(p.codice)
               : QStringLiteral("Sostituire i documenti standard?"));
    return vb::MsgBox(testo, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, kTitolo) == vb::vbYes;
}

// What a restore did with each item it took up, for the message of a restore that stopped.
struct Resoconto {
    QStringList voci;  // "i documenti standard", "l'azienda 0001", in the order taken up
    QSet<QString> ripristinate;

    static QString Di(const QString& tipo, const QString& codice) {
        return tipo == kDitta ? QStringLiteral("l'azienda ") + codice
                              : QStringLiteral("i documenti standard");
    }
    void Preso(const QString& voce) {
        if (!voci.contains(voce)) voci << voce;
    }
    // "Ripristino copie interrotto!" with what was restored and what stayed as it was.
    QString Testo() const {
        QString testo = QStringLiteral("Ripristino copie interrotto!") + kCRLF + kCRLF;
        if (ripristinate.isEmpty())
            return testo +
                   QStringLiteral("Non è stato ripristinato nulla: i dati in uso sono rimasti come prima.");
        QStringList fatte, rimaste;
        for (const QString& v : voci) (ripristinate.contains(v) ? fatte : rimaste) << v;
        testo += QStringLiteral("Ripristinati: ") + fatte.join(QStringLiteral(", ")) + u'.';
        if (!rimaste.isEmpty())
            testo += kCRLF + QStringLiteral("Non ripristinati, rimasti come prima: ") +
                     rimaste.join(QStringLiteral(", ")) + u'.';
        return testo;
    }
};

// Before anything is asked or replaced, an item whose folder in use cannot be replaced now (in
// line on another workstation, an archive held) is told with the prompt of its kind: Retry
// looks again, Ignore leaves the item out (Saltato), Abort stops the restore (Interrotto).
Esito sostituibile(const Preparato& p) {
    const QString attuale =
        p.tipo == kDitta ? cartellaProgramma(TabellaPercorsi::kDitte) + p.codice : p.attuale;
    for (;;) {
        const QString causa = motivoInUso(p.tipo, p.codice, os::PercorsoReale(attuale));
        if (causa.isEmpty()) return Esito::Fatto;
        if (const std::optional<Esito> e = chiedi(causa, p.tipo, p.codice)) return *e;
    }
}

Esito ripristina(Resoconto* resoconto) {
    // The mark of the restore's work, from here to its end.
    os::Lavoro segno(fileSegnato());
    const auto nonSegnato = [&segno] {
        avvisa(QStringLiteral(
                   "Impossibile segnare alle altre postazioni il ripristino in corso (%1): non è stato "
                   "ripristinato nulla.")
                   .arg(segno.Errore()));
        return Esito::Interrotto;
    };
    if (!segno.Messo()) return nonSegnato();
    // W on the data's disk; nothing of the restore goes into the temporary folder in memory.
    bool nominata = true;
    CartellaLavoro lavoro([&](const QString& cartella) { return nominata = segno.Annota(cartella); });
    if (!nominata) return nonSegnato();
    const QString w = lavoro.Percorso();
    if (w.isEmpty()) {
        avvisa(QStringLiteral("Impossibile creare la cartella di lavoro del ripristino in '%1': %2.")
                   .arg(cartellaProgramma(TabellaPercorsi::kDitte),
                        os::DescrizioneErroreSistema(lavoro.Errore())));
        return Esito::Interrotto;
    }
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kLavoro, w);
    mettiMarcatori(w);

    ArchivioCompresso archivio;
    archivio.setApplicazione(QStringLiteral("Corvane"));
    archivio.setDescrizioneApplicazione(QStringLiteral("Corvane e nota integrativa"));
    archivio.setVersioneDati(qdVersioni::VersioneProgramma());
    archivio.setCartellaLavoro(w);
    archivio.Prepara(0);
    servizi::Shell* shell = servizi::ShellProgramma();
    archivio.setFinestraPadre(shell ? shell->FinestraPrincipale() : nullptr);
    // Each archive unpacked is checked on the other cores while the rest unpacks (its key
    // derived there), and moved into its rebuilt folder once checked.
    ControlliVoci controlli(os::PasswordArchivi());
    archivio.setAllaVoceEstratta([&controlli](const QString& percorso) {
        if (percorso.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) controlli.Avvia(percorso);
    });
    archivio.EstraiArchivio();
    const ArchivioCompresso::Esito estratto = archivio.UltimoEsito();
    if (estratto != ArchivioCompresso::Esito::Estratto) {
        if (estratto == ArchivioCompresso::Esito::Rifiutato || estratto == ArchivioCompresso::Esito::Fallito)
            avvisa(archivio.Errore() + kCRLF + kCRLF + QStringLiteral("Non è stato ripristinato nulla."));
        return Esito::Saltato;
    }
    if (servizi::FinestraAttesa* finestra = servizi::Attesa())
        finestra->Mostra(shell ? shell->FinestraPrincipale() : nullptr);
    vb::PassoPerProve(QStringLiteral("copia estratta"));
    QList<ArchivioCompresso::Elemento> elementi;
    for (const ArchivioCompresso::Elemento& e : archivio.Elementi())
        if (e.Scelto) elementi << e;

    // Markers, and any empty entry, stay behind.
    QStringList voci;
    for (const QString& f : fileDi(w, true))
        if (QFileInfo(w + u'/' + f).size() != 0) voci << f;
    // Each company's entries, found once: the entries of "{DITTA}{" + K + "}" by K in any case.
    QHash<QString, QStringList> vociDitta;
    for (const QString& v : voci) {
        if (!v.startsWith(QLatin1String("{DITTA}{"), Qt::CaseInsensitive)) continue;
        const int chiusa = v.indexOf(u'}', 8);
        if (chiusa > 8) vociDitta[v.mid(8, chiusa - 8).toCaseFolded()] << v;
    }

    // Everything is rebuilt and checked first: a failure here leaves every folder in use as
    // it was.
    QList<Preparato> preparati;
    os::SincronizzazioneInCorso suDisco;
    auto scarta = [&](int da) {
        suDisco.Attendi();
        for (int i = da; i < preparati.size(); ++i) rimuoviAlbero(preparati[i].nuova);
        return Esito::Interrotto;
    };
    if (!vociCon(voci, VociCopia::kDocumenti).isEmpty()) {
        resoconto->Preso(Resoconto::Di(kDocumenti, QString()));
        Preparato p;
        const Esito e = ricostruisciDocumenti(w, voci, &controlli, &suDisco, &p);
        if (e == Esito::Interrotto) return scarta(0);
        for (const ArchivioCompresso::Elemento& el : elementi)
            if (el.Prefisso.compare(VociCopia::kDocumenti, Qt::CaseInsensitive) == 0)
                p.descrizione = el.Descrizione;
        if (e == Esito::Fatto) preparati << p;
    }
    for (const AziendaCopia& a : aziendeDi(voci, elementi)) {
        resoconto->Preso(Resoconto::Di(kDitta, a.codice));
        if (!a.rifiuto.isEmpty()) {
            avvisa(a.rifiuto);
            continue;
        }
        Preparato p;
        const Esito e = ricostruisciAzienda(w, vociDitta.value(a.chiave.toCaseFolded()), a.chiave, a.codice,
                                            &controlli, &suDisco, &p);
        if (e == Esito::Interrotto) return scarta(0);
        p.descrizione = a.descrizione;
        if (e == Esito::Fatto) preparati << p;
    }
    // The entries are in their rebuilt folders: what W still holds (markers, entries no folder
    // takes) goes now, before the questions.
    controlli.Ferma();
    lavoro.Svuota();

    // Every rebuilt folder on disk before the first goes in place.
    if (const QString mancato = suDisco.Attendi(); !mancato.isEmpty()) {
        avvisa(QStringLiteral("Impossibile scrivere su disco il file '%1'.").arg(mancato));
        return scarta(0);
    }
    // What cannot be replaced now is told first, before any question.
    for (int i = 0; i < preparati.size();) {
        const Esito e = sostituibile(preparati[i]);
        if (e == Esito::Interrotto) return scarta(0);
        if (e == Esito::Fatto) {
            ++i;
            continue;
        }
        // Ignore leaves a company's rebuilt folder, as after a swap that failed.
        if (preparati[i].tipo == kDocumenti) rimuoviAlbero(preparati[i].nuova);
        preparati.removeAt(i);
    }
    // Then each goes in place of its folder, once the user has agreed to the replacement; the
    // journal lets the next start tell what a kill left of it.
    QList<std::pair<QString, QString>> inPosto;
    for (const Preparato& p : preparati) inPosto.append({p.tipo, p.tipo == kDitta ? p.codice : QString()});
    std::unique_ptr<DiarioRipristino> diarioScritto;
    try {
        diarioScritto = std::make_unique<DiarioRipristino>(archivio.Pacchetto(), inPosto);
    } catch (const vb::Errore& e) {
        avvisa(QStringLiteral(
                   "Impossibile scrivere il diario del ripristino (%1): senza di esso un'interruzione "
                   "lascerebbe i dati a metà, perciò non è stato sostituito nulla.")
                   .arg(e.Description()));
        return scarta(0);
    }
    DiarioRipristino& diario = *diarioScritto;
    // The companies folder read once for the swaps of every company (each looks in it for an
    // older ".BAK" of its own, which most have not).
    const NomiPiegati nomiDitte = nomiPiegati(cartellaProgramma(TabellaPercorsi::kDitte));
    for (int i = 0; i < preparati.size(); ++i) {
        const Preparato& p = preparati[i];
        const QString codice = inPosto[i].second;
        if (!confermaSostituzione(p)) {
            diario.Annota("saltato", p.tipo, codice);
            rimuoviAlbero(p.nuova);
            continue;
        }
        diario.Annota("scambio", p.tipo, codice);
        vb::PassoPerProve(QStringLiteral("sostituzione ") + QFileInfo(p.nuova).fileName());
        const Esito e = registra(diario, p.nuova, p.attuale, p.tipo, p.codice, p.nome,
                                 p.tipo == kDitta ? &nomiDitte : nullptr);
        diario.Annota(e == Esito::Fatto ? "fatto" : "saltato", p.tipo, codice);
        if (e == Esito::Fatto) resoconto->ripristinate.insert(Resoconto::Di(p.tipo, p.codice));
        // Abort leaves nothing rebuilt behind; Ignore leaves a company's rebuilt folder.
        if (e == Esito::Interrotto) return scarta(i);
        if (e == Esito::Saltato && p.tipo == kDocumenti) rimuoviAlbero(p.nuova);
    }
    vb::PassoPerProve(QStringLiteral("sostituzioni finite"));
    return Esito::Fatto;
}

}  // namespace

QString TestoErrore(const QString& tipo, const QString& codice) {
    if (tipo == kDitta)
        return QStringLiteral("Errore durante il ripristino dell'azienda ") + codice +
               QStringLiteral(
                   ": se si lavora in ambiente di rete verificare che nessun altro utente utilizza "
                   "l'azienda specificata.") +
               kCRLF + kCRLF +
               QStringLiteral(
                   "Se si desidera ritentare il ripristino selezionare RIPROVA, per ignorare il "
                   "ripristino dell'azienda ") +
               codice +
               QStringLiteral(
                   " selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare completamente "
                   "l'operazione di ripristino copie.");
    return QStringLiteral(
               "Errore durante il ripristino dei documenti standard: se si lavora in ambiente di rete "
               "verificare che nessun altro utente utilizza i documenti specificati.") +
           kCRLF + kCRLF +
           QStringLiteral(
               "Se si desidera ritentare il ripristino selezionare RIPROVA, per ignorare il ripristino "
               "dei documenti selezionare IGNORA, altrimenti selezionare INTERROMPI per annullare "
               "completamente l'operazione di ripristino copie.");
}

bool RegistraAziendaRipristinata(const QString& origine, const QString& destinazione, const QString& tipo,
                                 const QString& codice, const QString& nome) {
    try {
        DiarioRipristino diario({}, {{tipo, tipo == kDitta ? codice : QString()}});
        return registra(diario, origine, destinazione, tipo, codice, nome) != Esito::Interrotto;
    } catch (const vb::Errore& e) {
        avvisa(e.Description());
        return false;
    }
}

void RipristinaCopia() {
    mDittaInLinea::ChiudiDitta(false);
    Resoconto resoconto;
    const Esito esito = ripristina(&resoconto);
    vb::PassoPerProve(QStringLiteral("fine del ripristino"));
    if (servizi::FinestraAttesa* finestra = servizi::Attesa()) finestra->Scarica();
    if (esito == Esito::Interrotto) vb::MsgBox(resoconto.Testo(), vb::vbExclamation, QStringLiteral("Fine"));
    mDittaInLinea::ApriDitta(true);
}

}  // namespace RipristinoCopia
