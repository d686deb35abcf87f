// DirectionToggle: the arrow of a linear row; right for +1 (and for 0), left for −1.
#pragma once

#include <functional>
#include <string>

#include "ui/kit/icon_button.hpp"

namespace zelkora {

// A row counts as positive when its direction is at least 0.
inline bool isPositiveDirection(double direction) { return direction >= 0; }
// The direction a click stores.
inline double toggledDirection(double direction) { return isPositiveDirection(direction) ? -1.0 : 1.0; }

class DirectionToggle : public IconButton {
    Q_OBJECT
public:
    explicit DirectionToggle(QWidget* parent = nullptr);
    void setDirection(double direction, const std::string& locale);
    void setOnToggle(std::function<void(double newDirection)> f) { onToggle_ = std::move(f); }

private:
    double direction_ = 1;
    bool shown_ = false;
    bool positiveShown_ = true;
    std::string locale_;
    std::function<void(double)> onToggle_;
};

}  // namespace zelkora
