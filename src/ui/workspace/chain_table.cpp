#include "ui/workspace/chain_table.hpp"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <map>
#include <unordered_set>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/chain_table_reorder.hpp"
#include "ui/workspace/row_type_switch.hpp"

namespace zelkora {

namespace {

const char* const HEADER_KEYS[CHAIN_COLUMN_COUNT] = {nullptr,
                                                     "chain.tableNo",
                                                     "chain.tableType",
                                                     "chain.tablePart",
                                                     "chain.tableDescription",
                                                     "chain.tableDirection",
                                                     "chain.tableNominal",
                                                     "chain.tableToleranceDetail",
                                                     "chain.tableCp",
                                                     nullptr,  // its glyphs say it; the tooltip names it
                                                     nullptr};

// Rows beyond each edge of the view that get an editor too, so that Tab and Shift+Tab find the
// next row's controls before the view follows them, and rows sliding during a drag are there.
constexpr int EDGE_ROWS = 2;
// Hidden editors kept for reuse; more are deleted.
constexpr std::size_t SPARE_LIMIT = 48;

bool isInside(QWidget* w, QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

int heightOf(ItemType type) { return type == ItemType::Linear ? CHAIN_LINE_HEIGHT : 2 * CHAIN_LINE_HEIGHT; }

}  // namespace

ChainTable::ChainTable(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setAccessibleName(QString());
    // A click on a row's background selects it and takes the keys for the selection.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    reorder_ = std::make_unique<ChainTableReorder>(*this, store_);
    updateStyleSheet();
    subscription_ = store_.subscribe(field::ChainRows | field::Locale | field::ActiveChainId,
                                     [this](FieldMask changed) { refresh(changed); });
    followTheme(this, store_, [this] { update(); });
    refresh(field::Locale | field::ActiveChainId);
}

ChainTable::~ChainTable() = default;

void ChainTable::followScrollArea(QScrollArea* area) {
    area_ = area;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ChainTable::updateShownRows);
    area->viewport()->installEventFilter(this);
    updateShownRows();
}

bool ChainTable::eventFilter(QObject* watched, QEvent* event) {
    if (area_ && watched == area_->viewport() && event->type() == QEvent::Resize) updateShownRows();
    return QWidget::eventFilter(watched, event);
}

bool ChainTable::isDragging() const { return reorder_->isDragging(); }

void ChainTable::updateStyleSheet() {
    // Paddings only; colours come from the window's style sheet.
    setStyleSheet(QStringLiteral(
        "QLineEdit[chainCell=\"number\"], QLineEdit[chainCell=\"code\"] { padding: 0px 4px; }"
        "QLineEdit[chainCell=\"description\"] { padding: 0px 6px; }"
        // The window's 2 px focus ring, with the padding 1 px less.
        "QLineEdit[chainCell=\"number\"]:focus, QLineEdit[chainCell=\"code\"]:focus { padding: 0px 3px; }"
        "QLineEdit[chainCell=\"description\"]:focus { padding: 0px 5px; }"));
}

ChainRowEditor* ChainTable::editorAt(int index) const {
    return index >= 0 && index < rowCount() ? slots_[static_cast<std::size_t>(index)].editor : nullptr;
}

int ChainTable::rowHeightAt(int index) const {
    return heightOf(slots_[static_cast<std::size_t>(index)].type);
}

int ChainTable::rowTop(int index) const {
    if (index >= rowCount()) return totalHeight_;
    return index < 0 ? CHAIN_HEADER_HEIGHT : slots_[static_cast<std::size_t>(index)].top;
}

int ChainTable::indexOf(QWidget* rowEditor) const {
    for (int i : shown_)
        if (slots_[static_cast<std::size_t>(i)].editor == rowEditor) return i;
    return -1;
}

QSize ChainTable::sizeHint() const { return {std::max(600, chainTableFullWidth(measures_)), totalHeight_}; }

// Below this width a column would be too narrow to use: the table's area scrolls sideways instead.
QSize ChainTable::minimumSizeHint() const { return {chainTableMinimumWidth(measures_), totalHeight_}; }

QFont ChainTable::headerFont() const {
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    return f;
}

void ChainTable::measureHeader() {
    // The direction column is as wide as its header, so that the label never runs into its
    // neighbours' ("Direction" next to "Nominal Size").
    const QString text = QString::fromStdString(translate(locale_, "chain.tableDirection"));
    const int direction =
        std::max(CHAIN_DIRECTION_WIDTH, QFontMetrics(headerFont()).horizontalAdvance(text) + 8);
    // The Part column holds a hole/shaft row's swap button, member label and a part field that
    // shows a ten-character code whole, or in a compacted table its first characters.
    QFont field = font();
    field.setPixelSize(12);
    const QFontMetrics fm(field);
    // Padding, border and the line edit's own margin on both sides, and the cursor after the text.
    const int frame = 2 * 4 + 2 * 1 + 2 * 2 + 1;
    const int code = fm.horizontalAdvance(QStringLiteral("ABCDE-1234")) + frame;
    const int shortCode = fm.horizontalAdvance(QStringLiteral("AB\u2026")) + frame;
    const int left = ChainRowEditor::partFieldLeft(locale_);
    const int pad = ChainTableColumns::rightPadding(ChainColumn::Part);
    const ChainColumnMeasures measures{direction, left + code + pad, left + shortCode + pad};
    if (measures == measures_) return;
    measures_ = measures;
    columns_ = chainTableColumns(this->width(), measures_);
    for (int i : shown_) slots_[static_cast<std::size_t>(i)].editor->setColumns(columns_);
    updateGeometry();
}

// ---- rows and their editors ----------------------------------------------------------------------

void ChainTable::rebuildSlots() {
    const auto& rows = activeRows(store_.state());
    slots_.resize(rows.size());
    int y = CHAIN_HEADER_HEIGHT;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Slot& s = slots_[i];
        s.id = rows[i].id;
        s.type = rows[i].itemType;
        s.top = y;
        s.editor = nullptr;
        y += heightOf(s.type);
    }
    totalHeight_ = y;
}

