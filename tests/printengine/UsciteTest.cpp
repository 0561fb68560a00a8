// A report of the program's kind from the options dialog to each output, offscreen: the
// printer (a QPrinter writing a PDF) with two collated copies, the PDF, the separated values,
// the text, and the preview sending the PDF on; the desktop's opening is intercepted.
#include "AmbienteStampa.h"
#include "ReportProva.h"

#include "platform/os/File.h"
#include "platform/os/FileProdotto.h"
#include "printengine/PEAnteprima.h"
#include "printengine/StampanteQt.h"
#include "printengine/mPrinterEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace prova;

namespace {

// Runs the action once a window that the test waits for is up, without blocking whatever
// runs meanwhile (the report yields to the event loop while it writes).
void quando(std::function<QWidget*()> finestra, std::function<void(QWidget*)> azione) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, finestra, azione] {
        if (QWidget* w = finestra()) {
            timer->stop();
            timer->deleteLater();
            azione(w);
        }
    });
    timer->start();
}

QWidget* dialogo() {
    return qobject_cast<PrinterEngineForm*>(QApplication::activeModalWidget());
}

// The preview, once the job has ended and announced its pages.
QWidget* anteprimaFinita(int pagine) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<PEAnteprima*>(w); a && a->isVisible() && a->PagineTotali() == pagine)
            return a;
    return nullptr;
}

template <typename T>
T* figlio(QWidget* w, const char* nome) {
    T* c = w->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

QString testo(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(Uscite, UnReportDalDialogoAOgniUscita) {
    Ambiente a;
    a.servizi->opzioniVere = true;
    a.servizi->usciteVere = true;
    const QString fileCarta = a.cartella.file("carta.pdf");
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileCarta);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
    ImpostaStampanteCorrente(std::make_shared<StampanteQt>(std::move(printer)), false);
    QWidget finestra;
    finestra.show();
    const QString tmp = CartellaTemp();
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> scelta;
        QString file;  // what the output made
        bool aperto;
    };
    const Caso casi[] = {
        {"stampante",
         [](QWidget* f) {
             auto* copie = figlio<QLineEdit>(f, "txtCopie");
             copie->setFocus();
             copie->selectAll();
             QTest::keyClicks(copie, "2");
             figlio<QCheckBox>(f, "chkFascicola")->click();
             figlio<QPushButton>(f, "cmdButton2")->click();
         },
         fileCarta, false},
        {"PDF", [](QWidget* f) { QTest::mouseClick(figlio<QLabel>(f, "imgPDF"), Qt::LeftButton); },
         tmp + "Bilancio.pdf", true},
        {"CSV", [](QWidget* f) { QTest::mouseClick(figlio<QLabel>(f, "imgCSV"), Qt::LeftButton); },
         tmp + "Bilancio.csv", true},
        {"TXT", [](QWidget* f) { QTest::mouseClick(figlio<QLabel>(f, "imgTXT"), Qt::LeftButton); },
         tmp + "Bilancio.txt", true},
        {"anteprima",
         [](QWidget* f) {
             figlio<QPushButton>(f, "cmdButton1")->click();
             // From the preview, once the job has ended: the PDF of all pages, then out.
             quando([] { return anteprimaFinita(2); },
                    [](QWidget* anteprima) {
                        figlio<QToolButton>(anteprima, "GeneraPDF")->click();
                        figlio<QToolButton>(anteprima, "Esci")->click();
                    });
         },
         tmp + "Bilancio.pdf", true},
    };
    for (const Caso& c : casi) {
        QFile::remove(c.file);
        AperturaIntercettata apertura;
        auto prn = Ambiente::Motore();
        quando(dialogo, c.scelta);
        ASSERT_TRUE(ReportBilancio(*prn, 2, QStringLiteral("Bilancio d'esercizio"), &finestra, true))
            << c.nome;
        EXPECT_TRUE(finestra.isEnabled()) << c.nome;
        EXPECT_FALSE(prn->LastError()) << c.nome << s(prn->LastError().Description);
        EXPECT_EQ(apertura.aperti, c.aperto ? QStringList{c.file} : QStringList{}) << c.nome;
        ASSERT_TRUE(QFile::exists(c.file)) << c.nome;
        const QString contenuto =
            QString(c.file).endsWith(".pdf") ? Esegui("pdftotext", {c.file, "-"}) : testo(c.file);
        EXPECT_TRUE(contenuto.contains("B) Immobilizzazioni materiali, voce 127")) << c.nome;
        if (c.file == fileCarta) {
            // Copy 1 printed while the job spooled, copy 2 by the renderer: four pages.
            EXPECT_EQ(contenuto.count("PAG. 1"), 2) << s(contenuto.left(300));
            EXPECT_EQ(contenuto.count("PAG. 2"), 2);
        }
        if (QString(c.file).endsWith(".csv")) {
            EXPECT_TRUE(
                contenuto.contains("B) Immobilizzazioni materiali, voce 0\t\"1234567,50\"\t\"0,00\"\r\n"))
                << s(contenuto.left(200));
        }
    }
}

// No program opens the PDF: the output window has gone before the question comes (it would
// hide it), and the question carries the printout's title; the copy is proposed under the
// file's own name, which the printout gave its job.
TEST(Uscite, UnPdfCheNessunoApreSiOffreInCopiaColNomeDellaStampa) {
    Ambiente a;
    a.servizi->opzioniVere = true;
    a.servizi->usciteVere = true;
    QWidget finestra;
    finestra.show();
    os::ImpostaIntercettaApertura([](const QUrl&) { return false; });
    QStringList domande;
    QStringList finestreAperte;
    vb::ImpostaIntercettaMsgBox([&](const QString& m, int stile, const QString& t) {
        domande << t + QStringLiteral(": ") + m.section(u'\r', 0, 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PEStampaInCorso*>(w) && w->isVisible()) finestreAperte << w->windowTitle();
        return (stile & 7) == vb::vbYesNo ? int(vb::vbYes) : int(vb::vbOK);
    });
    QString proposta;
    os::ImpostaSceltaCopia([&](const QString& p) {
        proposta = p;
        return QString();  // the user cancels the copy
    });
    auto prn = Ambiente::Motore();
    quando(dialogo, [](QWidget* f) { QTest::mouseClick(figlio<QLabel>(f, "imgPDF"), Qt::LeftButton); });
    ASSERT_TRUE(ReportBilancio(*prn, 2, QStringLiteral("Bilancio ufficiale"), &finestra));
    os::ImpostaSceltaCopia(nullptr);
    os::ImpostaIntercettaApertura(nullptr);
    ASSERT_EQ(domande.size(), 1) << domande.join('\n').toStdString();
    EXPECT_TRUE(domande[0].startsWith("Bilancio ufficiale: Nessun programma ha aperto il file"))
        << domande[0].toStdString();
    EXPECT_TRUE(finestreAperte.isEmpty())
        << "behind the question: " << finestreAperte.join(", ").toStdString();
    EXPECT_EQ(QFileInfo(proposta).fileName(), "Bilancio.pdf");
}
