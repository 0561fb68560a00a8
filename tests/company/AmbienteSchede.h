#pragma once
// The registry card and the EEC legal data card driven offscreen on the demonstration company
// in line: their pages read without a browser, the reference archive open as "dbTabelle",
// messages recorded and answered, the status panel of a shell kept, file dialogs answered.
#include "AmbienteAziende.h"
#include "FinestraPaginaFinta.h"
#include "archive/ServiziEsterni.h"
#include "formframe/qdExplorerBar.h"
#include "platform/os/File.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace provaaziende {

class ShellSchede : public servizi::Shell {
  public:
    void EseguiComando(const QString& chiave, int) override { comandi << chiave; }
    QWidget* FinestraPrincipale() override { return nullptr; }
    void AttivaOpzione(long, bool) override {}
    void AggiungiRecente(const QString&) override {}
    void ImpostaPannello(const QString& chiave, const QString& testo) override { pannelli[chiave] = testo; }
    void ImpostaSpazioInfo(const QString&, const QString&) override {}
    QStringList comandi;
    QHash<QString, QString> pannelli;
};

class SchedeAzienda : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString menu = qdExplorerBar::CartellaProgramma() + "Menu/";
        QDir().mkpath(menu);
        for (const QString& f : QDir(CORVANE_BUILD_SHARE "/Menu").entryList(QDir::Files))
            QFile::copy(CORVANE_BUILD_SHARE "/Menu/" + f, menu + f);
        qdExplorerBar::RegistraCreaPagina([this](QWidget*) {
            pagina = new PaginaFinta;
            return pagina.data();
        });
        servizi::RegistraShell(&shell);
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kProgrammaTabelle, a.cartelle.programma());
        ASSERT_TRUE(qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kProgramma, "Tabelle", "dbTabelle"));
        vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString& titolo) {
            a.messaggi() << titolo + ": " + testo;
            stili << stile;
            if (allaDomanda) allaDomanda(testo);
            return risposte.isEmpty() ? int(vb::vbOK) : risposte.takeFirst();
        });
        os::ImpostaIntercettaApertura([this](const QUrl& url) {
            aperti << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        // A window deletes its own dialogs (windows of their own in the list) with it.
        QList<QPointer<QWidget>> schede;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->findChild<qdExplorerBar*>()) schede << w;
        for (const QPointer<QWidget>& w : schede) delete w.data();
        os::ImpostaIntercettaApertura(nullptr);
        servizi::RegistraShell(nullptr);
        qdExplorerBar::RegistraCreaPagina(nullptr);
    }

    // Shows the window and waits for its card to be set up and loaded.
    template <class T>
    T* Apri() {
        auto* w = new T();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->qdExplorerBar1->NumeroSchedeInput() != 255; }, 5000));
        QApplication::processEvents();
        return w;
    }
    void Conferma(qdExplorerBar* cornice) {
        QTest::mouseClick(cornice->ButtonOK(), Qt::LeftButton);
        QApplication::processEvents();
    }
    // The page's script sends a command, as a click in the side menu does.
    void Comando(const QString& comando) {
        ASSERT_TRUE(pagina);
        pagina->Comando(comando);
        QApplication::processEvents();
    }

    // The next file dialog that opens is answered with the path; an empty path cancels it. A
    // dialog that will not take the file is cancelled after a few tries, so that no test waits.
    void RispondiDialogo(const QString& percorso) {
        auto* attesa = new QTimer;
        attesa->setInterval(20);
        auto prove = std::make_shared<int>(0);
        QObject::connect(attesa, &QTimer::timeout, attesa, [attesa, percorso, prove] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            if (percorso.isEmpty() || ++*prove > 50) {
                attesa->stop();
                attesa->deleteLater();
                EXPECT_TRUE(percorso.isEmpty()) << "the dialog did not take " << percorso.toStdString();
                d->reject();
                return;
            }
            // As the user does: the folder, then the name typed in the dialog's name box.
            d->setDirectory(QFileInfo(percorso).path());
            if (auto* nome = d->findChild<QLineEdit*>("fileNameEdit"))
                nome->setText(QFileInfo(percorso).fileName());
            QMetaObject::invokeMethod(d, "accept");
            if (!d->isVisible()) {
                attesa->stop();
                attesa->deleteLater();
            }
        });
        attesa->start();
    }

    QString Anno() const { return AnnoDemo(); }
    QString ArchivioAnno() const { return a.ditta("DEMO") + "Esercizio" + Anno() + ".mdb"; }

    AmbienteAziende a;
    ShellSchede shell;
    QPointer<PaginaFinta> pagina;
    QList<int> risposte;  // answers of the message boxes, in order (then OK)
    QList<int> stili;
    std::function<void(const QString& testo)> allaDomanda;  // runs when a message shows
    QStringList aperti;                                     // documents opened with the desktop's program
};

}  // namespace provaaziende
