/*
 * Lists the entries of a zip archive and extracts the selected ones through zipx, keeping the
 * listing, the options and the last result code on the object. The order is to set the archive,
 * call Directory to fill voci_, change the selection if wanted, and then call Unzip, which packs
 * the options and a set of callbacks into one record for zipx::Estrai. The callbacks use the
 * handler pointer while the extraction runs, so the handler must outlive that call.
 */
#include "classlib/cUnzip.h"

#include "classlib/Classi.h"
#include "platform/vb/Errore.h"
#include "platform/zip/Zip.h"

#include <QDir>

CORVANE_REGISTRA_CLASSE(classlib::cUnzip)

namespace classlib {

namespace {
const QString kOrigine = QStringLiteral("QDClass.cUnzip");
const QString kOrigineEstrazione = QStringLiteral("zipx.Estrai");
const QString kFuoriIntervallo = QStringLiteral("Indice non compreso nell'intervallo");

bool informativo(const QString& t) {
    // The leading spaces are part of the prefixes, so a text matches only in exactly this form.
    return t.startsWith(QStringLiteral("  inflating: ")) || t.startsWith(QStringLiteral("    testing: "));
}
}  // namespace

void cUnzip::setZipFile(const QString& v) {
    zipFile_ = v;
    // The listing belongs to the previous archive, so indexes are out of range until Directory
    // runs again.
    voci_.clear();
}

// Turns an index from 1 into a pointer into voci_, or sets the error and returns null, which the
// File members answer with an empty value. The pointer holds only until voci_ changes.
cUnzip::Voce* cUnzip::voce(long lIndex) {
    if (lIndex < 1 || lIndex > voci_.size()) {
        impostaErrore(vb::Errore::kIndiceFuoriIntervallo, kFuoriIntervallo, kOrigine);
        return nullptr;
    }
    return &voci_[lIndex - 1];
}

QString cUnzip::FileName(long i) {
    const Voce* v = voce(i);
    return v ? v->nome : QString();
}
QString cUnzip::FileDirectory(long i) {
    const Voce* v = voce(i);
    return v ? v->cartella : QString();
}
qint64 cUnzip::FileSize(long i) {
    const Voce* v = voce(i);
    return v ? v->dimensione : 0;
}
qint64 cUnzip::FilePackedSize(long i) {
    // 64 bits: an entry of some tens of megabytes no longer overflows.
    const Voce* v = voce(i);
    // Worked back from the whole percentage, so it is approximate: 1000 bytes packed to 333 have
    // ratio 33 and give 330 here.
    return v ? qint64(v->rapporto) * v->dimensione / 100 : 0;
}
long cUnzip::FileCompressionRatio(long i) {
    const Voce* v = voce(i);
    return v ? v->rapporto : 0;
}
QDateTime cUnzip::FileDate(long i) {
    const Voce* v = voce(i);
    return v && v->data.isValid() ? v->data.toLocalTime() : QDateTime();
}
quint32 cUnzip::FileCRC(long i) {
    const Voce* v = voce(i);
    return v ? v->crc : 0;
}
QString cUnzip::FileCompressionMethod(long i) {
    const Voce* v = voce(i);
    return v ? v->metodo : QString();
}
bool cUnzip::FileEncrypted(long i) {
    const Voce* v = voce(i);
    return v && v->cifrata;
}
bool cUnzip::FileSelected(long i) {
    const Voce* v = voce(i);
    return v && v->selezionata;
}
void cUnzip::setFileSelected(long i, bool s) {
    if (Voce* v = voce(i)) v->selezionata = s;
}

void cUnzip::progress(const QString& testo) {
    if (!handler_ || messageLevel_ == euzNoMessages) return;
    if (messageLevel_ == euzPartialMessages && informativo(testo)) return;
    // The length counts UTF-8 bytes, not characters. Texts of 2 to 1023 bytes are passed on, so a
    // lone line break is dropped.
    const qsizetype n = testo.toUtf8().size();
    if (n > 1 && n < 1024) handler_->Progress(1, testo);
}

long cUnzip::Directory() {
    ClearError();
    QList<zipx::Voce> elenco;
    QString errore;
    if (!zipx::ElencaVoci(zipFile_, &elenco, &errore)) {
        // A failed listing leaves LastError clear and returns 0 just as a good one does; only the
        // result code and the progress text tell them apart.
        risultato_ = zipx::kNonApribile;
        progress(errore);
        return 0;
    }
    risultato_ = zipx::kOk;
    for (const zipx::Voce& z : elenco) {
        // "a/b/c.txt" becomes name "c.txt" in folder "a/b", while "a/b/" leaves an empty name and
        // is skipped.
        const int barra = z.nome.lastIndexOf(u'/');
        Voce v;
        v.nome = z.nome.mid(barra + 1);
        if (v.nome.isEmpty()) continue;  // a folder entry
        v.cartella = barra > 0 ? z.nome.left(barra) : QString();
        v.metodo = z.metodo;
        v.data = z.data;
        v.dimensione = z.dimensione;
        // Adding half the size rounds to the nearest percent: 335 of 1000 bytes gives (33500 +
        // 500) / 1000 = 34. An empty entry would divide by zero, so it gets 0.
        v.rapporto = z.dimensione > 0 ? long((z.compressa * 100 + z.dimensione / 2) / z.dimensione) : 0;
        v.crc = z.crc;
        v.cifrata = z.cifrata;
        v.selezionata = true;
        voci_.append(v);
    }
    return 0;
}

bool cUnzip::Unzip() {
    ClearError();
    if (zipFile_.isEmpty()) return false;

    QStringList nomi;
    for (const Voce& v : voci_)
        if (v.selezionata) nomi.append(v.cartella.isEmpty() ? v.nome : v.cartella + u'/' + v.nome);
    // A full selection is sent as an empty list of names, so the kMaxNomi limit below applies only
    // to partial selections.
    if (nomi.size() == voci_.size()) nomi.clear();
    if (nomi.size() > kMaxNomi) {
        impostaErrore(vb::Errore::kIndiceFuoriIntervallo, kFuoriIntervallo, kOrigineEstrazione);
        return false;
    }

    zipx::OpzioniEstrazione o;
    o.nomi = nomi;
    o.usaCartelle = useFolderNames_;
    o.sovrascrivi = overwriteExisting_;
    o.soloPiuRecenti = extractOnlyNewer_;
    o.spaziInUnderscore = spaceToUnderScore_;
    o.convertiFineRiga = convertCRToCRLF_;
    o.soloVerifica = testZip_;
    o.distingueMaiuscole = !caseInsensitive_;
    o.limiteVoce = limiteVoce_;
    o.limiteTotale = limiteTotale_;
    o.temporanei = temporanei_;
    o.messaggio = [this](const QString& t) { progress(t); };
    cUnzipEventi* h = handler_;
    o.annulla = [h](const QString& nome) {
        bool bCancel = false;
        if (h) h->Cancel(nome, bCancel);
        return bCancel;
    };
    if (promptToOverwrite_) {
        o.chiediSovrascrittura = [h](const QString& file) {
            // Starting from euzDoNotOverwrite, with unknown answers mapped to No, means that a
            // missing handler or an odd reply does not agree to an overwrite.
            EUZOverWriteResponse r = euzDoNotOverwrite;
            if (h) h->OverwritePrompt(file, r);
            switch (r) {
                case euzOverwriteThisFile:
                    return zipx::Sovrascrittura::Si;
                case euzOverwriteAllFiles:
                    return zipx::Sovrascrittura::Tutti;
                case euzOverwriteNone:
                    return zipx::Sovrascrittura::Nessuno;
                default:
                    return zipx::Sovrascrittura::No;
            }
        };
    }
    o.password = [h](const QString&) -> std::optional<QByteArray> {
        QString pwd;
        bool bCancel = false;
        if (h) h->PasswordRequest(pwd, bCancel);
        // Spaces around the password are not passed on, and a blank reply counts as a cancel.
        pwd = pwd.trimmed();
        if (bCancel || pwd.isEmpty()) return std::nullopt;
        return pwd.toUtf8();
    };
    const QString cartella = unzipFolder_.isEmpty() ? QDir::currentPath() : unzipFolder_;
    const zipx::EsitoEstrazione e = zipx::Estrai(zipFile_, cartella, o);
    risultato_ = e.codice;
    return e.codice == zipx::kOk;
}

void cUnzip::GetVersion(long& lMajor, long& lMinor, long& lRevision, QDateTime& dDate, QString& sExtraInfo) {
    (void)dDate;
    const QStringList parti = zipx::VersioneLibreria().split(u'.');
    // value() gives an empty text for a missing part and toLong makes it 0, so "1.10" reads as 1,
    // 10, 0. dDate is left as the caller had it.
    lMajor = parti.value(0).toLong();
    lMinor = parti.value(1).toLong();
    lRevision = parti.value(2).toLong();
    sExtraInfo = QStringLiteral("libzip");
}

}  // namespace classlib
