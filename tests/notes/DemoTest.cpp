// The notes on the demonstration company with the shipped data: the schedules of the
// reference tables, their totals against the balance, the macro test document and every
// shipped text of the documents package, expanded and read by a word processor.
#include "EsercizioProva.h"
#include "archive/qdGestioneStringhe.h"
#include "notes/DocumentoProvaMacro.h"
#include "notes/RtfProspetto.h"
#include "notes/mMacro.h"
#include "notes/mProspetti.h"
#include "notes/qdRichText.h"
#include "platform/vb/Formato.h"
#include "platform/zip/Zip.h"
#include "support/ConversioneRtf.h"

#include <gtest/gtest.h>
#include <QSet>

namespace {

const QString kPacchetto = QStringLiteral(CORVANE_BUILD_SHARE "/Corvane.ovl");

// Each case gets its own year: the EsercizioProva member is built with the fixture, so
// "dbEsercizio" is already open when SetUp checks the schedules, and its destructor closes the
// recordsets and connections again.
class Demo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {}
    void SetUp() override { ASSERT_TRUE(mProspetti::VerificaArchivioProspetti(true)); }
    // The column name is pasted into the SQL because a parameter cannot stand for a column, so
    // campo must be a literal field name; the item is bound. An item without a row gives a default
    // Valuta, the same value the sums below start from.
    vb::Valuta importo(const QString& voce, const char* campo) {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT %1 FROM BilancioUfficiale WHERE codPianoContiCee = ?").arg(campo),
                prova::g::Connessione("dbEsercizio"), db::adOpenStatic, db::adLockReadOnly, {voce});
        return rs.Eof() ? vb::Valuta() : rs.Value(0).CCur();
    }
    prova::EsercizioProva anno{true};
};

// The entries of the documents package below a folder, by name.
QHash<QString, QByteArray> vociPacchetto(const QString& cartella) {
    QList<zipx::Voce> voci;
    QHash<QString, QByteArray> r;
    if (!zipx::ElencaVoci(kPacchetto, &voci)) return r;
    for (const zipx::Voce& v : voci) {
        // Only entries directly in the folder are kept, under their name without the prefix. Below
        // "AREACONTABILE/", the entry "AREACONTABILE/NI/x.rtf" leaves "NI/x.rtf" and is dropped
        // for its slash. The folder must therefore be passed with its final slash, or each
        // remainder would begin with one.
        if (v.cartella || !v.nome.startsWith(cartella) || v.nome.mid(cartella.size()).contains(u'/'))
            continue;
        // An entry that cannot be read stays in the result with empty bytes, so its name still
        // counts.
        r.insert(v.nome.mid(cartella.size()), zipx::LeggiVoce(kPacchetto, v.nome).value_or(QByteArray()));
    }
    return r;
}

}  // namespace

TEST_F(Demo, UnProspettoPerTipoConLeColonneDelSuoSchema) {
    // The reference archive as built: one schedule of each of the ten types.
    const QString tabelle = QStringLiteral(CORVANE_BUILD_SHARE "/Tabelle.mdb");
    auto riferimento = fixtures::Apri(tabelle);
    db::Recordset rs;
    rs.Open(
        "SELECT CodiceMacro, TipoFunzione, NumeroColonne, FlagGeneraProspetto FROM _Macro WHERE "
        "FlagProspetto",
        riferimento);
    // Type 51 has no entry here, so its number of columns is not compared; it is still collected
    // in tipi for the check on the set of types.
    const QHash<int, int> colonne{{11, 1}, {12, 1}, {21, 2}, {31, 3}, {32, 3},
                                  {33, 3}, {41, 4}, {42, 4}, {52, 2}};
    QSet<int> tipi;
    for (; !rs.Eof(); rs.MoveNext()) {
        const int tipo = int(rs.Value("TipoFunzione").CLng());
        tipi << tipo;
        if (colonne.contains(tipo)) {
            EXPECT_EQ(rs.Value("NumeroColonne").CLng(), colonne[tipo])
                << rs.Value("CodiceMacro").testo().toStdString();
        }
    }
    // Comparing whole sets fails on an unexpected type as well as on a missing one.
    EXPECT_EQ(tipi, (QSet<int>{11, 12, 21, 31, 32, 33, 41, 42, 51, 52}));
    // In the year: the generated schedules have rows from the demonstration amounts, the
    // movement schedule its four rows.
    mProspetti::RigeneraProspettiMovimenti();
    for (const char* codice : {"AT.B.II", "AT.C.II", "PA.D", "EC.A", "EC.B.09", "E.22"})
        EXPECT_FALSE(anno.Righe(anno.IdProspetto(codice)).isEmpty()) << codice;
    EXPECT_EQ(anno.Righe(anno.IdProspetto("PA.A")).size(), 4);
}

