#include "maintenance/copie/RipristinoComune.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace RipristinoCopia {

void Avvisa(const QString& testo) {
    vb::MsgBox(testo, vb::vbExclamation, kTitolo);
}

namespace {
bool g_annullabile = false;
}  // namespace

void AttesaAnnullabile(bool si) {
    g_annullabile = si;
}

void Attesa(const QString& testo) {
    if (servizi::FinestraAttesa* a = servizi::Attesa()) a->Msg(testo, g_annullabile, 2);
    QCoreApplication::processEvents();
}

QString SenzaBarra(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

bool CreaCartella(const QString& cartella) {
    return os::CreaCartellaDati(cartella);
}

void RimuoviAlbero(const QString& cartella) {
    if (QFileInfo(cartella).isDir() && !QFileInfo(cartella).isSymLink())
        QDir(cartella).removeRecursively();
    else
        QFile::remove(cartella);
}

QStringList FileDi(const QString& cartella, bool nascosti) {
    return os::ElencoFile(SenzaBarra(cartella) + QStringLiteral("/*"),
                          nascosti ? os::attrNormale | os::attrNascosto : os::attrNormale);
}

QString CartellaProgramma(long indice) {
    return TabellaPercorsi::Voce(indice);
}

QString FileSegnato() {
    return CartellaProgramma(TabellaPercorsi::kDati) + QStringLiteral("DatiStudio.mdb");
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
