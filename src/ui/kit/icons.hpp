// The interface's icons, drawn from SVG in a colour of the palette in force and
// cached, so a table of many rows renders each icon once per colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include "core/model/records.hpp"

namespace zelkora {

// A lucide icon by name ("plus", "trash-2", ...) at px device-independent pixels.
QPixmap lucidePixmap(const QString& name, const QColor& colour, int px, qreal devicePixelRatio = 1.0);
// The same icon for a button or a label: drawn at px and at twice px for dense screens; null for a
// missing icon or a size of 0.
QIcon lucideIcon(const QString& name, const QColor& colour, int px);

// The shaft-hole alignment picture: a hole circle with the shaft disc at the centre, or touching
// the left or the right wall.
QPixmap alignmentPixmap(ShaftHoleAlign align, const QColor& colour, int px, qreal devicePixelRatio = 1.0);

// The hole/shaft row type: a circle with a filled dot in its centre.
QPixmap shaftHoleTypePixmap(const QColor& colour, int px, qreal devicePixelRatio = 1.0);

}  // namespace zelkora
