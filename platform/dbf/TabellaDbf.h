#pragma once
// Reader of dBase III tables (".DBF"), the files of the older DOS balance program: the
// header, the field descriptors, the records with their deleted flag and the fields of type
// C (text), N and F (numbers), D (dates) and L (logical). Text is decoded by the table's
// language-driver byte: 0x03 and 0x57 are Windows-1252, 0x02 and every other byte are read
// with the code page given to the reader (DOS code page 850 unless the caller says
// otherwise). The whole file is read and checked when it is opened; a file whose header or
// length does not hold together is refused with an Italian message.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <optional>

#include "platform/vb/Valuta.h"

namespace dbf {

enum class CodePage { Dos850, Windows1252 };

struct Campo {
    QString nome;     // as stored (upper case in dBase files)
    char tipo = 'C';  // 'C', 'N', 'F', 'D', 'L' or 'M' (a memo reference, read as text)
    int lunghezza = 0;
    int decimali = 0;
    int scostamento = 0;  // from the start of the record, after the deleted flag
};

class TabellaDbf {
  public:
    // The table of the file; nullopt with *errore set when it cannot be read or is not a
    // dBase III table.
    static std::optional<TabellaDbf> Apri(const QString& percorso, QString* errore,
                                          CodePage predefinita = CodePage::Dos850);
    static std::optional<TabellaDbf> DaByte(QByteArray dati, QString* errore,
                                            CodePage predefinita = CodePage::Dos850);

    const QList<Campo>& Campi() const { return campi_; }
    // Index of the field named `nome`, any case; -1 when the table has none.
    int IndiceCampo(QStringView nome) const;
    CodePage Codifica() const { return codifica_; }
    QDate UltimoAggiornamento() const { return aggiornamento_; }

    qsizetype NumeroRecord() const { return numero_; }
    bool Cancellato(qsizetype record) const;

    // The field's bytes decoded: C right-trimmed, the other types trimmed at both ends.
    QString Testo(qsizetype record, int campo) const;
    // By type: C text; N/F the number's text ("10000.50", null when blank); D a QDate (null
    // when blank or not a date); L true/false (null for "?" or blank).
    QVariant Valore(qsizetype record, int campo) const;
    // A number field as an amount; nullopt when blank or not a number.
    std::optional<vb::Valuta> Numero(qsizetype record, int campo) const;

    // The same by field name (any case); a missing field gives an empty value.
    QString Testo(qsizetype record, QStringView nome) const;
    QVariant Valore(qsizetype record, QStringView nome) const;
    std::optional<vb::Valuta> Numero(qsizetype record, QStringView nome) const;

  private:
    QByteArray Byte(qsizetype record, int campo) const;

    QByteArray dati_;
    QList<Campo> campi_;
    CodePage codifica_ = CodePage::Dos850;
    QDate aggiornamento_;
    qsizetype numero_ = 0;
    int inizioRecord_ = 0;
    int lunghezzaRecord_ = 0;
};

// Bytes of DOS code page 850 as text, every byte one character.
QString DecodificaDos850(const QByteArray& dati);

}  // namespace dbf
