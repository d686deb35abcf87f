/*
 * Shows the store's current notice as selectable plain text with a dismiss button, and hides when
 * there is none. The constructor subscribes to the notice and locale fields, so refresh runs again
 * on either change. A notice that appears while the window is already visible moves the bar out of
 * its parent's layout for good. From then on it follows the parent's resizes through an event
 * filter and sits along the parent's bottom edge, and restyle draws its rule on the top edge
 * instead of the bottom.
 */
#include "ui/layout/store_notice_bar.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

#include "core/i18n/translate.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

std::string storeNoticeText(const StoreNotice& notice, const std::string& locale) {
    using Kind = StoreNotice::Kind;
    // This key is used only for a kind the switch does not list.
    const char* key = "notice.damagedEntryKept";
    switch (notice.kind) {
        case Kind::DamagedEntryKept:
            key = "notice.damagedEntryKept";
            break;
        case Kind::OtherCopyEntryKept:
            key = "notice.otherCopyEntryKept";
            break;
        case Kind::StoreLocked:
            key = "notice.storeLocked";
            break;
        case Kind::LockedEntryKept:
            key = "notice.lockedEntryKept";
            break;
        case Kind::RememberedRestored:
            key = "notice.rememberedRestored";
            break;
        case Kind::KeepAsideFailed:
            key = "notice.keepAsideFailed";
            break;
    }
    // Every kind is given both the path and the detail to fill its text.
    return translate(locale, key, {{"path", notice.path}, {"detail", notice.detail}});
}

StoreNoticeBar::StoreNoticeBar(AppStore& store, QWidget* parent) : QFrame(parent), store_(store) {
    setObjectName(QStringLiteral("storeNotice"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    // The path is there to be copied.
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->setTextFormat(Qt::PlainText);
    close_ = new QToolButton(this);
    close_->setText(QStringLiteral("×"));
    close_->setAutoRaise(true);
    row->addWidget(label_, 1);
    row->addWidget(close_, 0, Qt::AlignTop);
    // The button only asks the store to dismiss; the bar hides when the subscription reports that
    // the notice is empty.
    connect(close_, &QToolButton::clicked, this, [this] { store_.dismissStoreNotice(); });
    subscription_ = store_.subscribe(field::StoreNotice | field::Locale, [this](FieldMask) { refresh(); });
    followTheme(this, store_, [this] { restyle(); });
    // A notice present before the window shows stays in the layout, since the window is not
    // visible yet.
    refresh();
}

QString StoreNoticeBar::text() const { return label_->text(); }

void StoreNoticeBar::refresh() {
    const auto& notice = store_.state().storeNotice;
    // Set on every refresh, so a change of locale translates the button even while no notice
    // shows.
    close_->setAccessibleName(uiText(store_, "notice.dismiss"));
    close_->setToolTip(uiText(store_, "notice.dismiss"));
    if (!notice) {
        label_->clear();
        hide();
        return;
    }
    label_->setText(QString::fromStdString(storeNoticeText(*notice, store_.state().locale)));
    setAccessibleName(label_->text());
    // Entering the layout now would push the panels down under the pointer.
    if (!floating_ && isHidden() && window()->isVisible()) startFloating();
    if (floating_) place();
    show();
    if (floating_) raise();
}

void StoreNoticeBar::startFloating() {
    QWidget* host = parentWidget();
    if (!host) return;
    // The bar stays a child of the host and is only taken out of its layout.
    if (host->layout()) host->layout()->removeWidget(this);
    host->installEventFilter(this);
    floating_ = true;
    restyle();
}

bool StoreNoticeBar::eventFilter(QObject* watched, QEvent* event) {
    // Passes the event on so that the host still handles its own resize.
    if (floating_ && watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}

void StoreNoticeBar::place() {
    QWidget* host = parentWidget();
    if (!host) return;
    const int w = host->width();
    // With word wrap the height depends on the width, so heightForWidth is used when the bar
    // offers it.
    const int h = hasHeightForWidth() ? heightForWidth(w) : sizeHint().height();
    setGeometry(0, host->height() - h, w, h);
}

void StoreNoticeBar::restyle() {
    const ThemePalette& p = currentPalette();
    // Set apart from the menu bar below it (or the panels above it) by its own background and a rule.
    const QString edge = floating_ ? QStringLiteral("border-top") : QStringLiteral("border-bottom");
    setStyleSheet(QStringLiteral("QFrame#storeNotice { background: %1; %4: 1px solid %2; }"
                                 "QFrame#storeNotice QLabel { color: %3; background: transparent; }")
                      .arg(p.muted.name(QColor::HexArgb), p.border.name(QColor::HexArgb),
                           p.foreground.name(QColor::HexArgb), edge));
}

}  // namespace zelkora
