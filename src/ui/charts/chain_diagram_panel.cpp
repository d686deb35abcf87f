#include "ui/charts/chain_diagram_panel.hpp"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/charts/chain_diagram_svg.hpp"
#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {
namespace {

constexpr int SCROLL_PADDING = 4;
// What the rasteriser draws at most (render_svg's limits).
constexpr double DIAGRAM_MAX_SIDE = 16000;
constexpr double DIAGRAM_MAX_PIXELS = 60.0 * 1024 * 1024;

}  // namespace

double nextDiagramZoom(double zoom, int steps) {
    const double next = std::round((zoom + steps * DIAGRAM_ZOOM_STEP) * 100) / 100;
    return std::clamp(next, DIAGRAM_ZOOM_MIN, DIAGRAM_ZOOM_MAX);
}

ChainDiagramView::ChainDiagramView(QWidget* parent) : QWidget(parent) {}

void ChainDiagramView::setSvg(std::string svg, QSizeF naturalSize) {
    // Many edits (a Cp, a description) leave the drawing as it was: keep the pixels then.
    if (svg == svg_ && naturalSize == natural_) return;
    svg_ = std::move(svg);
    natural_ = naturalSize;
    image_ = QImage();
    update();
}

void ChainDiagramView::setDisplaySize(QSize size) {
    if (size == display_) return;
    display_ = size;
    image_ = QImage();
    setFixedSize(size);
    update();
}

void ChainDiagramView::paintEvent(QPaintEvent*) {
    if (svg_.empty() || display_.isEmpty()) return;
    const qreal dpr = devicePixelRatioF();
    QSizeF pixels(display_.width() * dpr, display_.height() * dpr);
    // A picture larger than the rasteriser draws is drawn at the largest size it takes and
    // stretched: coarser at extreme zoom, but always there.
    const double shrink =
        std::min({1.0, DIAGRAM_MAX_SIDE / pixels.width(), DIAGRAM_MAX_SIDE / pixels.height(),
                  std::sqrt(DIAGRAM_MAX_PIXELS / (pixels.width() * pixels.height()))});
    const QSize target(std::max(1, static_cast<int>(std::floor(pixels.width() * shrink))),
                       std::max(1, static_cast<int>(std::floor(pixels.height() * shrink))));
    if (image_.isNull() || image_.size() != target) {
        RenderedSvg rendered = renderSvgToSizeChecked(svg_, target);
        if (!rendered.ok()) {
            qWarning("Failed to draw the chain diagram: %s", rendered.error.c_str());
            return;
        }
        image_ = std::move(rendered.image);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(display_)), image_);
}

ChainDiagramPanel::ChainDiagramPanel(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);

    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(QFont::Medium);
    stack_->addWidget(buildEmptyPage(titleFont));
    stack_->addWidget(buildDiagramPage(titleFont));

    scroll_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);

    connect(zoomOutButton_, &QToolButton::clicked, this, &ChainDiagramPanel::zoomOut);
    connect(zoomInButton_, &QToolButton::clicked, this, &ChainDiagramPanel::zoomIn);
    connect(resetButton_, &QToolButton::clicked, this, &ChainDiagramPanel::resetZoom);
    connect(fitButton_, &QToolButton::clicked, this, &ChainDiagramPanel::fitToView);

    subscription_ = store_.subscribe(
        field::ChainRows | field::Specification | field::Analysis | field::Locale | field::ActiveChainId,
        [this](FieldMask changed) {
            if (changed & field::Locale) retranslate();
            // Another chain or file opens fitted, as the panel does.
            if (changed & field::ActiveChainId) fitted_ = true;
            rebuild();
        });
    retranslate();
    followTheme(this, store_, [this] { applyTheme(); });
    rebuild();
}

// Shown while there is nothing to draw: the title and a dashed box.
QWidget* ChainDiagramPanel::buildEmptyPage(const QFont& titleFont) {
    auto* emptyPage = new QWidget(stack_);
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(8);
    emptyTitle_ = new QLabel(emptyPage);
    emptyTitle_->setFont(titleFont);
    emptyBox_ = new QLabel(emptyPage);
    emptyBox_->setObjectName(QStringLiteral("diagramEmptyBox"));
    emptyBox_->setAlignment(Qt::AlignCenter);
    emptyBox_->setWordWrap(true);
    emptyBox_->setMinimumHeight(120);
    emptyBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    emptyLayout->addWidget(emptyTitle_);
    emptyLayout->addWidget(emptyBox_, 1);
    return emptyPage;
}

