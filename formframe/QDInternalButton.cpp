/*
 * Lays out and drives a strip of three buttons, addressed everywhere by the same index from 0 to
 * 2. Setters and saved properties change the stored flags and sizes; Disponi turns them into
 * button positions and the strip's own size, and Applica puts the strip on its parent. Everything
 * is stored in twips and becomes pixels only when a geometry is set, so rounding never feeds back
 * into the stored values. A press leaves as Click with the button's index.
 */
#include "formframe/QDInternalButton.h"

#include "platform/vb/Twips.h"

#include <QPushButton>

namespace {
// The buttons' design height, which the saved button height does not change.
constexpr int kAltezzaProgetto = 260;
// Ordered by button index and used as keys of the saved properties: renaming one makes settings
// already saved under the old name fall back to the default.
const char* const kVisibili[3] = {"qdAggiungiVisible", "qdModificaVisible", "qdEliminaVisible"};
const char* const kAbilitati[3] = {"qdAggiungiEnabled", "qdModificaEnabled", "qdEliminaEnabled"};
}  // namespace

QDInternalButton::QDInternalButton(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("cmdGridButton"));
    const char* didascalie[3] = {"&Aggiungi", "&Modifica", "&Elimina"};
    const char* nomi[3] = {"cmdAggiungi", "cmdModifica", "cmdElimina"};
    for (int i = 0; i < 3; ++i) {
        pulsanti_[i] = new QPushButton(QString::fromUtf8(didascalie[i]), this);
        pulsanti_[i]->setObjectName(QString::fromLatin1(nomi[i]));
        connect(pulsanti_[i], &QPushButton::clicked, this, [this, i] { emit Click(i); });
    }
    // Must come after the loop, since Disponi touches all three buttons.
    Disponi();
}

// The visible buttons from the left, each at its width, the distance between them; the strip
// as high as a button and as wide as the visible buttons with their gaps. With no button
// visible the width would be negative: it is refused and the strip keeps its width.
void QDInternalButton::Disponi() {
    // With width 900 and distance 80 the left edges are 0, 980 and 1960, x ends at 2940 and the
    // strip is 2940 - 80 = 2860 wide. With the middle button hidden, the third moves to 980 and
    // the strip shrinks to 1880. A hidden button takes no space and keeps its last stored left
    // edge.
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        pulsanti_[i]->setVisible(visibili_[i]);
        if (!visibili_[i]) continue;
        sinistre_[i] = x;
        pulsanti_[i]->setGeometry(twips::APixelX(x), 0, twips::APixelX(larghezzeProgettate_[i]),
                                  twips::APixelY(kAltezzaProgetto));
        x += larghezzaPulsante_ + distanza_;
    }
    altezza_ = altezzaPulsante_;
    if (x - distanza_ >= 0) larghezza_ = x - distanza_;
    Applica();
}

void QDInternalButton::Applica() {
    setGeometry(twips::APixelX(sinistra_), twips::APixelY(sopra_), twips::APixelX(larghezza_),
                twips::APixelY(altezza_));
}

void QDInternalButton::ImpostaVisibile(int n, bool visibile) {
    visibili_[n] = visibile;
    Disponi();
}

void QDInternalButton::ImpostaAbilitato(int n, bool abilitato) {
    abilitati_[n] = abilitato;
    pulsanti_[n]->setEnabled(abilitato);
}

// Qt also answers false here when the strip or a parent of it is disabled, whatever was set on the
// button itself.
bool QDInternalButton::Enabled() const {
    return pulsanti_[0]->isEnabled();
}

void QDInternalButton::ImpostaEnabled(bool abilitato) {
    for (auto* p : pulsanti_) p->setEnabled(abilitato);
}

void QDInternalButton::Container(QWidget* contenitore) {
    if (parentWidget() == contenitore) return;
    // Qt hides a widget when its parent changes, so the visibility is noted first and restored
    // afterwards. Asking relative to the parent gives the strip's own state even while the parent
    // is not shown.
    const bool visibile = isVisibleTo(parentWidget());
    setParent(contenitore);
    setVisible(visibile);
}

int QDInternalButton::Left() const {
    return sinistra_;
}
void QDInternalButton::Left(int twip) {
    sinistra_ = twip;
    Applica();
}
int QDInternalButton::Top() const {
    return sopra_;
}
void QDInternalButton::Top(int twip) {
    sopra_ = twip;
    Applica();
}
void QDInternalButton::Width(int twip) {
    larghezza_ = twip;
    Disponi();
}
void QDInternalButton::Height(int twip) {
    altezza_ = twip;
    Disponi();
}

void QDInternalButton::TabStop(bool tabStop) {
    // ClickFocus takes a button out of the Tab order but still lets a mouse click give it the
    // keys.
    for (auto* p : pulsanti_) p->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void QDInternalButton::LeggiProprieta(const QVariantMap& proprieta) {
    for (int i = 0; i < 3; ++i) {
        visibili_[i] = proprieta.value(QString::fromLatin1(kVisibili[i]), true).toBool();
        abilitati_[i] = proprieta.value(QString::fromLatin1(kAbilitati[i]), true).toBool();
    }
    altezzaPulsante_ = proprieta.value(QStringLiteral("ButtonHeight"), 260).toInt();
    larghezzaPulsante_ = proprieta.value(QStringLiteral("ButtonWidth"), 900).toInt();
    distanza_ = proprieta.value(QStringLiteral("ButtonDistance"), 80).toInt();
    // The drawn widths are held apart from the width used for spacing, so they must be brought
    // into line before Disponi runs.
    for (int& l : larghezzeProgettate_) l = larghezzaPulsante_;
    Disponi();
}

QVariantMap QDInternalButton::SalvaProprieta() const {
    QVariantMap p;
    for (int i = 0; i < 3; ++i) p.insert(QString::fromLatin1(kVisibili[i]), visibili_[i]);
    p.insert(QStringLiteral("ButtonHeight"), altezzaPulsante_);
    p.insert(QStringLiteral("ButtonWidth"), larghezzaPulsante_);
    p.insert(QStringLiteral("ButtonDistance"), distanza_);
    return p;
}