TEST_F(Demo, TotaliDeiProspettiUgualiAlleVociDelBilancio) {
    db::Recordset prospetti;
    prospetti.Open("SELECT ID, CodiceMacro, TipoFunzione FROM Macro WHERE TipoFunzione IN (21, 31, 42)",
                   prova::g::Connessione("dbEsercizio"));
    int controllati = 0;
    for (; !prospetti.Eof(); prospetti.MoveNext()) {
        const QString codice = prospetti.Value("CodiceMacro").testo();
        const int tipo = int(prospetti.Value("TipoFunzione").CLng());
        // Only where every sub-item enters its total with sign 1.
        const QString livello = anno.Campo("SELECT Livello FROM PianoContiCee WHERE CodiceCee = ?", {codice});
        // Counts the direct sub-items whose sign is not 1. The final dot matters: for "AT.B.II"
        // the first 8 characters must be "AT.B.II.", which leaves out "AT.B.III", and the level
        // plus one leaves out deeper descendants.
        const int figli = anno.Campo(
                                  "SELECT Count(*) FROM PianoContiCee WHERE Completo AND Livello = ? AND "
                                  "Left(CodiceCee, ?) = ? AND Segno <> 1",
                                  {livello.toInt() + 1, qint64(codice.size() + 1), codice + "."})
                              .toInt();
        if (figli != 0) continue;
        // Counted after the skip, so that the minimum at the end proves schedules were really
        // compared.
        ++controllati;
        const long id = long(prospetti.Value("ID").CLng());
        vb::Valuta attuale, precedente;
        for (const QString& riga : anno.Righe(id)) {
            QStringList c = riga.split(u'|');
            // Righe puts Sequenza at 0, Descrizione at 1 and Colonna1 at 2, so the current amount
            // is read from Colonna1, or from Colonna4 (index 5) for type 42. The amounts come with
            // a decimal point and are turned to the comma before parsing. A "|" inside a
            // description would shift these positions.
            attuale += *vb::Valuta::daTesto(c[tipo == 42 ? 5 : 2].replace(u'.', u','));
            precedente += *vb::Valuta::daTesto(c[3].replace(u'.', u','));
        }
        EXPECT_EQ(attuale, importo(codice, "ImportoAnnoAttuale")) << codice.toStdString();
        // For type 42 index 3 is not compared with the previous year, so the sum in precedente is
        // ignored.
        if (tipo != 42) {
            EXPECT_EQ(precedente, importo(codice, "ImportoAnnoPrecedente")) << codice.toStdString();
        }
        // The table of the notes shows the same total.
        const QByteArray tabella =
            anno.Campo("SELECT ProspettoRtf FROM Macro WHERE ID = ?", {qint64(id)}).toLatin1();
        // The total row is looked for only in schedules of two or more rows.
        if (anno.Righe(id).size() >= 2) {
            const QByteArray totale = qdRichText::TestoRtf(
                vb::Format(importo(codice, "ImportoAnnoAttuale"), "#,##0.00;(#,##0.00)"));
            // For type 42 totale is left out here, as only the start of the row is matched; the
            // amount is looked for at the end of the row below.
            EXPECT_TRUE(tabella.contains("\\ql Totale\\cell\r\n\\qr " + (tipo == 42 ? QByteArray() : totale)))
                << codice.toStdString();
            if (tipo == 42) {
                // Matching through the end of the row and the end of bold ties the amount to the
                // last cell of the total row, not to some other cell with the same figure.
                EXPECT_TRUE(tabella.contains("\\qr " + totale + "\\cell\r\n \\row\r\n\r\n\\b0 "))
                    << codice.toStdString();
            }
        }
    }
    EXPECT_GE(controllati, 10);
}

