/*
 * Works out which reference a picked Macro row stands for and hands it to the clipboard. Scegli
 * sorts the row into an ordinary macro, whose reference is ready at once, or one of two groups;
 * for a group the caller lists the members with the matching SQL text and passes the chosen one to
 * Riferimento.
 */
#include "notes/SelettoreMacro.h"

#include "notes/LettureNominate.h"

#include <QApplication>
#include <QClipboard>

namespace SelettoreMacro {

namespace {

QString riferimento(const QString& codiceInterno, const QString& codiceMacro) {
    return QStringLiteral("[@") + codiceInterno + codiceMacro + u']';
}

}  // namespace

// The three queries exclude one another, and each runs only if the one before found no row. The
// groups return just their kind, without reference or title. A row whose CodiceMacro is null meets
// none of the conditions and gives Nessuna.
Scelta Scegli(long id) {
    Scelta s;
    if (id == 0) return s;
    LettureNominate letture;
    const QList<vb::Variante> parametri{vb::Variante(qint64(id))};
    db::Recordset& macro = letture.Apri(
        QStringLiteral("TabMacro"),
        QStringLiteral("SELECT * FROM Macro WHERE ID = ? AND Ucase(CodiceMacro)<>'PROSPETTO' AND "
                       "Left(CodiceMacro,1)<>'/'"),
        parametri);
    if (!macro.Eof()) {
        s.tipo = Scelta::Macro;
        s.riferimento = riferimento(macro.Value(QStringLiteral("CodiceInterno")).testo(),
                                    macro.Value(QStringLiteral("CodiceMacro")).testo());
        s.titolo = macro.Value(QStringLiteral("Titolo")).testo();
        return s;
    }
    letture.Chiudi(QStringLiteral("TabMacro"));
    if (!letture
             .Apri(QStringLiteral("TabMacro1"),
                   QStringLiteral("SELECT ID FROM Macro WHERE ID = ? AND Ucase(CodiceMacro)='PROSPETTO'"),
                   parametri)
             .Eof())
        s.tipo = Scelta::Prospetti;
    else if (!letture
                  .Apri(QStringLiteral("TabMacro2"),
                        QStringLiteral("SELECT ID FROM Macro WHERE ID = ? AND Left(CodiceMacro,1)='/'"),
                        parametri)
                  .Eof())
        s.tipo = Scelta::VociBilancio;
    return s;
}

QString SqlProspetti() {
    return QStringLiteral("SELECT * FROM Macro WHERE FlagProspetto ORDER BY Sequenza");
}

QString SqlVociBilancio() {
    // The left join keeps items without a balance row, with amounts of 0. An item of level 2 with
    // SubCodice "a" is indented by 8 blanks and starts with "a) ". The constant '0' is what
    // Riferimento recognises these rows by.
    return QStringLiteral(
        "SELECT '0' AS CodiceInterno, Livello, (SPACE(Livello*4) & IIF(IsNull(SubCodice),'',SubCodice & ') "
        "') & "
        "Denominazione) AS Titolo, CodiceCee AS CodiceMacro, Tipo, "
        "IIF(IsNull(ImportoAnnoPrecedente),0,ImportoAnnoPrecedente) AS AnnoPrecedente, "
        "IIF(IsNull(ImportoAnnoAttuale),0,ImportoAnnoAttuale) AS AnnoAttuale FROM PianoContiCee LEFT JOIN "
        "BilancioUfficiale ON BilancioUfficiale.codPianoContiCee=PianoContiCee.CodiceCee WHERE Completo "
        "ORDER BY "
        "Classe & CodiceCee");
}

// For a balance item, a group with codes "B" and "/2" and the item "A1" give "[@B/2A1]". For a
// schedule idGruppo is not used.
QString Riferimento(long idGruppo, const QString& codiceInterno, const QString& codiceMacro) {
    if (codiceInterno != QLatin1String("0")) return riferimento(codiceInterno, codiceMacro);
    LettureNominate letture;
    db::Recordset& gruppo =
        letture.Apri(QStringLiteral("TabCodice"),
                     QStringLiteral("SELECT CodiceMacro, CodiceInterno FROM Macro WHERE ID = ?"),
                     {vb::Variante(qint64(idGruppo))});
    // With no group row the result is an empty text, without brackets.
    if (gruppo.Eof()) return {};
    return riferimento(gruppo.Value(QStringLiteral("CodiceInterno")).testo(),
                       gruppo.Value(QStringLiteral("CodiceMacro")).testo() + codiceMacro);
}

void CopiaNegliAppunti(const QString& riferimento) {
    QClipboard* appunti = QApplication::clipboard();
    appunti->clear();
    appunti->setText(riferimento);
    if (appunti->supportsSelection()) appunti->setText(riferimento, QClipboard::Selection);
}

// The blanks are trimmed for the message only; CopiaNegliAppunti copies the reference as it is
// given.
QString MessaggioIncolla(const QString& riferimento) {
    return QStringLiteral("Il riferimento ") + riferimento.trimmed() +
           QStringLiteral(" è negli appunti:\nincollarlo nel documento con Ctrl+V (o Maiusc+Ins).");
}

}  // namespace SelettoreMacro
