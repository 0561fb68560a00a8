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

std::function<void(const QString&)> g_controlloAvantiPerProve;

Guasto esamina(const QString& percorso, const QString& password, bool solaLettura) {
    vb::Errore errore(0, QString());
    const db::ConnessionePtr c = solaLettura ? db::Connessione::ApriSolaLettura(percorso, password, &errore)
                                             : db::Connessione::Apri(percorso, password, &errore);
    if (!c) return {Guasto::NonSiApre, errore.Description()};
    QStringList esito;
    try {
        esito = mStruttureMDB::LeggiTesti(*c, QStringLiteral("PRAGMA integrity_check"));
    } catch (const vb::Errore& e) {
        return {Guasto::Danneggiato, e.Description()};
    }
    if (esito != QStringList{QStringLiteral("ok")}) return {Guasto::Danneggiato, esito.value(0)};
    return {};
}

QString testoGuasto(const QString& archivio, const Guasto& g) {
    if (g.tipo == Guasto::NonSiApre)
        return QStringLiteral("l'archivio '%1' non si apre con la password degli archivi (%2)")
            .arg(archivio, g.causa);
    return QStringLiteral("l'archivio '%1' è danneggiato (%2)").arg(archivio, g.causa);
}

// An archive of the folder in use that another connection holds (it cannot be opened, or an
// exclusive lock cannot be had, within the engine's wait): named in the result. An archive
// that fails the check for another reason is named too, with that reason in *causa. A file
// that does not open as an archive of ours holds no lock of the engine.
QString archiviInUso(const QString& cartella, QString* causa) {
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) return {};
    constexpr int kBloccato = 3260;
    struct Prova {
        QString archivio;
        bool tenuto = false;
        QString causa;
    };
    std::vector<Prova> prove;
    for (const QString& f : FileDi(cartella))
        if (f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) prove.push_back({f, false, {}});
    const QString password = os::PasswordArchivi();
    const auto prova = [&](Prova& p) {
        vb::Errore errore(0, QString());
        const db::ConnessionePtr c =
            db::Connessione::ApriPerBlocchi(SenzaBarra(cartella) + u'/' + p.archivio, password, &errore);
        if (!c && errore.Number() == 3343) return;
        if (!c) {
            p.tenuto = true;
            if (errore.Number() != kBloccato) p.causa = errore.Description();
            return;
        }
        try {
            // A transaction of another workstation ends within a second; one held longer
            // is a user at work on the archive.
            c->EseguiNativo(QStringLiteral("PRAGMA busy_timeout = 1000"));
            c->EseguiNativo(QStringLiteral("BEGIN EXCLUSIVE"));
            c->EseguiNativo(QStringLiteral("COMMIT"));
        } catch (const vb::Errore& e) {
            p.tenuto = true;
            if (e.Number() != kBloccato) p.causa = e.Description();
        }
    };
    // The archives of the folder are tried together (each may wait its second); a trial that
    // failed there (out of memory) is made again here.
    {
        os::LavoroAvanti lavoro(os::LavoroAvanti::Genere::Attesa, int(qMin<size_t>(prove.size(), 8)));
        std::vector<std::shared_future<void>> prese;
        prese.reserve(prove.size());
        for (Prova& p : prove)
            prese.push_back(lavoro.Avvia([&prova, &p, percorso = SenzaBarra(cartella) + u'/' + p.archivio] {
                if (g_controlloAvantiPerProve) g_controlloAvantiPerProve(percorso);
                prova(p);
            }));
        for (size_t i = 0; i < prove.size(); ++i) {
            try {
                prese[i].get();
            } catch (...) {
                prove[i] = {prove[i].archivio, false, {}};
                prova(prove[i]);
            }
        }
    }
    for (const Prova& p : prove)
        if (p.tenuto) {
            *causa = p.causa;
            return p.archivio;
        }
    return {};
}

}  // namespace

ControlliVoci::ControlliVoci(QString password) : password_(std::move(password)) {}

ControlliVoci::~ControlliVoci() = default;

void ControlliVoci::Ferma() {
    lavoro_.Ferma();
}

void ControlliVoci::Avvia(const QString& percorso) {
    std::shared_future<Guasto> esito = lavoro_.Avvia([percorso, password = password_] {
        if (g_controlloAvantiPerProve) g_controlloAvantiPerProve(percorso);
        return esamina(percorso, password, true);
    });
    QMutexLocker l(&mutex_);
    esiti_.insert(QFileInfo(percorso).fileName(), std::move(esito));
}

void ImpostaControlloAvantiPerProve(std::function<void(const QString&)> passo) {
    g_controlloAvantiPerProve = std::move(passo);
}

std::optional<Guasto> ControlliVoci::Di(const QString& voce) {
    std::shared_future<Guasto> esito;
    {
        QMutexLocker l(&mutex_);
        esito = esiti_.value(voce);
    }
    if (!esito.valid()) return std::nullopt;
    try {
        return esito.get();
    } catch (...) {
        return std::nullopt;
    }
}

QString ArchiviIntegri(const QString& cartella, const QHash<QString, QString>& copie,
                       ControlliVoci* controlli) {
    const QString password = os::PasswordArchivi();
    for (const QString& f : FileDi(cartella)) {
        if (!f.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
        const QString percorso = SenzaBarra(cartella) + u'/' + f;
        const QString voce = copie.value(percorso);
        std::optional<Guasto> g;
        if (controlli && !voce.isEmpty()) g = controlli->Di(voce);
        if (!g) g = esamina(percorso, password, false);
        if (g->tipo != Guasto::Nessuno) return testoGuasto(f, *g);
    }
    return {};
}

QString MotivoInUso(const QString& tipo, const QString& codice, const QString& reale, const QString& proprio,
                    const QSet<QString>* nomiDitte) {
    const bool ditta = tipo == kDitta;
    if (const std::optional<mDittaInLinea::LavoroAltrui> altro =
            ditta ? mDittaInLinea::LavoroSullaDitta(codice, mDittaInLinea::kOgniEsercizio, proprio, nomiDitte)
                  : std::nullopt)
        return QStringLiteral("L'azienda ") + codice + QStringLiteral(" non può essere sostituita ora: ") +
               altro->Descrizione() + u'.';
    if (reale.isEmpty()) return {};
    // A company another workstation has in line is never replaced under it.
    if (const std::optional<mDittaInLinea::InLineaAltrove> inLinea =
            ditta ? mDittaInLinea::RifiutoInLineaAltrove(SenzaBarra(reale) + u'/', codice,
                                                         QStringLiteral("Avvertimento"))
                  : std::nullopt)
        return inLinea->Rifiuto(QStringLiteral("non viene sostituita")) + u'.';
    QString guasto;
    const QString inUso = archiviInUso(reale, &guasto);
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
    return r == vb::vbIgnore ? Esito::Saltato : Esito::Interrotto;
}

}  // namespace RipristinoCopia