// The diagram: a header with the zoom controls, then the scroll area.
QWidget* ChainDiagramPanel::buildDiagramPage(const QFont& titleFont) {
    auto* page = new QWidget(stack_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(8);
    pageLayout->addLayout(buildZoomHeader(page, titleFont));

    scroll_ = new QScrollArea(page);
    scroll_->setObjectName(QStringLiteral("diagramScroll"));
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("diagramHolder"));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(SCROLL_PADDING, SCROLL_PADDING, SCROLL_PADDING, SCROLL_PADDING);
    holderLayout->setSizeConstraint(QLayout::SetFixedSize);
    view_ = new ChainDiagramView(holder);
    holderLayout->addWidget(view_);
    scroll_->setWidget(holder);
    pageLayout->addWidget(scroll_, 1);
    return page;
}

QHBoxLayout* ChainDiagramPanel::buildZoomHeader(QWidget* page, const QFont& titleFont) {
    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(2);
    title_ = new QLabel(page);
    title_->setFont(titleFont);
    header->addWidget(title_);
    header->addStretch(1);
    const auto makeButton = [page](const char* name) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(24, 24);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    zoomOutButton_ = makeButton("zoomOut");
    percent_ = new QLabel(page);
    percent_->setAlignment(Qt::AlignCenter);
    percent_->setMinimumWidth(40);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    percent_->setFont(mono);
    zoomInButton_ = makeButton("zoomIn");
    resetButton_ = makeButton("resetZoom");
    fitButton_ = makeButton("fitDiagram");
    header->addWidget(zoomOutButton_);
    header->addWidget(percent_);
    header->addWidget(zoomInButton_);
    header->addWidget(resetButton_);
    header->addWidget(fitButton_);
    return header;
}

bool ChainDiagramPanel::isEmptyState() const { return stack_->currentIndex() == 0; }

void ChainDiagramPanel::retranslate() {
    const QString title = catalogueText(store_.state().locale, "chain.diagramTitle");
    title_->setText(title);
    emptyTitle_->setText(title);
    emptyBox_->setText(catalogueText(store_.state().locale, "chain.diagramEmpty"));
    const std::pair<QToolButton*, const char*> buttons[] = {{zoomOutButton_, "chain.zoomOut"},
                                                            {zoomInButton_, "chain.zoomIn"},
                                                            {resetButton_, "chain.resetZoom"},
                                                            {fitButton_, "chain.fitDiagram"}};
    for (const auto& [button, key] : buttons) {
        button->setToolTip(catalogueText(store_.state().locale, key));
        button->setAccessibleName(catalogueText(store_.state().locale, key));
    }
}

void ChainDiagramPanel::applyTheme() {
    const ThemePalette& p = currentPalette();
    zoomOutButton_->setIcon(lucideIcon(QStringLiteral("zoom-out"), p.foreground, 16));
    zoomInButton_->setIcon(lucideIcon(QStringLiteral("zoom-in"), p.foreground, 16));
    resetButton_->setIcon(lucideIcon(QStringLiteral("rotate-ccw"), p.foreground, 16));
    fitButton_->setIcon(lucideIcon(QStringLiteral("scan"), p.foreground, 16));
    percent_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.mutedForeground)));
    emptyBox_->setStyleSheet(
        QStringLiteral("QLabel#diagramEmptyBox { border: 1px dashed %1; border-radius: 6px;"
                       " background: %2; color: %3; font-size: 12px; padding: 8px; }")
            .arg(cssColour(p.border), cssColour(p.background, 0.5), cssColour(p.mutedForeground)));
    // The diagram's colours are fixed and dark: it stands on a white card of its own in both
    // themes, as in the reports, framed by the theme's border.
    const QString card = QStringLiteral("#ffffff");
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea#diagramScroll { border: 1px solid %1; border-radius: 6px;"
                       " background: %2; }"
                       " QWidget#diagramHolder, QAbstractScrollArea::corner { background: %2; }"
                       // The window's scroll bars are coloured for its own background, not the card.
                       " QScrollBar::handle { background: #d4d4d4; }"
                       " QScrollBar::handle:hover { background: #a3a3a3; }")
            .arg(cssColour(p.border), card));
    scroll_->viewport()->setStyleSheet(
        QStringLiteral("#qt_scrollarea_viewport { background: %1; }").arg(card));
}

