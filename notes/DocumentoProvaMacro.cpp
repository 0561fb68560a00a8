/*
 * Builds an RTF document with a title and a "[@...]" reference for each selected row of Macro,
 * then three fixed balance-item references, between the standard RTF opening and closing.
 */
#include "notes/DocumentoProvaMacro.h"

#include "notes/LettureNominate.h"
#include "notes/qdRichText.h"

namespace DocumentoProvaMacro {

QByteArray Testo() {
    LettureNominate letture;
    // Rows with a null or empty CodiceInterno are left out, and so is 'CEE_', which the fixed
    // lines below cover instead.
    db::Recordset& macro = letture.Apri(
        QStringLiteral("rsProva"),
        QStringLiteral("SELECT * FROM Macro WHERE '' & CodiceInterno<>'' AND CodiceInterno<>'CEE_'"));
    QByteArray righe;
    for (; !macro.Eof(); macro.MoveNext())
        righe += qdRichText::TestoRtf(macro.Value(QStringLiteral("Titolo")).testo()) + ": \\par [@" +
                 qdRichText::TestoRtf(macro.Value(QStringLiteral("CodiceInterno")).testo() +
                                      macro.Value(QStringLiteral("CodiceMacro")).testo()) +
                 "] \\par \\par\r\n";
    righe +=
        "Valore della produzione: \\par [@CEE_/1EC.A] \\par \\par\r\n"
        "[@CEE_/2EC.A] \\par \\par\r\n"
        "[@CEE_/3EC.A] \\par \\par\r\n";
    return qdRichText::InizioDocumentoRtf(QString(), true) + righe + qdRichText::FineDocumentoRtf();
}

}  // namespace DocumentoProvaMacro
