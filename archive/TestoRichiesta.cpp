#include "archive/TestoRichiesta.h"

#include "platform/vb/Windows1252.h"

#include <QRegularExpression>

namespace TestoRichiesta {

namespace {

QString righeWindows(QString testo) {
    return testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

}  // namespace

QByteArray Componi(const QString& oggetto, const QString& descrizione) {
    return vb::Windows1252::Codifica(QStringLiteral("OGGETTO:\r\n") + righeWindows(oggetto) +
                                     QStringLiteral("\r\nDESCRIZIONE:\r\n") + righeWindows(descrizione));
}

std::optional<Richiesta> Leggi(const QByteArray& dati) {
    QString testo = vb::Windows1252::DaUtf8OWindows1252(dati);
    if (testo.startsWith(QChar(0xFEFF))) testo.remove(0, 1);
    static const QRegularExpression marcatore(QStringLiteral("\\r?\\nDESCRIZIONE:[ \\t]*(\\r?\\n)?"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto m = marcatore.match(testo);
    if (!m.hasMatch()) return std::nullopt;
    static const QRegularExpression intestazione(QStringLiteral("^OGGETTO:[ \\t]*(\\r?\\n)?"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto i = intestazione.match(testo);
    const qsizetype inizio = i.hasMatch() && i.capturedEnd() <= m.capturedStart() ? i.capturedEnd() : 0;
    return Richiesta{testo.mid(inizio, m.capturedStart() - inizio), testo.mid(m.capturedEnd())};
}

QString Descrizione(const QString& testo) {
    const qsizetype inizio = testo.indexOf(QLatin1String("\r\nDESCRIZIONE:"));
    // Sixteen characters after the start of the marker: CR LF, "DESCRIZIONE:", CR LF.
    return testo.mid(inizio < 0 ? 15 : inizio + 16);
}

}  // namespace TestoRichiesta
