// The update check: the description cut from the end of the installer, the version
// comparison, the signature that must check before the launcher runs, the registry values
// and the log.
#include "archive/TabellaPercorsi.h"
#include "classlib/SfogliaCartelle.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "platform/zip/Zip.h"
#include "shell/Aggiornamento.h"
#include "shell/EseguiComando.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"
#include "support/ChiaveFirma.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString kChiave = QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltrano\\Corvane");

// An unreadable file yields a marker instead of an empty array, so a missing file can't pass for
// an empty one and a failed comparison shows which it was.
QByteArray leggi(const QString& percorso) {
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
}

QByteArray trailer(const char* versione) {
    return QByteArray("[Informazioni]\r\nVersione=") + versione + "\r\n";
}

// Each test runs on its own scratch folder, with the message box and the launcher replaced by
// hooks that append to avvisi and avvii; a test judges a check by its result and by these two
// lists.
class Aggiornamento : public ::testing::Test {
  protected:
    void SetUp() override {
        TabellaPercorsi::Svuota();
        // Set before the next line, which asks for the updates folder that pacchetto() also uses,
        // so that both lie inside the scratch folder.
        TabellaPercorsi::ImpostaCartellaDati(prova.file("ARCHIVI.QD/Corvane/"));
        QDir().mkpath(TabellaPercorsi::Voce(TabellaPercorsi::kAggiornamenti));
        mAggiornamento::AzzeraLog();
        intercettaPrecedente = vb::ImpostaIntercettaMsgBox([this](const QString& m, int, const QString&) {
            avvisi << m;
            return int(vb::vbOK);
        });
        // Nothing is really started: the hook notes the program and its first argument, and
        // reports success. value(0) gives an empty string when there are no arguments, where an
        // index would be out of range.
        mAggiornamento::ImpostaAvvioPerProve("/bin/true", [this](const QString& p, const QStringList& a) {
            avvii << p + " " + a.value(0);
            return true;
        });
    }
    // Both hooks capture this, so they are taken out before the fixture is destroyed; a later call
    // would otherwise write into dead lists.
    void TearDown() override {
        mAggiornamento::ImpostaAvvioPerProve(QString(), nullptr);
        vb::ImpostaIntercettaMsgBox(intercettaPrecedente);
        MainModulo::AzzeraStato();
        TabellaPercorsi::Svuota();
    }
    QString pacchetto() const {
        return TabellaPercorsi::Voce(TabellaPercorsi::kAggiornamenti) + "Corvane.MSI";
    }
    // Only a null signature skips the .sig file, and one written earlier then stays in place. The
    // scratch folder's path is cut from the front because prova.scrivi is given names relative to
    // it.
    void scriviPacchetto(const QByteArray& contenuto, const QByteArray& firma = {}) {
        prova.scrivi(pacchetto().mid(prova.percorso().size()), contenuto);
        if (!firma.isNull()) prova.scrivi(pacchetto().mid(prova.percorso().size()) + ".sig", firma);
    }
    bool verifica() {
        QString dati;
        return mAggiornamento::VerificaAggiornamento("Corvane", dati, "NX", false);
    }

    CartellaProva prova;
    QStringList avvii;
    QStringList avvisi;
    vb::IntercettaMsgBox intercettaPrecedente;
};

// The search covers only the tail of the package: a description with 100 bytes before it is found,
// while one followed by 20001 bytes is not. In the second case the description nearest the end,
// 4.8.11, must be in what is cut.
TEST_F(Aggiornamento, DescrizioneTagliataDallaFineDelPacchetto) {
    const struct {
        QByteArray contenuto;
        bool trovata;
        QByteArray versione;
    } casi[] = {
        {QByteArray(5000, 'x') + trailer("4.8.10"), true, "4.8.10"},
        {trailer("1.0.0") + QByteArray(100, 'y') + trailer("4.8.11"), true, "4.8.11"},
        {trailer("9.9.9") + QByteArray(20001, 'z'), false, {}},
        {QByteArray(1000, 'w'), false, {}},
    };
    for (const auto& c : casi) {
        // Clears what an earlier case extracted, so that its content can't satisfy the checks of
        // this one.
        QFile::remove(prova.file("xdg_runtime_dir/corvane/UPDATE.INF"));
        scriviPacchetto(c.contenuto);
        // The argument goes in as the package and comes back as the extracted description; when
        // none is found it must come back unchanged.
        QString file = pacchetto();
        EXPECT_EQ(mAggiornamento::EstraiInfoAggiornamento(file), c.trovata);
        if (c.trovata) {
            EXPECT_TRUE(file.endsWith("/UPDATE.INF"));
            EXPECT_TRUE(leggi(file).contains("Versione=" + c.versione));
            EXPECT_TRUE(leggi(file).startsWith("[Informazioni]"));
        } else {
            EXPECT_EQ(file, pacchetto());
        }
    }
}

