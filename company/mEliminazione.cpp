#include "company/mEliminazione.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/DiarioOperazione.h"
#include "company/OperazioneAnnullabile.h"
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
// A journal of another workstation is taken for abandoned once it is an hour old.
constexpr qint64 kEtaAbbandonoSecondi = 3600;

QString senzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

QString nome(const QString& percorso) {
    return QFileInfo(senzaBarra(percorso)).fileName();
}

bool esiste(const QString& percorso) {
    return QFileInfo::exists(percorso) || QFileInfo(percorso).isSymLink();
}

// The journal of the deletion of a company or a year (DiarioOperazione): beside what it moves,
// "." + the name of the company folder or of the year archive + ".eliminazione". Its lines:
// "azienda=" code or "esercizio=" code, then one line per rename before it is made: "sposta"
// (undone when the deletion is not confirmed) or "togli" (undone likewise, and what was put
// aside removed once it is), the two names in the journal's folder, tab-separated.
QString percorsoDiario(const QString& cartella, const QString& daEliminare) {
    return senzaBarra(cartella) + QStringLiteral("/.") + daEliminare + QStringLiteral(".eliminazione");
}

// The kind of a deletion and what tells that it was confirmed: the company's catalogue row, or
// the year's row in its company's list, is gone.
struct Eliminazione {
    QString cartella;  // of the journal and of the names it holds
    bool azienda = true;
    QString codice;
    bool Confermata() const {
        if (azienda)
            return !mCatalogoAziende::DescrizioneAzienda(*mCatalogoAziende::ConnessioneStudio(), codice);
        const db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(cartella + u'/');
        for (const mCatalogoAziende::Esercizio& e : mCatalogoAziende::Esercizi(*generale))
            if (e.codice.compare(codice, Qt::CaseInsensitive) == 0) return false;
        return true;
    }
    QString Oggetto() const {
        return azienda ? QStringLiteral("dell'azienda ") + codice
                       : QStringLiteral("dell'esercizio ") + codice + QStringLiteral(" dell'azienda ") +
                             nome(cartella);
    }
};

// Finishes (confirmed) or undoes (not confirmed) the deletion of the journal, and removes the
// journal; what was done goes to avvisi. A journal whose owner may still be at work is left.
// False when the journal stays.
bool riprendi(const QString& diario, const QDateTime& limite, QStringList* avvisi) {
    const std::optional<DiarioOperazione::Letto> letto = DiarioOperazione::Leggi(diario, limite);
    if (!letto || !letto->abbandonato) return false;
    Eliminazione e;
    e.cartella = QFileInfo(diario).absolutePath();
    e.codice = DiarioOperazione::Valore(letto->righe, QStringLiteral("azienda"));
    if (e.codice.isEmpty()) {
        e.azienda = false;
        e.codice = DiarioOperazione::Valore(letto->righe, QStringLiteral("esercizio"));
    }
    struct Spostamento {
        QString da, a;
        bool togli;
    };
    // A name of the journal's folder, never a path that leads out of it.
    const auto semplice = [](const QString& n) {
        return !n.isEmpty() && n != u"." && n != u".." && !n.contains(u'/') && !n.contains(QChar(0));
    };
    QList<Spostamento> spostamenti;
    bool leggibile = mCodiciAzienda::NomeSingolo(e.codice);
    for (const QString& r : letto->righe) {
        if (r.startsWith(QLatin1String("azienda=")) || r.startsWith(QLatin1String("esercizio="))) continue;
        const QStringList c = r.split(u'\t');
        if (c.size() == 3 && (c[0] == u"sposta" || c[0] == u"togli") && semplice(c[1]) && semplice(c[2]))
            spostamenti.append({e.cartella + u'/' + c[1], e.cartella + u'/' + c[2], c[0] == u"togli"});
        else
            leggibile = false;
    }
    try {
        if (!leggibile)
            throw vb::Errore(5, QStringLiteral("il diario '%1' non è leggibile").arg(diario), kOrigine);
        if (e.Confermata()) {
            for (const Spostamento& s : spostamenti)
                if (s.togli && esiste(s.a) && !mFileAzienda::RimuoviAlbero(s.a))
                    throw vb::Errore(75, QStringLiteral("impossibile rimuovere '%1'").arg(s.a), kOrigine);
            *avvisi << QStringLiteral(
                           "L'eliminazione %1 si era interrotta dopo la conferma ed è stata completata.")
                           .arg(e.Oggetto());
        } else {
            for (auto s = spostamenti.crbegin(); s != spostamenti.crend(); ++s)
                if (esiste(s->a) && !esiste(s->da)) mFileAzienda::RinominaSenzaSostituire(s->a, s->da);
            *avvisi << QStringLiteral(
                           "L'eliminazione %1 non era stata completata (il programma si è interrotto): "
                           "è stato rimesso tutto al suo posto, non è stato eliminato nulla.")
                           .arg(e.Oggetto());
        }
    } catch (const vb::Errore& errore) {
        *avvisi << QStringLiteral(
                       "L'eliminazione %1 si era interrotta e non è stato possibile riprenderla (%2): "
                       "verrà ritentata al prossimo avvio.")
                       .arg(e.Oggetto(), errore.Description());
        return false;
    }
    QFile::remove(diario);
    os::Sincronizza(e.cartella);
    return true;
}

