#include "classlib/cZip.h"

#include "classlib/Classi.h"
#include "platform/vb/Errore.h"
#include "platform/zip/Zip.h"

#include <QDir>

CORVANE_REGISTRA_CLASSE(classlib::cZip)

namespace classlib {

namespace {
const QString kOrigine = QStringLiteral("QDClass.cZip");
const QString kFuoriIntervallo = QStringLiteral("Indice non compreso nell'intervallo");
constexpr long kMaxPassword = 256;

// Every message of a run reaches Progress, as the message callback of the interface did
// (texts of 2 to 1023 bytes).
bool messaggioValido(const QString& t) {
    const qsizetype n = t.toUtf8().size();
    return n >= 2 && n <= 1023;
}

// A relative archive path is taken from the base folder, as the run's current folder.
QString percorsoArchivio(const QString& zipFile, const QString& base) {
    if (base.isEmpty() || QDir::isAbsolutePath(zipFile)) return zipFile;
    return QDir(base).filePath(zipFile);
}
}  // namespace

cZip::cZip() {
    // A new object stores neither folder entries nor folder names, and does not recurse.
    setStoreDirectories(false);
    setStoreFolderNames(false);
    setRecurseSubDirs(false);
}

EZPMsgLevel cZip::MessageLevel() const {
    if (o_.fVerbose) return ezpAllMessages;
    if (o_.fQuiet) return ezpPartialMessages;
    return ezpNoMessages;
}

void cZip::setMessageLevel(int livello) {
    switch (livello) {
        case ezpAllMessages:
            o_.fVerbose = 1, o_.fQuiet = 0;
            break;
        case ezpPartialMessages:
            o_.fVerbose = 0, o_.fQuiet = 1;
            break;
        case ezpNoMessages:
            o_.fVerbose = 0, o_.fQuiet = 0;
            break;
        default:
            break;
    }
}

long cZip::AddFileSpec(const QString& sSpec) {
    specs_.append(sSpec);
    return 0;
}

QVariant cZip::FileSpec(long nIndex) {
    if (nIndex < 1 || nIndex > specs_.size()) {
        impostaErrore(vb::Errore::kIndiceFuoriIntervallo, kFuoriIntervallo, kOrigine);
        return {};
    }
    ClearError();
    return specs_.at(nIndex - 1);
}

int cZip::esegui() {
    ClearError();
    if (specs_.size() > kMaxSpecifiche) {
        impostaErrore(vb::Errore::kIndiceFuoriIntervallo, kFuoriIntervallo, kOrigine);
        return -1;
    }
    if (zipFile_.trimmed().isEmpty()) return zipx::kNonApribile;
    zipx::OpzioniCreazione o;
    o.cartellaBase = basePath_.trimmed();
    o.ricorsivo = o_.fRecurse != 0;
    o.nomiConCartelle = o_.fJunkDir == 0;
    o.vociCartelle = o_.fNoDirEntries == 0;
    o.nascosti = o_.fSystem != 0;
    o.soloPiuRecenti = o_.fUpdate != 0;
    o.soloEsistenti = o_.fFreshen != 0;
    o.crlfInLf = o_.fCRLF_LF != 0;
    o.lfInCrlf = o_.fLF_CRLF != 0;
    o.verboso = o_.fVerbose != 0;
    o.silenzioso = o_.fQuiet != 0;
    cZipEventi* h = handler_;
    o.messaggio = [h](const QString& t) {
        if (h && messaggioValido(t)) h->Progress(1, t);
    };
    o.annulla = [h](const QString& nome) {
        if (!h || nome.toUtf8().size() > 1023) return false;
        bool bCancel = false;
        h->Cancel(nome, bCancel);
        return bCancel;
    };

    if (o_.fDeleteEntries) {
        const zipx::EsitoCreazione e =
            zipx::EliminaVoci(percorsoArchivio(zipFile_, o.cartellaBase), specs_, o.messaggio);
        return e.codice;
    }

    if (o_.fEncrypt) {
        // The password is asked twice, the second time to confirm it.
        QString prima;
        for (int volta = 0; volta < 2; ++volta) {
            QString pwd;
            bool bCancel = false;
            if (h) h->PasswordRequest(pwd, kMaxPassword, volta == 1, bCancel);
            if (bCancel || pwd.trimmed().isEmpty()) return zipx::kAnnullato;
            if (volta == 0)
                prima = pwd;
            else if (pwd != prima)
                return zipx::kParametriErrati;
        }
        o.password = prima.toUtf8().left(kMaxPassword);
    }
    if (o_.fComment) {
        QString commento;
        bool bCancel = false;
        if (h) h->CommentRequest(commento, bCancel);
        if (bCancel || commento.trimmed().isEmpty()) return zipx::kAnnullato;
        o.commento = commento.toUtf8();
    }
    return zipx::Crea(percorsoArchivio(zipFile_, o.cartellaBase), specs_, o).codice;
}

}  // namespace classlib

namespace classlib {

void cZip::Zip() {
    const int codice = esegui();
    // A run stopped before the archive call (error 9 on the object) is no success either: the
    // result of an earlier run must not answer for it.
    risultato_ = codice >= 0 ? codice : zipx::kParametriErrati;
}

void cZip::Delete() {
    o_.fDeleteEntries = 1;
    esegui();
    o_.fDeleteEntries = 0;
}

}  // namespace classlib
