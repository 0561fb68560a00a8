#include "notes/ElaboratoreTesti.h"

#include "archive/RegistroProgramma.h"
#include "platform/os/File.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>

namespace ElaboratoreTesti {

namespace {

// The document as it is on disk (any case), after the checks; empty with the message.
QString documentoVerificato(const QString& documento, const QString& cartella, QString* errore) {
    const QString reale = os::PercorsoReale(documento);
    if (reale.isEmpty() || !QFileInfo(reale).isFile()) {
        if (errore) *errore = QStringLiteral("Il file specificato non esiste: ") + documento;
        return {};
    }
    if (!os::DentroCartella(reale, cartella)) {
        if (errore)
            *errore = QStringLiteral("Il documento \"%1\" non si trova nella sua cartella: non viene aperto")
                          .arg(documento);
        return {};
    }
    return reale;
}

// Starts the program detached (it outlives the program's wait); its process number in *pid.
bool avvia(const Comando& c, const QString& documento, qint64* pid, QString* errore) {
    QProcess processo;
    processo.setProgram(c.programma);
    processo.setArguments(c.argomenti);
    processo.setWorkingDirectory(QFileInfo(documento).absolutePath());
    if (processo.startDetached(pid)) return true;
    if (errore)
        *errore = QStringLiteral("Impossibile avviare il programma di videoscrittura \"") + c.programma +
                  QStringLiteral("\": indicarne un altro nell'impostazione ElaboratoreTesti.");
    return false;
}

// LibreOffice shows windows only through one of its desktop plug-ins ("libvclplug_gtk3lo.so",
// "libvclplug_genlo.so" ...) beside its program: the build without them (Debian's "-nogui"
// packages) converts documents but never shows one, and would be started for nothing.
bool writerConFinestre(const QString& soffice) {
    const QDir cartella = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absoluteDir();
    return !cartella.entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty();
}

// Without a word processor of its own the document goes to the desktop's program for its type;
// when none takes it, the cause says what is missing.
bool apriColDesktop(const QString& documento, const QString& cartella, QString* errore) {
    if (os::ApriDocumento(documento, cartella, errore)) return true;
    if (errore)
        *errore = QStringLiteral(
            "nessun programma di videoscrittura: l'impostazione ElaboratoreTesti non ne indica uno, "
            "LibreOffice "
            "Writer con le sue finestre non è installato e il desktop non ha un programma per i file .rtf");
    return false;
}

}  // namespace

Comando ComandoPer(const QString& documento) {
    Comando c;
    const QString impostazione =
        RegistroProgramma::LeggiRegistro(QStringLiteral("ElaboratoreTesti")).testo().trimmed();
    if (!impostazione.isEmpty()) {
        QStringList parti = QProcess::splitCommand(impostazione);
        if (!parti.isEmpty()) {
            c.programma = parti.takeFirst();
            c.argomenti = parti;
        }
    } else if (const QString writer = QStandardPaths::findExecutable(QStringLiteral("soffice"));
               !writer.isEmpty() && writerConFinestre(writer)) {
        c.programma = writer;
        c.argomenti = {QStringLiteral("--writer")};
    }
    if (!c.programma.isEmpty()) c.argomenti << documento;
    return c;
}

QString FileBlocco(const QString& documento) {
    const QFileInfo f(documento);
    return f.absolutePath() + QStringLiteral("/.~lock.") + f.fileName() + u'#';
}

bool Apri(const QString& documento, const QString& cartella, QString* errore) {
    const QString reale = documentoVerificato(documento, cartella, errore);
    if (reale.isEmpty()) return false;
    const Comando c = ComandoPer(reale);
    if (c.programma.isEmpty()) return apriColDesktop(reale, cartella, errore);
    return avvia(c, reale, nullptr, errore);
}

bool Modifica::Avvia(const QString& documento, const QString& cartella, QString* errore) {
    processo_ = 0;
    documento_ = documentoVerificato(documento, cartella, errore);
    if (documento_.isEmpty()) return false;
    const Comando c = ComandoPer(documento_);
    if (c.programma.isEmpty()) return apriColDesktop(documento_, cartella, errore);
    return avvia(c, documento_, &processo_, errore);
}

bool Modifica::ProcessoAttivo() const {
    if (processo_ <= 0 || (::kill(pid_t(processo_), 0) != 0 && errno != EPERM)) return false;
    // A process that has ended stays until whoever adopted it reaps it, which may take seconds:
    // its state (after the name in brackets) tells it is a zombie.
    QFile stato(QStringLiteral("/proc/%1/stat").arg(processo_));
    if (!stato.open(QIODevice::ReadOnly)) return true;
    const QByteArray riga = stato.readAll();
    const qsizetype fine = riga.lastIndexOf(')');
    const char s = fine >= 0 && fine + 2 < riga.size() ? riga.at(fine + 2) : 'R';
    return s != 'Z' && s != 'X';
}

bool Modifica::Bloccato() const {
    return !documento_.isEmpty() && QFileInfo::exists(FileBlocco(documento_));
}

}  // namespace ElaboratoreTesti
