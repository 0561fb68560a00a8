#include "company/mNuovoEsercizio.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/mDittaInLinea.h"
#include "company/DiarioOperazione.h"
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
#include <memory>

namespace mNuovoEsercizio {

namespace {

const QString kOrigine = QStringLiteral("Nuovo esercizio");

QString archivio(const QString& cartellaDitta, const QString& codice) {
    return cartellaDitta + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb");
}

// The first code of a new year ending on that day (the four-digit year, then with "A", "B", ...)
// whose archive is not in the company folder. occupati: the codes passed over, in order.
QString primoCodice(const QString& cartellaDitta, const QDate& fine, QStringList* occupati = nullptr) {
    const QString anno = mCodiciAzienda::CodiceAnno(fine);
    QString codice = anno;
    for (int tentativi = 0;; ++tentativi) {
        if (os::PercorsoReale(archivio(cartellaDitta, codice)).isEmpty()) return codice;
        if (occupati) *occupati << codice;
        codice = anno + QChar(u'A' + tentativi);
    }
}

// The files the first opening of a year makes beside its archive: its documents folder, the
// daily compaction's copy with its flag and its temporary copy.
QStringList fileDellApertura(const QString& cartella, const QString& codice) {
    const QString base = cartella + QStringLiteral("Esercizio") + codice;
    return {cartella + QStringLiteral("Documenti") + codice, base + QStringLiteral(".bak"),
            base + QStringLiteral(".Flag"), base + QStringLiteral(".bak.tmp~"),
            base + QStringLiteral(".bak.tmp~-journal")};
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
                    const std::function<void(db::Connessione&)>& completa, DiarioOperazione* diario) {
    op.Passo(QStringLiteral("copia dell'archivio"));
    const QString provvisorio = op.Provvisorio(destinazione, NomiDiLavoro::Provvisorio::Nuovo);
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
    // The journal's undo removes the archive from its place: the start undoes the year whole.
    if (diario) diario->Nuovo(destinazione);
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
    // An archive in place of the code whose year is not in the list (left by an earlier version's
    // creation stopped by a kill, or copied there by hand) is never replaced: the user is told,
    // and the year takes the next free code only when the user agrees.
    QStringList occupati;
    const QString codice = primoCodice(cartella, fine, &occupati);
    for (const QString& c : std::as_const(occupati)) {
        const bool elencato = std::any_of(esercizi.begin(), esercizi.end(), [&](const auto& e) {
            return e.codice.trimmed().compare(c, Qt::CaseInsensitive) == 0;
        });
        if (elencato) continue;
        if (vb::MsgBox(
                QStringLiteral("Nella cartella dell'azienda %1 c'è già l'archivio '%2', ma l'esercizio %3 "
                               "non è nell'elenco degli esercizi: può essere rimasto da una creazione "
                               "interrotta o esservi stato copiato, e può contenere dati. L'archivio non "
                               "viene sostituito.\n\nCreare il nuovo esercizio con il codice %4?")
                    .arg(codiceDitta, os::PercorsoReale(archivio(cartella, c)), c, codice),
                vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, titolo) != vb::vbYes)
            return QString();
        break;
    }
    const bool ok = EseguiTuttoONiente(
        titolo, [](const vb::Errore& e) { return MessaggioConCausa(MessaggioNonEffettuato(), e); },
        [&](OperazioneAnnullabile& op) {
            op.ChiudiDitta();
            // The journal claims the year's code: the archive and its row are made all or
            // nothing, also across a kill (RipresaLavori).
            op.Passo(QStringLiteral("diario"));
            const auto diario =
                op.Diario(NomiDiLavoro::DiarioDi(
                              cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb"),
                              NomiDiLavoro::Diario::Creazione),
                          NomiDiLavoro::Diario::Creazione, {QStringLiteral("esercizio=") + codice},
                          OperazioneAnnullabile::FineDiario::Completa);
            if (const auto altro = mDittaInLinea::LavoroSullaDitta(codiceDitta, codice, diario->Percorso()))
                throw vb::Errore(70,
                                 QStringLiteral("L'esercizio ") + codice +
                                     QStringLiteral(" non può essere creato ora: ") + altro->Descrizione(),
                                 kOrigine);
            CopiaEsercizio(op, sorgente, archivio(cartella, codice), inizio, fine, {}, diario.get());
            op.Passo(QStringLiteral("elenco esercizi"));
            op.Transazione(generale);
            mCatalogoAziende::AggiungiEsercizio(*generale, {codice, inizio, fine});
            op.Passo(QStringLiteral("esercizio in linea"));
            // Opening the new year makes its documents folder, its first automatic copy and, on
            // the way, the compaction's flag and temporary copy: gone with the year on undo.
            const QStringList apertura = fileDellApertura(cartella, codice);
            diario->Nuovo(apertura);
            for (const QString& f : apertura) op.Nuovo(f);
            op.MettiInLinea(codiceDitta, codice);
            op.Passo(QStringLiteral("conferma"));
        });
    return ok ? codice : QString();
}

}  // namespace mNuovoEsercizio
