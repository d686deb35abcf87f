#include "report/report_table.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace zelkora::report {

namespace {

// The smallest size a cell's text is set at to keep a word whole.
constexpr double MIN_CELL_SIZE = 4;
// Free text may break inside its words: its column needs no more than this for it (mm).
constexpr double FREE_TEXT_FLOOR = 15;

// Chinese text breaks between any two characters: in a text that keeps its words whole, a word
// joiner (U+2060) between two ideographs keeps a Chinese word such as 规格下限 on one line too.
std::string joinIdeographs(const std::string& text) {
    auto ideographAt = [&text](std::size_t i) {
        // U+3400–U+9FFF take three bytes, E3 90 80 to E9 BF BF.
        const auto b = static_cast<unsigned char>(text[i]);
        return i + 2 < text.size() && b >= 0xE3 && b <= 0xE9 &&
               (b != 0xE3 || static_cast<unsigned char>(text[i + 1]) >= 0x90);
    };
    std::string out;
    out.reserve(text.size());
    bool afterIdeograph = false;
    for (std::size_t i = 0; i < text.size();) {
        const bool ideograph = ideographAt(i);
        if (ideograph && afterIdeograph) out += "\u2060";
        const std::size_t n = ideograph ? 3 : 1;
        out.append(text, i, n);
        afterIdeograph = ideograph;
        i += n;
    }
    return out;
}

// A cell placed on the grid.
struct Placed {
    int line = 0;
    int column = 0;
    int rowSpan = 1;
    int colSpan = 1;
    std::string text;
    CellStyle style;
};

// The lines of a section: the spec's own, or made on demand one at a time.
class Lines {
public:
    Lines(const TableSpec& spec, TableSection section) : spec_(spec), section_(section) {}
    std::size_t size() const {
        if (section_ == TableSection::Head) return spec_.head.size();
        return spec_.bodyLineAt ? spec_.bodyLineCount : spec_.body.size();
    }
    // Valid until the next call.
    const TableLine& at(std::size_t i) {
        if (section_ == TableSection::Head) return spec_.head[i];
        if (!spec_.bodyLineAt) return spec_.body[i];
        made_ = spec_.bodyLineAt(i);
        return made_;
    }

private:
    const TableSpec& spec_;
    TableSection section_;
    TableLine made_;
};

// Places a section's cells on the grid a line at a time, in order, skipping columns that a span
// from above covers.
class Placer {
public:
    Placer(const TableSpec& spec, TableSection section, std::size_t lineCount)
        : spec_(spec),
          section_(section),
          lineCount_(static_cast<long long>(lineCount)),
          coveredUntil_(spec.columns.size(), -1) {}

