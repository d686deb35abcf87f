#include "core/clipboard/row_clipboard.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/format/number_format.hpp"
#include "core/format/trim.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/chain_factory.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "core/simulation/measurements_text.hpp"
#include "core/simulation/part_law.hpp"

namespace zelkora {

namespace {

using C = ClipboardColumn;

struct ColumnNames {
    C column;
    const char* english;
    const char* chinese;
    // Further spellings a head line may use, as normalised (see headKey).
    std::array<const char*, 4> aliases;
};

// Tolerance and Cp take no sign in the table; neither does the row number.
bool isUnsigned(C c) {
    return c == C::No || c == C::Tolerance || c == C::Cp || c == C::HoleTolerance || c == C::HoleCp ||
           c == C::ShaftTolerance || c == C::ShaftCp;
}

const std::array<ColumnNames, CLIPBOARD_COLUMN_COUNT> COLUMNS = {{
    {C::No, "No.", "序号", {"no", "#", "number", "编号"}},
    {C::Type, "Type", "类型", {"itemtype", "尺寸类型"}},
    {C::Part, "Part", "零件", {"partcode", "holepart", "孔零件", "零件号"}},
    {C::Description, "Description", "描述", {"holedescription", "孔描述", "说明"}},
    {C::Direction, "Direction", "方向", {}},
    {C::Nominal, "Nominal", "名义尺寸", {"nominalsize", "nominaldimension", "nominaldim", "名义"}},
    {C::Tolerance, "Tolerance", "公差", {"dimensiontolerance", "tolerancedetail", "尺寸公差", "公差/明细"}},
    {C::Cp, "Cp", "Cp", {}},
    {C::HoleNominal, "Hole Nominal", "孔名义尺寸", {}},
    {C::HoleTolerance, "Hole Tolerance", "孔公差", {}},
    {C::HoleCp, "Hole Cp", "孔 Cp", {}},
    {C::ShaftPart, "Shaft Part", "轴零件", {}},
    {C::ShaftDescription, "Shaft Description", "轴描述", {}},
    {C::ShaftNominal, "Shaft Nominal", "轴名义尺寸", {}},
    {C::ShaftTolerance, "Shaft Tolerance", "轴公差", {}},
    {C::ShaftCp, "Shaft Cp", "轴 Cp", {}},
    {C::Alignment, "Alignment", "对齐", {"align", "对齐方式"}},
    {C::Order, "Order", "顺序", {"holeshaftorder", "孔轴顺序"}},
    {C::Distribution, "Distribution", "分布", {}},
    {C::MeanShift, "Mean Shift", "均值偏移", {"shift"}},
    {C::Measurements, "Measurements", "实测值", {}},
    {C::HoleDistribution, "Hole Distribution", "孔分布", {}},
    {C::HoleMeanShift, "Hole Mean Shift", "孔均值偏移", {}},
    {C::HoleMeasurements, "Hole Measurements", "孔实测值", {}},
    {C::ShaftDistribution, "Shaft Distribution", "轴分布", {}},
    {C::ShaftMeanShift, "Shaft Mean Shift", "轴均值偏移", {}},
    {C::ShaftMeasurements, "Shaft Measurements", "轴实测值", {}},
}};

// A head cell or a word as compared: ASCII letters in lower case, without blanks, dots, colons
// and the ± sign, so that "Nominal Size", "nominal size:" and "Tolerance ±" match.
std::string headKey(std::string_view text) {
    text = trimWhitespace(text);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == ' ' || ch == '.' || ch == ':' || ch == '_' || ch == '-') continue;
        if (text.substr(i, 2) == "\xC2\xB1") {  // ±
            ++i;
            continue;
        }
        if (text.substr(i, 3) == "\xE3\x80\x80") {  // the ideographic space
            i += 2;
            continue;
        }
        out += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return out;
}

std::optional<C> columnOfHead(std::string_view cell) {
    const std::string key = headKey(cell);
    if (key.empty()) return std::nullopt;
    for (const ColumnNames& names : COLUMNS) {
        if (key == headKey(names.english) || key == headKey(names.chinese)) return names.column;
        for (const char* alias : names.aliases)
            if (alias && key == headKey(alias)) return names.column;
    }
    return std::nullopt;
}

// ---- splitting the text into lines of cells ------------------------------------------------------

struct Line {
    int number = 0;
    std::vector<std::string> cells;
};

char separatorOf(std::string_view text) {
    // The first line that is not empty decides, outside quotes: a tab, else a semicolon, else a comma.
    bool quoted = false;
    bool semicolon = false;
    bool started = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        if (ch == '\n' || ch == '\r') {
            if (started) break;
            continue;
        }
        started = true;
        if (ch == '\t') return '\t';
        if (ch == ';') semicolon = true;
    }
    return semicolon ? ';' : ',';
}

