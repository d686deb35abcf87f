#include "ui/kit/button_styles.hpp"

#include <QAbstractButton>
#include <QIcon>

#include "ui/kit/icons.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

void styleButton(QAbstractButton* button, AppStore& store, int height, const QString& icon, bool solid) {
    if (height > 0) button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    followTheme(button, store, [button, icon, solid] {
        const ThemePalette& p = currentPalette();
        const QColor text = solid ? p.primaryForeground : p.foreground;
        QString sheet;
        if (solid) {
            sheet =
                QStringLiteral(
                    "QAbstractButton { background: %1; color: %2; border: 1px solid %1; border-radius: 0px;"
                    " padding: 0px 12px; font-weight: 500; }"
                    "QAbstractButton:hover { background: %3; border-color: %3; }"
                    "QAbstractButton:focus { border-color: %4; }"
                    // A button that cannot be pressed looks so: half its strength.
                    "QAbstractButton:disabled { background: %5; border-color: %5; }")
                    .arg(cssColour(p.primary), cssColour(text), cssColour(withAlpha(p.primary, 0.9)),
                         cssColour(p.ring), cssColour(withAlpha(p.primary, 0.5)));
        } else {
            sheet =
                QStringLiteral(
                    "QAbstractButton { background: %1; color: %2; border: 1px solid %3; border-radius: 0px;"
                    " padding: 0px 12px; font-weight: 500; }"
                    "QAbstractButton:hover { background: %4; color: %5; }"
                    "QAbstractButton:focus { border-color: %6; }")
                    .arg(cssColour(p.background), cssColour(text), cssColour(p.input), cssColour(p.accent),
                         cssColour(p.accentForeground), cssColour(p.ring));
        }
        button->setStyleSheet(sheet);
        if (!icon.isEmpty()) {
            button->setIcon(QIcon(lucidePixmap(icon, text, 16, button->devicePixelRatioF())));
            button->setIconSize(QSize(16, 16));
        }
    });
}

}  // namespace

void styleSolidButton(QAbstractButton* button, AppStore& store, int height, const QString& icon) {
    styleButton(button, store, height, icon, true);
}

void styleOutlineButton(QAbstractButton* button, AppStore& store, int height, const QString& icon) {
    styleButton(button, store, height, icon, false);
}

}  // namespace zelkora
