#include "archive/qdGestioneTabelle.h"

#include "archive/RegistroProgramma.h"
#include "archive/SchemaArchivi.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdVersioni.h"
#include "platform/db/TipiJet.h"
#include "platform/db/Transazione.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/os/Registro.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <optional>

namespace qdGestioneTabelle {

namespace {

const QString kOrigine = QStringLiteral("qdGestioneTabelle");
constexpr int kTentativiCancellazione = 20;  // a leftover copy that cannot be deleted is left after these
constexpr int kPausaCancellazioneMs = 100;

int gAttesaMs = 0;
int gPausaMs = 0;
AggiornamentoVersione gAggiornamento;

int attesaMs() {
    return gAttesaMs > 0 ? gAttesaMs : kAttesaFlagSecondi * 1000;
}
int pausaMs() {
    return gPausaMs > 0 ? gPausaMs : kPausaFlagMillisecondi;
}

void unGiro() {
    QCoreApplication::processEvents();
}

// A pause that lets the event loop run.
void pausa(int ms) {
    QEventLoop ciclo;
    QTimer::singleShot(ms, &ciclo, &QEventLoop::quit);
    ciclo.exec();
}

// The file as it is on disk (any case), or the path as given when it does not exist.
QString suDisco(const QString& percorso) {
    const QString reale = os::PercorsoReale(percorso);
    return reale.isEmpty() ? percorso : reale;
}
bool esiste(const QString& percorso) {
    return !os::PercorsoReale(percorso).isEmpty();
}

QString versione(int revisione) {
    return QStringLiteral("%1.%2.%3").arg(CORVANE_VERSION_MAJOR).arg(CORVANE_VERSION_MINOR).arg(revisione);
}

// A flag whose owner, named in it, is gone (killed, or from before the machine's restart): the
// program's own leftover, removed at once.
bool flagAbbandonato(const QString& flag) {
    QFile f(suDisco(flag));
    if (!f.open(QIODevice::ReadOnly) || !os::ProprietarioScomparso(f.read(4096))) return false;
    f.close();
    qWarning().noquote() << "Rimosso il flag" << f.fileName() << "di un'elaborazione che non è più in corso";
    return QFile::remove(f.fileName());
}

// Step 4 of the opening: wait while another workstation's flag file exists, at most the
// longest wait; then break the stale flag. A flag whose owner is gone is not waited for.
void attendiFlag(const QString& flag, const QString& nome) {
    if (!esiste(flag) || flagAbbandonato(flag)) return;
    QElapsedTimer orologio;
    orologio.start();
    const qint64 scadenza = attesaMs();
    servizi::FinestraAttesa* attesa = servizi::Attesa();
    if (attesa) {
        attesa->Msg(QStringLiteral("Attendere prego, Archivio ") + nome +
                        QStringLiteral(" bloccato da altro utente..."),
                    false, 2);
        attesa->Mostra(nullptr);
    }
    while (esiste(flag) && !flagAbbandonato(flag)) {
        // Whole seconds, as the clock of the language counted them: 80, 79, ... 0.
        const qint64 restano = scadenza - orologio.elapsed() / 1000 * 1000;
        const qint64 secondi = restano > 0 ? restano / 1000 : 0;
        if (attesa)
            attesa->Msg(QStringLiteral("Attendere prego (%1s), Archivio ").arg(secondi) + nome +
                            QStringLiteral(" bloccato da altro utente..."),
                        false, 2);
        unGiro();
        if (orologio.elapsed() > scadenza) {
            if (esiste(flag)) QFile::remove(suDisco(flag));
            unGiro();
            break;
        }
        pausa(pausaMs());
    }
    if (attesa) attesa->Scarica();
}

// Step 5: a leftover temporary copy of an old compaction. It is removed only beside a live
// archive (without the archive it may be the only copy of the data), with a bounded number
// of tries.
void rimuoviCopiaTemporanea(const QString& archivio) {
    const QString copia = archivio + QStringLiteral("_");
    if (!esiste(archivio)) return;
    for (int i = 0; i < kTentativiCancellazione && esiste(copia); ++i) {
        QFile::remove(suDisco(copia));
        unGiro();
        if (esiste(copia)) QThread::msleep(kPausaCancellazioneMs);
    }
}

QString giorno(const QString& percorso) {
    return QFileInfo(percorso).lastModified().toLocalTime().toString(QStringLiteral("yyyyMMdd"));
}

// Step 6: the daily compaction, on the connection of the opening, with the flag file
// marking it for the other workstations.
bool compattazioneGiornaliera(db::Connessione& c, const QString& archivio, const QString& flag,
                              const QString& copia, const QString& nomeArchivio) {
    const bool dovuta = !esiste(copia) || giorno(suDisco(copia)) != giorno(suDisco(archivio));
    if (!dovuta) return false;
    bool flagNostro = false;
    if (!esiste(flag)) {
        QFile f(flag);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.write("Flag\n" + os::TestoProprietario());
            f.close();
            os::ProteggiFileDati(flag);
            flagNostro = true;
        }
        unGiro();
    }
    // Copy to the ".bak" name with the backup API, then VACUUM in place: a live archive is
    // never renamed, and a failure leaves it and its former copy as they were.
    // The flag goes whatever ends the compaction.
    struct RimuoviFlag {
        const QString& flag;
        bool nostro;
        ~RimuoviFlag() {
            if (nostro || esiste(flag)) {
                QFile::remove(suDisco(flag));
                unGiro();
            }
        }
    } rimuovi{flag, flagNostro};
    vb::PassoPerProve(QStringLiteral("compattazione: inizio di ") + nomeArchivio);
    vb::Errore errore(0, {});
    if (!c.Compatta(suDisco(copia), RegoleCopia(suDisco(archivio), nomeArchivio), &errore))
        qWarning().noquote() << "Compattazione giornaliera non eseguita:" << errore.Description();
    unGiro();
    vb::PassoPerProve(QStringLiteral("compattazione: fine di ") + nomeArchivio);
    return true;
}

vb::Errore& ultimoErrore() {
    static vb::Errore e(0, {});
    return e;
}

void mostraErrore(const QString& testo, const vb::Errore& e) {
    vb::MsgBox(
        testo + QStringLiteral("\n") + QStringLiteral("Errore %1 %2").arg(e.Number()).arg(e.Description()),
        vb::vbOKOnly);
}

// Step 9: the version row, every error ignored.
QString rigaVersione(db::Connessione& c) {
    QString v;
    vb::IgnoraErrori("the version row is read with every error ignored", [&] {
        bool creata = false;
        creata = vb::IgnoraErrori("the version table may exist already", [&] {
            c.EseguiNativo(QStringLiteral("CREATE TABLE QDVersione (%1)")
                               .arg(db::DefinizioneCampo(QStringLiteral("Versione"), db::dbText, 20, false)));
        });
        if (creata) c.Execute(QStringLiteral("INSERT INTO  QDVersione (Versione) VALUES ('0.0.0')"));
        db::Recordset conta;
        conta.Open(QStringLiteral("SELECT COUNT( * ) AS nRecord from QDVersione"), c.shared_from_this());
        if (conta.Value(QStringLiteral("nRecord")).CLng() == 0) {
            v = versione(CORVANE_VERSION_REVISION - 1);
            c.Execute(QStringLiteral("INSERT INTO  QDVersione (Versione) VALUES (?)"), {v});
        } else {
            db::Recordset riga;
            riga.Open(QStringLiteral("SELECT * FROM QDVersione"), c.shared_from_this());
            v = riga.Value(QStringLiteral("Versione")).testo();
        }
    });
    return v;
}

QString oCorrente(QString& nome, const QString& corrente) {
    if (nome.isEmpty()) nome = corrente;
    return nome;
}

}  // namespace

