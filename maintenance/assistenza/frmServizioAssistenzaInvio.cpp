// The send of a request: the request text, the archives of one company by the backup, the
// package, its transfer, and only after a transfer that went through the log row.
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "archive/qdVersioni.h"
#include "classlib/ClassePercorso.h"
#include "maintenance/assistenza/ProtocolloAssistenza.h"
#include "maintenance/assistenza/RicezioneAssistenza.h"
#include "maintenance/assistenza/RichiestaAssistenza.h"
#include "maintenance/assistenza/SessioneAssistenza.h"
#include "maintenance/assistenza/frmServizioAssistenza.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <climits>

namespace {

const QString kTitolo = QStringLiteral("Servizio assistenza");
const QString kTitoloServizio = QStringLiteral("Servizio Assistenza");
// The log's subject holds 50 characters: a longer one ("RE: " and a subject of 50) is cut
// there, whole in the request file.
constexpr int kLunghezzaOggetto = 50;

// The work folder of the assistance request, in the private temporary folder: its own, which
// no other work of the program empties (the restore works beside the data folder).
QString cartellaAssistenza() {
    return os::CartellaTemporanea() + QStringLiteral("QDtmp");
}

QString archiviAssistenza() {
    return cartellaAssistenza() + QStringLiteral("/Corvane.QDB");
}

}  // namespace

void frmServizioAssistenza::PreparaArchiviAssistenza() {
    lswElenco->clear();
    lswElenco->setColumnCount(3);
    lswElenco->setHeaderLabels({QString(), QStringLiteral("Codice"), QStringLiteral("Descrizione azienda")});
    auto* riga = new QTreeWidgetItem(lswElenco, {QString(), txtCodice->text(), etcDescrizione->text()});
    riga->setCheckState(0, Qt::Checked);
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kLavoro, cartellaAssistenza());
    const QString lavoro = cartellaAssistenza();
    vb::IgnoraErrori("a work folder left from before may not be there",
                     [&] { QDir(lavoro).removeRecursively(); });
    if (auto percorso = com::Fabbrica::Crea<classlib::ClassePercorso>()) percorso->CreaDirectory(lavoro);
    QList<CopiaSicurezza::RigaAzienda> elenco;
    for (int i = 0; i < lswElenco->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* r = lswElenco->topLevelItem(i);
        elenco.append({r->checkState(0) == Qt::Checked, r->text(1), r->text(2)});
    }
    // Its result is not looked at: the send decides by the archives file.
    CopiaSicurezza::EseguiCopiaSicurezza(QStringLiteral("Servizio Assistenza"), lavoro, QString(),
                                         chkAzienda->isChecked(), chkDocumenti->isChecked(), elenco, nullptr);
}

void frmServizioAssistenza::inizioInvio() {
    for (QWidget* w : std::initializer_list<QWidget*>{txtUtente, txtMittente, txtProblema, txtOggetto,
                                                      chkInviaArchivi, txtCodice})
        w->setEnabled(false);
    qdExplorerBar1->ButtonOK()->hide();
    qdExplorerBar1->ButtonANNULLA()->hide();
    cmdButton[0]->show();
    cmdButton[0]->raise();
}

void frmServizioAssistenza::fineInvioFallito() {
    cProtocollo.clear();
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtUtente, txtMittente, txtProblema, chkInviaArchivi, txtCodice})
        w->setEnabled(true);
    // A reply's subject stays as the practice gave it.
    txtOggetto->setEnabled(cProtocolloPratica.isEmpty());
    txtCodice->setEnabled(chkInviaArchivi->isChecked());
    corProgress->hide();
    qdExplorerBar1->ButtonOK()->show();
    qdExplorerBar1->ButtonANNULLA()->show();
    cmdButton[0]->hide();
}

