/*
 * Runs one search for a newer version over FTP, from the first display of the window to its
 * hiding. EseguiRicerca calls the steps in order and goes on only while lErrore_ is false; each
 * FTP operation passes through attendi, which sets that flag from the outcome. A cancel sets
 * lInterrotto_, which the wait and the later decisions look at. The listed size, held in
 * nDimensione_, limits the download, scales the progress bar and is compared with the file
 * received. A package must pass the size check and then the signature check before it is copied or
 * installed.
 */
#include "updater/frmRicercaAggiornamenti.h"

#include "classlib/ClassePercorso.h"
#include "classlib/cInifile.h"
#include "platform/com/Fabbrica.h"
#include "platform/ftp/AccountFtp.h"
#include "platform/ftp/AttesaFtp.h"
#include "platform/ftp/QDFtp.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/PacchettoAggiornamento.h"
#include "platform/vb/MsgBox.h"
#include "updater/Installatore.h"
#include "updater/StatoAggiornamento.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using aggiornamento::StatoLibreria;

namespace {

const QString kTitolo = QStringLiteral("Aggiornamento automatico");
// The most a download of the list of versions and of a signature may bring.
constexpr qint64 kMassimoElenco = 1024 * 1024;
constexpr qint64 kMassimoFirma = 4096;

// Turns the message type of SessionProtocolMessage into a readable prefix; a type outside 0 to 3
// gets none, and the text is kept bare.
QString prefisso(int tipo) {
    switch (tipo) {
        case 0:
            return QStringLiteral("FTP_USER_COMMAND: ");
        case 1:
            return QStringLiteral("FTP_SERVER_RESPONSE: ");
        case 2:
            return QStringLiteral("FTP_SERVER_BAD_RESPONSE: ");
        case 3:
            return QStringLiteral("FTP_APPLICATION_MESSAGE: ");
        default:
            return QString();
    }
}

QLabel* etichetta(QWidget* genitore, const char* nome, const QString& testo = QString()) {
    auto* l = new QLabel(testo, genitore);
    l->setObjectName(QLatin1String(nome));
    l->setWordWrap(true);
    return l;
}

}  // namespace

frmRicercaAggiornamenti::frmRicercaAggiornamenti(QWidget* genitore) : QDialog(genitore) {
    setObjectName(QStringLiteral("frmRicerca"));
    setWindowTitle(kTitolo);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const aggiornamento::Stato& s = StatoLibreria();
    QString info = QStringLiteral("Attendere prego, <PRG> sta ricercando gli aggiornamenti ...");
    info.replace(QLatin1String("<PRG>"), s.NomeProgramma);
    // The space before the dots stays, so a beta shows "... gli aggiornamenti Beta...".
    if (s.VersioneBeta) info.replace(QLatin1String("..."), QLatin1String("Beta..."));
    etcInfo_ = etichetta(this, "etcInfo", info);
    etcServer_ = etichetta(this, "etcServer");
    etcFTP_ = etichetta(this, "etcFTP");
    barProgress_ = new QProgressBar(this);
    barProgress_->setObjectName(QStringLiteral("barProgress"));
    barProgress_->setVisible(false);
    cmdButton_ = new QPushButton(QStringLiteral("&Annulla"), this);
    cmdButton_->setObjectName(QStringLiteral("cmdButton"));
    cmdButton_->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(etcInfo_), static_cast<QWidget*>(etcServer_),
                       static_cast<QWidget*>(etcFTP_), static_cast<QWidget*>(barProgress_)})
        layout->addWidget(w);
    layout->addWidget(cmdButton_, 0, Qt::AlignRight);
    resize(420, 170);
    // The message comes before InterrompiRicerca, so the search is told to stop only once the user
    // has answered it. The title bar and Esc reach this same code through click().
    connect(cmdButton_, &QPushButton::clicked, this, [this] {
        vb::MsgBox(QStringLiteral("L'aggiornamento automatico è stato interrotto dall'utente!"),
                   vb::vbExclamation, kTitolo, this);
        InterrompiRicerca();
    });
}