TEST_F(Demo, DocumentoDiProvaETestiDistribuitiLettiDaUnElaboratoreDiTesti) {
    // Every text of the package: the base texts and the standard documents, expanded on the
    // demonstration company as the notes and the wizard expand them.
    QHash<QString, QByteArray> testi = vociPacchetto("AREACONTABILE/NI/");
    const QHash<QString, QByteArray> standard = vociPacchetto("AREACONTABILE/");
    // Only .rtf entries are added from this folder; one with the same name as a base text replaces
    // it in testi.
    for (auto it = standard.constBegin(); it != standard.constEnd(); ++it)
        if (it.key().endsWith(".rtf")) testi.insert(it.key(), it.value());
    // An unreadable package gives an empty hash, which stops the case here instead of letting the
    // loops below pass over nothing.
    ASSERT_GE(testi.size(), 30);
    // One base text for each section of the notes.
    db::Recordset basi;
    basi.Open("SELECT CodiceMacro FROM Macro WHERE FlagTestoBase", prova::g::Connessione("dbEsercizio"));
    for (; !basi.Eof(); basi.MoveNext()) {
        const QString nome = qdGestioneStringhe::FiltraAlfanumerico(basi.Value(0).testo(), true) + ".rtf";
        // Fatal on purpose: operator[] on this non-const hash would otherwise add an empty text
        // under the missing name.
        ASSERT_TRUE(testi.contains(nome)) << nome.toStdString();
        int inizio = 0, fine = 0;
        // The two positions are not looked at; what counts is that the body of the document can be
        // found without an exception.
        EXPECT_NO_THROW(qdRichText::EstraiCorpoDocumento(testi[nome], inizio, fine)) << nome.toStdString();
    }
    // A hash has no fixed order. The sorted list sets one, so that index i means the same document
    // in nomi, espansi and letti.
    QStringList nomi = testi.keys();
    nomi.sort();
    QList<QByteArray> espansi;
    for (const QString& n : nomi) {
        const QByteArray e = mMacro::EspandiMacro(testi[n]);
        EXPECT_FALSE(e.contains("NON RISOLTA")) << n.toStdString();
        EXPECT_FALSE(e.contains("[@")) << n.toStdString();
        espansi << e;
    }
    // Appended after the named texts, so it is the last one read back and the loop over nomi does
    // not reach it.
    espansi << mMacro::EspandiMacro(DocumentoProvaMacro::Testo());
    // The skip comes after the checks on the expanded bytes, which therefore run even without the
    // office suite.
    if (!SuiteUfficioDisponibile()) GTEST_SKIP() << "soffice non installato";
    const auto letti = TestiDaRtf(espansi);
    ASSERT_TRUE(letti.has_value());
    for (int i = 0; i < nomi.size(); ++i) {
        EXPECT_FALSE(letti->at(i).contains("NON RISOLTA")) << nomi[i].toStdString();
        // A backslash in the text as read would be RTF markup shown as words.
        EXPECT_FALSE(letti->at(i).contains("\\")) << nomi[i].toStdString();
    }
    EXPECT_TRUE(letti->at(nomi.indexOf("PREMESSA.rtf")).contains("DITTA DIMOSTRATIVA S.R.L."));
    EXPECT_TRUE(letti->at(nomi.indexOf("PREMESSA.rtf"))
                    .contains(QString::fromUtf8("è stato redatto in formato esteso")));
    const QString prova = letti->last();
    // The expected dates follow the demonstration year: were it 2010, the balances would be looked
    // for at 31/12/2010 and 31/12/2009.
    const QString fine = "31/12/" + anno.anno;
    for (const QString& atteso :
         {QString("DITTA DIMOSTRATIVA S.R.L."), QString("100.000,00"), QString("i.v."), "01/01/" + anno.anno,
          fine, "Saldo al " + fine, "Saldo al 31/12/" + QString::number(anno.anno.toInt() - 1),
          QString("VIA ROMA, 1 - 00100 ROMA (RM)"), QString("MARIO ROSSI"), QString("Amministratore unico")})
        EXPECT_TRUE(prova.contains(atteso)) << atteso.toStdString() << "\n" << prova.toStdString();
    EXPECT_FALSE(prova.contains("NON RISOLTA"));
}
