/*
 * Lays out a row or column of panels from percent sizes, with a thin draggable handle between each
 * pair of neighbours, and turns those sizes into widget geometry. Operations such as collapse,
 * expand, setLayout and drags compute new percents through moveHandle or fitLayout and pass them
 * to apply. apply stores them in layout_ as the asked-for layout and places panels and handles on
 * whole pixels. A resize calls relayout, which fits layout_ again to the new pixel limits without
 * storing the fitted result. Panel contents can come from factories that apply calls the first
 * time a panel has room, and SplitHandle turns mouse presses, moves and releases into beginDrag,
 * dragTo and endDrag calls on its group.
 */
#include "ui/layout/split_panel_group.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <utility>

#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

SplitPanelGroup::SplitPanelGroup(AppStore& store, Qt::Orientation orientation, std::vector<PanelSpec> specs,
                                 QWidget* parent)
    : QWidget(parent), orientation_(orientation), specs_(std::move(specs)) {
    const size_t n = specs_.size();
    panels_.assign(n, nullptr);
    factories_.assign(n, nullptr);
    // std::max keeps a group with no panels from dividing by zero.
    sizes_.assign(n, 100.0 / static_cast<double>(std::max<size_t>(n, 1)));
    collapsed_.assign(n, false);
    sizeBeforeCollapse_.assign(n, std::nullopt);
    // -1 means never reported, so the first apply emits panelResized for every panel, including
    // one of 0 px.
    reportedPixels_.assign(n, -1);
    // n panels get n - 1 handles, with handle i after panel i; the i + 1 < n test also keeps n = 0
    // from wrapping around.
    for (size_t i = 0; i + 1 < n; ++i) handles_.push_back(new SplitHandle(this, static_cast<int>(i)));
    // The specs' default sizes replace the even split and are read as percent, like every entry of
    // sizes_.
    for (size_t i = 0; i < n; ++i) sizes_[i] = specs_[i].defaultSize.value;
    layout_ = sizes_;
    // paintEvent reads the current palette, so a theme change only needs the handles repainted.
    followTheme(this, store, [this] {
        for (SplitHandle* h : handles_) h->update();
    });
}

void SplitPanelGroup::setPanelWidget(int index, QWidget* widget) {
    // Dropping the factory keeps apply from later making a second widget over this one.
    factories_[static_cast<size_t>(index)] = nullptr;
    auto& slot = panels_[static_cast<size_t>(index)];
    // Any earlier content is deleted, whether it was set here or made by a factory.
    delete slot;
    slot = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    // Newer children stack above older ones, so the handles are raised again to keep their grab
    // area over the panel edges.
    for (auto* h : handles_) h->raise();
    relayout();
}

void SplitPanelGroup::setPanelFactory(int index, std::function<QWidget*(QWidget* parent)> make) {
    const auto i = static_cast<size_t>(index);
    delete panels_[i];
    panels_[i] = nullptr;
    factories_[i] = std::move(make);
    relayout();
}

void SplitPanelGroup::makePanel(size_t index) {
    // std::exchange clears the factory before calling it, so it runs at most once; a null result
    // leaves the panel empty until a new widget or factory is set.
    QWidget* w = std::exchange(factories_[index], nullptr)(this);
    if (!w) return;
    w->setParent(this);
    panels_[index] = w;
    // Where it would stand had it been made in order: before the next panel that exists, among the
    // group's children (what assistive tools read in order) and in the focus chain.
    QWidget* after = nullptr;
    // Finds the nearest existing panel after index. When there is none, the new widget is already
    // the last child, so nothing is reordered.
    for (size_t next = index + 1; next < panels_.size() && !after; ++next) after = panels_[next];
    if (!after) return;
    w->stackUnder(after);
    // Tab moves only between widgets that take focus: the new panel's, in their own order, go after
    // the last such widget before the next panel.
    QWidget* before = after->previousInFocusChain();
    // Walks back from the next panel to the last earlier widget that takes focus, stopping at the
    // window or after a full loop.
    while (before != after && before != window() && before->focusPolicy() == Qt::NoFocus)
        before = before->previousInFocusChain();
    // Stops when no focusable widget comes before the next panel.
    if (before == after || before->focusPolicy() == Qt::NoFocus) return;
    std::vector<QWidget*> focusable;
    // Collects w and the widgets inside it that take focus, in their current chain order.
    for (QWidget* x = w; x == w || w->isAncestorOf(x); x = x->nextInFocusChain())
        if (x->focusPolicy() != Qt::NoFocus) focusable.push_back(x);
    for (QWidget* x : focusable) {
        // setTabOrder(a, b) puts b right after a, so chaining them keeps their own order after
        // `before`.
        QWidget::setTabOrder(before, x);
        before = x;
    }
}

QWidget* SplitPanelGroup::panelWidget(int index) const { return panels_[static_cast<size_t>(index)]; }

