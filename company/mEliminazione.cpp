#include "company/mEliminazione.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/os/File.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"

#include <QtDebug>

namespace mEliminazione {

namespace {

const QString kOrigine = QStringLiteral("Gestione aziende");

// Moves the path to its ".BAK" name; an older ".BAK" (in any case) is put aside first and
// removed once the work is confirmed.
void SpostaInBak(OperazioneAnnullabile& op, const QString& percorso) {
    const QString bak = percorso + QStringLiteral(".BAK");
    const QString vecchio = os::PercorsoReale(bak);
    if (!vecchio.isEmpty()) {
        op.Passo(QStringLiteral("copia eliminata precedente"));
        const QString accanto = op.Provvisorio(vecchio, QStringLiteral("vecchia"));
        op.Sposta(vecchio, accanto);
        op.AllaConferma([accanto] {
            if (!mFileAzienda::RimuoviAlbero(accanto))
                throw vb::Errore(
                    75, QStringLiteral("Impossibile rimuovere la copia eliminata '") + accanto + u'\'');
        });
    }
    op.Passo(QStringLiteral("spostamento in .BAK"));
    op.Sposta(percorso, bak);
}

}  // namespace

QString MessaggioEsercizioInLinea() {
    return QStringLiteral("Impossibile eliminare l'esercizio in linea!");
}

bool EliminaAzienda(const QString& codiceArg, const QString& descrizione, const QString& titolo) {
    const QString codice = codiceArg.trimmed();
    const auto messaggio = [&](const vb::Errore& e) {
        return QStringLiteral("Errore durante l'eliminazione dell'azienda \n") + codice +
               QStringLiteral(" - ") + descrizione + QStringLiteral("\n(") + QString::number(e.Number()) +
               u' ' + e.Description() + QStringLiteral("): l'operazione è stata annullata!");
    };
    if (!mCodiciAzienda::NomeSingolo(codice)) {
        vb::MsgBox(messaggio(vb::Errore(5, mCodiciAzienda::MessaggioCodiceNonValido(codice))), vb::vbCritical,
                   titolo);
        return false;
    }
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    const bool ok = EseguiTuttoONiente(titolo, messaggio, [&](OperazioneAnnullabile& op) {
        if (mDittaInLinea::CodiceDittaInLinea.trimmed().compare(codice, Qt::CaseInsensitive) == 0)
            op.ChiudiDitta(true);
        const QString cartella = os::PercorsoReale(ditte + codice);
        if (cartella.isEmpty())
            throw vb::Errore(76,
                             QStringLiteral("Cartella dell'azienda non trovata: '") + ditte + codice + u'\'',
                             kOrigine);
        // A company another workstation has in line is not taken away under it.
        if (const auto altrove = mDittaInLinea::RifiutoInLineaAltrove(cartella + u'/', codice, titolo))
            throw vb::Errore(70, *altrove + QStringLiteral(": chiuderla anche là prima di eliminarla"),
                             kOrigine);
        SpostaInBak(op, cartella);
        op.Passo(QStringLiteral("catalogo"));
        db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        op.Transazione(studio);
        mCatalogoAziende::TogliAzienda(*studio, codice);
        op.Passo(QStringLiteral("conferma"));
    });
    if (ok)
        vb::MsgBox(QStringLiteral("Azienda ") + codice + QStringLiteral(" - ") + descrizione +
                       QStringLiteral(" eliminata con successo!"),
                   vb::vbInformation, titolo);
    return ok;
}

bool EliminaEsercizio(const QString& codice, const QString& titolo) {
    const auto nonEffettuata = [](const vb::Errore& e) {
        return MessaggioConCausa(
            QStringLiteral("Eliminazione esercizio NON effettuata: errore durante l'eliminazione dati!"), e);
    };
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        vb::MsgBox(QStringLiteral("Nessuna ditta in linea!"), vb::vbCritical, titolo);
        return false;
    }
    if (codice.compare(mDittaInLinea::EsercizioInLinea.trimmed(), Qt::CaseInsensitive) == 0) {
        vb::MsgBox(MessaggioEsercizioInLinea(), vb::vbExclamation, titolo);
        return false;
    }
    if (!mCodiciAzienda::NomeSingolo(codice)) {
        vb::MsgBox(nonEffettuata(vb::Errore(5, mCodiciAzienda::MessaggioCodiceNonValido(codice))),
                   vb::vbInformation, titolo);
        return false;
    }
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    const bool ok = EseguiTuttoONiente(
        titolo, nonEffettuata,
        [&](OperazioneAnnullabile& op) {
            // The documents folder first: the archive goes only when its documents are kept.
            const QString documenti = os::PercorsoReale(cartella + QStringLiteral("Documenti") + codice);
            if (!documenti.isEmpty()) SpostaInBak(op, documenti);
            const QString archivio =
                os::PercorsoReale(cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb"));
            if (!archivio.isEmpty()) {
                op.Passo(QStringLiteral("archivio dell'esercizio"));
                const QString accanto = op.Provvisorio(archivio, QStringLiteral("eliminato"));
                op.Sposta(archivio, accanto);
                op.AllaConferma([accanto] {
                    if (!mFileAzienda::RimuoviAlbero(accanto))
                        throw vb::Errore(75, QStringLiteral("Impossibile rimuovere '") + accanto + u'\'');
                });
            }
            op.Passo(QStringLiteral("elenco esercizi"));
            const QString nome = QStringLiteral("dbDatiGenerali");
            db::ConnessionePtr generale = qdGestioneTabelle::EsisteConnessione(nome)
                                              ? qdGestioneTabelle::Connessione(nome)
                                              : mCatalogoAziende::ApriDatiGenerali(cartella);
            op.Transazione(generale);
            mCatalogoAziende::TogliEsercizio(*generale, codice);
            op.Passo(QStringLiteral("conferma"));
        },
        vb::vbInformation);
    if (ok)
        vb::MsgBox(QStringLiteral("Esercizio ") + codice + QStringLiteral(" eliminato con successo!"),
                   vb::vbInformation, titolo);
    return ok;
}

}  // namespace mEliminazione