// Reads the text a line of cells at a time (a quoted cell may span text lines), so that only one
// line is held however long the text is.
class LineReader {
public:
    LineReader(std::string_view text, char sep) : text_(text), sep_(sep) {}

    // The next line; false at the end of the text.
    bool next(Line& line) {
        line.number = physical_;
        line.cells.clear();
        std::string cell;
        bool quoted = false;
        bool atCellStart = true;
        for (; i_ < text_.size(); ++i_) {
            const char ch = text_[i_];
            if (quoted) {
                if (ch == '"') {
                    if (i_ + 1 < text_.size() && text_[i_ + 1] == '"') {
                        cell += '"';
                        ++i_;
                    } else {
                        quoted = false;
                    }
                } else if (ch == '\r') {
                    // A line break inside a cell is kept as one "\n".
                    if (i_ + 1 < text_.size() && text_[i_ + 1] == '\n') ++i_;
                    cell += '\n';
                    ++physical_;
                } else {
                    if (ch == '\n') ++physical_;
                    cell += ch;
                }
                continue;
            }
            if (ch == '"' && atCellStart) {
                quoted = true;
                atCellStart = false;
                continue;
            }
            if (ch == sep_) {
                line.cells.push_back(std::move(cell));
                cell.clear();
                atCellStart = true;
                continue;
            }
            if (ch == '\n' || ch == '\r') {
                if (ch == '\r' && i_ + 1 < text_.size() && text_[i_ + 1] == '\n') ++i_;
                ++i_;
                line.cells.push_back(std::move(cell));
                ++physical_;
                return true;
            }
            cell += ch;
            atCellStart = false;
        }
        if (cell.empty() && line.cells.empty() && !quoted) return false;
        line.cells.push_back(std::move(cell));
        return true;
    }

private:
    std::string_view text_;
    char sep_;
    std::size_t i_ = 0;
    int physical_ = 1;
};

bool isBlank(const Line& line) {
    return std::all_of(line.cells.begin(), line.cells.end(),
                       [](const std::string& c) { return trimWhitespace(c).empty(); });
}

// ---- reading cells -----------------------------------------------------------------------------

enum class Cell { Empty, Read, Bad };

Cell readPastedNumber(std::string_view cell, bool unsignedOnly, double& out) {
    std::string_view t = trimWhitespace(cell);
    if (t.empty()) return Cell::Empty;
    std::string s;
    // ± (or +/-) in front of a tolerance, a leading +, and the typographic minus.
    if (t.substr(0, 2) == "\xC2\xB1")
        t.remove_prefix(2);
    else if (t.substr(0, 3) == "+/-")
        t.remove_prefix(3);
    t = trimWhitespace(t);
    if (t.substr(0, 3) == "\xE2\x88\x92") {
        s = "-";
        t.remove_prefix(3);
    } else if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        if (t.front() == '-') s = "-";
        t.remove_prefix(1);
    }
    if (t.empty() || t.front() == '+' || t.front() == '-') return Cell::Bad;
    const auto commas = std::count(t.begin(), t.end(), ',');
    if (commas > 1) return Cell::Bad;
    if (commas == 1) {
        const std::size_t at = t.find(',');
        const std::string_view whole = t.substr(0, at);
        const std::string_view fraction = t.substr(at + 1);
        // "1,250" may be a thousands separator: neither reading is sure. "0,125" and "8,3" are.
        const bool ambiguous = fraction.size() == 3 && !whole.empty() && whole != "0";
        if (ambiguous || t.find('.') != std::string_view::npos) return Cell::Bad;
        s.append(whole);
        s += '.';
        s.append(fraction);
    } else {
        s.append(t);
    }
    // Plain decimals only: no 0x forms from a spreadsheet.
    for (char ch : s)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == 'e' || ch == 'E' || ch == '+'))
            return Cell::Bad;
    const std::optional<double> v = readNumber(s);
    if (!v || !std::isfinite(*v)) return Cell::Bad;
    if (unsignedOnly && *v < 0) return Cell::Bad;
    out = *v == 0 ? 0.0 : *v;
    return Cell::Read;
}

