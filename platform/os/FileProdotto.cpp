/*
 * Tries to open a produced file and, when that fails, falls back to offering a copy. A failed
 * opening splits in two: a path that is no regular file or lies outside its folder ends with a
 * message, while a file that is there leads to a yes/no question, a choice of destination and the
 * copy. The test hook kept here replaces only the choice of destination, so the questions and the
 * copy still run.
 */
#include "platform/os/FileProdotto.h"

#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace os {

namespace {

// One function shared by the whole process; while it is empty the real save dialog is used.
std::function<QString(const QString&)>& sceltaCopia() {
    static std::function<QString(const QString&)> s;
    return s;
}

QString chiediDestinazione(const QString& percorso, const QString& titolo, QWidget* genitore) {
    QString cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) cartella = QDir::homePath();
    const QFileInfo file(percorso);
    const QString proposta = QDir(cartella).filePath(file.fileName());
    if (sceltaCopia()) return sceltaCopia()(proposta);
    // For "bilancio.pdf" the filter is "*.pdf (*.pdf);;Tutti i file (*)"; a name without an
    // extension gets no filter.
    const QString filtro = file.suffix().isEmpty()
                               ? QString()
                               : QStringLiteral("*.%1 (*.%1);;Tutti i file (*)").arg(file.suffix());
    return vb::ScegliFileDaSalvare(
        genitore, (titolo.isEmpty() ? vb::TitoloProgramma() : titolo) + QStringLiteral(" - salva una copia"),
        proposta, filtro);
}

}  // namespace

void ImpostaSceltaCopia(std::function<QString(const QString&)> scelta) {
    sceltaCopia() = std::move(scelta);
}

bool MostraFileProdotto(const QString& percorso, const QString& cartella, const QString& titolo,
                        QWidget* genitore, const AperturaFile& apertura) {
    QString errore;
    const bool aperto = apertura ? apertura(percorso, &errore) : ApriDocumento(percorso, cartella, &errore);
    if (aperto) return true;
    const QFileInfo file(percorso);
    // A file that is not there, or lies outside its folder, is only reported.
    if (!file.isFile() || !DentroCartella(percorso, cartella)) {
        vb::MsgBox(errore.isEmpty() ? QStringLiteral("Il file \"%1\" non esiste.").arg(percorso) : errore,
                   vb::vbExclamation, titolo, genitore);
        return false;
    }
    const QString completo = file.absoluteFilePath();
    QString domanda = QStringLiteral("Nessun programma ha aperto il file\r\n%1").arg(completo);
    // The cause is added only when it doesn't already hold the path as passed in, since the
    // question names the file itself.
    if (!errore.isEmpty() && !errore.contains(percorso)) domanda += QStringLiteral("\r\n(") + errore + u')';
    domanda += QStringLiteral("\r\n\r\nVuoi salvarne una copia in una cartella a tua scelta?");
    if (vb::MsgBox(domanda, vb::vbYesNo | vb::vbExclamation, titolo, genitore) != vb::vbYes) return false;
    const QString destinazione = chiediDestinazione(completo, titolo, genitore);
    if (destinazione.isEmpty()) return false;
    // Choosing the file itself ends quietly, before a copy onto its own source is tried.
    if (QFileInfo(destinazione).absoluteFilePath() == completo) return false;
    QString erroreCopia;
    if (!CopiaFile(completo, destinazione, &erroreCopia)) {
        vb::MsgBox(erroreCopia, vb::vbCritical, titolo, genitore);
        return false;
    }
    vb::MsgBox(QStringLiteral("Copia salvata in\r\n%1").arg(QFileInfo(destinazione).absoluteFilePath()),
               vb::vbInformation, titolo, genitore);
    // Still false after a saved copy: the result says whether a program took the file.
    return false;
}

}  // namespace os