void ChainTable::refresh(FieldMask changed) {
    const AppState& st = store_.state();
    const auto& rows = activeRows(st);
    if (changed & field::Locale) {
        locale_ = st.locale;
        measureHeader();
        update();
    }
    // Another chain, an opened file, an undone step: what is shown is the store's again, texts
    // that were refused or half typed included.
    const bool replaced = (changed & field::ActiveChainId) != 0;
    bool same = rows.size() == slots_.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = slots_[i].id == rows[i].id && slots_[i].type == rows[i].itemType;
    if (same) {
        // The usual keystroke: every editor stays, only changed values reach the fields.
        for (int i : shown_)
            slots_[static_cast<std::size_t>(i)].editor->setRow(rows[static_cast<std::size_t>(i)], locale_,
                                                               replaced);
        return;
    }

    reorder_->cancel();
    // Rows that are gone leave the selection.
    if (!selected_.empty()) {
        std::unordered_set<std::string> ids;
        for (const ChainRow& r : rows) ids.insert(r.id);
        std::erase_if(selected_, [&ids](const std::string& id) { return !ids.count(id); });
    }
    // Where the focus is, to keep it on the same control of the same row, or of the row that takes
    // a deleted row's place (so that the view stays where it is).
    QWidget* focus = QApplication::focusWidget();
    ChainRowEditor* focusedEditor = nullptr;
    int focusedIndex = -1;
    int focusedControl = -1;
    std::multimap<std::string, ChainRowEditor*> previous;
    for (int i : shown_) {
        ChainRowEditor* e = slots_[static_cast<std::size_t>(i)].editor;
        previous.emplace(e->rowId(), e);
        if (focus && isInside(focus, e)) {
            focusedEditor = e;
            focusedIndex = i;
            focusedControl = static_cast<int>(e->tabOrder().indexOf(focus));
        }
    }
    const std::string focusedId = focusedEditor ? focusedEditor->rowId() : std::string();
    shown_.clear();
    rebuildSlots();
    setFixedHeight(totalHeight_);

    auto [first, last] = rangeInView();
    std::vector<int> wanted;
    for (int i = first; i <= last; ++i) wanted.push_back(i);
    // The row that keeps the focus keeps its editor too, in view or not.
    int focusTarget = -1;
    if (focusedEditor) {
        for (int i = 0; i < rowCount() && focusTarget < 0; ++i)
            if (slots_[static_cast<std::size_t>(i)].id == focusedId) focusTarget = i;
        if (focusTarget < 0 && rowCount() > 0) focusTarget = std::min(focusedIndex, rowCount() - 1);
        if (focusTarget >= 0 && (focusTarget < first || focusTarget > last)) wanted.push_back(focusTarget);
    }
    std::sort(wanted.begin(), wanted.end());
    for (int i : wanted) placeEditor(i, previous, replaced);
    rebuildTabOrder();
    // The focus moves before the editor that had it is hidden: hiding a focused widget would pass
    // the focus down the chain and scroll the view to wherever that lands.
    if (focusedEditor && focusTarget >= 0)
        moveFocus(focusedEditor, focusedId, focusedControl,
                  slots_[static_cast<std::size_t>(focusTarget)].editor);
    for (auto& [id, e] : previous) {
        e->hide();
        if (spare_.size() < SPARE_LIMIT)
            spare_.push_back(e);
        else
            e->deleteLater();
    }
    updateGeometry();
    update();
}

