#include "company/RipresaLavori.h"

#include "archive/NomiDiLavoro.h"
#include "archive/TabellaPercorsi.h"
#include "company/DiarioOperazione.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/os/File.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/Errore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>
#include <algorithm>
#include <functional>

namespace RipresaLavori {

namespace {

const QString kOrigine = QStringLiteral("Gestione aziende");

QString senzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

bool esiste(const QString& percorso) {
    return QFileInfo::exists(percorso) || QFileInfo(percorso).isSymLink();
}

bool eserciziContengono(const QString& cartellaDitta, const QString& codice) {
    const db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(cartellaDitta + u'/');
    for (const mCatalogoAziende::Esercizio& e : mCatalogoAziende::Esercizi(*generale))
        if (e.codice.trimmed().compare(codice, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// What a kind of work needs to be taken up: whether it was confirmed, and its sentences.
struct Tipo {
    QString oggetto;  // "dell'azienda DEMO"
    std::function<bool()> confermata;
    QString completata, annullata, fallita;  // %1 the cause in fallita
};

// The sentences of a kind: the work (femminine, as "L'eliminazione") and its object, what the
// start made of it.
Tipo frasi(const QString& lavoro, bool femminile, const QString& oggetto, const QString& completata,
           const QString& annullata) {
    const QString interrotta = femminile ? QStringLiteral("interrotta") : QStringLiteral("interrotto");
    const QString ritentata = femminile ? QStringLiteral("ritentata") : QStringLiteral("ritentato");
    const QString riprenderla = femminile ? QStringLiteral("riprenderla") : QStringLiteral("riprenderlo");
    Tipo t;
    t.oggetto = oggetto;
    t.completata = lavoro + u' ' + oggetto + QStringLiteral(" si era ") + interrotta + u' ' + completata;
    t.annullata = lavoro + u' ' + oggetto + u' ' + annullata;
    t.fallita = lavoro + u' ' + oggetto + QStringLiteral(" si era ") + interrotta +
                QStringLiteral(" e non è stato possibile ") + riprenderla + QStringLiteral(" (%1): verrà ") +
                ritentata + QStringLiteral(" al prossimo avvio.");
    return t;
}

// The kind of the journal, from its lines; nullopt when they are not the lines of a work on a
// company this version knows (the restore's journal is taken up by riprendiRipristino).
std::optional<Tipo> tipoDi(const QString& diario, const DiarioOperazione::Letto& l) {
    const QString cartella = QFileInfo(diario).absolutePath();
    const QString ditta = QFileInfo(cartella).fileName();
    const QString azienda = DiarioOperazione::Valore(l.righe, QStringLiteral("azienda"));
    const QString esercizio = DiarioOperazione::Valore(l.righe, QStringLiteral("esercizio"));
    const QString dellEsercizio =
        QStringLiteral("dell'esercizio ") + esercizio + QStringLiteral(" dell'azienda ") + ditta;
    const bool confermata = l.confermata;
    if (!l.tipo) return std::nullopt;
    switch (*l.tipo) {
        case NomiDiLavoro::Diario::Eliminazione: {
            const bool diAzienda = !azienda.isEmpty();
            const QString codice = diAzienda ? azienda : esercizio;
            if (!mCodiciAzienda::NomeSingolo(codice)) return std::nullopt;
            Tipo t = frasi(QStringLiteral("L'eliminazione"), true,
                           diAzienda ? QStringLiteral("dell'azienda ") + codice : dellEsercizio,
                           QStringLiteral("dopo la conferma ed è stata completata."),
                           QStringLiteral("non era stata completata (il programma si è interrotto): è stato "
                                          "rimesso tutto al suo posto, non è stato eliminato nulla."));
            // Its own line says it was confirmed: the same on every workstation, whatever became
            // of the catalogue meanwhile (a rebuild drops a company whose folder went to ".BAK").
            // An earlier version's journal says nothing: its row decides.
            const bool nelDiario = DiarioOperazione::Valore(l.righe, QStringLiteral("conferma")) == u"diario";
            t.confermata = [=] {
                if (nelDiario) return confermata;
                if (diAzienda)
                    return !mCatalogoAziende::DescrizioneAzienda(*mCatalogoAziende::ConnessioneStudio(),
                                                                 codice);
                return !eserciziContengono(cartella, codice);
            };
            return t;
        }
        case NomiDiLavoro::Diario::Creazione: {
            if (!mCodiciAzienda::NomeSingolo(esercizio)) return std::nullopt;
            Tipo t = frasi(QStringLiteral("La creazione"), true, dellEsercizio,
                           QStringLiteral("dopo la conferma ed è stata completata."),
                           QStringLiteral("non era stata completata (il programma si è interrotto): è stata "
                                          "annullata, l'esercizio non è stato creato."));
            t.confermata = [=] { return eserciziContengono(cartella, esercizio); };
            return t;
        }
        case NomiDiLavoro::Diario::Importazione: {
            if (!mCodiciAzienda::NomeSingolo(azienda)) return std::nullopt;
            Tipo t =
                frasi(QStringLiteral("L'importazione dal programma precedente"), true,
                      QStringLiteral("dell'azienda ") + azienda,
                      QStringLiteral("con gli archivi importati già al loro posto ed è stata completata; "
                                     "gli archivi sostituiti sono conservati nella cartella '%1'.")
                          .arg(cartella + u'/' + azienda + QStringLiteral(".BAK")),
                      QStringLiteral("non era stata completata (il programma si è interrotto): gli "
                                     "archivi di prima sono tornati al loro posto, non è stato cambiato "
                                     "nulla."));
            t.confermata = [confermata] { return confermata; };
            return t;
        }
        case NomiDiLavoro::Diario::Caricamento: {
            if (!mCodiciAzienda::NomeSingolo(esercizio)) return std::nullopt;
            Tipo t =
                frasi(QStringLiteral("Il caricamento dei dati"), false, dellEsercizio,
                      QStringLiteral("dopo la conferma ed è stato completato: l'archivio contiene i dati "
                                     "caricati."),
                      QStringLiteral("non era stato completato (il programma si è interrotto): "
                                     "l'archivio di prima è al suo posto, non è stato cambiato nulla."));
            t.confermata = [confermata] { return confermata; };
            return t;
        }
        case NomiDiLavoro::Diario::Ripristino:
            break;
    }
    return std::nullopt;
}

// A journal with nothing in it goes once it has not changed for the age rule: until then it may
// be the place a share without the no-replace rename makes for a journal about to be renamed
// there (os::RinominaSenzaSostituire), the claim of a work that is beginning on another
// workstation. False while it stays.
bool togliVuoto(const QString& diario, const char* lavoro) {
    if (QFileInfo(diario).lastModified().secsTo(QDateTime::currentDateTime()) < os::EtaSecondi())
        return false;
    qWarning().noquote() << "Rimosso il diario vuoto" << diario << lavoro;
    QFile::remove(diario);
    os::Dimentica(diario);
    return true;
}

// Finishes or undoes the work of the journal and removes it; what was done goes to avvisi.
// False when the journal stays.
bool riprendi(const QString& diario, QStringList* avvisi) {
    const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(diario);
    if (!l) return false;
    if (l->vuoto) return togliVuoto(diario, "di un lavoro che non aveva fatto nulla");
    if (l->giudizio.vita == os::Vita::Viva) return false;
    const std::optional<Tipo> t = tipoDi(diario, *l);
    if (!t) {
        *avvisi << QStringLiteral(
                       "Il diario '%1' di un lavoro interrotto non è leggibile: resta dov'è, non è stato "
                       "cambiato nulla.")
                       .arg(diario);
        return false;
    }
    try {
        const bool confermata = t->confermata();
        DiarioOperazione::Riprendi(diario, *l, confermata);
        *avvisi << (confermata ? t->completata : t->annullata);
        return true;
    } catch (const vb::Errore& e) {
        *avvisi << t->fallita.arg(e.Description());
    } catch (const std::exception& e) {
        *avvisi << t->fallita.arg(QString::fromUtf8(e.what()));
    }
    return false;
}

// The journals of a folder among its names: hidden, ending with the suffix of a kind (the table of
// NomiDiLavoro).
QStringList diariTra(const QString& cartella, const QStringList& nomi) {
    QStringList trovati;
    for (const QString& nome : nomi)
        if (NomiDiLavoro::TipoDiario(nome) && QFileInfo(cartella + nome).isFile()) trovati << nome;
    trovati.sort();
    return trovati;
}

// The restore's journal: its items ("voce", kind and code), those it began to replace
// ("scambio") and those it ended ("fatto", "saltato").
struct Voci {
    QStringList voci;
    QSet<QString> scambio, finite, fatte;
};

Voci vociDi(const QStringList& righe) {
    Voci v;
    for (const QString& r : righe) {
        const qsizetype tab = r.indexOf(u'\t');
        if (tab < 0) continue;
        const QString cosa = r.left(tab), voce = r.mid(tab + 1);
        if (cosa == u"voce") v.voci << voce;
        if (cosa == u"scambio") v.scambio << voce;
        if (cosa == u"fatto") v.fatte << voce;
        if (cosa == u"fatto" || cosa == u"saltato") v.finite << voce;
    }
    return v;
}

// A restore stopped: its replacements begun are finished (the user had confirmed each), and the
// user is told the package, when it began, what was restored and what stayed as it was.
bool riprendiRipristino(const QString& diario, QStringList* avvisi) {
    std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(diario);
    if (!l) return false;
    if (l->vuoto) return togliVuoto(diario, "di un ripristino che non aveva fatto nulla");
    if (l->giudizio.vita == os::Vita::Viva) return false;
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    const QString documenti = senzaBarra(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti));
    const Voci v = vociDi(l->righe);
    // Stopped before it named an item to put in place: nothing in use was replaced, and what it
    // made goes with the mark of its work.
    if (v.voci.isEmpty() && l->passi.isEmpty()) {
        qWarning().noquote() << "Rimosso il diario" << diario
                             << "di un ripristino che non aveva sostituito nulla";
        QFile::remove(diario);
        os::Dimentica(diario);
        return true;
    }
    const auto cartellaDi = [&](const QString& voce) {
        const QString tipo = voce.section(u'\t', 0, 0), codice = voce.section(u'\t', 1);
        return tipo == u"Ditta" ? senzaBarra(ditte + codice) : documenti;
    };
    const QString pacchetto = DiarioOperazione::Valore(l->righe, QStringLiteral("pacchetto"));
    const QString inizio = DiarioOperazione::Valore(l->righe, QStringLiteral("inizio"));
    try {
        // A journal of an earlier version holds no steps of its swaps: a rebuilt folder whose
        // folder in use had gone to ".BAK" takes its place.
        for (const QString& voce : v.voci) {
            if (!v.scambio.contains(voce) || v.finite.contains(voce)) continue;
            const QString attuale = cartellaDi(voce);
            const bool pianificato = std::any_of(l->passi.cbegin(), l->passi.cend(), [&](const auto& p) {
                return p.cosa == u"sposta" && senzaBarra(p.a) == attuale;
            });
            const QFileInfo fi(attuale);
            const QString nuova = fi.absolutePath() + QStringLiteral("/__") + fi.fileName();
            if (!pianificato && !esiste(attuale) && QFileInfo(nuova).isDir())
                l->passi.append({QStringLiteral("sposta"), nuova, attuale});
        }
        DiarioOperazione::Riprendi(diario, *l, true);
    } catch (const vb::Errore& e) {
        *avvisi << QStringLiteral(
                       "Il ripristino della copia di sicurezza '%1' iniziato il %2 si era interrotto e non è "
                       "stato possibile riprenderlo (%3): verrà ritentato al prossimo avvio.")
                       .arg(pacchetto, inizio, e.Description());
        return false;
    }
    QStringList ripristinati, rimasti;
    for (const QString& voce : v.voci) {
        const QString attuale = cartellaDi(voce);
        const bool inPosto =
            v.fatte.contains(voce) || std::any_of(l->passi.cbegin(), l->passi.cend(), [&](const auto& p) {
                return p.cosa == u"sposta" && senzaBarra(p.a) == attuale && esiste(attuale);
            });
        const bool ditta = voce.startsWith(QLatin1String("Ditta\t"));
        (inPosto ? ripristinati : rimasti) << (ditta ? QStringLiteral("l'azienda ") + voce.section(u'\t', 1)
                                                     : QStringLiteral("i documenti standard"));
    }
    QString testo = QStringLiteral(
                        "Il ripristino della copia di sicurezza '%1' iniziato il %2 non è arrivato alla fine "
                        "(il programma si è interrotto).")
                        .arg(pacchetto, inizio);
    if (!ripristinati.isEmpty())
        testo += QStringLiteral("\nRipristinati: ") + ripristinati.join(QStringLiteral(", ")) + u'.';
    if (!rimasti.isEmpty())
        testo += QStringLiteral("\nNon ripristinati, rimasti come prima: ") +
                 rimasti.join(QStringLiteral(", ")) +
                 QStringLiteral(".\nPer ripristinarli ripetere il ripristino da quella copia.");
    *avvisi << testo;
    return true;
}

}  // namespace

QStringList RiprendiRipristini() {
    QStringList avvisi;
    const QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
    if (dati.isEmpty() || !QFileInfo(dati).isDir()) return avvisi;
    for (const QString& d : NomiDiLavoro::DiariRipristino(dati)) riprendiRipristino(d, &avvisi);
    return avvisi;
}

QStringList RiprendiAziende() {
    QStringList avvisi;
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    if (ditte.isEmpty() || !QFileInfo(ditte).isDir()) return avvisi;
    for (const QString& f : diariTra(ditte, os::NomiNellaCartella(ditte))) riprendi(ditte + f, &avvisi);
    return avvisi;
}

bool RiprendiEsercizi(const QString& cartellaArg, const QStringList& nomi, QStringList* avvisi) {
    const QString cartella = cartellaArg.endsWith(u'/') ? cartellaArg : cartellaArg + u'/';
    const QStringList diari = diariTra(cartella, nomi);
    for (const QString& f : diari) riprendi(cartella + f, avvisi);
    return !diari.isEmpty();
}

bool RiprendiDiario(const QString& percorso, QStringList* avvisi) {
    return NomiDiLavoro::NomeDiarioRipristino(QFileInfo(percorso).fileName())
               ? riprendiRipristino(percorso, avvisi)
               : riprendi(percorso, avvisi);
}

}  // namespace RipresaLavori
