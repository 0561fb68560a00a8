/*
 * Expands the macro references of a notes document by repeated search and replace on a byte string
 * of RTF. EspandiMacro opens the company recordsets, then finds one "[@...]" at a time, asks
 * sostituto for its value and puts that value in place of the reference throughout the text.
 * sostituto handles the start mark, the schedules and the balance items itself and looks up the
 * other keys in the table of chiaviDitta. The recordsets stay open under their names for the whole
 * run, so the helpers that query the archive meanwhile use names of their own and close them after
 * reading.
 */
#include "notes/mMacro.h"

#include "archive/mDittaInLinea.h"
#include "notes/LettureNominate.h"
#include "notes/qdRichText.h"
#include "platform/vb/Formato.h"
#include "platform/vb/Stringhe.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>

namespace mMacro {

namespace {

using qdRichText::TestoRtf;

// The second section serves negative amounts: they come out in parentheses and without a minus
// sign.
const QString kFormatoImporto = QStringLiteral("#,##0.00;(#,##0.00)");
// The line break after \par ends the control word; RTF readers don't print it, so the text that
// follows can begin at once.
const QByteArray kFineRiga = QByteArrayLiteral(" \\par\r\n");

// The rows every expansion reads, open for the whole run.
struct Fonti {
    // Borrowed pointers: EspandiMacro opens the recordsets and they serve only while its
    // LettureNominate lives.
    db::Recordset* cee = nullptr;    // DatiDittaCee, possibly without a row
    db::Recordset* ditta = nullptr;  // DatiDitta
    db::Recordset* sedi = nullptr;   // DatiDittaSedi
};

// The plain text of a field, not yet escaped: fit for tests and comparisons. What goes into the
// document passes through rtf or TestoRtf.
QString testo(const db::Recordset& rs, const char* campo) {
    return rs.Value(QString::fromLatin1(campo)).testo();
}
// The field's text escaped for RTF, so that a brace or backslash in a name can't break the
// document.
QByteArray rtf(const db::Recordset& rs, const char* campo) {
    return TestoRtf(testo(rs, campo));
}
// A null or empty flag counts as false and is caught before CBool is asked to convert it.
bool vero(const db::Recordset& rs, const char* campo) {
    const vb::Variante v = rs.Value(QString::fromLatin1(campo));
    return !v.IsNull() && !v.IsEmpty() && v.CBool();
}
// A missing date gives empty text; without the test the conversion would have to make a date out
// of nothing.
QByteArray data(const db::Recordset& rs, const char* campo, const char* formato) {
    const vb::Variante v = rs.Value(QString::fromLatin1(campo));
    if (v.IsNull() || v.IsEmpty()) return {};
    return TestoRtf(vb::Format(v.CDate().date(), QString::fromLatin1(formato)));
}
// Some callers pass a format without the second section, and a negative amount then isn't put in
// parentheses.
QByteArray importo(const vb::Variante& v, const QString& formato = kFormatoImporto) {
    return TestoRtf(vb::Format(v, formato));
}

// The number of the administration kind; -1 when it is empty.
int tipoAmministrazione(const db::Recordset& cee) {
    // The -1 keeps a missing kind apart from 0, which is a real kind (the sole administrator), and
    // sends the callers' switch to its default.
    const vb::Variante v = cee.Value(QStringLiteral("TipoAmministrazione"));
    return v.IsNull() || v.IsEmpty() ? -1 : int(v.CLng());
}

// The title that goes with the name given by amministratore. Both switch on the same kinds and,
// for kind 2, on the same test of AmministratoreDelegato; change them together, or the title and
// the name stop matching.
QByteArray organoAmministrativo(const db::Recordset& cee) {
    switch (tipoAmministrazione(cee)) {
        case 0:
            return "Amministratore unico";
        case 1:
            return "Liquidatore";
        case 2:
            return testo(cee, "AmministratoreDelegato").isEmpty() ? "Consiglio di amministrazione"
                                                                  : "Amministratore delegato";
        default:
            return {};
    }
}

// For kind 2 the managing director's name is preferred and the council's president stands in when
// that field is empty. An unknown or missing kind gives empty text.
QByteArray amministratore(const db::Recordset& cee) {
    switch (tipoAmministrazione(cee)) {
        case 0:
        case 1:
            return rtf(cee, "Amministratore");
        case 2:
            return testo(cee, "AmministratoreDelegato").isEmpty() ? rtf(cee, "PresidenteConsiglio")
                                                                  : rtf(cee, "AmministratoreDelegato");
        default:
            return {};
    }
}

// The index goes into the field name, Consigliere1 to Consigliere9; the callers keep it within
// that range.
QByteArray consigliere(const db::Recordset& cee, int i) {
    return TestoRtf(cee.Value(QStringLiteral("Consigliere%1").arg(i)).testo());
}

// The president's line, when there is one, followed by the councillors. One filled councillor
// field is enough to write nine lines, blank ones included: with only Consigliere3 filled, the
// label stands alone on the first line and the name comes on the third.
QByteArray consiglio(const db::Recordset& cee) {
    QByteArray r;
    if (!testo(cee, "PresidenteConsiglio").isEmpty())
        r += "Presidente:  " + rtf(cee, "PresidenteConsiglio") + kFineRiga;
    // Looks through the nine fields first, so that the "Consiglieri:" label isn't written over an
    // empty list.
    bool qualcuno = false;
    for (int i = 1; i <= 9; ++i) qualcuno = qualcuno || !consigliere(cee, i).isEmpty();
    if (!qualcuno) return r;
    r += "Consiglieri:  " + consigliere(cee, 1) + kFineRiga;
    // The following names are indented by 18 spaces in place of the label that the first line
    // carries.
    for (int i = 2; i <= 9; ++i) r += QByteArray(18, ' ') + consigliere(cee, i) + kFineRiga;
    return r;
}

// Nine lines whatever the fields hold, so a council without councillors gives nine blank lines and
// not an empty value.
QByteArray consiglieri(const db::Recordset& cee) {
    QByteArray r;
    for (int i = 1; i <= 9; ++i) r += consigliere(cee, i) + kFineRiga;
    return r;
}

// Unlike consiglio, an empty field takes no line here: with Sindaco1 and Sindaco3 filled, two
// lines come out, one under the other.
QByteArray collegio(const db::Recordset& cee) {
    QByteArray r;
    if (!testo(cee, "PresidenteCollegio").isEmpty())
        r += "Presidente:  " + rtf(cee, "PresidenteCollegio") + kFineRiga;
    for (int i = 1; i <= 4; ++i) {
        const QString sindaco = cee.Value(QStringLiteral("Sindaco%1").arg(i)).testo();
        if (!sindaco.isEmpty()) r += "Sindaco:     " + TestoRtf(sindaco) + kFineRiga;
    }
    return r;
}

// Equal share and paid-up capitals give the short "i.v."; otherwise the paid-up amount is written
// out. The comparison is made in currency, not in text, so the way the amounts are stored doesn't
// matter.
QByteArray capitaleVersato(const db::Recordset& cee) {
    const vb::Variante sociale = cee.Value(QStringLiteral("CapitaleSociale"));
    const vb::Variante versato = cee.Value(QStringLiteral("CapitaleVersato"));
    // As the language compares: an empty capital equals nothing.
    if (!sociale.IsNull() && !versato.IsNull() && sociale.CCur() == versato.CCur()) return "i.v.";
    return "versato:" + importo(versato, QStringLiteral("#,##0.00"));
}

// The word for the sign of the result in item E.23. Zero and a null amount count as "utili"; an
// item without a row gives empty text.
QByteArray utiliPerdite(LettureNominate& letture) {
    db::Recordset& utile = letture.Apri(
        QStringLiteral("rsUtile"),
        QStringLiteral("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee='E.23'"));
    QByteArray r;
    if (!utile.Eof())
        r = utile.Value(QStringLiteral("ImportoAnnoAttuale")).Nz(vb::Variante(vb::Valuta())).CCur() <
                    vb::Valuta()
                ? "perdite"
                : "utili";
    // Closed only after the value has been copied into r, because utile refers to the recordset
    // behind this name.
    letture.Chiudi(QStringLiteral("rsUtile"));
    return r;
}

// The year's result without its sign, for the text after "utili" or "perdite" (@0500): a loss
// is told by the word, not by parentheses.
QByteArray risultatoSenzaSegno(LettureNominate& letture) {
    db::Recordset& utile = letture.Apri(
        QStringLiteral("rsRisultato"),
        QStringLiteral("SELECT ImportoAnnoAttuale FROM BilancioUfficiale WHERE codPianoContiCee='E.23'"));
    QByteArray r;
    // The sign is taken off before formatting, so the parentheses of kFormatoImporto can't appear:
    // a result of -1500 is written as 1500 with two decimals. A null amount counts as zero, and no
    // row gives empty text.
    if (!utile.Eof())
        r = importo(vb::Variante(
            utile.Value(QStringLiteral("ImportoAnnoAttuale")).Nz(vb::Variante(vb::Valuta())).CCur().abs()));
    letture.Chiudi(QStringLiteral("rsRisultato"));
    return r;
}

// The company-data keys: the source row and the value it gives.
using Valore = std::function<QByteArray(const Fonti&, LettureNominate&)>;
// One entry of the key table. With daCee set, sostituto checks that the DatiDittaCee row exists
// before calling valore, so those functions read the row without a test of their own.
struct Chiave {
    bool daCee;  // read from DatiDittaCee: empty without its row
    // Receives the LettureNominate as well, for the values that need a query, such as "@0500" and
    // "@0501".
    Valore valore;
};

// Built once, at the first call, and shared by later runs. The functions must therefore keep
// nothing of a run: they take the recordsets from the Fonti they are given at each call. A new key
// must have five characters including the "@", since that is the length EspandiMacro cuts out.
const QHash<QByteArray, Chiave>& chiaviDitta() {
    static const QHash<QByteArray, Chiave> chiavi{
        {"@0102", {false, [](const Fonti& f, LettureNominate&) { return rtf(*f.ditta, "RagioneSociale"); }}},
        {"@0104", {false, [](const Fonti& f, LettureNominate&) { return rtf(*f.ditta, "CodiceFiscale"); }}},
        {"@0106", {false, [](const Fonti& f, LettureNominate&) { return rtf(*f.ditta, "PartitaIva"); }}},
        {"@0108",
         {false, [](const Fonti& f,
                    LettureNominate&) { return f.sedi->Eof() ? QByteArray() : rtf(*f.sedi, "Indirizzo"); }}},
        {"@0110",
         {false, [](const Fonti& f,
                    LettureNominate&) { return f.sedi->Eof() ? QByteArray() : rtf(*f.sedi, "Comune"); }}},
        {"@0120", {false, [](const Fonti&, LettureNominate&) { return IntestazioneDitta(); }}},
        {"@0125",
         {true, [](const Fonti& f, LettureNominate&) { return rtf(*f.cee, "DescrizioneAttivita"); }}},
        {"@0130", {true, [](const Fonti& f, LettureNominate&) { return rtf(*f.cee, "Rea"); }}},
        {"@0131",
         {true,
          [](const Fonti& f, LettureNominate&) {
              // An empty register number is written as "0", while the neighbouring keys leave
              // their place empty.
              const QByteArray numero = rtf(*f.cee, "ReaNumero");
              return numero.isEmpty() ? QByteArray("0") : numero;
          }}},
        {"@0132", {true, [](const Fonti& f, LettureNominate&) { return rtf(*f.cee, "RegistroImprese"); }}},
        {"@0140",
         {true,
          [](const Fonti& f, LettureNominate&) {
              // Given without the parentheses section, as in capitaleVersato.
              return importo(f.cee->Value(QStringLiteral("CapitaleSociale")), QStringLiteral("#,##0.00"));
          }}},
        {"@0150", {true, [](const Fonti& f, LettureNominate&) { return capitaleVersato(*f.cee); }}},
        {"@0160",
         {false,
          [](const Fonti& f, LettureNominate&) { return data(*f.ditta, "InizioEsercizio", "dd/mm/yyyy"); }}},
        {"@0170",
         {false,
          [](const Fonti& f, LettureNominate&) { return data(*f.ditta, "FineEsercizio", "dd/mm/yyyy"); }}},
        {"@0180",
         {false, [](const Fonti& f, LettureNominate&) { return data(*f.ditta, "FineEsercizio", "yyyy"); }}},
        {"@0190",
         {false,
          [](const Fonti&, LettureNominate&) {
              // Comes from the company in line and not from a recordset, so it needs no row.
              return QByteArray(mDittaInLinea::BilancioAbbreviatoInLinea ? "abbreviato" : "esteso");
          }}},
        {"@0400", {true, [](const Fonti& f, LettureNominate&) { return organoAmministrativo(*f.cee); }}},
        {"@0410", {true, [](const Fonti& f, LettureNominate&) { return amministratore(*f.cee); }}},
        {"@0420",
         {true,
          [](const Fonti& f, LettureNominate&) {
              // The flag decides, not the name: a president still in the row while the flag is off
              // isn't printed. "@0421", "@0422" and "@0600" are held back by their flags in the
              // same way.
              return vero(*f.cee, "ConsiglioAmministrazione") ? rtf(*f.cee, "PresidenteConsiglio")
                                                              : QByteArray();
          }}},
        {"@0421",
         {true,
          [](const Fonti& f, LettureNominate&) {
              return vero(*f.cee, "ConsiglioAmministrazione") ? consiglio(*f.cee) : QByteArray();
          }}},
        {"@0422",
         {true,
          [](const Fonti& f, LettureNominate&) {
              return vero(*f.cee, "ConsiglioAmministrazione") ? consiglieri(*f.cee) : QByteArray();
          }}},
        {"@0500", {false, [](const Fonti&, LettureNominate& l) { return utiliPerdite(l); }}},
        {"@0501", {false, [](const Fonti&, LettureNominate& l) { return risultatoSenzaSegno(l); }}},
        {"@0600",
         {true,
          [](const Fonti& f, LettureNominate&) {
              return vero(*f.cee, "CollegioSindacale") ? collegio(*f.cee) : QByteArray();
          }}},
    };
    return chiavi;
}

// Drops the leading "[" of the reference: "[@9999" becomes "****** MACRO @9999 NON RISOLTA
// ******". Without the bracket the marker isn't found by the search for "[@", and so it isn't
// expanded again.
QByteArray nonRisolta(const QByteArray& riferimento) {
    return "****** MACRO " + riferimento.mid(1) + " NON RISOLTA ******";
}

// The table stored for a schedule, inserted without escaping because it is RTF already. A code
// that isn't in Macro gives empty text, not the unresolved marker.
QByteArray prospetto(const QByteArray& riferimento, LettureNominate& letture) {
    // Everything after "[@TAB_" is the schedule's code, compared as data.
    const QString codice = QString::fromLatin1(riferimento.mid(6));
    db::Recordset& rs = letture.Apri(QStringLiteral("rsProspetto"),
                                     QStringLiteral("SELECT ProspettoRtf FROM Macro WHERE CodiceMacro = ?"),
                                     {vb::Variante(codice)});
    // The stored table is RTF, one character per byte.
    const QByteArray r =
        rs.Eof() ? QByteArray() : rs.Value(QStringLiteral("ProspettoRtf")).testo().toLatin1();
    letture.Chiudi(QStringLiteral("rsProspetto"));
    return r;
}

// The separator stands at position 6 and may be any character, the column count at 7 and the code
// from 8 on: "[@CEE_-2AT.B.I" asks for two columns of item AT.B.I.
QByteArray voceCee(const QByteArray& riferimento, LettureNominate& letture) {
    // "[@CEE_", a separator, the column count, the item's code.
    const char colonne = riferimento.size() > 7 ? riferimento.at(7) : '\0';
    // A reference too short to hold a count gets '\0' above and is refused here together with the
    // counts outside 1 to 3, which TabellaVoceCee isn't written for.
    if (colonne < '1' || colonne > '3') return nonRisolta(riferimento);
    const QString codice = QString::fromLatin1(riferimento.mid(8));
    db::Recordset& rs =
        letture.Apri(QStringLiteral("rsCee"),
                     QStringLiteral("SELECT * FROM BilancioUfficiale LEFT JOIN PianoContiCee ON "
                                    "BilancioUfficiale.codPianoContiCee = PianoContiCee.CodiceCee "
                                    "WHERE BilancioUfficiale.codPianoContiCee = ?"),
                     {vb::Variante(codice)});
    // The digit becomes a number, '3' - '0' = 3. The table is built before the recordset is
    // closed, since it reads the current row.
    const QByteArray r = TabellaVoceCee(colonne - '0', rs);
    letture.Chiudi(QStringLiteral("rsCee"));
    return r;
}

// Chooses the value of one reference. An unknown key gives the visible marker, whereas a known key
// whose data is missing gives in many cases empty text, so the two can be told apart in the
// document.
QByteArray sostituto(const QByteArray& chiave, const QByteArray& riferimento, const Fonti& fonti,
                     LettureNominate& letture) {
    if (chiave == "@INIZ") return {};
    if (chiave == "@TAB_") return prospetto(riferimento, letture);
    if (chiave == "@CEE_") return voceCee(riferimento, letture);
    const auto it = chiaviDitta().constFind(chiave);
    if (it == chiaviDitta().constEnd()) return nonRisolta(riferimento);
    // Keeps the functions marked daCee from reading fields of a recordset that has no row.
    if (it->daCee && fonti.cee->Eof()) return {};
    return it->valore(fonti, letture);
}

// ASCII letters without regard to case; every other byte exactly.
bool ugualeSenzaMaiuscole(const char* a, const char* b, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i)
        if (vb::MinuscolaAscii(a[i]) != vb::MinuscolaAscii(b[i])) return false;
    return true;
}

// Every occurrence of cercato (which begins with "[") replaced, comparing letters without
// regard to case.
QByteArray sostituisciTutti(const QByteArray& testo, const QByteArray& cercato, const QByteArray& nuovo) {
    // One pass over the original text: what is put in isn't searched here, so a value that
    // contains its own reference can't make this loop endless. da marks where the text not yet
    // copied begins.
    QByteArray r;
    r.reserve(testo.size());
    qsizetype da = 0;
    for (qsizetype i = testo.indexOf('['); i >= 0; i = testo.indexOf('[', i)) {
        // The length is tested first, because the comparison reads cercato.size() bytes without
        // looking for the end.
        if (testo.size() - i >= cercato.size() &&
            ugualeSenzaMaiuscole(testo.constData() + i, cercato.constData(), cercato.size())) {
            r += QByteArrayView(testo).sliced(da, i - da);
            r += nuovo;
            i += cercato.size();
            // Both positions move past the reference, so its own text isn't copied.
            da = i;
        } else {
            // A "[" that begins something else stays in the part still to be copied.
            ++i;
        }
    }
    r += QByteArrayView(testo).sliced(da);
    return r;
}

// Up to 40 bytes from p for the error message, with runs of white space, line breaks included,
// reduced to one space; "..." tells that the text went on.
QByteArray frammento(const QByteArray& testo, qsizetype p) {
    QByteArray f = testo.mid(p, 40).simplified();
    if (testo.size() - p > 40) f += "...";
    return f;
}

}  // namespace