template <typename T>
struct Word {
    const char* key;
    T value;
};

const Word<ItemType> TYPE_WORDS[] = {
    {"linear", ItemType::Linear},       {"lineardimension", ItemType::Linear},
    {"线性", ItemType::Linear},         {"普通线性尺寸", ItemType::Linear},
    {"shafthole", ItemType::ShaftHole}, {"hole/shaft", ItemType::ShaftHole},
    {"holeshaft", ItemType::ShaftHole}, {"hole/shafttolerance", ItemType::ShaftHole},
    {"孔轴", ItemType::ShaftHole},      {"孔/轴", ItemType::ShaftHole},
    {"孔轴公差", ItemType::ShaftHole},
};
const Word<ShaftHoleAlign> ALIGN_WORDS[] = {
    {"left", ShaftHoleAlign::Left},     {"左", ShaftHoleAlign::Left},       {"左对齐", ShaftHoleAlign::Left},
    {"right", ShaftHoleAlign::Right},   {"右", ShaftHoleAlign::Right},      {"右对齐", ShaftHoleAlign::Right},
    {"center", ShaftHoleAlign::Center}, {"centre", ShaftHoleAlign::Center}, {"居中", ShaftHoleAlign::Center},
};
const Word<ShaftHoleOrder> ORDER_WORDS[] = {
    {"holefirst", ShaftHoleOrder::HoleFirst},
    {"孔在前", ShaftHoleOrder::HoleFirst},
    {"shaftfirst", ShaftHoleOrder::ShaftFirst},
    {"轴在前", ShaftHoleOrder::ShaftFirst},
};

template <typename T, std::size_t N>
std::optional<T> lookUp(const Word<T> (&words)[N], std::string_view cell) {
    const std::string key = headKey(cell);
    for (const auto& w : words)
        if (key == w.key) return w.value;
    return std::nullopt;
}

// An alignment by the short words above or by the words the table's alignment menu shows, in
// either language ("Float align", "中心对齐").
std::optional<ShaftHoleAlign> alignmentOf(std::string_view cell) {
    if (auto a = lookUp(ALIGN_WORDS, cell)) return a;
    const std::string key = headKey(cell);
    const std::pair<const char*, ShaftHoleAlign> menu[] = {{"chain.alignCenter", ShaftHoleAlign::Center},
                                                           {"chain.alignLeft", ShaftHoleAlign::Left},
                                                           {"chain.alignRight", ShaftHoleAlign::Right}};
    for (const auto& [textKey, align] : menu)
        for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN})
            if (key == headKey(translate(locale, textKey))) return align;
    return std::nullopt;
}

RowPart partOfTolerance(C c) {
    return c == C::HoleTolerance ? RowPart::Hole : c == C::ShaftTolerance ? RowPart::Shaft : RowPart::Linear;
}

// A tolerance cell reads as the table's tolerance field reads typing ("+0.1/-0.05", "H7",
// "25 H7"), after the spreadsheet forms of a plain number (decimal comma, "+/-"). A class is
// looked up on the nominal read before it. False when the cell says no tolerance.
bool readPastedTolerance(ChainRow& row, C column, std::string_view cell) {
    double v = 0;
    ToleranceText text;
    switch (readPastedNumber(cell, false, v)) {
        case Cell::Empty:
            return true;
        case Cell::Read:
            text.kind = ToleranceText::Kind::Symmetric;
            text.symmetric = v;
            break;
        case Cell::Bad:
            text = parseToleranceText(cell);
            if (text.kind == ToleranceText::Kind::Invalid || text.kind == ToleranceText::Kind::Empty)
                return false;
            break;
    }
    const auto edit = toleranceEdit(row, partOfTolerance(column), text);
    if (!std::holds_alternative<ChainRowPatch>(edit)) return false;
    applyPatch(row, std::get<ChainRowPatch>(edit));
    return true;
}

bool isMemberColumn(C c) { return (c >= C::HoleNominal && c <= C::Order) || c >= C::HoleDistribution; }

