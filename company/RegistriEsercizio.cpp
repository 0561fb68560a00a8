/*
 * Turns a register's descriptor into SQL on the year archive: one row is read, saved or deleted by
 * ID, and the RTF schedule drawn from the rows is stored in Macro. Once Salva or Elimina has
 * returned, AggiornaProspetto reads the rows anew, so it must follow the commit. A parameter
 * cannot stand for a table name, so the descriptor's name is concatenated while ids and values are
 * bound.
 */
#include "company/RegistriEsercizio.h"

#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "company/ProspettiRegistri.h"
#include "platform/db/Database.h"

#include <limits>

namespace RegistriEsercizio {

namespace {

const QString kEsercizio = QStringLiteral("dbEsercizio");
const QString kOrigine = QStringLiteral("RegistriEsercizio");

db::ConnessionePtr esercizio() {
    return qdGestioneTabelle::Connessione(kEsercizio);
}

}  // namespace

const Registro& Partecipazioni() {
    static const Registro r{QStringLiteral("Partecipazioni"), QStringLiteral("Partecipazioni"),
                            &ProspettiRegistri::GeneraRtfPartecipazioni, false};
    return r;
}
const Registro& Soci() {
    static const Registro r{QStringLiteral("Soci"), QStringLiteral("Soci"), &ProspettiRegistri::GeneraRtfSoci,
                            false};
    return r;
}
// The table and its Macro row have different names here, so statements on rows must use tabella
// and updates of Macro must use macro.
const Registro& Leasing() {
    static const Registro r{QStringLiteral("Leasing"), QStringLiteral("BeniInLeasing"),
                            &ProspettiRegistri::GeneraRtfLeasing, true};
    return r;
}

Riga Leggi(const Registro& registro, long id) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ") + registro.tabella + QStringLiteral(" WHERE ID = ?"),
            esercizio(), db::adOpenStatic, db::adLockReadOnly, {vb::Variante(id)});
    Riga riga;
    if (rs.Eof()) return riga;
    for (int i = 0; i < rs.FieldCount(); ++i) riga.Imposta(rs.Field(i).Name, rs.Value(i));
    return riga;
}

// Id 0 adds a row; any other id must still find its own, so a row deleted meanwhile raises 3021
// instead of being inserted again.
void Salva(const Registro& registro, const Colonne& colonne, long& id) {
    long salvato = id;
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM ") + registro.tabella + QStringLiteral(" WHERE ID = ?"),
                esercizio(), db::adOpenDynamic, db::adLockOptimistic, {vb::Variante(id)});
        if (id == 0)
            rs.AddNew();
        else if (rs.Eof())
            throw vb::Errore(
                3021,
                QStringLiteral("La riga da salvare non esiste più nella tabella ") + registro.tabella + u'.',
                kOrigine);
        for (const auto& [colonna, valore] : colonne) rs.SetValue(colonna, valore);
        rs.Update();
        // Read after Update, when a new row has its ID. It waits in salvato until the transaction
        // has returned: if the commit fails, id stays 0 and a retry adds the row instead of
        // looking for one that was rolled back.
        salvato = static_cast<long>(rs.Value(QStringLiteral("ID")).CLng());
        rs.Close();
    });
    id = salvato;
}

void Elimina(const Registro& registro, long id) {
    qdGestioneTabelle::EseguiInTransazione(kEsercizio, [&] {
        esercizio()->Execute(
            QStringLiteral("DELETE * FROM ") + registro.tabella + QStringLiteral(" WHERE ID = ?"),
            {vb::Variante(id)});
    });
}

// Gaps are not filled: rows numbered 1, 2 and 5 give 6. A Null number counts as 0 and gives 1.
long ProssimoNumeroOrdine(const Registro& registro) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT TOP 1 NumeroOrdine FROM ") + registro.tabella +
                QStringLiteral(" ORDER BY NumeroOrdine DESC"),
            esercizio(), db::adOpenStatic, db::adLockReadOnly);
    if (rs.Eof()) return 1;
    return static_cast<long>(rs.Value(QStringLiteral("NumeroOrdine")).Nz(vb::Variante(0)).CLng()) + 1;
}

