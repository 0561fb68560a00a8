#include "maintenance/copie/RipristinoComune.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace RipristinoCopia {

void Avvisa(const QString& testo) {
    vb::MsgBox(testo, vb::vbExclamation, kTitolo);
}

void Attesa(const QString& testo) {
    // Told only while the items are rebuilt, which may be stopped: the tall window that keeps its
    // bar and "Annulla". The window is brought up to date twenty times a second at most: a
    // studio's hundreds of small companies each take a few milliseconds.
    static QElapsedTimer ultima;
    if (ultima.isValid() && !ultima.hasExpired(50)) return;
    ultima.start();
    if (servizi::FinestraAttesa* a = servizi::Attesa()) a->Msg(testo, true, 2);
    QCoreApplication::processEvents();
}

QString SenzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

bool CreaCartella(const QString& cartella) {
    return os::CreaCartellaDati(cartella);
}

QStringList FileDi(const QString& cartella, bool nascosti) {
    return os::ElencoFile(SenzaBarra(cartella) + QStringLiteral("/*"),
                          nascosti ? os::attrNormale | os::attrNascosto : os::attrNormale);
}

QString FileSegnato() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kDati) + QStringLiteral("DatiStudio.mdb");
}

bool SegnaLasciato(const QString& cartella) {
    os::Lavoro lavoro(FileSegnato());
    if (lavoro.Messo() && lavoro.Annota(cartella)) return true;
    Avvisa(
        QStringLiteral("Impossibile segnare alle altre postazioni il ripristino in corso (%1): non è stato "
                       "sostituito nulla.")
            .arg(lavoro.Errore()));
    return false;
}

}  // namespace RipristinoCopia
