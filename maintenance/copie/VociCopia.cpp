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
    static const QRegularExpression re(QStringLiteral("\\.mdb-(journal|wal|shm)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(nome).hasMatch();
}

QByteArray TestoRagioneSociale(const QString& nome) {
    bool completa = true;
    const QByteArray windows = vb::Windows1252::Codifica(nome, &completa);
    return (completa ? windows : nome.toUtf8()) + "\r\n";
}

QString LeggiRagioneSociale(const QByteArray& contenuto) {
    const QString testo = vb::Windows1252::DaUtf8OWindows1252(contenuto);
    const int fine = testo.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return fine < 0 ? testo : testo.left(fine);
}

}  // namespace VociCopia