Collezione<db::ConnessionePtr>& ConnessioniAperte() {
    static Collezione<db::ConnessionePtr> c;
    return c;
}
Collezione<RecordsetPtr>& RecordsetAperti() {
    static Collezione<RecordsetPtr> r;
    return r;
}
QString& ConnessioneCorrente() {
    static QString s;
    return s;
}
QString& RecordsetCorrente() {
    static QString s;
    return s;
}

db::ConnessionePtr Connessione(const QString& nome) {
    return ConnessioniAperte().Elemento(nome);
}
db::Recordset& Recordset(const QString& nome) {
    return *RecordsetAperti().Elemento(nome);
}

void ImpostaAttesaFlagPerProve(int attesa, int pausa) {
    gAttesaMs = attesa;
    gPausaMs = pausa;
}

void ImpostaAggiornamentoVersione(AggiornamentoVersione aggiornamento) {
    gAggiornamento = std::move(aggiornamento);
}

QString PercorsoArchivio(const QString& cartella, const QString& nome) {
    const QString p = nome.toUpper().contains(QLatin1String(".USR"))
                          ? cartella + nome
                          : cartella + nome + QStringLiteral(".mdb");
    return suDisco(p);
}

bool EsisteConnessione(const QString& nome) {
    return ConnessioniAperte().Contiene(nome) && ConnessioniAperte().Elemento(nome) != nullptr;
}

