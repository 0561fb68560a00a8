// The font and style slots, the text colour and the change of row.
#include "printengine/LavoroStampa.h"

namespace printengine {

QString LavoroStampa::testoFontCorrente() {
    const Stampante& p = prn();
    const FontStampante& f = p.Font();
    return codifica::TestoFont(
        {f.Bold, f.Italic, f.Strikethrough, f.Underline, f.Size, p.ForeColor(), f.Name});
}

void LavoroStampa::impostaFontDaTesto(const QString& testo) {
    const codifica::FontTesto t = codifica::LeggiTestoFont(testo);
    Stampante& p = prn();
    FontStampante& f = p.Font();
    f.Size = float(t.punti);
    f.Name = t.faccia;
    f.Bold = t.grassetto;
    f.Italic = t.corsivo;
    f.Strikethrough = t.barrato;
    f.Underline = t.sottolineato;
    p.ForeColor(t.colore);
}

void LavoroStampa::MemorizzaFont() {
    fontSalvato_ = testoFontCorrente();
}

void LavoroStampa::RipristinaFont() {
    impostaFontDaTesto(fontSalvato_);
}

void LavoroStampa::MemorizzaStile() {
    const Stampante& p = prn();
    stileSalvato_ = codifica::TestoStile({p.FillStyle(), p.DrawStyle(), p.DrawWidth(), p.FillColor()});
}

void LavoroStampa::RipristinaStile() {
    const codifica::Stile s = codifica::LeggiTestoStile(stileSalvato_);
    Stampante& p = prn();
    p.FillStyle(s.riempimento);
    p.DrawStyle(s.stileLinea);
    p.DrawWidth(s.spessore);
    p.FillColor(s.coloreRiempimento);
}

void LavoroStampa::rigaSuccessivaSenzaColonne() {
    prn().CurrentX(0);
    prn().CurrentY(nFondoRighe_);
    nAltezzaRiga_ = 0;
}

void LavoroStampa::RigaSuccessiva() {
    if (righeColonnePendenti_) stampaRigheColonne();
    rigaSuccessivaSenzaColonne();
}

}  // namespace printengine
