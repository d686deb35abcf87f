// ExplorerSidebar: the project line, the list of the project's chains and Add Tolerance Chain.
#pragma once

#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <string>
#include <vector>

#include "core/store/app_store.hpp"

class QLabel;
class QVBoxLayout;

namespace zelkora {

// A push button that shows its text cut with an ellipsis when it does not fit.
class ElidedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateElided();
    QString full_;
};

// One line of the list: the chain's button and the icon buttons shown while the pointer is over it.
class ChainLine : public QWidget {
    Q_OBJECT
public:
    explicit ChainLine(QWidget* parent = nullptr, bool withButton = true);
    ElidedButton* button = nullptr;
    QToolButton* info = nullptr;
    QToolButton* remove = nullptr;
    void setHovered(bool hovered);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class ExplorerSidebar : public QScrollArea {
    Q_OBJECT
public:
    // dialogs: whether something shows the project settings and chain header dialogs (else their
    // buttons are left out).
    ExplorerSidebar(AppStore& store, bool dialogs, QWidget* parent = nullptr);

private:
    void rebuild();
    void refreshTexts();
    void refreshIcons();

    AppStore& store_;
    Subscription subscription_;
    bool dialogs_;
    QWidget* content_;
    QVBoxLayout* list_;
    QLabel* projectIcon_;
    QLabel* name_;
    QLabel* count_;
    QToolButton* settings_ = nullptr;
    ChainLine* projectLine_;
    QPushButton* add_;
    std::vector<ChainLine*> lines_;
    std::vector<std::string> shown_;
};

}  // namespace zelkora
