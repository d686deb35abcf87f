// The two button looks of the workspace and its dialogs, following the palette in force.
#pragma once

#include <QColor>
#include <QString>

#include "ui/theme/colour.hpp"

class QAbstractButton;

namespace zelkora {

class AppStore;

// Solid: primary background, primary-foreground text. Outlined: 1 px input border on the
// background. Both follow the store's theme. height 0 leaves the height alone.
void styleSolidButton(QAbstractButton* button, AppStore& store, int height, const QString& lucideIcon = {});
void styleOutlineButton(QAbstractButton* button, AppStore& store, int height, const QString& lucideIcon = {});

}  // namespace zelkora
