#include "archive/mDittaInLinea.h"

#include "archive/NomiDiLavoro.h"
#include "archive/RegistroProgramma.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdSistema.h"
#include "platform/db/Database.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <cerrno>

namespace mDittaInLinea {

QString CodiceDittaInLinea;
QString EsercizioInLinea = QStringLiteral(" ");
QString RagioneSocialeInLinea = QStringLiteral("NESSUNA DITTA IN LINEA");
QDate InizioEsercizioInLinea;
QDate FineEsercizioInLinea;
bool BilancioAbbreviatoInLinea = false;
bool ConfermaBilancioImportato = false;

namespace {

// The mark on the general archive of the company in line: other workstations see that the
// company is at work here (a restore or a deletion waits), and it goes with the process.
os::SegnoUso& segnoInLinea() {
    static os::SegnoUso segno;
    return segno;
}

const QString kNessunaDitta = QStringLiteral("NESSUNA DITTA IN LINEA");
const QString kTitoloErrore = QStringLiteral("Errore apertura ditta");

// Folder-table entries used here.
constexpr long kCartellaDati = 2;
constexpr long kCartellaDitte = 4;
constexpr long kCartellaDitta = 7;
constexpr long kCartellaDocumentiEsercizio = 11;
constexpr long kCartellaTestiStandard = 12;
constexpr long kCartellaTestiDitta = 13;

QString raddoppiaE(const QString& s) {
    QString r = s;
    r.replace(u'&', QStringLiteral("&&"));
    return r;
}

// A company code names one folder inside the companies folder: a code that could lead
// anywhere else (a separator, "." or "..", control characters) names no company.
bool codiceCartella(const QString& codice) {
    if (codice.trimmed() == QLatin1String(".") || codice.trimmed() == QLatin1String("..")) return false;
    for (const QChar c : codice)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/' || c == u'\\') return false;
    return true;
}

QString cartella(long indice) {
    return TabellaPercorsi::PercorsoLavoro(indice, QString());
}

void impostaCartella(long indice, const QString& valore) {
    TabellaPercorsi::PercorsoLavoro(indice, valore);
}

// The main window's pointer and enabled state around a long operation.
void cursoreAttesa(QWidget* w, bool attesa) {
    if (!w) return;
    if (attesa)
        w->setCursor(Qt::WaitCursor);
    else
        w->unsetCursor();
}

void chiudiSeAperto(const QString& nome) {
    if (qdGestioneTabelle::EsisteConnessione(nome)) qdGestioneTabelle::ChiudiDatabase(nome, false);
}

// Reads the one row of a table of the year archive; false when it does not hold exactly one.
bool leggiRigaUnica(const QString& sql, const QString& nomeRecordset,
                    const std::function<void(db::Recordset&)>& leggi) {
    const QString& nome = nomeRecordset;
    if (!qdGestioneTabelle::ApriRecordset(QStringLiteral("dbEsercizio"), sql, db::adOpenStatic,
                                          db::adLockBatchOptimistic, nome, false))
        throw vb::Errore(3078, QStringLiteral("Impossibile leggere la tabella: ") + sql);
    bool letta = false;
    try {
        db::Recordset& rs = qdGestioneTabelle::Recordset(nome);
        if (rs.RecordCount() == 1) {
            rs.MoveFirst();
            leggi(rs);
            letta = true;
        }
    } catch (...) {
        qdGestioneTabelle::ChiudiRecordset(nome);
        throw;
    }
    qdGestioneTabelle::ChiudiRecordset(nome);
    return letta;
}

// The archive of the company in line passes the engine's quick check before anything is
// written to it; a damaged one is reported (whatever the messages flag: a damaged year is
// never opened in silence) with the backup copies that exist. An archive that does not even
// open is left to its builder, which says why.
bool archivioIntegro(const QString& percorso, const QString& codice) {
    db::ConnessionePtr c = db::Connessione::Apri(percorso, os::PasswordArchivi());
    if (!c) return true;
    QString problema;
    const bool integro = c->ControlloRapido(&problema);
    c->Close();
    if (!integro) {
        const vb::Errore causa(3343,
                               QStringLiteral("L'archivio '%1' è danneggiato: il controllo dell'archivio ha "
                                              "trovato errori (%2).")
                                   .arg(percorso, problema));
        vb::MsgBox(QStringLiteral("Impossibile aprire la ditta con codice '") + codice +
                       QStringLiteral("'.\n") + qdGestioneTabelle::SpiegazioneArchivio(percorso, causa),
                   vb::vbCritical, kTitoloErrore);
    }
    return integro;
}

}  // namespace

// ---- Other workstations ----

namespace {

QString generaleDi(const QString& cartellaDitta) {
    return qdGestioneTabelle::PercorsoArchivio(cartellaDitta, QStringLiteral("DatiGenerali"));
}

}  // namespace

std::optional<os::UsoAltrui> UsoAltroveDitta(const QString& cartellaDitta) {
    return os::UsoAltrove(generaleDi(cartellaDitta), &segnoInLinea());
}

namespace {

QString quando(const QDateTime& t) {
    return vb::Format(t, QStringLiteral("dd/mm/yyyy hh:nn"));
}

// Who holds the company, as the refusal names it, saying no more than this look knows: another
// workstation (a clone too, once its mark of this machine's id is seen renewed); a mark of this
// machine's id and another boot not yet seen renewed, not yet known as this workstation's from
// before its restart or a clone's; this workstation before its restart, once its mark has missed
// a renewal while this boot runs.
QString chiLaTiene(const os::UsoAltrui& uso) {
    if (uso.primaDelRiavvio)
        return QStringLiteral("risulta in linea su questa postazione prima del suo ultimo riavvio") +
               (uso.utente.isEmpty() ? QString() : QStringLiteral(" (utente ") + uso.utente + u')');
    const QString chi = uso.Descrizione();
    const QString tra = chi.isEmpty() ? QString() : QStringLiteral(" (") + chi + u')';
    if (uso.altroAvvio && !uso.vistoRinnovare)
        return QStringLiteral(
                   "risulta in linea con l'identificativo di questa macchina da un altro suo avvio") +
               tra +
               QStringLiteral(
                   ": può essere questa postazione prima del suo ultimo riavvio o una macchina clonata da "
                   "questa");
    return QStringLiteral("è in linea su un'altra postazione") + tra;
}

// What this look knows of the mark's renewals: missed since when, or not yet seen; and from when
// it can be removed if it stays as it is.
QString statoRinnovi(const os::UsoAltrui& uso) {
    if (!uso.rinnovato)
        return QStringLiteral(
                   ", ma il suo segno non viene rinnovato dal %1: se resta fermo, dal %2 si potrà toglierlo")
            .arg(quando(uso.ultimoSegno), quando(uso.libera));
    if (!uso.vistoRinnovare)
        return QStringLiteral(
                   "; il suo segno non è stato ancora visto rinnovare da questa postazione: se resta fermo, "
                   "dal %1 si potrà toglierlo")
            .arg(quando(uso.libera));
    return {};
}

// A mark in doubt (seen unchanged for the lease): the question whether to remove it; true when
// it was removed.
bool toltoSuRichiesta(const os::UsoAltrui& uso, const QString& codice, const QString& titolo) {
    const QString chi = uso.primaDelRiavvio
                            ? QStringLiteral("su questa postazione prima del suo ultimo riavvio")
                            : QStringLiteral("sulla ") + uso.Descrizione();
    const int r = vb::MsgBox(
        QStringLiteral(
            "L'azienda %1 risulta in linea %2, ma quella postazione non ne dà più segno: il suo segno non "
            "viene rinnovato dal %3 (da allora questa postazione lo vede fermo). Può essere stata "
            "spenta, o il programma si è interrotto.\n\nSe Corvane non è più aperto con questa azienda "
            "sulla postazione %4, il segno che vi ha lasciato può essere tolto.\n\nTogliere il segno e "
            "continuare?")
            .arg(codice, chi, quando(uso.ultimoSegno), uso.postazione),
        vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, titolo);
    if (r != vb::vbYes || !QFile::remove(uso.segno)) return false;
    os::Dimentica(uso.segno);
    qWarning().noquote() << "Segno di uso" << uso.segno << "tolto su richiesta dell'utente";
    return true;
}

}  // namespace

QString InLineaAltrove::Rifiuto(const QString& cosa, const QString& finoA) const {
    return testo + QStringLiteral(": ") + cosa + (rinnovato ? finoA : QString());
}

std::optional<InLineaAltrove> RifiutoInLineaAltrove(const QString& cartellaDitta, const QString& codice,
                                                    const QString& titolo) {
    for (;;) {
        const std::optional<os::UsoAltrui> uso = UsoAltroveDitta(cartellaDitta);
        if (!uso) return std::nullopt;
        if (!uso->certo && toltoSuRichiesta(*uso, codice, titolo)) continue;
        // Closing the company there frees it where its holder is known to be at work (or the user
        // kept a mark in doubt); not for this workstation's own mark from before its restart.
        return InLineaAltrove{
            QStringLiteral("L'azienda ") + codice + u' ' + chiLaTiene(*uso) + statoRinnovi(*uso),
            (uso->rinnovato && uso->vistoRinnovare && !uso->primaDelRiavvio) || !uso->certo};
    }
}

namespace {

// A journal as a claim on a company: who wrote it, whether that work may still be under way, and
// the lines of the work.
struct DiarioLetto {
    QString postazione;
    bool interrotto = false;
    QStringList righe;
};

std::optional<DiarioLetto> leggiDiario(const QString& file, const QString& proprio) {
    if (!proprio.isEmpty() && QFileInfo(file).absoluteFilePath() == QFileInfo(proprio).absoluteFilePath())
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray testo = f.read(1024 * 1024);
    // A journal stopped before it was whole did nothing; this process's own is no other work.
    if (!testo.contains("\nprocesso=") || os::DiQuestoProcesso(testo)) return std::nullopt;
    DiarioLetto c;
    for (const QString& riga : QString::fromUtf8(testo).split(u'\n', Qt::SkipEmptyParts)) {
        if (riga.startsWith(QLatin1String("host="))) c.postazione = riga.mid(5);
        c.righe << riga;
    }
    c.interrotto = os::Giudica(file, testo).vita != os::Vita::Viva;
    return c;
}

}  // namespace

QString LavoroAltrui::Descrizione() const {
    const QString dove = postazione.isEmpty() ? QStringLiteral("su un'altra postazione")
                                              : QStringLiteral("sulla postazione ") + postazione;
    if (interrotto)
        return dove + QStringLiteral(
                          " si è interrotto un lavoro (%1), che viene ripreso al prossimo avvio del "
                          "programma")
                          .arg(lavoro);
    return dove + QStringLiteral(" è in corso ") + lavoro;
}

namespace {

// The year of a journal of the company's folder about one of its years (".Esercizio2025.mdb." +
// its kind); empty for any other name.
QString annoDelDiario(const QString& nome) {
    const auto tipo = NomiDiLavoro::TipoDiario(nome);
    if (!tipo || !nome.startsWith(QLatin1String(".Esercizio"), Qt::CaseInsensitive)) return {};
    const QString archivio = nome.mid(1, nome.size() - 2 - NomiDiLavoro::Tipo(*tipo).size());
    if (!archivio.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) return {};
    return archivio.mid(9, archivio.size() - 9 - 4);
}

// The work a journal of a year names, in words.
QString lavoroSullEsercizio(const QString& nome, const QString& anno, const QString& codice) {
    const QString di = QStringLiteral("dell'esercizio ") + anno + QStringLiteral(" dell'azienda ") + codice;
    switch (NomiDiLavoro::TipoDiario(nome).value_or(NomiDiLavoro::Diario::Eliminazione)) {
        case NomiDiLavoro::Diario::Creazione:
            return QStringLiteral("la creazione ") + di;
        case NomiDiLavoro::Diario::Caricamento:
            return QStringLiteral("il caricamento dei dati ") + di;
        case NomiDiLavoro::Diario::Eliminazione:
        case NomiDiLavoro::Diario::Importazione:
            break;
    }
    return QStringLiteral("l'eliminazione ") + di;
}

}  // namespace

namespace {

// A restore claims the companies it will put in place until each is done: the work of the first
// journal of a restore that names the company among its items still to do.
std::optional<LavoroAltrui> ripristinoDellaDitta(const QString& codice, const QString& proprio) {
    const QString dati = cartella(kCartellaDati);
    if (dati.isEmpty()) return std::nullopt;
    for (const QString& f : NomiDiLavoro::DiariRipristino(dati)) {
        const auto l = leggiDiario(f, proprio);
        if (!l) continue;
        const QString voce = QStringLiteral("Ditta\t") + codice;
        bool nominata = false, finita = false;
        for (const QString& r : l->righe) {
            const QString dopo = r.section(u'\t', 1);
            if (dopo.compare(voce, Qt::CaseInsensitive) != 0) continue;
            nominata = nominata || r.startsWith(QLatin1String("voce\t"));
            finita =
                finita || r.startsWith(QLatin1String("fatto\t")) || r.startsWith(QLatin1String("saltato\t"));
        }
        if (nominata && !finita)
            return LavoroAltrui{QStringLiteral("il ripristino dell'azienda ") + codice +
                                    QStringLiteral(" da una copia di sicurezza"),
                                l->postazione, l->interrotto};
    }
    return std::nullopt;
}

}  // namespace

std::optional<LavoroAltrui> LavoroSullaDitta(const QString& codice, const QString& anno,
                                             const QString& proprio, const QSet<QString>* nomiDitte) {
    const QString ditte = cartella(kCartellaDitte);
    if (ditte.isEmpty() || !codiceCartella(codice) || codice.isEmpty()) return std::nullopt;
    struct Candidato {
        QString file, lavoro;
        bool neiNomi = false;  // a mark of the companies folder itself
    };
    QList<Candidato> candidati{
        {ditte + u'.' + codice + QStringLiteral(".eliminazione"),
         QStringLiteral("l'eliminazione dell'azienda ") + codice, true},
        {ditte + u'.' + codice + QStringLiteral(".importazione"),
         QStringLiteral("l'importazione dal programma precedente dell'azienda ") + codice, true}};
    if (anno == kOgniEsercizio) {
        for (const QString& nome : os::NomiNellaCartella(ditte + codice + u'/'))
            if (const QString anno = annoDelDiario(nome); !anno.isEmpty())
                candidati.append({ditte + codice + u'/' + nome, lavoroSullEsercizio(nome, anno, codice)});
    } else if (!anno.trimmed().isEmpty() && codiceCartella(anno)) {
        const QString archivio =
            ditte + codice + QStringLiteral("/Esercizio") + anno.trimmed() + QStringLiteral(".mdb");
        for (const NomiDiLavoro::Diario d :
             {NomiDiLavoro::Diario::Eliminazione, NomiDiLavoro::Diario::Creazione,
              NomiDiLavoro::Diario::Caricamento}) {
            const QString diario = NomiDiLavoro::DiarioDi(archivio, d);
            candidati.append(
                {diario, lavoroSullEsercizio(QFileInfo(diario).fileName(), anno.trimmed(), codice)});
        }
    }
    for (const Candidato& c : candidati) {
        const QString reale = c.neiNomi ? os::PercorsoRealeTra(ditte, c.file.mid(ditte.size()), nomiDitte)
                                        : os::PercorsoReale(c.file);
        if (reale.isEmpty()) continue;
        if (const auto l = leggiDiario(reale, proprio))
            return LavoroAltrui{c.lavoro, l->postazione, l->interrotto};
    }
    return ripristinoDellaDitta(codice, proprio);
}

// ---- Global variables ----

std::optional<vb::Variante> CollezioneVariabili::Valore(const QString& nome) const {
    for (int i = 0; i < nomi_.size(); ++i)
        if (nomi_[i].compare(nome, Qt::CaseInsensitive) == 0) return valori_[i];
    return std::nullopt;
}

void CollezioneVariabili::Imposta(const QString& nome, const vb::Variante& valore) {
    for (int i = 0; i < nomi_.size(); ++i) {
        if (nomi_[i].compare(nome, Qt::CaseInsensitive) == 0) {
            nomi_.removeAt(i);
            valori_.removeAt(i);
            break;
        }
    }
    nomi_.append(nome);
    valori_.append(valore);
}

void CollezioneVariabili::Svuota() {
    nomi_.clear();
    valori_.clear();
}

QStringList CollezioneVariabili::Nomi() const {
    return nomi_;
}

CollezioneVariabili& VariabiliGlobali() {
    static CollezioneVariabili c;
    return c;
}

void ImpostaVariabile(const QString& nome, const vb::Variante& valore) {
    if (nome.isEmpty())
        VariabiliGlobali().Svuota();
    else
        VariabiliGlobali().Imposta(nome, valore);
}

// ---- Company in line ----

void ImpostaDittaInLinea(QString& codice, QString& esercizio) {
    if (codice.isEmpty()) {
        RagioneSocialeInLinea = kNessunaDitta;
        EsercizioInLinea.clear();
        esercizio = QStringLiteral(" ");
        // No company: nothing of the previous one may look open.
        InizioEsercizioInLinea = QDate();
        FineEsercizioInLinea = QDate();
        BilancioAbbreviatoInLinea = false;
    }
    if (codice == QLatin1String("---"))
        codice = RegistroProgramma::LeggiRegistro(QStringLiteral("DittaInLineaCodice")).testo().trimmed();
    if (!codice.isEmpty() && !codiceCartella(codice)) {
        codice.clear();
        ImpostaDittaInLinea(codice, esercizio);
        return;
    }
    if (esercizio.isEmpty()) esercizio = QString::number(QDate::currentDate().year() - 1);
    CodiceDittaInLinea = codice;
    EsercizioInLinea = esercizio;
    RegistroProgramma::ScriviRegistro(QStringLiteral("DittaInLineaCodice"), codice + u' ');
    RegistroProgramma::ScriviRegistro(QStringLiteral("DittaInLineaEsercizio"), esercizio);
    impostaCartella(kCartellaDitta, cartella(kCartellaDitte) + codice + u'/');
}

bool VerificaArchiviDitta(bool mostraMessaggi) {
    if (CodiceDittaInLinea.isEmpty()) return false;
    const QString codice = CodiceDittaInLinea;
    const QString anno = EsercizioInLinea;
    const QString cartellaDitta = cartella(kCartellaDitta);
    auto manca = [&](const QString& testo) {
        if (mostraMessaggi) {
            vb::MsgBox(testo, vb::vbCritical, kTitoloErrore);
            QString vuoto, vuotoAnno;
            ImpostaDittaInLinea(vuoto, vuotoAnno);
            MostraDittaInLinea();
        }
        return false;
    };
    if (!qdSistema::EsisteFile(cartellaDitta + QStringLiteral("DatiGenerali.mdb")))
        return manca(QStringLiteral("Impossibile aprire la ditta con codice '") + codice +
                     QStringLiteral("', dati non trovati!"));
    if (!qdSistema::EsisteFile(cartellaDitta + QStringLiteral("Esercizio") + anno + QStringLiteral(".mdb")))
        return manca(QStringLiteral("Errore negli archivi, la ditta con codice '") + codice +
                     QStringLiteral("' non contiene dati relativi all'esercizio ") + anno +
                     QStringLiteral("!!!"));
    // Nothing is written to a damaged archive.
    for (const QString& nome : {QStringLiteral("DatiGenerali"), QStringLiteral("Esercizio") + anno})
        if (!archivioIntegro(qdGestioneTabelle::PercorsoArchivio(cartellaDitta, nome), codice)) return false;
    // Missing tables, fields and indexes of older archives are added at every opening.
    try {
        if (!mStruttureMDB::CreaArchivioDatiGenerali(codice, QStringLiteral("DatiGenerali"), true, false))
            return false;
        if (!mStruttureMDB::CreaArchivioEsercizio(anno, QStringLiteral("Esercizio"), true, false, false))
            return false;
    } catch (const vb::Errore& e) {
        if (mostraMessaggi)
            vb::MsgBox(QStringLiteral("Errore nell'aggiornamento degli archivi della ditta con codice '") +
                           codice + QStringLiteral("'\nErrore ") + QString::number(e.Number()) + u' ' +
                           e.Description(),
                       vb::vbCritical, kTitoloErrore);
        return false;
    }
    return true;
}

namespace {

// No company in line: its mark taken off, its state cleared, shown when mostra.
void nessunaDitta(bool mostra) {
    segnoInLinea().Togli();
    QString vuoto, vuotoAnno;
    ImpostaDittaInLinea(vuoto, vuotoAnno);
    if (mostra) MostraDittaInLinea();
}

// The keys of the company's two archives, derived side by side.
void preparaChiavi() {
    if (CodiceDittaInLinea.isEmpty()) return;
    db::PreparaChiavi(
        {qdGestioneTabelle::PercorsoArchivio(cartella(kCartellaDitta), QStringLiteral("DatiGenerali")),
         qdGestioneTabelle::PercorsoArchivio(cartella(kCartellaDitta),
                                             QStringLiteral("Esercizio") + EsercizioInLinea)},
        os::PasswordArchivi());
}

// Why the last opening put no company in line because of another workstation or its work.
QString& rifiutoApertura() {
    static QString r;
    return r;
}

// The company is marked before anything of it is read or written, and only then is other work
// that replaces it looked for (that work writes its journal before it looks for marks): an
// opening and a deletion that meet never both go through. False, with no company in line,
// when it may not be opened.
bool segnaDitta(bool mostraMessaggi) {
    if (CodiceDittaInLinea.isEmpty() ||
        !qdSistema::EsisteFile(cartella(kCartellaDitta) + QStringLiteral("DatiGenerali.mdb")))
        return true;
    const QString generale =
        qdGestioneTabelle::PercorsoArchivio(cartella(kCartellaDitta), QStringLiteral("DatiGenerali"));
    const auto rifiuta = [&](const QString& perche) {
        segnoInLinea().Togli();
        rifiutoApertura() = QStringLiteral("Impossibile aprire la ditta con codice '") + CodiceDittaInLinea +
                            QStringLiteral("': ") + perche + u'.';
        if (mostraMessaggi) vb::MsgBox(rifiutoApertura(), vb::vbCritical, kTitoloErrore);
        nessunaDitta(true);
        return false;
    };
    // A mark that no one would renew is no mark: the company is not opened.
    if (!segnoInLinea().Metti(generale) && segnoInLinea().SenzaRinnovo())
        return rifiuta(segnoInLinea().Errore());
    if (const auto altro = LavoroSullaDitta(CodiceDittaInLinea, EsercizioInLinea))
        return rifiuta(altro->Descrizione());
    if (!segnoInLinea().Errore().isEmpty()) {
        // The company's folder gone meanwhile (deleted, or put in place by a restore): nothing to
        // open; a full disk or another fault: opened, and the user told what to do.
        if (!qdSistema::EsisteFile(cartella(kCartellaDitta) + QStringLiteral("DatiGenerali.mdb")))
            return rifiuta(
                QStringLiteral("la cartella dell'azienda non c'è più (%1)").arg(segnoInLinea().Errore()));
        const int causa = segnoInLinea().Causa();
        vb::MsgBox(
            QStringLiteral("L'azienda %1 viene aperta, ma %2.\nLe altre postazioni potrebbero non vedere "
                           "che è in linea su questa: %3.")
                .arg(CodiceDittaInLinea, segnoInLinea().Errore(),
                     causa == ENOSPC || causa == EDQUOT
                         ? QStringLiteral("liberare spazio nella cartella dei dati")
                         : QStringLiteral("controllare il collegamento alla cartella dei dati e i "
                                          "permessi su di essa")),
            vb::vbExclamation, kTitoloErrore);
    }
    return true;
}

// The windows while the company opens: the wait window shown, the active window and the main
// one disabled, and all put back at the end.
struct FinestreInAttesa {
    servizi::Shell* shell = servizi::ShellProgramma();
    QWidget* principale = shell ? shell->FinestraPrincipale() : nullptr;
    QPointer<QWidget> attiva = QApplication::activeWindow();

