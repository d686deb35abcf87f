// Places a widget's tooltip beside it (below the top bar's buttons, right of the activity bar's)
// instead of at the pointer.
#pragma once

#include <QObject>

class QWidget;

namespace zelkora {

enum class TooltipSide { Below, Right };

// Installs the placement on the widget; it lives as long as the widget.
void placeTooltip(QWidget* widget, TooltipSide side);

}  // namespace zelkora
