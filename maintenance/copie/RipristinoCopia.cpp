#include "maintenance/copie/RipristinoCopia.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdVersioni.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/RipristinoComune.h"
#include "maintenance/copie/RipristinoControlli.h"
#include "maintenance/copie/RipristinoDiario.h"
#include "maintenance/copie/RipristinoRicostruzione.h"
#include "maintenance/copie/RipristinoScambio.h"
#include "maintenance/copie/VociCopia.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <functional>
#include <memory>

namespace RipristinoCopia {

namespace {

// ---- The work folder ----

// The items the data folder already holds, named as their entries begin (the markers of the
// package class, given to it without a file for each).
QStringList marcatori() {
    QStringList r;
    for (const QString& f : FileDi(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti))) {
        if (f.compare(QLatin1String("Catalogo.mdb"), Qt::CaseInsensitive) == 0 ||
            f.compare(QLatin1String("Catalogo.ldb"), Qt::CaseInsensitive) == 0 || VociCopia::FileGiornale(f))
            continue;
        r << VociCopia::kDocumenti;
        break;
    }
    if (!FileDi(TabellaPercorsi::Voce(TabellaPercorsi::kTestiNotaStandard), true).isEmpty())
        r << VociCopia::kDocumenti + VociCopia::kNI;
    // Only the companies' own folders: not the program's work (the work folder itself among
    // them), data put aside or a folder an earlier restore rebuilt.
    for (const QString& d :
         os::ElencoFile(TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + QStringLiteral("*"),
                        os::attrCartella | os::attrNascosto))
        if (mCodiciAzienda::VoceCartellaDitte(d) == mCodiciAzienda::VoceDitte::Azienda &&
            ArchivioCompresso::NomeVoceValido(d))
            r << VociCopia::PrefissoDitta(d);
    return r;
}

// The work folder W of one restore: hidden in the companies folder, on the disk of the data,
// where the rebuilt folders take its entries by a rename (the private temporary folder is in
// memory and may be far smaller than a studio). It is named in the mark of the restore's work
// before it is made (another workstation's start sweeps it only once that restore is gone), and
// goes with all it holds however the restore ends.
class CartellaLavoro {
  public:
    explicit CartellaLavoro(os::Lavoro& segno) {
        const QString percorso = mFileAzienda::NomeProvvisorio(
            TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + QStringLiteral("Ripristino"),
            NomiDiLavoro::Provvisorio::Ripristino);
        if (!segno.Annota(percorso)) {
            errore_ = segno.Errore();
            return;
        }
        errno = 0;
        if (!CreaCartella(percorso)) {
            errore_ = os::DescrizioneErroreSistema(errno);
            return;
        }
        percorso_ = percorso;
    }
    ~CartellaLavoro() { Svuota(); }
    CartellaLavoro(const CartellaLavoro&) = delete;
    CartellaLavoro& operator=(const CartellaLavoro&) = delete;
    const QString& Percorso() const { return percorso_; }
    const QString& Errore() const { return errore_; }
    // Removes it with everything still in it.
    void Svuota() {
        if (!percorso_.isEmpty()) mFileAzienda::RimuoviAlbero(percorso_);
    }

  private:
    QString percorso_;
    QString errore_;
};

// A code that names one folder of its own, which the companies folder holds as a company's.
bool codiceValido(const QString& codice) {
    return mCodiciAzienda::NomeSingolo(codice) &&
           mCodiciAzienda::VoceCartellaDitte(codice) == mCodiciAzienda::VoceDitte::Azienda;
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
    // The companies folder read once for the spelling of every company already there.
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    const NomiPiegati nomiDitte = NomiPiegatiDi(ditte);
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
        } else if (const QString reale = os::PercorsoRealeTra(ditte, a.codice, &nomiDitte);
                   !reale.isEmpty()) {
            a.codice = QFileInfo(SenzaBarra(reale)).fileName();
        }
        aziende.append(a);
    }
    return aziende;
}

