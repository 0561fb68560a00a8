#include "maintenance/copie/RipristinoDiario.h"

#include "archive/NomiDiLavoro.h"
#include "archive/TabellaPercorsi.h"
#include "company/RipresaLavori.h"
#include "maintenance/copie/RipristinoComune.h"
#include "platform/os/File.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"

#include <pwd.h>
#include <unistd.h>
#include <QDateTime>
#include <QStringList>
#include <QtDebug>

namespace RipristinoCopia {

namespace {

QString chiaveVoce(const QString& tipo, const QString& codice) {
    return tipo + u'\t' + codice;
}

// A text of one line, as a journal's line holds it.
QString inUnaRiga(QString testo) {
    for (QChar& c : testo)
        if (c.unicode() < 0x20) c = u'?';
    return testo;
}

QString utente() {
    const struct passwd* pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
}

// The restore that holds the folder, as its journal names it.
vb::Errore inCorso(const QString& diario) {
    const std::optional<DiarioOperazione::Letto> l = DiarioOperazione::Leggi(diario);
    QString chi = l && !l->host.isEmpty() ? QStringLiteral("sulla postazione ") + l->host
                                          : QStringLiteral("su un'altra postazione");
    if (l) {
        QStringList dettagli;
        if (const QString u = DiarioOperazione::Valore(l->righe, QStringLiteral("utente")); !u.isEmpty())
            dettagli << QStringLiteral("utente ") + u;
        if (const QString d = DiarioOperazione::Valore(l->righe, QStringLiteral("inizio")); !d.isEmpty())
            dettagli << QStringLiteral("iniziato il ") + d;
        if (!dettagli.isEmpty()) chi += QStringLiteral(" (") + dettagli.join(QStringLiteral(", ")) + u')';
    }
    return vb::Errore(
        70,
        QStringLiteral("Un ripristino di copie di sicurezza della stessa cartella dei dati è già "
                       "in corso %1: attendere che sia terminato. Non è stato ripristinato "
                       "nulla, e nulla del ripristino in corso è stato toccato.")
            .arg(chi),
        QStringLiteral("Ripristino copie"));
}

}  // namespace

DiarioRipristino::DiarioRipristino() {
    const QString diario = NomiDiLavoro::DiarioRipristino(TabellaPercorsi::Voce(TabellaPercorsi::kDati));
    // A restore stopped by a kill is taken up first, when its owner is gone; told with the rest
    // at the next start otherwise.
    if (const QString reale = os::PercorsoReale(diario); !reale.isEmpty()) {
        QStringList avvisi;
        RipresaLavori::RiprendiDiario(reale, &avvisi);
        for (const QString& a : std::as_const(avvisi)) qWarning().noquote() << a;
        if (!os::PercorsoReale(diario).isEmpty()) throw inCorso(reale);
    }
    const QStringList righe{QStringLiteral("utente=") + inUnaRiga(utente()),
                            QStringLiteral("inizio=") +
                                QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))};
    try {
        diario_ = std::make_unique<DiarioOperazione>(diario, NomiDiLavoro::Diario::Ripristino, righe);
    } catch (const vb::Errore& e) {
        // Another restore made it between the look and now.
        if (e.Number() == 58) throw inCorso(diario);
        throw;
    }
}

DiarioRipristino::~DiarioRipristino() {
    // A restore ended by an exception leaves its journal for the start, which finishes the swaps
    // begun and tells what was restored.
    if (std::uncaught_exceptions() > eccezioni_) return;
    // Every swap made was confirmed by the user: the older copies beyond the newest go, then the
    // journal.
    vb::IgnoraErrori("a journal left is taken up by the start", [this] { diario_->Completa(); });
}

void DiarioRipristino::Pacchetto(const QString& pacchetto) {
    vb::IgnoraErrori("the restore goes on when its journal cannot be written",
                     [&] { diario_->Annota(QStringLiteral("pacchetto=") + inUnaRiga(pacchetto)); });
}

void DiarioRipristino::Voci(const QList<std::pair<QString, QString>>& voci) {
    QStringList righe;
    for (const auto& [tipo, codice] : voci) righe << QStringLiteral("voce\t") + chiaveVoce(tipo, codice);
    diario_->Annota(righe);
}

void DiarioRipristino::Annota(const char* cosa, const QString& tipo, const QString& codice) {
    // Not forced to disk: the steps of a swap are (before its renames), and the start finishes
    // a swap whose steps it finds whether or not it finds these marks.
    vb::IgnoraErrori("the restore goes on when its journal cannot be written",
                     [&] { diario_->Annota(QLatin1String(cosa) + u'\t' + chiaveVoce(tipo, codice), false); });
}

}  // namespace RipristinoCopia
