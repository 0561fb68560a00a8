/*
 * Rebuilds the standard documents or one company in a new folder beside the one in use, out of the
 * entries already unpacked in W. Both builders run the same course: the new folder is named in the
 * mark, then made, each entry is renamed into it while Copiati records the moves, the archives are
 * checked, and at the end the files are queued for the disk and *p is filled for the swap. Since
 * entries are moved, W loses them as the work goes on, and a rebuilt folder removed after a
 * failure takes its entries with it.
 */
#include "maintenance/copie/RipristinoRicostruzione.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/VociCopia.h"
#include "platform/db/Database.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/PassiPerProve.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cerrno>

namespace RipristinoCopia {

namespace {

// The files moved into a rebuilt folder and its folders, written to disk on other threads once
// the folder has passed its checks, while the next one is rebuilt; the swaps wait for them.
struct Copiati {
    QStringList file;
    QStringList cartelle;
    // The checks know an archive by its entry name in W; after the move this map leads from the
    // path in the rebuilt folder back to that name, and so to the result.
    QHash<QString, QString> daVoce;  // each file's path -> the name of its entry in W
    VociCopia::NomiSenzaMaiuscole nomi;
};

// Two entries whose files differ only in case (VociCopia::NomiSenzaMaiuscole): the sentence
// naming them, empty when the entry takes a name of its own.
QString doppione(const QString& voce, const QString& percorso, Copiati* copiati) {
    // The whole destination path is compared, so the same file name in NI and in the folder above
    // it is no clash.
    const QString doppia = copiati->nomi.Aggiungi(percorso, voce);
    return doppia.isEmpty() ? doppia : QStringLiteral("la copia di sicurezza contiene ") + doppia;
}

// One entry of W into the rebuilt folder, where it stays: W lies on the data's disk, so the
// entry is renamed, never written again. An archive waits for its check in W to end first.
// False with the message shown.
bool spostaInCartella(const QString& w, const QString& voce, const QString& cartella, const QString& nome,
                      ControlliVoci* controlli, Copiati* copiati) {
    QString errore;
    // The list of folders to write to disk also tells which ones exist: the callers enter those
    // they made themselves, so only a subfolder such as Allegati is made here, at its first entry.
    if (!copiati->cartelle.contains(cartella)) {
        if (!CreaCartella(cartella)) {
            Avvisa(QStringLiteral("Impossibile creare la cartella '%1': %2.")
                       .arg(cartella, os::DescrizioneErroreSistema(errno)));
            return false;
        }
        copiati->cartelle << cartella;
    }
    // Only the wait matters here and the result is dropped; incompleta asks for it again once
    // every entry is in place.
    if (controlli) controlli->Di(voce);
    if (!os::SpostaFile(w + u'/' + voce, cartella + u'/' + nome, &errore)) {
        Avvisa(errore);
        return false;
    }
    // Recorded only after the rename succeeded, so both lists hold nothing but files that are in
    // the rebuilt folder.
    copiati->file << cartella + u'/' + nome;
    copiati->daVoce.insert(cartella + u'/' + nome, voce);
    return true;
}

// Entries set aside do not fail the item: they stay in W, and one message lists them all, with di
// saying which item they belong to.
void avvisaScartati(const QStringList& scartati, const QString& di) {
    if (scartati.isEmpty()) return;
    Avvisa(
        QStringLiteral("Alcuni file della copia di sicurezza (%1) hanno un nome che non indica un file nella "
                       "sua cartella e non sono stati ripristinati:\n%2")
            .arg(di, scartati.join(u'\n')));
}

// What a rebuilt company folder t lacks to be whole: the general archive, or the archive of a
// year its general archive lists; "" when nothing. The years are those its check in W read
// (copiati, controlli), or read here.
QString incompleta(const QString& t, const Copiati& copiati, ControlliVoci* controlli) {
    const QString generale = os::PercorsoReale(t + QStringLiteral("/DatiGenerali.mdb"));
    if (generale.isEmpty()) return QStringLiteral("manca l'archivio generale (DatiGenerali.mdb)");
    std::optional<Guasto> controllo;
    // The path found on disk is the key, so its spelling must be the one given at the move. When
    // it has no entry, or no checks were passed in, controllo stays empty and the years are read
    // from the archive below.
    if (const QString voce = copiati.daVoce.value(generale); controlli && !voce.isEmpty())
        controllo = controlli->Di(voce);
    QStringList anni;
    // The check's years are used only when it found no damage and got as far as reading them. A
    // list that could not be read counts as incomplete, as it does when the query below raises.
    if (controllo && controllo->tipo == Guasto::Nessuno && controllo->anniLetti) {
        if (!controllo->erroreAnni.isEmpty())
            return QStringLiteral("l'archivio generale non elenca gli esercizi (%1)")
                .arg(controllo->erroreAnni);
        anni = controllo->anni;
    } else {
        const db::ConnessionePtr c = db::Connessione::Apri(generale, os::PasswordArchivi());
        if (!c) return QStringLiteral("manca l'archivio generale (DatiGenerali.mdb)");
        try {
            anni = mStruttureMDB::LeggiTesti(
                *c, QStringLiteral("SELECT Codice FROM ElencoEsercizi ORDER BY Codice"));
        } catch (const vb::Errore& e) {
            return QStringLiteral("l'archivio generale non elenca gli esercizi (%1)").arg(e.Description());
        }
    }
    QStringList mancanti;
    for (const QString& a : anni) {
        const QString nome = QStringLiteral("Esercizio") + a.trimmed() + QStringLiteral(".mdb");
        // A year code that is not a single name counts as missing without being looked for, since
        // it could point outside t. A good one is trimmed first: " 2023 " asks for
        // Esercizio2023.mdb.
        if (!mCodiciAzienda::NomeSingolo(a.trimmed()) || os::PercorsoReale(t + u'/' + nome).isEmpty())
            mancanti << nome;
    }
    if (mancanti.isEmpty()) return {};
    return QStringLiteral(
               "la copia di sicurezza è incompleta, mancano gli archivi degli esercizi che "
               "l'azienda elenca: %1")
        .arg(mancanti.join(QStringLiteral(", ")));
}

// Where an entry of a company goes in its rebuilt folder T ("" for entries that stay in W).
QString destinazioneVoce(const QString& resto, QString* nome) {
    // Sets *nome even when the prefix does not match; the branches further down that return a
    // folder set it again.
    auto dopo = [&](const QString& prefisso) {
        *nome = resto.mid(prefisso.size());
        return resto.startsWith(prefisso, Qt::CaseInsensitive);
    };
    // These two come before the test for a brace: "{NI}a.txt" also begins with one, and would
    // otherwise be taken for a year "NI" and sent to DocumentiNI.
    if (dopo(VociCopia::kAllegati)) return QStringLiteral("Allegati");
    if (dopo(VociCopia::kNI)) return QStringLiteral("NI");
    if (resto.startsWith(u'{')) {
        const int chiusa = resto.indexOf(u'}');
        if (chiusa < 0) return {};
        // For "{2023}lettera.doc" the closing brace is at 5, so the year is the 4 characters from
        // 1, the file is "lettera.doc" and the folder Documenti2023.
        const QString anno = resto.mid(1, chiusa - 1);
        *nome = resto.mid(chiusa + 1);
        // "/" can be no folder's name, so it serves as a mark: the caller lists the entry among
        // those set aside, while an empty result leaves it in W without a word.
        return mCodiciAzienda::NomeSingolo(anno) ? QStringLiteral("Documenti") + anno : QStringLiteral("/");
    }
    *nome = resto;
    // A name without a brace goes to the root of the company's folder, told as ".", if it contains
    // ".MDB" in any case.
    return resto.contains(QLatin1String(".MDB"), Qt::CaseInsensitive) ? QStringLiteral(".") : QString();
}

}  // namespace

QStringList VociCon(const QStringList& voci, const QString& prefisso) {
    QStringList r;
    for (const QString& v : voci)
        if (v.startsWith(prefisso, Qt::CaseInsensitive)) r << v;
    return r;
}

Esito RicostruisciDocumenti(const QString& w, const QStringList& voci, ControlliVoci* controlli,
                            os::SincronizzazioneInCorso* suDisco, Preparato* p) {
    Attesa(QStringLiteral("Attendere prego, ripristino dei documenti standard in corso..."));
    vb::PassoPerProve(QStringLiteral("ricostruzione dei documenti"));
    const QString d = SenzaBarra(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti));
    // A name of this restore's own beside the folder in use.
    const QString nuova = mFileAzienda::NomeProvvisorio(d, NomiDiLavoro::Provvisorio::Ripristino);
    const QString ni = nuova + QStringLiteral("/NI");
    // Marked before it exists, so that a stop at any later point finds the folder already named.
    // If the mark fails there is nothing to remove yet.
    if (!SegnaLasciato(nuova)) return Esito::Interrotto;
    if (!CreaCartella(nuova) || !CreaCartella(ni)) {
        Avvisa(QStringLiteral("Impossibile creare la cartella '%1': %2.")
                   .arg(nuova, os::DescrizioneErroreSistema(errno)));
        // The first folder may have been made and only NI have failed, so the removal is needed
        // here too.
        mFileAzienda::RimuoviAlbero(nuova);
        return Esito::Interrotto;
    }
    const QString prefissoNI = VociCopia::kDocumenti + VociCopia::kNI;
    QStringList scartate;
    Copiati copiati;
    copiati.cartelle << nuova << ni;
    for (const QString& v : VociCon(voci, VociCopia::kDocumenti)) {
        // Every notes text also begins with the shorter prefix, so the longer one is tried first:
        // "{DOCUMENTI}{NI}a.txt" becomes NI/a.txt, "{DOCUMENTI}Catalogo.mdb" becomes Catalogo.mdb.
        const bool testo = v.startsWith(prefissoNI, Qt::CaseInsensitive);
        const QString nome = v.mid(testo ? prefissoNI.size() : VociCopia::kDocumenti.size());
        if (!ArchivioCompresso::NomeVoceValido(nome)) {
            scartate << v;
            continue;
        }
        if (const QString doppia = doppione(v, (testo ? ni : nuova) + u'/' + nome, &copiati);
            !doppia.isEmpty()) {
            Avvisa(QStringLiteral("I documenti standard non sono stati ripristinati: %1.").arg(doppia));
            mFileAzienda::RimuoviAlbero(nuova);
            // Saltato, not Interrotto: the fault lies in the package's documents, not in the disk
            // or the folder being written.
            return Esito::Saltato;
        }
        if (!spostaInCartella(w, v, testo ? ni : nuova, nome, controlli, &copiati)) {
            mFileAzienda::RimuoviAlbero(nuova);
            return Esito::Interrotto;
        }
    }
    avvisaScartati(scartate, QStringLiteral("documenti standard"));
    vb::PassoPerProve(QStringLiteral("controllo dei documenti"));
    // The documents come with the catalogue that lists them, or not at all.
    const QString guasto =
        os::PercorsoReale(nuova + QStringLiteral("/Catalogo.mdb")).isEmpty()
            ? QStringLiteral("la copia di sicurezza non contiene il loro catalogo (Catalogo.mdb)")
            : ArchiviIntegri(nuova, copiati.daVoce, controlli);
    if (!guasto.isEmpty()) {
        Avvisa(QStringLiteral("I documenti standard non sono stati ripristinati: %1.").arg(guasto));
        mFileAzienda::RimuoviAlbero(nuova);
        return Esito::Saltato;
    }
    // The folders are queued with the files, because a rename lasts through a power cut only once
    // the directory holding the name is on disk too.
    suDisco->Aggiungi(copiati.file + copiati.cartelle);
    *p = {kDocumenti, nuova, d, QString(), QString(), {}};
    return Esito::Fatto;
}

