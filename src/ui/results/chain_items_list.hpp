// The results summary's list of chain items: one box per listed row with its title, details and
// contribution lines, and a line saying how many rows a long chain lists beyond them. Boxes are
// reused between redraws.
#pragma once

#include <QWidget>
#include <vector>

#include "ui/results/chain_item_texts.hpp"

class QLabel;
class QVBoxLayout;

namespace zelkora {

class ChainItemBox : public QWidget {
    Q_OBJECT
public:
    explicit ChainItemBox(QWidget* parent = nullptr);
    void setTexts(const ChainItemTexts& texts);
    void applyTheme();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QLabel* details_;
    QLabel* contribution_;
};

class ChainItemsList : public QWidget {
    Q_OBJECT
public:
    explicit ChainItemsList(QWidget* parent = nullptr);
    // unlisted: rows left out of the list, said in the line under it (text: its catalogue text).
    void setItems(const std::vector<ChainItemTexts>& items, const QString& unlistedText = {});
    void applyTheme();

private:
    QVBoxLayout* layout_;
    std::vector<ChainItemBox*> boxes_;
    QLabel* unlisted_ = nullptr;
};

}  // namespace zelkora
