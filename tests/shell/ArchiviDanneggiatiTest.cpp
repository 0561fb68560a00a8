// Damaged, emptied, read-only and foreign archives met by the real start of the program,
// with its daily compaction due: the user is told which file and why, the company is put in
// line only on sound archives, and no backup copy or damaged file is changed.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "support/ArchivioRovinato.h"
#include "support/CartellaProva.h"
#include "support/SegnoDiUso.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <utime.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace {

using rovina::Danno;

// A start that must not reach the data-folder dialog: it ends the program.
struct AmbienteSenzaDialogo : MainModulo::AmbienteAvvio {};

void rimuoviCartella(const QString& cartella) {
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(cartella).removeRecursively();
}

void indietroDiDueGiorni(const QString& percorso) {
    const time_t t = std::time(nullptr) - 2 * 86400;
    const utimbuf ieri{t, t};
    utime(QFile::encodeName(percorso).constData(), &ieri);
}

struct Caso {
    const char* archivio;        // relative to the data folder; "" for every archive (no key)
    std::optional<Danno> danno;  // none: keyed with another password
    const char* causa;           // what the message says
    bool dittaInLinea;
};

class ArchiviDanneggiati : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        prova_ = new CartellaProva();
        ASSERT_TRUE(provashell::PreparaCartellaDati(prova_->file("home/")));
        ASSERT_TRUE(provashell::CopiaCartella(prova_->file("home/ARCHIVI.QD/"), prova_->file("intatta/")));
        ASSERT_TRUE(QFile::copy(os::Registro::PercorsoPredefinito(), prova_->file("registry.conf")));
    }
    static void TearDownTestSuite() {
        delete prova_;
        prova_ = nullptr;
    }
    // The data folder and the settings as the first start left them.
    // daCapo false: the folder and the settings as the previous start left them.
    void preparaCaso(bool daCapo = true) {
        if (daCapo) {
            rimuoviCartella(prova_->file("home/ARCHIVI.QD/"));
            ASSERT_TRUE(
                provashell::CopiaCartella(prova_->file("intatta/"), prova_->file("home/ARCHIVI.QD/")));
            QFile::remove(os::Registro::PercorsoPredefinito());
            ASSERT_TRUE(QFile::copy(prova_->file("registry.conf"), os::Registro::PercorsoPredefinito()));
        }
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        mDittaInLinea::CodiceDittaInLinea.clear();
        MainModulo::RegistraAmbiente(&ambiente_);
        precedente_ = vb::ImpostaIntercettaMsgBox([this](const QString& testo, int, const QString&) {
            messaggi << testo;
            return int(vb::vbNo);
        });
    }
    void chiudiCaso() {
        provashell::ChiudiAvvio();
        vb::ImpostaIntercettaMsgBox(precedente_);
        os::ImpostaCartellaCondivisa(QString());
        messaggi.clear();
    }
    static QString dati() { return prova_->file("home/ARCHIVI.QD/Corvane/"); }
    static QStringList copie() {
        const QString anno = servizi::AnnoDittaDemo();
        return {dati() + "DatiStudio.bak", dati() + "DIT/DEMO/DatiGenerali.bak",
                dati() + "DIT/DEMO/Esercizio" + anno + ".bak"};
    }
    static QMap<QString, QByteArray> impronte(const QStringList& file) {
        QMap<QString, QByteArray> m;
        for (const QString& f : file) m[f] = rovina::Impronta(f);
        return m;
    }

    static CartellaProva* prova_;
    AmbienteSenzaDialogo ambiente_;
    QStringList messaggi;
    vb::IntercettaMsgBox precedente_;
};
CartellaProva* ArchiviDanneggiati::prova_ = nullptr;

