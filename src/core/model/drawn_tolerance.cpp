#include "core/model/drawn_tolerance.hpp"

#include <algorithm>
#include <cmath>

#include "core/fits/iso286.hpp"
#include "core/format/number_format.hpp"

namespace zelkora {
namespace {

const std::optional<DrawnTolerance> NO_DRAWN;

bool closeTo(double a, double b) {
    // Relative to the larger magnitude, with a floor far below any drawing's resolution for zeros.
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-12;
}

bool finite(const DrawnTolerance& d) {
    return std::isfinite(d.upperDeviation) && std::isfinite(d.lowerDeviation) &&
           (!d.nominal || std::isfinite(*d.nominal));
}

std::optional<DrawnTolerance>& drawnSlot(ChainRow& row, RowPart part) {
    switch (part) {
        case RowPart::Hole:
            return row.holeDrawn;
        case RowPart::Shaft:
            return row.shaftDrawn;
        case RowPart::Linear:
            break;
    }
    return row.drawn;
}

std::string trimmedFixed(double v, int minDecimals) {
    std::string s = formatToFixed(v, 6);
    const std::size_t point = s.find('.');
    if (point == std::string::npos) return s;
    std::size_t keep = s.size();
    while (keep > point + 1 + static_cast<std::size_t>(minDecimals) && s[keep - 1] == '0') --keep;
    if (keep == point + 1) --keep;  // no decimals left: drop the point too
    s.resize(keep);
    if (s == "-0") s = "0";
    return s;
}

// ---- reading the typed text --------------------------------------------------------------------

class Scanner {
public:
    explicit Scanner(std::string text) : t_(std::move(text)) {}

