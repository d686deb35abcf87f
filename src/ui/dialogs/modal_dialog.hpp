// ModalDialog: the frame shared by the workspace's dialogs. It covers its window with a black
// overlay at 50 %, centres a panel with a header (title, description), a body and a footer of
// buttons, and closes the same way on Escape, a click on the overlay and its × button.
#pragma once

#include <QWidget>
#include <string_view>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelkora {

class AppStore;
class IconButton;
class WindowWidthWatcher;

class ModalDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int maxWidth = 448;
        bool limitHeight = false;  // at most 90 % of the window's height, the body scrolls
        bool scrollBody = false;
    };

    // locale: the language of the dialog's own texts (the × button's name). The dialog and its
    // buttons follow the store's theme.
    ModalDialog(AppStore& store, QWidget* window, std::string_view locale, Options options);

    void setTitle(const QString& title);
    void setDescription(const QString& description);  // empty hides it
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QWidget* body() const { return body_; }
    // Buttons stand at the footer's right end, 8 px apart, the confirming one last (on top when
    // the window is narrower than 640 px).
    void addFooterButton(QPushButton* button);
    // A widget at the footer's left end.
    void setFooterLeft(QWidget* widget);

    // Shows the dialog over its window with a short fade and gives the focus to focusWidget (or
    // the first control).
    void open(QWidget* focusWidget = nullptr);

    AppStore& appStore() const { return store_; }

signals:
    // Escape, the overlay or ×: the same as the dialog's Cancel or Close.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanel();
    void applyWindowWidth(int width);

    AppStore& store_;
    QWidget* window_;
    Options options_;
    QWidget* panel_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* footer_ = nullptr;
    QBoxLayout* footerButtons_ = nullptr;
    QBoxLayout* footerLayout_ = nullptr;
    IconButton* close_ = nullptr;
    WindowWidthWatcher* widthWatcher_ = nullptr;
    bool narrow_ = false;
    qreal overlayOpacity_ = 1.0;
};

}  // namespace zelkora