TEST_F(ArchiviDanneggiati, OgniDannoDettoConFileECausaEOgniCopiaIntatta) {
    const QString anno = servizi::AnnoDittaDemo();
    const QByteArray esercizio = ("DIT/DEMO/Esercizio" + anno + ".mdb").toUtf8();
    std::vector<Caso> casi;
    for (const char* archivio : {"DatiStudio.mdb", "DIT/DEMO/DatiGenerali.mdb", esercizio.constData()}) {
        const bool ditta = QByteArray(archivio) == "DatiStudio.mdb";  // the company's own archives are sound
        casi.push_back({archivio, Danno::Vuoto, "vuoto (0 byte)", ditta});
        casi.push_back({archivio, Danno::Troncato, "danneggiato", ditta});
        casi.push_back(
            {archivio, Danno::PrimaPagina, "password degli archivi (impostazione PasswordArchivi)", ditta});
        casi.push_back(
            {archivio, Danno::PaginaInMezzo, "il controllo dell'archivio ha trovato errori", ditta});
        casi.push_back({archivio, Danno::Cartella, "c'è una cartella", ditta});
        casi.push_back({archivio, Danno::SolaLettura, "di sola lettura", ditta});
        casi.push_back(
            {archivio, std::nullopt, "password degli archivi (impostazione PasswordArchivi)", ditta});
    }
    for (const Caso& caso : casi) {
        const QString nome = QStringLiteral("%1, %2").arg(
            caso.archivio, caso.danno ? rovina::Nome(*caso.danno) : "altra password");
        SCOPED_TRACE(nome.toStdString());
        preparaCaso();
        const QString archivio = dati() + caso.archivio;
        if (caso.danno) {
            ASSERT_TRUE(rovina::Danneggia(archivio, *caso.danno));
        } else {
            ASSERT_TRUE(QFile::remove(archivio));
            ASSERT_TRUE(db::Connessione::CreaArchivio(archivio, "un'altra password"));
        }
        // The daily compaction of the damaged archive is due.
        QString bak = archivio;
        bak.replace(".mdb", ".bak");
        indietroDiDueGiorni(bak);
        const auto primaCopie = impronte(copie());
        const QByteArray primaArchivio = rovina::Impronta(archivio);
        {
            rovina::SenzaPrivilegiSuiFile comeUnUtente;
            EXPECT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
        }
        const QString detto = messaggi.join("\n---\n");
        EXPECT_TRUE(detto.contains(archivio)) << detto.toStdString();
        EXPECT_TRUE(detto.contains(QString::fromUtf8(caso.causa))) << detto.toStdString();
        EXPECT_TRUE(detto.contains(bak)) << "the message names the copy\n" << detto.toStdString();
        // The copy opens with the password: putting it in place is the remedy.
        EXPECT_TRUE(detto.contains("Per ripristinarla chiudere il programma e mettere la copia al posto"))
            << detto.toStdString();
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea == "DEMO", caso.dittaInLinea);
        EXPECT_EQ(impronte(copie()), primaCopie);
        EXPECT_EQ(rovina::Impronta(archivio), primaArchivio) << "the damaged file is left as it was";
        chiudiCaso();
    }
}