// The key chiave finds the entries in the package, while codice names the folder and is what the
// user is told. Every entry of voci must begin with the prefix of chiave: the prefix is cut off by
// its length, with no test.
Esito RicostruisciAzienda(const QString& w, const QStringList& voci, const QString& chiave,
                          const QString& codice, ControlliVoci* controlli,
                          os::SincronizzazioneInCorso* suDisco, Preparato* p) {
    Attesa(QStringLiteral("Attendere prego, ripristino dell'azienda ") + codice +
           QStringLiteral(" in corso..."));
    const QString t = mFileAzienda::NomeProvvisorio(TabellaPercorsi::Voce(TabellaPercorsi::kDitte) + codice,
                                                    NomiDiLavoro::Provvisorio::Ripristino);
    if (!SegnaLasciato(t)) return Esito::Interrotto;
    if (!CreaCartella(t)) {
        Avvisa(QStringLiteral("Impossibile creare la cartella '%1': %2.")
                   .arg(t, os::DescrizioneErroreSistema(errno)));
        return Esito::Interrotto;
    }
    const QString prefisso = VociCopia::PrefissoDitta(chiave);
    QString nome;
    // The company's name is read and its file taken out of W before the moves. If the file is
    // absent or cannot be opened, nome stays empty and the restore goes on.
    const QString fileNome = os::PercorsoReale(w + u'/' + prefisso + VociCopia::kRagioneSociale);
    if (!fileNome.isEmpty()) {
        QFile f(fileNome);
        if (f.open(QIODevice::ReadOnly)) nome = VociCopia::LeggiRagioneSociale(f.readAll());
        f.close();
        QFile::remove(fileNome);
    }
    QStringList scartate;
    Copiati copiati;
    copiati.cartelle << t;
    for (const QString& v : voci) {
        // The listing still holds the entry removed above. Without this skip "{RAGIONESOCIALE}"
        // would be parsed as a year with no file name after it.
        if (!fileNome.isEmpty() && v == QFileInfo(fileNome).fileName()) continue;
        QString file;
        const QString sotto = destinazioneVoce(v.mid(prefisso.size()), &file);
        if (sotto.isEmpty()) continue;
        if (sotto == QLatin1String("/") || !ArchivioCompresso::NomeVoceValido(file)) {
            scartate << v;
            continue;
        }
        vb::PassoPerProve(QStringLiteral("copia di ") + v);
        const QString cartella = sotto == QLatin1String(".") ? t : t + u'/' + sotto;
        if (const QString doppia = doppione(v, cartella + u'/' + file, &copiati); !doppia.isEmpty()) {
            Avvisa(QStringLiteral("L'azienda %1 non è stata ripristinata: %2.").arg(codice, doppia));
            mFileAzienda::RimuoviAlbero(t);
            return Esito::Saltato;
        }
        if (!spostaInCartella(w, v, cartella, file, controlli, &copiati)) {
            mFileAzienda::RimuoviAlbero(t);
            return Esito::Interrotto;
        }
    }
    avvisaScartati(scartate, QStringLiteral("azienda ") + codice);
    vb::PassoPerProve(QStringLiteral("controllo dell'azienda ") + codice);
    // Damage is looked for first: the list of years is worth reading only from a general archive
    // that passed its check.
    QString guasto = ArchiviIntegri(t, copiati.daVoce, controlli);
    if (guasto.isEmpty()) guasto = incompleta(t, copiati, controlli);
    if (!guasto.isEmpty()) {
        Avvisa(QStringLiteral("L'azienda %1 non è stata ripristinata: %2.").arg(codice, guasto));
        mFileAzienda::RimuoviAlbero(t);
        return Esito::Saltato;
    }
    // In *p the folder to replace stays empty for a company, as RegistraRipristinata derives it
    // from codice.
    suDisco->Aggiungi(copiati.file + copiati.cartelle);
    *p = {kDitta, t, QString(), codice, nome, {}};
    return Esito::Fatto;
}

}  // namespace RipristinoCopia