vb::Errore ErroreApertura() {
    return ultimoErrore();
}

bool AperturaSenzaEffetti(const QString& cartella, const QString& nomeArchivio, db::Connessione& c) {
    // The flag and the copy looked for in one listing of the folder, in any case.
    if (!QFileInfo(cartella).isDir()) return false;
    const QString flag = nomeArchivio + QStringLiteral(".Flag");
    const QString copia = QFileInfo(PercorsoArchivio(cartella, nomeArchivio)).fileName() + u'_';
    for (const QString& v : QDir(cartella).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort))
        if (v.compare(flag, Qt::CaseInsensitive) == 0 || v.compare(copia, Qt::CaseInsensitive) == 0)
            return false;
    QStringList versioni;
    try {
        versioni = mStruttureMDB::LeggiTesti(c, QStringLiteral("SELECT Versione FROM QDVersione"));
    } catch (const vb::Errore&) {
        return false;  // no version table: the opening makes one
    }
    if (versioni.isEmpty()) return false;
    QString va = versioni.first();
    QString vp = versione(CORVANE_VERSION_REVISION);
    return !(qdVersioni::TestoVersione(va) < qdVersioni::TestoVersione(vp));
}

QString SpiegazioneArchivio(const QString& percorso, const vb::Errore& causa) {
    QString testo = causa.Description();
    const bool password = causa.Number() == 3343 && testo.contains(QLatin1String("password"));
    if (password)
        testo += QStringLiteral(
                     "\nSe il file è integro, la password degli archivi (impostazione "
                     "PasswordArchivi) potrebbe essere errata: controllarla nel file delle impostazioni "
                     "'%1'; deve essere la stessa per tutte le postazioni che usano questa cartella dei "
                     "dati. Il file non è stato modificato.")
                     .arg(os::Registro::PercorsoPredefinito());
    QString base = percorso;
    if (base.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) base.chop(4);
    QStringList copie;
    bool copiaSiApre = false;
    for (const QString& c : {base + QStringLiteral(".bak"), percorso + QStringLiteral(".bak")}) {
        const QString reale = os::PercorsoReale(c);
        if (reale.isEmpty() || !QFileInfo(reale).isFile()) continue;
        copie << QStringLiteral("'%1' del %2")
                     .arg(reale,
                          vb::Format(QFileInfo(reale).lastModified(), QStringLiteral("dd/mm/yyyy hh:nn")));
        // Read only, to tell a damaged archive from a key that opens none of them.
        if (password && !copiaSiApre) {
            const db::ConnessionePtr prova = db::Connessione::ApriSolaLettura(reale, os::PasswordArchivi());
            copiaSiApre = prova != nullptr;
            if (prova) prova->Close();
        }
    }
    if (copie.isEmpty())
        testo += QStringLiteral("\nNon esiste una copia di sicurezza di questo archivio.");
    else if (password && !copiaSiApre)
        // The copy has the archive's key problem: put in place, it would replace a sound archive
        // with an older one that does not open either.
        testo += QStringLiteral("\nCopia di sicurezza: ") + copie.join(QStringLiteral("; ")) +
                 QStringLiteral(
                     ".\nNemmeno la copia si apre con questa password: non va messa al posto "
                     "dell'archivio, che resta com'è finché la password non è corretta.");
    else
        testo += QStringLiteral("\nCopia di sicurezza: ") + copie.join(QStringLiteral("; ")) +
                 QStringLiteral(
                     ".\nPer ripristinarla chiudere il programma e mettere la copia al posto "
                     "dell'archivio.");
    return testo;
}

