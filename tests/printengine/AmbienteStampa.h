#pragma once
// What the print engine's tests share: a private folder for the user's files, a fresh virtual
// A4 as the current printer, fake services in place of the options dialog and the output
// window (recording what the engine asks of them), the job made by the class factory, and the
// spool read back with the sqlite3 program.
#include "printengine/PEStampaInCorso.h"
#include "printengine/PrinterEngineForm.h"
#include "printengine/QDPrinterEngine.h"
#include "printengine/Servizi.h"
#include "printengine/SorgentePagine.h"
#include "printengine/Spool.h"
#include "printengine/StampanteVirtuale.h"
#include "printengine/mPrinterEngine.h"

#include "platform/com/Fabbrica.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"
#include "support/CartellaProva.h"
#include "support/LetturaPdf.h"
#include "support/StampaQString.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <functional>

namespace prova {

using namespace printengine;

// What the fakes saw.
struct Registro {
    int dialoghi = 0;
    int uscite = 0;
    QStringList annunci;   // AggiungiPagina of the output window, with Contatore
    QStringList renderer;  // "Stampa tutto=1 pagine=3 copie=2"...
    QString titoloFinestra;
    QStringList messaggi;  // message boxes, "title: text"
};

class OpzioniFinte : public OpzioniStampa {
  public:
    OpzioniFinte(Registro& r, int device, bool annulla, long copie, bool fascicola, bool file = false)
        : r_(r), device_(device), annulla_(annulla), copie_(copie), fascicola_(fascicola), file_(file) {}
    void SetPrnObject(const QString&, QDPrinterEngine& prn) override { prn_ = &prn; }
    void Mostra(QWidget*) override {
        ++r_.dialoghi;
        if (annulla_) {
            prn_->StampaInterrotta(true);
            return;
        }
        prn_->Device(device_);
        if (copie_ > 0) prn_->NumeroCopie(copie_);
        prn_->FascicolaCopie(fascicola_);
        if (file_) {
            // As the dialog's file choices: the job's name in the temporary folder.
            QString nome = prn_->NomeFile();
            prn_->NomeFile(PreparaFileOutput(device_ == pePDF ? 0 : (device_ == peTXT ? 1 : 2), nome));
        }
    }

  private:
    Registro& r_;
    int device_;
    bool annulla_;
    long copie_;
    bool fascicola_;
    bool file_;
    QDPrinterEngine* prn_ = nullptr;
};

class UscitaFinta : public UscitaStampa {
  public:
    explicit UscitaFinta(Registro& r) : r_(r) { ++r_.uscite; }
    void SetPrnObject(const QString&, QDPrinterEngine&, long) override {}
    void Mostra(QWidget*) override {}
    void TitoloFinestra(const QString& t) override { r_.titoloFinestra = t; }
    void AggiungiPagina(long contatore) override { r_.annunci << QString::number(contatore); }
    void Stampa(SorgentePagine& a, QDPrinterEngine& prn, bool tutto) override {
        registra("Stampa", a, prn, tutto);
    }
    void StampaPDF(SorgentePagine& a, QDPrinterEngine& prn, bool tutto, bool email) override {
        registra(email ? "StampaPDF email" : "StampaPDF", a, prn, tutto);
    }
    void StampaCSV(SorgentePagine& a, QDPrinterEngine& prn, bool tutto) override {
        registra("StampaCSV", a, prn, tutto);
    }
    void StampaTXT(SorgentePagine& a, QDPrinterEngine& prn, bool tutto) override {
        registra("StampaTXT", a, prn, tutto);
    }
    void Chiudi() override {}

  private:
    void registra(const char* nome, SorgentePagine& a, QDPrinterEngine& prn, bool tutto) {
        r_.renderer << QStringLiteral("%1 tutto=%2 pagine=%3 pagina=%4 copie=%5")
                           .arg(QLatin1String(nome))
                           .arg(int(tutto))
                           .arg(a.PagineTotali())
                           .arg(a.NumeroPagina())
                           .arg(prn.NumeroCopie());
        prn.Stampato(true);
    }
    Registro& r_;
};

class ServiziFinti : public ServiziStampa {
  public:
    ServiziFinti(Registro& r) : r_(r) {}
    std::unique_ptr<OpzioniStampa> CreaOpzioni() override {
        if (opzioniVere) return ServiziStampa::CreaOpzioni();
        return std::make_unique<OpzioniFinte>(r_, device, annulla, copie, fascicola, file);
    }
    std::unique_ptr<UscitaStampa> CreaUscita() override {
        if (!usciteVere) return std::make_unique<UscitaFinta>(r_);
        auto w = std::make_unique<PEStampaInCorso>();
        ultimaUscita = w.get();
        return w;
    }
    bool VerificaStampante() override { return stampanteOk ? ServiziStampa::VerificaStampante() : falso(); }
    bool StampantiInstallate() override { return installate; }
    bool FoglioElettronicoODS() override {
        ++ricercheFoglio;
        return ServiziStampa::FoglioElettronicoODS();
    }

    int device = pePDF;
    // How many times the desktop's spreadsheet program was looked up.
    int ricercheFoglio = 0;
    bool annulla = false;
    long copie = 0;
    bool fascicola = false;
    // The dialog names the output file in the temporary folder, as its file choices do.
    bool file = false;
    bool stampanteOk = true;
    // Printers as the options dialog sees them (the current one is the virtual A4).
    bool installate = true;
    // The library's own options dialog in place of the fake.
    bool opzioniVere = false;
    // The library's own output window with its renderers in place of the fake; the last made.
    bool usciteVere = false;
    QPointer<PEStampaInCorso> ultimaUscita;

