#pragma once
// A keyed archive in a private folder with one table of every kind of field the schema uses.
#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline const QString kChiaveProva = QStringLiteral("chiave-di-prova");

// Creates "<folder>/<name>" keyed with kChiaveProva and opens it.
inline db::ConnessionePtr CreaArchivioProva(const CartellaProva& cartella,
                                            const QString& nome = QStringLiteral("Prova.mdb")) {
    const QString percorso = cartella.file(nome);
    vb::Errore errore(0, {});
    EXPECT_TRUE(db::Connessione::CreaArchivio(percorso, kChiaveProva, &errore))
        << errore.Description().toStdString();
    auto c = db::Connessione::Apri(percorso, kChiaveProva, &errore);
    EXPECT_TRUE(c) << errore.Description().toStdString();
    return c;
}

// Table Voci: ID counter, Codice TEXT(10), Descrizione TEXT(60), Importo CURRENCY, Attivo YESNO,
// Data DATETIME, Quantita LONG, Note MEMO.
inline void CreaTabellaVoci(db::Connessione& c) {
    using namespace db;
    const QStringList campi = {
        DefinizioneCampo(QStringLiteral("ID"), dbLong, 0, false, true),
        DefinizioneCampo(QStringLiteral("Codice"), dbText, 10, false),
        DefinizioneCampo(QStringLiteral("Descrizione"), dbText, 60, false),
        DefinizioneCampo(QStringLiteral("Importo"), dbCurrency, 0, false),
        DefinizioneCampo(QStringLiteral("Attivo"), dbBoolean, 0, false),
        DefinizioneCampo(QStringLiteral("Data"), dbDate, 0, false),
        DefinizioneCampo(QStringLiteral("Quantita"), dbLong, 0, false),
        DefinizioneCampo(QStringLiteral("Note"), dbMemo, 0, false),
    };
    c.EseguiNativo(QStringLiteral("CREATE TABLE Voci (%1)").arg(campi.join(QStringLiteral(", "))));
}

inline vb::Errore ErroreDi(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Errore& e) {
        return e;
    }
    return vb::Errore(0, QStringLiteral("nessun errore"));
}
