/*
 * Records each page in a QPicture of its own instead of sending it to a device. Opening a document
 * notes where its pages start in the common list; closing it either counts it and keeps them or
 * cuts the list back to that start.
 */
#include "printengine/StampanteVirtuale.h"

#include <QPainter>

namespace printengine {

StampanteVirtuale::StampanteVirtuale() : misura_(1, 1, QImage::Format_ARGB32) {
    // 600 / 0.0254 = 23622.05, rounded because QImage takes whole dots per metre.
    const int puntiPerMetro = qRound(kDpi / 0.0254);
    misura_.setDotsPerMeterX(puntiPerMetro);
    misura_.setDotsPerMeterY(puntiPerMetro);
}

StampanteVirtuale::~StampanteVirtuale() {
    KillDoc();
}

QString StampanteVirtuale::DeviceName() const {
    return QStringLiteral("A4 virtuale");
}

QSize StampanteVirtuale::Foglio() const {
    return orientamento_ == 2 ? QSize(kAltezzaFoglio, kLarghezzaFoglio)
                              : QSize(kLarghezzaFoglio, kAltezzaFoglio);
}

QRect StampanteVirtuale::AreaStampabile() const {
    const QSize f = Foglio();
    // The margin comes off both sides: in portrait 4961 - 188 = 4773 by 7016 - 188 = 6828 pixels.
    return QRect(kMargineNonStampabile, kMargineNonStampabile, f.width() - 2 * kMargineNonStampabile,
                 f.height() - 2 * kMargineNonStampabile);
}

bool StampanteVirtuale::ApriDocumento(QPainter& p, QString*) {
    inizioDocumento_ = pagine_.size();
    copieDocumento_ = copie_;
    pagine_.push_back(std::make_unique<QPicture>());
    return p.begin(pagine_.back().get());
}

void StampanteVirtuale::PaginaSuccessiva(QPainter& p) {
    p.end();
    pagine_.push_back(std::make_unique<QPicture>());
    p.begin(pagine_.back().get());
}

void StampanteVirtuale::ChiudiDocumento(QPainter& p, bool annulla) {
    // Ended first, since the resize below destroys pictures the painter could still be recording
    // into.
    p.end();
    if (annulla) {
        pagine_.resize(inizioDocumento_);
        ++annullati_;
    } else {
        copieDocumenti_.push_back(copieDocumento_);
        ++chiusi_;
    }
}

}  // namespace printengine