int SplitPanelGroup::indexOf(const std::string& id) const {
    for (size_t i = 0; i < specs_.size(); ++i)
        if (specs_[i].id == id) return static_cast<int>(i);
    return -1;
}

double SplitPanelGroup::availableLength() const {
    const int length = orientation_ == Qt::Horizontal ? width() : height();
    const int handleCount = handlesVisible_ ? static_cast<int>(handles_.size()) : 0;
    // Hidden handles take no room. Example: a width of 400 with 2 visible handles leaves 398.
    return std::max(0, length - handleCount * SplitHandle::LINE);
}

std::vector<PanelLimits> SplitPanelGroup::currentLimits() const {
    std::vector<PanelLimits> limits;
    const double length = availableLength();
    for (const auto& spec : specs_) limits.push_back(limitsFor(spec, length));
    return limits;
}

void SplitPanelGroup::setInitialLayout(const std::vector<double>& percent,
                                       const std::vector<bool>& collapsed) {
    for (size_t i = 0; i < specs_.size(); ++i) {
        // A panel that cannot collapse ignores its flag. Both vectors are indexed per panel
        // without checks.
        collapsed_[i] = specs_[i].collapsible && collapsed[i];
        sizes_[i] = percent[i];
        // Forgets any earlier open size, so expand falls back to the minimum.
        sizeBeforeCollapse_[i].reset();
    }
    layout_ = sizes_;
    relayout();
}

bool SplitPanelGroup::isCollapsed(int index) const {
    if (index < 0 || index >= panelCount()) return false;
    return collapsed_[static_cast<size_t>(index)];
}

void SplitPanelGroup::collapse(int index) {
    if (index < 0 || index >= panelCount()) return;
    const auto i = static_cast<size_t>(index);
    if (!specs_[i].collapsible || collapsed_[i]) return;
    // sizes_ is left alone; relayout fits layout_ again with the panel marked collapsed.
    sizeBeforeCollapse_[i] = sizes_[i];
    collapsed_[i] = true;
    relayout();
}

void SplitPanelGroup::expand(int index) {
    if (index < 0 || index >= panelCount()) return;
    const auto i = static_cast<size_t>(index);
    if (!collapsed_[i]) return;
    const auto limits = currentLimits();
    collapsed_[i] = false;
    // Back to the size it had when it was collapsed, or its minimum when it never had one.
    std::vector<double> wanted = sizes_;
    // Example: saved 30 with min 10 gives 30; nothing saved gives 10; saved 5 after min grew to 12
    // gives 12.
    wanted[i] = std::max(sizeBeforeCollapse_[i].value_or(limits[i].min), limits[i].min);
    // Take the room from the neighbours through the same rules as a drag; fall back to fitting.
    const int handleIndex = index + 1 < panelCount() ? index : index - 1;
    const double delta = wanted[i] - sizes_[i];
    std::vector<PanelLimits> openLimits = limits;
    auto moved = moveHandle(sizes_, openLimits, handleIndex, index == handleIndex ? delta : -delta);
    // The drag rules may stop short at a neighbour's limit. Only a result within 1e-3 percent of
    // the wanted size is kept; otherwise fitLayout is asked for the wanted sizes.
    if (std::abs(moved[i] - wanted[i]) < 1e-3)
        apply(moved);
    else
        apply(fitLayout(wanted, limits, collapsed_));
}

void SplitPanelGroup::setLayout(const std::vector<double>& percent) {
    // A list of the wrong length is ignored.
    if (percent.size() != specs_.size()) return;
    const auto limits = currentLimits();
    for (size_t i = 0; i < specs_.size(); ++i) {
        const bool asCollapsed =
            specs_[i].collapsible && std::abs(percent[i] - limits[i].collapsed) < LAYOUT_EPSILON;
        if (!asCollapsed && collapsed_[i]) collapsed_[i] = false;
    }
    apply(fitLayout(percent, limits, collapsed_));
}

void SplitPanelGroup::setCollapsedSize(int index, PanelLength size) {
    specs_[static_cast<size_t>(index)].collapsedSize = size;
    relayout();
}

void SplitPanelGroup::setHandlesVisible(bool visible) {
    if (visible == handlesVisible_) return;
    handlesVisible_ = visible;
    relayout();
}

void SplitPanelGroup::beginDrag(int) { dragStart_ = sizes_; }

void SplitPanelGroup::dragTo(int handle, double deltaPixels) {
    // Covers dragTo without a beginDrag first by starting from the current sizes.
    if (dragStart_.empty()) dragStart_ = sizes_;
    const double length = availableLength();
    // A group with no room returns here, which keeps the division below from dividing by zero.
    if (length <= 0) return;
    const auto limits = currentLimits();
    // Each move is measured from the press, not from the last move, so rounding does not add up.
    // Example: 50 px over 500 px is 10 percent.
    auto next = moveHandle(dragStart_, limits, handle, deltaPixels / length * 100.0);
    for (size_t i = 0; i < specs_.size(); ++i) {
        const bool nowCollapsed =
            limits[i].collapsible && std::abs(next[i] - limits[i].collapsed) < LAYOUT_EPSILON;
        // The size at press time is saved only on entering collapse, so expand returns there;
        // dragging back out clears the flag but keeps the saved size.
        if (nowCollapsed && !collapsed_[i]) sizeBeforeCollapse_[i] = dragStart_[i];
        collapsed_[i] = nowCollapsed;
    }
    apply(next);
}

