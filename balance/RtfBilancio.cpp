/*
 * Turns the rows of the print plan into RTF table text and stores that text in the macro table.
 * Rows are written one step late: GeneraRtfBilancio fills a pending row in Tabella, and ScriviRiga
 * appends it when a later row begins, so a joined row can still put its amounts into it. Salva in
 * SalvataggioBilancio calls both functions after writing the amounts, inside its transaction.
 */
#include "balance/RtfBilancio.h"

#include "archive/qdGestioneTabelle.h"
#include "balance/PianoStampa.h"
#include "notes/qdRichText.h"

namespace g = qdGestioneTabelle;
using qdRichText::TestiRtf;

namespace RtfBilancio {

namespace {

const QByteArray kRigaTotale = QByteArrayLiteral("---------------");
// Must stay identical to what rientro gives for levels 0 and 1, because ScriviRiga compares the
// start of the caption with it. The final space ends the RTF control word.
const QByteArray kSenzaRientro = QByteArrayLiteral("\\li0 ");

// The table being written: the result and the pending row of three cells.
class Tabella {
  public:
    Tabella()
        : allineamenti_{qdRichText::AllineaSinistraRtf(), qdRichText::AllineaDestraRtf(),
                        qdRichText::AllineaDestraRtf()} {}

    QByteArray& Testo() { return testo_; }
    QByteArray& Cella(int n) { return celle_[n]; }
    // Writes the pending row and clears it. A paragraph's indent holds until another is set, so
    // an amount or a rule after an indented caption sets it back to 0: else it would stand
    // indented in its cell, and a nine-digit amount would no longer fit on one line.
    void ScriviRiga() {
        // A first cell without an indent leaves the flag as it was, so an indented caption without
        // amounts is still followed by a reset in the next row that has a filled amount cell.
        if (celle_[0].startsWith("\\li")) rientro_ = !celle_[0].startsWith(kSenzaRientro);
        for (int n = 1; n <= 2; ++n)
            if (rientro_ && !celle_[n].isEmpty()) {
                celle_[n] = kSenzaRientro + celle_[n];
                rientro_ = false;
            }
        testo_ += qdRichText::CelleRigaRtf(celle_, allineamenti_);
        Svuota();
    }
    void Svuota() { celle_ = TestiRtf{QByteArray(), QByteArray(), QByteArray()}; }
    void Imposta(const QByteArray& a, const QByteArray& b, const QByteArray& c) {
        celle_ = TestiRtf{a, b, c};
    }
    // A row definition with cells (the heading of a section) or alone.
    void DefinizioneRiga(const TestiRtf& testi, bool bordi) {
        testo_ +=
            qdRichText::RigaTabellaRtf(larghezze_, testi, allineamenti_, bordi, qdRichText::kRigaCentrata);
    }
    const TestiRtf& Celle() const { return celle_; }

  private:
    QList<int> larghezze_{100, 35, 35};
    TestiRtf allineamenti_;
    TestiRtf celle_{QByteArray(), QByteArray(), QByteArray()};
    QByteArray testo_;
    bool rientro_ = false;  // the paragraphs written last carry an indent
};

// In twips: level 3 gives (3 - 1) * 200, so "\li400 ".
QByteArray rientro(int livello) {
    return QByteArrayLiteral("\\li") + QByteArray::number(livello > 0 ? (livello - 1) * 200 : 0) + ' ';
}

}  // namespace

QByteArray GeneraRtfBilancio(bool abbreviato, const QString& dataAttuale, const QString& dataPrecedente) {
    using qdRichText::TestoRtf;
    Tabella t;
    PianoStampa piano(abbreviato, false);
    RigaStampa r;
    const QByteArray grassettoSi = qdRichText::GrassettoRtf(1), grassettoNo = qdRichText::GrassettoRtf(0);
    while (piano.Successiva(r)) {
        // This leaves the pending cells empty, and the next ScriviRiga then writes them as the
        // blank row.
        if (r.RigaVuotaPrima) t.ScriviRiga();
        const QByteArray apre = r.Grassetto ? grassettoSi : QByteArray();
        const QByteArray chiude = r.Grassetto ? grassettoNo : QByteArray();
        const auto grassetto = [&](const QByteArray& testo) { return apre + testo + chiude; };
        if (r.RigaSopra) {
            t.ScriviRiga();
            t.Imposta({}, grassetto(kRigaTotale), grassetto(kRigaTotale));
        }
        // A joined row (Unita) skips this step: the pending caption stays and the amounts below go
        // beside it. With no text yet there is nothing to flush, so no empty row precedes the
        // first heading.
        if (!t.Testo().isEmpty() && !r.Unita) {
            t.ScriviRiga();
            // The indent goes before the bold mark, since ScriviRiga recognises it only at the
            // start of the cell.
            t.Cella(0) = rientro(r.Livello) + grassetto(TestoRtf(r.Didascalia));
        }
        if (r.ConImporti) {
            t.Cella(1) = grassetto(TestoRtf(r.TestoAttuale()));
            t.Cella(2) = grassetto(TestoRtf(r.TestoPrecedente()));
        }
        if (r.Sezione) {
            if (r.Classe != QLatin1String("0")) t.Testo() += qdRichText::ParagrafoRtf(true);
            const auto sempre = [&](const QString& testo) {
                return grassettoSi + TestoRtf(testo) + grassettoNo;
            };
            t.DefinizioneRiga({sempre(r.Denominazione), sempre(dataAttuale), sempre(dataPrecedente)}, true);
            t.Testo() += qdRichText::ParagrafoRtf(false);
            // Drops the section row's own caption and amounts, as the heading has taken its place.
            t.Svuota();
            t.DefinizioneRiga({}, false);
        }
        if (r.Differenza) {
            t.ScriviRiga();
            t.Imposta({}, grassetto(kRigaTotale), grassetto(kRigaTotale));
            t.ScriviRiga();
            // Needs no indent: the rule row just written has brought it back to 0.
            t.Imposta(grassetto(TestoRtf(QStringLiteral("DIFFER. TRA VALORE E COSTI DI PRODUZIONE"))),
                      grassetto(TestoRtf(r.TestoDifferenza(0))), grassetto(TestoRtf(r.TestoDifferenza(1))));
        }
    }
    // The last row is still pending when the plan ends.
    t.ScriviRiga();
    t.Testo() += qdRichText::ParagrafoRtf(true);
    return t.Testo();
}

void ScriviMacroBilancio(const QByteArray& rtf) {
    g::Connessione(QStringLiteral("dbEsercizio"))
        ->Execute(QStringLiteral(
                      "UPDATE Macro SET ProspettoRtf = ?, PresenzaRighe = ? WHERE Trim(CodiceMacro) = ?"),
                  {vb::Variante(QString::fromLatin1(rtf)), vb::Variante(true), vb::Variante("Bilancio")});
}

}  // namespace RtfBilancio
