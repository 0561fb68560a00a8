// The ratio detail page: the template filled in its order, the accented letters as entities,
// the archive's texts escaped, and the page written as Windows-1252 into the private
// temporary folder.
#include "analysis/PaginaIndice.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Windows1252.h"
#include "support/CartellaProva.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

namespace pi = PaginaIndice;

pi::DatiPagina dati() {
    pi::DatiPagina d;
    d.titolo = "Indice di rigidità";
    d.annoAttuale = "31/12/2010";
    d.annoPrecedente = "31/12/2009";
    d.valoreAttuale = "0,437";
    d.valorePrecedente = "-€ 100";
    d.formulaAttuale = "630.500 / 1.443.180";
    d.numeratore = "Attivo fisso";
    d.denominatore = "Capitale investito";
    d.dettagli = "<b>sviluppo</b>";
    return d;
}

}  // namespace

TEST(PaginaIndice, SegnapostiInOrdineEAccenti) {
    CartellaProva cartella;
    const QString dir = cartella.file("programma/");
    cartella.scrivi(
        "programma/FORMAT.HTM",  // found whatever the case of its name
        "[@Titolo@|@Titolo@] @AnnoAttuale@ @AnnoPrecedente@ @ValoreAttuale@ @ValorePrecedente@ "
        "@FormulaAttuale@ (@FormulaPrecedente@) @Commento@ @Numeratore@/@Denominatore@ @Dettagli@ Pi\xf9 "
        "Attivit\xe0 \xc0 \x92 \x80 100");
    pi::DatiPagina d = dati();
    EXPECT_EQ(
        pi::ComponiPaginaIndice(d, dir),
        "[Indice di rigidit&agrave|Indice di rigidit&agrave] 31/12/2010 31/12/2009 0,437 -E. 100 "
        "630.500 / 1.443.180 () <BR><center>Informazione non disponibile</center> Attivo fisso/Capitale "
        "investito <b>sviluppo</b> Pi&ugrave Attivit&agrave À ' E. 100");
    // A value holding a later placeholder receives its value too; archive texts are escaped.
    d.commento = "Vedi @Dettagli@";
    d.titolo = "<script>alert(1)</script> & co.";
    const QString pagina = pi::ComponiPaginaIndice(d, dir);
    EXPECT_TRUE(pagina.contains("Vedi <b>sviluppo</b>")) << pagina.toStdString();
    EXPECT_TRUE(pagina.startsWith("[&lt;script&gt;alert(1)&lt;/script&gt; &amp; co.|"))
        << pagina.toStdString();
    EXPECT_EQ(pi::CodificaAccentiHtml("è ì ò È"), "&egrave &igrave &ograve È");

    // A missing template is reported, naming it.
    try {
        pi::ComponiPaginaIndice(d, cartella.file("vuota/"));
        FAIL() << "nessun errore";
    } catch (const vb::Errore& e) {
        EXPECT_EQ(e.Number(), 53);
        EXPECT_TRUE(e.Description().contains("Format.htm"));
    }
}

TEST(PaginaIndice, IlModelloSpeditoEIlFileScritto) {
    // The shipped template: Windows-1252, every placeholder.
    const QString modello = pi::LeggiFileTesto(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Format.htm"));
    for (const char* s : {"@Titolo@", "@AnnoAttuale@", "@AnnoPrecedente@", "@ValoreAttuale@",
                          "@ValorePrecedente@", "@FormulaAttuale@", "@FormulaPrecedente@", "@Commento@",
                          "@Numeratore@", "@Denominatore@", "@Dettagli@"})
        EXPECT_TRUE(modello.contains(QLatin1String(s))) << s;
    EXPECT_TRUE(modello.contains("charset=windows-1252"));
    EXPECT_FALSE(modello.contains("<script", Qt::CaseInsensitive));
    const QString pagina = pi::ComponiPaginaIndice(dati(), QStringLiteral(CORVANE_SOURCE_DIR "/resources/"));
    EXPECT_TRUE(pagina.contains("Modalit&agrave di calcolo"));

    // Written as Windows-1252 and replaced at every opening.
    QString errore;
    const QString primo = pi::ScriviPagina("Prima «pagina» ü", &errore);
    ASSERT_FALSE(primo.isEmpty()) << errore.toStdString();
    EXPECT_TRUE(primo.startsWith(os::CartellaTemporanea()));
    EXPECT_TRUE(primo.endsWith("/IndiciDettagli.htm"));
    const QString secondo = pi::ScriviPagina("Seconda ü", &errore);
    EXPECT_EQ(secondo, primo);
    QFile f(secondo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Seconda \xfc"));
}