// Defined here and not in the header, where ftp::QDFtp is only declared: unique_ptr needs the
// complete type to delete it.
frmRicercaAggiornamenti::~frmRicercaAggiornamenti() = default;

void frmRicercaAggiornamenti::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The search runs once, from the event loop of the modal display.
    if (avviata_) return;
    // Set before the timer is armed, so a second showing does not queue another search. The zero
    // delay lets showEvent return first; EseguiRicerca ends with hide(), which must not happen
    // inside the showing.
    avviata_ = true;
    QTimer::singleShot(0, this, [this] { EseguiRicerca(); });
}

void frmRicercaAggiornamenti::closeEvent(QCloseEvent* evento) {
    // Closing from the title bar while the search runs is a cancel.
    if (objFtp_) {
        evento->ignore();
        // A search already cancelled is not cancelled twice, which would repeat the message. While
        // the session is being closed the button is disabled and click() does nothing, but the
        // window still stays until objFtp_ is gone.
        if (!lInterrotto_) cmdButton_->click();
        return;
    }
    QDialog::closeEvent(evento);
}

// Follows the rule of closeEvent: objFtp_ exists only while a search runs, and until it is
// released the dialog may not end.
void frmRicercaAggiornamenti::reject() {
    if (objFtp_) {
        if (!lInterrotto_) cmdButton_->click();
        return;
    }
    QDialog::reject();
}

int frmRicercaAggiornamenti::attendi(quint64 operazione) {
    // The function passed in is the wait's view of the cancel, so Annulla can end a wait that is
    // still pending.
    const int stato = ftp::AttesaFtp::Attendi(objFtp_.get(), operazione, [this] { return lInterrotto_; });
    // Written anew by every wait, so the flag tells of the latest operation; a cancel counts as an
    // error even when the operation itself returned 0.
    lErrore_ = lInterrotto_ || stato != 0;
    return stato;
}

void frmRicercaAggiornamenti::EseguiRicerca() {
    aggiornamento::Stato& s = StatoLibreria();
    const int variante = s.Server;
    if (variante == 0 || variante == 1) {
        // Both variants hold the assistance account's host and folder.
        host_ = ftp::ParolaAccount(ftp::kFtpServer);
        cartella_ = ftp::ParolaAccount(ftp::kFtpCartella);
        // The two variants take turns: a search that finds 0 leaves 1 for the next, and the
        // reverse.
        s.Server = variante == 0 ? 1 : 0;
        etcServer_->setText(QStringLiteral("Server: ") + host_);
    }
    // Lets the server's name be painted before the connection starts.
    QCoreApplication::processEvents();
    // Annulla works in every step.
    cmdButton_->setEnabled(true);
    Collegati();
    if (!lErrore_) ScaricaElenco();
    if (!lErrore_) ConfrontaVersioni();
    // Disabled before the session is closed, since from here on there is nothing left to cancel.
    cmdButton_->setEnabled(false);
    // These calls also run after a failure or a cancel, and accept a null objFtp_, as when
    // Collegati stopped for missing account words. The session is ended before the connection is
    // dropped, and the object is released before hide(), so that closeEvent and reject no longer
    // hold the window.
    ChiudiSessione();
    Disconnetti();
    objFtp_.reset();
    hide();
}

