#include "ui/kit/status_toast.hpp"

#include <QEvent>
#include <algorithm>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {
constexpr int FOOT_MARGIN = 16;
}  // namespace

StatusToast::StatusToast(AppStore& store, QWidget* window) : QLabel(window) {
    setObjectName(QStringLiteral("statusToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QString());
    hide();
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(SHOWN_MS);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    // A message shows once: a notice of every field (another document restored) is no new message.
    shownSerial_ = store.state().status.serial;
    subscription_ = store.subscribe(field::Status, [this, &store](FieldMask) {
        const StatusMessage& status = store.state().status;
        if (status.serial == shownSerial_) return;
        shownSerial_ = status.serial;
        showMessage(QString::fromStdString(translate(store.state().locale, status.key, status.params)));
    });
    window->installEventFilter(this);
    followTheme(this, store, [this] { restyle(); });
}

void StatusToast::showMessage(const QString& text) {
    fullText_ = text;
    setAccessibleName(text);
    place();
    show();
    raise();
    hideTimer_.start();
}

bool StatusToast::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize && isVisible()) place();
    return QLabel::eventFilter(watched, event);
}

void StatusToast::place() {
    auto* window = parentWidget();
    if (!window) return;
    // A long file name is elided in the middle rather than making the toast wider than the window.
    const int room = std::max(80, window->width() - 2 * FOOT_MARGIN);
    // The style's padding and border: 12 px and 1 px either side.
    setText(fontMetrics().elidedText(fullText_, Qt::ElideMiddle, room - 26));
    adjustSize();
    const int w = std::min(width(), room);
    setGeometry((window->width() - w) / 2, window->height() - height() - FOOT_MARGIN, w, height());
}

void StatusToast::restyle() {
    const ThemePalette& p = currentPalette();
    setStyleSheet(QStringLiteral("QLabel#statusToast { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 6px 12px; }")
                      .arg(p.popover.name(QColor::HexArgb), p.foreground.name(QColor::HexArgb),
                           p.border.name(QColor::HexArgb)));
}

}  // namespace zelkora
