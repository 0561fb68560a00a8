// The what's-new window at the program's start, with the program's own windows: shown
// modally, owned by the main window, before the about box; not with a command line; and a
// page dismissed stays away at the next start. The page reaches the program folder once
// per program version.
#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "maintenance/guide/Novita.h"
#include "maintenance/guide/frmUpgrade.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "shell/Programma.h"
#include "shell/frmMain.h"
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");
const QString kPagina = QStringLiteral("CorvaneLASTUPGRADE.HTM");

QString valore(const QString& nome) {
    os::Registro r;
    os::ValoreRegistro v;
    return r.LeggiValore(kChiave, nome, &v) ? v.testo : QStringLiteral("<assente>");
}
void scrivi(const QString& nome, const QString& testo) {
    os::Registro r;
    r.ScriviValore(kChiave, nome, os::ValoreRegistro::Stringa(testo));
}

// The program's start with its windows, recording what it shows and in which order.
struct ProgrammaOsservato : Programma {
    QStringList passi;
    void MostraNovita(const QString& pagina) override {
        passi << "novita";
        Programma::MostraNovita(pagina);
    }
    void MostraInformazioni() override {
        passi << "informazioni";
        Programma::MostraInformazioni();
    }
};

class AvvioNovita : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(provashell::PreparaCartellaDati(prova.file("home/")));
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbOK);
        });
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
    }

    // One start of the program; spunta: the user ticks the box before closing the window.
    QStringList avvia(const QStringList& riga, bool spunta) {
        ProgrammaOsservato programma;
        programma.Registra();
        std::function<void()> guarda = [&] {
            auto* f = qobject_cast<frmUpgrade*>(QApplication::activeModalWidget());
            if (!f) {
                if (!MainModulo::UscitaInCorso()) QTimer::singleShot(20, guarda);
                return;
            }
            programma.passi << "frmUpgrade";
            EXPECT_EQ(f->parentWidget(), programma.Principale()) << "owned by the main window";
            EXPECT_TRUE(f->isModal());
            EXPECT_FALSE(programma.Principale()->isEnabled());
            if (spunta) QTest::mouseClick(f->chkVisualizza, Qt::LeftButton);
            QTest::mouseClick(f->cmdChiudi, Qt::LeftButton);
        };
        QTimer::singleShot(0, guarda);
        EXPECT_EQ(MainModulo::Main(riga), MainModulo::EsitoAvvio::Avviato);
        MainModulo::EsciProgramma();
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        TabellaPercorsi::Svuota();
        MainModulo::AzzeraStato();
        QApplication::processEvents();
        return programma.passi;
    }
    bool paginaPresente() { return QFile::exists(os::CartellaProgramma() + kPagina); }

    CartellaProva prova;
    QStringList messaggi;
    vb::IntercettaMsgBox precedente_;
};

TEST_F(AvvioNovita, LaPaginaSiMostraPrimaDelleInformazioniFinCheNonSiSpunta) {
    // A first installation records its version and has nothing new to show.
    EXPECT_EQ(avvia({}, false), QStringList{"informazioni"});
    EXPECT_EQ(valore("VersioneNovita"), qdVersioni::VersioneProgramma());
    EXPECT_FALSE(paginaPresente());

    // After an update: the new version's page is shown before the about box.
    scrivi("VersioneNovita", "3.0.1");
    EXPECT_EQ(avvia({}, false), (QStringList{"novita", "frmUpgrade", "informazioni"}));
    EXPECT_EQ(valore("VersioneNovita"), qdVersioni::VersioneProgramma());
    EXPECT_TRUE(paginaPresente());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    // Left unticked: again at the next start; not with a command line (which then opens the
    // balance window, whatever it says).
    EXPECT_EQ(avvia({QStringLiteral("DEMO}{%1").arg(QDate::currentDate().year() - 1)}, false), QStringList{});
    messaggi.clear();
    EXPECT_EQ(avvia({}, true), (QStringList{"novita", "frmUpgrade", "informazioni"}));
    // Dismissed: it stays away, even though it ships with the program.
    EXPECT_FALSE(paginaPresente());
    EXPECT_EQ(avvia({}, false), QStringList{"informazioni"});
    EXPECT_FALSE(paginaPresente());
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
}

TEST(CopiaNovita, UnaVoltaPerVersione) {
    CartellaProva prova;
    const QString condivisa = prova.file("share/");
    const QString programma = prova.file("programma/");
    prova.scrivi("share/novita/CorvaneLASTUPGRADE.HTM", "nuova");
    QDir().mkpath(programma);
    const struct {
        const char* registrata;
        bool copiata;
    } casi[] = {{"", false}, {"3.0.1", true}, {"3.0.12", false}, {"4.0.0", true}};
    for (const auto& c : casi) {
        QFile::remove(programma + kPagina);
        scrivi("VersioneNovita", QString::fromLatin1(c.registrata));
        if (!*c.registrata) {
            os::Registro r;
            r.EliminaValore(kChiave, "VersioneNovita");
        }
        Novita::PreparaPagina(condivisa, programma, "3.0.12");
        EXPECT_EQ(QFile::exists(programma + kPagina), c.copiata) << c.registrata;
        EXPECT_EQ(valore("VersioneNovita"), "3.0.12") << c.registrata;
    }
    // A page already there (in any case of its name) is replaced by the new version's.
    QFile::remove(programma + kPagina);
    prova.scrivi("programma/corvanelastupgrade.htm", "vecchia");
    scrivi("VersioneNovita", "3.0.1");
    Novita::PreparaPagina(condivisa, programma, "3.0.12");
    QFile f(programma + "corvanelastupgrade.htm");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "nuova");
    EXPECT_FALSE(QFile::exists(programma + kPagina));
}

}  // namespace
