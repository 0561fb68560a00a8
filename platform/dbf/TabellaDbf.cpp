/*
 * Reads a dBase III table held whole in memory. Apri loads the file and passes it to DaByte, which
 * checks the header, the field descriptors and the total size before it hands out an object; the
 * later reads compute their offsets from the values checked there. Byte cuts out the raw bytes of
 * one field, Testo decodes and trims them, and Valore and Numero interpret that text. The
 * overloads that take a name find the field through IndiceCampo first.
 */
#include "platform/dbf/TabellaDbf.h"

#include <QFile>

#include "platform/vb/Windows1252.h"

namespace dbf {

namespace {

// Bytes 0x80-0xFF of code page 850.
constexpr char16_t kDos850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Reads a little-endian 16-bit number: bytes C1 01 give 0x01C1, which is 449. The uint8_t casts
// keep bytes from 0x80 up from turning negative where char is signed. The caller makes sure that i
// + 1 is inside d.
uint16_t Parola(const QByteArray& d, int i) {
    return uint16_t(uint8_t(d[i])) | uint16_t(uint8_t(d[i + 1])) << 8;
}

uint32_t ParolaDoppia(const QByteArray& d, int i) {
    return uint32_t(Parola(d, i)) | uint32_t(Parola(d, i + 2)) << 16;
}

bool Rifiuta(QString* errore, const QString& motivo) {
    if (errore) *errore = QStringLiteral("Il file non è una tabella dBase III valida: %1.").arg(motivo);
    return false;
}

}  // namespace

QString DecodificaDos850(const QByteArray& dati) {
    QString testo(dati.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto b = uint8_t(dati[i]);
        testo[i] = b < 0x80 ? QChar(b) : QChar(kDos850[b - 0x80]);
    }
    return testo;
}

std::optional<TabellaDbf> TabellaDbf::Apri(const QString& percorso, QString* errore, CodePage predefinita) {
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errore)
            *errore = QStringLiteral("Impossibile aprire il file %1: %2").arg(percorso, file.errorString());
        return std::nullopt;
    }
    return DaByte(file.readAll(), errore, predefinita);
}

std::optional<TabellaDbf> TabellaDbf::DaByte(QByteArray dati, QString* errore, CodePage predefinita) {
    TabellaDbf t;
    // The fixed header takes 32 bytes and the 0x0D that ends the field list at least one more; the
    // reads at fixed offsets below depend on this.
    if (dati.size() < 32 + 1) {
        Rifiuta(errore, QStringLiteral("file troppo corto"));
        return std::nullopt;
    }
    const auto versione = uint8_t(dati[0]);
    if (versione != 0x03 && versione != 0x83) {
        Rifiuta(errore, QStringLiteral("versione %1 non gestita").arg(versione, 2, 16, QChar('0')));
        return std::nullopt;
    }
    t.aggiornamento_ = QDate(1900 + uint8_t(dati[1]), uint8_t(dati[2]), uint8_t(dati[3]));
    const uint32_t numero = ParolaDoppia(dati, 4);
    const int inizio = Parola(dati, 8);
    const int lunghezza = Parola(dati, 10);
    if (inizio < 32 + 1 || inizio > dati.size()) {
        Rifiuta(errore, QStringLiteral("intestazione di lunghezza errata"));
        return std::nullopt;
    }
    const auto lingua = uint8_t(dati[29]);
    t.codifica_ = (lingua == 0x03 || lingua == 0x57) ? CodePage::Windows1252 : predefinita;

    int scostamento = 0;
    int pos = 32;
    // A descriptor takes 32 bytes and is read only if it fits whole before inizio: two fields sit
    // at 32 and 64, with the 0x0D at 96.
    for (; pos + 32 <= inizio && uint8_t(dati[pos]) != 0x0D; pos += 32) {
        Campo c;
        const QByteArray nome = dati.mid(pos, 11);
        const qsizetype fine = nome.indexOf('\0');
        c.nome = QString::fromLatin1(fine < 0 ? nome : nome.left(fine)).trimmed();
        c.tipo = char(dati[pos + 11]);
        c.lunghezza = uint8_t(dati[pos + 16]);
        c.decimali = uint8_t(dati[pos + 17]);
        // A length byte of 44 with 1 in the decimals makes 300.
        if (c.tipo == 'C')  // texts longer than 255 keep the high byte in the decimals
            c.lunghezza += c.decimali * 256, c.decimali = 0;
        c.scostamento = scostamento;
        if (c.nome.isEmpty() || c.lunghezza == 0 || !QByteArrayView("CNFDLM").contains(c.tipo)) {
            Rifiuta(errore, QStringLiteral("descrizione del campo %1 errata").arg(t.campi_.size() + 1));
            return std::nullopt;
        }
        scostamento += c.lunghezza;
        t.campi_.append(c);
    }
    // pos is compared with inizio first, because the header may reach the end of the data and
    // dati[pos] would then lie past it.
    if (pos >= inizio || uint8_t(dati[pos]) != 0x0D || t.campi_.isEmpty()) {
        Rifiuta(errore, QStringLiteral("descrizione dei campi non terminata"));
        return std::nullopt;
    }
    // The extra 1 is the deletion mark before the fields: widths 10 and 5 need a record of 16.
    if (lunghezza != 1 + scostamento) {
        Rifiuta(errore, QStringLiteral("lunghezza del record errata"));
        return std::nullopt;
    }
    // Computed in 64 bits because count times length can exceed 32. Once this holds, every record
    // below numero lies inside the data; extra bytes at the end are accepted.
    if (qint64(inizio) + qint64(numero) * lunghezza > dati.size()) {
        Rifiuta(errore, QStringLiteral("file troncato"));
        return std::nullopt;
    }
    t.numero_ = qsizetype(numero);
    t.inizioRecord_ = inizio;
    t.lunghezzaRecord_ = lunghezza;
    t.dati_ = std::move(dati);
    return t;
}

