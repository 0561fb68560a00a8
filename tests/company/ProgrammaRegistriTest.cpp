// The registers of the fiscal year inside the real program, offscreen: the main window's menu
// items open their record cards, and F4 in an activity-code field reaches the list of codes
// through the main window's lookup, called by name as the input field calls it. The pages are
// the shipped ones, read without a browser.
#include "FinestraPaginaFinta.h"
#include "classlib/QDControls.h"
#include "company/frmAteco2007.h"
#include "company/frmLeasing.h"
#include "company/frmPartecipazioni.h"
#include "company/frmSoci.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "support/ShellSqlcipher.h"
#include "support/StampaQString.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

template <class T>
T* Finestra(int ms = 10000) {
    T* trovata = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<T*>(w);
                    t && t->isVisible() && t->qdExplorerBar1->NumeroSchedeInput() != 255)
                    trovata = t;
            return trovata != nullptr;
        },
        ms);
    return trovata;
}

TEST(ProgrammaRegistri, MenuEdElencoDeiCodiciAteco) {
    CartellaProva prova;
    ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    QStringList messaggi;
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString& titolo) {
        messaggi << titolo + ": " + t;
        return int(vb::vbOK);
    });
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
    Programma programma;
    programma.Registra();
    ASSERT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato) << messaggi.join('\n').toStdString();
    frmMain* w = programma.Principale();
    ASSERT_NE(w, nullptr);
    messaggi.clear();

    // Each menu item opens its register on the year in line.
    w->Voce("Partecipazioni")->trigger();
    QPointer<frmPartecipazioni> partecipazioni = Finestra<frmPartecipazioni>();
    ASSERT_TRUE(partecipazioni) << messaggi.join('\n').toStdString();
    EXPECT_EQ(partecipazioni->windowTitle(), "Partecipazioni");
    EXPECT_TRUE(partecipazioni->qdExplorerBar1->HaElenco());
    partecipazioni->close();
    w->Voce("Soci")->trigger();
    QPointer<frmSoci> soci = Finestra<frmSoci>();
    ASSERT_TRUE(soci);
    soci->close();
    w->Voce("BeniInLeasing")->trigger();
    QPointer<frmLeasing> leasing = Finestra<frmLeasing>();
    ASSERT_TRUE(leasing);
    EXPECT_EQ(leasing->windowTitle(), "Beni in leasing");
    leasing->close();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    // An activity-code field bound to the main window's lookup by name, as the EEC legal-data
    // card binds its "Codice Ateco": F4 with a partial code opens the list there.
    auto scheda = std::make_unique<QWidget>();
    auto* codice = new QLineEdit(scheda.get());
    auto* descrizione = new QLabel(scheda.get());
    new QLineEdit(scheda.get());
    std::unique_ptr<QDControls> campo = com::Fabbrica::Crea<QDControls>();
    ASSERT_TRUE(campo);
    campo->QDOggetto(codice);
    campo->Lunghezza(6);
    campo->FunzioneRicerca(w, QStringLiteral("ElencoCodiciAteco2007"), codice, descrizione);
    scheda->show();
    codice->setFocus();
    QTest::keyClicks(codice, "4711");
    QString cercato;
    QTimer::singleShot(0, [&] {
        QPointer<frmAteco2007> lista = Finestra<frmAteco2007>();
        if (!lista) return;
        QApplication::processEvents();
        const QModelIndex corrente = lista->dbgElenco->currentIndex();
        cercato = corrente.sibling(corrente.row(), 0).data().toString();
        QTest::mouseClick(lista->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
    });
    QTest::keyClick(codice, Qt::Key_F4);
    EXPECT_EQ(cercato, "471110");
    EXPECT_EQ(codice->text(), "471110");
    EXPECT_EQ(descrizione->text(), "Ipermercati") << descrizione->text().toStdString();
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();

    // Every lookup of the main window, through the program's registration: F4 on a code typed
    // opens its list in search mode on that code; "Seleziona" writes the row's exact code into
    // the field and its description into the label, says nothing, and the Tab after the choice
    // moves the focus on from the field. The codes and descriptions are the reference lists' own
    // (TipoSede.csv, TipoMansione.csv, the ATECO list) and the catalogue's, read by sqlcipher.
    const QStringList documento =
        RigheSqlcipher(prova.file("home/ARCHIVI.QD/Corvane/DOC/Catalogo.mdb"), os::PasswordArchivi(),
                       "SELECT NomeFile FROM CatalogoDocumenti WHERE NumeroOrdine = 1");
    ASSERT_EQ(documento.size(), 1) << documento.join('\n').toStdString();
    const struct {
        const char* membro;
        const char* finestra;
        const char* digitato;
        QString codice, descrizione;
    } ricerche[] = {{"ElencoTipoSede", "frmTipoSede", "1", "1", "Indirizzo fiscale"},
                    {"ElencoTipoMansione", "frmTipoMansione", "2", "2", "Contatto"},
                    {"ElencoDocumentiStandard", "frmDocumentiStandard", "1", "1", documento.value(0)},
                    {"ElencoApriAzienda", "frmApriAzienda", "DEMO", "DEMO", "DITTA DIMOSTRATIVA S.R.L."},
                    {"ElencoCodiciAteco2007", "frmAteco2007", "4711", "471110", "Ipermercati"}};
    auto* prossimo = scheda->findChildren<QLineEdit*>().value(1);
    ASSERT_NE(prossimo, codice);
    for (const auto& r : ricerche) {
        codice->clear();
        descrizione->clear();
        campo->Lunghezza(60);
        campo->FunzioneRicerca(w, QString::fromLatin1(r.membro), codice, descrizione);
        codice->setFocus();
        QTest::keyClicks(codice, r.digitato);
        QString aperta;
        QTimer::singleShot(0, [&] {
            QWidget* lista = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    for (QWidget* t : QApplication::topLevelWidgets())
                        if (auto* b = t->findChild<qdExplorerBar*>();
                            b && t != w && t->isVisible() && b->NumeroSchedeInput() != 255)
                            lista = t;
                    return lista != nullptr;
                },
                10000);
            if (!lista) return;
            aperta = QString::fromLatin1(lista->metaObject()->className());
            auto* barra = lista->findChild<qdExplorerBar*>();
            EXPECT_TRUE(barra->ModalitaRicerca()) << r.membro;
            QApplication::processEvents();
            QTest::mouseClick(barra->ButtonOK(), Qt::LeftButton);
            // A list that stayed open would hold the test: it goes.
            if (lista->isVisible()) QTest::mouseClick(barra->ButtonANNULLA(), Qt::LeftButton);
        });
        QTest::keyClick(codice, Qt::Key_F4);
        EXPECT_EQ(aperta, r.finestra) << r.membro;
        EXPECT_EQ(codice->text(), r.codice) << r.membro;
        EXPECT_EQ(descrizione->text(), r.descrizione) << r.membro;
        EXPECT_EQ(scheda->focusWidget(), prossimo) << r.membro;
        EXPECT_TRUE(messaggi.isEmpty()) << r.membro << ": " << messaggi.join('\n').toStdString();
        messaggi.clear();
    }
    campo.reset();
    scheda.reset();  // the program's end unloads every window left open

    w->close();
    QApplication::processEvents();
    qdExplorerBar::RegistraCreaPagina(nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
