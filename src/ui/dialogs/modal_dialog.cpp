/*
 * Builds a full-window overlay over the given window and centres a bordered panel on it, holding a
 * header, a body (optionally inside a vertical scroll area) and a footer of buttons. The
 * constructor builds everything hidden, and open() places the panel, shows the overlay and fades
 * its dimming in. placePanel() sizes the panel from its parts' size hints and the window's size.
 * It runs again whenever the window resizes or asks for layout, or the width watcher reports a new
 * width. Escape, a press outside the panel and the × button all emit dismissed(), and Tab keeps
 * cycling within the panel.
 */
#include "ui/dialogs/modal_dialog.hpp"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>

#include "ui/kit/button_styles.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/kit/plain_text.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/window_width.hpp"

namespace zelkora {
namespace {

// The panel: background, 1 px border, and the header's and footer's rules.
class DialogPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Either may stay null, in which case its rule is not drawn.
    QWidget* header = nullptr;
    QWidget* footer = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette& pal = currentPalette();
        QPainter p(this);
        p.fillRect(rect(), pal.background);
        p.setPen(pal.border);
        // Shrunk by one pixel so the right and bottom edges of the 1 px outline fall inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The rules overlay the header's last and the footer's first pixel row rather than taking
        // space of their own.
        if (header) p.fillRect(QRect(0, header->geometry().bottom(), width(), 1), pal.border);
        if (footer) p.fillRect(QRect(0, footer->geometry().top(), width(), 1), pal.border);
    }
};

// True when w is ancestor itself or any widget up w's parent chain; a null w gives false.
bool isInside(const QWidget* w, const QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

}  // namespace

ModalDialog::ModalDialog(AppStore& store, QWidget* window, std::string_view locale, Options options)
    : QWidget(window), store_(store), window_(window), options_(options) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The overlay itself never takes focus; focus goes to the panel's controls.
    setFocusPolicy(Qt::NoFocus);
    auto* panel = new DialogPanel(this);
    panel_ = panel;
    panel_->setObjectName(QStringLiteral("dialogPanel"));
    auto* column = new QVBoxLayout(panel_);
    // The 1 px margins keep the parts inside the panel's painted border.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(panel_);
    auto* headerLayout = new QVBoxLayout(header);
    // The right margin of 48 keeps the title clear of the 24 px × button, whose right edge sits 12
    // px from the panel's edge. The bottom margin of 17 leaves one pixel for the rule painted over
    // the header's last row.
    headerLayout->setContentsMargins(24, 16, 48, 17);
    headerLayout->setSpacing(4);
    title_ = plainLabel(header);  // titles and descriptions quote names and versions
    QFont tf = title_->font();
    tf.setPixelSize(14);
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    title_->setWordWrap(true);
    description_ = plainLabel(header);
    QFont df = description_->font();
    df.setPixelSize(12);
    description_->setFont(df);
    description_->setWordWrap(true);
    description_->hide();
    headerLayout->addWidget(title_);
    headerLayout->addWidget(description_);
    column->addWidget(header);
    panel->header = header;

    // Created without a parent: either the scroll area takes it or it is put straight into the
    // panel below.
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(24, 16, 24, 16);
    bodyLayout_->setSpacing(16);
    if (options_.scrollBody) {
        scroll_ = new QScrollArea(panel_);
        scroll_->setFrameShape(QFrame::NoFrame);
        // The body follows the viewport's width and scrolls only vertically.
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidget(body_);
        column->addWidget(scroll_, 1);
    } else {
        body_->setParent(panel_);
        column->addWidget(body_, 1);
    }

    footer_ = new QWidget(panel_);
    footerLayout_ = new QHBoxLayout(footer_);
    // As in the header, 17 px at the top leaves one pixel for the rule painted over the footer's
    // first row.
    footerLayout_->setContentsMargins(24, 17, 24, 16);
    footerLayout_->setSpacing(8);
    footerButtons_ = new QBoxLayout(QBoxLayout::LeftToRight);
    footerButtons_->setSpacing(8);
    // The stretch pushes the buttons to the right end; setFooterLeft inserts in front of it.
    footerLayout_->addStretch(1);
    footerLayout_->addLayout(footerButtons_);
    column->addWidget(footer_);
    panel->footer = footer_;

    // Not in the column layout: placePanel positions it over the header's top-right corner and
    // raises it.
    close_ = new IconButton(IconButton::Look::Ghost, panel_);
    close_->setFixedSize(24, 24);
    close_->setLucideIcon(QStringLiteral("x"), 16);
    close_->setAccessibleName(catalogueText(locale, "common.close"));
    connect(close_, &QAbstractButton::clicked, this, &ModalDialog::dismissed);

    // The callback recolours the title and description from the palette in force and repaints the
    // overlay.
    followTheme(this, store_, [this] {
        const ThemePalette& p = currentPalette();
        description_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.mutedForeground)));
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.foreground)));
        update();
    });

    // The window's resizes and layout requests reach eventFilter, which keeps the overlay covering
    // the window.
    window_->installEventFilter(this);
    widthWatcher_ = new WindowWidthWatcher(this, [this](int w) { applyWindowWidth(w); });
    hide();
}

void ModalDialog::setTitle(const QString& title) { title_->setText(title); }

void ModalDialog::setDescription(const QString& description) {
    description_->setText(description);
    description_->setVisible(!description.isEmpty());
}

