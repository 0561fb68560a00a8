#include "company/mEliminazione.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/DiarioOperazione.h"
#include "company/OperazioneAnnullabile.h"
#include "company/RipresaLavori.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"
#include "platform/vb/PassiPerProve.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <memory>

namespace mEliminazione {

namespace {

const QString kOrigine = QStringLiteral("Gestione aziende");
// The line that says the journal of a company's deletion tells its confirmation itself (earlier
// versions left it to the catalogue, which a rebuild may change meanwhile; a year's is its row in
// the company's own year list, which nothing else rebuilds).
const QString kConfermaNelDiario = QStringLiteral("conferma=diario");

QString senzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

QString nome(const QString& percorso) {
    return QFileInfo(senzaBarra(percorso)).fileName();
}

// The journal of the deletion of a company or a year (DiarioOperazione): beside what it moves,
// "." + the name of the company folder or of the year archive + ".eliminazione". Its lines:
// "operazione=eliminazione", "azienda=" code or "esercizio=" code, then its steps.
QString percorsoDiario(const QString& cartella, const QString& daEliminare) {
    return senzaBarra(cartella) + QStringLiteral("/.") + daEliminare + QStringLiteral(".eliminazione");
}

// A deletion of the same company or year that stopped (its journal found in any case) is taken
// up before anything else, when its owner is gone.
void riprendiPrima(const QString& diario) {
    const QString reale = os::PercorsoReale(diario);
    if (reale.isEmpty()) return;
    QStringList avvisi;
    RipresaLavori::RiprendiDiario(reale, &avvisi);
    for (const QString& a : avvisi) qWarning().noquote() << a;
}

// The journal of a deletion about to begin. A deletion of the same name that stopped is taken up
// first (it may have left the folder under its ".BAK" name); one whose owner may still be at
// work stops this deletion. Created exclusively, it claims the company or the year: the checks
// for other work on it come after it. It goes when the work is undone, and last when it is
// confirmed.
std::shared_ptr<DiarioOperazione> iniziaDiario(OperazioneAnnullabile& op, const QString& diario,
                                               const QStringList& righe, const QString& oggetto) {
    op.Passo(QStringLiteral("diario"));
    riprendiPrima(diario);
    const auto inCorso = [&] {
        const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(os::PercorsoReale(diario));
        return vb::Errore(70,
                          QStringLiteral("L'eliminazione ") + oggetto +
                              QStringLiteral(" è già in corso sulla postazione ") +
                              (l && !l->host.isEmpty() ? l->host : QStringLiteral("sconosciuta")) +
                              QStringLiteral(": riprovare quando è terminata"),
                          kOrigine);
    };
    if (!os::PercorsoReale(diario).isEmpty()) throw inCorso();
    std::shared_ptr<DiarioOperazione> d;
    try {
        d = std::make_shared<DiarioOperazione>(diario, righe);
    } catch (const vb::Errore& e) {
        if (e.Number() == 58) throw inCorso();
        throw;
    }
    // Whatever of the work was done is turned back, and the journal goes.
    op.AlAnnullamento([d] { d->Annulla(); });
    return d;
}

// Once the work is confirmed (its row gone, committed) its journal says so, the one thing the
// start goes by on any workstation; then what it put aside goes, and the journal last.
void chiudiDiario(OperazioneAnnullabile& op, const std::shared_ptr<DiarioOperazione>& d) {
    op.AllaConferma([d] { d->ConfermaDopoLaFine(); });
    op.AllaConferma([d] { d->Completa(); });
}

// Where what was deleted stays (cosa: "I dati eliminati"), and which older copies went, for the
// message of a deletion done.
QString doveRestano(const QString& cosa, const QString& copia, const std::shared_ptr<DiarioOperazione>& d) {
    if (copia.isEmpty() || !d) return {};
    const QString tolte = DiarioOperazione::FraseCopieTolte(d->CopieRimosse(), false);
    return u'\n' + cosa +
           QStringLiteral(" restano nella cartella '%1' finché non la si elimina.").arg(copia) +
           (tolte.isEmpty() ? QString() : u'\n' + tolte);
}

// What a deletion refused because of others says: that it cannot be done, and after a workstation
// that has the company in line, to close it there (when it is known to be at work there) or that
// nothing is deleted.
struct Rifiuti {
    QString nonPuo, chiudiLa, nonViene;
};

// Other work that replaces the company or the year, and a workstation that has the company in
// line, looked for once the journal claims it (whoever comes after sees the claim): the deletion
// stops, saying who.
void fermaSeAltrove(const QString& codiceDitta, const QString& anno, const QString& diario,
                    const QString& cartellaDitta, const QString& codice, const QString& titolo,
                    const Rifiuti& r) {
    if (const auto altro = mDittaInLinea::LavoroSullaDitta(codiceDitta, anno, diario))
        throw vb::Errore(70, r.nonPuo + altro->Descrizione(), kOrigine);
    if (const auto altrove = mDittaInLinea::RifiutoInLineaAltrove(cartellaDitta, codice, titolo))
        throw vb::Errore(70, altrove->testo + (altrove->rinnovato ? r.chiudiLa : r.nonViene), kOrigine);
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
    std::shared_ptr<DiarioOperazione> fatto;
    QString copia;
    const bool ok = EseguiTuttoONiente(titolo, messaggio, [&](OperazioneAnnullabile& op) {
        if (mDittaInLinea::CodiceDittaInLinea.trimmed().compare(codice, Qt::CaseInsensitive) == 0)
            op.ChiudiDitta(true);
        // A deletion of the same company that stopped may have left the folder as ".BAK".
        riprendiPrima(percorsoDiario(ditte, codice));
        const QString cartella = os::PercorsoReale(ditte + codice);
        if (cartella.isEmpty())
            throw vb::Errore(76,
                             QStringLiteral("Cartella dell'azienda non trovata: '") + ditte + codice + u'\'',
                             kOrigine);
        const QString diario = percorsoDiario(ditte, nome(cartella));
        const auto d = iniziaDiario(op, diario,
                                    {QStringLiteral("operazione=eliminazione"), kConfermaNelDiario,
                                     QStringLiteral("azienda=") + nome(cartella)},
                                    QStringLiteral("dell'azienda ") + codice);
        // A company another workstation has in line, or other work replaces, is not taken away
        // under it.
        fermaSeAltrove(nome(cartella), mDittaInLinea::kOgniEsercizio, diario, cartella + u'/', codice, titolo,
                       {QStringLiteral("L'azienda ") + codice + QStringLiteral(" non può essere eliminata: "),
                        QStringLiteral(": chiuderla anche là prima di eliminarla"),
                        QStringLiteral(": l'azienda non viene eliminata")});
        // The folder becomes its ".BAK"; an older ".BAK" keeps its data under its date.
        op.Passo(QStringLiteral("spostamento in .BAK"));
        d->Sostituisci(cartella, {});
        fatto = d;
        copia = cartella + QStringLiteral(".BAK");
        op.Passo(QStringLiteral("catalogo"));
        db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        op.Transazione(studio);
        mCatalogoAziende::TogliAzienda(*studio, codice);
        chiudiDiario(op, d);
        op.Passo(QStringLiteral("conferma"));
    });
    if (ok) {
        // The recently used list no longer leads to it.
        if (servizi::Shell* shell = servizi::ShellProgramma()) shell->TogliRecenti(codice, QString());
        vb::MsgBox(QStringLiteral("Azienda ") + codice + QStringLiteral(" - ") + descrizione +
                       QStringLiteral(" eliminata con successo!") +
                       doveRestano(QStringLiteral("I dati eliminati"), copia, fatto),
                   vb::vbInformation, titolo);
    }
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
    std::shared_ptr<DiarioOperazione> fatto;
    QString copia;
    const bool ok = EseguiTuttoONiente(
        titolo, nonEffettuata,
        [&](OperazioneAnnullabile& op) {
            const QString codiceDitta = mDittaInLinea::CodiceDittaInLinea.trimmed();
            const QString diario = percorsoDiario(
                cartella, QStringLiteral("Esercizio") + codice.toUpper() + QStringLiteral(".mdb"));
            const auto d = iniziaDiario(
                op, diario,
                {QStringLiteral("operazione=eliminazione"), QStringLiteral("esercizio=") + codice},
                QStringLiteral("dell'esercizio ") + codice);
            // Another workstation with the company in line may be working on this very year: its
            // archive is not taken away under it.
            fermaSeAltrove(
                codiceDitta, codice, diario, cartella, codiceDitta, titolo,
                {QStringLiteral("L'esercizio ") + codice + QStringLiteral(" non può essere eliminato: "),
                 QStringLiteral(": chiuderla anche là prima di eliminarne un esercizio"),
                 QStringLiteral(": l'esercizio non viene eliminato")});
            // The documents folder first: the archive goes only when its documents are kept.
            const QString documenti = os::PercorsoReale(cartella + QStringLiteral("Documenti") + codice);
            if (!documenti.isEmpty()) {
                op.Passo(QStringLiteral("spostamento in .BAK"));
                d->Sostituisci(documenti, {});
                copia = documenti + QStringLiteral(".BAK");
            }
            fatto = d;
            const QString archivio =
                os::PercorsoReale(cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb"));
            if (!archivio.isEmpty()) {
                op.Passo(QStringLiteral("archivio dell'esercizio"));
                d->Togli(archivio,
                         mFileAzienda::NomeProvvisorio(archivio, NomiDiLavoro::Provvisorio::Eliminato));
            }
            op.Passo(QStringLiteral("elenco esercizi"));
            const QString connessione = QStringLiteral("dbDatiGenerali");
            db::ConnessionePtr generale = qdGestioneTabelle::EsisteConnessione(connessione)
                                              ? qdGestioneTabelle::Connessione(connessione)
                                              : mCatalogoAziende::ApriDatiGenerali(cartella);
            op.Transazione(generale);
            mCatalogoAziende::TogliEsercizio(*generale, codice);
            chiudiDiario(op, d);
            op.Passo(QStringLiteral("conferma"));
        },
        vb::vbInformation);
    if (ok) {
        if (servizi::Shell* shell = servizi::ShellProgramma())
            shell->TogliRecenti(mDittaInLinea::CodiceDittaInLinea.trimmed(), codice);
        vb::MsgBox(QStringLiteral("Esercizio ") + codice + QStringLiteral(" eliminato con successo!") +
                       doveRestano(QStringLiteral("I documenti dell'esercizio"), copia, fatto),
                   vb::vbInformation, titolo);
    }
    return ok;
}

}  // namespace mEliminazione
