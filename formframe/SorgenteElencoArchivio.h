#pragma once
// The list's data control over an archive: a connection of its own to the archive the
// window names (keyed with the archive password of the settings) and a recordset of the
// list query with its bound parameters.
#include "formframe/SorgenteElenco.h"
#include "platform/db/Database.h"

namespace qdScheda {

class SorgenteElencoArchivio : public SorgenteElenco {
  public:
    void Apri(const QString& archivio) override;
    void ImpostaQuery(const TestoSql& query) override { query_ = query; }
    void Refresh() override;
    void Rilascia() override;
    bool Aperta() const override { return recordset_.IsOpen(); }
    long long RecordCount() const override { return recordset_.RecordCount(); }
    long long AbsolutePosition() const override { return recordset_.AbsolutePosition(); }
    void ImpostaPosizione(long long posizione) override;
    bool Eof() const override { return recordset_.Eof(); }
    bool Bof() const override { return recordset_.Bof(); }
    void MoveFirst() override { recordset_.MoveFirst(); }
    void MoveLast() override { recordset_.MoveLast(); }
    void MoveNext() override { recordset_.MoveNext(); }
    void MovePrevious() override { recordset_.MovePrevious(); }
    int FieldCount() const override { return recordset_.FieldCount(); }
    QString FieldName(int indice) const override { return recordset_.Field(indice).Name; }
    bool HasField(const QString& nome) const override { return recordset_.HasField(nome); }
    int FieldType(const QString& nome) const override { return recordset_.Field(nome).Type; }
    long long DefinedSize(const QString& nome) const override { return recordset_.Field(nome).DefinedSize; }
    vb::Variante Value(const QString& campo) const override { return recordset_.Value(campo); }
    vb::Variante ValoreRiga(long long riga, const QString& campo) const override;
    void TrovaDaInizio(const QString& campo, const vb::Variante& valore) override;
    void TrovaId(long long id) override;

    // The criterion text of a comparison of a field with a value, as Find reads it.
    static QString Criterio(const QString& campo, const QString& operatore, const vb::Variante& valore);

  private:
    db::ConnessionePtr connessione_;
    mutable db::Recordset recordset_;
    TestoSql query_;
};

}  // namespace qdScheda
