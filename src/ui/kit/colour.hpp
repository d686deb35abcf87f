// Colour helpers shared by the widgets that paint themselves.
#pragma once

#include <QColor>

namespace zelkora {

// The colour with its alpha scaled by alpha (0..1), so a translucent palette colour stays translucent.
inline QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(c.alphaF() * alpha);
    return c;
}

}  // namespace zelkora
