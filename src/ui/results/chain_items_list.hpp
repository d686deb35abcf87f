// The results summary's list of chain items: one box per listed row with its title, details and
// contribution lines, and a line saying how many rows a long chain lists beyond them. Boxes are
// reused between redraws.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "ui/results/chain_item_texts.hpp"

class QLabel;
class QVBoxLayout;

namespace zelkora {

// A box draws its three texts itself and keeps the height it needs for a width: a keystroke that
// changes one row's texts measures that box again, not every box of the list (as word-wrapped
// labels would each time the list is laid out).
class ChainItemBox : public QWidget {
    Q_OBJECT
public:
    explicit ChainItemBox(QWidget* parent = nullptr);
    void setTexts(const ChainItemTexts& texts);
    void applyTheme();
    QString titleText() const { return title_; }
    QString detailsText() const { return details_; }
    QString contributionText() const { return contribution_; }  // empty when not shown

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Line {
        const QString* text;
        const QFont* font;
    };
    std::vector<Line> lines() const;
    void forgetHeights();

    QString title_, details_, contribution_;
    QFont titleFont_, textFont_;
    // The last few widths asked about and their heights (layouts ask for two or three in a pass).
    mutable std::vector<std::pair<int, int>> heights_;
};

class ChainItemsList : public QWidget {
    Q_OBJECT
public:
    explicit ChainItemsList(QWidget* parent = nullptr);
    // unlisted: rows left out of the list, said in the line under it (text: its catalogue text).
    void setItems(const std::vector<ChainItemTexts>& items, const QString& unlistedText = {});
    void applyTheme();
    int count() const { return static_cast<int>(boxes_.size()); }
    const ChainItemBox* item(int i) const { return boxes_[static_cast<std::size_t>(i)]; }

private:
    QVBoxLayout* layout_;
    std::vector<ChainItemBox*> boxes_;
    QLabel* unlisted_ = nullptr;
};

}  // namespace zelkora
