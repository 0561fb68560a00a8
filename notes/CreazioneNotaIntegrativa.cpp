/*
 * Assembles the notes document from base texts stored as RTF files and writes it to the path given
 * by PercorsoNotaIntegrativa. CreaNotaIntegrativa reads the texts of the requested codes, has
 * UnisciTesti join them in memory, and writes only when the join succeeded and no lock file shows
 * the target open in the word processor. TestiBase supplies the rows to choose from, but the order
 * of the document is that of the codes passed in, which is not sorted again. Failures come back as
 * one message: a fixed first line, then the cause, except that a text without its start macro gets
 * a message of its own.
 */
#include "notes/CreazioneNotaIntegrativa.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneStringhe.h"
#include "archive/qdGestioneTabelle.h"
#include "notes/ElaboratoreTesti.h"
#include "notes/UnioneTabelleRtf.h"
#include "notes/mMacro.h"
#include "notes/mNotaIntegrativa.h"
#include "notes/qdRichText.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace CreazioneNotaIntegrativa {

namespace {
const QByteArray kMacroInizio = QByteArrayLiteral("[@INIZIODOCUMENTO]");
// A4 (210 x 297 mm) with the margins of the printouts, 5 mm, in twips.
const QByteArray kPaginaA4 =
    QByteArrayLiteral("\\paperw11906\\paperh16838\\margl283\\margr283\\margt283\\margb283\r\n");
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

const QString kMessaggioErroreFile = QStringLiteral("Errore nell'apertura del file o file già aperto!");

QList<TestoBase> TestiBase() {
    QList<TestoBase> r;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM Macro WHERE FlagTestoBase ORDER BY Sequenza"),
            qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
            db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        TestoBase t;
        t.id = long(rs.Value(QStringLiteral("ID")).CLng());
        t.sequenza = rs.Value(QStringLiteral("Sequenza")).testo();
        t.codice = rs.Value(QStringLiteral("CodiceMacro")).testo();
        t.titolo = rs.Value(QStringLiteral("Titolo")).testo();
        t.presenzaRighe = rs.Value(QStringLiteral("PresenzaRighe")).CBool();
        r.append(t);
    }
    return r;
}

// Punctuation and spaces do not count: "AB-1" and "AB1" both give "AB1.rtf", so codes that differ
// only there share one file.
QString NomeFileTesto(const QString& codice) {
    return qdGestioneStringhe::FiltraAlfanumerico(codice, true) + QStringLiteral(".rtf");
}

QString CartellaTesti(bool standard) {
    return TabellaPercorsi::Voce(standard ? TabellaPercorsi::kTestiNotaStandard
                                          : TabellaPercorsi::kTestiNotaDitta);
}

QString MessaggioMacroMancante(const QString& percorsoTesto) {
    return QStringLiteral("Verificare che nel documento ") + percorsoTesto + kCrLf +
           QStringLiteral("sia presente all'inizio la macro:") + kCrLf + QStringLiteral("[@INIZIODOCUMENTO]");
}

QByteArray UnisciTesti(const QList<QByteArray>& testi, int* indiceErrato) {
    QByteArray corpi;
    std::optional<UnioneTabelleRtf> unione;
    for (int k = 0; k < testi.size(); ++k) {
        const QByteArray& testo = testi[k];
        int inizio = 0;
        int fine = 0;
        // Only a failed extraction sets indiceErrato; an error from Adatta or EspandiMacro leaves
        // it untouched, which lets the caller tell a text without its start macro from other
        // faults.
        try {
            qdRichText::EstraiCorpoDocumento(testo, inizio, fine);
        } catch (const vb::Errore&) {
            if (indiceErrato) *indiceErrato = k;
            throw;
        }
        // inizio and fine count from 1 and fine is exclusive: with 101 and 501 the opening is the
        // first 100 bytes and the body the 400 after them.
        const QByteArray apertura = testo.left(inizio - 1);
        QByteArray corpo = testo.mid(inizio - 1, fine - inizio);
        // The first text founds the merged tables, so its body needs no adapting; each later body
        // is adapted from its own opening before its macros are expanded.
        if (!unione) {
            unione.emplace(apertura);
        } else {
            corpo.replace(kMacroInizio, QByteArray());
            corpo = unione->Adatta(apertura, corpo);
        }
        corpi += mMacro::EspandiMacro(corpo);
        // Lets the window repaint between texts; other event handlers can therefore run in the
        // middle of an assembly.
        QCoreApplication::processEvents();
    }
    if (!unione) return {};
    // The page of the printouts: A4, 5 mm margins, unless the first text sets its own page.
    QByteArray apertura = unione->Apertura();
    // The search starts at 1 to skip the brace that opens the document itself; an opening without
    // inner groups gets the page settings at its end.
    if (!apertura.contains("\\paperw")) {
        // Among the document's properties, before its first group (the header, the tables).
        const qsizetype gruppo = apertura.indexOf('{', 1);
        apertura.insert(gruppo < 0 ? apertura.size() : gruppo, kPaginaA4);
    }
    // The bodies carry no closing brace of the document, so the one group opened by the shared
    // opening is closed here.
    return apertura + corpi + '}';
}

bool CreaNotaIntegrativa(bool standard, const QStringList& codici, QString* messaggio) {
    const QString cartella = CartellaTesti(standard);
    QList<QByteArray> testi;
    QStringList percorsi;
    auto fallisce = [&](const QString& testo) {
        if (messaggio) *messaggio = testo;
        return false;
    };
    // testi and percorsi grow together and a missing text enters neither, so an index from
    // UnisciTesti also names the path: with A, B, C and no file for B, index 1 is C.
    for (const QString& codice : codici) {
        const QString nome = NomeFileTesto(codice);
        const QString reale = os::PercorsoReale(cartella + nome);
        if (reale.isEmpty() || !QFileInfo(reale).isFile()) continue;  // passed over, as the Part says
        QFile f(reale);
        if (!f.open(QIODevice::ReadOnly))
            return fallisce(kMessaggioErroreFile + kCrLf + cartella + nome + ": " + f.errorString());
        testi.append(f.readAll());
        percorsi.append(cartella + nome);
    }
    if (testi.isEmpty())
        return fallisce(kMessaggioErroreFile + kCrLf +
                        QStringLiteral("Nessuno dei testi base selezionati è presente nella cartella ") +
                        cartella);
    QByteArray documento;
    int indice = -1;
    try {
        documento = UnisciTesti(testi, &indice);
    } catch (const vb::Errore& e) {
        // Both conditions are needed: error 5 can also arise after extraction, and then indice is
        // still -1 and would not be a valid index.
        if (indice >= 0 && e.Number() == vb::Errore::kChiamataNonValida)
            return fallisce(MessaggioMacroMancante(percorsi[indice]));
        return fallisce(kMessaggioErroreFile + kCrLf + e.Description());
    }
    const QString percorso = mNotaIntegrativa::PercorsoNotaIntegrativa();
    // Checked just before writing, so that a document open in the office suite is not replaced
    // beneath it.
    if (QFileInfo::exists(ElaboratoreTesti::FileBlocco(percorso)))
        return fallisce(kMessaggioErroreFile + kCrLf +
                        QStringLiteral("Il documento %1 è aperto nell'elaboratore di testi.").arg(percorso));
    if (const int numero = os::ScriviFileDati(percorso, documento); numero != 0)
        return fallisce(kMessaggioErroreFile + kCrLf + percorso + ": " +
                        os::DescrizioneErroreSistema(numero));
    return true;
}

}  // namespace CreazioneNotaIntegrativa
