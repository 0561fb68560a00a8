/*
 * Turns readable text sources into RTF and packs them, with a catalogue archive, into one zip
 * package. GeneraPacchetto drives the work in a temporary folder: Leggi parses a source and has
 * Rtf build its body, scrivi puts the result in the tree to be packed, and the standard documents
 * are gathered for the catalogue. The settings folders are redirected before the archive password
 * is asked for, and the documents path is set before the catalogue is created. Failures travel up
 * as false with a text in errore, and the destination is replaced last.
 */
#include "resources/documenti/SorgentiDocumenti.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneStringhe.h"
#include "notes/qdRichText.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/Impostazioni.h"
#include "platform/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace SorgentiDocumenti {

namespace {

// A paragraph that is one table reference alone: a schedule, or a balance item of two or
// three columns.
bool tabella(const QString& p) {
    // The first "]" must be the last character, so "[@TAB_A] text" and two references side by side
    // count as ordinary text.
    if (!p.startsWith(QLatin1String("[@")) || p.indexOf(u']') != p.size() - 1) return false;
    if (p.startsWith(QLatin1String("[@TAB_"))) return true;
    // In "[@CEE_/2...]" the digit stands at index 7, after the six characters of the prefix and
    // the slash.
    return p.startsWith(QLatin1String("[@CEE_")) && p.size() > 8 && (p[7] == u'2' || p[7] == u'3');
}

// A folder that cannot be made shows up as a failed open; a short write also gives false.
bool scrivi(const QString& file, const QByteArray& dati) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

}  // namespace

QByteArray Rtf(const QString& intestazione, const QString& testo) {
    const QByteArray scheletro = qdRichText::TestoStandard(intestazione);
    // The skeleton's opening, up to and with the start macro.
    const QByteArray macro = QByteArrayLiteral("[@INIZIODOCUMENTO]");
    QByteArray r = scheletro.left(scheletro.indexOf(macro) + macro.size()) + "\\par\r\n";
    // The pattern swallows a run of blank lines, even with spaces in them, as one separator.
    for (QString paragrafo : testo.split(QRegularExpression(QStringLiteral("\\n\\s*\\n")))) {
        // Joins the wrapped lines of a paragraph with single spaces, so the tests below see one
        // trimmed line.
        paragrafo = paragrafo.simplified();
        if (paragrafo.isEmpty()) continue;
        // A table reference skips TestoRtf and gets no paragraph codes of its own.
        if (tabella(paragrafo))
            r += paragrafo.toLatin1() + "\r\n";
        else if (paragrafo.startsWith(QLatin1String("* ")))
            r += "\\pard\\qj\\sa120\\b " + qdRichText::TestoRtf(paragrafo.mid(2)) + "\\b0\\par\r\n";
        else
            r += "\\pard\\qj\\sa120 " + qdRichText::TestoRtf(paragrafo) + "\\par\r\n";
    }
    return r + qdRichText::FineDocumentoRtf().mid(2) + "\r\n";
}

// Fills d as it goes, so after a false result it may hold part of the heading.
bool Leggi(const QString& file, Documento* d, QString* errore) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *errore = file + QStringLiteral(": non leggibile");
        return false;
    }
    // Without carriage returns the separator below is found in files with either kind of line
    // ending.
    const QString testo = QString::fromUtf8(f.readAll()).remove(u'\r');
    const int separatore = testo.indexOf(QStringLiteral("\n---\n"));
    if (separatore < 0) {
        *errore = file + QStringLiteral(": manca la riga \"---\" dopo l'intestazione");
        return false;
    }
    // Only the first colon divides: "Titolo: A: B" gives the value "A: B". A line without a colon,
    // or with nothing before it, is refused, and so is an unknown name, which catches misspelt
    // headings.
    for (const QString& riga : testo.left(separatore).split(u'\n')) {
        const int due = riga.indexOf(u':');
        if (due <= 0) {
            *errore = file + QStringLiteral(": riga di intestazione non valida: ") + riga;
            return false;
        }
        const QString nome = riga.left(due).trimmed();
        const QString valore = riga.mid(due + 1).trimmed();
        if (nome == QLatin1String("Titolo"))
            d->titolo = valore;
        else if (nome == QLatin1String("Numero"))
            d->numero = valore.toInt();
        else if (nome == QLatin1String("Note"))
            d->note = valore;
        else if (nome == QLatin1String("Intestazione"))
            d->intestazione = valore;
        else {
            *errore = file + QStringLiteral(": voce di intestazione sconosciuta: ") + nome;
            return false;
        }
    }
    d->nomeFile = QFileInfo(file).completeBaseName();
    // 5 is the length of the separator, its two line ends included.
    d->rtf = Rtf(d->intestazione, testo.mid(separatore + 5));
    return true;
}

