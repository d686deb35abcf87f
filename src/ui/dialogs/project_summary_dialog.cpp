/*
 * Paints the project's summary as a custom table widget and wraps it in a ModalDialog that
 * rebuilds it from the store. ProjectSummaryTable measures each column's natural width in setRows.
 * layoutFor then turns a given width into column positions and row heights, shrinking the wrapping
 * columns or sharing extra width in proportion. paintEvent, sizeHint and heightForWidth all derive
 * from that layout. The dialog subscribes to the project's fields, rebuilds rows, counts and texts
 * on each change, and sets its horizontal scroll area to the table's height for its current width.
 */
#include "ui/dialogs/project_summary_dialog.hpp"

#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/dialogs/dialog_fields.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/oklch.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {
namespace {

constexpr int PAD = ProjectSummaryTable::CELL_PADDING;
// The cap applies to the text width before the 2 × 8 px padding is added; the floor applies to the
// padded column width.
constexpr int WRAP_CAP = 240;    // long labels and descriptions wrap at this column width
constexpr int WRAP_FLOOR = 120;  // and are not made narrower than this to fit the dialog

struct BadgeColours {
    QColor text, background;
};

// Fixed colours for "OK" and "NOK", whose text colour depends on whether the palette is dark; any
// other outcome uses the muted palette colours.
BadgeColours badgeColours(const std::string& outcome, const ThemePalette& pal) {
    if (outcome == "OK")
        return {pal.dark ? oklchColor(0.792, 0.209, 151.711) : oklchColor(0.627, 0.194, 149.214),
                oklchColor(0.723, 0.219, 149.579, 0.15)};
    if (outcome == "NOK")
        return {pal.dark ? oklchColor(0.704, 0.191, 22.216) : oklchColor(0.577, 0.245, 27.325),
                oklchColor(0.637, 0.237, 25.331, 0.15)};
    return {pal.mutedForeground, pal.muted};
}

QFont badgeFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

// Only these two column keys wrap; every other column keeps the single-line width of its contents.
bool wraps(const std::string& key) { return key == "description" || key == "chainLabel"; }

}  // namespace

// ---- ProjectSummaryTable ----------------------------------------------------------------------

ProjectSummaryTable::ProjectSummaryTable(AppStore& store, QWidget* parent) : QWidget(parent) {
    QFont f = font();
    // The 12 px base font serves the header (in demi-bold), the badges' base and every
    // non-monospace cell.
    f.setPixelSize(12);
    setFont(f);
    followTheme(this, store, [this] { update(); });
}

QFont ProjectSummaryTable::cellFont(const ProjectSummaryColumn& c) const {
    // Monospace columns use the system fixed font at the same 12 px.
    if (!c.monospace) return font();
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(12);
    return f;
}

void ProjectSummaryTable::setRows(std::vector<ProjectSummaryColumn> columns,
                                  std::vector<ProjectSummaryRow> rows) {
    columns_ = std::move(columns);
    rows_ = std::move(rows);
    // The accessible description is rebuilt with each new data set, one tab-separated line per
    // row.
    setAccessibleDescription(lineTexts().join(QLatin1Char('\n')));
    natural_.assign(columns_.size(), 0);
    QFont headerFont = font();
    headerFont.setWeight(QFont::DemiBold);
    const QFontMetrics hm(headerFont);
    // Natural width is the widest of the demi-bold header label and every cell's text. E.g. a 300
    // px description is capped to 240, giving 256 with padding.
    for (size_t c = 0; c < columns_.size(); ++c) {
        int w = hm.horizontalAdvance(QString::fromStdString(columns_[c].label));
        const QFontMetrics fm(columns_[c].key == "outcome" ? badgeFont(font()) : cellFont(columns_[c]));
        for (const auto& r : rows_) {
            int cw = fm.horizontalAdvance(QString::fromStdString(projectSummaryCell(r, columns_[c].key)));
            // 16 px for the badge's horizontal padding, the same amount paintEvent adds to the
            // badge width.
            if (columns_[c].key == "outcome") cw += 16;
            w = std::max(w, cw);
        }
        if (wraps(columns_[c].key)) w = std::min(w, WRAP_CAP);
        natural_[c] = w + 2 * PAD;
    }
    // Natural widths change the size hints, so the enclosing layouts are told to ask again.
    updateGeometry();
    update();
}

