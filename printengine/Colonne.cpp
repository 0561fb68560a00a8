// Print columns: a cell's text wrapped at its column's width, the row printed line by line so
// that cells of several lines stand side by side.
#include "printengine/LavoroStampa.h"

#include "printengine/QDPrinterEngine.h"
#include "printengine/Unita.h"

#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <QTextLayout>
#include <algorithm>

namespace printengine {

void LavoroStampa::ColonnaFuoriIntervallo(int n, const QString& tipo) {
    throw vb::Errore(vb::Errore::kIndiceFuoriIntervallo,
                     QStringLiteral("Indice non compreso nell'intervallo: la colonna %1%2 non è definita.")
                         .arg(tipo)
                         .arg(n),
                     QString::fromLatin1(QDPrinterEngine::kOrigine));
}

void LavoroStampa::ImpostaColonna(int n, long posizione, long larghezza, int allineamentoColonna) {
    if (n < 1 || n > kMassimoColonne) ColonnaFuoriIntervallo(n, QString());
    if (n > int(colonne_.size())) colonne_.resize(size_t(n));
    ColonnaStampa& c = colonne_[size_t(n - 1)];
    c.posizione = posizione;
    c.larghezza = larghezza;
    c.allineamento = allineamentoColonna;
}

QStringList LavoroStampa::righeColonna(const QString& testo, long larghezzaMm) {
    Stampante& p = prn();
    const QFont font = p.FontCorrente();
    const double larghezza = unita::MmATwips(double(larghezzaMm)) * p.Dpi() / unita::kTwipsPerPollice;
    QTextOption opzione;
    opzione.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList righe;
    // The text's own line breaks first, then the wrap points within each line.
    const QStringList paragrafi =
        QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& paragrafo : paragrafi) {
        if (paragrafo.isEmpty()) {
            righe << QString();
            continue;
        }
        if (larghezzaMm <= 0) {
            // A column without a width (one made in between by a later one) does not wrap.
            righe << paragrafo;
            continue;
        }
        QTextLayout layout(paragrafo, font, p.DispositivoMisura());
        layout.setTextOption(opzione);
        layout.beginLayout();
        for (QTextLine linea = layout.createLine(); linea.isValid(); linea = layout.createLine()) {
            linea.setLineWidth(larghezza);
            righe << paragrafo.mid(linea.textStart(), linea.textLength());
        }
        layout.endLayout();
    }
    return righe;
}

long LavoroStampa::RigheColonna(int n, const QString& testo) {
    if (n < 1 || n > int(colonne_.size())) ColonnaFuoriIntervallo(n, QString());
    return long(righeColonna(testo.isEmpty() ? QStringLiteral(" ") : testo, colonne_[size_t(n - 1)].larghezza)
                    .size());
}

void LavoroStampa::StampaColonna(int n, const QString& testo, bool fineRiga) {
    if (n < 1 || n > int(colonne_.size())) ColonnaFuoriIntervallo(n, QString());
    ColonnaStampa& c = colonne_[size_t(n - 1)];
    c.righe = righeColonna(testo.isEmpty() ? QStringLiteral(" ") : testo, c.larghezza);
    c.colore = prn().ForeColor();
    c.font = prn().Font();
    c.altezzaRiga = AltezzaRiga();
    c.nellaRiga = true;
    righeColonnePendenti_ = true;
    // The lines of one row stay on one page: while the row holds no other text yet, a row
    // whose lines so far would pass the page's foot ends the page before anything of it is
    // placed (the texts the report adds to the row go to the new page with it).
    if (nAltezzaRiga_ == 0) {
        long altezza = 0;
        for (int i = 0;; ++i) {
            long riga = 0;
            for (const ColonnaStampa& k : colonne_)
                if (k.nellaRiga && k.righe.size() > i) riga = std::max(riga, k.altezzaRiga);
            if (riga == 0) break;
            altezza += riga;
        }
        tieniInsieme(altezza, unita::ArrotondaPari(prn().CurrentY()));
    }
    if (fineRiga) RigaSuccessiva();
}

void LavoroStampa::stampaRigheColonne() {
    righeColonnePendenti_ = false;
    for (ColonnaStampa& c : colonne_) c.nellaRiga = false;
    Stampante& p = prn();
    for (int i = 0;; ++i) {
        bool stampata = false;
        for (const ColonnaStampa& c : colonne_) {
            if (c.righe.size() <= i) continue;
            double x = c.posizione;
            if (c.allineamento == peDESTRA)
                x = c.posizione + c.larghezza;
            else if (c.allineamento == peCENTRATO)
                x = unita::ArrotondaPari(c.posizione + c.larghezza / 2.0);
            p.ForeColor(c.colore);
            p.Font(c.font);
            StampaTesto(vb::Trim(c.righe.at(i)), c.allineamento, 0, x, false);
            stampata = true;
        }
        if (!stampata) return;
        rigaSuccessivaSenzaColonne();
    }
}

}  // namespace printengine