int TabellaDbf::IndiceCampo(QStringView nome) const {
    for (int i = 0; i < campi_.size(); ++i)
        if (campi_[i].nome.compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The caller keeps record between 0 and numero_ - 1, since it goes straight into the offset.
bool TabellaDbf::Cancellato(qsizetype record) const {
    return dati_[inizioRecord_ + record * lunghezzaRecord_] == '*';
}

QByteArray TabellaDbf::Byte(qsizetype record, int campo) const {
    if (record < 0 || record >= numero_ || campo < 0 || campo >= campi_.size()) return {};
    const Campo& c = campi_[campo];
    // With records starting at 97, length 16, record 2 and field offset 10, the field begins at 97
    // + 32 + 1 + 10 = 140.
    return dati_.mid(inizioRecord_ + record * lunghezzaRecord_ + 1 + c.scostamento, c.lunghezza);
}

QString TabellaDbf::Testo(qsizetype record, int campo) const {
    QByteArray b = Byte(record, campo);
    b.replace('\0', ' ');
    QString t = codifica_ == CodePage::Windows1252 ? vb::Windows1252::Decodifica(b) : DecodificaDos850(b);
    // Text keeps its leading spaces and loses only the padding on the right, while other types are
    // trimmed on both sides. value() yields a default Campo when the index is out of range.
    if (campi_.value(campo).tipo == 'C') {
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == QLatin1Char(' ')) --n;
        t.truncate(n);
        return t;
    }
    return t.trimmed();
}

QVariant TabellaDbf::Valore(qsizetype record, int campo) const {
    if (campo < 0 || campo >= campi_.size()) return {};
    const QString t = Testo(record, campo);
    switch (campi_[campo].tipo) {
        case 'N':
        case 'F':
            return t.isEmpty() ? QVariant() : QVariant(t);
        case 'D': {
            const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
            return d.isValid() ? QVariant(d) : QVariant();
        }
        case 'L': {
            // Case is ignored and S counts as true like T and Y; a blank or another character
            // gives a null value, not false.
            const QChar c = t.isEmpty() ? QChar(' ') : t[0].toUpper();
            if (c == 'T' || c == 'Y' || c == 'S') return true;
            if (c == 'F' || c == 'N') return false;
            return {};
        }
        default:
            return t;
    }
}

std::optional<vb::Valuta> TabellaDbf::Numero(qsizetype record, int campo) const {
    const QString t = Testo(record, campo);
    if (t.isEmpty()) return std::nullopt;
    return vb::Valuta::daTestoSql(t);
}

// An unknown name becomes index -1, for which Byte returns no bytes, so the result is the same
// empty text as for a blank field.
QString TabellaDbf::Testo(qsizetype record, QStringView nome) const {
    return Testo(record, IndiceCampo(nome));
}

QVariant TabellaDbf::Valore(qsizetype record, QStringView nome) const {
    return Valore(record, IndiceCampo(nome));
}

std::optional<vb::Valuta> TabellaDbf::Numero(qsizetype record, QStringView nome) const {
    return Numero(record, IndiceCampo(nome));
}

}  // namespace dbf