// A kind by the file's name or by the words the row's menu shows, in either language.
std::optional<DistributionKind> distributionKindOf(std::string_view cell) {
    if (auto k = distributionKindFromText(trimWhitespace(cell))) return k;
    const std::string key = headKey(cell);
    for (DistributionKind k :
         {DistributionKind::Normal, DistributionKind::Uniform, DistributionKind::Triangular,
          DistributionKind::TruncatedNormal, DistributionKind::Measured}) {
        if (key == headKey(toText(k))) return k;
        for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN})
            if (key == headKey(translate(locale, distributionKindKey(k)))) return k;
    }
    return std::nullopt;
}

}  // namespace

std::string clipboardColumnName(ClipboardColumn column, std::string_view locale) {
    const ColumnNames& names = COLUMNS[static_cast<std::size_t>(column)];
    return isChineseLocale(locale) ? names.chinese : names.english;
}

// ---- copying -----------------------------------------------------------------------------------

namespace {

void appendCell(std::string& out, std::string_view text) {
    if (text.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (char ch : text) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

std::string numberCell(const OptNum& v) { return v ? formatShortest(*v) : std::string(); }

std::string signedCell(double v) { return (v < 0 ? "-" : "+") + formatShortest(std::fabs(v)); }

// A part is copied as the table shows it: a drawn part by its drawn nominal and its class or
// deviations, which paste reads back to the same part.
std::string nominalCell(const ChainRow& r, RowPart part) { return numberCell(displayNominal(r, part)); }

std::string toleranceCell(const ChainRow& r, RowPart part) {
    const std::optional<DrawnTolerance>& d = drawnOf(r, part);
    if (!d) return numberCell(toleranceOf(r, part));
    if (!d->toleranceClass.empty()) return d->toleranceClass;
    return signedCell(d->upperDeviation) + "/" + signedCell(d->lowerDeviation);
}

}  // namespace

std::string formatClipboardRows(const std::vector<ChainRow>& rows, std::string_view locale) {
    const bool zh = isChineseLocale(locale);
    std::string out;
    for (std::size_t i = 0; i < CLIPBOARD_COLUMN_COUNT; ++i) {
        if (i) out += '\t';
        out += clipboardColumnName(static_cast<C>(i), locale);
    }
    out += '\n';
    for (const ChainRow& r : rows) {
        const bool linear = r.itemType == ItemType::Linear;
        std::array<std::string, CLIPBOARD_COLUMN_COUNT> cells;
        auto at = [&cells](C c) -> std::string& { return cells[static_cast<std::size_t>(c)]; };
        at(C::No) = numberCell(r.no);
        at(C::Type) = linear ? (zh ? "线性" : "Linear") : (zh ? "孔轴" : "Hole/Shaft");
        at(C::Part) = r.partCode;
        at(C::Description) = r.description;
        at(C::Direction) = formatShortest(r.direction);
        if (linear) {
            at(C::Nominal) = nominalCell(r, RowPart::Linear);
            at(C::Tolerance) = toleranceCell(r, RowPart::Linear);
            at(C::Cp) = numberCell(r.cp);
        } else {
            at(C::HoleNominal) = nominalCell(r, RowPart::Hole);
            at(C::HoleTolerance) = toleranceCell(r, RowPart::Hole);
            at(C::HoleCp) = numberCell(r.holeCp);
            at(C::ShaftPart) = r.shaftPartCode;
            at(C::ShaftDescription) = r.shaftDescription;
            at(C::ShaftNominal) = nominalCell(r, RowPart::Shaft);
            at(C::ShaftTolerance) = toleranceCell(r, RowPart::Shaft);
            at(C::ShaftCp) = numberCell(r.shaftCp);
            if (r.shaftHoleAlign) {
                static const char* const EN[] = {"left", "right", "center"};
                static const char* const ZH[] = {"左", "右", "居中"};
                at(C::Alignment) = (zh ? ZH : EN)[static_cast<int>(*r.shaftHoleAlign)];
            }
            if (r.shaftHoleOrder) {
                const bool holeFirst = *r.shaftHoleOrder == ShaftHoleOrder::HoleFirst;
                at(C::Order) =
                    zh ? (holeFirst ? "孔在前" : "轴在前") : (holeFirst ? "hole-first" : "shaft-first");
            }
        }
        const auto distribution = [&at](const PartDistribution& d, C kind, C shift, C values) {
            if (d.isDefault()) return;
            at(kind) = toText(d.kind);
            if (d.meanShift != 0) at(shift) = formatShortest(d.meanShift);
            if (!d.measurements) return;
            std::string& cell = at(values);
            for (double v : *d.measurements) {
                if (!cell.empty()) cell += ' ';
                cell += formatShortest(v);
            }
        };
        if (linear) {
            distribution(r.distribution, C::Distribution, C::MeanShift, C::Measurements);
        } else {
            distribution(r.holeDistribution, C::HoleDistribution, C::HoleMeanShift, C::HoleMeasurements);
            distribution(r.shaftDistribution, C::ShaftDistribution, C::ShaftMeanShift, C::ShaftMeasurements);
        }
        for (std::size_t i = 0; i < CLIPBOARD_COLUMN_COUNT; ++i) {
            if (i) out += '\t';
            appendCell(out, cells[i]);
        }
        out += '\n';
    }
    return out;
}

// ---- pasting -----------------------------------------------------------------------------------

namespace {

// Which column each cell position holds.
using Columns = std::vector<std::optional<C>>;

// The columns a head line names; none when the line names no column (it is then a row).
std::optional<Columns> headColumns(const Line& line, PastedRows& result) {
    Columns named;
    bool anyNamed = false;
    for (const std::string& cell : line.cells) {
        named.push_back(columnOfHead(cell));
        anyNamed = anyNamed || named.back().has_value();
    }
    if (!anyNamed) return std::nullopt;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (!named[i] && !trimWhitespace(line.cells[i]).empty()) {
            result.unknownColumnsOnLine.push_back(line.number);
            break;
        }
    }
    return named;
}

// One pasted line read cell by cell, its unreadable cells noted as problems.
struct PastedLine {
    const Line& line;
    const Columns& columns;
    std::vector<PasteProblem>& problems;

    std::optional<std::string_view> cell(C wanted) const {
        for (std::size_t i = 0; i < columns.size() && i < line.cells.size(); ++i)
            if (columns[i] == wanted) return std::string_view(line.cells[i]);
        return std::nullopt;
    }
    // The cell's text without blanks around it, when it holds any.
    std::optional<std::string_view> filled(C wanted) const {
        auto c = cell(wanted);
        if (!c || trimWhitespace(*c).empty()) return std::nullopt;
        return trimWhitespace(*c);
    }
    void bad(C c) { problems.push_back({line.number, c}); }

    void number(C c, OptNum& into) {
        auto text = cell(c);
        if (!text) return;
        double v = 0;
        switch (readPastedNumber(*text, isUnsigned(c), v)) {
            case Cell::Read:
                into = v;
                break;
            case Cell::Bad:
                bad(c);
                break;
            case Cell::Empty:
                break;
        }
    }
    void text(C c, std::string& into) const {
        if (auto t = cell(c)) into = std::string(trimWhitespace(*t));
    }
    void tolerance(ChainRow& row, C c) {
        if (auto t = cell(c); t && !readPastedTolerance(row, c, *t)) bad(c);
    }

    // The type: as named, else hole/shaft when a hole or shaft cell is filled.
    void type(ChainRow& row) {
        if (auto t = filled(C::Type)) {
            if (auto type = lookUp(TYPE_WORDS, *t)) {
                row.itemType = *type;
                return;
            }
            bad(C::Type);
        }
        for (std::size_t i = 0; i < columns.size() && i < line.cells.size(); ++i)
            if (columns[i] && isMemberColumn(*columns[i]) && !trimWhitespace(line.cells[i]).empty())
                row.itemType = ItemType::ShaftHole;
    }

    void direction(ChainRow& row) {
        const auto t = filled(C::Direction);
        if (!t) return;
        double v = 0;
        if (*t == "+" || *t == "-" || *t == "\xE2\x88\x92")
            row.direction = *t == "+" ? 1 : -1;
        else if (readPastedNumber(*t, false, v) == Cell::Read && v != 0)
            row.direction = v > 0 ? 1 : -1;
        else
            bad(C::Direction);
    }

    void fitSettings(ChainRow& row) {
        if (auto t = filled(C::Alignment)) {
            if (auto a = alignmentOf(*t))
                row.shaftHoleAlign = *a;
            else
                bad(C::Alignment);
        }
        // A fit without an alignment stands as a fit made in the table does.
        if (row.itemType == ItemType::ShaftHole && !row.shaftHoleAlign) row.shaftHoleAlign = NEW_FIT_ALIGN;
        if (auto t = filled(C::Order)) {
            if (auto o = lookUp(ORDER_WORDS, *t))
                row.shaftHoleOrder = *o;
            else
                bad(C::Order);
        }
    }

    // A part's distribution: a kind that is not read, a shift outside [−1, 1] or measured values
    // that are not 10 to 100,000 numbers leave the part as it was and are told.
    void distribution(PartDistribution& into, C kind, C shift, C values) {
        if (auto t = filled(kind)) {
            if (auto k = distributionKindOf(*t))
                into.kind = *k;
            else
                bad(kind);
        }
        if (auto t = filled(shift)) {
            double v = 0;
            if (readPastedNumber(*t, false, v) == Cell::Read && v >= -1 && v <= 1)
                into.meanShift = v;
            else
                bad(shift);
        }
        if (auto t = filled(values)) {
            // The reader refuses fewer than MIN_MEASUREMENTS and more than MAX_MEASUREMENTS values.
            MeasurementsText read = parseMeasurements(*t);
            if (read.error == MeasurementsError::None)
                into.measurements = std::make_shared<const std::vector<double>>(std::move(read.values));
            else
                bad(values);
        }
        // A measured part without its values is the default normal, as a file reads it.
        if (into.kind == DistributionKind::Measured && !into.measurements)
            into.kind = DistributionKind::Normal;
    }

    ChainRow row() {
        ChainRow r;
        r.cp.reset();
        r.holeCp.reset();
        r.shaftCp.reset();
        type(r);
        number(C::No, r.no);
        text(C::Part, r.partCode);
        text(C::Description, r.description);
        direction(r);
        number(C::Nominal, r.nominalDim);
        tolerance(r, C::Tolerance);
        number(C::Cp, r.cp);
        number(C::HoleNominal, r.holeNominal);
        tolerance(r, C::HoleTolerance);
        number(C::HoleCp, r.holeCp);
        text(C::ShaftPart, r.shaftPartCode);
        text(C::ShaftDescription, r.shaftDescription);
        number(C::ShaftNominal, r.shaftNominal);
        tolerance(r, C::ShaftTolerance);
        number(C::ShaftCp, r.shaftCp);
        fitSettings(r);
        if (r.itemType == ItemType::Linear) {
            distribution(r.distribution, C::Distribution, C::MeanShift, C::Measurements);
        } else {
            distribution(r.holeDistribution, C::HoleDistribution, C::HoleMeanShift, C::HoleMeasurements);
            distribution(r.shaftDistribution, C::ShaftDistribution, C::ShaftMeanShift, C::ShaftMeasurements);
        }
        return r;
    }
};

}  // namespace

PastedRows parseClipboardRows(std::string_view text) {
    PastedRows result;
    if (text.size() > MAX_PASTED_BYTES) {
        result.tooLarge = true;
        return result;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte order mark
    LineReader reader(text, separatorOf(text));
    Line line;
    // The next line that is not blank.
    auto nextFilled = [&] {
        while (reader.next(line))
            if (!isBlank(line)) return true;
        return false;
    };
    if (!nextFilled()) return result;

    // Which column each cell position holds: by the head line, else in the copied order.
    Columns columns;
    bool haveLine = true;
    if (auto named = headColumns(line, result)) {
        columns = std::move(*named);
        haveLine = nextFilled();
    } else {
        for (std::size_t i = 0; i < CLIPBOARD_COLUMN_COUNT; ++i) columns.emplace_back(static_cast<C>(i));
    }

    for (; haveLine; haveLine = nextFilled()) {
        if (result.rows.size() == MAX_PASTED_ROWS) {
            PastedRows refused;
            refused.tooManyRows = true;
            return refused;
        }
        result.rows.push_back(PastedLine{line, columns, result.problems}.row());
    }
    std::sort(result.problems.begin(), result.problems.end(),
              [](const PasteProblem& a, const PasteProblem& b) {
                  return a.line != b.line ? a.line < b.line : a.column < b.column;
              });
    return result;
}

}  // namespace zelkora