// Starts with a password that is not the data folder's: the settings of this workstation
// hold a typo, the folder was keyed by another workstation's password, or the catalogue and
// the assistance log come from another installation. No archive is renamed, replaced or
// made anew; each one that does not open is named with what to check, and the start with
// the right password finds every archive as it was.
TEST_F(ArchiviDanneggiati, UnaPasswordSbagliataNonToccaNessunArchivio) {
    const QString altraChiave = QStringLiteral("la password di un'altra postazione");
    const QString chiaveProgramma = QStringLiteral("HKEY_CURRENT_USER\\") + os::ChiaveProgramma();
    auto tutti = [] {
        QStringList file;
        QDirIterator it(prova_->file("home/ARCHIVI.QD/"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (!SegnoDiUso(it.next())) file << it.filePath();
        file.sort();
        return file;
    };
    auto archivi = [&] {
        return tutti().filter(QRegularExpression("\\.mdb$", QRegularExpression::CaseInsensitiveOption));
    };
    auto rechiavi = [&](const QStringList& file, const QString& da, const QString& a) {
        for (const QString& f : file) db::CambiaChiave(f, da, a);
    };
    const QString catalogo = dati() + "DOC/Catalogo.mdb";
    const struct {
        const char* caso;
        int avvio;  // 0: a typo in this workstation's setting; 1: the folder of another
                    // workstation's key; 2: two archives of another installation
    } casi[] = {
        {"password sbagliata", 0}, {"password di un'altra postazione", 1}, {"altra installazione", 2}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        preparaCaso();
        const QString predefinita = os::PasswordArchivi();
        ASSERT_FALSE(predefinita.isEmpty());
        QStringList estranei;  // the archives that will not open
        QString supporto;
        for (const QString& f : archivi())
            if (f.endsWith("/Supporto.mdb")) supporto = f;
        ASSERT_FALSE(supporto.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(catalogo));
        if (c.avvio == 0) {
            ASSERT_TRUE(os::Registro().ScriviValore(chiaveProgramma, "PasswordArchivi",
                                                    os::ValoreRegistro::Stringa(predefinita + "x")));
            estranei = archivi();
        } else if (c.avvio == 1) {
            rechiavi(archivi(), predefinita, altraChiave);
            estranei = archivi();
        } else {
            estranei = {catalogo, supporto};
            rechiavi(estranei, predefinita, altraChiave);
        }
        const QStringList file = tutti() << os::CartellaProgramma() + "Tabelle.mdb";
        // The shipped reference archive is not keyed with a password the data folder refuses.
        const auto prima = impronte(c.avvio == 2 ? estranei : file);
        EXPECT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
        const QString detto = messaggi.join("\n---\n");
        EXPECT_EQ(tutti() << os::CartellaProgramma() + "Tabelle.mdb", file) << "no file made, none renamed\n"
                                                                            << detto.toStdString();
        EXPECT_EQ(impronte(c.avvio == 2 ? estranei : file), prima) << "every file as it was";
        for (const QString& f : {catalogo, supporto}) {
            const QStringList su = messaggi.filter(f);
            ASSERT_FALSE(su.isEmpty()) << f.toStdString() << '\n' << detto.toStdString();
            EXPECT_TRUE(su[0].contains("non si apre con la password degli archivi")) << su[0].toStdString();
            EXPECT_TRUE(su[0].contains("impostazione PasswordArchivi")) << su[0].toStdString();
            EXPECT_TRUE(su[0].contains(os::Registro::PercorsoPredefinito())) << su[0].toStdString();
            EXPECT_TRUE(su[0].contains("Il file non è stato modificato")) << su[0].toStdString();
        }
        // With the setting wrong, the copy does not open either: putting it in place would give
        // an older archive with the same problem, and is not advised.
        if (c.avvio == 0) {
            const QStringList su = messaggi.filter(dati() + "DatiStudio.mdb");
            ASSERT_FALSE(su.isEmpty()) << detto.toStdString();
            EXPECT_TRUE(su[0].contains("Copia di sicurezza: '" + dati() + "DatiStudio.bak'"))
                << su[0].toStdString();
            EXPECT_TRUE(su[0].contains("Nemmeno la copia si apre con questa password"))
                << su[0].toStdString();
            EXPECT_FALSE(su[0].contains("mettere la copia al posto")) << su[0].toStdString();
        }
        EXPECT_EQ(mDittaInLinea::CodiceDittaInLinea == "DEMO", c.avvio == 2);
        chiudiCaso();

        // Put right (the setting mended, or the archives given this installation's key), the
        // next start opens them all with their data.
        preparaCaso(false);
        if (c.avvio == 0)
            os::Registro().EliminaValore(chiaveProgramma, "PasswordArchivi");
        else
            rechiavi(estranei, altraChiave, predefinita);
        messaggi.clear();
        EXPECT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::Avviato);
        EXPECT_TRUE(messaggi.filter("password").isEmpty()) << messaggi.join("\n").toStdString();
        EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbDatiStudio"));
        EXPECT_TRUE(qdGestioneTabelle::EsisteConnessione("dbTabelle"));
        for (const QString& f : {catalogo, supporto})
            EXPECT_TRUE(db::Connessione::Apri(f, predefinita)) << f.toStdString();
        EXPECT_TRUE(tutti().filter(".err").isEmpty());
        chiudiCaso();
    }
}

TEST_F(ArchiviDanneggiati, SenzaPasswordNessunArchivioSiApreENullaCambia) {
    preparaCaso();
    prova_->scrivi("senza-password/default-settings.conf", "PasswordArchivi=\n");
    os::ImpostaCartellaCondivisa(prova_->file("senza-password/"));
    for (const QString& c : copie()) indietroDiDueGiorni(c);
    const QStringList archivi = {dati() + "DatiStudio.mdb", dati() + "DIT/DEMO/DatiGenerali.mdb"};
    const auto prima = impronte(copie() + archivi);
    EXPECT_EQ(MainModulo::Main({}), MainModulo::EsitoAvvio::SenzaArchivi);
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith("La password degli archivi non è impostata"))
        << messaggi[0].toStdString();
    EXPECT_TRUE(messaggi[0].contains("PasswordArchivi"));
    EXPECT_TRUE(mDittaInLinea::CodiceDittaInLinea.isEmpty());
    EXPECT_EQ(qdGestioneTabelle::ConnessioniAperte().Count(), 0);
    EXPECT_EQ(impronte(copie() + archivi), prima);
    chiudiCaso();
}

}  // namespace