// Works on a copy, so an error raised midway leaves the caller with its own text and no partial
// result.
QByteArray EspandiMacro(const QByteArray& cTesto) {
    LettureNominate letture;
    Fonti fonti;
    fonti.cee = &letture.Apri(QStringLiteral("TabDatiCee"), QStringLiteral("SELECT * FROM DatiDittaCee"));
    fonti.ditta = &letture.Apri(QStringLiteral("TabDatiDitta"), QStringLiteral("SELECT * FROM DatiDitta"));
    fonti.sedi = &letture.Apri(QStringLiteral("rsSedi"), QStringLiteral("SELECT * FROM DatiDittaSedi"));
    QByteArray lavoro = cTesto;
    QHash<QByteArray, int> espansioni;  // by reference, letters in upper case
    qsizetype p = lavoro.indexOf("[@");
    while (p >= 0) {
        // The first "]" closes the reference, wherever it is; a reference left open earlier in the
        // text thus takes the bracket of a later one.
        const qsizetype chiusa = lavoro.indexOf(']', p);
        if (chiusa < 0)
            throw vb::Errore(kErroreMacroNonChiusa,
                             QStringLiteral("Riferimento a una macro senza \"]\" di chiusura: ") +
                                 QString::fromLatin1(frammento(lavoro, p)),
                             QStringLiteral("mMacro"));
        // Without the closing bracket: "[@0102]" gives the reference "[@0102" and, below, the key
        // "@0102".
        const QByteArray riferimento = lavoro.mid(p, chiusa - p);
        // The key is taken across the "]" of a short reference, so that it matches no key.
        const QByteArray chiave = lavoro.mid(p + 1, 5);
        // Upper case makes "[@tab_x" and "[@TAB_X" share one count, as sostituisciTutti replaces
        // both together. The reference into the hash holds because nothing is inserted before its
        // use ends.
        int& volte = espansioni[riferimento.toUpper()];
        // The count rises before the test: the first eight rounds expand, the ninth writes the
        // marker, and a schedule that contains itself comes to an end.
        const QByteArray nuovo = ++volte > kEspansioniMassime
                                     ? nonRisolta(riferimento)
                                     : sostituto(chiave, riferimento, fonti, letture);
        lavoro = sostituisciTutti(lavoro, riferimento + ']', nuovo);
        // After an empty value the following text has moved to p, so the search starts there
        // again: once "[@INIZ]" is removed from "[@INIZ][@0102]", the next reference begins at p.
        p = lavoro.indexOf("[@", nuovo.isEmpty() ? p : p + 1);
    }
    return lavoro;
}

