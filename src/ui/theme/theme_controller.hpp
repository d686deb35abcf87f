// ThemeController: which palette is in force. The chosen theme ("light", "dark" or "system") lives
// under the key "theme" of the local key/value store; "system" follows the operating system's
// appearance. The D key toggles between light and dark anywhere in the window except while typing.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QApplication;
class QKeyEvent;
class QWidget;

namespace zelkora {

class KeyValueStore;
class SystemAppearance;

inline constexpr const char* THEME_KEY = "theme";

// "light", "dark" or "system"; any other stored text (or none) reads as "system".
QString parseChosenTheme(const std::optional<std::string>& stored);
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
    // Reads the chosen theme from kv (may be null: then nothing is remembered) and applies it.
    // appearance is the system's preference; it must outlive the controller.
    ThemeController(std::shared_ptr<KeyValueStore> kv, SystemAppearance& appearance,
                    QObject* parent = nullptr);

    QString chosen() const { return chosen_; }
    bool isDark() const;
    // Stores and applies the chosen theme.
    void setChosen(const QString& theme);
    void toggle();
    // Adopts the stored value again (another running copy changed it).
    void reloadFromStore();

    // Listens for the D key on the whole application.
    void installKeyToggle(QApplication& app);

signals:
    // After every application of a theme (also when the resolved variant did not change).
    void themeApplied(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    std::shared_ptr<KeyValueStore> kv_;
    SystemAppearance& appearance_;
    QString chosen_;
};

}  // namespace zelkora