void ChainTable::moveFocus(ChainRowEditor* from, const std::string& fromId, int control, ChainRowEditor* to) {
    if (!to || to == from) return;
    QWidget* target = nullptr;
    if (to->rowId() == fromId) {
        // A row that changed type: its type switch.
        target = to->typeSwitch()->button(to->itemType());
    } else {
        // The row that took a deleted row's place: the same control.
        const QList<QWidget*> order = to->tabOrder();
        if (!order.isEmpty()) target = order[std::clamp(control, 0, static_cast<int>(order.size()) - 1)];
    }
    if (target) target->setFocus(Qt::OtherFocusReason);
}

void ChainTable::placeEditor(int index, std::multimap<std::string, ChainRowEditor*>& previous,
                             bool replaced) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    // The editor that showed this row keeps it, when it is of the row's type.
    auto [lo, hi] = previous.equal_range(s.id);
    for (auto it = lo; it != hi; ++it) {
        if (it->second->itemType() == s.type) {
            s.editor = it->second;
            previous.erase(it);
            break;
        }
    }
    const bool reused = s.editor != nullptr;
    if (!reused) s.editor = takeEditor(s.type);
    s.editor->setColumns(columns_);
    s.editor->setRow(activeRows(store_.state())[static_cast<std::size_t>(index)], locale_,
                     replaced || !reused);
    s.editor->setGeometry(0, s.top, width(), heightOf(s.type));
    s.editor->show();
    shown_.push_back(index);
}

ChainRowEditor* ChainTable::takeEditor(ItemType type) {
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
        if ((*it)->itemType() == type) {
            ChainRowEditor* e = *it;
            spare_.erase(it);
            return e;
        }
    }
    auto* e = new ChainRowEditor(store_, reorder_.get(), type, this);
    connect(e, &ChainRowEditor::tabOrderChanged, this, &ChainTable::rebuildTabOrder);
    return e;
}

int ChainTable::rowAtY(int y) const {
    // The last row whose top lies at or above y.
    auto it =
        std::upper_bound(slots_.begin(), slots_.end(), y, [](int v, const Slot& s) { return v < s.top; });
    return static_cast<int>(it - slots_.begin()) - 1;
}

std::pair<int, int> ChainTable::rangeInView() const {
    if (slots_.empty()) return {0, -1};
    // Outside a scroll area: what is visible, or a first screenful before the table is shown.
    QRect view = isVisible() ? visibleRegion().boundingRect() : QRect(0, 0, width(), 1200);
    if (area_ && isInside(const_cast<ChainTable*>(this), area_->viewport())) {
        QWidget* vp = area_->viewport();
        view = QRect(mapFrom(vp, QPoint(0, 0)), vp->size());
    }
    const int first = std::max(0, rowAtY(view.top()) - EDGE_ROWS);
    const int last = std::min(rowCount() - 1, std::max(0, rowAtY(view.bottom())) + EDGE_ROWS);
    return {first, last};
}

int ChainTable::placedTop(int index) const {
    const auto at = [this](int i) { return slots_[static_cast<std::size_t>(i)].top; };
    if (!reorder_->isDragging()) return at(index);
    const int d = reorder_->dragIndex();
    const int t = reorder_->targetIndex();
    const int hd = rowHeightAt(d);
    if (index == d) return t <= d ? at(t) : at(t) + rowHeightAt(t) - hd;
    if (d < index && index <= t) return at(index) - hd;
    if (t <= index && index < d) return at(index) + hd;
    return at(index);
}

ChainRowEditor* ChainTable::attach(int index, bool fresh) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    if (s.editor) return s.editor;
    s.editor = takeEditor(s.type);
    s.editor->setColumns(columns_);
    s.editor->setRow(activeRows(store_.state())[static_cast<std::size_t>(index)], locale_, fresh);
    s.editor->setGeometry(0, placedTop(index), width(), heightOf(s.type));
    s.editor->show();
    return s.editor;
}

void ChainTable::release(int index) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    if (!s.editor) return;
    // A row sliding out of a dragged row's way stops where it is: its editor will stand for another row.
    for (auto* slide : s.editor->findChildren<QPropertyAnimation*>()) slide->stop();
    s.editor->hide();
    if (spare_.size() < SPARE_LIMIT)
        spare_.push_back(s.editor);
    else
        s.editor->deleteLater();
    s.editor = nullptr;
}

