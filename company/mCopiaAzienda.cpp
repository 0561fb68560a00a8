/*
 * Duplicates the company in line by running a fixed series of steps inside EseguiTuttoONiente.
 * Controlla refuses bad input before anything is touched; then Copia closes the company, copies
 * its folder, renames the copy and adds the catalogue row. The order matters: the catalogue must
 * not name a folder that is not yet in place.
 */
#include "company/mCopiaAzienda.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "company/mNuovaAzienda.h"
#include "platform/os/File.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>

namespace mCopiaAzienda {

QString MessaggioCopiata() {
    return QStringLiteral("Azienda duplicata con successo!");
}

QString MessaggioNonEffettuata() {
    return QStringLiteral("Duplicazione azienda NON effettuata: errore durante la duplicazione dati!");
}

QString DescrizioneCopia(const QString& descrizione) {
    // The prefix takes 9 of the 60 characters, so a name longer than 51 loses its end.
    return (QStringLiteral("Copia di ") + descrizione).left(60);
}

QString Controlla(const QString& nuovoCodice) {
    if (mDittaInLinea::CodiceDittaInLinea.isEmpty()) return QStringLiteral("Nessuna ditta in linea!");
    // The shape is checked before the existence, so the lookup below receives nothing but 1 to 10
    // plain letters and digits.
    if (!mCodiciAzienda::CodiceDigitato(nuovoCodice))
        return QStringLiteral("La sigla azienda deve avere da 1 a 10 caratteri tra lettere A-Z e cifre 0-9!");
    if (mNuovaAzienda::CodiceEsistente(nuovoCodice)) return mNuovaAzienda::MessaggioSiglaEsistente();
    return {};
}

bool Copia(const QString& nuovoCodice, const QString& titolo) {
    const QString problema = Controlla(nuovoCodice);
    if (!problema.isEmpty()) {
        vb::MsgBox(problema, vb::vbCritical, titolo);
        return false;
    }
    // Copied into a local before the company is closed, so the later steps do not depend on what
    // closing does to the shared code.
    const QString codice = mDittaInLinea::CodiceDittaInLinea;
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    return EseguiTuttoONiente(
        titolo, [](const vb::Errore& e) { return MessaggioConCausa(MessaggioNonEffettuata(), e); },
        [&](OperazioneAnnullabile& op) {
            op.ChiudiDitta(false, true);
            // The path as it is on disk; empty when there is no such entry. The code in line may
            // differ from the folder's name in case.
            const QString sorgente = os::PercorsoReale(ditte + codice);
            if (sorgente.isEmpty() || !QFileInfo(sorgente).isDir())
                throw vb::Errore(
                    76, QStringLiteral("Cartella dell'azienda non trovata: '") + ditte + codice + u'\'');
            op.Passo(QStringLiteral("nome dell'azienda"));
            db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
            // The name in line stands in when the catalogue has no description for the code.
            const QString nome = mCatalogoAziende::DescrizioneAzienda(*studio, codice)
                                     .value_or(mDittaInLinea::RagioneSocialeInLinea);
            const QString provvisoria = op.Provvisorio(ditte + nuovoCodice, NomiDiLavoro::Provvisorio::Copia);
            mFileAzienda::CopiaAlbero(sorgente, provvisoria, [&op](const QString& file) {
                op.Passo(QStringLiteral("copia di ") + file);
            });
            op.Passo(QStringLiteral("cartella dell'azienda"));
            op.Sposta(provvisoria, ditte + nuovoCodice);
            op.Passo(QStringLiteral("catalogo"));
            // Begun after the long file copy, so the catalogue is not held in a transaction
            // meanwhile. Nothing commits here: that is left to the operation, once this function
            // has returned.
            op.Transazione(studio);
            mCatalogoAziende::AggiungiAzienda(*studio, nuovoCodice, DescrizioneCopia(nome));
            op.Passo(QStringLiteral("conferma"));
        });
}

}  // namespace mCopiaAzienda
