// A produced file shown through the desktop: a stand-in xdg-open on PATH plays the desktop's
// answer (a program took the file, none is set for its type, a program holds it open), and
// when nothing opens the file the user learns its full path and may keep a copy.
#include "platform/os/FileProdotto.h"
#include "platform/vb/MsgBox.h"

#include "support/CartellaProva.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray leggi(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// PATH with a stand-in xdg-open in front, for the life of the object.
class DesktopFinto {
  public:
    DesktopFinto(const CartellaProva& c, const QByteArray& corpo) : vecchio_(qgetenv("PATH")) {
        const QString script = c.scrivi("bin/xdg-open", "#!/bin/sh\n" + corpo + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(c.file("bin")) + ':' + vecchio_);
    }
    ~DesktopFinto() { qputenv("PATH", vecchio_); }

  private:
    QByteArray vecchio_;
};

TEST(FileProdotto, QuandoNienteLoApreSiDiceDoveStaESeNeSalvaUnaCopia) {
    const struct {
        const char* desktop;  // the stand-in xdg-open's body
        bool aperto;
        bool siSalva;  // the answer to "save a copy?"
    } casi[] = {
        {"exit 0", true, false},
        {"sleep 4; exit 0", true, false},  // a program holds the file open
        {"exit 3", false, true},           // no program for the type
        {"exit 4", false, false},          // the program failed; the user keeps no copy
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.desktop);
        CartellaProva c;
        const QString cartella = c.file("temp/");
        const QString pdf = c.scrivi("temp/Stampa 1.pdf", "%PDF-1.4 prova");
        DesktopFinto desktop(c, caso.desktop);
        QStringList messaggi;
        const vb::IntercettaMsgBox precedente =
            vb::ImpostaIntercettaMsgBox([&](const QString& t, int stile, const QString&) {
                messaggi << t;
                return (stile & vb::vbYesNo) == vb::vbYesNo ? int(caso.siSalva ? vb::vbYes : vb::vbNo)
                                                            : int(vb::vbOK);
            });
        QStringList proposte;
        const QString destinazione = c.file("Documenti/bilancio.pdf");
        os::ImpostaSceltaCopia([&](const QString& proposta) {
            proposte << proposta;
            return destinazione;
        });
        QDir().mkpath(c.file("Documenti"));

        EXPECT_EQ(os::MostraFileProdotto(pdf, cartella, "Stampa"), caso.aperto);

        os::ImpostaSceltaCopia(nullptr);
        vb::ImpostaIntercettaMsgBox(precedente);
        if (caso.aperto) {
            EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('|').toStdString();
            continue;
        }
        ASSERT_FALSE(messaggi.isEmpty());
        EXPECT_TRUE(messaggi[0].contains(QFileInfo(pdf).absoluteFilePath())) << messaggi[0].toStdString();
        EXPECT_TRUE(messaggi[0].contains("copia")) << messaggi[0].toStdString();
        if (caso.siSalva) {
            ASSERT_EQ(proposte.size(), 1);
            EXPECT_TRUE(proposte[0].endsWith("/Stampa 1.pdf")) << proposte[0].toStdString();
            EXPECT_EQ(leggi(destinazione), "%PDF-1.4 prova");
            ASSERT_EQ(messaggi.size(), 2);
            EXPECT_TRUE(messaggi[1].contains(destinazione)) << messaggi[1].toStdString();
        } else {
            EXPECT_TRUE(proposte.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(destinazione));
            EXPECT_EQ(messaggi.size(), 1);
        }
        EXPECT_EQ(leggi(pdf), "%PDF-1.4 prova") << "the produced file stays where it is";
    }
}

// A file outside its folder is never opened nor copied: it is only reported.
TEST(FileProdotto, FuoriDallaSuaCartellaNonSiApreNeSiCopia) {
    CartellaProva c;
    const QString fuori = c.scrivi("altrove.pdf", "x");
    DesktopFinto desktop(c, "exit 0");
    QStringList messaggi;
    const vb::IntercettaMsgBox precedente =
        vb::ImpostaIntercettaMsgBox([&](const QString& t, int, const QString&) {
            messaggi << t;
            return int(vb::vbYes);
        });
    bool chiesto = false;
    os::ImpostaSceltaCopia([&](const QString&) {
        chiesto = true;
        return c.file("copia.pdf");
    });
    QDir().mkpath(c.file("temp"));
    EXPECT_FALSE(os::MostraFileProdotto(fuori, c.file("temp/"), "Stampa"));
    os::ImpostaSceltaCopia(nullptr);
    vb::ImpostaIntercettaMsgBox(precedente);
    EXPECT_FALSE(chiesto);
    EXPECT_EQ(messaggi.size(), 1);
}

}  // namespace
