/*
 * Finds the data folder, fills the folder table from it and asks the user when there is none to
 * use. LeggiPercorsiArchivi and ConfiguraArchivi call each other: the first opens the dialog when
 * the stored path is empty or holds no studio archive, the second hands the chosen path back.
 * CreaStrutturaDati reads the folder table, so the path must be there before it runs. The folder
 * check stands apart: the path is split as text, the disk is probed under a time limit, and the
 * resulting code becomes a status line or a refusal.
 */
#include "shell/PercorsiArchivi.h"

#include "archive/RegistroProgramma.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/SalvataggioBilancio.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/DomandaConLimite.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Registro.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "shell/Aggiornamento.h"
#include "shell/CatalogoAziende.h"
#include "shell/MainModulo.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace MainModulo {

namespace {

const QString kValoreArchivi = QStringLiteral("ArchiviPath");

void creaCartella(const QString& cartella) {
    if (!cartella.isEmpty()) os::CreaCartellaDati(cartella);
}

bool esisteCartella(const QString& percorso) {
    const QString reale = os::PercorsoReale(percorso);
    return !reale.isEmpty() && QFileInfo(reale).isDir();
}

// The demonstration year ships as if its user had confirmed the balance and generated the
// schedules, so that its notes come out whole. The year is opened on its own, without the
// windows' company opening; the dates and format it is saved with are its own. A failure
// leaves the company as created and is told.
void preparaEsercizioDemo() {
    const QString connessione = QStringLiteral("dbEsercizio");
    if (!qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDittaInLinea,
                                         QStringLiteral("Esercizio") + servizi::AnnoDittaDemo(), connessione))
        return;
    // The save below runs with the demonstration year's dates and format in these shared
    // variables, so the former values are kept here. An error is held in errore until they are
    // back and the connection is closed; only then is the message shown.
    const QDate inizio = mDittaInLinea::InizioEsercizioInLinea, fine = mDittaInLinea::FineEsercizioInLinea;
    const bool abbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    std::optional<vb::Errore> errore;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT InizioEsercizio, FineEsercizio FROM DatiDitta"),
                qdGestioneTabelle::Connessione(connessione));
        if (!rs.Eof()) {
            mDittaInLinea::InizioEsercizioInLinea = rs.Value(0).CDate().date();
            mDittaInLinea::FineEsercizioInLinea = rs.Value(1).CDate().date();
        }
        rs.Close();
        rs.Open(QStringLiteral("SELECT BilancioAbbreviato FROM DatiDittaCee"),
                qdGestioneTabelle::Connessione(connessione));
        // No row, or a null in the field, counts as not abbreviated. Eof is tested first so that
        // no value is read from an empty recordset.
        mDittaInLinea::BilancioAbbreviatoInLinea = !rs.Eof() && rs.Value(0).Nz(vb::Variante(false)).CBool();
        rs.Close();
        errore = SalvataggioBilancio::SalvaEsercizioConProspetti();
    } catch (const vb::Errore& e) {
        errore = e;
    }
    mDittaInLinea::InizioEsercizioInLinea = inizio;
    mDittaInLinea::FineEsercizioInLinea = fine;
    mDittaInLinea::BilancioAbbreviatoInLinea = abbreviato;
    qdGestioneTabelle::ChiudiDatabase(connessione);
    if (errore)
        vb::MsgBox(
            QStringLiteral("Ditta di prova creata senza il salvataggio del bilancio e dei prospetti:\n") +
                QStringLiteral("Errore ") + QString::number(errore->Number()) + u' ' + errore->Description(),
            vb::vbExclamation, vb::TitoloProgramma());
}

}  // namespace