TEST_F(Aggiornamento, IlProgrammaDiAggiornamentoParteSoloConFirmaVerificata) {
    ChiaveFirma chiave;
    const QByteArray nuovo = QByteArray(3000, 'm') + trailer("4.8.10");
    // Without the key of the updates no package verifies: the user is told why.
    scriviPacchetto(nuovo, chiave.firma(nuovo));
    EXPECT_FALSE(verifica());
    // The whole list is compared, so this also proves that the user is told exactly once.
    EXPECT_EQ(avvisi,
              QStringList{"L'aggiornamento " + pacchetto() +
                          " non è stato installato: nessun aggiornamento può essere verificato perché "
                          "non è configurata la chiave degli aggiornamenti (impostazione "
                          "ChiaveAggiornamenti del programma)."});
    avvisi.clear();
    os::Registro r;
    r.ScriviValore(kChiave, "ChiaveAggiornamenti", os::ValoreRegistro::Stringa(chiave.pubblica()));

    scriviPacchetto(nuovo);  // no signature
    // The call above leaves the .sig of the first step, which matches these same bytes; with the
    // key now configured the package would verify if it stayed.
    QFile::remove(pacchetto() + ".sig");
    EXPECT_FALSE(verifica());
    EXPECT_EQ(
        avvisi,
        QStringList{"L'aggiornamento " + pacchetto() +
                    " non è stato installato: la firma del pacchetto di aggiornamento non è verificata."});
    // The right key but other bytes: a genuine signature must not carry over to a different
    // package.
    scriviPacchetto(nuovo, chiave.firma("altro contenuto"));
    EXPECT_FALSE(verifica());
    scriviPacchetto(nuovo, ChiaveFirma().firma(nuovo));  // signed by another key
    EXPECT_FALSE(verifica());
    // The list has not been cleared since the start, so this covers all four refusals: no key, no
    // signature, other content and another key.
    EXPECT_TRUE(avvii.isEmpty());

    scriviPacchetto(nuovo, chiave.firma(nuovo));
    EXPECT_TRUE(verifica());
    EXPECT_EQ(avvii, QStringList{"/bin/true /UPDATE:Corvane;"});

    // The same version, malformed ones (told, with the rule) and no launcher installed: no
    // update.
    avvii.clear();
    // In order: the version in use, a part that is not a number, two parts instead of three, and a
    // part of five digits where four are allowed.
    for (const char* versione : {"3.0.12", "4.x.1", "4.8", "99999.1.1"}) {
        avvisi.clear();
        const QByteArray p = QByteArray(10, 'm') + trailer(versione);
        // Every package is signed afresh with the configured key, so the refusal can only come
        // from its version.
        scriviPacchetto(p, chiave.firma(p));
        EXPECT_FALSE(verifica()) << versione;
        if (QByteArray(versione) == "3.0.12")
            EXPECT_TRUE(avvisi.isEmpty()) << "the version in use is no refusal";
        else
            EXPECT_EQ(avvisi,
                      QStringList{"L'aggiornamento " + pacchetto() +
                                  " non è stato installato: la versione dell'aggiornamento (" + versione +
                                  ") non è valida: deve essere di tre numeri di al massimo "
                                  "quattro cifre separati da punti, come 4.8.10."})
                << versione;
    }
    scriviPacchetto(nuovo, chiave.firma(nuovo));
    // The package is the one accepted earlier; only the launcher is gone, so false here is due to
    // that alone.
    mAggiornamento::ImpostaAvvioPerProve(QString(), nullptr);
    EXPECT_FALSE(verifica());
    EXPECT_TRUE(avvii.isEmpty());
}

TEST_F(Aggiornamento, IdentitaDelProgrammaNelRegistroELog) {
    MainModulo::RigaComando riga = MainModulo::AnalizzaRigaComando({"ALFA}{2011", "/log"});
    MainModulo::ImpostaRigaComando(riga);
    // Neither a signature nor a key is present, so the check is refused; the registry values and
    // the log below must be written all the same.
    scriviPacchetto(QByteArray(10, 'm') + trailer("4.8.10"));
    EXPECT_FALSE(verifica());
    os::Registro r;
    os::ValoreRegistro v;
    ASSERT_TRUE(r.LeggiValore(kChiave, "ProgrammaVersione", &v));
    // Each part is padded to four digits: 3.0.12 becomes 0003 0000 0012.
    EXPECT_EQ(v.testo, "000300000012");
    ASSERT_TRUE(r.LeggiValore(kChiave, "ArchiviPath", &v));
    EXPECT_EQ(v.testo, TabellaPercorsi::Voce(TabellaPercorsi::kDati));
    ASSERT_TRUE(r.LeggiValore(kChiave, "ProgrammaNome", &v));
    EXPECT_EQ(v.testo, "Corvane NX");
    const QByteArray log = leggi(os::CartellaWindows() + "Corvane.LOG");
    EXPECT_TRUE(log.startsWith("LOG Verifica nuovo aggiornamento Corvane\r\n--------------------------\r\n"));
    EXPECT_TRUE(log.contains("B) Versione programma in esecuzione: 000300000012"));
    // 4.8.10 is newer than 3.0.12, already by its first part. The comparison is logged even though
    // the signature then stops the update.
    EXPECT_TRUE(log.contains("Risultato confronto versione A > B: True"));
    EXPECT_TRUE(log.contains("Firma dell'aggiornamento non verificata"));

    // A value from outside stays on its line: no forged line can follow it.
    mAggiornamento::ScriviLog(QStringLiteral("Riga: ") +
                              QString::fromUtf8("x\r\n--------------------------\r\nFALSO\x1b[2J\u2028Y"));
    const QByteArray dopo = leggi(os::CartellaWindows() + "Corvane.LOG");
    // CR, LF, ESC and U+2028 come out as visible escapes; the only real line end is the one that
    // closes the entry.
    EXPECT_TRUE(dopo.endsWith("Riga: x\\r\\n--------------------------\\r\\nFALSO\\x1b[2J\\x2028Y\r\n"))
        << dopo.right(120).toStdString();
    EXPECT_FALSE(dopo.split('\n').contains("FALSO\r"));

    // Without the switch nothing is logged.
    QFile::remove(os::CartellaWindows() + "Corvane.LOG");
    // The empty command line replaces the one with /log. The old log is removed first, so a file
    // found afterwards could only come from this check.
    MainModulo::ImpostaRigaComando(MainModulo::AnalizzaRigaComando({}));
    verifica();
    EXPECT_FALSE(QFile::exists(os::CartellaWindows() + "Corvane.LOG"));
}