// A deletion of the same company or year that stopped (its journal found in any case) is taken
// up before anything else: it may have left the folder under its ".BAK" name.
void riprendiPrima(const QString& diario) {
    const QString reale = os::PercorsoReale(diario);
    if (reale.isEmpty()) return;
    QStringList avvisi;
    riprendi(reale, QDateTime::currentDateTime().addSecs(-kEtaAbbandonoSecondi), &avvisi);
    for (const QString& a : avvisi) qWarning().noquote() << a;
}

// The journal of a deletion about to begin; one whose owner may still be at work stops this
// deletion. The journal goes when the work is undone, and last when it is confirmed
// (chiudiDiario).
std::unique_ptr<DiarioOperazione> iniziaDiario(OperazioneAnnullabile& op, const QString& diario,
                                               const QString& riga, const QString& oggetto) {
    op.Passo(QStringLiteral("diario"));
    if (esiste(diario)) {
        const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(diario, {});
        throw vb::Errore(70,
                         QStringLiteral("L'eliminazione ") + oggetto +
                             QStringLiteral(" è già in corso sulla postazione ") +
                             (l && !l->host.isEmpty() ? l->host : QStringLiteral("sconosciuta")) +
                             QStringLiteral(": riprovare quando è terminata"),
                         kOrigine);
    }
    auto d = std::make_unique<DiarioOperazione>(diario, QStringList{riga});
    op.AlAnnullamento([diario] { QFile::remove(diario); });
    return d;
}

void chiudiDiario(OperazioneAnnullabile& op, const QString& diario) {
    op.AllaConferma([diario] { QFile::remove(diario); });
}

// Renames da to a, written first in the journal; togli: a is removed once the work is
// confirmed.
void sposta(OperazioneAnnullabile& op, DiarioOperazione& diario, const QString& da, const QString& a,
            bool togli) {
    diario.Annota((togli ? QStringLiteral("togli\t") : QStringLiteral("sposta\t")) + nome(da) + u'\t' +
                  nome(a));
    op.Sposta(da, a);
    if (togli)
        op.AllaConferma([a] {
            vb::PassoPerProve(QStringLiteral("dopo la conferma: rimozione di ") + nome(a));
            if (!mFileAzienda::RimuoviAlbero(a))
                throw vb::Errore(75, QStringLiteral("Impossibile rimuovere '") + a + u'\'');
        });
}

