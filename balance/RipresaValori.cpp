/*
 * Copies the amounts of another archive into one column of BilancioUfficiale in the year in line:
 * the current year from the accounting product Lirana, the previous year from the archive of the
 * year before. The two functions that talk to the user find the source, ask for confirmation, run
 * the shared copy and turn a vb::Errore into a message and false. The copy reads its source first,
 * then writes the rows, the derived totals and the note's table in one transaction. The check of
 * Lirana's installation and version stands apart: the Lirana copy does not repeat it.
 */
#include "balance/RipresaValori.h"

#include "archive/RegistroProgramma.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/SalvataggioBilancio.h"
#include "company/mCodiciAzienda.h"
#include "company/mLirana.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>

namespace g = qdGestioneTabelle;

namespace RipresaValori {

namespace {

const QString kEsercizio = QStringLiteral("dbEsercizio");
const QString kOrigine = QStringLiteral("RipresaValori");

struct RigaOrigine {
    QString codice;
    vb::Valuta importo;  // rounded to whole units
};

// The codes and current-year amounts of the source's BilancioUfficiale, in its order.
QList<RigaOrigine> righeOrigine(const db::ConnessionePtr& origine) {
    QList<RigaOrigine> righe;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT codPianoContiCee, ImportoAnnoAttuale FROM BilancioUfficiale"), origine,
            db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext())
        righe << RigaOrigine{rs.Value(0).testo(), qdGestioneStringhe::Arrotonda(rs.Value(1), 0)};
    return righe;
}

// The sign factor of every item of the year's chart; an item without a sign is absent.
QHash<QString, int64_t> segni(const db::ConnessionePtr& c) {
    // The keys are case folded, and copia folds the source's codes in the same way before it looks
    // them up.
    QHash<QString, int64_t> s;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT CodiceCee, Segno FROM PianoContiCee"), c, db::adOpenStatic,
            db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variante segno = rs.Value(1);
        // Leaving out a Null sign lets copia tell an item without a sign from one with a factor.
        if (!segno.IsNull()) s.insert(rs.Value(0).testo().toCaseFolded(), segno.CLng());
    }
    return s;
}

// Writes one amount column from the source rows in one transaction on the year in line. The
// rows the year could not hold as they came, for the user (empty when none).
QString copia(const db::ConnessionePtr& origine, const QString& colonna, bool conSegno) {
    // The source is read whole before the transaction starts, so one that cannot be read raises
    // its error before the year is changed.
    const QList<RigaOrigine> righe = righeOrigine(origine);
    const db::ConnessionePtr c = g::Connessione(kEsercizio);
    const QHash<QString, int64_t> segno = conSegno ? segni(c) : QHash<QString, int64_t>();
    // The column is one of the two amount columns, named by the callers below.
    const QString aggiorna =
        QStringLiteral("UPDATE BilancioUfficiale SET %1 = ? WHERE codPianoContiCee = ?").arg(colonna);
    const QString inserisci =
        QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee, %1) VALUES (?, ?)").arg(colonna);
    QString avviso;
    g::EseguiInTransazione(kEsercizio, [&] {
        // The accounting product's balance replaces the current year's whole, as the question
        // says: an item it does not list keeps no amount of its own.
        if (conSegno) c->Execute(QStringLiteral("UPDATE BilancioUfficiale SET ImportoAnnoAttuale = 0"));
        QSet<QString> presenti = SalvataggioBilancio::CodiciPresenti(c);
        for (const RigaOrigine& r : righe) {
            const QString chiave = r.codice.toCaseFolded();
            vb::Variante importo(r.importo);
            if (conSegno) {
                const auto s = segno.constFind(chiave);
                // A code that the chart lacks, or holds without a sign, gets Null instead of the 0
                // written above. Otherwise the factor is applied: 1500 with factor -1 is stored as
                // -1500.
                importo = s == segno.cend() ? vb::Variante::Null() : vb::Variante(r.importo.per(*s));
            }
            if (presenti.contains(chiave)) {
                c->Execute(aggiorna, {importo, r.codice});
            } else {
                c->Execute(inserisci, {r.codice, importo});
                // A code inserted here counts as present from now on, so if the source lists it
                // twice the second row updates the first instead of inserting another, and the
                // last amount stays.
                presenti.insert(chiave);
            }
        }
        if (conSegno) {
            // The accounting product's details: the totals of the full view and the derived rows
            // of the year follow them.
            avviso = SalvataggioBilancio::DescrizioneSostituite(
                SalvataggioBilancio::CompletaImporti(c, SalvataggioBilancio::kAnnoAttuale));
        } else {
            // The previous year as that year left its rows; one without the derived rows (its
            // amounts came in before every way in wrote them) gets them from its full rows.
            QSet<QString> origine;
            // Here origine is the set declared just above, which hides the connection of the same
            // name until the end of this block.
            for (const RigaOrigine& r : righe) origine.insert(r.codice.toCaseFolded());
            // One derived code missing from the source is enough to have the previous year
            // completed; only a source that holds them all keeps its derived rows as copied.
            const bool intera = std::all_of(
                SalvataggioBilancio::CodiciDerivati().cbegin(), SalvataggioBilancio::CodiciDerivati().cend(),
                [&](const QString& d) { return origine.contains(d.toCaseFolded()); });
            // The result is not kept, so avviso stays empty whenever the previous year is copied.
            SalvataggioBilancio::CompletaImporti(
                c, intera ? SalvataggioBilancio::kNessunAnno : SalvataggioBilancio::kAnnoPrecedente);
        }
        // Comes last because the amounts must be final by then: the rows are copied and the totals
        // completed. It is still inside the transaction.
        SalvataggioBilancio::ScriviTabellaNota();
    });
    return avviso;
}

