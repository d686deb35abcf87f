// ThemeController: styles the application with the palette the store's state puts in force. The
// chosen theme ("light", "dark" or "system") and the operating system's appearance, which "system"
// follows, are the store's; the chosen theme is kept under the key "theme" of the local key/value
// store. The D key toggles between light and dark anywhere in the window except while typing.
#pragma once

#include <QObject>
#include <QString>

#include "core/store/subscription.hpp"

class QApplication;
class QKeyEvent;
class QWidget;

namespace zelkora {

class AppStore;
class SystemAppearance;

// The chosen theme after a D press, given the current one and the system's preference.
QString toggledTheme(const QString& chosen, bool systemPrefersDark);
// Whether a D press on this widget must reach the widget rather than switch the theme: any kind of
// input (text field, check box, spin box, drop-down, editable text) or a widget inside one.
bool isTypingTarget(const QWidget* widget);
// Whether the key press is the theme toggle (D or d; Shift allowed; no Ctrl, Meta or Alt; no repeat).
bool isThemeToggleKey(const QKeyEvent& event);

class ThemeController : public QObject {
    Q_OBJECT
public:
    // Tells the store the system's appearance, now and whenever it changes, and styles the
    // application with the palette in force, now and whenever the store's theme changes. Made
    // before any view subscribes, so that views redraw with the new palette in force. The store and
    // appearance must outlive the controller.
    ThemeController(AppStore& store, SystemAppearance& appearance, QObject* parent = nullptr);

    bool isDark() const;
    // Chooses a theme through the store, which stores it; the change applies it.
    void setChosen(const QString& theme);
    void toggle();

    // Listens for the D key on the whole application.
    void installKeyToggle(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSystemWhenChosen();
    void apply();

    AppStore& store_;
    SystemAppearance& appearance_;
    Subscription subscription_;
};

}  // namespace zelkora