ProjectSummaryTable::Layout ProjectSummaryTable::layoutFor(int width) const {
    Layout l;
    const size_t n = columns_.size();
    std::vector<int> w = natural_;
    int total = 0;
    for (int v : w) total += v;
    // The table fills its room and is never narrower than its minimum, nor than its columns'
    // contents: beyond that its area scrolls sideways.
    const int target = std::max({width, MIN_WIDTH, contentWidth()});
    // E.g. naturals 800 and 256 (description) in a 900 px room: target is 960 and the deficit 96.
    // The description gives min(96, 256 − 120) = 96 and ends at 160.
    if (total > target) {
        // Too wide: the wrapping columns give way (their texts take more lines), down to a usable
        // width; the others keep their contents' width.
        int deficit = total - target;
        for (size_t c = 0; c < n && deficit > 0; ++c) {
            if (!wraps(columns_[c].key)) continue;
            const int give = std::min(deficit, std::max(0, w[c] - WRAP_FLOOR));
            w[c] -= give;
            deficit -= give;
        }
    } else if (total > 0) {
        // Extra width is shared in proportion to the natural widths.
        const int extra = target - total;
        // Integer division can leave pixels over. E.g. naturals 100, 200 and 400 stretched to 960:
        // the extra 260 gives +37 and +74, and the last column takes the remaining 549.
        for (size_t c = 0; c < n; ++c) w[c] += extra * natural_[c] / total;
    }
    int x = 0;
    for (size_t c = 0; c < n; ++c) {
        if (c + 1 == n) w[c] = target - x;  // rounding: the last column ends at the edge
        l.x.push_back(x);
        l.w.push_back(w[c]);
        x += w[c];
    }
    QFont headerFont = font();
    headerFont.setWeight(QFont::DemiBold);
    // The header row is one line of the demi-bold font, padding above and below, and 1 px for the
    // rule under it.
    l.headerHeight = QFontMetrics(headerFont).height() + 2 * PAD + 1;
    int y = l.headerHeight;
    for (const auto& r : rows_) {
        int h = 0;
        for (size_t c = 0; c < n; ++c) {
            const QFontMetrics fm(cellFont(columns_[c]));
            const QString t = QString::fromStdString(projectSummaryCell(r, columns_[c].key));
            // Wrapping cells are measured with word wrap in the cell's inner width, the 10000 px
            // height only bounding the measurement; the others take one line.
            const int th =
                wraps(columns_[c].key)
                    ? fm.boundingRect(QRect(0, 0, l.w[c] - 2 * PAD, 10000), Qt::TextWordWrap, t).height()
                    : fm.height();
            h = std::max(h, th);
        }
        l.rowTop.push_back(y);
        // Each row takes its tallest cell, the padding, and 1 px for the separator below it.
        l.rowHeight.push_back(h + 2 * PAD + 1);
        y += h + 2 * PAD + 1;
    }
    l.height = y + 1;
    return l;
}

QSize ProjectSummaryTable::sizeHint() const {
    int total = 0;
    for (int w : natural_) total += w;
    // The preferred width is the columns' natural total, at least 960; the height is the table's
    // height at that width.
    const int width = std::max(total, MIN_WIDTH);
    return {width, layoutFor(width).height};
}

int ProjectSummaryTable::contentWidth() const {
    int width = 0;
    for (size_t c = 0; c < columns_.size(); ++c)
        width += wraps(columns_[c].key) ? std::min(natural_[c], WRAP_FLOOR) : natural_[c];
    return width;
}

QSize ProjectSummaryTable::minimumSizeHint() const {
    const int width = std::max(MIN_WIDTH, contentWidth());
    return {width, layoutFor(width).height};
}

