/*
 * Runs the list query on a connection of its own and moves the current row of the resulting
 * read-only recordset. Apri must come before Refresh, which runs whatever query was stored last;
 * storing one changes no rows by itself. Searches turn a typed value into criterion text and leave
 * the recordset on the match or past its end.
 */
#include "formframe/SorgenteElencoArchivio.h"

#include "platform/os/Impostazioni.h"

namespace qdScheda {

void SorgenteElencoArchivio::Apri(const QString& archivio) {
    vb::Errore errore(0, QString());
    connessione_ = db::Connessione::Apri(archivio, os::PasswordArchivi(), &errore);
    if (!connessione_) throw errore;
}

void SorgenteElencoArchivio::Refresh() {
    if (!connessione_) throw vb::Errore(3709, QStringLiteral("La connessione dell'elenco non è aperta."));
    if (recordset_.IsOpen()) recordset_.Close();
    recordset_.Open(query_.testo, connessione_, db::adOpenStatic, db::adLockReadOnly, query_.parametri);
}

// The query text stays stored, so Apri followed by Refresh runs it again.
void SorgenteElencoArchivio::Rilascia() {
    if (recordset_.IsOpen()) recordset_.Close();
    connessione_.reset();
}

void SorgenteElencoArchivio::ImpostaPosizione(long long posizione) {
    // A position outside 1 to RecordCount is ignored and the current row stays.
    if (posizione >= 1 && posizione <= recordset_.RecordCount()) recordset_.SetAbsolutePosition(posizione);
}

vb::Variante SorgenteElencoArchivio::ValoreRiga(long long riga, const QString& campo) const {
    // The grid reads any row; the current row is put back afterwards.
    const long long posizione = recordset_.AbsolutePosition();
    // Rows count from 0 here but positions from 1: riga 0 is position 1.
    recordset_.SetAbsolutePosition(riga + 1);
    const vb::Variante valore = recordset_.Value(campo);
    if (posizione >= 1)
        recordset_.SetAbsolutePosition(posizione);
    else if (posizione == db::adPosEOF) {
        // Past the end there is no position number to set, so that state is reached by stepping
        // off the last row.
        recordset_.MoveLast();
        recordset_.MoveNext();
    } else {
        recordset_.MoveFirst();
        if (!recordset_.Bof()) recordset_.MovePrevious();
    }
    return valore;
}

QString SorgenteElencoArchivio::Criterio(const QString& campo, const QString& operatore,
                                         const vb::Variante& valore) {
    QString letterale;
    switch (valore.tipo()) {
        case vb::TipoVariante::Testo:
            // Doubled quotes keep the literal whole: O'Neil becomes 'O''Neil'.
            letterale = u'\'' + QString(valore.CStr()).replace(u'\'', QStringLiteral("''")) + u'\'';
            break;
        case vb::TipoVariante::Valuta:
            letterale = valore.CCur().testoSql();
            break;
        case vb::TipoVariante::Data:
            // Month first: 5 March 2024 gives #03/05/2024#.
            letterale = valore.CDate().toString(QStringLiteral("'#'MM/dd/yyyy'#'"));
            break;
        case vb::TipoVariante::Doppio:
            letterale = QString::number(valore.CDbl(), 'g', 15);
            break;
        default:
            letterale = QString::number(valore.CLng());
            break;
    }
    return campo + u' ' + operatore + u' ' + letterale;
}

void SorgenteElencoArchivio::TrovaDaInizio(const QString& campo, const vb::Variante& valore) {
    if (recordset_.RecordCount() == 0) return;
    recordset_.MoveFirst();
    recordset_.Find(Criterio(campo, QStringLiteral(">="), valore));
}

void SorgenteElencoArchivio::TrovaId(long long id) {
    if (recordset_.RecordCount() == 0) return;
    // Find starts from the current row, so before the first row it needs this move; earlier rows
    // are not searched.
    if (recordset_.Bof()) recordset_.MoveFirst();
    if (recordset_.Eof()) return;
    recordset_.Find(QStringLiteral("ID = ") + QString::number(id));
}

}  // namespace qdScheda