db::RegoleCompattazione RegoleCopia(const QString& percorsoArchivio, const QString& nomeArchivio) {
    db::RegoleCompattazione r;
    r.TabelleRichieste = SchemaArchivi::TabelleArchivio(nomeArchivio);
    r.ConfermaRiduzione = [percorsoArchivio](qint64 byteArchivio, qint64 byteCopia) {
        const QString testo =
            QStringLiteral(
                "L'archivio '%1' contiene molti meno dati della sua copia di sicurezza (%2 KB "
                "contro %3 KB).\nSe mancano dati, la copia di sicurezza li conserva ancora.\n\n"
                "Sostituire la copia di sicurezza con l'archivio attuale?")
                .arg(percorsoArchivio)
                .arg((byteArchivio + 1023) / 1024)
                .arg((byteCopia + 1023) / 1024);
        return vb::MsgBox(testo, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2) == vb::vbYes;
    };
    return r;
}

namespace {

// The configured password is the data folder's: its studio archive opens with it, or there is
// no data folder or studio archive yet to disagree with it. A password mistyped in the
// settings never keys a shipped archive again (which would then open with no right password).
bool passwordDellaCartellaDati(const QString& chiave) {
    QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
    if (dati.isEmpty()) {
        vb::IgnoraErrori("without the setting no data folder is known yet", [&] {
            dati = os::NormalizzaPercorso(
                RegistroProgramma::LeggiRegistro(QStringLiteral("ArchiviPath")).testo().trimmed());
        });
        if (!dati.isEmpty() && !dati.endsWith(u'/')) dati += u'/';
    }
    const QString studio =
        dati.isEmpty() ? QString() : os::PercorsoReale(dati + QStringLiteral("DatiStudio.mdb"));
    return studio.isEmpty() || db::Connessione::Apri(studio, chiave) != nullptr;
}

}  // namespace

bool AllineaChiaveArchivioSpedito(const QString& percorso) {
    const QString chiave = os::PasswordArchivi();
    const QString spedita = os::PasswordArchiviPredefinita();
    if (db::Connessione::Apri(percorso, chiave)) return true;
    if (chiave == spedita || spedita.isEmpty() || !passwordDellaCartellaDati(chiave)) return false;
    try {
        db::CambiaChiave(percorso, spedita, chiave);
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Archivio del programma non protetto con la password degli archivi:"
                             << e.Description();
        return false;
    }
    return true;
}

