#pragma once
// The named recordsets of one routine of the notes: opened through the archive layer's
// registry of open recordsets under the names the routine reserves, and closed when the
// routine ends, on every path, so that a failed run leaves no name registered for the next
// run to find with its old rows.
#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

class LettureNominate {
  public:
    explicit LettureNominate(QString connessione = QStringLiteral("dbEsercizio"));
    ~LettureNominate();
    LettureNominate(const LettureNominate&) = delete;
    LettureNominate& operator=(const LettureNominate&) = delete;

    // Opens the recordset under the name (a name already open is reused as it is), with the
    // values bound to the '?' of the text in order; raises the archive's error.
    db::Recordset& Apri(const QString& nome, const QString& sql, const QList<vb::Variante>& parametri = {},
                        int tipoCursore = db::adOpenStatic, int tipoBlocco = db::adLockBatchOptimistic);
    // Closes the name when it is open.
    void Chiudi(const QString& nome);

  private:
    QString connessione_;
    QStringList nomi_;
};