// Clearing the snapshot makes a later dragTo without beginDrag start from the sizes then shown.
void SplitPanelGroup::endDrag(int) { dragStart_.clear(); }

void SplitPanelGroup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void SplitPanelGroup::relayout() {
    // Pixel limits change with the group's length: fit the asked-for layout again rather than the
    // shown one, so a moment at a tiny size (before the window is laid out) leaves no trace.
    apply(fitLayout(layout_, currentLimits(), collapsed_), false);
}

void SplitPanelGroup::apply(std::vector<double> sizes, bool remember) {
    sizes_ = std::move(sizes);
    // relayout passes false, so a fit made at a passing size never replaces the asked-for layout.
    if (remember) layout_ = sizes_;
    const double length = availableLength();
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int cross = horizontal ? height() : width();
    // Place panels on whole pixels, rounding the running edge so that no gap or overlap appears.
    double edge = 0;
    int pos = 0;
    std::vector<double> pixels(sizes_.size());
    for (size_t i = 0; i < sizes_.size(); ++i) {
        edge += sizes_[i] / 100.0 * length;
        // Each end is the rounded running edge plus the handle lines before it. Example: length
        // 298 with sizes 33.3, 33.3 and 33.4 gives ends 99, 199 and 300, extents 99, 99 and 100,
        // and lines at 99 and 199.
        const int end = static_cast<int>(std::lround(edge)) + (handlesVisible_ ? static_cast<int>(i) : 0);
        // Clamped so rounding can never give a negative extent.
        const int extent = std::max(0, end - pos);
        pixels[i] = extent;
        // A lazy panel is made only when it is open or its collapsed size still shows some pixels.
        if (!panels_[i] && factories_[i] && (!collapsed_[i] || extent > 0)) makePanel(i);
        if (QWidget* w = panels_[i]) {
            w->setGeometry(horizontal ? QRect(pos, 0, extent, cross) : QRect(0, pos, cross, extent));
            w->setVisible(extent > 0);
        }
        pos = end;
        if (i < handles_.size()) {
            SplitHandle* h = handles_[i];
            h->setVisible(handlesVisible_);
            if (handlesVisible_) {
                const int start = pos - (SplitHandle::GRAB - SplitHandle::LINE) / 2;
                h->setGeometry(horizontal ? QRect(start, 0, SplitHandle::GRAB, cross)
                                          : QRect(0, start, cross, SplitHandle::GRAB));
                h->raise();
                pos += SplitHandle::LINE;
            }
        }
    }
    for (size_t i = 0; i < sizes_.size(); ++i) {
        // Sizes are whole pixels, so any change is reported and an unchanged panel stays silent.
        if (std::abs(pixels[i] - reportedPixels_[i]) >= 0.5) {
            reportedPixels_[i] = pixels[i];
            emit panelResized(static_cast<int>(i), pixels[i]);
        }
    }
}

SplitHandle::SplitHandle(SplitPanelGroup* group, int index) : QWidget(group), group_(group), index_(index) {
    setCursor(group->orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    setAttribute(Qt::WA_Hover);
}

void SplitHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemePalette& p = currentPalette();
    QColor color = p.border;
    if (dragging_)
        color = p.primary;
    else if (hover_)
        color.setRgbF(p.primary.redF(), p.primary.greenF(), p.primary.blueF(), 0.4f);
    // Draws the line in the middle of the wider grab area.
    const int offset = (GRAB - LINE) / 2;
    if (group_->orientation() == Qt::Horizontal)
        painter.fillRect(QRect(offset, 0, LINE, height()), color);
    else
        painter.fillRect(QRect(0, offset, width(), LINE), color);
}

void SplitHandle::enterEvent(QEnterEvent*) {
    hover_ = true;
    update();
}

void SplitHandle::leaveEvent(QEvent*) {
    hover_ = false;
    update();
}

void SplitHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    // Uses the global position, because the handle itself moves under the pointer during the drag.
    pressPos_ = event->globalPosition();
    group_->beginDrag(index_);
    update();
}

void SplitHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPointF d = event->globalPosition() - pressPos_;
    group_->dragTo(index_, group_->orientation() == Qt::Horizontal ? d.x() : d.y());
}

void SplitHandle::mouseReleaseEvent(QMouseEvent* event) {
    // Ignores releases of other buttons and releases without a press here.
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    group_->endDrag(index_);
    update();
}

}  // namespace zelkora