    FinestreInAttesa(const QString& codice, const QString& anno) {
        if (servizi::FinestraAttesa* attesa = servizi::Attesa()) {
            attesa->Msg(QStringLiteral("Attendere prego, apertura azienda ") + codice + u'/' + anno +
                            QStringLiteral(" in corso..."),
                        false, 2);
            attesa->Mostra(principale);
        }
        QCoreApplication::processEvents();
        if (attiva) {
            cursoreAttesa(attiva, true);
            attiva->setEnabled(false);
        }
        if (principale) principale->setEnabled(false);
    }
    void Fine(bool riuscita, const QString& codice, const QString& anno) {
        if (riuscita && shell) shell->AggiungiRecente(VoceRecente(codice, anno, RagioneSocialeInLinea));
        if (shell) shell->AttivaOpzione(0, riuscita);
        if (principale) principale->setEnabled(true);
        MostraDittaInLinea();
        if (attiva) {
            attiva->setEnabled(true);
            cursoreAttesa(attiva, false);
        }
        if (servizi::FinestraAttesa* attesa = servizi::Attesa()) attesa->Scarica();
    }
};

// The archive that did not open and why, for the message.
struct ArchivioNonAperto {
    QString archivio;
    vb::Errore causa{0, QString()};
};

// Opens the company's two archives on their connections; raises the cause of the first that
// does not open, kept in *fallito.
void apriArchivi(const QString& anno, ArchivioNonAperto* fallito) {
    const QString cartellaDitta = cartella(kCartellaDitta);
    auto apri = [&](const QString& nomeArchivio, const QString& connessione) {
        // The daily compaction waits while another workstation has the company in line: its
        // archive copy stays a day old, so the next opening does it.
        bool compatta = !UsoAltroveDitta(cartellaDitta);
        if (qdGestioneTabelle::ApriDatabase(kCartellaDitta, nomeArchivio, connessione, cartellaDitta, nullptr,
                                            nullptr, &compatta))
            return;
        fallito->archivio = qdGestioneTabelle::PercorsoArchivio(cartellaDitta, nomeArchivio);
        fallito->causa = qdGestioneTabelle::ErroreApertura();
        if (fallito->causa.Number() == 0)
            fallito->causa =
                vb::Errore(3343, QStringLiteral("L'archivio '%1' non si apre.").arg(fallito->archivio));
        throw fallito->causa;
    };
    apri(QStringLiteral("DatiGenerali"), QStringLiteral("dbDatiGenerali"));
    apri(QStringLiteral("Esercizio") + anno, QStringLiteral("dbEsercizio"));
}

// The year's documents folder and the company's notes texts folder, made when missing, with
// the standard notes texts the company does not have yet (its own are never overwritten).
void preparaCartelle(const QString& anno) {
    const QString cartellaDitta = cartella(kCartellaDitta);
    const QString documenti = cartellaDitta + QStringLiteral("Documenti") + anno + u'/';
    impostaCartella(kCartellaDocumentiEsercizio, documenti);
    os::CreaCartellaDati(documenti);
    const QString testiDitta = cartellaDitta + QStringLiteral("NI/");
    impostaCartella(kCartellaTestiDitta, testiDitta);
    os::CreaCartellaDati(testiDitta);
    const QString testiStandard = cartella(kCartellaTestiStandard);
    if (testiStandard.isEmpty()) return;
    const QFileInfoList standard = QDir(testiStandard).entryInfoList(QDir::Files);
    for (const QFileInfo& f : standard) {
        if (!qdSistema::EsisteFile(testiDitta + f.fileName()) &&
            QFile::copy(f.absoluteFilePath(), testiDitta + f.fileName()))
            os::ProteggiFileDati(testiDitta + f.fileName());
        QCoreApplication::processEvents();
    }
}

// The company's name, year dates and format, read from its archives; nothing of the previous
// company may survive as if it belonged to this one.
void leggiDatiDitta() {
    RagioneSocialeInLinea.clear();
    InizioEsercizioInLinea = QDate();
    FineEsercizioInLinea = QDate();
    BilancioAbbreviatoInLinea = false;
    leggiRigaUnica(QStringLiteral("SELECT * FROM DatiDitta"), QStringLiteral("tmpDatiAzienda"),
                   [](db::Recordset& rs) {
                       RagioneSocialeInLinea = rs.Value(QStringLiteral("RagioneSociale")).testo();
                       const vb::Variante inizio = rs.Value(QStringLiteral("InizioEsercizio"));
                       const vb::Variante fine = rs.Value(QStringLiteral("FineEsercizio"));
                       InizioEsercizioInLinea = inizio.IsNull() ? QDate() : inizio.CDate().date();
                       FineEsercizioInLinea = fine.IsNull() ? QDate() : fine.CDate().date();
                   });
    leggiRigaUnica(QStringLiteral("SELECT * FROM DatiDittaCee"), QStringLiteral("tmpDatiCee"),
                   [](db::Recordset& rs) {
                       BilancioAbbreviatoInLinea =
                           rs.Value(QStringLiteral("BilancioAbbreviato")).Nz(vb::Variante(false)).CBool();
                   });
}

// An opening that failed: the company closed, and told. An archive that does not open is told
// whatever the messages flag: it is damage, not a company missing from the folder.
void aperturaFallita(const vb::Errore& e, const ArchivioNonAperto& fallito, const QString& codice,
                     const QString& anno, bool mostraMessaggi) {
    if (qdGestioneTabelle::EsisteRecordset(QStringLiteral("tmpDatiAzienda")))
        qdGestioneTabelle::ChiudiRecordset(QStringLiteral("tmpDatiAzienda"));
    ChiudiDitta(true);
    if (!mostraMessaggi && fallito.archivio.isEmpty()) return;
    QString testo = QStringLiteral("Impossibile aprire la ditta con codice '") + codice +
                    QStringLiteral("', esercizio ") + anno + u'.';
    if (!fallito.archivio.isEmpty())
        testo += u'\n' + qdGestioneTabelle::SpiegazioneArchivio(fallito.archivio, fallito.causa);
    else
        testo += QStringLiteral("\nErrore ") + QString::number(e.Number()) + u' ' + e.Description();
    vb::MsgBox(testo, vb::vbCritical, kTitoloErrore);
}

}  // namespace

bool ApriDitta(bool mostraMessaggi) {
    // The check, the structure's update and the opening take each archive over from one
    // another: it is opened once.
    db::UsoUnico unaVolta;
    preparaChiavi();
    rifiutoApertura().clear();
    if (!segnaDitta(mostraMessaggi)) return false;
    if (!VerificaArchiviDitta(mostraMessaggi)) {
        nessunaDitta(false);
        return false;
    }
    const QString codice = CodiceDittaInLinea;
    const QString anno = EsercizioInLinea;
    FinestreInAttesa finestre(codice, anno);
    bool riuscita = false;
    ArchivioNonAperto fallito;
    try {
        apriArchivi(anno, &fallito);
        preparaCartelle(anno);
        ImpostaVariabile(QString(), vb::Variante());
        leggiDatiDitta();
        riuscita = true;
    } catch (const vb::Errore& e) {
        aperturaFallita(e, fallito, codice, anno, mostraMessaggi);
    }
    finestre.Fine(riuscita, codice, anno);
    if (riuscita) RegistroProgramma::AvvisoLibreriaObsoleta();
    return riuscita;
}

QString RifiutoApertura() {
    return rifiutoApertura();
}

void ChiudiDitta(bool azzera) {
    segnoInLinea().Togli();
    chiudiSeAperto(QStringLiteral("dbDatiGenerali"));
    chiudiSeAperto(QStringLiteral("dbEsercizio"));
    if (servizi::Shell* shell = servizi::ShellProgramma()) shell->AttivaOpzione(0, false);
    if (azzera) {
        QString vuoto, vuotoAnno;
        ImpostaDittaInLinea(vuoto, vuotoAnno);
        MostraDittaInLinea();
    }
}

TestiStato TestiDittaInLinea() {
    TestiStato t;
    if (CodiceDittaInLinea.isEmpty()) {
        t.pannelloDitta = QStringLiteral("** NESSUNA DITTA IN LINEA **");
        t.suggerimentoInfo = QStringLiteral("CLICCA per Aprire un'Azienda");
        t.didascaliaInfo = QStringLiteral("** CLICCA per Aprire un'Azienda **");
        return t;
    }
    const QString periodo =
        QStringLiteral("Esercizio dal ") + vb::Format(InizioEsercizioInLinea, QStringLiteral("dd/mm/yyyy")) +
        QStringLiteral(" al ") + vb::Format(FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    t.pannelloDitta =
        QStringLiteral("Azienda: ") + CodiceDittaInLinea + QStringLiteral(" - ") + RagioneSocialeInLinea;
    t.pannelloEsercizio = periodo;
    t.suggerimentoInfo = QStringLiteral("CLICCA per Chiudere l'Azienda in Linea");
    t.didascaliaInfo = CodiceDittaInLinea + QStringLiteral(" - ") + raddoppiaE(RagioneSocialeInLinea) +
                       QStringLiteral(" (") + periodo + u')';
    return t;
}

void MostraDittaInLinea() {
    servizi::Shell* shell = servizi::ShellProgramma();
    if (!shell) return;
    const TestiStato t = TestiDittaInLinea();
    shell->ImpostaPannello(QStringLiteral("DITTA"), t.pannelloDitta);
    shell->ImpostaPannello(QStringLiteral("ESERCIZIO"), t.pannelloEsercizio);
    shell->ImpostaSpazioInfo(t.didascaliaInfo, t.suggerimentoInfo);
}

QString VoceRecente(const QString& codice, const QString& esercizio, const QString& nome) {
    // The entry is cut to the 30 characters the menu shows before "&" is doubled: cutting the
    // doubled text would count each "&" twice and could split a pair into a lone mnemonic.
    const QString prima = codice + u'/' + esercizio + QStringLiteral(" - ");
    if (prima.size() >= 30) return prima.left(30);
    return prima + raddoppiaE(nome.left(30 - prima.size()));
}

bool LeggiVoceRecente(const QString& voce, QString& codice, QString& esercizio) {
    const qsizetype barra = voce.indexOf(u'/');
    const qsizetype trattino = barra < 0 ? -1 : voce.indexOf(QStringLiteral(" - "), barra + 1);
    if (trattino < 0) return false;
    codice = voce.left(barra).trimmed();
    esercizio = voce.mid(barra + 1, trattino - barra - 1).trimmed();
    return true;
}

bool CreaArchiviDitta(const QString& codice, const QString& esercizio) {
    QWidget* attiva = QApplication::activeWindow();
    cursoreAttesa(attiva, true);
    bool ok = mStruttureMDB::CreaArchivioDatiGenerali(codice, QStringLiteral("DatiGenerali"), true, false);
    cursoreAttesa(attiva, false);
    if (!ok) return false;
    return CreaEsercizioDitta(esercizio);
}

bool CreaEsercizioDitta(const QString& esercizio) {
    QWidget* attiva = QApplication::activeWindow();
    cursoreAttesa(attiva, true);
    const bool ok =
        mStruttureMDB::CreaArchivioEsercizio(esercizio, QStringLiteral("Esercizio"), true, false, true);
    cursoreAttesa(attiva, false);
    return ok;
}

}  // namespace mDittaInLinea