  private:
    bool falso() {
        vb::MsgBox(QStringLiteral("Impossibile utilizzare la stampante selezionata!"), vb::vbCritical,
                   QStringLiteral("Errore stampante"));
        return false;
    }
    Registro& r_;
};

// One test's surroundings. By default the dialog chooses a PDF: the job spools and paginates
// without a window, and the output window's renderers are fakes.
struct Ambiente {
    CartellaProva cartella;
    Registro registro;
    ServiziFinti* servizi = nullptr;
    std::shared_ptr<StampanteVirtuale> stampante = std::make_shared<StampanteVirtuale>();
    vb::IntercettaMsgBox precedente;

    Ambiente() {
        ImpostaStampanteCorrente(stampante, false);
        auto s = std::make_unique<ServiziFinti>(registro);
        servizi = s.get();
        ImpostaServizi(std::move(s));
        precedente = vb::ImpostaIntercettaMsgBox([this](const QString& m, int, const QString& t) {
            registro.messaggi << t + QStringLiteral(": ") + m;
            return int(vb::vbOK);
        });
    }
    ~Ambiente() {
        ImpostaServizi(nullptr);
        ImpostaStampanteCorrente(nullptr, false);
        vb::ImpostaIntercettaMsgBox(precedente);
    }

    static std::unique_ptr<QDPrinterEngine> Motore() {
        QString errore;
        auto m = com::Fabbrica::Crea<QDPrinterEngine>(&errore);
        EXPECT_NE(m, nullptr) << errore.toStdString();
        return m;
    }
};

// The rows of a query on the job's spool, read by the sqlite3 program, fields joined by "|".
inline QStringList Sqlite(const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), Spool::Percorso(), sql});
    p.waitForFinished(10000);
    const QString uscita = QString::fromUtf8(p.readAllStandardOutput());
    QStringList righe = uscita.split(u'\n');
    while (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();
    return righe;
}

// "Dato|Font" of the rows of a page, in the order written; line breaks in a text as "\r" "\n".
inline QStringList RighePagina(int pagina) {
    return Sqlite(
        QStringLiteral("SELECT replace(replace(Dato, char(13), '\\r'), char(10), '\\n') || '|' || Font "
                       "FROM Spool WHERE Pagina = %1 ORDER BY rowid")
            .arg(pagina));
}

inline long Pagine() {
    const QStringList r = Sqlite(QStringLiteral("SELECT max(Pagina) FROM Spool"));
    return r.isEmpty() ? 0 : r.first().toLong();
}

inline std::string s(const QString& t) {
    return t.toStdString();
}

// The standard output of a program (empty when it cannot run).
inline QString Esegui(const QString& programma, const QStringList& argomenti, int millisecondi = 60000) {
    QProcess p;
    p.start(programma, argomenti);
    p.waitForFinished(millisecondi);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A page source standing for the preview: its page count, the page on screen and the caption
// with the job's title; letto runs every time a renderer reads the page count (a test presses
// Annulla there, or grows the count as a spooling job would).
struct PagineFinte : SorgentePagine {
    int pagine = 1;
    int pagina = 1;
    QString caption = QStringLiteral("Anteprima di stampa: Prova");
    std::function<void(int letture)> letto;
    mutable int letture = 0;
    int PagineTotali() const override {
        ++letture;
        if (letto) letto(letture);
        return pagine;
    }
    int NumeroPagina() const override { return pagina; }
    QString Caption() const override { return caption; }
};

// One row of table Spool.
struct RigaProva {
    long pagina;
    QString font;
    QString dato;
};

// A fresh spool in the private temporary folder with these rows, and table CSV with these
// column fields and rows (page, values).
inline void ScriviSpool(const QList<RigaProva>& righe, const QList<CampoCSV>& colonne = {},
                        const QList<std::pair<long, QStringList>>& righeCSV = {}) {
    Spool spool;
    vb::Errore errore(0, {});
    ASSERT_TRUE(spool.Crea(Spool::Percorso(), colonne, &errore)) << errore.Description().toStdString();
    for (const RigaProva& r : righe) spool.ScriviRiga(r.font, r.dato, r.pagina);
    for (const auto& [pagina, valori] : righeCSV) spool.ScriviRigaCSV(pagina, valori);
    spool.Chiudi();
}

// A page of a PDF rasterised by pdftoppm at a resolution (pixels per inch).
inline QImage RasterPdf(const QString& pdf, int pagina, int dpi) {
    const QString base = pdf + QStringLiteral(".raster");
    Esegui(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                        QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                        QString::number(pagina), QStringLiteral("-singlefile"), pdf, base});
    QImage immagine(base + QStringLiteral(".png"));
    QFile::remove(base + QStringLiteral(".png"));
    return immagine.convertToFormat(QImage::Format_RGB32);
}

// The desktop's opening of documents, intercepted: the paths it was asked to open.
struct AperturaIntercettata {
    QStringList aperti;
    AperturaIntercettata() {
        os::ImpostaIntercettaApertura([this](const QUrl& u) {
            aperti << u.toLocalFile();
            return true;
        });
    }
    ~AperturaIntercettata() { os::ImpostaIntercettaApertura(nullptr); }
};

}  // namespace prova