TEST_F(Aggiornamento, DaUnaCartellaIlMenuChiudeIlProgrammaEIlProssimoAvvioInstalla) {
    com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
    ChiaveFirma chiave;
    os::Registro r;
    r.ScriviValore(kChiave, "ChiaveAggiornamenti", os::ValoreRegistro::Stringa(chiave.pubblica()));
    // A package on a stick: the installer (with its description and signature) inside a
    // signed zip whose comment describes it.
    const QByteArray msi = QByteArray(3000, 'm') + trailer("9.0.0");
    prova.scrivi("pezzi/Corvane.msi", msi);
    prova.scrivi("pezzi/Corvane.msi.sig", chiave.firma(msi));
    zipx::OpzioniCreazione o;
    o.cartellaBase = prova.file("pezzi/");
    // A zip keeps its comment at the very end of the file, which puts the description in the tail
    // where the check looks for it.
    o.commento = trailer("9.0.0");
    const QString zip = prova.file("chiavetta/CorvaneUPDATE.exe");
    QDir().mkpath(prova.file("chiavetta"));
    ASSERT_EQ(zipx::Crea(zip, {"Corvane.msi", "Corvane.msi.sig"}, o).codice, 0);
    // Signed last, because the signature covers the finished bytes of the zip.
    ASSERT_TRUE(chiave.firmaFile(zip));

    QStringList messaggi;
    // Takes the place of the fixture's hook, which is put back before messaggi goes out of scope.
    const auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& m, int, const QString&) {
        messaggi << m;
        return int(vb::vbOK);
    });
    classlib::SfogliaCartelle::ImpostaRisposta(
        [&](const classlib::SfogliaCartelle&) { return prova.file("chiavetta"); });
    QTimer guarda;
    bool fatto = false;
    // The command below runs a modal window and returns only when it closes, so the clicks have to
    // come from a timer served by that window's event loop.
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (fatto || !w || w->objectName() != "frmAggiornamento") return;
        auto* chiudi = w->findChild<QPushButton*>("cmdChiudi");
        // Until the close button is enabled the window is not ready; the next tick, 20 ms later,
        // tries again.
        if (!chiudi || !chiudi->isEnabled()) return;
        // Set before the clicks, since one of them may run an event loop in which the timer fires
        // again.
        fatto = true;
        w->findChild<QRadioButton*>("optTipoAggiornamento2")->click();
        w->findChild<QPushButton*>("cmdSfoglia")->click();
        w->findChild<QPushButton*>("cmdAggiorna")->click();
    });
    guarda.start(20);
    mComandi::EseguiComando("Aggiornamento");
    guarda.stop();
    classlib::SfogliaCartelle::ImpostaRisposta({});
    vb::ImpostaIntercettaMsgBox(precedente);
    EXPECT_TRUE(fatto);
    EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join('\n').toStdString();
    EXPECT_TRUE(MainModulo::UscitaInCorso()) << "the program ends for the update";
    // The installer must arrive byte for byte, or its own signature would fail at the next start.
    // It was packed as Corvane.msi while pacchetto() ends in Corvane.MSI, hence the lookup through
    // PercorsoReale.
    EXPECT_EQ(leggi(os::PercorsoReale(pacchetto())), msi);

    // The next start hands the installer to the launcher.
    EXPECT_TRUE(verifica());
    // A single entry shows that the window only put the package in place and that the launcher was
    // started by the second check.
    EXPECT_EQ(avvii, QStringList{"/bin/true /UPDATE:Corvane;"});
}

}  // namespace