void AggiornaProspetto(const Registro& registro, bool dopoEliminazione) {
    // Generated before any UPDATE runs, so an error in the generator leaves the stored schedule
    // and the flag as they were.
    const QByteArray rtf = registro.genera();
    // The schedule is ASCII: every text in it was escaped.
    const vb::Variante testo(QString::fromLatin1(rtf));
    if (!registro.presenzaRighe) {
        esercizio()->Execute(QStringLiteral("UPDATE Macro SET ProspettoRtf = ? WHERE CodiceMacro = ?"),
                             {testo, vb::Variante(registro.macro)});
        return;
    }
    if (!dopoEliminazione) {
        esercizio()->Execute(
            QStringLiteral("UPDATE Macro SET ProspettoRtf = ?, PresenzaRighe = True WHERE CodiceMacro = ?"),
            {testo, vb::Variante(registro.macro)});
        return;
    }
    // After a delete the flag goes down only with the register's last row.
    db::Recordset righe;
    righe.Open(QStringLiteral("SELECT TOP 1 ID FROM ") + registro.tabella, esercizio(), db::adOpenStatic,
               db::adLockReadOnly);
    // Deleting one of two leased assets finds a row here and leaves the flag alone; deleting the
    // last one finds none and clears it in the same statement that stores the text.
    if (righe.Eof())
        esercizio()->Execute(
            QStringLiteral("UPDATE Macro SET ProspettoRtf = ?, PresenzaRighe = False WHERE CodiceMacro = ?"),
            {testo, vb::Variante(registro.macro)});
    else
        esercizio()->Execute(QStringLiteral("UPDATE Macro SET ProspettoRtf = ? WHERE CodiceMacro = ?"),
                             {testo, vb::Variante(registro.macro)});
}

// The first name counts only together with a surname. The cut to 40 comes after the filter, so
// blanks and punctuation use up none of the 40 places: "Alfa 2" gives "ALFA2".
QString ChiaveSocio(const QString& cognome, const QString& nome, const QString& ragioneSociale) {
    const QString chiave = cognome.isEmpty() ? ragioneSociale : cognome + nome;
    return qdGestioneStringhe::FiltraAlfanumerico(chiave.left(255), true).left(40);
}

long NumeroIntero(const vb::Variante& valore) {
    if (valore.IsNull() || valore.IsEmpty()) return 0;
    qint64 numero = 0;
    if (valore.tipo() == vb::TipoVariante::Valuta) {
        // Rounded before the integer part is taken, so an amount of 2.70 gives 3, not 2.
        numero = valore.CCur().arrotonda(0).parteIntera();
    } else {
        QString testo = valore.testo().trimmed();
        // A dot in text is taken as grouping, not as a decimal point: "1.234" gives 1234, while
        // "12,5" fails the conversion and raises 13.
        testo.remove(u'.');
        if (testo.isEmpty()) return 0;
        bool ok = false;
        numero = testo.toLongLong(&ok);
        if (!ok) {
            // A number too long for 64 bits is as much beyond the range as one that fits there.
            bool cifre = !testo.isEmpty();
            for (qsizetype i = (testo.startsWith(u'-') ? 1 : 0); i < testo.size(); ++i)
                cifre = cifre && testo.at(i).isDigit();
            if (cifre) throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow"), kOrigine);
            throw vb::Errore(vb::Errore::kTipoNonCorrispondente, QStringLiteral("Tipo non corrispondente"),
                             kOrigine);
        }
    }
    // Checked on the 64-bit value, before the cast, for both branches: 2147483647 passes and
    // 2147483648 raises 6.
    if (numero < std::numeric_limits<qint32>::min() || numero > std::numeric_limits<qint32>::max())
        throw vb::Errore(vb::Errore::kOverflow, QStringLiteral("Overflow"), kOrigine);
    return static_cast<long>(numero);
}

}  // namespace RegistriEsercizio