void ChainDiagramPanel::rebuild() {
    const AppState& s = store_.state();
    const auto& rows = activeRows(s);
    if (static_cast<int>(rows.size()) > DIAGRAM_MAX_ROWS) {
        emptyBox_->setText(
            QString::fromStdString(translate(s.locale, "chain.diagramTooLong",
                                             {{"count", static_cast<double>(rows.size())},
                                              {"limit", static_cast<double>(DIAGRAM_MAX_ROWS)}})));
        stack_->setCurrentIndex(0);
        view_->setSvg({}, {});
        return;
    }
    emptyBox_->setText(catalogueText(s.locale, "chain.diagramEmpty"));
    std::optional<ChainDiagramSvg> built =
        buildChainDiagramSvg(rows, activeSpecification(s), s.analysis, s.locale);
    if (!built) {
        stack_->setCurrentIndex(0);
        view_->setSvg({}, {});
        return;
    }
    stack_->setCurrentIndex(1);
    view_->setSvg(std::move(built->svg), QSizeF(built->width, built->height));
    measureBox();
    updateDisplaySize();
    updateZoomControls();
}

void ChainDiagramPanel::measureBox() {
    // The room inside the scroll area's border, less the padding around the diagram. The scroll
    // bars do not count, so showing one does not change the fit.
    const int frame = scroll_->frameWidth();
    const QSize inner(scroll_->width() - 2 * frame - 2 * SCROLL_PADDING,
                      scroll_->height() - 2 * frame - 2 * SCROLL_PADDING);
    const QSize measured(std::max(0, inner.width()), std::max(0, inner.height()));
    if (box_.isValid() && std::abs(measured.width() - box_.width()) < DIAGRAM_RESIZE_THRESHOLD &&
        std::abs(measured.height() - box_.height()) < DIAGRAM_RESIZE_THRESHOLD)
        return;
    box_ = measured;
    updateDisplaySize();
}

double ChainDiagramPanel::fitFactor() const {
    const QSizeF natural = view_->naturalSize();
    if (isEmptyState() || natural.isEmpty() || box_.isEmpty()) return 1.0;
    // The whole diagram in view, unless that would draw its smallest text under 9 px: then it
    // stays readable and the area scrolls.
    return std::max(DIAGRAM_MIN_FIT,
                    std::min(box_.width() / natural.width(), box_.height() / natural.height()));
}

double ChainDiagramPanel::wholeFitZoom() const {
    const QSizeF natural = view_->naturalSize();
    if (isEmptyState() || natural.isEmpty() || box_.isEmpty()) return 1.0;
    const double whole = std::min(box_.width() / natural.width(), box_.height() / natural.height());
    return std::min(1.0, whole / fitFactor());
}

void ChainDiagramPanel::updateDisplaySize() {
    const QSizeF natural = view_->naturalSize();
    if (natural.isEmpty()) return;
    if (fitted_) {
        zoom_ = wholeFitZoom();
        updateZoomControls();
    }
    const double f = fitFactor() * zoom_;
    view_->setDisplaySize(QSize(std::max(1, static_cast<int>(std::lround(natural.width() * f))),
                                std::max(1, static_cast<int>(std::lround(natural.height() * f)))));
    if (QWidget* holder = scroll_->widget()) holder->adjustSize();
}

void ChainDiagramPanel::updateZoomControls() {
    percent_->setText(QString::number(std::lround(zoom_ * 100)) + QLatin1Char('%'));
    zoomOutButton_->setEnabled(zoom_ > DIAGRAM_ZOOM_MIN);
    zoomInButton_->setEnabled(zoom_ < DIAGRAM_ZOOM_MAX);
    resetButton_->setEnabled(zoom_ != 1.0);
    fitButton_->setEnabled(!fitted_);
}

void ChainDiagramPanel::zoomIn() {
    fitted_ = false;
    // From a fitted zoom under the range, a step in goes to the range's start at least.
    zoom_ = std::max(zoom_, nextDiagramZoom(zoom_, 1));
    updateDisplaySize();
    updateZoomControls();
}

void ChainDiagramPanel::zoomOut() {
    fitted_ = false;
    zoom_ = std::min(zoom_, nextDiagramZoom(zoom_, -1));
    updateDisplaySize();
    updateZoomControls();
}

void ChainDiagramPanel::fitToView() {
    fitted_ = true;
    updateDisplaySize();
    updateZoomControls();
}

void ChainDiagramPanel::resetZoom() {
    fitted_ = false;
    zoom_ = 1.0;
    updateDisplaySize();
    updateZoomControls();
}

bool ChainDiagramPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) {
        measureBox();
    } else if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Turning the wheel towards the user (scrolling down) zooms out; anything else, a zero
            // delta included, zooms in. Qt's angle delta is negative for that direction.
            if (wheel->angleDelta().y() < 0)
                zoomOut();
            else
                zoomIn();
            wheel->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChainDiagramPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    measureBox();
}

void ChainDiagramPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    measureBox();
}

}  // namespace zelkora
