#include "archive/mStruttureMDB.h"

#include "archive/NomiDiLavoro.h"

#include "archive/DatiDemo.h"
#include "archive/SchemaArchivi.h"
#include "archive/ServiziEsterni.h"
#include "archive/StrutturaDocumentazione.h"
#include "archive/TabellaPercorsi.h"
#include "archive/TestoRichiesta.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "platform/db/TipiJet.h"
#include "platform/db/Transazione.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Stringhe.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtDebug>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

namespace mStruttureMDB {

namespace {

using TabellaPercorsi::PercorsoLavoro;

using SchemaArchivi::Campo;
using SchemaArchivi::Indice;
using SchemaArchivi::Passo;
using SchemaArchivi::Piano;
using SchemaArchivi::Tabella;

// Error numbers of the engine that the steps look at.
constexpr long kFormatoNonRiconosciuto = 3343;
constexpr long kTabellaInesistente = 3078;

// The builder state: one set for the whole program.
struct StatoCostruzione {
    db::ConnessionePtr archivio;
    // The table being defined.
    bool tabellaInCorso = false;
    QString tabella;
    bool tabellaEsiste = false;
    QStringList colonneEsistenti;
    QStringList definizioniNuove;
    QList<Indice> indiciInSospeso;
    // Documentation mode (its pages and rows are qdNoteTecniche's).
    bool documentazione = false;
    CompattaFunzione compatta;
    // Why the last ApriORiparaDatabase left the archive closed.
    vb::Errore erroreApertura{0, QString()};
};

StatoCostruzione& S() {
    static StatoCostruzione s;
    return s;
}

QString FileArchivio(const QString& cartella, const QString& nome) {
    const QString percorso = cartella + nome + QStringLiteral(".mdb");
    const QString reale = os::PercorsoReale(percorso);
    return reale.isEmpty() ? percorso : reale;
}

QString Sql(const QString& nome) {
    return db::NomeSql(nome);
}

// A folder usable for an archive: absolute, never the process's current folder.
bool CartellaValida(const QString& cartella) {
    return !cartella.isEmpty() && QDir::isAbsolutePath(cartella);
}

// The table's own name in the main archive, or empty (any case).
QString NomeTabellaEsistente(db::Connessione& c, const QString& tabella) {
    const QStringList nomi = LeggiTesti(c,
                                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                       "'table' AND name = ? COLLATE NOCASE"),
                                        {tabella});
    return nomi.value(0);
}

QStringList Colonne(db::Connessione& c, const QString& tabella) {
    return LeggiTesti(c, QStringLiteral("PRAGMA table_info(%1)").arg(Sql(tabella)), {}, 1);
}

bool IndiceEsiste(db::Connessione& c, const QString& tabella, const QString& nomeIndice) {
    const QStringList nomi = LeggiTesti(c,
                                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                       "'index' AND tbl_name = ? COLLATE NOCASE"),
                                        {tabella});
    for (const auto& n : nomi)
        if (n.compare(nomeIndice, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// SQLite index names are shared by the whole archive, so the index "idxID" of
// Soci and the one of Macro carry their table's name in front: "Soci_idxID".
QString NomeIndiceSql(const QString& tabella, const Indice& indice) {
    return tabella + QLatin1Char('_') + indice.Nome();
}

void CreaIndiceSql(db::Connessione& c, const QString& tabella, const Indice& indice) {
    const QString nome = NomeIndiceSql(tabella, indice);
    if (IndiceEsiste(c, tabella, nome)) return;
    QString campi = Sql(indice.primo);
    if (!indice.secondo.isEmpty()) campi += QStringLiteral(", ") + Sql(indice.secondo);
    // Every index is unique; a primary index on the counter is the counter's own
    // key as well, which SQLite holds already.
    c.EseguiNativo(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(Sql(nome), Sql(tabella), campi));
}

// Whether the table esterna (its name in the archive) has a foreign key on campoEsterno to
// tabellaPrimaria.
bool RelazioneEsiste(db::Connessione& c, const QString& esterna, const QString& tabellaPrimaria,
                     const QString& campoEsterno) {
    const QString elenco = QStringLiteral("PRAGMA foreign_key_list(%1)").arg(Sql(esterna));
    const QStringList riferite = LeggiTesti(c, elenco, {}, 2);
    const QStringList campi = LeggiTesti(c, elenco, {}, 3);
    for (int i = 0; i < riferite.size(); ++i)
        if (riferite[i].compare(tabellaPrimaria, Qt::CaseInsensitive) == 0 &&
            campi.value(i).compare(campoEsterno, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The column definition for ALTER TABLE ADD COLUMN: SQLite adds a NOT NULL
// column only with a default, so a required field gets its type's default (''
// for texts) or, when its type has none (dates, binaries), is added without the
// requirement.
QString DefinizioneAggiunta(const Campo& campo) {
    const bool testo = campo.tipo == db::dbText || campo.tipo == db::dbMemo;
    const bool conPredefinito =
        !(testo || campo.tipo == db::dbDate || campo.tipo == db::dbBinary || campo.tipo == db::dbLongBinary);
    const bool richiesto = campo.richiesto && (testo || conPredefinito);
    QString def = db::DefinizioneCampo(campo.nome, campo.tipo, campo.dimensione, richiesto, false);
    if (richiesto && testo) def += QStringLiteral(" DEFAULT ''");
    return def;
}

void CostruisciTabella(const Tabella& t) {
    IniziaTabella(t.nome, QString());
    for (const auto& c : t.campi)
        CreaCampo(c.nome, c.exNome, c.tipo, c.dimensione, c.lunghezzaZero, c.richiesto, c.descrizione, c.nota,
                  c.autoincremento);
    for (const auto& i : t.indici) CreaIndice(i.primo, i.primario, i.secondo);
    ChiudiTabella();
}

// Copies a file next to its destination, flushes it to the disk and renames it
// over the destination: the destination is at every moment either the old file
// or the new one.
bool CopiaSicura(const QString& origine, const QString& destinazione) {
    const QString provvisorio = NomiDiLavoro::CopiaNuova(destinazione);
    QFile::remove(provvisorio);
    {
        QFile in(origine);
        QFile out(provvisorio);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
        while (!in.atEnd()) {
            const QByteArray blocco = in.read(1 << 20);
            if (blocco.isEmpty() && in.error() != QFileDevice::NoError) break;
            if (out.write(blocco) != blocco.size()) {
                out.close();
                QFile::remove(provvisorio);
                return false;
            }
        }
        os::ProteggiFileDati(provvisorio);
        if (in.error() != QFileDevice::NoError || !out.flush() || ::fsync(out.handle()) != 0) {
            out.close();
            QFile::remove(provvisorio);
            return false;
        }
    }
    if (std::rename(QFile::encodeName(provvisorio).constData(),
                    QFile::encodeName(destinazione).constData()) != 0) {
        QFile::remove(provvisorio);
        return false;
    }
    const int cartella =
        ::open(QFile::encodeName(QFileInfo(destinazione).absolutePath()).constData(), O_RDONLY);
    if (cartella >= 0) {
        ::fsync(cartella);
        ::close(cartella);
    }
    return true;
}

bool CompattaPredefinita(const QString& origine, const QString& copia) {
    try {
        db::CopiaArchivio(origine, copia, os::PasswordArchivi());
        return true;
    } catch (const vb::Errore&) {
        return false;
    }
}

// The copy of a repaired archive is clean when it opens and the engine finds
// nothing wrong in it.
bool CopiaIntegra(const QString& copia) {
    auto c = db::Connessione::Apri(copia, os::PasswordArchivi());
    if (!c) return false;
    try {
        const QStringList esito = LeggiTesti(*c, QStringLiteral("PRAGMA integrity_check"));
        c->Close();
        return esito.size() == 1 && esito.first() == QLatin1String("ok");
    } catch (const vb::Errore&) {
        return false;
    }
}

// Copies every reference table (the chart, the analysis lines, the ratios and the
// macros) from the reference archive into a new year archive, through the attached
// reference (never a copy without its key). A table the year already holds is kept
// as it is.
void CopiaRiferimenti(db::Connessione& c, bool dittaDemo) {
    ConRiferimento(c, [&](const QString& alias) {
        if (dittaDemo) DatiDemo::ScriviRigheDemo(c);
        for (const QString& t : SchemaArchivi::TabelleRiferimento())
            if (!c.EsisteTabella(t)) CopiaTabellaRiferimento(c, alias, QLatin1Char('_') + t, t);
    });
}

}  // namespace

// ---- Shared helpers ----

QStringList LeggiTesti(db::Connessione& connessione, const QString& sql, const QStringList& parametri,
                       int colonna) {
    sqlite3* h = connessione.handle();
    if (!h) throw vb::Errore(3709, QStringLiteral("La connessione all'archivio è chiusa."));
    sqlite3_stmt* st = nullptr;
    const QByteArray testo = sql.toUtf8();
    if (sqlite3_prepare_v2(h, testo.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw vb::Errore(-2147217900, QString::fromUtf8(sqlite3_errmsg(h)));
    QList<QByteArray> valori;
    for (int i = 0; i < parametri.size(); ++i) {
        valori << parametri[i].toUtf8();
        sqlite3_bind_text(st, i + 1, valori.last().constData(), valori.last().size(), SQLITE_TRANSIENT);
    }
    QStringList righe;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, colonna));
        righe << (t ? QString::fromUtf8(t) : QString());
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw vb::Errore(-2147467259, QString::fromUtf8(sqlite3_errmsg(h)));
    return righe;
}

QString PercorsoArchivioRiferimento() {
    const QString cartella = PercorsoLavoro(TabellaPercorsi::kProgramma);
    if (!CartellaValida(cartella)) return QString();
    return os::PercorsoReale(cartella + QStringLiteral("Tabelle.mdb"));
}

void ConRiferimento(db::Connessione& c, const std::function<void(const QString& alias)>& lavoro) {
    const QString riferimento = PercorsoArchivioRiferimento();
    if (riferimento.isEmpty())
        throw vb::Errore(3044, QStringLiteral("Archivio delle tabelle di riferimento non trovato: ") +
                                   PercorsoLavoro(TabellaPercorsi::kProgramma) +
                                   QStringLiteral("Tabelle.mdb"));
    const QString alias = QStringLiteral("riferimento");
    c.Attach(riferimento, alias, os::PasswordArchivi());
    try {
        // The reference is only read: every year archive of every workstation copies from it,
        // and none may hold its write lock for the length of a copy.
        db::Transazione transazione(c, db::Connessione::Inizio::AllaPrimaScrittura);
        lavoro(alias);
        transazione.Conferma();
    } catch (...) {
        c.Detach(alias);
        throw;
    }
    c.Detach(alias);
}

void CopiaTabellaRiferimento(db::Connessione& connessione, const QString& alias,
                             const QString& tabellaRiferimento, const QString& tabella) {
    const QStringList testi = LeggiTesti(connessione,
                                         QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = "
                                                        "'table' AND name = ? COLLATE NOCASE")
                                             .arg(Sql(alias)),
                                         {tabellaRiferimento});
    if (testi.isEmpty() || testi.first().isEmpty())
        throw vb::Errore(kTabellaInesistente,
                         QStringLiteral("La tabella '%1' non esiste nell'archivio di riferimento.")
                             .arg(tabellaRiferimento));
    // The reference's own definition with the year's name: its columns, types,
    // collations and counter come across, which a CREATE TABLE ... AS SELECT
    // would lose.
    const QString definizione = testi.first();
    const int parentesi = definizione.indexOf(QLatin1Char('('));
    if (parentesi < 0)
        throw vb::Errore(kTabellaInesistente,
                         QStringLiteral("La tabella '%1' dell'archivio di riferimento non è leggibile.")
                             .arg(tabellaRiferimento));
    connessione.EseguiNativo(QStringLiteral("CREATE TABLE main.%1 ").arg(Sql(tabella)) +
                             definizione.mid(parentesi));
    connessione.EseguiNativo(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2.%3")
                                 .arg(Sql(tabella), Sql(alias), Sql(tabellaRiferimento)));
}

namespace {

QString definizioneQueryStampa() {
    return QStringLiteral("CREATE VIEW ") + Sql(SchemaArchivi::NomeQueryStampa()) + QStringLiteral(" AS ") +
           SchemaArchivi::SelectQueryStampa();
}

// The stored query of the printed chart is as CreaQueryStampa makes it.
bool queryStampaAggiornata(db::Connessione& connessione) {
    const QStringList esistente = LeggiTesti(
        connessione, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"),
        {SchemaArchivi::NomeQueryStampa()});
    return esistente.size() == 1 && esistente.first() == definizioneQueryStampa();
}

}  // namespace

void CreaQueryStampa(db::Connessione& connessione) {
    // A view that is already as it should be is left alone: opening an archive writes nothing.
    if (queryStampaAggiornata(connessione)) return;
    connessione.EseguiNativo(QStringLiteral("DROP VIEW IF EXISTS ") + Sql(SchemaArchivi::NomeQueryStampa()));
    connessione.EseguiNativo(definizioneQueryStampa());
}

void ImpostaCompattazioneRiparazione(CompattaFunzione funzione) {
    S().compatta = std::move(funzione);
}

db::ConnessionePtr ArchivioAperto() {
    return S().archivio;
}

bool ModoDocumentazione() {
    return S().documentazione;
}

// ---- Definition steps ----

void ApriORiparaDatabase(const QString& cartella, const QString& nomeArchivio, bool riparazioneAmmessa) {
    auto& s = S();
    s.archivio.reset();
    const QString percorso = FileArchivio(cartella, nomeArchivio);
    vb::Errore errore(0, QString());
    s.archivio = db::Connessione::Apri(percorso, os::PasswordArchivi(), &errore);
    s.erroreApertura = s.archivio ? vb::Errore(0, QString()) : errore;
    if (s.archivio || !riparazioneAmmessa || errore.Number() != kFormatoNonRiconosciuto) return;

    const QString temporanea = os::CartellaTemporanea();
    if (temporanea.isEmpty()) return;
    const QString copia = temporanea + nomeArchivio + QStringLiteral(".mdb");
    QFile::remove(copia);
    const bool compattato = s.compatta ? s.compatta(percorso, copia) : CompattaPredefinita(percorso, copia);
    // A compaction that failed or found damage changes no file.
    if (!compattato || !CopiaIntegra(copia)) return;
    // The damaged file is kept as ".err" (replacing an older one), then the clean
    // copy takes the archive's place in one rename: the archive is never missing.
    if (!CopiaSicura(percorso, cartella + nomeArchivio + QStringLiteral(".err"))) return;
    if (!CopiaSicura(copia, percorso)) return;
    QFile::remove(copia);
    ApriORiparaDatabase(cartella, nomeArchivio, false);
}

namespace {

// A file that no key can make an archive of: empty, or not a whole number of pages. Any
// other file that does not open may be a sound archive keyed with another password (a typo
// in the settings, another workstation's or another installation's key), which cannot be
// told from damage and is never touched.
bool senzaPagineIntere(const QString& percorso) {
    const qint64 byte = QFileInfo(percorso).size();
    return byte < 512 || byte % 512 != 0;
}

// The name under which a file put aside is kept: ".err", or a dated ".err" when an earlier
// one is there already, which is never overwritten.
QString nomeMessoDaParte(const QString& cartella, const QString& nomeArchivio) {
    return NomiDiLavoro::MessoDaParte(cartella + nomeArchivio);
}

// Opens or creates the archive. An existing file is never replaced by a new archive, except
// for the archives the program can rebuild (ricreabile: the document catalogue and the
// assistance log) when their file is empty or truncated: that file is put aside first.
void creaDatabase(const QString& cartella, const QString& nomeArchivio, bool ricreabile) {
    auto& s = S();
    if (s.documentazione) {
        qdNoteTecniche::DocumentaArchivio(nomeArchivio);
        return;
    }
    ApriORiparaDatabase(cartella, nomeArchivio, true);
    if (s.archivio) return;
    const QString percorso = cartella + nomeArchivio + QStringLiteral(".mdb");
    QString esistente = os::PercorsoReale(percorso);
    // The catalogue comes with the program's documents keyed with the shipped password.
    if (!esistente.isEmpty() && ricreabile && s.erroreApertura.Number() == kFormatoNonRiconosciuto &&
        qdGestioneTabelle::AllineaChiaveArchivioSpedito(esistente)) {
        ApriORiparaDatabase(cartella, nomeArchivio, false);
        if (s.archivio) return;
    }
    vb::Errore errore = s.erroreApertura;
    if (!esistente.isEmpty() && ricreabile && errore.Number() == kFormatoNonRiconosciuto &&
        senzaPagineIntere(esistente)) {
        const QString messoDaParte = nomeMessoDaParte(cartella, nomeArchivio);
        if (std::rename(QFile::encodeName(esistente).constData(),
                        QFile::encodeName(messoDaParte).constData()) == 0) {
            qWarning().noquote() << "Archivio danneggiato creato di nuovo:" << errore.Description()
                                 << "- il file danneggiato resta come" << messoDaParte;
            esistente.clear();
        }
    }
    bool creato = CartellaValida(cartella) && os::CreaCartellaDati(cartella) && esistente.isEmpty() &&
                  db::Connessione::CreaArchivio(percorso, os::PasswordArchivi(), &errore);
    if (creato) {
        s.archivio = db::Connessione::Apri(percorso, os::PasswordArchivi(), &errore);
        creato = static_cast<bool>(s.archivio);
    }
    if (!creato) {
        // The builder's own words when the file may be damaged; a file that is read-only, a
        // folder, or refused for want of a key is told as such.
        const bool danno = errore.Number() == 0 || errore.Number() == kFormatoNonRiconosciuto;
        QString testo = QStringLiteral("Impossibile aprire il file ") + percorso + QLatin1Char('\n');
        if (danno) testo += QStringLiteral("l'archivio potrebbe essere danneggiato!");
        if (errore.Number() != 0)
            testo +=
                (danno ? QStringLiteral("\n\n") : QString()) +
                qdGestioneTabelle::SpiegazioneArchivio(esistente.isEmpty() ? percorso : esistente, errore);
        vb::MsgBox(testo, vb::vbCritical, QStringLiteral("Errore"));
        return;
    }
    const auto& v = SchemaArchivi::QDVersione();
    const auto& campo = v.campi.first();
    s.archivio->EseguiNativo(QStringLiteral("CREATE TABLE QDVersione (") +
                             db::DefinizioneCampo(campo.nome, campo.tipo, campo.dimensione, false) +
                             QLatin1Char(')'));
    s.archivio->EseguiNativo(QStringLiteral("INSERT INTO QDVersione (Versione) VALUES (?)"),
                             {qdVersioni::VersioneProgramma()});
}

}  // namespace

void CreaDatabase(const QString& cartella, const QString& nomeArchivio) {
    creaDatabase(cartella, nomeArchivio, false);
}

void IniziaTabella(const QString& nomeTabella, const QString& suffisso) {
    auto& s = S();
    s.tabellaInCorso = true;
    s.tabella = nomeTabella;
    s.tabellaEsiste = false;
    s.colonneEsistenti.clear();
    s.definizioniNuove.clear();
    s.indiciInSospeso.clear();
    if (s.documentazione) {
        qdNoteTecniche::DocumentaTabella(nomeTabella, suffisso);
        return;
    }
    if (!s.archivio) return;
    const QString esistente = NomeTabellaEsistente(*s.archivio, nomeTabella);
    if (!esistente.isEmpty()) {
        s.tabella = esistente;
        s.tabellaEsiste = true;
        s.colonneEsistenti = Colonne(*s.archivio, esistente);
    }
}

void CreaCampo(const QString& nomeCampo, const QString& exNome, int tipo, int dimensione, bool lunghezzaZero,
               bool richiesto, const QString& descrizione, const QString& nota, bool autoincremento) {
    auto& s = S();
    if (s.documentazione) {
        qdNoteTecniche::DocumentaCampo(nomeCampo, descrizione, SchemaArchivi::TestoFormato(tipo, dimensione),
                                       exNome, nota);
        return;
    }
    if (!s.archivio || !s.tabellaInCorso) return;
    for (const auto& c : s.colonneEsistenti)
        if (c.compare(nomeCampo, Qt::CaseInsensitive) == 0) return;  // an existing field is never altered
    Campo campo;
    campo.nome = nomeCampo;
    campo.exNome = exNome;
    campo.tipo = tipo;
    campo.dimensione = dimensione;
    campo.lunghezzaZero = lunghezzaZero;
    campo.richiesto = richiesto;
    campo.autoincremento = autoincremento;
    if (s.tabellaEsiste) {
        s.archivio->EseguiNativo(QStringLiteral("ALTER TABLE %1 ADD COLUMN ").arg(Sql(s.tabella)) +
                                 DefinizioneAggiunta(campo));
    } else {
        s.definizioniNuove << db::DefinizioneCampo(nomeCampo, tipo, dimensione, richiesto, autoincremento);
    }
    s.colonneEsistenti << nomeCampo;
}

void CreaIndice(const QString& primoCampo, bool primario, const QString& secondoCampo) {
    auto& s = S();
    if (s.documentazione || !s.archivio || !s.tabellaInCorso) return;
    const Indice indice{primoCampo, primario, secondoCampo};
    if (s.tabellaEsiste)
        CreaIndiceSql(*s.archivio, s.tabella, indice);
    else
        s.indiciInSospeso << indice;  // made as soon as the table exists
}

void CreaRelazione(const QString& tabellaPrimaria, const QString& campoPrimario,
                   const QString& tabellaEsterna, const QString& campoEsterno) {
    auto& s = S();
    if (s.documentazione || !s.archivio) return;
    db::Connessione& c = *s.archivio;
    const QString nome = QStringLiteral("rel") + tabellaEsterna;
    auto mostraErrore = [&](long numero, const QString& descrizione) {
        vb::MsgBox(QStringLiteral("Errore nella creazione della relazione:\n\n") +
                       QFileInfo(c.Percorso()).completeBaseName() + QLatin1Char('\n') + tabellaEsterna +
                       QLatin1Char('.') + campoEsterno + QStringLiteral(" -> ") + tabellaPrimaria +
                       QLatin1Char('.') + campoPrimario + QStringLiteral("\n\n(") + QString::number(numero) +
                       QLatin1Char(' ') + descrizione + QLatin1Char(')'),
                   vb::vbCritical, QStringLiteral("Errore"));
    };
    try {
        const QString esterna = NomeTabellaEsistente(c, tabellaEsterna);
        if (esterna.isEmpty())
            throw vb::Errore(kTabellaInesistente,
                             QStringLiteral("Tabella '%1' inesistente.").arg(tabellaEsterna));
        if (NomeTabellaEsistente(c, tabellaPrimaria).isEmpty())
            throw vb::Errore(kTabellaInesistente,
                             QStringLiteral("Tabella '%1' inesistente.").arg(tabellaPrimaria));
        // The relation exists already: nothing to do.
        if (RelazioneEsiste(c, esterna, tabellaPrimaria, campoEsterno)) return;

        // SQLite declares a foreign key only with its table: the foreign table is
        // rebuilt with the relation, in one transaction, keeping its rows, indexes
        // and counter.
        const QString definizione = LeggiTesti(c,
                                               QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                                              "'table' AND name = ?"),
                                               {esterna})
                                        .value(0);
        const int parentesi = definizione.indexOf(QLatin1Char('('));
        const int chiusa = definizione.lastIndexOf(QLatin1Char(')'));
        if (parentesi < 0 || chiusa < parentesi)
            throw vb::Errore(-2147467259,
                             QStringLiteral("Definizione della tabella '%1' non leggibile.").arg(esterna));
        const QStringList indici =
            LeggiTesti(c,
                       QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND "
                                      "tbl_name = ? AND sql IS NOT NULL"),
                       {esterna});
        const QStringList contatore =
            LeggiTesti(c, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {esterna});
        const QString provvisoria = esterna + QStringLiteral("_relazione");
        const QString nuova =
            QStringLiteral("CREATE TABLE ") + Sql(provvisoria) + QLatin1Char(' ') +
            definizione.mid(parentesi, chiusa - parentesi) +
            QStringLiteral(
                ", CONSTRAINT %1 FOREIGN KEY (%2) "
                "REFERENCES %3 (%4) ON UPDATE CASCADE "
                "ON DELETE CASCADE)")
                .arg(Sql(nome), Sql(campoEsterno), Sql(tabellaPrimaria), Sql(campoPrimario));
        c.EseguiNativo(QStringLiteral("PRAGMA foreign_keys = OFF"));
        try {
            db::Transazione transazione(c);
            c.EseguiNativo(nuova);
            c.EseguiNativo(
                QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(Sql(provvisoria), Sql(esterna)));
            c.EseguiNativo(QStringLiteral("DROP TABLE ") + Sql(esterna));
            c.EseguiNativo(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Sql(provvisoria), Sql(esterna)));
            for (const auto& i : indici) c.EseguiNativo(i);
            if (!contatore.isEmpty())
                c.EseguiNativo(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                               {contatore.first().toLongLong(), esterna});
            // Rows without their primary row make the relation impossible, as the
            // engine refuses it on a table that breaks it.
            if (!LeggiTesti(c, QStringLiteral("PRAGMA foreign_key_check(%1)").arg(Sql(esterna))).isEmpty())
                throw vb::Errore(3201,
                                 QStringLiteral("Impossibile creare la relazione: righe di '%1' senza riga "
                                                "corrispondente in '%2'.")
                                     .arg(esterna, tabellaPrimaria));
            transazione.Conferma();
        } catch (...) {
            c.EseguiNativo(QStringLiteral("PRAGMA foreign_keys = ON"));
            throw;
        }
        c.EseguiNativo(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (const vb::Errore& e) {
        mostraErrore(e.Number(), e.Description());
    }
}

void ChiudiTabella() {
    auto& s = S();
    if (s.documentazione) {
        qdNoteTecniche::ChiudiPagina();
        s.tabellaInCorso = false;
        return;
    }
    if (s.archivio && s.tabellaInCorso && !s.tabellaEsiste && !s.definizioniNuove.isEmpty()) {
        s.archivio->EseguiNativo(QStringLiteral("CREATE TABLE %1 (").arg(Sql(s.tabella)) +
                                 s.definizioniNuove.join(QStringLiteral(", ")) + QLatin1Char(')'));
        for (const auto& i : s.indiciInSospeso) CreaIndiceSql(*s.archivio, s.tabella, i);
    }
    s.tabellaInCorso = false;
    s.tabellaEsiste = false;
    s.colonneEsistenti.clear();
    s.definizioniNuove.clear();
    s.indiciInSospeso.clear();
}

void ChiudiStruttura() {
    auto& s = S();
    if (s.documentazione) return;
    if (s.archivio) s.archivio->Close();
    s.archivio.reset();
}

// ---- Table builders ----

void CreaTabellaElencoAziende() {
    CostruisciTabella(SchemaArchivi::ElencoAziende());
}
void CreaTabellaCatalogoDocumenti() {
    CostruisciTabella(SchemaArchivi::CatalogoDocumenti());
}
void CreaTabellaServizioAssistenza() {
    CostruisciTabella(SchemaArchivi::ServizioAssistenza());
}
void CreaTabellaElencoEsercizi() {
    CostruisciTabella(SchemaArchivi::ElencoEsercizi());
}
void CreaTabellaDatiDitta() {
    CostruisciTabella(SchemaArchivi::DatiDitta());
}
void CreaTabellaDatiDittaPersone() {
    CostruisciTabella(SchemaArchivi::DatiDittaPersone());
}
void CreaTabellaDatiDittaSedi() {
    CostruisciTabella(SchemaArchivi::DatiDittaSedi());
}
void CreaTabellaDatiDittaDocumenti() {
    CostruisciTabella(SchemaArchivi::DatiDittaDocumenti());
}
void CreaTabellaDatiDittaCee() {
    CostruisciTabella(SchemaArchivi::DatiDittaCee());
}
void CreaTabellaBilancioUfficiale() {
    CostruisciTabella(SchemaArchivi::BilancioUfficiale());
}
void CreaTabellaMacroDettagli() {
    CostruisciTabella(SchemaArchivi::MacroDettagli());
}
void CreaTabellaPartecipazioni() {
    CostruisciTabella(SchemaArchivi::Partecipazioni());
}
void CreaTabellaSoci() {
    CostruisciTabella(SchemaArchivi::Soci());
}
void CreaTabellaLeasing() {
    CostruisciTabella(SchemaArchivi::Leasing());
}

void CreaIndiceMacro() {
    auto& s = S();
    if (s.documentazione || !s.archivio || !s.archivio->EsisteTabella(QStringLiteral("Macro"))) return;
    const auto indice = SchemaArchivi::IndiceMacro();
    IniziaTabella(QStringLiteral("Macro"), QString());
    CreaIndice(indice.primo, indice.primario, indice.secondo);
    ChiudiTabella();
}

// ---- Plans of the archive builders ----

namespace {

// Makes one step of a plan on the archive being built (passoFatto, below, tells whether an
// archive holds it). In documentation mode the tables are documented and the reference copy
// and the stored query touch nothing.
void costruisciPasso(const Passo& passo, bool dittaDemo) {
    auto& s = S();
    switch (passo.tipo) {
        case Passo::Tipo::Tabella:
            CostruisciTabella(*passo.tabella);
            return;
        case Passo::Tipo::Riferimenti:
            if (s.documentazione) return;
            CopiaRiferimenti(*s.archivio, dittaDemo);
            if (dittaDemo) {
                QString codice = QStringLiteral("DEMO");
                QString anno = servizi::AnnoDittaDemo();
                mDittaInLinea::ImpostaDittaInLinea(codice, anno);
            }
            CreaIndiceMacro();
            return;
        case Passo::Tipo::Relazione:
            CreaRelazione(passo.relazione.tabellaPrimaria, passo.relazione.campoPrimario,
                          passo.relazione.tabellaEsterna, passo.relazione.campoEsterno);
            return;
        case Passo::Tipo::QueryStampa:
            if (!s.documentazione) CreaQueryStampa(*s.archivio);
            return;
    }
}

void costruisciPiano(const Piano& piano, bool dittaDemo = false) {
    for (const Passo& passo : piano) costruisciPasso(passo, dittaDemo);
}

}  // namespace

// ---- Archive builders ----

void CreaArchivioDatiStudio() {
    const bool doc = S().documentazione;
    CreaDatabase(doc ? QString() : PercorsoLavoro(TabellaPercorsi::kDati), QStringLiteral("DatiStudio"));
    if (!S().archivio && !doc) return;
    costruisciPiano(SchemaArchivi::PianoDatiStudio());
    ChiudiStruttura();
}

bool CreaArchivioCatalogo(const QString& nomeArchivio, bool) {
    const bool doc = S().documentazione;
    creaDatabase(doc ? QString() : PercorsoLavoro(TabellaPercorsi::kDocumenti), nomeArchivio, true);
    if (!S().archivio && !doc) return false;
    costruisciPiano(SchemaArchivi::PianoCatalogo());
    ChiudiStruttura();
    return true;
}

bool CreaArchivioSupporto(const QString& nomeArchivio) {
    const bool doc = S().documentazione;
    creaDatabase(doc ? QString() : PercorsoLavoro(TabellaPercorsi::kSupporto), nomeArchivio, true);
    if (!S().archivio && !doc) return false;
    costruisciPiano(SchemaArchivi::PianoSupporto());
    if (!doc) {
        try {
            TestoRichiesta::ImportaRichieste(*S().archivio);
        } catch (...) {
            ChiudiStruttura();
            throw;
        }
    }
    ChiudiStruttura();
    return true;
}

bool CreaArchivioDatiGenerali(const QString& codiceDitta, const QString& nomeArchivio, bool,
                              bool primaRigaEsercizio) {
    auto& s = S();
    const bool doc = s.documentazione;
    QString cartella;
    if (!doc) {
        cartella = PercorsoLavoro(TabellaPercorsi::kDitte) + codiceDitta + QLatin1Char('/');
        PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartella);
    }
    CreaDatabase(cartella, nomeArchivio);
    if (!s.archivio && !doc) return false;
    costruisciPiano(SchemaArchivi::PianoDatiGenerali());
    if (!doc && primaRigaEsercizio) {
        const QString anno = servizi::AnnoDittaDemo();
        s.archivio->EseguiNativo(QStringLiteral("INSERT INTO ElencoEsercizi (Codice, InizioEsercizio, "
                                                "FineEsercizio) VALUES (?, ?, ?)"),
                                 {anno, QDate(anno.toInt(), 1, 1), QDate(anno.toInt(), 12, 31)});
    }
    ChiudiStruttura();
    return true;
}

bool CreaArchivioEsercizio(const QString& codiceEsercizio, const QString& prefisso, bool relazione,
                           bool dittaDemo, bool copiaRiferimenti) {
    auto& s = S();
    const bool doc = s.documentazione;
    CreaDatabase(doc ? QString() : PercorsoLavoro(TabellaPercorsi::kDittaInLinea),
                 prefisso + codiceEsercizio);
    if (!s.archivio && !doc) return false;
    try {
        costruisciPiano(SchemaArchivi::PianoEsercizio(dittaDemo || copiaRiferimenti, relazione), dittaDemo);
        // The demonstration amounts come last, on an archive already complete: when the
        // shipped amounts cannot be read, the error reaches the caller and the year stays
        // usable.
        if (!doc && dittaDemo) {
            QString errore;
            if (!DatiDemo::ScriviImportiDemo(*s.archivio, &errore)) throw vb::Errore(-2147467259, errore);
        }
    } catch (...) {
        ChiudiStruttura();
        throw;
    }
    ChiudiStruttura();
    return true;
}

bool NessunaOperazione() {
    return false;
}

namespace {

// What the archive's catalogue holds, read in one query: its tables by name (the first of a
// name in any case, as NomeTabellaEsistente finds it) and its indexes by table and name.
struct CatalogoArchivio {
    QHash<QString, QString> tabelle;
    QSet<QString> indici;

    // A-Z folded, as the engine's NOCASE compares names.
    static QString nocase(QString n) {
        for (QChar& ch : n) ch = QChar(vb::MinuscolaAscii(ch.unicode()));
        return n;
    }
    static QString indice(const QString& tabella, const QString& nome) {
        return nocase(tabella) + u'\n' + nome.toCaseFolded();
    }
    // The table's own name in the archive, or empty.
    QString tabella(const QString& nome) const { return tabelle.value(nocase(nome)); }
    explicit CatalogoArchivio(db::Connessione& c) {
        for (const QString& riga :
             LeggiTesti(c, QStringLiteral("SELECT type || char(10) || name || char(10) || "
                                          "tbl_name FROM sqlite_master"))) {
            const QStringList parti = riga.split(u'\n');
            if (parti.size() != 3) continue;
            if (parti[0] == QLatin1String("table") && !tabelle.contains(nocase(parti[1])))
                tabelle.insert(nocase(parti[1]), parti[1]);
            else if (parti[0] == QLatin1String("index"))
                indici.insert(indice(parti[2], parti[1]));
        }
    }
};

// What CostruisciTabella would find: the table, each field and each index of its definition.
bool tabellaAggiornata(db::Connessione& c, const CatalogoArchivio& catalogo, const Tabella& t) {
    const QString esistente = catalogo.tabella(t.nome);
    if (esistente.isEmpty()) return false;
    const QStringList colonne = Colonne(c, esistente);
    for (const auto& campo : t.campi)
        if (!colonne.contains(campo.nome, Qt::CaseInsensitive)) return false;
    for (const auto& i : t.indici)
        if (!catalogo.indici.contains(CatalogoArchivio::indice(esistente, NomeIndiceSql(esistente, i))))
            return false;
    return true;
}

// Whether the archive holds what costruisciPasso makes of the step.
bool passoFatto(db::Connessione& c, const CatalogoArchivio& catalogo, const Passo& passo) {
    switch (passo.tipo) {
        case Passo::Tipo::Tabella:
            return tabellaAggiornata(c, catalogo, *passo.tabella);
        case Passo::Tipo::Riferimenti:
            for (const QString& nome : SchemaArchivi::TabelleRiferimento())
                if (catalogo.tabella(nome).isEmpty()) return false;
            return tabellaAggiornata(c, catalogo,
                                     Tabella{QStringLiteral("Macro"), {}, {SchemaArchivi::IndiceMacro()}});
        case Passo::Tipo::Relazione: {
            const QString esterna = catalogo.tabella(passo.relazione.tabellaEsterna);
            return !esterna.isEmpty() &&
                   RelazioneEsiste(c, esterna, passo.relazione.tabellaPrimaria, passo.relazione.campoEsterno);
        }
        case Passo::Tipo::QueryStampa:
            return queryStampaAggiornata(c);
    }
    return false;
}

}  // namespace

bool StrutturaAggiornata(db::Connessione& c, const Piano& piano) {
    const CatalogoArchivio catalogo(c);
    // The version table, with its row, that every new archive receives (creaDatabase).
    if (!tabellaAggiornata(c, catalogo, SchemaArchivi::QDVersione()) ||
        LeggiTesti(c, QStringLiteral("SELECT 1 FROM QDVersione LIMIT 1")).isEmpty())
        return false;
    for (const Passo& passo : piano)
        if (!passoFatto(c, catalogo, passo)) return false;
    return true;
}

bool StrutturaDatiGeneraliAggiornata(db::Connessione& c) {
    return StrutturaAggiornata(c, SchemaArchivi::PianoDatiGenerali());
}

bool StrutturaEsercizioAggiornata(db::Connessione& c) {
    return StrutturaAggiornata(c, SchemaArchivi::PianoEsercizio(false, false));
}

// ---- Structure documentation ----

void DocumentaStrutture(const QString& cartella) {
    auto& s = S();
    s.documentazione = true;
    try {
        qdNoteTecniche::IniziaDocumentazione(cartella);
        CreaArchivioDatiStudio();
        CreaArchivioCatalogo(QStringLiteral("Catalogo"));
        CreaArchivioDatiGenerali(QString(), QStringLiteral("DatiGenerali"), false, false);
        CreaArchivioEsercizio(QString(), QStringLiteral("Esercizio9999"), true, false, false);
    } catch (...) {
        qdNoteTecniche::ChiudiNoteTecniche();
        s.documentazione = false;
        s.tabellaInCorso = false;
        throw;
    }
    s.documentazione = false;
    qdNoteTecniche::FineDocumentazione();
}

}  // namespace mStruttureMDB
