// Separated-values columns and records: each cell formatted by its column's value type, each
// record appended to table CSV of the spool.
#include "printengine/LavoroStampa.h"

#include "printengine/QDPrinterEngine.h"
#include "printengine/mPrinterEngine.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/Stringhe.h"

namespace printengine {

namespace {

QString traVirgolette(const QString& testo) {
    return QLatin1Char('"') + testo + QLatin1Char('"');
}

}  // namespace

void LavoroStampa::ImpostaColonnaCSV(int n, bool destra, long larghezza, int tipo) {
    if (n < 1 || n > kMassimoColonne) ColonnaFuoriIntervallo(n, QStringLiteral("CSV "));
    if (n > int(colonneCSV_.size())) colonneCSV_.resize(size_t(n));
    ColonnaCSV& c = colonneCSV_[size_t(n - 1)];
    c.larghezza = larghezza;
    c.destra = destra;
    c.tipo = tipo;
}

QString LavoroStampa::formattaCSV(const ColonnaCSV& c, const vb::Variante& valore) const {
    // The one formatter, with the program's fixed Italian separators: "." groups thousands
    // whatever the user's locale, so removing it never touches the decimals.
    switch (c.tipo) {
        case peTESTO: {
            QString t = valore.testo();
            if (!foglioODS_) foglioODS_ = FoglioElettronicoODS();
            if (*foglioODS_) {
                t.replace(QChar(0x00B0), QLatin1Char(' '));
                t.replace(QChar(0x20AC), QLatin1Char('E'));
                t.replace(QChar(0x00A7), QLatin1Char(' '));
            }
            return t;
        }
        case peINTERO:
            return vb::Format(valore, QStringLiteral("0"));
        case peDECIMALE: {
            QString t = vb::Format(valore, QStringLiteral("0.00####"));
            if (device == peCSV) {
                if (VerificaExcelObsoleto()) t.replace(QLatin1Char(','), QLatin1Char('.'));
                t = traVirgolette(t);
            }
            return t;
        }
        case peVALUTA: {
            QString t = vb::Format(valore, QStringLiteral("#,##0.00####"));
            if (device == peCSV) {
                t.remove(QLatin1Char('.'));
                if (VerificaExcelObsoleto()) t.replace(QLatin1Char(','), QLatin1Char('.'));
                t = traVirgolette(t);
            }
            return t;
        }
        case peDATA:
            if (valore.IsDate() && device == peCSV) return vb::Format(valore, QStringLiteral("yyyy/mm/dd"));
            if (valore.IsDate() && device == peTXT) return vb::Format(valore, QStringLiteral("dd/mm/yyyy"));
            return valore.testo();
        case peNUMEROTESTO: {
            const QString t = valore.testo();
            if (recordCSVScritto_ && !vb::Trim(t).isEmpty()) return QStringLiteral("=") + traVirgolette(t);
            return t;
        }
        default:
            return valore.testo();
    }
}

void LavoroStampa::StampaColonnaCSV(int n, const vb::Variante& valore) {
    if (n < 1 || n > int(colonneCSV_.size())) ColonnaFuoriIntervallo(n, QStringLiteral("CSV "));
    ColonnaCSV& c = colonneCSV_[size_t(n - 1)];
    QString t = formattaCSV(c, valore);
    if (c.larghezza > 0) t = c.destra ? vb::Right(t, int(c.larghezza)) : vb::Left(t, int(c.larghezza));
    c.valore = t;
    recordCSVPendente_ = true;
}

void LavoroStampa::RigaSuccessivaCSV() {
    if (!recordCSVPendente_) return;
    recordCSVPendente_ = false;
    if (!spool_) throw LavoroNonAperto();
    QStringList valori;
    for (const ColonnaCSV& c : colonneCSV_) valori << c.valore;
    spool_->ScriviRigaCSV(nPagineSpool_, valori);
    recordCSVScritto_ = true;
}

}  // namespace printengine