    void place(std::size_t lineIndex, const TableLine& line, std::vector<Placed>& out) {
        const int columns = static_cast<int>(spec_.columns.size());
        const auto li = static_cast<long long>(lineIndex);
        int col = 0;
        for (const TableCell& cell : line) {
            while (col < columns && coveredUntil_[col] >= li) ++col;
            if (col >= columns) break;
            Placed p;
            p.line = static_cast<int>(li);
            p.column = col;
            p.rowSpan = static_cast<int>(std::max(1LL, std::min<long long>(cell.rowSpan, lineCount_ - li)));
            p.colSpan = std::max(1, std::min(cell.colSpan, columns - col));
            p.text = cell.text;
            p.style = spec_.style;
            p.style.align = spec_.columns[col].align;
            if (section_ == TableSection::Head) {
                // Head labels wrap between words only.
                p.style.bold = true;
                p.style.wholeWords = true;
            } else {
                p.style.wholeWords = p.style.wholeWords || spec_.columns[col].wholeWords;
            }
            if (spec_.styleCell) spec_.styleCell(CellRef{section_, p.line, col, p.text}, p.style);
            if (p.style.wholeWords) p.text = joinIdeographs(p.text);
            for (int c = col; c < col + p.colSpan; ++c) coveredUntil_[c] = li + p.rowSpan - 1;
            col += p.colSpan;
            out.push_back(std::move(p));
        }
    }

private:
    const TableSpec& spec_;
    TableSection section_;
    long long lineCount_;
    std::vector<long long> coveredUntil_;  // last line a span covers, per column
};

// Where a baseline sits in a line box of 1.15 em: the em box centred, with the font's ideographic
// top at 0.88 em.
double baselineInLine(double sizePt) {
    const double em = sizePt * PT_TO_MM;
    return (lineHeight(sizePt) - em) / 2 + 0.88 * em;
}

struct Laid {
    Placed cell;
    TextBlock block;
    double height;  // text and padding
};

TextStyle textStyleOf(const CellStyle& s) { return TextStyle{s.sizePt, s.bold, s.colour}; }

// The cell's text broken to its width. A cell that keeps its words whole and has one wider than
// the width gets its text set smaller, so that no figure or code is ever cut in two.
TextBlock layOutText(PdfDocument& doc, const std::string& text, CellStyle& style, double width) {
    TextBlock block = doc.layout(text, textStyleOf(style), width, style.wholeWords);
    if (!style.wholeWords) return block;
    const double widest = block.widestLine();
    if (widest <= width + 0.01 || style.sizePt <= MIN_CELL_SIZE) return block;
    style.sizePt = std::max(MIN_CELL_SIZE, style.sizePt * width / widest * 0.98);
    return doc.layout(text, textStyleOf(style), width, true);
}

// The heights of lines first … first + count − 1 from their cells: a spanning cell taller than its
// lines makes its last line taller.
std::vector<double> lineHeights(const std::vector<Laid>& cells, std::size_t first, std::size_t count) {
    std::vector<double> heights(count, 0);
    for (const Laid& l : cells)
        if (l.cell.rowSpan == 1) {
            double& h = heights[static_cast<std::size_t>(l.cell.line) - first];
            h = std::max(h, l.height);
        }
    for (const Laid& l : cells) {
        if (l.cell.rowSpan == 1) continue;
        const std::size_t at = static_cast<std::size_t>(l.cell.line) - first;
        double sum = 0;
        for (int i = 0; i < l.cell.rowSpan; ++i) sum += heights[at + static_cast<std::size_t>(i)];
        if (l.height > sum) heights[at + static_cast<std::size_t>(l.cell.rowSpan) - 1] += l.height - sum;
    }
    return heights;
}

// Per automatic column, text widths without padding: the widest line unbroken, the widest word
// of any cell, and the widest word of the cells that keep their words whole; and the widest padding.
struct TextNeeds {
    std::vector<double> line, word, whole, pad;
};

TextNeeds measureAutoColumns(PdfDocument& doc, const TableSpec& spec) {
    const std::size_t n = spec.columns.size();
    TextNeeds t{std::vector<double>(n, 0), std::vector<double>(n, 0), std::vector<double>(n, 0),
                std::vector<double>(n, 0)};
    std::vector<Placed> placed;
    for (auto section : {TableSection::Head, TableSection::Body}) {
        Lines lines(spec, section);
        Placer placer(spec, section, lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            placed.clear();
            placer.place(i, lines.at(i), placed);
            for (const Placed& p : placed) {
                const auto c = static_cast<std::size_t>(p.column);
                if (p.colSpan != 1 || spec.columns[c].width > 0) continue;
                const TextStyle ts = textStyleOf(p.style);
                t.pad[c] = std::max(t.pad[c], p.style.padLeft + p.style.padRight);
                t.line[c] = std::max(t.line[c], doc.textWidth(p.text, ts));
                const double word = doc.minContentWidth(p.text, ts);
                t.word[c] = std::max(t.word[c], word);
                if (p.style.wholeWords) t.whole[c] = std::max(t.whole[c], word);
            }
        }
    }
    return t;
}

}  // namespace