QString messaggioErrore(const QString& cosa, const vb::Errore& e) {
    // The description is put in last, so a marker such as "%1" inside it is not taken for a place
    // to fill.
    return QStringLiteral("%1\nErrore %2: %3\n\nRipresa dei valori NON effettuata.")
        .arg(cosa)
        .arg(e.Number())
        .arg(e.Description());
}

bool chiedi(const QString& testo, const QString& data, const QString& anno, QWidget* finestra) {
    const QString domanda = testo + data +
                            QStringLiteral(
                                ".\nAVVERTENZA! I valori attuali saranno perduti.\n"
                                "Vuoi continuare?");
    // Any answer other than yes counts as a refusal, and the callers then return false without a
    // further message.
    return vb::MsgBox(domanda, vb::vbYesNo | vb::vbQuestion,
                      QStringLiteral("Ripresa valori al ") + data + anno, finestra) == vb::vbYes;
}

// A failed read leaves the text empty. LiranaUtilizzabile then reports a missing path as not
// installed and a missing version as obsolete.
QString leggiLirana(const QString& nome) {
    long radice = 0;
    QString chiave = mLirana::ChiaveLirana();
    QString valore;
    vb::IgnoraErrori("a settings file that cannot be read counts as a missing value", [&] {
        valore = RegistroProgramma::LeggiRegistro(nome, os::REG_SZ, radice, chiave).testo().trimmed();
    });
    return valore;
}

// The accounting product's year archive of the company and year in line, opened for reading
// only; it must lie in the product's data folder. Raises why it cannot be used.
db::ConnessionePtr apriArchivioLirana() {
    const QString cartella = mLirana::CartellaDati();
    const QString codice = mDittaInLinea::CodiceDittaInLinea;
    const QString anno = mDittaInLinea::EsercizioInLinea.trimmed();
    // Code and year become parts of the archive's path, so both must pass NomeSingolo before the
    // path is built. The number 53 matters to RiprendiValoriLirana, which shows its general
    // message alone for it and adds the description for other numbers.
    if (cartella.isEmpty() || !mCodiciAzienda::NomeSingolo(codice) || !mCodiciAzienda::NomeSingolo(anno))
        throw vb::Errore(53, QStringLiteral("Archivio non trovato."), kOrigine);
    const QString percorso = mLirana::ArchivioEsercizio(codice, anno);
    const QFileInfo file(percorso);
    const QString radice = QFileInfo(cartella).canonicalFilePath();
    // Both paths are canonical, with links and ".." resolved, so the prefix test compares real
    // places. The added slash keeps a sibling out: "/dati2/x" does not start with "/dati/". An
    // empty root must be refused first, since the prefix would then be a bare "/", with which
    // every absolute path begins on systems of that kind.
    if (!file.isFile() || radice.isEmpty() || !file.canonicalFilePath().startsWith(radice + u'/'))
        throw vb::Errore(53, QStringLiteral("Archivio non trovato: ") + percorso, kOrigine);
    vb::Errore errore(0, {});
    db::ConnessionePtr c =
        db::Connessione::ApriSolaLettura(file.canonicalFilePath(), mLirana::PasswordArchivi(), &errore);
    // A null connection is turned into the error that the opening call was given to fill, so the
    // caller sees its number and description.
    if (!c) throw errore;
    return c;
}

}  // namespace

QString VersioneMinima() {
    return QStringLiteral("0001.0004.0006");
}

bool VersioneAdeguata(const QString& versione) {
    // This compares texts, not numbers, and orders versions rightly only while each group is
    // padded to four digits: "0001.0004.0010" passes and "0001.0003.0099" does not. An empty
    // version is below the minimum.
    return versione >= VersioneMinima();
}

std::optional<QString> EsercizioPrecedente(const QDate& inizioEsercizio) {
    // The previous year must end the day before this one starts: for a start on 1 January 2024 the
    // search is for an end on 31 December 2023. A year that ends on another day is not found, even
    // if it is the nearest one.
    const QDate fine = inizioEsercizio.addDays(-1);
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT Codice, FineEsercizio FROM ElencoEsercizi"),
            g::Connessione(QStringLiteral("dbDatiGenerali")), db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variante f = rs.Value(1);
        // A year without an end date is skipped, and the first match in the table's order wins.
        if (!f.IsNull() && f.CDate().date() == fine) return rs.Value(0).testo().trimmed();
    }
    return std::nullopt;
}

