/*
 * Keeps the updater's settings and decides when a search is due. LeggiConfigurazione fills the
 * shared Stato from UPDATE.INI one key at a time through LeggiChiave, and ScriviConfigurazione
 * sends it back through ScriviChiave. RicercaDovuta then compares the current time with what
 * ProssimaVerifica works out from that state. PathUpdate must be set before a key is read or
 * written, because FileConfigurazione builds the file's name from it at each call.
 */
#include "updater/StatoAggiornamento.h"

#include "classlib/cInifile.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Date.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace aggiornamento {

namespace {

const QString kSezione = QStringLiteral("Configurazione");

// The leading number of a text, as the language's Val reads it ("2 volte" -> 2, "x" -> 0).
double valoreIniziale(const QString& testo) {
    static const QRegularExpression kNumero(QStringLiteral("^\\s*([-+]?\\d*\\.?\\d+(?:[eE][-+]?\\d+)?)"));
    const auto m = kNumero.match(testo);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

std::optional<double> numero(const QString& testo) {
    bool ok = false;
    const double v = testo.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "True"/"False" in any case, or a number.
std::optional<bool> booleano(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    if (const auto n = numero(t)) return *n != 0;
    return std::nullopt;
}

}  // namespace

Stato& StatoLibreria() {
    static Stato stato;
    return stato;
}

TempiLimite& TempiRicerca() {
    static TempiLimite tempi;
    return tempi;
}

std::optional<QString> TestoVersione(const QString& versione) {
    const QStringList pezzi = (versione.isEmpty() ? QStringLiteral("0.0.0") : versione).split(u'.');
    if (pezzi.size() < 3) return std::nullopt;
    QString testo;
    for (int i = 0; i < 3; ++i) {
        const QString p = pezzi[i].trimmed();
        bool ok = false;
        const qlonglong n = p.toLongLong(&ok);
        // A piece that is not a whole number stays as it is, as the pattern "0000" leaves it.
        testo += ok && n >= 0 ? QString::number(n).rightJustified(4, u'0') : p;
    }
    return testo;
}

QString CartellaTemporanea() {
    return os::CartellaTemporanea();
}

QString FileConfigurazione() {
    return StatoLibreria().PathUpdate + QStringLiteral("UPDATE.INI");
}

QString LeggiChiave(const QString& chiave) {
    auto ini = com::Fabbrica::Crea<classlib::cInifile>();
    // Without the object the key reads as "", so each caller falls back to its default as for a
    // missing key.
    if (!ini) return QString();
    ini->setPath(FileConfigurazione());
    ini->setSection(kSezione);
    ini->setKey(chiave);
    return ini->Value();
}

void ScriviChiave(const QString& chiave, const QString& valore) {
    auto ini = com::Fabbrica::Crea<classlib::cInifile>();
    if (!ini) return;
    ini->setPath(FileConfigurazione());
    ini->setSection(kSezione);
    ini->setKey(chiave);
    QString v = valore;
    ini->setValue(v);
}

QString TestoData(const QDateTime& data) {
    const QString formato =
        data.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss");
    return data.toString(formato);
}

std::optional<QDateTime> LeggiData(const QString& testo) {
    const QString t = testo.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // fromString must match the whole text, so each format takes just its own length: "5/3/2024
    // 8:30" fails the first and fits the second. Single d, M and H also accept two digits, so what
    // TestoData writes is read back.
    for (const char* formato : {"d/M/yyyy H:mm:ss", "d/M/yyyy H:mm", "d/M/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(formato));
        if (d.isValid()) return d;
    }
    QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (!iso.isValid()) {
        const QDate giorno = QDate::fromString(t, Qt::ISODate);
        if (giorno.isValid()) iso = QDateTime(giorno, QTime(0, 0));
    }
    // An ISO time with "Z" or an offset is moved to local time, the clock that TestoData writes
    // and currentDateTime gives.
    if (iso.isValid()) return iso.timeSpec() == Qt::LocalTime ? iso : iso.toLocalTime();
    // A day count from 30/12/1899 (the fraction is the time of day), within the years a date can hold.
    if (const auto n = numero(t); n && *n > -657435.0 && *n < 2958466.0) return vb::DataDaSeriale(*n);
    return std::nullopt;
}

void LeggiConfigurazione() {
    Stato& s = StatoLibreria();
    const QString frequenza = LeggiChiave(QStringLiteral("FrequenzaVerifica"));
    // A blank value means daily (1), but a text without a leading number means never (0). "7" is
    // kept as 7 and refused later by ProssimaVerifica; only a size beyond int returns to 1.
    const double f = frequenza.trimmed().isEmpty() ? 1.0 : valoreIniziale(frequenza);
    s.FrequenzaVerifica = std::fabs(f) < 2147483647.0 ? int(std::nearbyint(f)) : 1;

    const std::optional<QDateTime> ultima = LeggiData(LeggiChiave(QStringLiteral("UltimaVerifica")));
    // Day count 1 is 31/12/1899, so that date written out in full is replaced as well.
    const QDateTime uno = vb::DataDaSeriale(1.0);
    const bool sostituisci = !ultima || *ultima == uno;

    const auto conferma = booleano(LeggiChiave(QStringLiteral("RichiediConferma")));
    s.RichiediConferma = conferma.value_or(true);

    const auto server = numero(LeggiChiave(QStringLiteral("Server")));
    // The upper bound lets through what rounds to 255 at most: 255.4 becomes 255, while 255.5
    // would round to 256 and gives 0 instead.
    s.Server = server && *server >= 0 && *server < 255.5 ? int(std::nearbyint(*server)) : 0;

    if (sostituisci) {
        s.UltimaVerifica = QDateTime::currentDateTime();
        // Milliseconds are dropped because the file holds whole seconds; the value in memory then
        // equals the one read back later.
        s.UltimaVerifica.setTime(QTime(s.UltimaVerifica.time().hour(), s.UltimaVerifica.time().minute(),
                                       s.UltimaVerifica.time().second()));
        ScriviChiave(QStringLiteral("UltimaVerifica"), TestoData(s.UltimaVerifica));
    } else {
        s.UltimaVerifica = *ultima;
    }
}

void ScriviConfigurazione() {
    const Stato& s = StatoLibreria();
    ScriviChiave(QStringLiteral("FrequenzaVerifica"), QString::number(s.FrequenzaVerifica));
    ScriviChiave(QStringLiteral("RichiediConferma"),
                 s.RichiediConferma ? QStringLiteral("True") : QStringLiteral("False"));
    ScriviChiave(QStringLiteral("UltimaVerifica"), TestoData(s.UltimaVerifica));
    ScriviChiave(QStringLiteral("Server"), QString::number(s.Server));
}

std::optional<QDateTime> ProssimaVerifica(const Stato& stato, long* errore) {
    if (errore) *errore = 0;
    // A beta counts one day, whatever the frequency.
    if (stato.VersioneBeta) return stato.UltimaVerifica.addDays(1);
    switch (stato.FrequenzaVerifica) {
        case 0:
            return std::nullopt;
        case 1:
            return stato.UltimaVerifica.addDays(1);
        case 2:
            return stato.UltimaVerifica.addDays(7);
        case 3:
            return stato.UltimaVerifica.addMonths(1);
        default:
            if (errore) *errore = kErroreArgomento;
            return std::nullopt;
    }
}

bool RicercaDovuta(const Stato& stato, const QDateTime& adesso, long* errore) {
    // The exact moment counts as due: with a weekly search last made on 1 March at 08:00, the
    // answer is true from 8 March at 08:00. A null prossima, for never or for a bad frequency,
    // gives false.
    const std::optional<QDateTime> prossima = ProssimaVerifica(stato, errore);
    if (stato.VersioneBeta) return true;
    return prossima && *prossima <= adesso;
}

}  // namespace aggiornamento
