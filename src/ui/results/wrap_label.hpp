// A word-wrapped label that keeps its height for the widths last asked about. Each layout pass of
// the results asks every wrapped label again, and QLabel lays its text out anew each time: with a
// keystroke changing a few figures, the unchanged labels answer from here.
#pragma once

#include <QEvent>
#include <QLabel>
#include <utility>
#include <vector>

namespace zelkora {

class WrapLabel : public QLabel {
public:
    explicit WrapLabel(QWidget* parent = nullptr) : QLabel(parent) { setWordWrap(true); }

    int heightForWidth(int width) const override {
        if (text() != measured_) {
            heights_.clear();
            measured_ = text();
        }
        for (const auto& [w, h] : heights_)
            if (w == width) return h;
        const int height = QLabel::heightForWidth(width);
        if (heights_.size() >= 4) heights_.erase(heights_.begin());
        heights_.emplace_back(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent* event) override {
        // Font, style and the like change the measure.
        heights_.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QString measured_;
    mutable std::vector<std::pair<int, int>> heights_;
};

}  // namespace zelkora