void frmRicercaAggiornamenti::Collegati() {
    lErrore_ = false;
    lInterrotto_ = false;
    // Checked before objFtp_ is created, so an account that is not configured never starts a
    // connection.
    if (const QStringList mancanti = ftp::ParoleMancanti(); !mancanti.isEmpty()) {
        lErrore_ = true;
        vb::MsgBox(ftp::MessaggioNonConfigurato(mancanti), vb::vbExclamation,
                   QStringLiteral("Servizio Assistenza"), this);
        return;
    }
    objFtp_ = std::make_unique<ftp::QDFtp>();
    ftp::QDFtp* f = objFtp_.get();
    const aggiornamento::TempiLimite tempi = aggiornamento::TempiRicerca();
    f->ImpostaTempiLimite(tempi.connessione, tempi.inattivita);
    // The handlers are connected before Connect, so that its first states and messages are
    // received too. The last protocol message is kept because the download errors quote it.
    connect(f, &ftp::QDFtp::OnStateChange, this,
            [this](int stato) { etcFTP_->setText(ftp::QDFtp::TestoStato(stato)); });
    connect(f, &ftp::QDFtp::SessionProtocolMessage, this,
            [this](const QString& testo, int tipo) { cUltimoMessaggio_ = prefisso(tipo) + testo; });
    connect(f, &ftp::QDFtp::OnDataTransferProgress, this, [this](qint64 byte) {
        // While the list is being fetched nDimensione_ is still 0 and the bar is left alone. The
        // cast to int holds because ConfrontaVersioni refuses sizes above 2147483647, and qMin
        // keeps the value within the bar's range.
        if (nDimensione_ > 0) barProgress_->setValue(int(qMin(byte, nDimensione_)));
    });
    f->RemoteHost(host_);
    f->UserName(ftp::ParolaAccount(ftp::kFtpUtente));
    f->Password(ftp::ParolaAccount(ftp::kFtpPassword));
    f->SessionMode(1);
    f->ConsentiInChiaro(ftp::InChiaroConsentito());
    // A refused step, and a step that fails (a server that does not answer, a refused
    // login, a missing folder), get the connection message, except after a cancel.
    quint64 operazione = f->Connect();
    int stato = attendi(operazione);
    if (stato == 0 && !lInterrotto_) {
        // Nothing is put between the two parts, so the separator must come with the folder word:
        // "/a/" gives "/a/Update", "/a" would give "/aUpdate".
        operazione = f->SetCurrentDirectory(cartella_ + QStringLiteral("Update"));
        stato = attendi(operazione);
    }
    // An operation number of 0 means the step was refused at once, and its reason is read from
    // UltimoErrore; otherwise the reason is the description of the status returned by the wait.
    if (stato != 0 || lInterrotto_) {
        lErrore_ = true;
        if (!lInterrotto_)
            vb::MsgBox(ftp::MessaggioCollegamento(operazione == 0 ? f->UltimoErrore().descrizione
                                                                  : f->DescrizioneUltimoEsito(stato)),
                       vb::vbExclamation, QStringLiteral("Servizio Assistenza"), this);
    }
}

void frmRicercaAggiornamenti::ScaricaElenco() {
    const QString locale = aggiornamento::CartellaTemporanea() + QStringLiteral("Update.lst");
    // Removes the list of an earlier search, so that an old one cannot be read as the new one.
    QFile::remove(locale);
    // The status is not needed here: attendi has put it in lErrore_, which EseguiRicerca tests
    // before comparing versions.
    attendi(objFtp_->DownloadFile(QStringLiteral("Update.lst"), locale, true, kMassimoElenco));
}

