// Layouts that follow the width of the window they are shown in (not of their own widget), as
// the form's and the dialogs' breakpoints are stated.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace zelkora {

class WindowWidthWatcher : public QObject {
    Q_OBJECT
public:
    // Calls onWidth with the width of widget's window now, and whenever it changes.
    WindowWidthWatcher(QWidget* widget, std::function<void(int)> onWidth);
    int width() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    QWidget* widget_;
    QPointer<QWidget> window_;
    std::function<void(int)> onWidth_;
    int last_ = -1;
};

}  // namespace zelkora