// The log row of a request that went through, with its practice opened again, in one
// transaction; false (after a message) when the log cannot take it.
bool frmServizioAssistenza::registraRichiesta(bool allegati) {
    using namespace qdGestioneTabelle;
    const QString connessione = RicezioneAssistenza::kConnessione,
                  recordset = RicezioneAssistenza::kRecordset;
    bool crea = false;
    const bool aperta = EsisteConnessione(connessione);
    try {
        if (!aperta && !ApriDatabase(TabellaPercorsi::kSupporto, QStringLiteral("Supporto"), connessione,
                                     QString(), &crea))
            throw ErroreApertura();
        const auto chiudi = qScopeGuard([&] {
            vb::IgnoraErrori("the recordset may not have opened", [&] {
                if (EsisteRecordset(recordset)) ChiudiRecordset(recordset);
            });
            if (!aperta)
                vb::IgnoraErrori("closing what is open", [&] { ChiudiDatabase(connessione, false); });
        });
        EseguiInTransazione(connessione, [&] {
            ApriRecordsetLegato(connessione, QStringLiteral("SELECT * FROM ServizioAssistenza"), {},
                                db::adOpenDynamic, db::adLockOptimistic, recordset);
            db::Recordset& rs = Recordset(recordset);
            const QDateTime adesso = QDateTime::currentDateTime();
            rs.AddNew();
            rs.SetValue(QStringLiteral("Programma"), vb::Variante("Corvane"));
            rs.SetValue(QStringLiteral("Utente"), vb::Variante(txtUtente->text()));
            rs.SetValue(QStringLiteral("DataOra"), vb::Variante(adesso));
            rs.SetValue(QStringLiteral("Protocollo"), vb::Variante(cProtocollo));
            rs.SetValue(QStringLiteral("Oggetto"), vb::Variante(txtOggetto->text().left(kLunghezzaOggetto)));
            rs.SetValue(QStringLiteral("Descrizione"), vb::Variante(txtProblema->toPlainText()));
            rs.SetValue(QStringLiteral("Allegati"), vb::Variante(allegati));
            rs.SetValue(QStringLiteral("Tipo"), vb::Variante("I"));
            rs.SetValue(QStringLiteral("Stato"), vb::Variante("A"));
            rs.SetValue(QStringLiteral("DataUltimoMsg"), vb::Variante(adesso));
            rs.Update();
            ChiudiRecordset(recordset);
            RicezioneAssistenza::AggiornaStatoPratica(cProtocollo, QStringLiteral("A"));
        });
    } catch (const vb::Errore& e) {
        vb::MsgBox(
            QStringLiteral("La richiesta al Servizio Assistenza è stata inviata, ma non è stato possibile "
                           "registrarla nella cronologia: %1")
                .arg(e.Description()),
            vb::vbExclamation, kTitolo, this);
        return false;
    }
    return true;
}