    bool atEnd() const { return i_ >= t_.size(); }
    char peek() const { return atEnd() ? '\0' : t_[i_]; }
    void skipBlanks() {
        while (!atEnd() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++i_;
        return true;
    }
    // A decimal number with an optional sign; nothing (and no move) when there is none.
    std::optional<double> number(bool allowSign, bool allowExponent = true) {
        const std::size_t start = i_;
        std::size_t j = i_;
        if (allowSign && j < t_.size() && (t_[j] == '+' || t_[j] == '-')) ++j;
        std::size_t digits = 0;
        while (j < t_.size() && isDigit(t_[j])) ++j, ++digits;
        if (j < t_.size() && t_[j] == '.') {
            ++j;
            while (j < t_.size() && isDigit(t_[j])) ++j, ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (allowExponent && j < t_.size() && (t_[j] == 'e' || t_[j] == 'E')) {
            std::size_t k = j + 1;
            if (k < t_.size() && (t_[k] == '+' || t_[k] == '-')) ++k;
            std::size_t expDigits = 0;
            while (k < t_.size() && isDigit(t_[k])) ++k, ++expDigits;
            if (expDigits > 0) j = k;
        }
        const auto v = readNumber(std::string_view(t_).substr(start, j - start));
        if (!v) return std::nullopt;
        i_ = j;
        return v;
    }
    std::string_view rest() const { return std::string_view(t_).substr(std::min(i_, t_.size())); }
    std::size_t position() const { return i_; }
    void reset(std::size_t at) { i_ = at; }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    std::string t_;
    std::size_t i_ = 0;
};

// The text with the typographic minus as "-", the plus-minus sign as "±" kept apart, and a
// diameter sign dropped.
std::string plainText(std::string_view text, bool& plusMinus) {
    std::string out;
    out.reserve(text.size());
    plusMinus = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.substr(0, 3) == "\u2212") {  // minus sign
            out.push_back('-');
            i += 3;
        } else if (rest.substr(0, 2) == "\u00B1") {
            plusMinus = true;
            out.append("\x01");  // marks where the sign stood
            i += 2;
        } else if (rest.substr(0, 2) == "\u00D8" || rest.substr(0, 2) == "\u00F8") {  // Ø ø
            out.push_back(' ');
            i += 2;
        } else if (rest.substr(0, 3) == "\u2300") {  // ⌀
            out.push_back(' ');
            i += 3;
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    // Blanks around the whole text do not matter.
    const auto first = out.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(" \t\r\n");
    out = out.substr(first, last - first + 1);
    // "+-0.1" and "+/-0.1" are the plus-minus sign written in ASCII.
    for (std::string_view ascii : {"+/-", "+-"}) {
        if (out.compare(0, ascii.size(), ascii) == 0) {
            out.replace(0, ascii.size(), "\x01");
            plusMinus = true;
            break;
        }
    }
    return out;
}

ToleranceText invalid(ToleranceTextError e) {
    ToleranceText t;
    t.kind = ToleranceText::Kind::Invalid;
    t.error = e;
    return t;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void patchPart(ChainRowPatch& p, RowPart part, const OptNum& nominal, const OptNum& tolerance,
               const std::optional<DrawnTolerance>& drawn) {
    switch (part) {
        case RowPart::Linear:
            p.nominalDim = nominal;
            p.dimTolerance = tolerance;
            p.drawn = drawn;
            return;
        case RowPart::Hole:
            p.holeNominal = nominal;
            p.holeTolerance = tolerance;
            p.holeDrawn = drawn;
            return;
        case RowPart::Shaft:
            p.shaftNominal = nominal;
            p.shaftTolerance = tolerance;
            p.shaftDrawn = drawn;
            return;
    }
}

void patchDrawn(ChainRowPatch& p, RowPart part, const DrawnTolerance& d) {
    patchPart(p, part, drawnMean(d), drawnHalfWidth(d), d);
}

const std::optional<DrawnTolerance>& drawnOf(const ChainRow& row, RowPart part) {
    switch (part) {
        case RowPart::Linear:
            return row.drawn;
        case RowPart::Hole:
            return row.holeDrawn;
        case RowPart::Shaft:
            return row.shaftDrawn;
    }
    return NO_DRAWN;
}

const OptNum& nominalOf(const ChainRow& row, RowPart part) {
    return part == RowPart::Hole    ? row.holeNominal
           : part == RowPart::Shaft ? row.shaftNominal
                                    : row.nominalDim;
}

const OptNum& toleranceOf(const ChainRow& row, RowPart part) {
    return part == RowPart::Hole    ? row.holeTolerance
           : part == RowPart::Shaft ? row.shaftTolerance
                                    : row.dimTolerance;
}

OptNum displayNominal(const ChainRow& row, RowPart part) {
    const auto& d = drawnOf(row, part);
    return d ? d->nominal : nominalOf(row, part);
}

OptNum drawnMean(const DrawnTolerance& d) {
    if (!d.nominal) return std::nullopt;
    return *d.nominal + (d.upperDeviation + d.lowerDeviation) / 2;
}

double drawnHalfWidth(const DrawnTolerance& d) { return (d.upperDeviation - d.lowerDeviation) / 2; }

bool drawnAgrees(const DrawnTolerance& d, const OptNum& nominal, const OptNum& tolerance) {
    const OptNum mean = drawnMean(d);
    if (mean.has_value() != nominal.has_value()) return false;
    if (mean && !closeTo(*mean, *nominal)) return false;
    return closeTo(drawnHalfWidth(d), tolerance.value_or(0.0));
}

void dropStaleDrawnForms(ChainRow& row) {
    for (RowPart part : {RowPart::Linear, RowPart::Hole, RowPart::Shaft}) {
        auto& d = drawnSlot(row, part);
        if (!d) continue;
        if (!finite(*d) || d->upperDeviation < d->lowerDeviation ||
            !drawnAgrees(*d, nominalOf(row, part), toleranceOf(row, part))) {
            d.reset();
        } else if (!d->toleranceClass.empty() && !parseToleranceClass(d->toleranceClass)) {
            d->toleranceClass.clear();
        }
    }
}

ToleranceText parseToleranceText(std::string_view typed) {
    bool plusMinus = false;
    const std::string text = plainText(typed, plusMinus);
    ToleranceText out;
    if (text.empty()) return out;

    Scanner s(text);
    if (plusMinus) {
        // "±0.1": the sign first, then one unsigned number.
        if (!s.take('\x01')) return invalid(ToleranceTextError::NotUnderstood);
        s.skipBlanks();
        const auto v = s.number(false);
        if (!v || !s.atEnd()) return invalid(ToleranceTextError::NotUnderstood);
        out.kind = ToleranceText::Kind::Symmetric;
        out.symmetric = *v;
        return out;
    }

    // A tolerance class, with or without a size before it ("25e8" is the class e8, not 2.5e9).
    const std::size_t start = s.position();
    const std::optional<double> size = s.number(false, false);
    s.skipBlanks();
    const std::string_view code = s.rest();
    const bool shaped =
        code.size() >= 2 && code.size() <= 4 && isLetter(code[0]) &&
        std::all_of(code.begin(), code.end(), [](char c) { return isLetter(c) || (c >= '0' && c <= '9'); }) &&
        !isLetter(code.back());
    if (shaped) {
        if (!parseToleranceClass(code)) return invalid(ToleranceTextError::UnknownClass);
        out.kind = ToleranceText::Kind::FitClass;
        out.size = size;
        out.toleranceClass = std::string(code);
        return out;
    }
    s.reset(start);

    // One number (the symmetric tolerance, as before), or two deviations, upper first.
    const auto first = s.number(true);
    if (!first) return invalid(ToleranceTextError::NotUnderstood);
    s.skipBlanks();
    if (s.atEnd()) {
        out.kind = ToleranceText::Kind::Symmetric;
        out.symmetric = std::fabs(*first);
        return out;
    }
    const bool slash = s.take('/');
    s.skipBlanks();
    const char next = s.peek();
    // Without a slash the second deviation must carry its sign ("+0.1 -0.05").
    if (!slash && next != '+' && next != '-') return invalid(ToleranceTextError::NotUnderstood);
    const auto second = s.number(true);
    s.skipBlanks();
    if (!second || !s.atEnd()) return invalid(ToleranceTextError::NotUnderstood);
    if (*first < *second) return invalid(ToleranceTextError::Reversed);
    out.kind = ToleranceText::Kind::Deviations;
    out.upper = *first;
    out.lower = *second;
    return out;
}

std::variant<ChainRowPatch, ToleranceTextError> toleranceEdit(const ChainRow& row, RowPart part,
                                                              const ToleranceText& text, LengthUnit unit) {
    ChainRowPatch p;
    const bool wasDrawn = drawnOf(row, part).has_value();
    const OptNum base = displayNominal(row, part);
    // A symmetric tolerance: the nominal is the one the user sees in the nominal column.
    auto symmetric = [&](const OptNum& tolerance) {
        patchPart(p, part, wasDrawn ? base : nominalOf(row, part), tolerance, std::nullopt);
        return p;
    };
    switch (text.kind) {
        case ToleranceText::Kind::Invalid:
            return text.error;
        case ToleranceText::Kind::Empty:
            return symmetric(std::nullopt);
        case ToleranceText::Kind::Symmetric:
            return symmetric(std::fabs(text.symmetric));
        case ToleranceText::Kind::Deviations: {
            if (text.upper < text.lower) return ToleranceTextError::Reversed;
            // Equal deviations either side are the plain symmetric form.
            if (text.upper == -text.lower) return symmetric(text.upper);
            const DrawnTolerance d{base, text.upper, text.lower, {}};
            // Deviations so large that their mean or span overflows are no tolerance.
            if (!std::isfinite(drawnHalfWidth(d)) || (d.nominal && !std::isfinite(*drawnMean(d))))
                return ToleranceTextError::NotUnderstood;
            patchDrawn(p, part, d);
            return p;
        }
        case ToleranceText::Kind::FitClass: {
            if (unit == LengthUnit::Inch) return ToleranceTextError::MetricClass;
            const OptNum size = text.size ? text.size : base;
            if (!size) return ToleranceTextError::NoSize;
            const FitLookup fit = iso286Deviations(*size, text.toleranceClass);
            switch (fit.error) {
                case FitError::None:
                    break;
                case FitError::UnknownClass:
                    return ToleranceTextError::UnknownClass;
                case FitError::SizeOutOfRange:
                    return ToleranceTextError::SizeOutOfRange;
                case FitError::NotDefinedForSize:
                    return ToleranceTextError::NotDefinedForSize;
            }
            patchDrawn(p, part,
                       DrawnTolerance{size, fit.deviations->upperDeviation, fit.deviations->lowerDeviation,
                                      text.toleranceClass});
            return p;
        }
    }
    return ToleranceTextError::NotUnderstood;
}

ChainRowPatch partPatch(const ChainRow& row, RowPart part) {
    ChainRowPatch p;
    patchPart(p, part, nominalOf(row, part), toleranceOf(row, part), drawnOf(row, part));
    return p;
}

ChainRowPatch nominalEdit(const ChainRow& row, RowPart part, const OptNum& nominal) {
    ChainRowPatch p;
    const auto& d = drawnOf(row, part);
    if (!d) {
        patchPart(p, part, nominal, toleranceOf(row, part), std::nullopt);
        return p;
    }
    DrawnTolerance next = *d;
    next.nominal = nominal;
    if (!next.toleranceClass.empty() && nominal) {
        const FitLookup fit = iso286Deviations(*nominal, next.toleranceClass);
        if (fit.deviations) {
            next.upperDeviation = fit.deviations->upperDeviation;
            next.lowerDeviation = fit.deviations->lowerDeviation;
        } else {
            next.toleranceClass.clear();
        }
    }
    patchDrawn(p, part, next);
    return p;
}

std::string formatDeviation(double v, int minDecimals) {
    if (v == 0) return "0";
    return (v > 0 ? "+" : "\u2212") + trimmedFixed(std::fabs(v), minDecimals);
}

std::string formatDrawnDeviations(const DrawnTolerance& d, std::string_view separator) {
    // Both deviations with as many decimals as the finer one needs: "−0.007/−0.020".
    auto decimals = [](double v) {
        const std::string t = trimmedFixed(std::fabs(v), 2);
        const std::size_t point = t.find('.');
        return point == std::string::npos ? 2 : static_cast<int>(t.size() - point - 1);
    };
    const int places = std::max(decimals(d.upperDeviation), decimals(d.lowerDeviation));
    std::string s;
    if (!d.toleranceClass.empty()) s = d.toleranceClass + " ";
    // A zero upper deviation keeps its sign, so that "14 +0/−0.12" never reads as one number.
    s += d.upperDeviation == 0 ? std::string("+0") : formatDeviation(d.upperDeviation, places);
    s += separator;
    s += formatDeviation(d.lowerDeviation, places);
    return s;
}

std::optional<std::string> drawnText(const ChainRow& row, RowPart part) {
    const auto& d = drawnOf(row, part);
    if (!d) return std::nullopt;
    std::string s;
    if (d->nominal) s = trimmedFixed(*d->nominal, 0) + " ";
    s += formatDrawnDeviations(*d, "/");
    return s;
}

std::optional<std::string> drawnFormText(const ChainRow& row, RowPart part) {
    std::optional<std::string> text = drawnText(row, part);
    if (!text) return std::nullopt;
    const DrawnTolerance& d = *drawnOf(row, part);
    std::string& s = *text;
    s += " \u2259 ";
    if (const OptNum mean = drawnMean(d)) s += trimmedFixed(*mean, 0) + " ";
    s += "\u00B1 " + trimmedFixed(drawnHalfWidth(d), 0);
    return text;
}

}  // namespace zelkora