// Before the data in use are replaced the user is told which, by what, and where they will
// stay; true to replace them. nomiDitte: the companies folder's names, read once for every item.
bool confermaSostituzione(const Preparato& p, const NomiPiegati& nomiDitte) {
    const bool ditta = p.tipo == kDitta;
    const QString reale = SenzaBarra(
        ditta ? os::PercorsoRealeTra(TabellaPercorsi::Voce(TabellaPercorsi::kDitte), p.codice, &nomiDitte)
              : os::PercorsoReale(p.attuale));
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
        [&] {
            // Older copies go only where a ".BAK" takes a dated name: the companies folder's names
            // tell, read once for every item.
            const QString bak = reale + QStringLiteral(".BAK");
            if (ditta && !nomiDitte.contains(QFileInfo(bak).fileName().toCaseFolded())) return QString();
            const QString tolte =
                DiarioOperazione::FraseCopieTolte(DiarioOperazione::CopieDaTogliere(bak), true);
            return tolte.isEmpty() ? QString() : u' ' + tolte;
        }() +
        kCRLF + kCRLF +
        (ditta ? QStringLiteral("Sostituire l'azienda %1?").arg(p.codice)
               : QStringLiteral("Sostituire i documenti standard?"));
    return vb::MsgBox(testo, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, kTitolo) == vb::vbYes;
}

