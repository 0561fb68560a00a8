/*
 * Makes and recognises the names that tie a request to its package on the server and to the
 * replies, by plain text composition and one pattern.
 */
#include "maintenance/assistenza/ProtocolloAssistenza.h"

#include <QRegularExpression>

namespace ProtocolloAssistenza {

QString NuovoProtocollo(const QDateTime& adesso) {
    // Not padded: 12:32:03.00 gives 4512300, one second past midnight 100.
    const qint64 centesimi = adesso.time().msecsSinceStartOfDay() / 10;
    return adesso.date().toString(QStringLiteral("yyyyMMdd")) + u'-' + QString::number(centesimi);
}

bool DiProva(const QString& protocollo) {
    return protocollo.contains(QLatin1String("PROVA"));
}

QString NomePacchetto(const QString& protocollo) {
    return QStringLiteral("Corvane-") + protocollo + QStringLiteral(".QDB");
}

QString NomeTemporaneo(const QString& protocollo) {
    return QStringLiteral("_Corvane-") + protocollo + QStringLiteral(".TMP");
}

QString NomeRicevuto(const QString& nome) {
    return QStringLiteral("__") + nome;
}

bool NomeRisposta(const QString& nome) {
    // Both ends are anchored, so a name already marked with "__" no longer matches.
    static const QRegularExpression modello(QStringLiteral(R"(^CORVANE-[0-9]{8}-[0-9.,]{1,8}(PROVA)?\.QDB$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return modello.match(nome).hasMatch();
}

QString ProtocolloRisposta(const QString& nome) {
    // Capitals first, since the removals are case-sensitive; a PROVA suffix stays.
    return nome.toUpper().remove(QStringLiteral("CORVANE-")).remove(QStringLiteral(".QDB"));
}

}  // namespace ProtocolloAssistenza