bool ApriDatabase(long indiceCartella, const QString& nomeArchivio, const QString& nomeConnessione,
                  const QString& cartellaArg, bool* crea, bool* dataShaping, bool* compattazione) {
    Q_UNUSED(dataShaping);
    const QString cartella = cartellaArg.isEmpty() ? TabellaPercorsi::Voce(indiceCartella) : cartellaArg;
    const QString nome = nomeConnessione.isEmpty() ? nomeArchivio : nomeConnessione;
    ultimoErrore() = vb::Errore(0, {});
    if (EsisteConnessione(nome)) {
        ConnessioneCorrente() = nome;
        return true;
    }

    const QString base = cartella + nomeArchivio;
    const QString archivio = PercorsoArchivio(cartella, nomeArchivio);
    const QString flag = base + QStringLiteral(".Flag");
    const QString copia = base + QStringLiteral(".bak");

    vb::IgnoraErrori("a flag that outlives its wait does not stop the opening",
                     [&] { attendiFlag(flag, nomeArchivio); });
    vb::IgnoraErrori("a leftover copy that cannot be removed is tried again next time",
                     [&] { rimuoviCopiaTemporanea(archivio); });

    // Step 7 comes first: the compaction of step 6 works on the connection of the opening.
    const QString chiave = os::PasswordArchivi();
    vb::Errore errore(0, {});
    db::ConnessionePtr c = db::Connessione::Apri(suDisco(archivio), chiave, &errore);
    // An archive shipped with the program (a replacement brought by an update) still carries
    // the shipped password.
    if (!c && errore.Number() == 3343 && cartella == TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) &&
        AllineaChiaveArchivioSpedito(suDisco(archivio)))
        c = db::Connessione::Apri(suDisco(archivio), chiave, &errore);
    if (!c) {
        // Only a missing file is created: an existing one that does not open is damage, and
        // stays as it is for the user to see.
        if (!crea || !*crea || esiste(archivio)) {
            ultimoErrore() = errore;
            if (compattazione) *compattazione = false;
            return false;
        }
        // The new archive is keyed like every other (the engine keeps no archive in the clear).
        if (!db::Connessione::CreaArchivio(archivio, chiave, &errore)) {
            mostraErrore(QStringLiteral("Errore nella creazione del database '") + base + QStringLiteral("'"),
                         errore);
            ultimoErrore() = errore;
            return false;
        }
        *crea = false;
        c = db::Connessione::Apri(suDisco(archivio), chiave, &errore);
        if (!c) {
            ultimoErrore() = errore;
            return false;
        }
    }
    if (compattazione && *compattazione) {
        // The archives of the company in line and the studio archive are checked at every
        // opening, before any compaction: work goes on only on sound archives.
        QString problema;
        if (!c->ControlloRapido(&problema)) {
            c->Close();
            ultimoErrore() = vb::Errore(3343, QStringLiteral("L'archivio '%1' è danneggiato: il controllo "
                                                             "dell'archivio ha trovato errori (%2).")
                                                  .arg(suDisco(archivio), problema));
            *compattazione = false;
            return false;
        }
        bool dovuta = false;
        vb::IgnoraErrori("the daily compaction is skipped when it fails",
                         [&] { dovuta = compattazioneGiornaliera(*c, archivio, flag, copia, nomeArchivio); });
        *compattazione = dovuta;
    }

    const QString versioneArchivio = rigaVersione(*c);
    ConnessioniAperte().Aggiungi(nome, c);
    if (gAggiornamento)
        gAggiornamento(nome, versioneArchivio, cartella, nomeArchivio);
    else
        mDatabase::AggiornaVersioneArchivio(nome, versioneArchivio, cartella, nomeArchivio);

    QString va = versioneArchivio;
    QString vp = versione(CORVANE_VERSION_REVISION);
    if (qdVersioni::TestoVersione(va) < qdVersioni::TestoVersione(vp))
        c->Execute(QStringLiteral("UPDATE QDVersione SET Versione = ?"), {vp});
    ConnessioneCorrente() = nome;
    return true;
}

void ChiudiDatabase(const QString& nomeConnessione, bool compatta) {
    db::ConnessionePtr c = ConnessioniAperte().Elemento(nomeConnessione);
    const QString percorso = c->Percorso();
    c->Close();
    ConnessioniAperte().Rimuovi(nomeConnessione);
    ConnessioneCorrente().clear();
    if (!compatta) return;
    vb::IgnoraErrori("a compaction that fails leaves the archive as it was", [&] {
        vb::Errore errore(0, {});
        const QString nomeArchivio = QFileInfo(percorso).completeBaseName();
        db::CompattaArchivio(percorso, os::PasswordArchivi(), percorso + QStringLiteral(".bak"), &errore,
                             RegoleCopia(percorso, nomeArchivio));
        unGiro();
    });
}

bool EsisteRecordset(const QString& nome) {
    return RecordsetAperti().Contiene(nome) && RecordsetAperti().Elemento(nome) &&
           RecordsetAperti().Elemento(nome)->IsOpen();
}

bool ApriRecordset(const QString& nomeConnessione, const QString& sql, int tipoCursore, int tipoBlocco,
                   const QString& nomeRecordset, bool recupera, const QList<vb::Variante>& parametri) {
    const QString nome = nomeRecordset.isEmpty() ? sql : nomeRecordset;
    if (EsisteRecordset(nome)) {
        RecordsetCorrente() = nome;
        return true;
    }
    auto rs = std::make_shared<db::Recordset>();
    const bool aperto = vb::IgnoraErrori("a table that fails to open is recovered below", [&] {
        rs->Open(sql, Connessione(nomeConnessione), tipoCursore, tipoBlocco, parametri);
    });
    if (!aperto) {
        if (!recupera) return false;
        try {
            rs = RecuperaTabella(Connessione(nomeConnessione), sql, tipoCursore, tipoBlocco, parametri);
        } catch (const vb::Errore& e) {
            mostraErrore(QStringLiteral("Errore nella creazione della tabella '") + sql + QStringLiteral("'"),
                         e);
            return false;
        }
    }
    vb::IgnoraErrori("an empty recordset has no first record", [&] { rs->MoveFirst(); });
    RecordsetAperti().Aggiungi(nome, rs);
    RecordsetCorrente() = nome;
    return true;
}

