/*
 * Finds the notes document of the company in line and opens it, or offers to create it.
 * ApriNotaIntegrativa takes the path from PercorsoNotaIntegrativa and, when no file is there,
 * hands the creation to the program's shell as a command.
 */
#include "notes/mNotaIntegrativa.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "notes/ElaboratoreTesti.h"
#include "platform/os/File.h"
#include "platform/os/FileProdotto.h"
#include "platform/vb/MsgBox.h"

#include <QFileInfo>

namespace mNotaIntegrativa {

QString PercorsoNotaIntegrativa() {
    // The folder is joined to the name as it stands, so its entry has to end with a separator.
    const QString percorso = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio) +
                             QStringLiteral("Nota__Integrativa__") + mDittaInLinea::CodiceDittaInLinea +
                             QStringLiteral(".rtf");
    const QString reale = os::PercorsoReale(percorso);
    // Falls back on the composed path, so the caller gets a usable name even without a file.
    return reale.isEmpty() ? percorso : reale;
}

void ApriNotaIntegrativa() {
    const QString nota = PercorsoNotaIntegrativa();
    // Only a regular file counts.
    if (QFileInfo(nota).isFile()) {
        // As the other outputs: when nothing opens it, the cause and a copy where the user chooses.
        const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
        // The function passed in holds cartella by reference and must not be called after this
        // method has returned.
        os::MostraFileProdotto(nota, cartella, QStringLiteral("Gestione nota integrativa"), nullptr,
                               [&cartella](const QString& documento, QString* errore) {
                                   return ElaboratoreTesti::Apri(documento, cartella, errore);
                               });
        return;
    }
    // "No" is the default button, so Enter alone doesn't start the creation.
    if (vb::MsgBox(
            QStringLiteral("Occorre eseguire la creazione della nota integrativa!\nVuoi crearla adesso?"),
            vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
            QStringLiteral("Gestione nota integrativa")) != vb::vbYes)
        return;
    // Without a shell the answer has no effect.
    if (servizi::Shell* shell = servizi::ShellProgramma())
        shell->EseguiComando(QStringLiteral("NotaIntegrativaCreazione"), 0);
}

}  // namespace mNotaIntegrativa
