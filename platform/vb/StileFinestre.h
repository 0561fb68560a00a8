#pragma once
// The look of the windows where the desktop's style draws a control otherwise than the desktop
// the windows were made for: a scroll bar's thumb is a grey bar on a light track, darker while
// the pointer is on it or drags it. Qt's own style (Fusion) draws a light thumb on a darker
// track, which reads the other way round: a list at its top seemed to have its thumb at the
// bottom.
class QStyle;

namespace vb {

// The style of the windows over a base style (the application's style when none is given);
// the caller owns it.
QStyle* CreaStileFinestre(QStyle* base = nullptr);

// Once the application object exists: the windows take that style.
void ImpostaStileFinestre();

}  // namespace vb