// Moves the path to its ".BAK" name; an older ".BAK" (in any case) is put aside first and
// removed once the work is confirmed.
void SpostaInBak(OperazioneAnnullabile& op, DiarioOperazione& diario, const QString& percorso) {
    const QString bak = senzaBarra(percorso) + QStringLiteral(".BAK");
    const QString vecchio = os::PercorsoReale(bak);
    if (!vecchio.isEmpty()) {
        op.Passo(QStringLiteral("copia eliminata precedente"));
        sposta(op, diario, vecchio, op.Provvisorio(vecchio, QStringLiteral("vecchia")), true);
    }
    op.Passo(QStringLiteral("spostamento in .BAK"));
    sposta(op, diario, percorso, bak, false);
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
        riprendiPrima(percorsoDiario(ditte, codice));
        const QString cartella = os::PercorsoReale(ditte + codice);
        if (cartella.isEmpty())
            throw vb::Errore(76,
                             QStringLiteral("Cartella dell'azienda non trovata: '") + ditte + codice + u'\'',
                             kOrigine);
        // A company another workstation has in line is not taken away under it.
        if (const auto altrove = mDittaInLinea::RifiutoInLineaAltrove(cartella + u'/', codice, titolo))
            throw vb::Errore(70, *altrove + QStringLiteral(": chiuderla anche là prima di eliminarla"),
                             kOrigine);
        const QString diario = percorsoDiario(ditte, nome(cartella));
        const auto d = iniziaDiario(op, diario, QStringLiteral("azienda=") + nome(cartella),
                                    QStringLiteral("dell'azienda ") + codice);
        SpostaInBak(op, *d, cartella);
        op.Passo(QStringLiteral("catalogo"));
        db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
        op.Transazione(studio);
        mCatalogoAziende::TogliAzienda(*studio, codice);
        chiudiDiario(op, diario);
        op.Passo(QStringLiteral("conferma"));
    });
    if (ok) {
        // The recently used list no longer leads to it.
        if (servizi::Shell* shell = servizi::ShellProgramma()) shell->TogliRecenti(codice, QString());
        vb::MsgBox(QStringLiteral("Azienda ") + codice + QStringLiteral(" - ") + descrizione +
                       QStringLiteral(" eliminata con successo!"),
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
    const bool ok = EseguiTuttoONiente(
        titolo, nonEffettuata,
        [&](OperazioneAnnullabile& op) {
            // Another workstation with the company in line may be working on this very year: its
            // archive is not taken away under it.
            if (const auto altrove = mDittaInLinea::RifiutoInLineaAltrove(
                    cartella, mDittaInLinea::CodiceDittaInLinea.trimmed(), titolo))
                throw vb::Errore(
                    70, *altrove + QStringLiteral(": chiuderla anche là prima di eliminarne un esercizio"),
                    kOrigine);
            const QString diario = percorsoDiario(
                cartella, QStringLiteral("Esercizio") + codice.toUpper() + QStringLiteral(".mdb"));
            riprendiPrima(diario);
            const auto d = iniziaDiario(op, diario, QStringLiteral("esercizio=") + codice,
                                        QStringLiteral("dell'esercizio ") + codice);
            // The documents folder first: the archive goes only when its documents are kept.
            const QString documenti = os::PercorsoReale(cartella + QStringLiteral("Documenti") + codice);
            if (!documenti.isEmpty()) SpostaInBak(op, *d, documenti);
            const QString archivio =
                os::PercorsoReale(cartella + QStringLiteral("Esercizio") + codice + QStringLiteral(".mdb"));
            if (!archivio.isEmpty()) {
                op.Passo(QStringLiteral("archivio dell'esercizio"));
                sposta(op, *d, archivio, op.Provvisorio(archivio, QStringLiteral("eliminato")), true);
            }
            op.Passo(QStringLiteral("elenco esercizi"));
            const QString connessione = QStringLiteral("dbDatiGenerali");
            db::ConnessionePtr generale = qdGestioneTabelle::EsisteConnessione(connessione)
                                              ? qdGestioneTabelle::Connessione(connessione)
                                              : mCatalogoAziende::ApriDatiGenerali(cartella);
            op.Transazione(generale);
            mCatalogoAziende::TogliEsercizio(*generale, codice);
            chiudiDiario(op, diario);
            op.Passo(QStringLiteral("conferma"));
        },
        vb::vbInformation);
    if (ok) {
        if (servizi::Shell* shell = servizi::ShellProgramma())
            shell->TogliRecenti(mDittaInLinea::CodiceDittaInLinea.trimmed(), codice);
        vb::MsgBox(QStringLiteral("Esercizio ") + codice + QStringLiteral(" eliminato con successo!"),
                   vb::vbInformation, titolo);
    }
    return ok;
}

QStringList RiprendiEliminazioniInterrotte(const QDateTime& limite) {
    QStringList avvisi;
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    if (ditte.isEmpty() || !QFileInfo(ditte).isDir()) return avvisi;
    // Only the names are read in each company folder, all folders at once (the start goes
    // through all of them); a journal's name alone is looked at closer.
    const auto diari = [](const QString& cartella, const QStringList& nomi) {
        QStringList trovati;
        for (const QString& nome : nomi)
            if (nome.size() >= 14 && nome.startsWith(u'.') &&
                nome.endsWith(QLatin1String(".eliminazione"), Qt::CaseInsensitive) &&
                QFileInfo(cartella + nome).isFile())
                trovati << nome;
        trovati.sort();
        return trovati;
    };
    // The companies first: a year's journal lies in a company folder that may be put back.
    for (const QString& f : diari(ditte, os::NomiNellaCartella(ditte))) riprendi(ditte + f, limite, &avvisi);
    QStringList aziende;
    for (const QFileInfo& c : QDir(ditte).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!c.isSymLink() && !c.fileName().endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive) &&
            !c.fileName().startsWith(QLatin1String("__")))
            aziende << c.filePath() + u'/';
    const QList<QStringList> nomi = os::NomiNelleCartelle(aziende);
    for (qsizetype i = 0; i < aziende.size(); ++i)
        for (const QString& f : diari(aziende[i], nomi[i])) riprendi(aziende[i] + f, limite, &avvisi);
    return avvisi;
}

}  // namespace mEliminazione
