/*
 * Checks the data typed for a new company, builds its folder with a general archive and a first
 * year archive, and enters it in the catalogue. Crea refuses bad data with a message, then runs
 * everything else inside EseguiTuttoONiente, where a step fails by throwing vb::Errore.
 * CostruisciAzienda does the work on disk and takes the content of the year archive as a callback,
 * so that another source of data can reuse it. The OperazioneAnnullabile passed along carries the
 * temporary folder, the rename, the catalogue transaction and the change of company in line.
 */
#include "company/mNuovaAzienda.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/mStruttureMDB.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/db/Transazione.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>

namespace mNuovaAzienda {

namespace {

const QString kOrigine = QStringLiteral("Nuova azienda");

// Codes are appended to this text directly, so the entry has to end with a separator. It can be
// empty, and both users test for that before relying on it.
QString cartellaDitte() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
}

}  // namespace

QString MessaggioSiglaEsistente() {
    return QStringLiteral("Sigla azienda già esistente!");
}

QString MessaggioCreata(const DatiAzienda& d) {
    return QStringLiteral("Azienda ") + d.codice + QStringLiteral(" - ") + d.ragioneSociale +
           QStringLiteral(" creata con successo!");
}

QString MessaggioNonEffettuata() {
    return QStringLiteral("Creazione azienda NON effettuata: errore durante la creazione dei dati!");
}

bool CodiceEsistente(const QString& codice) {
    const QString ditte = cartellaDitte();
    // An empty code would look up the companies folder itself and be reported as existing.
    return !codice.isEmpty() && !ditte.isEmpty() && !os::PercorsoReale(ditte + codice).isEmpty();
}

// The first failing check decides the message. The code's form is tested before the disk is
// searched for it.
QString Controlla(const DatiAzienda& d) {
    if (!mCodiciAzienda::CodiceDigitato(d.codice))
        return QStringLiteral("La sigla azienda deve avere da 1 a 10 caratteri tra lettere A-Z e cifre 0-9!");
    if (CodiceEsistente(d.codice)) return MessaggioSiglaEsistente();
    if (d.ragioneSociale.trimmed().isEmpty())
        return QStringLiteral("Indicare la denominazione dell'azienda!");
    // The length is taken on the name as typed, outer spaces included, because that is the text
    // stored; trimming serves only the test for an empty name.
    if (d.ragioneSociale.size() > 60)
        return QStringLiteral("La denominazione non può superare 60 caratteri!");
    if (!d.inizio.isValid() || !d.fine.isValid())
        return QStringLiteral("Indicare la data di inizio e la data di fine dell'esercizio!");
    // Equal dates pass, so a year of a single day is accepted.
    if (d.inizio > d.fine) return QStringLiteral("La data inizio non può essere superiore alla data fine!");
    return {};
}

// Failures leave as exceptions and nothing is cleaned up here, so the caller must run this within
// the work that owns op.
QString CostruisciAzienda(OperazioneAnnullabile& op, const QString& codice,
                          const mCatalogoAziende::Esercizio& esercizio,
                          const std::function<void(db::Connessione&)>& datiEsercizio) {
    const QString ditte = cartellaDitte();
    if (ditte.isEmpty() || !QFileInfo(ditte).isDir())
        throw vb::Errore(76, QStringLiteral("Cartella delle aziende non trovata: '") + ditte + u'\'',
                         kOrigine);
    op.Passo(QStringLiteral("cartella provvisoria"));
    const QString provvisoria =
        op.NuovaCartella(mFileAzienda::NomeProvvisorio(ditte + codice, NomiDiLavoro::Provvisorio::Nuova)) +
        u'/';
    // The final "/" is cut first because fileName() of a path ending in "/" is empty.
    const QString nome = QFileInfo(provvisoria.chopped(1)).fileName();

    // The builders work in the folder-table entry 7 they set: the temporary folder.
    op.Passo(QStringLiteral("archivio generale"));
    if (!mStruttureMDB::CreaArchivioDatiGenerali(nome, QStringLiteral("DatiGenerali"), true, false))
        throw vb::Errore(3343, QStringLiteral("Impossibile creare l'archivio 'DatiGenerali'."), kOrigine);
    op.Passo(QStringLiteral("archivio esercizio"));
    // The folder name is not passed here, unlike in the call above, so the order of the two calls
    // matters.
    if (!mStruttureMDB::CreaArchivioEsercizio(esercizio.codice, QStringLiteral("Esercizio"), true, false,
                                              true))
        throw vb::Errore(
            3343, QStringLiteral("Impossibile creare l'archivio 'Esercizio") + esercizio.codice + u'\'',
            kOrigine);

    op.Passo(QStringLiteral("dati dell'esercizio"));
    {
        db::ConnessionePtr anno = mCatalogoAziende::ApriArchivio(provvisoria + QStringLiteral("Esercizio") +
                                                                 esercizio.codice + QStringLiteral(".mdb"));
        // Done before the callback, which therefore finds the reference tables already up to date.
        mDatabase::AggiornaTabelleRiferimento(*anno);
        db::Transazione transazione(*anno);
        // If the callback throws, Conferma is not reached and the folder never gets its final
        // name.
        datiEsercizio(*anno);
        transazione.Conferma();
        anno->Close();
    }
    op.Passo(QStringLiteral("elenco esercizi"));
    {
        db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(provvisoria);
        mCatalogoAziende::AggiungiEsercizio(*generale, esercizio);
        generale->Close();
    }
    op.Passo(QStringLiteral("cartella dell'azienda"));
    const QString finale = ditte + codice;
    // Both archives have been closed by now, and the folder gets its final name only with its
    // content complete.
    op.Sposta(provvisoria, finale);
    return finale + u'/';
}

bool Crea(const DatiAzienda& d, const QString& titolo) {
    const QString problema = Controlla(d);
    if (!problema.isEmpty()) {
        vb::MsgBox(problema, vb::vbCritical, titolo);
        return false;
    }
    // The code comes from the end date: a year from 01/07/2010 to 30/06/2011 is coded 2011. No
    // suffix is needed, as the folder is new.
    const mCatalogoAziende::Esercizio esercizio{mCodiciAzienda::CodiceAnno(d.fine), d.inizio, d.fine};
    return EseguiTuttoONiente(
        titolo, [](const vb::Errore& e) { return MessaggioConCausa(MessaggioNonEffettuata(), e); },
        [&](OperazioneAnnullabile& op) {
            CostruisciAzienda(op, d.codice, esercizio, [&](db::Connessione& anno) {
                anno.EseguiNativo(QStringLiteral("INSERT INTO DatiDitta (RagioneSociale, InizioEsercizio, "
                                                 "FineEsercizio) VALUES (?, ?, ?)"),
                                  {d.ragioneSociale, d.inizio, d.fine});
            });
            op.Passo(QStringLiteral("catalogo"));
            db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
            // There is no commit in this function: the transaction is handed to op, so the
            // catalogue row stands or falls with the later steps.
            op.Transazione(studio);
            mCatalogoAziende::AggiungiAzienda(*studio, d.codice, d.ragioneSociale);
            if (d.mettiInLinea) {
                op.Passo(QStringLiteral("azienda in linea"));
                op.MettiInLinea(d.codice, esercizio.codice);
            }
            op.Passo(QStringLiteral("conferma"));
        });
}

}  // namespace mNuovaAzienda