void frmRicercaAggiornamenti::ConfrontaVersioni() {
    aggiornamento::Stato& s = StatoLibreria();
    auto ini = com::Fabbrica::Crea<classlib::cInifile>();
    if (!ini) return;
    ini->setPath(aggiornamento::CartellaTemporanea() + QStringLiteral("Update.lst"));
    ini->setSection(QStringLiteral("Versioni"));
    ini->setKey(s.NomeAggiornamento);
    const QString elencata = ini->Value().trimmed();
    // The check counts as done once the list has been fetched, even if the version is then refused
    // or the user answers no. A failed connection or list download does not get this far and
    // leaves the date as it was.
    s.UltimaVerifica = QDateTime::currentDateTime();
    aggiornamento::ScriviConfigurazione();

    // The rule of the check at start: a version it would refuse is not downloaded (a program
    // the list does not name has nothing to update).
    const std::optional<QString> testo = elencata.isEmpty() || os::VersioneAggiornamentoValida(elencata)
                                             ? aggiornamento::TestoVersione(elencata)
                                             : std::nullopt;
    if (!testo) {
        // Errore carries the failure to the caller of the window, beside the message shown to the
        // user.
        Errore = {aggiornamento::kErroreIndice, QStringLiteral("Indice non compreso nell'intervallo"),
                  QStringLiteral("QDUpdate2.cQDUpdate")};
        erroreDownload(QStringLiteral("versione dell'aggiornamento non valida: ") + elencata +
                       QStringLiteral(" (deve essere di ") + os::RegolaVersioneAggiornamento() + u')');
        return;
    }
    // This is an order of texts, character by character, not of numbers: "9" ranks above "10".
    // Both sides must therefore be written in the same form, which is why the listed version goes
    // through TestoVersione first.
    if (*testo > s.VersioneProgramma) {
        // Only the section changes; the key is still the NomeAggiornamento set above, so the same
        // name gives the version in one section and the size in the other.
        ini->setSection(QStringLiteral("Dimensioni"));
        bool ok = false;
        // A fraction is rounded: "1500.4" becomes 1500, while "0.4" becomes 0 and is refused. Text
        // that is no number leaves ok false, and the upper limit is the largest value an int
        // holds.
        const double dimensione = ini->Value().trimmed().toDouble(&ok);
        // The size is checked before anything is downloaded.
        if (!ok || !std::isfinite(dimensione) || std::nearbyint(dimensione) < 1 ||
            std::nearbyint(dimensione) > 2147483647.0) {
            erroreDownload(QStringLiteral("dimensione dell'aggiornamento non indicata nell'elenco"));
            return;
        }
        nDimensione_ = qint64(std::nearbyint(dimensione));
        const QString domanda =
            QStringLiteral("E' disponibile una versione aggiornata (") + elencata +
            (s.VersioneBeta ? QStringLiteral(" BETA") : QString()) + QStringLiteral(") di ") +
            s.NomeProgramma +
            QStringLiteral(". Si vuole eseguire adesso l'aggiornamento automatico del programma ?") +
            QStringLiteral("\r\n\r\n") +
            QStringLiteral("Selezionare SI per procedere adesso all'aggiornamento automatico di ") +
            s.NomeProgramma +
            QStringLiteral(", NO per ignorare l'operazione ed aggiornare eventualmente in seguito.");
        // lInterrotto_ is read after the answer, so a cancel wins over a yes.
        if (vb::MsgBox(domanda, vb::vbInformation | vb::vbYesNo, QStringLiteral("Rilevato aggiornamento"),
                       this) == vb::vbYes &&
            !lInterrotto_)
            ScaricaAggiornamento();
    } else if (s.lRicercaInterattiva) {
        // Shown only for an interactive search; otherwise finding nothing newer ends without a
        // message.
        vb::MsgBox(QStringLiteral("La versione in uso non necessita di aggiornamento!"), vb::vbInformation,
                   QStringLiteral("Ricerca aggiornamento"), this);
    }
}