// What a restore did with each item it took up, for the message of a restore that stopped.
struct Resoconto {
    QStringList voci;  // "i documenti standard", "l'azienda 0001", in the order taken up
    QSet<QString> ripristinate;
    bool annullato = false;  // the user stopped it with "Annulla" before anything was replaced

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

// The folder in use of an item, as found on disk ("" when there is none). nomiDitte: the
// companies folder's names, read once for every item.
QString cartellaInUso(const Preparato& p, const NomiPiegati& nomiDitte) {
    return p.tipo == kDitta
               ? os::PercorsoRealeTra(TabellaPercorsi::Voce(TabellaPercorsi::kDitte), p.codice, &nomiDitte)
               : os::PercorsoReale(p.attuale);
}

// Before anything is asked or replaced, an item whose folder in use cannot be replaced now (in
// line on another workstation, an archive held) is told with the prompt of its kind: Retry
// looks again, Ignore leaves the item out (Saltato), Abort stops the restore (Interrotto).
// nomiDitte: the companies folder's names, read once for every item; prove: the trials of the
// folders' locks, started for every item together.
Esito sostituibile(const Preparato& p, const NomiPiegati& nomiDitte, ProveBlocchi* prove) {
    for (;;) {
        const QString causa = MotivoInUso(p.tipo, p.codice, cartellaInUso(p, nomiDitte), {},
                                          p.tipo == kDitta ? &nomiDitte : nullptr, prove);
        if (causa.isEmpty()) return Esito::Fatto;
        if (const std::optional<Esito> e = Chiedi(causa, p.tipo, p.codice)) return *e;
    }
}

// Every item rebuilt and checked from the entries of W (markers, and any empty entry, stay
// behind): the standard documents, then each company of the package, the folders that passed
// their checks in *preparati. Interrotto (told): the restore stops. avanza (may be empty) is told
// the progress before each item and once all are done; false stops the restore there
// (Interrotto, resoconto->annullato).
Esito ricostruisciTutti(const QString& w, const QList<ArchivioCompresso::Elemento>& elementi,
                        ControlliVoci* controlli, os::SincronizzazioneInCorso* suDisco,
                        const std::function<bool(int)>& avanza, Resoconto* resoconto,
                        QList<Preparato>* preparati) {
    QStringList voci;
    for (const QString& f : FileDi(w, true))
        if (QFileInfo(w + u'/' + f).size() != 0) voci << f;
    // Each company's entries, found once: the entries of "{DITTA}{" + K + "}" by K in any case.
    QHash<QString, QStringList> vociDitta;
    for (const QString& v : voci) {
        if (!v.startsWith(QLatin1String("{DITTA}{"), Qt::CaseInsensitive)) continue;
        const int chiusa = v.indexOf(u'}', 8);
        if (chiusa > 8) vociDitta[v.mid(8, chiusa - 8).toCaseFolded()] << v;
    }
    const bool documenti = !VociCon(voci, VociCopia::kDocumenti).isEmpty();
    const QList<AziendaCopia> aziende = aziendeDi(voci, elementi);
    const int totale = int(documenti) + int(aziende.size());
    int fatti = 0;
    auto continua = [&] {
        if (!avanza || avanza(totale == 0 ? 100 : fatti++ * 100 / totale)) return true;
        resoconto->annullato = true;
        return false;
    };
    if (documenti) {
        if (!continua()) return Esito::Interrotto;
        resoconto->Preso(Resoconto::Di(kDocumenti, QString()));
        Preparato p;
        const Esito e = RicostruisciDocumenti(w, voci, controlli, suDisco, &p);
        if (e == Esito::Interrotto) return e;
        for (const ArchivioCompresso::Elemento& el : elementi)
            if (el.Prefisso.compare(VociCopia::kDocumenti, Qt::CaseInsensitive) == 0)
                p.descrizione = el.Descrizione;
        if (e == Esito::Fatto) *preparati << p;
    }
    for (const AziendaCopia& a : aziende) {
        if (!continua()) return Esito::Interrotto;
        resoconto->Preso(Resoconto::Di(kDitta, a.codice));
        if (!a.rifiuto.isEmpty()) {
            Avvisa(a.rifiuto);
            continue;
        }
        Preparato p;
        const Esito e = RicostruisciAzienda(w, vociDitta.value(a.chiave.toCaseFolded()), a.chiave, a.codice,
                                            controlli, suDisco, &p);
        if (e == Esito::Interrotto) return e;
        p.descrizione = a.descrizione;
        if (e == Esito::Fatto) *preparati << p;
    }
    // Stopped once the last item is checked, nothing is replaced either.
    return continua() ? Esito::Fatto : Esito::Interrotto;
}

// What cannot be replaced now is told first, before any question: an item left out goes from
// *preparati. Interrotto: the restore stops. The locks of every folder in use are tried
// together first.
Esito tralasciaNonSostituibili(QList<Preparato>* preparati) {
    NomiPiegati nomiDitte = NomiPiegatiDi(TabellaPercorsi::Voce(TabellaPercorsi::kDitte));
    ProveBlocchi prove;
    for (const Preparato& p : *preparati) prove.Avvia(cartellaInUso(p, nomiDitte));
    for (int i = 0; i < preparati->size();) {
        const Esito e = sostituibile((*preparati)[i], nomiDitte, &prove);
        // A Retry after the prompt finds the folder as it is then.
        if (e != Esito::Fatto) nomiDitte = NomiPiegatiDi(TabellaPercorsi::Voce(TabellaPercorsi::kDitte));
        if (e == Esito::Interrotto) return e;
        if (e == Esito::Fatto) {
            ++i;
            continue;
        }
        // Ignore leaves a company's rebuilt folder, as after a swap that failed.
        if ((*preparati)[i].tipo == kDocumenti) mFileAzienda::RimuoviAlbero((*preparati)[i].nuova);
        preparati->removeAt(i);
    }
    return Esito::Fatto;
}

QString codiceInDiario(const Preparato& p) {
    return p.tipo == kDitta ? p.codice : QString();
}

// The journal names every item to put in place before the first swap; false (told) when it
// cannot.
bool scriviVoci(DiarioRipristino& diario, const QList<Preparato>& preparati) {
    QList<std::pair<QString, QString>> inPosto;
    for (const Preparato& p : preparati) inPosto.append({p.tipo, codiceInDiario(p)});
    try {
        diario.Voci(inPosto);
        return true;
    } catch (const vb::Errore& e) {
        Avvisa(QStringLiteral(
                   "Impossibile scrivere il diario del ripristino (%1): senza di esso un'interruzione "
                   "lascerebbe i dati a metà, perciò non è stato sostituito nulla.")
                   .arg(e.Description()));
        return false;
    }
}

// The restore's claim on the data folder, before it makes anything: nullptr (told) when another
// restore runs or the journal cannot be written.
std::unique_ptr<DiarioRipristino> rivendica() {
    try {
        return std::make_unique<DiarioRipristino>();
    } catch (const vb::Errore& e) {
        Avvisa(e.Number() == 70 ? e.Description()
                                : QStringLiteral("Impossibile scrivere il diario del ripristino (%1): non è "
                                                 "stato ripristinato nulla.")
                                      .arg(e.Description()));
        return nullptr;
    }
}

// Each item goes in place of its folder, once the user has agreed to the replacement; the
// journal lets the next start tell what a kill left of it. Every question is asked first, then
// the folders in use are looked at again together (their locks tried at once) and the items
// swapped one by one. Interrotto: the restore stops, the rebuilt folders of the items from *da
// on still to be removed.
Esito sostituisciTutti(DiarioRipristino& diario, QList<Preparato>& preparati, Resoconto* resoconto, int* da) {
    // The companies folder read once for the swaps of every company (each looks in it for an
    // older ".BAK" of its own, which most have not).
    const NomiPiegati nomiDitte = NomiPiegatiDi(TabellaPercorsi::Voce(TabellaPercorsi::kDitte));
    QList<Preparato> confermati;
    for (const Preparato& p : std::as_const(preparati)) {
        if (confermaSostituzione(p, nomiDitte)) {
            confermati << p;
            continue;
        }
        diario.Annota("saltato", p.tipo, codiceInDiario(p));
        mFileAzienda::RimuoviAlbero(p.nuova);
    }
    preparati = confermati;
    // The companies put in place go into the catalogue together once the swaps are over (also
    // when the restore stops after some of them), and the companies folder goes to disk once
    // after the last swap, before the journal goes (its steps, each swap's on disk before the
    // swap's renames, let the start finish what a kill leaves).
    struct CartellaSuDisco {
        ~CartellaSuDisco() { os::Sincronizza(TabellaPercorsi::Voce(TabellaPercorsi::kDitte)); }
    } suDisco;
    CatalogoInAttesa catalogo;
    ProveBlocchi prove;
    for (const Preparato& p : std::as_const(preparati)) prove.Avvia(cartellaInUso(p, nomiDitte));
    for (int i = 0; i < preparati.size(); ++i) {
        const Preparato& p = preparati[i];
        const QString codice = codiceInDiario(p);
        diario.Annota("scambio", p.tipo, codice);
        vb::PassoPerProve(QStringLiteral("sostituzione ") + QFileInfo(p.nuova).fileName());
        const Esito e = RegistraRipristinata(diario, p.nuova, p.attuale, p.tipo, p.codice, p.nome,
                                             p.tipo == kDitta ? &nomiDitte : nullptr, &catalogo,
                                             p.tipo != kDitta, &prove);
        diario.Annota(e == Esito::Fatto ? "fatto" : "saltato", p.tipo, codice);
        if (e == Esito::Fatto) resoconto->ripristinate.insert(Resoconto::Di(p.tipo, p.codice));
        // Abort leaves nothing rebuilt behind; Ignore leaves a company's rebuilt folder.
        if (e == Esito::Interrotto) {
            *da = i;
            return e;
        }
        if (e == Esito::Saltato && p.tipo == kDocumenti) mFileAzienda::RimuoviAlbero(p.nuova);
    }
    return Esito::Fatto;
}

Esito ripristina(Resoconto* resoconto) {
    // One restore of the data folder at a time: its journal claims the folder first.
    const std::unique_ptr<DiarioRipristino> diario = rivendica();
    if (!diario) return Esito::Saltato;
    // The catalogue's archive is opened once the swaps are over: its key (when no connection
    // holds it already) is derived meanwhile on another core, beside the package's reading and
    // the checks, not after them.
    mCatalogoAziende::PreparaChiaveStudio();
    // The mark of the restore's work, from here to its end: it names the work folder and each
    // rebuilt folder before they are made.
    os::Lavoro segno(FileSegnato());
    if (!segno.Messo()) {
        Avvisa(QStringLiteral(
                   "Impossibile segnare alle altre postazioni il ripristino in corso (%1): non è stato "
                   "ripristinato nulla.")
                   .arg(segno.Errore()));
        return Esito::Interrotto;
    }
    // W on the data's disk; nothing of the restore goes into the temporary folder in memory.
    CartellaLavoro lavoro(segno);
    const QString w = lavoro.Percorso();
    if (w.isEmpty()) {
        Avvisa(QStringLiteral("Impossibile creare la cartella di lavoro del ripristino in '%1': %2.")
                   .arg(TabellaPercorsi::Voce(TabellaPercorsi::kDitte), lavoro.Errore()));
        return Esito::Interrotto;
    }
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kLavoro, w);