bool GeneraPacchetto(const QString& sorgenti, const QString& cartellaImpostazioni, const QString& pacchetto,
                     QString* errore) {
    QTemporaryDir lavoro;
    if (!lavoro.isValid()) {
        *errore = QStringLiteral("cartella di lavoro non disponibile");
        return false;
    }
    // The archive password of the default settings, never one of the user who builds.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(lavoro.filePath(QStringLiteral("impostazioni"))));
    os::ImpostaCartellaCondivisa(QDir(cartellaImpostazioni).absolutePath() + u'/');
    // The folder's name becomes the first part of the package's entry names, since packing starts
    // from its parent.
    const QString radice = lavoro.filePath(QStringLiteral("AREACONTABILE")) + u'/';
    QList<Documento> standard;
    for (const QString& sotto : {QStringLiteral("standard"), QStringLiteral("NI")}) {
        const QDir cartella(sorgenti + u'/' + sotto);
        for (const QString& nome : cartella.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
            Documento d;
            if (!Leggi(cartella.filePath(nome), &d, errore)) return false;
            if (sotto == QLatin1String("standard")) {
                // The catalogue records the title, not the file's name, so the name must be what
                // the filter makes of the title.
                if (qdGestioneStringhe::FiltraAlfanumerico(d.titolo, true) != d.nomeFile) {
                    *errore = cartella.filePath(nome) +
                              QStringLiteral(": il nome del file non è quello del titolo");
                    return false;
                }
                standard << d;
            }
            const QString destinazione = radice +
                                         (sotto == QLatin1String("NI") ? QStringLiteral("NI/") : QString()) +
                                         d.nomeFile + ".rtf";
            if (!scrivi(destinazione, d.rtf)) {
                *errore = destinazione + QStringLiteral(": non scrivibile");
                return false;
            }
        }
    }
    // CreaArchivioCatalogo gets a bare name; the catalogue is then opened under radice, so this
    // path has to be set first.
    TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDocumenti, radice);
    if (!mStruttureMDB::CreaArchivioCatalogo(QStringLiteral("Catalogo"))) {
        *errore = QStringLiteral("archivio Catalogo non creato");
        return false;
    }
    vb::Errore e(0, QString());
    auto catalogo = db::Connessione::Apri(radice + QStringLiteral("Catalogo.mdb"), os::PasswordArchivi(), &e);
    if (!catalogo) {
        *errore = e.Description();
        return false;
    }
    // The rows go in by order number, whatever the order of the file names.
    std::sort(standard.begin(), standard.end(),
              [](const Documento& a, const Documento& b) { return a.numero < b.numero; });
    for (const Documento& d : standard)
        catalogo->Execute(
            QStringLiteral("INSERT INTO CatalogoDocumenti (NumeroOrdine, NomeFile, Note) VALUES (?, ?, ?)"),
            {vb::Variante(qint64(d.numero)), vb::Variante(d.titolo), vb::Variante(d.note)});
    // Closed before packing, so that the archive is not packed while still open.
    catalogo->Close();
    // Built beside the destination, so the final rename stays in one folder.
    const QString temporaneo = pacchetto + QStringLiteral(".nuovo");
    QFile::remove(temporaneo);
    zipx::OpzioniCreazione opzioni;
    opzioni.cartellaBase = lavoro.path();
    opzioni.ricorsivo = true;
    opzioni.silenzioso = true;
    const zipx::EsitoCreazione esito = zipx::Crea(temporaneo, {QStringLiteral("AREACONTABILE")}, opzioni);
    if (esito.codice != zipx::kOk) {
        *errore = QStringLiteral("pacchetto non creato: ") + esito.errore;
        QFile::remove(temporaneo);
        return false;
    }
    // QFile::rename does not overwrite, so the old package goes first; until here it was
    // untouched.
    QFile::remove(pacchetto);
    if (!QFile::rename(temporaneo, pacchetto)) {
        *errore = pacchetto + QStringLiteral(": non scrivibile");
        return false;
    }
    return true;
}

}  // namespace SorgentiDocumenti