// Also called on its own, so it opens what it needs. Its recordset names differ from those
// EspandiMacro holds, which remain open while "@0120" is worked out.
QByteArray IntestazioneDitta() {
    LettureNominate letture;
    db::Recordset& ditta = letture.Apri(QStringLiteral("TabDitta"),
                                        QStringLiteral("SELECT RagioneSociale, PartitaIva FROM DatiDitta"));
    const QByteArray nome = ditta.Eof() ? QByteArray() : rtf(ditta, "RagioneSociale");
    letture.Chiudi(QStringLiteral("TabDitta"));
    // Builds "40121 Bologna (BO)" in the query. The blank after the postal code is added only when
    // a town or province follows, and the parentheses only with a province. The blank after the
    // alias separates it from the FROM joined on below.
    const QString citta = QStringLiteral(
        "IIF(Cap<>'' AND Comune & Provincia<>'',Cap & ' ',Cap)  & Comune  & "
        "IIF(Provincia<>'',' (' & Provincia & ')','') AS Citta ");
    db::Recordset* sede = &letture.Apri(
        QStringLiteral("TabDatiDittaSedi"),
        QStringLiteral("SELECT Indirizzo, ") + citta + QStringLiteral("FROM DatiDittaSedi WHERE TipoSede=1"));
    // No site of type 1: the first row the query gives, of whatever type, stands in for it.
    if (sede->Eof())
        sede = &letture.Apri(QStringLiteral("TabSedi"), QStringLiteral("SELECT TOP 1 Indirizzo, ") + citta +
                                                            QStringLiteral("FROM DatiDittaSedi"));
    QByteArray indirizzo;
    if (!sede->Eof()) {
        indirizzo = rtf(*sede, "Indirizzo");
        if (!testo(*sede, "Citta").isEmpty()) indirizzo += " - " + rtf(*sede, "Citta");
    }
    // Without an address there is no \par either, so the heading doesn't end in a blank line.
    return indirizzo.isEmpty() ? nome : nome + "\\par " + indirizzo;
}

