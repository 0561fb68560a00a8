#pragma once
// The list's data control (datElenco): the connection named by the window, the list
// query with its bound parameters, and a recordset with a current row. The frame reads
// "Id" of the current row and moves it; the list grid shows its rows.
#include "formframe/ConfigurazionePagina.h"
#include "platform/vb/Variante.h"

#include <QString>
#include <memory>

namespace qdScheda {

class SorgenteElenco {
  public:
    virtual ~SorgenteElenco() = default;
    // Opens the archive (a path; the key is the data layer's). Raises vb::Errore.
    virtual void Apri(const QString& archivio) = 0;
    // RecordSource: the query; Refresh runs it (the current row becomes the first).
    virtual void ImpostaQuery(const TestoSql& query) = 0;
    virtual void Refresh() = 0;
    virtual void Rilascia() = 0;
    virtual bool Aperta() const = 0;

    virtual long long RecordCount() const = 0;
    virtual long long AbsolutePosition() const = 0;  // 1-based; below 1 when no current row
    virtual void ImpostaPosizione(long long posizione) = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;

    virtual int FieldCount() const = 0;
    virtual QString FieldName(int indice) const = 0;
    virtual bool HasField(const QString& nome) const = 0;
    virtual int FieldType(const QString& nome) const = 0;  // ADO type code
    virtual long long DefinedSize(const QString& nome) const = 0;
    virtual vb::Variante Value(const QString& campo) const = 0;  // current row; raises without one
    virtual vb::Variante ValoreRiga(long long riga, const QString& campo) const = 0;  // 0-based row

    // From the first row: the first row whose field is at or after the value (EOF when none).
    virtual void TrovaDaInizio(const QString& campo, const vb::Variante& valore) = 0;
    // From the current row forward: the row with that Id (EOF when none).
    virtual void TrovaId(long long id) = 0;
};

// Creates the list's data control of a frame (the program's is over the archives).
using CreaSorgenteElenco = std::unique_ptr<SorgenteElenco> (*)();

}  // namespace qdScheda
