/*
 * Holds the rules for entry names and for the company name's text that backup and restore must
 * share, so that what one writes the other can place and read back.
 */
#include "maintenance/copie/VociCopia.h"

#include "archive/qdGestioneStringhe.h"
#include "platform/vb/Windows1252.h"

#include <QRegularExpression>

namespace VociCopia {

QString ChiaveDitta(const QString& codice) {
    return qdGestioneStringhe::FiltraAlfanumerico(codice, true);
}

QString PrefissoDitta(const QString& chiave) {
    return kDitta + u'{' + chiave + u'}';
}

bool FileGiornale(const QString& nome) {
    // Anchored at the end: "x.mdb-wal" matches, "x.mdb" and "x.mdb-wal.txt" do not.
    static const QRegularExpression re(QStringLiteral("\\.mdb-(journal|wal|shm)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(nome).hasMatch();
}

QByteArray TestoRagioneSociale(const QString& nome) {
    bool completa = true;
    // One character without a byte in the code page, as in "Łódź", turns the whole text to UTF-8;
    // the two are never mixed.
    const QByteArray windows = vb::Windows1252::Codifica(nome, &completa);
    return (completa ? windows : nome.toUtf8()) + "\r\n";
}

QString LeggiRagioneSociale(const QByteArray& contenuto) {
    const QString testo = vb::Windows1252::DaUtf8OWindows1252(contenuto);
    const int fine = testo.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return fine < 0 ? testo : testo.left(fine);
}

QString VoceTroppoLunga(const QString& voce, const QString& file) {
    // Bytes are counted, not characters: 128 letters "à" make 256 bytes and are refused, while
    // exactly 255 bytes pass.
    if (voce.toUtf8().size() <= kLunghezzaVoce) return {};
    return QStringLiteral(
               "il file '%1', il cui nome è troppo lungo per la copia di sicurezza (la sua voce '%2' "
               "supera i %3 byte)")
        .arg(file, voce)
        .arg(kLunghezzaVoce);
}

QString NomiSenzaMaiuscole::Aggiungi(const QString& percorso, const QString& nome) {
    const QString piegato = percorso.toCaseFolded();
    // On a clash the first name stays in the table, so a third file at the same path is told
    // against the first.
    if (const auto altro = piegati_.constFind(piegato); altro != piegati_.cend())
        return QStringLiteral("due voci i cui nomi differiscono solo per le maiuscole ('%1' e '%2')")
            .arg(*altro, nome);
    piegati_.insert(piegato, nome);
    return {};
}

}  // namespace VociCopia