// A path given by the caller is stored, put in the table, given its folders and accepted at once.
// A stored path is accepted only if its folder holds the studio archive. When neither holds, the
// answer is that of ConfiguraArchivi(true), which calls back here with the user's choice.
bool LeggiPercorsiArchivi(const QString& nuovoPercorso) {
    QString d = nuovoPercorso;
    if (!nuovoPercorso.isEmpty()) {
        // The new folder serves this run even when the setting cannot be saved; the user
        // learns that the next start will not know it.
        try {
            RegistroProgramma::ScriviRegistro(kValoreArchivi, vb::Variante(nuovoPercorso));
        } catch (const vb::Errore& e) {
            vb::MsgBox(QStringLiteral("Il percorso dei dati non è stato salvato nelle impostazioni: ") +
                           e.Description(),
                       vb::vbExclamation, vb::TitoloProgramma());
        }
    } else {
        // On failure d stays empty, which leads to the first-start configuration below.
        vb::IgnoraErrori("unreadable settings are a data folder not chosen yet",
                         [&] { d = RegistroProgramma::LeggiRegistro(kValoreArchivi).testo(); });
    }
    d = os::NormalizzaPercorso(d.trimmed());
    // File names are appended to d directly: "/srv/dati" becomes "/srv/dati/", and the archive is
    // then sought as "/srv/dati/DatiStudio.MDB". An empty path stays empty, since a lone slash
    // would hide that nothing is set.
    if (!d.isEmpty() && !d.endsWith(u'/')) d += u'/';
    TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
    if (d.isEmpty()) return ConfiguraArchivi(true);
    TabellaPercorsi::ImpostaCartellaDati(d);
    if (esisteCartella(d)) creaCartella(TabellaPercorsi::Voce(TabellaPercorsi::kSupporto));
    // The studio archive is not asked for on this branch: CreaStrutturaDati, which makes it, runs
    // only after this function has returned. A test here would open the dialog again for a new
    // folder.
    if (!nuovoPercorso.isEmpty()) {
        for (long i : {TabellaPercorsi::kDati, TabellaPercorsi::kAggiornamenti, TabellaPercorsi::kDitte,
                       TabellaPercorsi::kDocumenti, TabellaPercorsi::kTestiNotaStandard})
            creaCartella(TabellaPercorsi::Voce(i));
        return true;
    }
    if (!os::EsisteFile(d + QLatin1String(kArchivioStudio))) return ConfiguraArchivi(true);
    return true;
}

// Errors from the studio archive, the documents or the catalogue go out to ConfiguraArchivi, which
// reports them. Those of the DEMO company are handled here, so the catalogue is still rebuilt
// after them. The wait message is left for the caller to close.
void CreaStrutturaDati() {
    AmbienteAvvio& a = Ambiente();
    vb::IgnoraErrori("the company in line is closed as far as it can be before the rebuild",
                     [] { mDittaInLinea::ChiudiDitta(true); });
    ChiudiArchiviStudio();
    a.MostraAttesa(QStringLiteral("Attendere prego, creazione ditta di prova in corso..."));
    // The builder opens an existing studio archive instead of creating one, so real data
    // are never replaced.
    mStruttureMDB::CreaArchivioDatiStudio();
    EstraiDocumenti(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti), true);
    const QString cartellaDemo = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + QStringLiteral("DEMO/");
    // A DEMO company already in the folder keeps its data.
    if (!os::EsisteFile(cartellaDemo + QStringLiteral("DatiGenerali.mdb"))) {
        try {
            // Each step needs the one before: the year is created only after the general data, and
            // prepared only if both calls returned true. A false result ends the chain without a
            // message here.
            if (mStruttureMDB::CreaArchivioDatiGenerali(QStringLiteral("DEMO"),
                                                        QStringLiteral("DatiGenerali"), false, true) &&
                mStruttureMDB::CreaArchivioEsercizio(servizi::AnnoDittaDemo(), QStringLiteral("Esercizio"),
                                                     true, true, true))
                preparaEsercizioDemo();
        } catch (const vb::Errore& e) {
            vb::MsgBox(QStringLiteral("Errore ") + QString::number(e.Number()) + u' ' + e.Description() +
                           u'\n' + QStringLiteral("Creazione della ditta di prova NON effettuata"),
                       vb::vbCritical, vb::TitoloProgramma());
        }
    }
    // The catalogue lists whatever companies the folder holds.
    RicostruisciCatalogo(false);
}

