/*
 * Decides whether a rebuilt folder is sound and whether the folder in use can give way to it.
 * ControlliVoci checks unpacked archives on other threads and keeps each outcome under the file's
 * name; ArchiviIntegri later takes those outcomes, or checks an archive on the spot when there is
 * none. ProveBlocchi tries the locks of folders in use in the same manner, and MotivoInUso puts
 * its result after the refusals that concern a company. Outcomes come back as values or texts, an
 * empty text meaning no obstacle, and Chiedi turns the user's answer into the next step.
 */
#include "maintenance/copie/RipristinoControlli.h"

#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "maintenance/copie/RipristinoComune.h"
#include "maintenance/copie/RipristinoCopia.h"
#include "platform/db/Database.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <vector>

namespace RipristinoCopia {

namespace {

// Called on the pool's threads without a lock, so it must be set while no check or trial is under
// way; empty, it is skipped.
std::function<void(const QString&)> g_controlloAvantiPerProve;

Guasto guasto(Guasto::Tipo tipo, const QString& causa) {
    Guasto g;
    g.tipo = tipo;
    g.causa = causa;
    return g;
}

// Reports a vb::Errore as a value rather than letting it through. The years are read only after
// the integrity check has passed, and a failure to read them leaves tipo at Nessuno: it is told in
// erroreAnni alone.
Guasto esamina(const QString& percorso, const QString& password, bool solaLettura, bool anni = false) {
    vb::Errore errore(0, QString());
    const db::ConnessionePtr c = solaLettura ? db::Connessione::ApriSolaLettura(percorso, password, &errore)
                                             : db::Connessione::Apri(percorso, password, &errore);
    if (!c) return guasto(Guasto::NonSiApre, errore.Description());
    QStringList esito;
    try {
        esito = mStruttureMDB::LeggiTesti(*c, QStringLiteral("PRAGMA integrity_check"));
    } catch (const vb::Errore& e) {
        return guasto(Guasto::Danneggiato, e.Description());
    }
    // A sound archive answers with the single row "ok". With two rows of problems the first
    // becomes the cause; an answer with no rows counts as damaged too, with an empty cause.
    if (esito != QStringList{QStringLiteral("ok")}) return guasto(Guasto::Danneggiato, esito.value(0));
    Guasto g;
    if (anni) {
        g.anniLetti = true;
        try {
            g.anni = mStruttureMDB::LeggiTesti(
                *c, QStringLiteral("SELECT Codice FROM ElencoEsercizi ORDER BY Codice"));
        } catch (const vb::Errore& e) {
            g.erroreAnni = e.Description();
        }
    }
    return g;
}

QString testoGuasto(const QString& archivio, const Guasto& g) {
    if (g.tipo == Guasto::NonSiApre)
        return QStringLiteral("l'archivio '%1' non si apre con la password degli archivi (%2)")
            .arg(archivio, g.causa);
    return QStringLiteral("l'archivio '%1' è danneggiato (%2)").arg(archivio, g.causa);
}

// An archive of the folder in use that another connection holds (it cannot be opened, or an
// exclusive lock cannot be had, within the engine's wait): its trial on a thread of a pool. An
// archive that fails the trial for another reason is named too, with that reason. A file that
// does not open as an archive of ours holds no lock of the engine.
void prova(ProvaArchivio& p, const QString& percorso) {
    constexpr int kBloccato = 3260;
    // A transaction of another workstation ends within a second; one held longer is a user at
    // work on the archive.
    vb::Errore errore(0, QString());
    const long numero = db::Connessione::ProvaBlocchi(percorso, 1000, &errore);
    if (numero == 0 || numero == 3343) return;
    p.tenuto = true;
    // For a plain lock causa stays empty, and MotivoInUso relies on that to choose between "held
    // by another user" and "cannot be replaced".
    if (numero != kBloccato) p.causa = errore.Description();
}

}  // namespace

ControlliVoci::ControlliVoci(QString password) : password_(std::move(password)) {}

ControlliVoci::~ControlliVoci() = default;

void ControlliVoci::Ferma() {
    lavoro_.Ferma();
}

void ControlliVoci::Avvia(const QString& percorso) {
    const bool generale = percorso.endsWith(QLatin1String("DatiGenerali.mdb"), Qt::CaseInsensitive);
    // The task holds its own copies of the path and the password, so it reads no member of this
    // object while it runs.
    std::shared_future<Guasto> esito = lavoro_.Avvia([percorso, generale, password = password_] {
        if (g_controlloAvantiPerProve) g_controlloAvantiPerProve(percorso);
        return esamina(percorso, password, true, generale);
    });
    std::lock_guard l(mutex_);
    // The key is the file name without its folder, in the case given here; Di must be asked with
    // the same spelling.
    esiti_.insert(QFileInfo(percorso).fileName(), std::move(esito));
}

void ImpostaControlloAvantiPerProve(std::function<void(const QString&)> passo) {
    g_controlloAvantiPerProve = std::move(passo);
}

std::optional<Guasto> ControlliVoci::Di(const QString& voce) {
    std::shared_future<Guasto> esito;
    {
        std::lock_guard l(mutex_);
        // The future is copied under the lock and waited for outside it, so a long check does not
        // keep Avvia from recording further archives.
        esito = esiti_.value(voce);
    }
    if (!esito.valid()) return std::nullopt;
    try {
        return esito.get();
    } catch (...) {
        return std::nullopt;
    }
}

ProveBlocchi::ProveBlocchi() = default;

ProveBlocchi::~ProveBlocchi() {
    lavoro_.Ferma();
}

void ProveBlocchi::Avvia(const QString& cartella) {
    const QString c = SenzaBarra(cartella);
    if (c.isEmpty() || cartelle_.contains(c)) return;
    Cartella& prove = cartelle_[c];
    if (!QFileInfo(c).isDir()) return;
    for (const QString& f : FileDi(c)) {
        if (!f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
        auto p = std::make_shared<ProvaArchivio>();
        p->archivio = f;
        prove.prove.push_back(p);
        // The trial and its future are added at the same position in the two lists, which Esito
        // pairs by index. The shared pointer keeps the result alive for the thread that writes it;
        // it is read only after the future has been waited for.
        prove.prese.push_back(lavoro_.Avvia([p, percorso = c + u'/' + f] {
            if (g_controlloAvantiPerProve) g_controlloAvantiPerProve(percorso);
            prova(*p, percorso);
        }));
    }
}

QString ProveBlocchi::Esito(const QString& cartella, QString* causa) {
    const QString c = SenzaBarra(cartella);
    if (c.isEmpty() || !QFileInfo(c).isDir()) return {};
    if (!cartelle_.contains(c)) Avvia(c);
    // Taking the entry out is what makes a Retry useful: the next call finds no folder recorded
    // and starts fresh trials instead of repeating the old answer.
    const Cartella prove = cartelle_.take(c);
    // A trial that failed on its thread (out of memory, the pool stopped) is made again here.
    for (size_t i = 0; i < prove.prove.size(); ++i) {
        try {
            prove.prese[i].get();
        } catch (...) {
            ProvaArchivio& p = *prove.prove[i];
            // Only the name is kept, so that nothing half written by the failed trial is mistaken
            // for a result.
            p = {p.archivio, false, {}};
            prova(p, c + u'/' + p.archivio);
        }
    }
    // Reached once all the folder's trials have ended, so the answer follows the listing and not
    // the speed of the threads: with A free, B and C held, B is named even if C finished first.
    for (const auto& p : prove.prove)
        if (p->tenuto) {
            *causa = p->causa;
            return p->archivio;
        }
    return {};
}

QString ArchiviIntegri(const QString& cartella, const QHash<QString, QString>& copie,
                       ControlliVoci* controlli) {
    const QString password = os::PasswordArchivi();
    for (const QString& f : FileDi(cartella)) {
        if (!f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
        const QString percorso = SenzaBarra(cartella) + u'/' + f;
        // The lookup is by exact path, so the keys of copie must be spelled as built here: the
        // folder without a closing slash, one slash, the file name. A path not found gives an
        // empty entry name and the archive is checked here.
        const QString voce = copie.value(percorso);
        std::optional<Guasto> g;
        if (controlli && !voce.isEmpty()) g = controlli->Di(voce);
        if (!g) g = esamina(percorso, password, false);
        if (g->tipo != Guasto::Nessuno) return testoGuasto(f, *g);
    }
    return {};
}

// The reasons are tried in order and the first found is returned: other work on the company, the
// company in line elsewhere, then the locks. The standard documents skip the first two, whose
// conditions yield nullopt for them.
QString MotivoInUso(const QString& tipo, const QString& codice, const QString& reale, const QString& proprio,
                    const QSet<QString>* nomiDitte, ProveBlocchi* prove) {
    const bool ditta = tipo == kDitta;
    if (const std::optional<mDittaInLinea::LavoroAltrui> altro =
            ditta ? mDittaInLinea::LavoroSullaDitta(codice, mDittaInLinea::kOgniEsercizio, proprio, nomiDitte)
                  : std::nullopt)
        return QStringLiteral("L'azienda ") + codice + QStringLiteral(" non può essere sostituita ora: ") +
               altro->Descrizione() + u'.';
    // Comes after the question about other work, so a company with no folder yet can still be
    // refused when another job claims its code.
    if (reale.isEmpty()) return {};
    // A company another workstation has in line is never replaced under it.
    if (const std::optional<mDittaInLinea::InLineaAltrove> inLinea =
            ditta ? mDittaInLinea::RifiutoInLineaAltrove(SenzaBarra(reale) + u'/', codice,
                                                         QStringLiteral("Avvertimento"))
                  : std::nullopt)
        return inLinea->Rifiuto(QStringLiteral("non viene sostituita")) + u'.';
    QString guasto;
    std::optional<ProveBlocchi> qui;
    // The local trials are built only when the caller passes none; they live until the function
    // returns.
    const QString inUso = (prove ? *prove : qui.emplace()).Esito(reale, &guasto);
    if (inUso.isEmpty()) return {};
    if (!guasto.isEmpty())
        return QStringLiteral("L'archivio '%1' non può essere sostituito: %2")
            .arg(SenzaBarra(reale) + u'/' + inUso, guasto);
    return QStringLiteral("L'archivio '%1' è bloccato da un altro utente: %2 finché è in uso.")
        .arg(SenzaBarra(reale) + u'/' + inUso,
             ditta ? QStringLiteral("l'azienda %1 non viene sostituita").arg(codice)
                   : QStringLiteral("i documenti standard non vengono sostituiti"));
}

std::optional<Esito> Chiedi(const QString& causa, const QString& tipo, const QString& codice) {
    const int r =
        vb::MsgBox((causa.isEmpty() ? QString() : causa + kCRLF + kCRLF) + TestoErrore(tipo, codice),
                   vb::vbAbortRetryIgnore | vb::vbExclamation, QStringLiteral("Avvertimento"));
    if (r == vb::vbRetry) return std::nullopt;
    // An answer other than Retry or Ignore counts as Abort.
    return r == vb::vbIgnore ? Esito::Saltato : Esito::Interrotto;
}

}  // namespace RipristinoCopia
