#include "ui/workspace/chain_table.hpp"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/colour.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/row_type_switch.hpp"

namespace zelkora {

// The picked-up row as it follows the pointer: its picture at 60 % opacity over a small shadow.
class DragGhost : public QWidget {
public:
    static constexpr int SHADOW = 6;
    explicit DragGhost(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setPicture(const QPixmap& pm) {
        picture_ = pm;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect body = rect().adjusted(SHADOW, SHADOW, -SHADOW, -SHADOW);
        for (int i = SHADOW; i > 0; --i) {
            QColor c(0, 0, 0, 6 + (SHADOW - i) * 3);
            p.fillRect(body.adjusted(-i + 1, -i + 3, i - 1, i), c);
        }
        p.setOpacity(0.6);
        p.drawPixmap(body.topLeft(), picture_);
    }

private:
    QPixmap picture_;
};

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
                                                     nullptr};

bool isInside(QWidget* w, QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

}  // namespace

ChainTable::ChainTable(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ghost_ = new DragGhost(this);
    ghost_->hide();
    updateStyleSheet();
    subscription_ = store_.subscribe(field::ChainRows | field::Locale,
                                     [this](FieldMask changed) { refresh((changed & field::Locale) != 0); });
    connect(&ThemeNotifier::instance(), &ThemeNotifier::paletteChanged, this, [this] { update(); });
    refresh(true);
}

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
    return index >= 0 && index < static_cast<int>(editors_.size()) ? editors_[index] : nullptr;
}

int ChainTable::rowTop(int index) const {
    int y = CHAIN_HEADER_HEIGHT;
    for (int i = 0; i < index && i < static_cast<int>(editors_.size()); ++i) y += editors_[i]->rowHeight();
    return y;
}

QSize ChainTable::sizeHint() const {
    return {std::max(600, chainTableMinimumWidth(directionWidth_)),
            rowTop(static_cast<int>(editors_.size()))};
}

// Below this width a column would be too narrow to use: the table's area scrolls sideways instead.
QSize ChainTable::minimumSizeHint() const {
    return {chainTableMinimumWidth(directionWidth_), sizeHint().height()};
}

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
    const int width = std::max(CHAIN_DIRECTION_WIDTH, QFontMetrics(headerFont()).horizontalAdvance(text) + 8);
    if (width == directionWidth_) return;
    directionWidth_ = width;
    columns_ = chainTableColumns(this->width(), directionWidth_);
    for (ChainRowEditor* e : editors_) e->setColumns(columns_);
    updateGeometry();
    layoutRows();
}