// With no row, one column gives a string of asterisks, which shows in the middle of a sentence,
// while two or three columns give no table.
QByteArray TabellaVoceCee(int n, const db::Recordset& riga) {
    const QDate fine = mDittaInLinea::FineEsercizioInLinea;
    // The previous year ends the day before this one starts: a start on 1 January 2024 gives 31
    // December 2023.
    const QDate finePrecedente = mDittaInLinea::InizioEsercizioInLinea.addDays(-1);
    const vb::Variante attuale =
        riga.Eof() ? vb::Variante() : riga.Value(QStringLiteral("ImportoAnnoAttuale"));
    if (n == 1) return riga.Eof() ? QByteArray("*********") : importo(attuale);
    if (riga.Eof()) return {};
    const vb::Variante precedente = riga.Value(QStringLiteral("ImportoAnnoPrecedente"));
    // Three columns share the width, and their dates take the short year: 31/12/24 in place of
    // 31/12/2024.
    const QString formatoData = n == 3 ? QStringLiteral("dd/mm/yy") : QStringLiteral("dd/mm/yyyy");
    const auto intestazione = [&](const QString& t) {
        return qdRichText::GrassettoRtf(1) + TestoRtf(t) + qdRichText::GrassettoRtf(0);
    };
    QList<int> larghezze = n == 3 ? QList<int>{33, 33, 34} : QList<int>{40, 40};
    qdRichText::TestiRtf intestazioni{
        intestazione(QStringLiteral("Saldo al ") + vb::Format(fine, formatoData)),
        intestazione(QStringLiteral("Saldo al ") + vb::Format(finePrecedente, formatoData))};
    qdRichText::TestiRtf valori{importo(attuale), importo(precedente)};
    // Heading and amount are added together, because the loop below reads one amount for each
    // width. Nulls count as zero in the difference: 1000 now against 1200 before gives 200 in
    // parentheses.
    if (n == 3) {
        intestazioni << intestazione(QStringLiteral("Variazione"));
        const vb::Valuta zero;
        valori << importo(
            vb::Variante(attuale.Nz(vb::Variante(zero)).CCur() - precedente.Nz(vb::Variante(zero)).CCur()));
    }
    // A column as wide as its amount needs in the document's 12 points (a digit about 2.2 mm,
    // a point, comma or parenthesis 1.2 mm, 2 mm for the cell's edges), so that an amount of
    // twelve digits stays on one line.
    for (qsizetype i = 0; i < larghezze.size(); ++i) {
        // For 1,234,567,890.12 the sum is 2 + 12 × 2.2 + 4 × 1.2 = 33.2, rounded up to 34, which
        // widens a column of 33. Shorter amounts keep the starting width.
        double mm = 2;
        for (const char c : valori[i]) mm += c >= '0' && c <= '9' ? 2.2 : 1.2;
        larghezze[i] = std::max(larghezze[i], int(std::ceil(mm)));
    }
    // A hand-written count beyond 3 is refused before this point.
    const qdRichText::TestiRtf allineamenti(larghezze.size(), qdRichText::AllineaDestraRtf());
    // The widths go in with the heading row; the row of amounts is given none, so it has to follow
    // directly.
    return qdRichText::RigaTabellaRtf(larghezze, intestazioni, allineamenti, true,
                                      qdRichText::kRigaCentrata) +
           qdRichText::CelleRigaRtf(valori, allineamenti) + qdRichText::ParagrafoRtf(true);
}

}  // namespace mMacro
