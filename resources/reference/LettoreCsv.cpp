/*
 * Reads a semicolon-separated text file into a heading and numbered rows. LeggiCsv decodes the
 * whole file, cuts it into lines and passes those that are not blank to DividiRiga, which walks
 * the characters once and returns the fields or a reason. LeggiCsv then adds path and line to the
 * reason through MessaggioRiga. Because lines are cut first, a quoted field cannot run over a line
 * end.
 */
#include "resources/reference/LettoreCsv.h"

#include <QFile>
#include <QStringDecoder>

namespace TabelleRiferimento {

QString MessaggioRiga(const QString& percorso, int riga, const QString& messaggio) {
    return QStringLiteral("%1:%2: %3").arg(percorso).arg(riga).arg(messaggio);
}

namespace {

// Splits one record; false when a quoted field is not closed on its line or a quote
// stands inside an unquoted field.
bool DividiRiga(const QString& riga, QStringList* campi, QString* motivo) {
    campi->clear();
    QString campo;
    int i = 0;
    const int n = int(riga.size());
    while (true) {
        campo.clear();
        // Quotes have a meaning only as the first character of a field. The record "a;""b""";c
        // gives the two fields a;"b" and c.
        if (i < n && riga[i] == u'"') {
            ++i;
            bool chiuso = false;
            while (i < n) {
                if (riga[i] == u'"') {
                    // A doubled quote stands for one quote and does not close the field, so it
                    // must be tested before the closing case.
                    if (i + 1 < n && riga[i + 1] == u'"') {
                        campo += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    chiuso = true;
                    break;
                }
                campo += riga[i++];
            }
            if (!chiuso) {
                *motivo = QStringLiteral("virgolette non chiuse nel campo %1").arg(campi->size() + 1);
                return false;
            }
            // After the closing quote only a separator or the end of the line may follow.
            if (i < n && riga[i] != u';') {
                *motivo = QStringLiteral("testo dopo le virgolette di chiusura nel campo %1")
                              .arg(campi->size() + 1);
                return false;
            }
        } else {
            while (i < n && riga[i] != u';') {
                if (riga[i] == u'"') {
                    *motivo = QStringLiteral("virgolette dentro un campo senza virgolette (campo %1)")
                                  .arg(campi->size() + 1);
                    return false;
                }
                campo += riga[i++];
            }
        }
        campi->append(campo);
        if (i >= n) return true;
        ++i;  // the separator
        // A separator at the very end announces one more, empty field: "x;" has two fields.
        // Without this step it would be lost.
        if (i == n) {
            campi->append(QString());
            return true;
        }
    }
}

}  // namespace

bool LeggiCsv(const QString& percorso, FileCsv* file, QString* errore) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        *errore =
            MessaggioRiga(percorso, 0, QStringLiteral("impossibile aprire il file: ") + f.errorString());
        return false;
    }
    QByteArray dati = f.readAll();
    // Removed before decoding, so that the mark cannot become part of the first heading name.
    if (dati.startsWith("\xEF\xBB\xBF")) dati.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString testo = utf8.decode(dati);
    if (utf8.hasError()) {
        *errore = MessaggioRiga(percorso, 0, QStringLiteral("il file non è testo UTF-8"));
        return false;
    }
    file->percorso = percorso;
    file->intestazione.clear();
    file->righe.clear();
    const QStringList linee = testo.split(u'\n');
    bool intestazioneLetta = false;
    for (int i = 0; i < linee.size(); ++i) {
        QString linea = linee[i];
        if (linea.endsWith(u'\r')) linea.chop(1);
        // Blank lines are skipped but still counted by i, which keeps the stored numbers equal to
        // those of the file.
        if (linea.trimmed().isEmpty()) continue;
        QStringList campi;
        QString motivo;
        if (!DividiRiga(linea, &campi, &motivo)) {
            *errore = MessaggioRiga(percorso, i + 1, motivo);
            return false;
        }
        // The first line that is not blank is the heading, even if blank ones come before it.
        if (!intestazioneLetta) {
            file->intestazione = campi;
            intestazioneLetta = true;
        } else {
            file->righe.append(RigaCsv{i + 1, campi});
        }
    }
    if (!intestazioneLetta) {
        *errore =
            MessaggioRiga(percorso, 1, QStringLiteral("il file è vuoto: manca la riga di intestazione"));
        return false;
    }
    return true;
}

}  // namespace TabelleRiferimento