void ModalDialog::addFooterButton(QPushButton* button) {
    button->setParent(footer_);
    footerButtons_->addWidget(button);
}

void ModalDialog::setFooterLeft(QWidget* widget) {
    widget->setParent(footer_);
    // Index 0 puts it before the stretch, so it sits at the left end while the buttons stay right.
    // Each call inserts one more widget at the front.
    footerLayout_->insertWidget(0, widget);
}

void ModalDialog::applyWindowWidth(int width) {
    // Below 640 px the panel is capped at 512 px wide and the buttons stack.
    narrow_ = width < 640;
    // Stacked buttons in a narrow window, the confirming (last) one on top.
    footerButtons_->setDirection(narrow_ ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
    placePanel();
}

void ModalDialog::placePanel() {
    // The overlay takes the whole window's rectangle before the panel is measured against it.
    setGeometry(window_->rect());
    const int maxWidth = narrow_ ? std::min(options_.maxWidth, 512) : options_.maxWidth;
    // 32 px are kept as margin around the panel. E.g. a 1200 px window with maxWidth 448 gives w =
    // 448 at x = 376; a 400 px narrow window gives w = min(448, 368) = 368.
    const int w = std::max(0, std::min(maxWidth, width() - 32));
    int h = 0;
    if (scroll_) {
        // The scrolled body asks for its whole height; the panel takes what fits.
        const QWidget* header = static_cast<DialogPanel*>(panel_)->header;
        const int bodyHeight =
            body_->hasHeightForWidth() ? body_->heightForWidth(w) : body_->sizeHint().height();
        // The 2 px are the column's 1 px margins at top and bottom. Measuring body_ rather than
        // the scroll area gives the height the content would need unscrolled.
        h = 2 + header->sizeHint().height() + footer_->sizeHint().height() + bodyHeight;
    } else {
        QLayout* l = panel_->layout();
        // Without a scroll area the layout's own height for this width is used, so wrapped labels
        // make the panel taller.
        h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
    }
    // E.g. in an 800 px tall window, limitHeight allows at most 720 px, otherwise 768; a scrolled
    // body then scrolls inside that height.
    const int maxHeight = options_.limitHeight ? height() * 9 / 10 : height() - 32;
    h = std::min(h, std::max(0, maxHeight));
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    // The 24 px × sits 12 px from the panel's top and right edges: x = w − 36 and y = 12, e.g. x =
    // 412 for a 448 px panel.
    close_->move(w - 16 - close_->width() + 4, 16 - 4);
    close_->raise();
}

void ModalDialog::open(QWidget* focusWidget) {
    // Placed before showing so the overlay appears already covering the window, and again once it
    // is shown and raised.
    placePanel();
    show();
    raise();
    placePanel();
    // The overlay fades in; the panel itself shows at once so that the focus can go to it.
    overlayOpacity_ = 0.0;
    // Owned by the dialog and deleted when it stops; each step repaints the overlay with the new
    // opacity.
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        overlayOpacity_ = v.toDouble();
        update();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    if (!focusWidget) {
        // Takes the first panel descendant that is visible and accepts Tab focus, other than ×. If
        // none qualifies, the focus is left where it is.
        for (QWidget* w : panel_->findChildren<QWidget*>()) {
            if (w->focusPolicy() & Qt::TabFocus && w != close_ && w->isVisibleTo(panel_)) {
                focusWidget = w;
                break;
            }
        }
    }
    if (focusWidget) focusWidget->setFocus(Qt::OtherFocusReason);
}

void ModalDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // At full opacity the alpha is 128, black at half transparency; at opacity 0.5 it is 64.
    p.fillRect(rect(), QColor(0, 0, 0, qRound(128 * overlayOpacity_)));
}

void ModalDialog::mousePressEvent(QMouseEvent* event) {
    // Presses inside the panel that no child accepts propagate here too, so the geometry check
    // keeps them from dismissing. Accepting the event stops it from reaching the window beneath.
    if (!panel_->geometry().contains(event->position().toPoint())) emit dismissed();
    event->accept();
}

void ModalDialog::keyPressEvent(QKeyEvent* event) {
    // Key presses the focused control leaves unhandled propagate up to here, so Escape dismisses
    // from anywhere in the panel.
    if (event->key() == Qt::Key_Escape) {
        emit dismissed();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ModalDialog::focusNextPrevChild(bool next) {
    // The focus stays inside the dialog while it is open.
    QWidget* current = QApplication::focusWidget();
    // With no focus, or focus outside the panel, the search starts from the panel itself.
    if (!current || !isInside(current, panel_)) current = panel_;
    QWidget* w = current;
    // Walks Qt's focus chain until a candidate is found or the walk returns to its start or
    // reaches null; the guard bounds the walk.
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == current) break;
        // Only enabled, visible, Tab-focusable descendants of the panel that have no focus proxy
        // qualify.
        if (isInside(w, panel_) && w != panel_ && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(panel_) && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Returning true even when nothing qualifies keeps Qt from moving the focus out of the dialog.
    return true;
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // Placed only while visible; open() places it anyway before showing.
        if (isVisible()) placePanel();
    }
    // The base filter returns false, so the window still handles the event.
    return QWidget::eventFilter(watched, event);
}

}  // namespace zelkora
