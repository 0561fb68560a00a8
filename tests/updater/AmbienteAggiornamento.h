#pragma once
// What the updater's tests share: a private home with the settings file, the library state
// of a running 4.8.9 named "Corvane" whose updates folder lies in "ARCHIVI.QD", the update
// key of a key pair made for the test, the messages the updater shows (answered by
// `risposta`), signed and unsigned packages, and a hand for the modal windows.
#include "platform/com/Fabbrica.h"
#include "platform/ftp/AccountFtp.h"
#include "platform/ftp/CodificaTesto.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/Windows1252.h"
#include "platform/zip/Zip.h"
#include "support/CartellaProva.h"
#include "support/ChiaveFirma.h"
#include "updater/StatoAggiornamento.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class AmbienteAggiornamento : public ::testing::Test {
  public:
    void SetUp() override {
        com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
        dati = prova.file("home/ARCHIVI.QD/Corvane/");
        QDir().mkpath(dati + "Update");
        aggiornamento::Stato& s = aggiornamento::StatoLibreria();
        s = aggiornamento::Stato();
        s.NomeProgramma = QStringLiteral("Corvane");
        s.NomeAggiornamento = QStringLiteral("Corvane");
        s.PathUpdate = dati + "Update/";
        s.PathArchivi = dati;
        s.VersioneProgramma = QStringLiteral("000400080009");
        aggiornamento::TempiRicerca() = {4000, 4000};
        imposta(QStringLiteral("ChiaveAggiornamenti"), os::ValoreRegistro::Stringa(chiave.pubblica()));
        precedente_ =
            vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString& titolo) {
                messaggi << titolo + QStringLiteral(": ") + testo;
                return risposta ? risposta(testo, stile) : int(vb::vbOK);
            });
    }
    void TearDown() override {
        vb::ImpostaIntercettaMsgBox(precedente_);
        aggiornamento::TempiRicerca() = {};
    }

    void imposta(const QString& nome, const os::ValoreRegistro& valore) {
        os::Registro r;
        ASSERT_TRUE(r.ScriviValore(os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER, os::ChiaveProgramma()),
                                   nome, valore));
    }
    // The assistance account's words, scrambled as the settings keep them.
    void account(const QString& host, const QString& utente, const QString& password,
                 const QString& cartella) {
        const QByteArray k1 = "Bilancio", k2 = "Veltran";
        imposta(ftp::kFtpChiave1, os::ValoreRegistro::Stringa(QString::fromLatin1(k1)));
        imposta(ftp::kFtpChiave2, os::ValoreRegistro::Stringa(QString::fromLatin1(k2)));
        const auto parola = [&](const QString& nome, const QString& testo) {
            imposta(nome, os::ValoreRegistro::Binario(
                              ftp::CodificaTesto(1, vb::Windows1252::Codifica(testo), k1, k2)));
        };
        parola(ftp::kFtpServer, host);
        parola(ftp::kFtpUtente, utente);
        parola(ftp::kFtpPassword, password);
        parola(ftp::kFtpCartella, cartella);
        // The local server speaks plain FTP: the account allows it.
        imposta(ftp::kFtpInChiaro, os::ValoreRegistro::Numero(1));
    }

    static QByteArray leggi(const QString& percorso) {
        QFile f(percorso);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
    }
    static bool scrivi(const QString& percorso, const QByteArray& contenuto) {
        QDir().mkpath(percorso.left(percorso.lastIndexOf(u'/')));
        QFile f(percorso);
        return f.open(QIODevice::WriteOnly) && f.write(contenuto) == contenuto.size();
    }

    // An update package: a zip holding the entries given (name, content), the installer's
    // signature made by `firmatario` unless asked otherwise, and the description of the
    // version as its comment.
    QString pacchetto(const QString& percorso, const QString& versione, bool firmaInstallatore = true,
                      const QByteArray& installatore = QByteArray(5000, 'i'),
                      const QString& nomeInstallatore = QStringLiteral("Corvane.msi")) {
        const QString base = prova.file("pezzi-" + QString::number(++pezzi_) + "/");
        QDir().mkpath(base);
        QStringList voci;
        if (!nomeInstallatore.isEmpty()) {
            scrivi(base + nomeInstallatore, installatore);
            voci << nomeInstallatore;
            if (firmaInstallatore) {
                scrivi(base + nomeInstallatore + ".sig", chiave.firma(installatore));
                voci << nomeInstallatore + ".sig";
            }
        }
        scrivi(base + "LEGGIMI.txt", "altro");
        voci << "LEGGIMI.txt";
        QDir().mkpath(percorso.left(percorso.lastIndexOf(u'/')));
        zipx::OpzioniCreazione o;
        o.cartellaBase = base;
        o.commento = QByteArray("[Informazioni]\r\nVersione=") + versione.toLatin1() + "\r\n";
        const auto esito = zipx::Crea(percorso, voci, o);
        EXPECT_EQ(esito.codice, 0) << esito.errore.toStdString();
        return percorso;
    }

    // Acts on the modal window of that objectName when it comes up (once).
    void quandoModale(const QString& nome, std::function<void(QWidget*)> azione) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, nome, azione] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != nome || !w->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            azione(w);
        });
        timer->start(20);
    }

    CartellaProva prova;
    ChiaveFirma chiave;
    QString dati;
    QStringList messaggi;
    std::function<int(const QString& testo, int stile)> risposta;

  private:
    vb::IntercettaMsgBox precedente_;
    int pezzi_ = 0;
};