void frmServizioAssistenza::SchedaConferma(ArrayCampi&, long&, bool&) {
    if (occupata_) return;
    occupata_ = true;
    const auto fine = qScopeGuard([this] { dopoPasso(); });
    // A confirmation without a protocol (a retry after a failed send) takes the practice's
    // back, or a new one: never an empty protocol, never another request's.
    if (cProtocollo.isEmpty())
        cProtocollo =
            cProtocolloPratica.isEmpty() ? ProtocolloAssistenza::NuovoProtocollo() : cProtocolloPratica;

    // 1. Archives go with the request: the company in line is closed, its name kept.
    const bool chiusa = chkInviaArchivi->isChecked();
    if (chiusa) mDittaInLinea::ChiudiDitta(false);
    const auto riapri = qScopeGuard([chiusa] {
        if (chiusa) mDittaInLinea::ApriDitta(true);
    });
    posizionaProgresso();
    corProgress->show();
    corProgress->raise();
    const bool prova = chkProva->isChecked();
    if (prova && !ProtocolloAssistenza::DiProva(cProtocollo)) cProtocollo += QStringLiteral("PROVA");
    etcUserInfo->setText(QStringLiteral("Preparazione richiesta assistenza in corso..."));
    inizioInvio();

    // 6-7. The request text, in the company's folder (the temporary folder with none in line).
    const QString temporanea = os::CartellaTemporanea();
    QString cartellaRichiesta = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty() || cartellaRichiesta.isEmpty())
        cartellaRichiesta = temporanea;
    const QString richiesta = cartellaRichiesta + RichiestaAssistenza::kNomeFile;
    const QString pacchetto = temporanea + QStringLiteral("Corvane.QDB");
    QFile::remove(richiesta);
    QFile::remove(pacchetto);
    QString errore;
    if (temporanea.isEmpty() ||
        !RichiestaAssistenza::Scrivi(richiesta, txtOggetto->text(),
                                     prova ? RichiestaAssistenza::kTestoProva : txtProblema->toPlainText(),
                                     &errore)) {
        vb::MsgBox(QStringLiteral("Impossibile scrivere la richiesta al Servizio Assistenza \"%1\": %2")
                       .arg(richiesta, errore),
                   vb::vbExclamation, kTitolo, this);
        qdExplorerBar1->ContinuaSuConferma = true;
        fineInvioFallito();
        return;
    }

    // 8. The archives by the backup; without the archives file the request goes alone.
    if (chkInviaArchivi->isChecked()) {
        PreparaArchiviAssistenza();
        if (!QFileInfo(archiviAssistenza()).isFile()) chkInviaArchivi->setChecked(false);
    }

    // 9-11. The package.
    bool pronto = false;
    {
        ArchivioCompresso a;
        a.setApplicazione(QStringLiteral("Corvane"));
        a.setDescrizioneApplicazione(QStringLiteral("Corvane e nota integrativa"));
        a.setTitoloArchivio(txtMittente->text() + QStringLiteral(" (") + txtUtente->text() + u')');
        a.setVersioneDati(qdVersioni::VersioneProgramma());
        a.setCartellaLavoro(temporanea);
        a.setNoteArchivio(txtOggetto->text());
        a.Prepara(0);
        pronto = a.AggiungiFile(richiesta, QStringLiteral("Motivo richiesta"));
        if (pronto && chkInviaArchivi->isChecked())
            pronto = a.AggiungiFile(archiviAssistenza(), QStringLiteral("Archivi assistenza"));
        etcUserInfo->setText(QStringLiteral("Attendere prego, compressione archivi..."));
        pronto = pronto && a.CreaArchivio();
        if (!pronto)
            vb::MsgBox(QStringLiteral("Impossibile preparare la richiesta al Servizio Assistenza: %1")
                           .arg(a.Errore()),
                       vb::vbExclamation, kTitolo, this);
    }
    if (!pronto) {
        QFile::remove(pacchetto);
        qdExplorerBar1->ContinuaSuConferma = true;
        fineInvioFallito();
        return;
    }
    const bool allegati = chkInviaArchivi->isChecked();
    sessione_ = std::make_unique<SessioneAssistenza>(
        SessioneAssistenza::Vista{etcUserInfo, etcFTPInfo, barProgress, cmdButton[0]});
    sessione_->ImpostaFine([this] { return chiusuraRichiesta(); });
    sessione_->cProtocollo = cProtocollo;
    sessione_->nDimensioneTrasferimento = QFileInfo(pacchetto).size();
    barProgress->setMinimum(0);
    barProgress->setMaximum(int(qMin<qint64>(sessione_->nDimensioneTrasferimento + 5000, INT_MAX)));
    barProgress->setValue(0);
    barProgress->setProperty("Tag", QStringLiteral("2000"));
    barProgress->show();

    // 12. The transfer.
    sessione_->ConnettiServizio(prova ? QStringLiteral("RICEZIONE") : QStringLiteral("INVIO"));
    const bool connesso = !sessione_->lFtpErrore;
    sessione_->InviaPacchetto(pacchetto);
    const bool errore_ = sessione_->lFtpErrore, annullato = sessione_->lFtpAnnullato;
    const QString causa = sessione_->CausaErrore();
    sessione_->DisconnettiServizio();
    sessione_->ChiudiFtp();

    // 13-14.
    barProgress->hide();
    etcUserInfo->clear();
    etcFTPInfo->clear();
    QFile::remove(pacchetto);
    sessione_.reset();
    qdExplorerBar1->ContinuaSuConferma = errore_ || annullato;

    if (!errore_ && !annullato) {
        // 15. Sent: the request text goes, the log gets its row.
        QFile::remove(richiesta);
        if (registraRichiesta(allegati))
            vb::MsgBox(QStringLiteral("La richiesta al Servizio Assistenza è stata inviata con successo!"),
                       vb::vbInformation, kTitolo, this);
        return;
    }
    // 16. Failed or interrupted: no row, the request text stays, the card comes back.
    if (connesso && !annullato && !chiudere_)
        vb::MsgBox(
            QStringLiteral("L'invio al Servizio Assistenza non è riuscito (%1): la richiesta non è stata "
                           "inviata, ritentare.")
                .arg(causa),
            vb::vbExclamation, kTitoloServizio, this);
    fineInvioFallito();
}