// The result says whether the program goes on. Leaving the dialog without a folder ends the
// program on the first start, but from the menu it changes nothing and gives true.
bool ConfiguraArchivi(bool primaConfigurazione) {
    AmbienteAvvio& a = Ambiente();
    const EsitoDialogoArchivi esito = a.MostraDialogoArchivi(TabellaPercorsi::Voce(TabellaPercorsi::kDati));
    const QString n = esito.nuovoPercorso;
    bool esci = false;
    if (n.isEmpty()) {
        if (primaConfigurazione) {
            EsciProgramma();
            return false;
        }
        return true;
    }
    a.MostraAttesa(QStringLiteral("Attendere prego, configurazione in corso..."));
    // Must come before CreaStrutturaDati, which takes its folders from the table. The path is
    // given, so this call does not need the studio archive to exist yet.
    LeggiPercorsiArchivi(n);
    try {
        if (esito.creaStruttura) CreaStrutturaDati();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Errore ") + QString::number(e.Number()) + u' ' + e.Description(),
                   vb::vbCritical, vb::TitoloProgramma());
    }
    // From the menu, a company and archives may still be open. They are closed before the update
    // check, and the studio archives are opened again only if that check does not end the program.
    if (!primaConfigurazione) {
        vb::IgnoraErrori("the company in line is closed as far as it can be before the new folder",
                         [] { mDittaInLinea::ChiudiDitta(true); });
        ChiudiArchiviStudio();
        QString dati;
        esci = mAggiornamento::VerificaAggiornamento(QStringLiteral("Corvane"), dati, QStringLiteral("NX"),
                                                     false);
        if (!esci) {
            mDittaInLinea::MostraDittaInLinea();
            ApriArchiviStudio();
            vb::IgnoraErrori("the support and catalogue archives are rebuilt at the next start", [] {
                mStruttureMDB::CreaArchivioSupporto(QStringLiteral("Supporto"));
                mStruttureMDB::CreaArchivioCatalogo(QStringLiteral("Catalogo"));
            });
        }
    }
    a.ChiudiAttesa();
    if (esci) {
        EsciProgramma();
        return false;
    }
    return true;
}

// ---- The check of a picked folder ----

QString ControlloPercorso::NomeSonda() {
    return QStringLiteral("QDPROVASCRITTURA0123456789ABCDEFGHIJKLMNOP");
}

// For example "//srv/dati/Archivi.qd/Corvane/" gives testa "//srv/dati", codaArchivi and
// codaProdotto both "/Archivi.qd/Corvane/", and server "//srv". The search uses an upper-case
// copy, but the parts are cut from the normalised text and keep its letter case. ARCHIVI.QD is
// recognised only between two slashes, so Controlla adds the final one first.
ControlloPercorso::Parti ControlloPercorso::Dividi(const QString& percorso) {
    Parti p;
    const QString testo = os::NormalizzaPercorso(percorso);
    p.testa = testo;
    const QString maiuscolo = testo.toUpper();
    const int pos = maiuscolo.indexOf(QStringLiteral("/ARCHIVI.QD/"));
    if (pos >= 0) {
        p.testa = testo.left(pos);
        p.codaArchivi = testo.mid(pos);
    }
    // The last match counts here, the first one above: in "/a/ARCHIVI.QD/b/ARCHIVI.QD/Corvane/"
    // testa is "/a", while codaProdotto starts at the second ARCHIVI.QD.
    const int posProdotto = maiuscolo.lastIndexOf(QStringLiteral("/ARCHIVI.QD/CORVANE/"));
    if (posProdotto >= 0) p.codaProdotto = testo.mid(posProdotto);
    if (testo.startsWith(QStringLiteral("//"))) {
        const int fine = testo.indexOf(u'/', 2);
        p.server = fine < 0 ? testo : testo.left(fine);
    }
    return p;
}