void ChainTable::updateShownRows() {
    auto [first, last] = rangeInView();
    QWidget* focus = QApplication::focusWidget();
    const int dragged = reorder_->isDragging() ? reorder_->dragIndex() : -1;
    std::vector<int> next;
    bool changed = false;
    for (int i : shown_) {
        ChainRowEditor* e = slots_[static_cast<std::size_t>(i)].editor;
        const bool keep = (i >= first && i <= last) || i == dragged || (focus && isInside(focus, e));
        if (keep) {
            next.push_back(i);
        } else {
            release(i);
            changed = true;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (slots_[static_cast<std::size_t>(i)].editor) continue;
        attach(i, true);
        next.push_back(i);
        changed = true;
    }
    if (!changed) return;
    std::sort(next.begin(), next.end());
    shown_ = std::move(next);
    rebuildTabOrder();
}

ChainRowEditor* ChainTable::revealRow(int index) {
    if (index < 0 || index >= rowCount()) return nullptr;
    revealArea(QRect(0, rowTop(index), width(), rowHeightAt(index)));
    updateShownRows();
    return attach(index, false);
}

void ChainTable::revealArea(const QRect& area) {
    if (!area_ || !area_->widget() || !isInside(this, area_->widget())) return;
    const QPoint centre = mapTo(area_->widget(), area.center());
    area_->ensureVisible(centre.x(), centre.y(), area.width() / 2, area.height() / 2 + 8);
}

void ChainTable::layoutRows() {
    for (int i : shown_) {
        if (ChainRowEditor* e = slots_[static_cast<std::size_t>(i)].editor)
            reorder_->place(i, e, QRect(0, placedTop(i), width(), e->rowHeight()));
    }
    updateShownRows();
}

void ChainTable::rebuildTabOrder() {
    // Reading order: a row's controls left to right, line by line, then the next row.
    QWidget* previous = nullptr;
    for (int i : shown_) {
        // A row swapping its members while the shown rows change: only the ones with editors.
        const ChainRowEditor* e = slots_[static_cast<std::size_t>(i)].editor;
        if (!e) continue;
        for (QWidget* w : e->tabOrder()) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

void ChainTable::resizeEvent(QResizeEvent*) {
    columns_ = chainTableColumns(width(), measures_);
    for (int i : shown_) slots_[static_cast<std::size_t>(i)].editor->setColumns(columns_);
    layoutRows();
}

// ---- header and painting -------------------------------------------------------------------------

int ChainTable::headerColumnAt(QPoint pos) const {
    if (pos.y() < 0 || pos.y() >= CHAIN_HEADER_HEIGHT) return -1;
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i)
        if (pos.x() >= columns_.x[i] && pos.x() < columns_.x[i] + columns_.width[i]) return i;
    return -1;
}

bool ChainTable::event(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) update();
    if (event->type() == QEvent::ToolTip) {
        // The header's abbreviations say what they stand for.
        auto* help = static_cast<QHelpEvent*>(event);
        const int at = headerColumnAt(help->pos());
        if (at == static_cast<int>(ChainColumn::Cp) || at == static_cast<int>(ChainColumn::Distribution)) {
            const auto col = static_cast<ChainColumn>(at);
            QToolTip::showText(
                help->globalPos(),
                catalogueText(locale_, col == ChainColumn::Cp ? "chain.tableCpTooltip" : "dist.column"), this,
                QRect(columns_.left(col), 0, columns_.w(col), CHAIN_HEADER_HEIGHT));
            return true;
        }
        // A label shortened in a compacted column says itself whole.
        if (at >= 0 && HEADER_KEYS[at] && headerCell(at).width() < headerTextWidth(at)) {
            const auto col = static_cast<ChainColumn>(at);
            QToolTip::showText(help->globalPos(), catalogueText(locale_, HEADER_KEYS[at]), this,
                               QRect(columns_.left(col), 0, columns_.w(col), CHAIN_HEADER_HEIGHT));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void ChainTable::paintEvent(QPaintEvent* event) {
    const ThemePalette& pal = currentPalette();
    QPainter p(this);
    const QRect exposed = event->rect();
    // Selected rows in the theme's selection colour, under their fields: only those in the
    // exposed band are looked at.
    if (!selected_.empty() && !slots_.empty()) {
        const int first = std::max(0, rowAtY(exposed.top()) - EDGE_ROWS);
        const int last = std::min(rowCount() - 1, std::max(0, rowAtY(exposed.bottom())) + EDGE_ROWS);
        for (int i = first; i <= last; ++i) {
            if (!selected_.count(slots_[static_cast<std::size_t>(i)].id)) continue;
            const QRect row(0, placedTop(i), width(), rowHeightAt(i));
            p.fillRect(row, withAlpha(pal.selection, pal.dark ? 0.22 : 0.12));
            p.fillRect(QRect(row.left(), row.top(), 3, row.height()), pal.selection);
        }
    }
    if (exposed.top() >= CHAIN_HEADER_HEIGHT) return;
    const QRect header(0, 0, width(), CHAIN_HEADER_HEIGHT);
    p.fillRect(header, withAlpha(pal.muted, 0.5));
    p.fillRect(QRect(0, CHAIN_HEADER_HEIGHT - 1, width(), 1), pal.border);
    p.setFont(headerFont());
    p.setPen(pal.mutedForeground);
    const QFontMetrics fm(headerFont());
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        if (!HEADER_KEYS[i]) continue;
        const auto col = static_cast<ChainColumn>(i);
        const QRect cell = headerCell(i);
        const QString text = QString::fromStdString(translate(locale_, HEADER_KEYS[i]));
        const Qt::Alignment align =
            (col == ChainColumn::Direction || col == ChainColumn::Distribution ? Qt::AlignHCenter
                                                                               : Qt::AlignLeft) |
            Qt::AlignVCenter;
        // Unwrapped: a label too long for a compacted column ends in "…" (its tooltip says it whole).
        p.drawText(cell, align | Qt::TextSingleLine, fm.elidedText(text, Qt::ElideRight, cell.width()));
    }
}

QRect ChainTable::headerCell(int column) const {
    const auto col = static_cast<ChainColumn>(column);
    return {columns_.left(col), 0, columns_.w(col) - ChainTableColumns::rightPadding(col),
            CHAIN_HEADER_HEIGHT - 1};
}

int ChainTable::headerTextWidth(int column) const {
    return QFontMetrics(headerFont())
        .horizontalAdvance(QString::fromStdString(translate(locale_, HEADER_KEYS[column])));
}

// ---- selection ---------------------------------------------------------------------------------

std::vector<std::string> ChainTable::selectedRowIds() const {
    std::vector<std::string> ids;
    for (const ChainRow& r : activeRows(store_.state()))
        if (selected_.count(r.id)) ids.push_back(r.id);
    return ids;
}

bool ChainTable::isSelected(int index) const {
    return index >= 0 && index < rowCount() && selected_.count(slots_[static_cast<std::size_t>(index)].id);
}

void ChainTable::clickRow(int index, Qt::KeyboardModifiers modifiers) {
    if (index < 0 || index >= rowCount()) return;
    const std::string& id = rowIdAt(index);
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
        if (!selected_.erase(id)) selected_.insert(id);
        anchorId_ = id;
    } else if ((modifiers & Qt::ShiftModifier) && !anchorId_.empty()) {
        int anchor = index;
        for (int i = 0; i < rowCount(); ++i)
            if (rowIdAt(i) == anchorId_) anchor = i;
        selected_.clear();
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i) selected_.insert(rowIdAt(i));
    } else {
        selected_ = {id};
        anchorId_ = id;
    }
    update();
}

void ChainTable::selectRange(int first, int last) {
    selected_.clear();
    for (int i = std::max(0, first); i <= last && i < rowCount(); ++i) selected_.insert(rowIdAt(i));
    if (first >= 0 && first < rowCount()) anchorId_ = rowIdAt(first);
    update();
}

void ChainTable::selectAllRows() { selectRange(0, rowCount() - 1); }

void ChainTable::clearSelection() {
    selected_.clear();
    update();
}

void ChainTable::mousePressEvent(QMouseEvent* event) {
    // Clicks on a row outside its controls come here from the row.
    const QPoint pos = event->position().toPoint();
    const int index = pos.y() >= CHAIN_HEADER_HEIGHT ? rowAtY(pos.y()) : -1;
    if (event->button() == Qt::RightButton) {
        // The context menu acts on the row under the pointer, or on the selection it belongs to.
        if (index >= 0 && !isSelected(index)) clickRow(index, Qt::NoModifier);
        setFocus(Qt::MouseFocusReason);
        return QWidget::mousePressEvent(event);
    }
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (index >= 0) {
        setFocus(Qt::MouseFocusReason);
        clickRow(index, event->modifiers());
        return;
    }
    clearSelection();
}

void ChainTable::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !selected_.empty()) {
        clearSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace zelkora
