#include "formframe/QDInternalButton.h"

#include "platform/vb/Twips.h"

#include <QPushButton>

QDInternalButton::QDInternalButton(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("cmdGridButton"));
    const char* didascalie[3] = {"&Aggiungi", "&Modifica", "&Elimina"};
    const char* nomi[3] = {"cmdAggiungi", "cmdModifica", "cmdElimina"};
    for (int i = 0; i < 3; ++i) {
        pulsanti_[i] = new QPushButton(QString::fromUtf8(didascalie[i]), this);
        pulsanti_[i]->setObjectName(QString::fromLatin1(nomi[i]));
        connect(pulsanti_[i], &QPushButton::clicked, this, [this, i] { emit Click(i); });
    }
    Disponi();
}

void QDInternalButton::Disponi() {
    const int larghezza = twips::APixelX(1095);
    const int altezza = twips::APixelY(375);
    const int spazio = twips::APixelX(60);
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        pulsanti_[i]->setVisible(visibili_[i]);
        if (!visibili_[i]) continue;
        pulsanti_[i]->setGeometry(x, 0, larghezza, altezza);
        x += larghezza + spazio;
    }
    resize(qMax(0, x - spazio), altezza);
}

void QDInternalButton::qdAggiungiVisible(bool v) {
    visibili_[0] = v;
    Disponi();
}
void QDInternalButton::qdModificaVisible(bool v) {
    visibili_[1] = v;
    Disponi();
}
void QDInternalButton::qdEliminaVisible(bool v) {
    visibili_[2] = v;
    Disponi();
}
bool QDInternalButton::qdAggiungiVisible() const {
    return visibili_[0];
}
bool QDInternalButton::qdAggiungiEnabled() const {
    return pulsanti_[0]->isEnabled();
}

void QDInternalButton::ImpostaEnabled(bool abilitato) {
    for (auto* p : pulsanti_) p->setEnabled(abilitato);
}

void QDInternalButton::Container(QWidget* contenitore) {
    if (parentWidget() == contenitore) return;
    const bool visibile = isVisibleTo(parentWidget());
    setParent(contenitore);
    setVisible(visibile);
}

void QDInternalButton::Left(int twip) {
    move(twips::APixelX(twip), y());
}
void QDInternalButton::Top(int twip) {
    move(x(), twips::APixelY(twip));
}
int QDInternalButton::Width() const {
    return twips::DaPixelX(width());
}

void QDInternalButton::TabStop(bool tabStop) {
    for (auto* p : pulsanti_) p->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}
