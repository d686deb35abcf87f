// The drawn icons of the layout buttons: a window outline split by a line near one edge, with that
// pane filled while it is shown, and the reset icon of three rounded outlines.
#pragma once

#include <QColor>
#include <QIcon>

namespace zelkora {

enum class LayoutIcon { Reset, Sidebar, BottomPanel, Preview };

// An icon drawn on a 16 px grid with 1 px strokes, at whatever size and pixel density it is shown:
// Normal in `normal`, Active (hover) in `active`; the On state (pane shown) in `active` with the
// pane filled.
QIcon layoutIcon(LayoutIcon kind, const QColor& normal, const QColor& active);

}  // namespace zelkora