    ArchivioCompresso archivio;
    archivio.setApplicazione(QStringLiteral("Corvane"));
    archivio.setDescrizioneApplicazione(QStringLiteral("Corvane e nota integrativa"));
    archivio.setVersioneDati(qdVersioni::VersioneProgramma());
    archivio.setCartellaLavoro(w);
    archivio.setPresenti(marcatori());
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
            Avvisa(archivio.Errore() + kCRLF + kCRLF + QStringLiteral("Non è stato ripristinato nulla."));
        return Esito::Saltato;
    }
    QWidget* principale = shell ? shell->FinestraPrincipale() : nullptr;
    servizi::FinestraAttesa* finestra = servizi::Attesa();
    if (finestra) finestra->Mostra(principale);
    // The rebuild and its checks may be stopped from the wait window ("Annulla"); the swaps,
    // journalled, may not.
    std::function<bool(int)> avanza;
    if (finestra) avanza = finestra->Annullabile(principale, QString());
    diario->Pacchetto(archivio.Pacchetto());
    vb::PassoPerProve(QStringLiteral("copia estratta"));
    QList<ArchivioCompresso::Elemento> elementi;
    for (const ArchivioCompresso::Elemento& e : archivio.Elementi())
        if (e.Scelto) elementi << e;

    // Everything is rebuilt and checked first: a failure here leaves every folder in use as
    // it was.
    QList<Preparato> preparati;
    os::SincronizzazioneInCorso suDisco;
    auto scarta = [&](int da) {
        suDisco.Attendi();
        for (int i = da; i < preparati.size(); ++i) mFileAzienda::RimuoviAlbero(preparati[i].nuova);
        return Esito::Interrotto;
    };
    const Esito ricostruite =
        ricostruisciTutti(w, elementi, &controlli, &suDisco, avanza, resoconto, &preparati);
    // The entries are in their rebuilt folders, or the restore stops: the checks not begun are
    // dropped, and what W still holds (markers, entries no folder takes) goes now, before the
    // questions.
    controlli.Ferma();
    if (ricostruite == Esito::Interrotto) return scarta(0);
    lavoro.Svuota();
    // From here on the restore is not stopped: the window goes on without "Annulla".
    if (avanza) {
        avanza = nullptr;
        finestra->Scarica();
        finestra->Mostra(principale);
    }

    // Every rebuilt folder on disk before the first goes in place.
    QString causa;
    if (const QString mancato = suDisco.Attendi(&causa); !mancato.isEmpty()) {
        Avvisa(causa.isEmpty()
                   ? QStringLiteral("Impossibile scrivere su disco il file '%1'.").arg(mancato)
                   : QStringLiteral("Impossibile scrivere su disco il file '%1': %2.").arg(mancato, causa));
        return scarta(0);
    }
    if (tralasciaNonSostituibili(&preparati) == Esito::Interrotto) return scarta(0);
    if (!scriviVoci(*diario, preparati)) return scarta(0);
    int da = 0;
    if (sostituisciTutti(*diario, preparati, resoconto, &da) == Esito::Interrotto) return scarta(da);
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
        DiarioRipristino diario;
        diario.Voci({{tipo, tipo == kDitta ? codice : QString()}});
        return RegistraRipristinata(diario, origine, destinazione, tipo, codice, nome) != Esito::Interrotto;
    } catch (const vb::Errore& e) {
        Avvisa(e.Description());
        return false;
    }
}

void RipristinaCopia() {
    mDittaInLinea::ChiudiDitta(false);
    Resoconto resoconto;
    const Esito esito = ripristina(&resoconto);
    vb::PassoPerProve(QStringLiteral("fine del ripristino"));
    if (servizi::FinestraAttesa* finestra = servizi::Attesa()) finestra->Scarica();
    if (esito == Esito::Interrotto)
        vb::MsgBox(resoconto.annullato
                       ? QStringLiteral("Ripristino annullato: non è stato ripristinato nulla.")
                       : resoconto.Testo(),
                   vb::vbExclamation, QStringLiteral("Fine"));
    mDittaInLinea::ApriDitta(true);
}

}  // namespace RipristinoCopia