TableWidths tableColumnWidths(PdfDocument& doc, const TableSpec& spec) {
    const std::size_t n = spec.columns.size();
    TableWidths out;
    out.columns.assign(n, 0);
    bool anyAuto = false;
    for (std::size_t c = 0; c < n; ++c) {
        out.columns[c] = spec.columns[c].width;
        anyAuto = anyAuto || out.columns[c] <= 0;
    }
    if (!anyAuto) return out;

    const TextNeeds t = measureAutoColumns(doc, spec);
    const std::vector<double>& pad = t.pad;
    // Three goals, from the most room to the least: every text on one line; every word whole;
    // the words of figures, codes and heads whole, free text broken inside its words.
    std::vector<double> pref(n, 0), all(n, 0), keep(n, 0);
    double fixed = 0, sumPref = 0, sumAll = 0, sumKeep = 0, sumPad = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (spec.columns[c].width > 0) {
            fixed += spec.columns[c].width;
            continue;
        }
        keep[c] = std::max({t.whole[c], std::min(t.word[c], FREE_TEXT_FLOOR), 1.0}) + pad[c];
        all[c] = std::max(keep[c], t.word[c] + pad[c]);
        pref[c] = std::max(all[c], t.line[c] + pad[c]);
        sumPref += pref[c];
        sumAll += all[c];
        sumKeep += keep[c];
        sumPad += pad[c];
    }
    const double room = std::max(0.0, spec.width - fixed);
    // From a floor to a goal: the spare room shared out in proportion to what each column wants more.
    auto share = [&](const std::vector<double>& floor, double sumFloor, const std::vector<double>& goal,
                     double sumGoal) {
        const double spare = room - sumFloor;
        const double wanted = sumGoal - sumFloor;
        for (std::size_t c = 0; c < n; ++c)
            if (spec.columns[c].width <= 0)
                out.columns[c] = floor[c] + (wanted > 0 ? spare * (goal[c] - floor[c]) / wanted : 0);
    };
    auto proportional = [&](const std::vector<double>& want, double sumWant) {
        for (std::size_t c = 0; c < n; ++c)
            if (spec.columns[c].width <= 0) out.columns[c] = sumWant > 0 ? want[c] * room / sumWant : 0;
    };
    if (sumPref <= room) {
        proportional(pref, sumPref);
    } else if (sumAll <= room) {
        share(all, sumAll, pref, sumPref);
    } else if (sumKeep <= room) {
        share(keep, sumKeep, all, sumAll);
    } else {
        // Too narrow even so: the text is set smaller (text widths follow its size, padding does
        // not), as far as the table allows; below that the cells shrink their own words.
        const double text = sumKeep - sumPad;
        double scale = text > 0 ? (room - sumPad) / text : 1;
        const double floorScale = spec.minSizePt > 0 ? std::min(1.0, spec.minSizePt / spec.style.sizePt) : 1;
        scale = std::clamp(scale, floorScale, 1.0);
        out.textScale = scale;
        std::vector<double> scaled(n, 0);
        double sumScaled = 0;
        for (std::size_t c = 0; c < n; ++c) {
            if (spec.columns[c].width > 0) continue;
            scaled[c] = (keep[c] - pad[c]) * scale + pad[c];
            sumScaled += scaled[c];
        }
        proportional(scaled, sumScaled);
    }
    return out;
}

namespace {

// A group of body lines laid out: its cells, the top of each line from the group's top, its height.
struct Group {
    std::size_t first = 0;
    std::vector<Laid> cells;
    std::vector<double> tops;
    double height = 0;
    double tallestLine = 0;
};

std::vector<double> topsOf(const std::vector<double>& heights) {
    std::vector<double> tops(heights.size(), 0);
    for (std::size_t i = 1; i < heights.size(); ++i) tops[i] = tops[i - 1] + heights[i - 1];
    return tops;
}

constexpr double EVERYTHING = std::numeric_limits<double>::infinity();

// Draws one table: the head laid out once and drawn on every page the table reaches, the body a
// group of lines at a time.
class TableDrawer {
public:
    TableDrawer(PdfDocument& doc, const TableSpec& spec)
        : doc_(doc),
          spec_(spec),
          widths_(tableColumnWidths(doc, spec)),
          left_(widths_.columns.size() + 1, spec.x) {
        for (std::size_t c = 0; c < widths_.columns.size(); ++c) left_[c + 1] = left_[c] + widths_.columns[c];
        Lines lines(spec, TableSection::Head);
        Placer placer(spec, TableSection::Head, lines.size());
        std::vector<Placed> placed;
        for (std::size_t i = 0; i < lines.size(); ++i) placer.place(i, lines.at(i), placed);
        for (Placed& p : placed) head_.cells.push_back(layOut(std::move(p)));
        const std::vector<double> heights = lineHeights(head_.cells, 0, spec.head.size());
        head_.tops = topsOf(heights);
        head_.height = std::accumulate(heights.begin(), heights.end(), 0.0);
    }

