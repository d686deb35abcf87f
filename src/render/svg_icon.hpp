// Stroke icons (lucide) drawn from their SVG resource in a chosen colour.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zelkora {

// The icon at resourcePath (e.g. ":/icons/plus.svg" or "/icons/plus.svg") with its currentColor
// replaced by stroke, rendered at px and at twice px for high-density screens. A missing or
// unreadable resource gives a null icon.
QIcon iconFromSvgResource(const QString& resourcePath, const QColor& stroke, int px);

// The SVG text of the icon with currentColor replaced; empty when the resource cannot be read.
std::string iconSvgText(const QString& resourcePath, const QColor& stroke);

}  // namespace zelkora