namespace {

using Codice = ControlloPercorso::Codice;

// The check itself, which asks the folder (its probe folder made and removed in one go).
std::pair<Codice, QString> controllaSulDisco(const QString& percorso) {
    using C = ControlloPercorso;
    Codice codice = C::NonValido;
    QString completa;
    const C::Parti p = C::Dividi(percorso);
    const QString db = QLatin1String(kArchivioStudio);
    if (!p.codaProdotto.isEmpty()) {
        if (os::EsisteFile(percorso + db)) codice = C::DatiEsistenti;
    } else {
        if (os::EsisteFile(p.testa + p.codaArchivi + QStringLiteral("Corvane/") + db))
            codice = C::DatiEsistenti;
        if (!p.codaArchivi.isEmpty()) completa = QStringLiteral("Corvane/");
    }
    if (p.codaArchivi.isEmpty() && !percorso.isEmpty()) {
        // The write test: a probe folder made and removed again.
        QDir cartella(percorso);
        // For a path without ARCHIVI.QD this block decides, replacing any code set above. An
        // existing folder counts as NonScrivibile until the probe is made: a writable "/srv/" then
        // gives NuovaStruttura with "ARCHIVI.QD/Corvane/" to append, or DatiEsistenti if the
        // archive is already there.
        codice = cartella.exists() ? C::NonScrivibile : C::NonEsiste;
        if (cartella.exists() && cartella.mkdir(C::NomeSonda())) {
            codice = C::NuovaStruttura;
            completa = QStringLiteral("ARCHIVI.QD/Corvane/");
            if (os::EsisteFile(percorso + completa + db)) codice = C::DatiEsistenti;
            cartella.rmdir(C::NomeSonda());
        }
    }
    // Existing data must also be writable where they lie. The data folder can have other
    // permissions than the picked one, so it gets a probe of its own, and a failure turns
    // DatiEsistenti into NonScrivibile.
    if (codice == C::DatiEsistenti) {
        QDir dati(os::PercorsoReale(percorso + completa));
        if (!dati.exists() || !dati.mkdir(C::NomeSonda())) {
            codice = C::NonScrivibile;
        } else {
            dati.rmdir(C::NomeSonda());
        }
    }
    return {codice, completa};
}

}  // namespace

ControlloPercorso::Codice ControlloPercorso::Controlla(const QString& percorsoDato, QString* completamento) {
    QString percorso = os::NormalizzaPercorso(percorsoDato.trimmed());
    if (!percorso.isEmpty() && !percorso.endsWith(u'/')) percorso += u'/';
    // The lambda holds its own copy of the path, so the disk check does not depend on this call's
    // variables if the wait ends first.
    const auto r = os::ChiediConLimite(percorso, [percorso] { return controllaSulDisco(percorso); });
    if (completamento) *completamento = r.valore.second;
    return r.Data() ? r.valore.first : NonRisponde;
}

QString ControlloPercorso::TestoStato(Codice codice, Modo modo) {
    switch (codice) {
        case NuovaStruttura:
            // When existing data are being sought, a folder fit only for a new structure is no
            // answer.
            return modo == NonRaggiungibile
                       ? QStringLiteral("(Percorso NON VALIDO! Occorre trovare la cartella 'ARCHIVI.QD')")
                       : QStringLiteral("(Percorso valido per creare una NUOVA STRUTTURA 'ARCHIVI.QD')");
        case DatiEsistenti:
            return QStringLiteral("(Percorso valido per collegare dati esistenti)");
        case NonScrivibile:
            return QStringLiteral(
                "(Percorso NON VALIDO! - L'utente non dispone delle autorizzazioni di lettura/scrittura)");
        case NonEsiste:
            return QStringLiteral("(Percorso NON VALIDO! - La cartella non esiste)");
        case NonRisponde:
            return QStringLiteral("(Percorso NON VALIDO! - La cartella non risponde)");
        case NonValido:
            break;
    }
    return QStringLiteral("(Percorso NON VALIDO!)");
}

// The order of the tests matters: NonRisponde comes first, since the next test would otherwise
// take it when modo is NonRaggiungibile. In that mode only DatiEsistenti passes; in the other two
// NuovaStruttura passes as well.
QString ControlloPercorso::MessaggioRifiuto(Codice codice, Modo modo, const QString& percorso) {
    if (codice == NonRisponde) return os::TestoNonRisponde(percorso);
    if (modo == NonRaggiungibile && codice != DatiEsistenti)
        return QStringLiteral("Cartella 'ARCHIVI.QD' non trovata! Seleziona il percorso corretto!");
    if (codice == NonValido || codice == NonScrivibile || codice == NonEsiste)
        return QStringLiteral("Percorso NON valido! Seleziona un percorso corretto!");
    return QString();
}

}  // namespace MainModulo