QString CopiaAnnoAttuale(const db::ConnessionePtr& origine) {
    return copia(origine, QStringLiteral("ImportoAnnoAttuale"), true);
}

// The amounts are taken with the sign they have in the source, without the chart's factors, and
// the column is not set to 0 first. The text that copia returns is always empty here, so it is
// dropped.
void CopiaAnnoPrecedente(const db::ConnessionePtr& origine) {
    copia(origine, QStringLiteral("ImportoAnnoPrecedente"), false);
}

bool LiranaUtilizzabile(const QString& titolo, QWidget* finestra) {
    if (leggiLirana(QStringLiteral("ArchiviPath")).isEmpty()) {
        vb::MsgBox(QStringLiteral("Lirana non installato!"), vb::vbExclamation, titolo, finestra);
        return false;
    }
    if (!VersioneAdeguata(leggiLirana(QStringLiteral("ProgrammaVersione")))) {
        vb::MsgBox(
            QStringLiteral("LIRANA, versione obsoleta: è necessario aggiornare il programma Lirana per "
                           "poter effettuare il prelievo dati!"),
            vb::vbExclamation, vb::TitoloProgramma(), finestra);
        return false;
    }
    return true;
}

bool RiprendiValoriLirana(const QString& data, const QString& titolo, QWidget* finestra) {
    db::ConnessionePtr origine;
    try {
        // The source is opened before the question, so the user is not asked to give up the
        // present values for an archive that cannot be opened.
        origine = apriArchivioLirana();
    } catch (const vb::Errore& e) {
        QString messaggio = QStringLiteral(
            "Azienda o esercizio non trovato in Lirana.\nL'operazione non può "
            "essere portata a termine!");
        // A file that is there but does not read says why.
        if (e.Number() != 53) messaggio += QStringLiteral("\n\n") + e.Description();
        vb::MsgBox(messaggio, vb::vbCritical, titolo, finestra);
        return false;
    }
    if (!chiedi(QStringLiteral("Questa funzione permette di prelevare, dalla contabilità Lirana, i valori di "
                               "bilancio al "),
                data, QStringLiteral(" (anno attuale)"), finestra))
        return false;
    // Handles the pending events, so that the windows can repaint after the question closes; the
    // copy then runs on this thread without returning to the event loop.
    QCoreApplication::processEvents();
    QString avviso;
    try {
        avviso = CopiaAnnoAttuale(origine);
    } catch (const vb::Errore& e) {
        vb::MsgBox(messaggioErrore(QStringLiteral("Impossibile riprendere i valori da Lirana."), e),
                   vb::vbCritical, titolo, finestra);
        return false;
    }
    // The copy is already done at this point: the replaced rows are only reported, and the
    // function still returns true.
    if (!avviso.isEmpty())
        vb::MsgBox(
            QStringLiteral("Righe di Lirana del formato abbreviato sostituite dai valori delle voci del "
                           "formato esteso, che le dettagliano in modo diverso:\n") +
                avviso,
            vb::vbExclamation, titolo, finestra);
    return true;
}

bool RiprendiAnnoPrecedente(const QString& data, const QString& titolo, QWidget* finestra) {
    std::optional<QString> precedente;
    try {
        // Only the presence of the previous year in the list is checked before the question; its
        // archive is opened after the user agrees.
        precedente = EsercizioPrecedente(mDittaInLinea::InizioEsercizioInLinea);
    } catch (const vb::Errore& e) {
        vb::MsgBox(messaggioErrore(QStringLiteral("Impossibile leggere l'elenco degli esercizi."), e),
                   vb::vbCritical, titolo, finestra);
        return false;
    }
    if (!precedente) {
        vb::MsgBox(
            QStringLiteral("L'esercizio precedente non è presente. L'operazione non può essere portata a "
                           "termine!"),
            vb::vbCritical, titolo, finestra);
        return false;
    }
    if (!chiedi(QStringLiteral("Questa funzione permette di prelevare, dal Corvane (non dalla contabilità) "
                               "dell'anno precedente, i valori di bilancio al "),
                data, QStringLiteral(" (anno precedente)"), finestra))
        return false;
    QCoreApplication::processEvents();
    try {
        // The code read from the list becomes part of the archive's name, so it is checked before
        // the path is built. Throwing inside the try block shows a refused code through the same
        // message as a failed opening or copy.
        if (!mCodiciAzienda::NomeSingolo(*precedente))
            throw vb::Errore(5, mCodiciAzienda::MessaggioCodiceNonValido(*precedente), kOrigine);
        const QString percorso = g::PercorsoArchivio(TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea),
                                                     QStringLiteral("Esercizio") + *precedente);
        vb::Errore errore(0, {});
        db::ConnessionePtr origine =
            db::Connessione::ApriSolaLettura(percorso, os::PasswordArchivi(), &errore);
        if (!origine) throw errore;
        CopiaAnnoPrecedente(origine);
    } catch (const vb::Errore& e) {
        vb::MsgBox(
            messaggioErrore(QStringLiteral("Impossibile riprendere i valori dell'esercizio precedente."), e),
            vb::vbCritical, titolo, finestra);
        return false;
    }
    return true;
}

}  // namespace RipresaValori
