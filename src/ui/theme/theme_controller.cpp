/*
 * Keeps the application's styling in step with the theme held in the store. The constructor feeds
 * the system's appearance into the store and re-applies the styling whenever the store's theme
 * field changes. Every switch, whether from setChosen, toggle or the D key, therefore goes into
 * the store first and comes back through apply. An application-wide event filter turns an
 * unmodified, non-repeated D press into a toggle, unless the focus sits in an input widget.
 */
#include "ui/theme/theme_controller.hpp"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "core/store/app_store.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/system_appearance.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

// A chosen light or dark theme simply flips. "system", and any other text, flips away from what
// the system shows: with the system dark it becomes "light", otherwise "dark".
QString toggledTheme(const QString& chosen, bool systemPrefersDark) {
    if (chosen == u"dark") return QStringLiteral("light");
    if (chosen == u"light") return QStringLiteral("dark");
    return systemPrefersDark ? QStringLiteral("light") : QStringLiteral("dark");
}

bool isTypingTarget(const QWidget* widget) {
    // Walks from the widget up through its parents and stops at its window, so a press inside a
    // widget nested in an input still counts as typing.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
            qobject_cast<const QRadioButton*>(w) || qobject_cast<const QAbstractSlider*>(w))
            return true;
        // Read-only text views take no typing, so D over them still toggles.
        if (auto* t = qobject_cast<const QTextEdit*>(w); t && !t->isReadOnly()) return true;
        if (auto* t = qobject_cast<const QPlainTextEdit*>(w); t && !t->isReadOnly()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

bool isThemeToggleKey(const QKeyEvent& event) {
    // Qt reports D and d as the same key. A held key is refused so that auto-repeat does not flip
    // the theme back and forth.
    if (event.key() != Qt::Key_D || event.isAutoRepeat()) return false;
    return !(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier));
}

ThemeController::ThemeController(AppStore& store, SystemAppearance& appearance, QObject* parent)
    : QObject(parent), store_(store), appearance_(appearance) {
    connect(&appearance_, &SystemAppearance::changed, this,
            [this] { store_.setSystemPrefersDark(appearance_.prefersDark()); });
    followSystemWhenChosen();
    store_.setSystemPrefersDark(appearance_.prefersDark());
    subscription_ = store_.subscribe(field::Theme, [this](FieldMask) { apply(); });
    // The subscription fires only on later changes, so the palette for the starting state is
    // applied here.
    apply();
}

bool ThemeController::isDark() const { return darkTheme(store_.state()); }

void ThemeController::setChosen(const QString& theme) { store_.setTheme(theme.toStdString()); }

void ThemeController::toggle() {
    const AppState& state = store_.state();
    setChosen(toggledTheme(QString::fromStdString(state.theme), state.systemPrefersDark));
}

void ThemeController::followSystemWhenChosen() {
    // Only the "system" theme depends on the system's appearance: a chosen light or dark theme
    // does not ask for it.
    if (store_.state().theme == "system") appearance_.follow();
}

void ThemeController::apply() {
    // Runs on every theme change, so choosing "system" starts following the system's appearance.
    followSystemWhenChosen();
    const bool dark = isDark();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a widget application, for example under a bare QCoreApplication, there is nothing to
    // style.
    if (!app) return;
    // Restyling the whole application is not free: do it only for a real switch or the first time.
    static bool styled = false;
    // Before the first styling the palette in force reads as light, so a light start would never
    // be styled without the flag. The flag is a function static, shared by every controller.
    if (dark != currentPalette().dark || !styled) {
        applyTheme(*app, dark ? darkPalette() : lightPalette());
        styled = true;
    }
}

void ThemeController::installKeyToggle(QApplication& app) { app.installEventFilter(this); }

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Any other key passes on untouched.
    if (!isThemeToggleKey(*key)) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target) return false;
    QWidget* focus = QApplication::focusWidget();
    // The focus widget decides when there is one, so a D typed into a field is left to that field
    // even when the filter sees the event on another object.
    if (isTypingTarget(focus ? focus : target)) return false;
    toggle();
    return true;  // consumed, so the press is not seen again as it travels to the parents
}

}  // namespace zelkora
