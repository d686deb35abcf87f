#include "ui/workspace/direction_toggle.hpp"

#include "core/i18n/translate.hpp"

namespace zelkora {

DirectionToggle::DirectionToggle(QWidget* parent) : IconButton(Look::Ghost, parent) {
    setFixedSize(24, 24);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onToggle_) onToggle_(toggledDirection(direction_));
    });
}

void DirectionToggle::setDirection(double direction, const std::string& locale) {
    direction_ = direction;
    const bool positive = isPositiveDirection(direction);
    if (shown_ && positive == positiveShown_ && locale == locale_) return;
    shown_ = true;
    positiveShown_ = positive;
    locale_ = locale;
    setLucideIcon(positive ? QStringLiteral("arrow-right") : QStringLiteral("arrow-left"), 16);
    setToolTip(QString::fromStdString(
        translate(locale, positive ? "chain.directionPositive" : "chain.directionNegative")));
    setAccessibleName(QString::fromStdString(
        translate(locale, positive ? "chain.directionPositiveToggle" : "chain.directionNegativeToggle")));
}

}  // namespace zelkora