    double draw(double y) {
        y = drawHead(y);
        const double pageRoom = spec_.bottomLimit - (spec_.topOnNewPage + head_.height);
        Lines lines(spec_, TableSection::Body);
        const std::size_t count = lines.size();
        Placer placer(spec_, TableSection::Body, count);
        bool linesOnPage = false;
        Group group;
        for (std::size_t line = 0; line < count; line = group.first + group.tops.size()) {
            layOutGroup(lines, placer, line, count, group);
            const bool fresh = !linesOnPage && y <= spec_.topOnNewPage + head_.height + 1e-6;
            if (y + group.height > spec_.bottomLimit && !fresh &&
                (group.height <= pageRoom || spec_.bottomLimit - y < 3 * group.tallestLine + CELL_PADDING_V))
                y = newPage();
            y = drawGroup(group, y);
            linesOnPage = true;
        }
        if (count > 0) doc_.rule(spec_.x, y, left_.back(), y, spec_.ruleWidth);
        return y;
    }

private:
    Laid layOut(Placed p) {
        p.style.sizePt *= widths_.textScale;
        const double w =
            left_[static_cast<std::size_t>(p.column + p.colSpan)] - left_[static_cast<std::size_t>(p.column)];
        TextBlock block =
            layOutText(doc_, p.text, p.style, std::max(0.5, w - p.style.padLeft - p.style.padRight));
        const double h =
            std::max(1, block.lineCount()) * lineHeight(p.style.sizePt) + p.style.padTop + p.style.padBottom;
        return Laid{std::move(p), std::move(block), h};
    }

    // The lines from `line` on that row spans join, laid out.
    void layOutGroup(Lines& lines, Placer& placer, std::size_t line, std::size_t count, Group& group) {
        group.first = line;
        group.cells.clear();
        std::size_t end = line;
        std::vector<Placed> placed;
        for (std::size_t i = line; i <= end && i < count; ++i) {
            placed.clear();
            placer.place(i, lines.at(i), placed);
            for (Placed& p : placed) {
                end = std::max(end, i + static_cast<std::size_t>(p.rowSpan) - 1);
                group.cells.push_back(layOut(std::move(p)));
            }
        }
        end = std::min(end, count - 1);
        const std::vector<double> heights = lineHeights(group.cells, line, end - line + 1);
        group.tops = topsOf(heights);
        group.height = std::accumulate(heights.begin(), heights.end(), 0.0);
        group.tallestLine = 0;
        for (const Laid& l : group.cells)
            group.tallestLine = std::max(group.tallestLine, lineHeight(l.cell.style.sizePt));
    }

    // Draws the group from y; one taller than the room left goes on over further pages, a slice a
    // page, cut between lines of text. Returns the y under it.
    double drawGroup(const Group& g, double y) {
        if (y + g.height <= spec_.bottomLimit) {
            drawCells(g, 0, EVERYTHING, y);
            return y + g.height;
        }
        for (double from = 0;;) {
            const double to = from + std::max(g.tallestLine, spec_.bottomLimit - y - g.tallestLine);
            drawCells(g, from, to, y);
            if (to >= g.height) return y + g.height - from;
            y = newPage();
            from = to;
        }
    }

    // Draws the text lines of the group's cells whose tops lie in [from, to) from the group's top,
    // with from placed at pageY.
    void drawCells(const Group& g, double from, double to, double pageY) {
        for (const Laid& l : g.cells) {
            const CellStyle& s = l.cell.style;
            const auto c = static_cast<std::size_t>(l.cell.column);
            const double x0 = left_[c] + s.padLeft;
            const double x1 = left_[c + static_cast<std::size_t>(l.cell.colSpan)] - s.padRight;
            const double x = s.align == TextAlign::Left    ? x0
                             : s.align == TextAlign::Right ? x1
                                                           : (x0 + x1) / 2;
            const double L = lineHeight(s.sizePt);
            const double top = g.tops[static_cast<std::size_t>(l.cell.line) - g.first] + s.padTop;
            for (int k = 0; k < l.block.lineCount(); ++k) {
                const double o = top + k * L;
                if (o < from || o >= to) continue;
                doc_.drawLine(l.block, k, x, pageY + (o - from) + baselineInLine(s.sizePt), s.align);
            }
        }
    }

    double drawHead(double top) {
        if (spec_.head.empty()) return top;
        doc_.rule(spec_.x, top, left_.back(), top, spec_.ruleWidth);
        drawCells(head_, 0, EVERYTHING, top);
        doc_.rule(spec_.x, top + head_.height, left_.back(), top + head_.height, spec_.ruleWidth);
        return top + head_.height;
    }

    double newPage() {
        doc_.addPage();
        return drawHead(spec_.topOnNewPage);
    }

    PdfDocument& doc_;
    const TableSpec& spec_;
    TableWidths widths_;
    std::vector<double> left_;
    Group head_;
};

}  // namespace

double drawTable(PdfDocument& doc, const TableSpec& spec, double y) { return TableDrawer(doc, spec).draw(y); }

}  // namespace zelkora::report
