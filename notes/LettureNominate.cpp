/*
 * Runs queries on one connection under registered names, listing those names in nomi_ so that the
 * destructor can close the recordsets still open.
 */
#include "notes/LettureNominate.h"

#include "archive/qdGestioneTabelle.h"
#include "platform/vb/IgnoraErrori.h"

namespace g = qdGestioneTabelle;

LettureNominate::LettureNominate(QString connessione) : connessione_(std::move(connessione)) {}

LettureNominate::~LettureNominate() {
    for (const QString& nome : nomi_)
        vb::IgnoraErrori("a recordset is closed whatever became of the routine", [&] {
            if (g::EsisteRecordset(nome)) g::ChiudiRecordset(nome);
        });
}

db::Recordset& LettureNominate::Apri(const QString& nome, const QString& sql,
                                     const QList<vb::Variante>& parametri, int tipoCursore, int tipoBlocco) {
    g::ApriRecordsetLegato(connessione_, sql, parametri, tipoCursore, tipoBlocco, nome);
    // Names are listed once, ignoring case, and only after the opening succeeded. Chiudi leaves
    // them listed, so the destructor asks EsisteRecordset first.
    if (!nomi_.contains(nome, Qt::CaseInsensitive)) nomi_ << nome;
    return g::Recordset(nome);
}

void LettureNominate::Chiudi(const QString& nome) {
    if (g::EsisteRecordset(nome)) g::ChiudiRecordset(nome);
}