// Rows grow as the width shrinks, since wrapped texts take more lines; fitTableHeight relies on
// this.
int ProjectSummaryTable::heightForWidth(int width) const { return layoutFor(width).height; }

QStringList ProjectSummaryTable::lineTexts() const {
    QStringList lines;
    QStringList header;
    for (const auto& c : columns_) header << QString::fromStdString(c.label);
    lines << header.join(QLatin1Char('\t'));
    for (const auto& r : rows_) {
        QStringList cells;
        for (const auto& c : columns_) cells << QString::fromStdString(projectSummaryCell(r, c.key));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

void ProjectSummaryTable::paintEvent(QPaintEvent*) {
    const ThemePalette& pal = currentPalette();
    const Layout l = layoutFor(width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1 px antialiased outline lands on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    p.save();
    // Fills and rules are clipped to the rounded box so they stay inside its 8 px corners. The
    // clip is removed before the outline is drawn.
    p.setClipPath(clip);
    p.fillRect(QRect(0, 0, width(), l.headerHeight), withAlpha(pal.muted, 0.4));
    p.fillRect(QRect(0, l.headerHeight - 1, width(), 1), pal.border);
    QFont headerFont = font();
    headerFont.setWeight(QFont::DemiBold);
    p.setFont(headerFont);
    p.setPen(pal.mutedForeground);
    for (size_t c = 0; c < columns_.size(); ++c) {
        const QRect cell(l.x[c] + PAD, PAD, l.w[c] - 2 * PAD, l.headerHeight - 2 * PAD - 1);
        const Qt::Alignment a =
            columns_[c].align == SummaryColumnAlign::Left ? Qt::AlignLeft : Qt::AlignHCenter;
        p.drawText(cell, a | Qt::AlignVCenter, QString::fromStdString(columns_[c].label));
    }
    for (size_t r = 0; r < rows_.size(); ++r) {
        const int top = l.rowTop[r];
        // No separator under the last row: the outline closes the table.
        if (r + 1 < rows_.size())
            p.fillRect(QRect(0, top + l.rowHeight[r] - 1, width(), 1), withAlpha(pal.border, 0.6));
        for (size_t c = 0; c < columns_.size(); ++c) {
            const ProjectSummaryColumn& col = columns_[c];
            const QString t = QString::fromStdString(projectSummaryCell(rows_[r], col.key));
            const QRect cell(l.x[c] + PAD, top + PAD, l.w[c] - 2 * PAD, l.rowHeight[r] - 2 * PAD - 1);
            const Qt::Alignment a = col.align == SummaryColumnAlign::Left ? Qt::AlignLeft : Qt::AlignHCenter;
            if (col.key == "outcome") {
                const QFont bf = badgeFont(font());
                const QFontMetrics bm(bf);
                // The colours come from the row's outcome field and the label from the outcome
                // cell's text.
                const BadgeColours bc = badgeColours(rows_[r].outcome, pal);
                // The badge width matches the 16 px added in setRows. The badge is centred
                // horizontally at the top of the cell, one line tall plus 4 px.
                const int bw = bm.horizontalAdvance(t) + 16;
                const int bh = bm.height() + 4;
                const QRectF badge(cell.center().x() - bw / 2.0 + 0.5, cell.top(), bw, bh);
                p.setPen(Qt::NoPen);
                p.setBrush(bc.background);
                p.drawRoundedRect(badge, 4, 4);
                p.setFont(bf);
                p.setPen(bc.text);
                p.drawText(badge, Qt::AlignCenter, t);
                continue;
            }
            p.setFont(cellFont(col));
            p.setPen(pal.foreground);
            p.drawText(cell, a | Qt::AlignTop | (wraps(col.key) ? Qt::TextWordWrap : 0), t);
        }
    }
    p.restore();
    p.setPen(QPen(pal.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
}

// ---- ProjectSummaryDialog ---------------------------------------------------------------------

ProjectSummaryDialog::ProjectSummaryDialog(AppStore& store, QWidget* window)
    : ModalDialog(store, window, store.state().locale, Options{1024, true, true}), store_(store) {
    // The options allow up to 1024 px of width and at most 90 % of the window's height, with the
    // body scrolling.
    bodyLayout()->setContentsMargins(24, 16, 24, 16);
    empty_ = new QLabel(body());
    QFont ef = empty_->font();
    ef.setPixelSize(14);
    empty_->setFont(ef);
    bodyLayout()->addWidget(empty_);

    tableScroll_ = new QScrollArea(body());
    tableScroll_->setFrameShape(QFrame::NoFrame);
    tableScroll_->setWidgetResizable(true);
    // Vertical scrolling is left to the dialog's body; this area scrolls only sideways, when the
    // table is wider than its room.
    tableScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_ = new ProjectSummaryTable(store, tableScroll_);
    tableScroll_->setWidget(table_);
    // Each resize of the table refits the area's height through eventFilter.
    table_->installEventFilter(this);
    bodyLayout()->addWidget(tableScroll_);
    // The stretch keeps the table at the top when the body is taller.
    bodyLayout()->addStretch(1);

    // Without a parent until setFooterLeft puts it in the footer.
    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("summaryCounts"));
    QFont cf = counts_->font();
    cf.setPixelSize(12);
    counts_->setFont(cf);
    setFooterLeft(counts_);
    // Its text is set in rebuild, with the rest of the locale's texts.
    close_ = solidButton(appStore(), QString());
    addFooterButton(close_);
    connect(close_, &QPushButton::clicked, this, &ProjectSummaryDialog::finished);
    connect(this, &ModalDialog::dismissed, this, &ProjectSummaryDialog::finished);
    followTheme(this, appStore(), [this] {
        const QString muted = QStringLiteral("color: %1;").arg(cssColour(currentPalette().mutedForeground));
        counts_->setStyleSheet(muted);
        empty_->setStyleSheet(muted);
    });

    // Any change to these fields, the locale included, rebuilds texts, rows and counts.
    subscription_ = store_.subscribe(field::Project | field::ActiveChainId | field::Header |
                                         field::Specification | field::ChainRows | field::Locale,
                                     [this](FieldMask) { rebuild(); });
    rebuild();
}

void ProjectSummaryDialog::rebuild() {
    const AppState& st = store_.state();
    const std::string& locale = st.locale;
    setTitle(text(locale, "projectSummary.title"));
    setDescription(text(locale, "projectSummary.description"));
    close_->setText(text(locale, "common.close"));
    // Edits of the active chain that are not saved to a file are included: the project holds them.
    rows_ = projectSummaryRows(st.project, locale);
    const ProjectSummaryCounts c = countOutcomes(rows_);
    counts_->setText(QString::fromStdString(translate(locale, "projectSummary.counts",
                                                      {{"total", std::to_string(c.total)},
                                                       {"ok", std::to_string(c.ok)},
                                                       {"nok", std::to_string(c.nok)},
                                                       {"na", std::to_string(c.na)}})));
    empty_->setText(text(locale, "projectSummary.empty"));
    // With no rows, only the empty-state text shows.
    empty_->setVisible(rows_.empty());
    tableScroll_->setVisible(!rows_.empty());
    table_->setRows(projectSummaryColumns(locale), rows_);
    // Refitted after new rows, since the row heights depend on their texts.
    fitTableHeight();
}

void ProjectSummaryDialog::fitTableHeight() {
    // Rows grow when the table is squeezed and their texts wrap: the area takes the table's height
    // at its present width, and room for the scroll bar.
    const int width = std::max(table_->width(), tableScroll_->viewport()->width());
    const int scrollBar = tableScroll_->horizontalScrollBar()->sizeHint().height();
    // Room for the horizontal scroll bar is kept whether or not the bar is showing.
    tableScroll_->setFixedHeight(table_->heightForWidth(width) + scrollBar);
}

bool ProjectSummaryDialog::eventFilter(QObject* watched, QEvent* event) {
    // The table's resizes are handled here; the window's go on to ModalDialog's filter.
    if (watched == table_ && event->type() == QEvent::Resize) fitTableHeight();
    return ModalDialog::eventFilter(watched, event);
}

}  // namespace zelkora
