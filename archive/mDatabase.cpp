#include "archive/mDatabase.h"

#include "archive/SchemaArchivi.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"

#include <QStringList>
#include <QtDebug>

namespace mDatabase {

QString VersioneArchivi;

namespace {

QString Sql(const QString& nome) {
    return db::NomeSql(nome);
}

// Texts compared as Jet compares them: without regard to case.
QString Uguale(const QString& a, const QString& b) {
    return a + QStringLiteral(" = ") + b + QStringLiteral(" COLLATE ") + QLatin1String(db::kCollazioneJet);
}

void UnisciMacro(db::Connessione& c, const QString& alias) {
    const QString rif = Sql(alias) + QStringLiteral("._Macro");
    const QString anno = QStringLiteral("main.Macro");
    const QString codiceAnno = anno + QStringLiteral(".CodiceMacro");
    const QStringList colonne = SchemaArchivi::ColonneMacroRiferimento();
    const QString inRiferimento = QStringLiteral("EXISTS (SELECT 1 FROM %1 r WHERE %2)")
                                      .arg(rif, Uguale(QStringLiteral("r.CodiceMacro"), codiceAnno));

    // 1. The macros present in both take the reference's order, code, title,
    // columns, function and flags; their ID, rows and the year's own columns
    // stay.
    QStringList assegnazioni;
    for (const QString& col : colonne + QStringList{QStringLiteral("CodiceMacro")})
        assegnazioni << QStringLiteral("%1 = (SELECT r.%1 FROM %2 r WHERE %3 ORDER BY r.rowid LIMIT 1)")
                            .arg(Sql(col), rif, Uguale(QStringLiteral("r.CodiceMacro"), codiceAnno));
    c.EseguiNativo(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                       .arg(anno, assegnazioni.join(QStringLiteral(", ")), inRiferimento));

    // 2. The macros of the reference that the year lacks, with a new ID and no
    // rows.
    QStringList elenco{QStringLiteral("CodiceMacro")};
    for (const QString& col : colonne) elenco << Sql(col);
    const QString campi = elenco.join(QStringLiteral(", "));
    c.EseguiNativo(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 r WHERE NOT EXISTS "
                       "(SELECT 1 FROM %1 m WHERE %4)")
            .arg(anno, campi, rif, Uguale(QStringLiteral("m.CodiceMacro"), QStringLiteral("r.CodiceMacro"))));

    // 3. The macros the reference no longer has, and those without a code, go
    // with their schedule rows (the relation cascades; the rows are deleted here
    // as well for a year whose relation is still missing).
    const QString daTogliere =
        QStringLiteral("%1 IS NULL OR %1 = '' OR NOT %2").arg(codiceAnno, inRiferimento);
    if (c.EsisteTabella(QStringLiteral("MacroDettagli")))
        c.EseguiNativo(QStringLiteral("DELETE FROM main.MacroDettagli WHERE "
                                      "IDMacro IN (SELECT ID FROM %1 WHERE %2)")
                           .arg(anno, daTogliere));
    c.EseguiNativo(QStringLiteral("DELETE FROM %1 WHERE %2").arg(anno, daTogliere));
}

bool EsisteNelRiferimento(db::Connessione& c, const QString& alias, const QString& tabella) {
    return !mStruttureMDB::LeggiTesti(c,
                                      QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                                     "'table' AND name = ? COLLATE NOCASE")
                                          .arg(Sql(alias)),
                                      {tabella})
                .isEmpty();
}

// The reference tables that a year archive of the current version lacks (a year made
// before a table joined them) come from the reference archive; the year's other tables
// stay as they are. A reference that cannot give them leaves the year as it was: the
// opening goes on and the window that reads the table tells what is missing.
void CompletaTabelleRiferimento(db::Connessione& c) {
    QStringList mancanti;
    for (const QString& t : SchemaArchivi::TabelleRiferimento())
        if (!c.EsisteTabella(t)) mancanti << t;
    if (mancanti.isEmpty() || c.InTransazione()) return;
    try {
        mStruttureMDB::ConRiferimento(c, [&](const QString& alias) {
            for (const QString& t : mancanti)
                mStruttureMDB::CopiaTabellaRiferimento(c, alias, QLatin1Char('_') + t, t);
            if (mancanti.contains(QStringLiteral("Macro")))
                c.EseguiNativo(
                    QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS main.\"Macro_idxID\" ON Macro (ID)"));
            if (mancanti.contains(QStringLiteral("PianoContiCEE"))) mStruttureMDB::CreaQueryStampa(c);
        });
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Tabelle di riferimento non aggiunte all'archivio" << c.Percorso() << ":"
                             << mancanti.join(QStringLiteral(", ")) << "-" << e.Description();
    }
}

}  // namespace

void AggiornaVersioneArchivio(const QString& nomeConnessione, const QString& versioneArchivio, const QString&,
                              const QString&) {
    VersioneArchivi = QStringLiteral("1.0.0");
    QString archivio = versioneArchivio;
    QString programma;
    if (nomeConnessione != QLatin1String("dbEsercizio")) return;
    if (qdVersioni::TestoVersione(archivio) < qdVersioni::TestoVersione(programma)) {
        AggiornaTabelleRiferimento(nomeConnessione);
        return;
    }
    db::ConnessionePtr c;
    vb::IgnoraErrori("a connection not open under that name has nothing to complete",
                     [&] { c = qdGestioneTabelle::Connessione(nomeConnessione); });
    if (c && c->IsOpen()) CompletaTabelleRiferimento(*c);
}

void AggiornaTabelleRiferimento(const QString& nomeConnessione) {
    db::ConnessionePtr c;
    vb::IgnoraErrori("a connection not open under that name is reported below",
                     [&] { c = qdGestioneTabelle::Connessione(nomeConnessione); });
    if (!c || !c->IsOpen())
        throw vb::Errore(3709, QStringLiteral("La connessione '%1' non è aperta.").arg(nomeConnessione));
    AggiornaTabelleRiferimento(*c);
}

void AggiornaTabelleRiferimento(db::Connessione& c) {
    if (c.InTransazione())
        throw vb::Errore(3246,
                         QStringLiteral("Aggiornamento delle tabelle di riferimento non possibile durante "
                                        "una transazione."));
    mStruttureMDB::ConRiferimento(c, [&](const QString& alias) {
        for (const QString& t : SchemaArchivi::TabelleRiferimento())
            if (!EsisteNelRiferimento(c, alias, QLatin1Char('_') + t))
                throw vb::Errore(
                    3078, QStringLiteral("La tabella '_%1' non esiste nell'archivio di riferimento.").arg(t));
        for (const QString& t : SchemaArchivi::TabelleRiferimento()) {
            if (t == QLatin1String("Macro")) continue;
            c.EseguiNativo(QStringLiteral("DROP TABLE IF EXISTS main.") + Sql(t));
            mStruttureMDB::CopiaTabellaRiferimento(c, alias, QLatin1Char('_') + t, t);
        }
        if (c.EsisteTabella(QStringLiteral("Macro"))) {
            UnisciMacro(c, alias);
        } else {
            mStruttureMDB::CopiaTabellaRiferimento(c, alias, QStringLiteral("_Macro"),
                                                   QStringLiteral("Macro"));
            c.EseguiNativo(
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS main.\"Macro_idxID\" ON Macro (ID)"));
        }
        // The chart was made anew: its stored query reads it again.
        mStruttureMDB::CreaQueryStampa(c);
    });
}

}  // namespace mDatabase