void ChainTable::refresh(bool localeChanged) {
    const AppState& st = store_.state();
    const auto& rows = st.chainRows;
    if (localeChanged) {
        locale_ = st.locale;
        measureHeader();
        update();
    }
    bool same = rows.size() == editors_.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = editors_[i]->rowId() == rows[i].id && editors_[i]->itemType() == rows[i].itemType;
    if (same) {
        // The usual keystroke: every editor stays, only changed values reach the fields.
        for (size_t i = 0; i < rows.size(); ++i) editors_[i]->setRow(rows[i], locale_);
        return;
    }

    if (isDragging()) finishDrag(false);
    pressIndex_ = -1;
    std::multimap<std::string, ChainRowEditor*> pool;
    for (ChainRowEditor* e : editors_) pool.emplace(e->rowId(), e);
    std::vector<ChainRowEditor*> next;
    next.reserve(rows.size());
    QWidget* focus = QApplication::focusWidget();
    std::string focusedRowId;
    ChainRowEditor* focusedEditor = nullptr;
    for (ChainRowEditor* e : editors_)
        if (focus && isInside(focus, e)) {
            focusedEditor = e;
            focusedRowId = e->rowId();
        }
    std::vector<ChainRowEditor*> created;
    for (const ChainRow& row : rows) {
        ChainRowEditor* found = nullptr;
        auto [lo, hi] = pool.equal_range(row.id);
        for (auto it = lo; it != hi; ++it) {
            if (it->second->itemType() == row.itemType) {
                found = it->second;
                pool.erase(it);
                break;
            }
        }
        if (!found) {
            found = new ChainRowEditor(store_, this, row.itemType, this);
            connect(found, &ChainRowEditor::tabOrderChanged, this, &ChainTable::rebuildTabOrder);
            created.push_back(found);
        }
        next.push_back(found);
    }
    bool focusLost = false;
    for (auto& [id, e] : pool) {
        if (e == focusedEditor) focusLost = true;
        e->hide();
        e->deleteLater();
    }
    editors_ = std::move(next);
    for (size_t i = 0; i < rows.size(); ++i) editors_[i]->setRow(rows[i], locale_);
    for (ChainRowEditor* e : created) {
        e->setColumns(columns_);
        e->show();
    }
    layoutRows();
    rebuildTabOrder();
    setFixedHeight(sizeHint().height());
    updateGeometry();
    // A row that changed type gets a new editor: keep the focus on its type switch.
    if (focusLost && !focusedRowId.empty()) {
        for (ChainRowEditor* e : editors_) {
            if (e->rowId() == focusedRowId) {
                e->typeSwitch()->button(e->itemType())->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void ChainTable::layoutRows() {
    const int n = static_cast<int>(editors_.size());
    // The list order with the picked-up row moved to its target place.
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    if (isDragging()) {
        order.erase(order.begin() + dragIndex_);
        order.insert(order.begin() + targetIndex_, dragIndex_);
    }
    int y = CHAIN_HEADER_HEIGHT;
    for (int idx : order) {
        ChainRowEditor* e = editors_[idx];
        const QRect target(0, y, width(), e->rowHeight());
        if (isDragging() && idx == dragIndex_) {
            if (keyboardDrag_) dragTop_ = y;
            ghost_->setGeometry(
                QRect(0, dragTop_, width(), e->rowHeight())
                    .adjusted(-DragGhost::SHADOW, -DragGhost::SHADOW, DragGhost::SHADOW, DragGhost::SHADOW));
            e->setGeometry(target);
        } else if (isDragging() && e->geometry().size() == target.size() && e->pos() != target.topLeft()) {
            // The other rows slide out of the way.
            auto* anim = new QPropertyAnimation(e, "pos", e);
            anim->setDuration(120);
            anim->setEndValue(target.topLeft());
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            e->setGeometry(target);
        }
        y += e->rowHeight();
    }
}

void ChainTable::rebuildTabOrder() {
    // Reading order: a row's controls left to right, line by line, then the next row.
    QWidget* previous = nullptr;
    for (ChainRowEditor* e : editors_) {
        for (QWidget* w : e->tabOrder()) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

void ChainTable::resizeEvent(QResizeEvent*) {
    columns_ = chainTableColumns(width(), directionWidth_);
    for (ChainRowEditor* e : editors_) e->setColumns(columns_);
    layoutRows();
}

bool ChainTable::event(QEvent* event) {
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) update();
    return QWidget::event(event);
}

void ChainTable::paintEvent(QPaintEvent*) {
    const ThemePalette& pal = currentPalette();
    QPainter p(this);
    const QRect header(0, 0, width(), CHAIN_HEADER_HEIGHT);
    p.fillRect(header, withAlpha(pal.muted, 0.5));
    p.fillRect(QRect(0, CHAIN_HEADER_HEIGHT - 1, width(), 1), pal.border);
    p.setFont(headerFont());
    p.setPen(pal.mutedForeground);
    for (int i = 0; i < CHAIN_COLUMN_COUNT; ++i) {
        if (!HEADER_KEYS[i]) continue;
        const auto col = static_cast<ChainColumn>(i);
        const QRect cell(columns_.left(col), 0, columns_.w(col) - ChainTableColumns::rightPadding(col),
                         CHAIN_HEADER_HEIGHT - 1);
        const QString text = QString::fromStdString(translate(locale_, HEADER_KEYS[i]));
        const Qt::Alignment align =
            (col == ChainColumn::Direction ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        // Unwrapped: a label too long for a narrow column is cut, as the cell clips it.
        p.save();
        p.setClipRect(QRect(columns_.left(col), 0, columns_.w(col), CHAIN_HEADER_HEIGHT));
        p.drawText(cell, align | Qt::TextSingleLine, text);
        p.restore();
    }
}

// ---- reordering --------------------------------------------------------------------------------

int ChainTable::indexOf(QWidget* rowEditor) const {
    for (size_t i = 0; i < editors_.size(); ++i)
        if (editors_[i] == rowEditor) return static_cast<int>(i);
    return -1;
}

void ChainTable::handlePressed(QWidget* rowEditor, QPoint globalPos) {
    if (isDragging()) return;
    pressIndex_ = indexOf(rowEditor);
    pressPos_ = globalPos;
}

void ChainTable::handleMoved(QWidget* rowEditor, QPoint globalPos) {
    if (!isDragging()) {
        if (pressIndex_ < 0 || pressIndex_ != indexOf(rowEditor)) return;
        const QPoint d = globalPos - pressPos_;
        // A plain click on the handle must not start a drag.
        if (d.x() * d.x() + d.y() * d.y() < DRAG_THRESHOLD * DRAG_THRESHOLD) return;
        startDrag(pressIndex_, false);
    }
    if (keyboardDrag_) return;
    dragTop_ = dragStartTop_ + (globalPos.y() - pressPos_.y());
    updateTarget();
}

void ChainTable::handleReleased(QWidget*, QPoint) {
    const bool wasPointerDrag = isDragging() && !keyboardDrag_;
    pressIndex_ = -1;
    if (wasPointerDrag) finishDrag(true);
}

bool ChainTable::handleKey(QWidget* rowEditor, int key) {
    if (!isDragging()) {
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int index = indexOf(rowEditor);
            if (index < 0) return false;
            startDrag(index, true);
            return true;
        }
        return false;
    }
    switch (key) {
        case Qt::Key_Escape:
            pressIndex_ = -1;
            finishDrag(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (keyboardDrag_) {
                const int n = static_cast<int>(editors_.size());
                targetIndex_ = std::clamp(targetIndex_ + (key == Qt::Key_Down ? 1 : -1), 0, n - 1);
                layoutRows();
            }
            return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (keyboardDrag_) {
                finishDrag(true);
                return true;
            }
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        default:
            return false;
    }
}

void ChainTable::startDrag(int index, bool keyboard) {
    ChainRowEditor* e = editorAt(index);
    if (!e) return;
    dragIndex_ = index;
    targetIndex_ = index;
    keyboardDrag_ = keyboard;
    dragStartTop_ = dragTop_ = rowTop(index);
    e->setLifted(true);
    ghost_->setPicture(e->grab());
    e->setLifted(false);
    // The row's own place stays empty while its picture moves; the row itself stays shown so that
    // its handle keeps the keyboard focus.
    auto* invisible = new QGraphicsOpacityEffect(e);
    invisible->setOpacity(0.0);
    e->setGraphicsEffect(invisible);
    layoutRows();
    ghost_->show();
    ghost_->raise();
}

void ChainTable::updateTarget() {
    // The place is the row whose centre lies nearest to the centre of the dragged row.
    const int n = static_cast<int>(editors_.size());
    const double centre = dragTop_ + editors_[dragIndex_]->rowHeight() / 2.0;
    int best = dragIndex_;
    double bestDistance = 1e300;
    int y = CHAIN_HEADER_HEIGHT;
    for (int i = 0; i < n; ++i) {
        const double c = y + editors_[i]->rowHeight() / 2.0;
        const double d = std::abs(c - centre);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
        y += editors_[i]->rowHeight();
    }
    targetIndex_ = best;
    layoutRows();
}

void ChainTable::finishDrag(bool drop) {
    if (!isDragging()) return;
    const int from = dragIndex_;
    const int to = targetIndex_;
    const std::string fromId = editors_[from]->rowId();
    const std::string toId = editors_[to]->rowId();
    dragIndex_ = targetIndex_ = -1;
    keyboardDrag_ = false;
    ghost_->hide();
    editors_[from]->setGraphicsEffect(nullptr);
    for (ChainRowEditor* e : editors_)
        for (auto* anim : e->findChildren<QPropertyAnimation*>()) anim->stop();
    layoutRows();
    if (!drop || from == to) return;
    // Look both rows up in the store's current list; move only when both are there.
    const auto& rows = store_.state().chainRows;
    int fromPos = -1;
    int toPos = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (fromPos < 0 && rows[i].id == fromId) fromPos = i;
        if (toPos < 0 && rows[i].id == toId) toPos = i;
    }
    if (fromPos >= 0 && toPos >= 0) store_.reorderChainRows(fromPos, toPos);
}

}  // namespace zelkora