void ApriRecordsetLegato(const QString& nomeConnessione, const QString& sql,
                         const QList<vb::Variante>& parametri, int tipoCursore, int tipoBlocco,
                         const QString& nomeRecordset) {
    const QString nome = nomeRecordset.isEmpty() ? sql : nomeRecordset;
    if (EsisteRecordset(nome)) {
        RecordsetCorrente() = nome;
        return;
    }
    auto rs = std::make_shared<db::Recordset>();
    rs->Open(sql, Connessione(nomeConnessione), tipoCursore, tipoBlocco, parametri);
    vb::IgnoraErrori("an empty recordset has no first record", [&] { rs->MoveFirst(); });
    RecordsetAperti().Aggiungi(nome, rs);
    RecordsetCorrente() = nome;
}

RecordsetPtr RecuperaTabella(const db::ConnessionePtr& connessione, const QString& sql, int tipoCursore,
                             int tipoBlocco, const QList<vb::Variante>& parametri) {
    if (!connessione) throw vb::Errore(3709, QStringLiteral("La connessione non è aperta."), kOrigine);
    // The table: the word after the first " FROM ", up to the next space or the end.
    const qsizetype da = sql.indexOf(QLatin1String(" FROM "), 0, Qt::CaseInsensitive);
    if (da < 0)
        throw vb::Errore(-2147217900, QStringLiteral("Nessuna tabella nell'istruzione SQL."), kOrigine);
    QString tabella = sql.mid(da + 6).trimmed().section(QLatin1Char(' '), 0, 0);
    if (tabella.startsWith(QLatin1Char('[')) && tabella.endsWith(QLatin1Char(']')))
        tabella = tabella.mid(1, tabella.size() - 2);
    const QString riferimento = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kProgrammaRecupero) +
                                                  QStringLiteral("Tabelle.mdb"));
    if (riferimento.isEmpty())
        throw vb::Errore(3024, QStringLiteral("Impossibile trovare l'archivio di riferimento 'Tabelle.mdb'."),
                         kOrigine);

    const QString alias = QStringLiteral("qdrecupero");
    connessione->AttachStessaChiave(riferimento, alias);
    QStringList definizioni;
    try {
        db::Recordset schema;
        schema.Open(
            QStringLiteral("SELECT type, sql FROM qdrecupero.sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                           "AND sql IS NOT NULL ORDER BY type DESC"),
            connessione, db::adOpenStatic, db::adLockReadOnly, {tabella});
        for (; !schema.Eof(); schema.MoveNext()) definizioni << schema.Value(1).testo();
        connessione->Detach(alias);
    } catch (...) {
        vb::IgnoraErrori("the reading's own error is the one raised", [&] { connessione->Detach(alias); });
        throw;
    }
    if (definizioni.isEmpty() ||
        !definizioni.first().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
        throw vb::Errore(
            -2147217865,
            QStringLiteral("Impossibile trovare la tabella '%1' nell'archivio di riferimento.").arg(tabella),
            kOrigine);
    // The table with its indexes, all or nothing.
    {
        db::Transazione parte(*connessione, QStringLiteral("qdrecupero"));
        for (const QString& d : definizioni) connessione->EseguiNativo(d);
        parte.Conferma();
    }
    auto rs = std::make_shared<db::Recordset>();
    rs->Open(sql, connessione, tipoCursore, tipoBlocco, parametri);
    return rs;
}

void ChiudiRecordset(const QString& nomeRecordset) {
    RecordsetPtr rs = RecordsetAperti().Elemento(nomeRecordset);
    RecordsetAperti().Rimuovi(nomeRecordset);
    RecordsetCorrente().clear();
    if (rs->IsOpen()) rs->Close();
}

void NuovoRecord(QString& nome) {
    Recordset(oCorrente(nome, RecordsetCorrente())).AddNew();
}
void NuovoRecord(const QString& nome) {
    QString n = nome;
    NuovoRecord(n);
}
void ModificaRecord(const QString&) {}
void AggiornaRecord(QString& nome) {
    Recordset(oCorrente(nome, RecordsetCorrente())).Update();
}
void AggiornaRecord(const QString& nome) {
    QString n = nome;
    AggiornaRecord(n);
}
bool CercaRecord(const QString& criterio, QString& nome) {
    oCorrente(nome, RecordsetCorrente());
    vb::IgnoraErrori("an empty recordset has no first record", [&] { Recordset(nome).MoveFirst(); });
    db::Recordset& rs = Recordset(nome);
    rs.Find(criterio, 0, true);
    return !rs.Eof();
}
bool CercaRecord(const QString& criterio, const QString& nome) {
    QString n = nome;
    return CercaRecord(criterio, n);
}

namespace {

// Transactions begun while another is open on the same connection nest inside it as
// savepoints: the depth of each connection's nesting (0: only the outer transaction).
std::map<const db::Connessione*, int>& annidamenti() {
    static std::map<const db::Connessione*, int> livelli;
    return livelli;
}
int& livelloAnnidato(const db::ConnessionePtr& c) {
    int& livello = annidamenti()[c.get()];
    if (!c->InTransazione()) livello = 0;
    return livello;
}
QString puntoSalvataggio(int livello) {
    return QStringLiteral("qdtransazione%1").arg(livello);
}

}  // namespace

void IniziaTransazione(QString& nome) {
    const db::ConnessionePtr c = Connessione(oCorrente(nome, ConnessioneCorrente()));
    int& livello = livelloAnnidato(c);
    if (!c->InTransazione()) return c->BeginTrans();
    c->EseguiNativo(QStringLiteral("SAVEPOINT ") + puntoSalvataggio(livello + 1));
    ++livello;
}
void IniziaTransazione(const QString& nome) {
    QString n = nome;
    IniziaTransazione(n);
}
void ConfermaTransazione(QString& nome) {
    const db::ConnessionePtr c = Connessione(oCorrente(nome, ConnessioneCorrente()));
    int& livello = livelloAnnidato(c);
    if (livello == 0) return c->CommitTrans();
    c->EseguiNativo(QStringLiteral("RELEASE ") + puntoSalvataggio(livello));
    --livello;
}
void ConfermaTransazione(const QString& nome) {
    QString n = nome;
    ConfermaTransazione(n);
}
void AnnullaTransazione(QString& nome) {
    const db::ConnessionePtr c = Connessione(oCorrente(nome, ConnessioneCorrente()));
    // After an error (a full disk) the engine may have rolled the whole transaction back: the
    // depth is then 0, nothing is left to undo, and the first error stays the one reported.
    int& livello = livelloAnnidato(c);
    if (livello == 0 || c->TransazioneAnnullata()) {
        livello = 0;
        return c->RollbackTrans();
    }
    // The inner transaction's work is undone; the outer one goes on.
    c->EseguiNativo(QStringLiteral("ROLLBACK TO ") + puntoSalvataggio(livello));
    c->EseguiNativo(QStringLiteral("RELEASE ") + puntoSalvataggio(livello));
    --livello;
}
void AnnullaTransazione(const QString& nome) {
    QString n = nome;
    AnnullaTransazione(n);
}

void EseguiInTransazione(const QString& nome, const std::function<void()>& lavoro) {
    QString n = nome;
    const db::ConnessionePtr c = Connessione(oCorrente(n, ConnessioneCorrente()));
    int& livello = livelloAnnidato(c);
    // The depth of this transaction: 0 for the connection's own, else its savepoint's.
    const int proprio = c->InTransazione() ? livello + 1 : 0;
    std::optional<db::Transazione> transazione;
    if (proprio == 0)
        transazione.emplace(*c);
    else
        transazione.emplace(*c, puntoSalvataggio(proprio));
    livello = proprio;
    // However it ends, the outer transaction is the innermost again (its savepoint released or
    // undone by the end of transazione, declared before).
    const auto fine = qScopeGuard([&] { livello = std::max(0, proprio - 1); });
    lavoro();
    transazione->Conferma();
}

}  // namespace qdGestioneTabelle