// Fetches the package and its signature, checks them, keeps a copy and installs. Every failure
// returns early, so EseguiAggiornamento stays false unless the installer is in place.
void frmRicercaAggiornamenti::ScaricaAggiornamento() {
    aggiornamento::Stato& s = StatoLibreria();
    const QString locale = aggiornamento::CartellaTemporanea() + QStringLiteral("UPDATE.ZIP");
    const QString localeFirma = locale + QStringLiteral(".sig");
    // Both files of an earlier download go first, or an old package or signature could be taken
    // for the one just fetched.
    QFile::remove(locale);
    QFile::remove(localeFirma);
    etcInfo_->setText(QStringLiteral("Attendere prego, download aggiornamento ") + s.NomeProgramma +
                      QStringLiteral(" in corso..."));
    barProgress_->setRange(0, int(nDimensione_));
    barProgress_->setValue(0);
    barProgress_->setVisible(true);
    // With the name "Abc" the server is asked for "abcupdate.exe" and then "abcupdate.exe.sig";
    // the local names do not depend on the program.
    const QString remoto = (s.NomeAggiornamento + QStringLiteral("UPDATE.EXE")).toLower();
    // No more than the list says the package holds, and a signature's few bytes.
    int stato = attendi(objFtp_->DownloadFile(remoto, locale, true, nDimensione_));
    // The signature is requested only when the package has arrived; stato then holds the outcome
    // of the second transfer.
    if (stato == 0 && !lInterrotto_)
        stato =
            attendi(objFtp_->DownloadFile(remoto + QStringLiteral(".sig"), localeFirma, true, kMassimoFirma));
    barProgress_->setVisible(false);

    // A cancel installs nothing, whatever the transfer did meanwhile.
    if (lInterrotto_ || stato != 0 || QFileInfo(locale).size() != nDimensione_) {
        // The cause first (a transfer that failed, a package of another size than listed),
        // then the server's last word.
        const QString causa =
            stato != 0     ? objFtp_->DescrizioneUltimoEsito(stato)
            : lInterrotto_ ? QString()
                           : QStringLiteral("il pacchetto scaricato è di %1, l'elenco ne indica %2")
                                 .arg(os::TestoByte(QFileInfo(locale).size()), os::TestoByte(nDimensione_));
        // After a cancel with status 0 there is no cause of its own, and the last protocol message
        // stands alone in the text.
        erroreDownload(causa.isEmpty() ? cUltimoMessaggio_
                                       : causa + QStringLiteral("; ") + cUltimoMessaggio_);
        return;
    }
    // Must stay ahead of both the copy and the installation, so that neither ever receives a
    // package that failed the check.
    if (!os::FileFirmato(locale, localeFirma, os::ChiaveAggiornamenti())) {
        erroreDownload(os::MotivoFirmaNonVerificata());
        return;
    }
    // A copy of the checked package, with its signature, for a later update from a folder.
    const QString copie = aggiornamento::CartellaCopie();
    if (auto percorso = com::Fabbrica::Crea<classlib::ClassePercorso>()) percorso->CreaDirectory(copie);
    const QString copia = copie + s.NomeAggiornamento + QStringLiteral("Update.EXE");
    // The signature is copied only if the package was. A copy that fails does not stop the update,
    // because the installation works from the temporary files.
    if (os::CopiaFile(locale, copia)) os::CopiaFile(localeFirma, copia + QStringLiteral(".sig"));

    const aggiornamento::EsitoInstallazione esito = aggiornamento::InstallaPacchetto(locale, localeFirma);
    if (!esito.riuscita) {
        erroreDownload(esito.motivo);
        return;
    }
    s.UltimaVerifica = QDateTime::currentDateTime();
    aggiornamento::ScriviConfigurazione();
    EseguiAggiornamento = true;
}

// Only shows the message, with the cause in brackets; it sets no flag, so the callers return by
// themselves.
void frmRicercaAggiornamenti::erroreDownload(const QString& causa) {
    vb::MsgBox(QStringLiteral("Errore nell'operazione di download dell'aggiornamento\r\n(") + causa +
                   QStringLiteral(").\r\nL'aggiornamento non è stato eseguito, ritentare in seguito."),
               vb::vbCritical, kTitolo, this);
}

void frmRicercaAggiornamenti::InterrompiRicerca() {
    // The flags are set before Abort, so a wait that ends because of it already sees the cancel.
    // Between two operations there is nothing to abort, and the flags alone stop the search.
    lInterrotto_ = true;
    lErrore_ = true;
    if (objFtp_ && objFtp_->Busy()) objFtp_->Abort();
}

void frmRicercaAggiornamenti::ChiudiSessione() {
    // A session still busy is not asked to quit; Disconnetti closes its connection all the same.
    // QuitSession reports a refusal with 0, unlike the status of attendi, where 0 is success.
    if (objFtp_ && !objFtp_->Busy()) {
        if (objFtp_->QuitSession() == 0) lErrore_ = true;
    }
}

void frmRicercaAggiornamenti::Disconnetti() {
    if (objFtp_) objFtp_->CloseConnection();
}
