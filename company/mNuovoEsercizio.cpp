#include "company/mNuovoEsercizio.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/mDittaInLinea.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/db/Transazione.h"
#include "platform/os/File.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace mNuovoEsercizio {

namespace {

const QString kOrigine = QStringLiteral("Nuovo esercizio");

QString archivio(const QString& cartellaDitta, const QString& codice) {
    return cartellaDitta + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb");
}

// The first code of a new year ending on that day (the four-digit year, then with "A", "B", ...)
// whose archive is not in the company folder, or whose archive prendi takes over: *esistente is
// then that archive.
QString primoCodice(const QString& cartellaDitta, const QDate& fine,
                    const std::function<bool(const QString& codice)>& prendi = {},
                    QString* esistente = nullptr) {
    const QString anno = mCodiciAzienda::CodiceAnno(fine);
    QString codice = anno;
    for (int tentativi = 0;; ++tentativi) {
        const QString file = os::PercorsoReale(archivio(cartellaDitta, codice));
        if (file.isEmpty()) return codice;
        if (prendi && prendi(codice)) {
            if (esistente) *esistente = file;
            return codice;
        }
        codice = anno + QChar(u'A' + tentativi);
    }
}

}  // namespace

QString MessaggioCreato(const QString& codice) {
    return QStringLiteral("Esercizio ") + codice + QStringLiteral(" creato con successo!");
}

QString MessaggioNonEffettuato() {
    return QStringLiteral("Creazione esercizio NON effettuata: errore durante la creazione dei dati!");
}

Proposta ProponiDate(const QDate& fineUltimo) {
    if (!fineUltimo.isValid()) return {};
    return {fineUltimo.addDays(1), fineUltimo.addYears(1)};
}

QString CodiceNuovoEsercizio(const QString& cartellaDitta, const QDate& fine) {
    return primoCodice(cartellaDitta, fine);
}

void CopiaEsercizio(OperazioneAnnullabile& op, const QString& sorgente, const QString& destinazione,
                    const QDate& inizio, const QDate& fine,
                    const std::function<void(db::Connessione&)>& completa) {
    op.Passo(QStringLiteral("copia dell'archivio"));
    const QString provvisorio = op.Provvisorio(destinazione, QStringLiteral("nuovo"));
    mFileAzienda::EsportaArchivio(sorgente, provvisorio, QString());
    op.Passo(QStringLiteral("svuotamento"));
    {
        db::ConnessionePtr nuovo = mCatalogoAziende::ApriArchivio(provvisorio);
        {
            db::Transazione svuotamento(*nuovo);
            for (const char* tabella : {"BilancioUfficiale", "MacroDettagli", "CatalogoDocumenti"})
                nuovo->EseguiNativo(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
            nuovo->EseguiNativo(QStringLiteral("UPDATE DatiDitta SET InizioEsercizio = ?, FineEsercizio = ?"),
                                {inizio, fine});
            svuotamento.Conferma();
        }
        op.Passo(QStringLiteral("tabelle di riferimento"));
        mDatabase::AggiornaTabelleRiferimento(*nuovo);
        if (completa) {
            op.Passo(QStringLiteral("dati del nuovo esercizio"));
            db::Transazione dati(*nuovo);
            completa(*nuovo);
            dati.Conferma();
        }
        nuovo->Close();
    }
    op.Passo(QStringLiteral("archivio del nuovo esercizio"));
    op.Sposta(provvisorio, destinazione);
}

QString Crea(const QDate& inizio, const QDate& fine, const QString& titolo) {
    auto rifiuta = [&](const QString& testo) {
        vb::MsgBox(testo, vb::vbCritical, titolo);
        return QString();
    };
    const QString codiceDitta = mDittaInLinea::CodiceDittaInLinea;
    if (codiceDitta.isEmpty()) return rifiuta(QStringLiteral("Nessuna ditta in linea!"));
    if (!inizio.isValid() || !fine.isValid())
        return rifiuta(QStringLiteral("Indicare la data di inizio e la data di fine dell'esercizio!"));
    if (inizio > fine)
        return rifiuta(QStringLiteral("La data inizio non può essere superiore alla data fine!"));
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codiceDitta + u'/';

    QList<mCatalogoAziende::Esercizio> esercizi;
    std::optional<mCatalogoAziende::Esercizio> ultimo;
    db::ConnessionePtr generale;
    try {
        generale = mCatalogoAziende::ApriDatiGenerali(cartella);
        esercizi = mCatalogoAziende::Esercizi(*generale);
        ultimo = mCatalogoAziende::UltimoEsercizio(*generale);
    } catch (const vb::Errore& e) {
        return rifiuta(MessaggioConCausa(MessaggioNonEffettuato(), e));
    }
    if (!ultimo)
        return rifiuta(
            QStringLiteral("Creazione esercizio NON effettuata: l'azienda non ha alcun esercizio da "
                           "cui copiare i dati!"));
    const QString sorgente = os::PercorsoReale(archivio(cartella, ultimo->codice));
    if (sorgente.isEmpty())
        return rifiuta(QStringLiteral("Creazione esercizio NON effettuata: archivio dell'esercizio ") +
                       ultimo->codice + QStringLiteral(" non trovato!"));
    // An archive in place of the new code whose year is not in the list is what a creation
    // stopped by a kill left (the file renamed into place, the row never written): the new
    // year takes its code, and the leftover goes once the new year is confirmed.
    QString interrotto;
    const QString codice = primoCodice(
        cartella, fine,
        [&](const QString& c) {
            return std::none_of(esercizi.begin(), esercizi.end(), [&](const auto& e) {
                return e.codice.trimmed().compare(c, Qt::CaseInsensitive) == 0;
            });
        },
        &interrotto);
    const bool ok = EseguiTuttoONiente(
        titolo, [](const vb::Errore& e) { return MessaggioConCausa(MessaggioNonEffettuato(), e); },
        [&](OperazioneAnnullabile& op) {
            op.ChiudiDitta();
            if (!interrotto.isEmpty()) {
                const QString accanto = op.Provvisorio(interrotto, QStringLiteral("interrotto"));
                op.Sposta(interrotto, accanto);
                op.AllaConferma([accanto] { mFileAzienda::RimuoviAlbero(accanto); });
            }
            CopiaEsercizio(op, sorgente, archivio(cartella, codice), inizio, fine);
            op.Passo(QStringLiteral("elenco esercizi"));
            op.Transazione(generale);
            mCatalogoAziende::AggiungiEsercizio(*generale, {codice, inizio, fine});
            op.Passo(QStringLiteral("esercizio in linea"));
            // Opening the new year makes its documents folder and its first automatic copy.
            op.Nuovo(cartella + QStringLiteral("Documenti") + codice);
            op.Nuovo(cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".bak"));
            op.MettiInLinea(codiceDitta, codice);
            op.Passo(QStringLiteral("conferma"));
        });
    return ok ? codice : QString();
}

}  // namespace mNuovoEsercizio
