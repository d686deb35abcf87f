/*
 * Builds the contributions chart as SVG text. rowContributions supplies the counted rows, and each
 * becomes a band holding its label, a variance bar and a worst-case bar, stacked under a legend.
 * Text widths are estimated from code points, never measured, and that one estimate decides where
 * the legend wraps, where labels are cut and how much room the percentages get at the right. The
 * body is drawn first so the legend's height is known before the svg element's size is written
 * around it. The entries keep each band's top and bottom so entryAt can map a y back to a row.
 */
#include "core/charts/contributions_chart.hpp"

#include <algorithm>

#include "core/charts/svg_text.hpp"
#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/solve/contributions.hpp"

namespace zelkora {

namespace {

constexpr double PAD = 4;
constexpr double LEGEND_HEIGHT = 20;
constexpr double BAR_HEIGHT = 6;
constexpr double BAR_GAP = 2;
constexpr double ENTRY_GAP = 8;

// Length and code point of the UTF-8 character at the start of text (a broken byte counts alone).
std::size_t charLength(std::string_view text, unsigned& cp) {
    // Reads text[0], so callers must pass a non-empty view. A lead byte whose continuation bytes
    // would run past the end, or a stray continuation byte, falls through to a one-byte character.
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t len = 1;
    cp = c;
    if (c >= 0xF0 && text.size() >= 4) {
        len = 4;
        cp = ((c & 0x07u) << 18) | ((text[1] & 0x3Fu) << 12) | ((text[2] & 0x3Fu) << 6) | (text[3] & 0x3Fu);
    } else if (c >= 0xE0 && text.size() >= 3) {
        len = 3;
        cp = ((c & 0x0Fu) << 12) | ((text[1] & 0x3Fu) << 6) | (text[2] & 0x3Fu);
    } else if (c >= 0xC0 && text.size() >= 2) {
        len = 2;
        cp = ((c & 0x1Fu) << 6) | (text[1] & 0x3Fu);
    }
    return len;
}

double charWidth(unsigned cp, double fontSize) {
    // Code points in the East Asian wide blocks (Hangul, CJK ideographs and syllables, fullwidth
    // forms) take a full em. For example, at font size 11, "Wa" estimates 10.45 + 6.6 = 17.05.
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
    if (wide) return fontSize;
    // Latin capitals and the widest signs run well past the average letter; an estimate on the
    // narrow side would let a label run out of the chart.
    if (cp == 'W' || cp == 'M' || cp == '@' || cp == 'm' || cp == 'w') return 0.95 * fontSize;
    if (cp >= 'A' && cp <= 'Z') return 0.75 * fontSize;
    return 0.6 * fontSize;
}

// The share is a fraction, so 0.25 becomes 25 before formatting.
std::string percent(double share) { return formatResultNumber(FormatInput::of(share * 100), 1) + " %"; }

std::string paintAttrs(const char* what, const SvgPaint& paint) {
    std::string s = std::string(" ") + what + "=\"" + escapeXml(paint.colour) + "\"";
    // The opacity attribute is written only when it differs from full opacity, which keeps the
    // default markup short.
    if (paint.opacity != 1) s += std::string(" ") + what + "-opacity=\"" + svgNum(paint.opacity) + "\"";
    return s;
}

void rect(std::string& out, double x, double y, double w, double h, const SvgPaint& fill) {
    // A negative width is clamped to zero, because SVG does not accept negative rectangle sizes.
    // This can happen when the bar width shrinks below the percentage column.
    out += "<rect x=\"" + svgNum(x) + "\" y=\"" + svgNum(y) + "\" width=\"" + svgNum(std::max(0.0, w)) +
           "\" height=\"" + svgNum(h) + "\" rx=\"1\"" + paintAttrs("fill", fill) + "/>\n";
}

void text(std::string& out, double x, double y, double size, const SvgPaint& fill, const std::string& content,
          const char* anchor = "start") {
    out += "<text x=\"" + svgNum(x) + "\" y=\"" + svgNum(y) + "\" font-size=\"" + svgNum(size) +
           "\" text-anchor=\"" + anchor + "\"" + paintAttrs("fill", fill) + ">" + escapeXml(content) +
           "</text>\n";
}

// The two keys side by side, or the second under the first where the width has no room for both;
// returns the height taken.
double legend(std::string& out, const ContributionsStyle& s, double width) {
    // y is the text baseline, and each swatch is drawn 7 units above it so it sits beside its
    // text.
    double y = PAD + 10;
    double x = PAD;
    rect(out, x, y - 7, 10, 7, s.varianceBar);
    text(out, x + 14, y, s.fontSize - 1, s.mutedText, s.varianceLegend);
    x += 14 + estimatedTextWidth(s.varianceLegend, s.fontSize - 1) + 12;
    // The second key wraps to a new line only when its swatch and text would run past the right
    // padding.
    if (x + 14 + estimatedTextWidth(s.worstCaseLegend, s.fontSize - 1) > width - PAD) {
        x = PAD;
        y += s.fontSize + 4;
    }
    rect(out, x, y - 7, 10, 7, s.worstCaseBar);
    text(out, x + 14, y, s.fontSize - 1, s.mutedText, s.worstCaseLegend);
    // Without a wrap, y is 14 and the height is 20, the same as LEGEND_HEIGHT. After a wrap at
    // font size 11, y is 29 and the height is 35.
    return y - PAD + 10;
}

}  // namespace

double estimatedTextWidth(std::string_view text, double fontSize) {
    double w = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned cp = 0;
        // Advances by the character's byte length, so a multi-byte character is measured once.
        i += charLength(text.substr(i), cp);
        w += charWidth(cp, fontSize);
    }
    return w;
}

std::string elideToWidth(std::string_view text, double fontSize, double width, bool& elided) {
    elided = false;
    // A text that already fits comes back unchanged, with elided left false.
    if (estimatedTextWidth(text, fontSize) <= width) return std::string(text);
    elided = true;
    // For example, at font size 10 and width 50 the room is 50 − 9 = 41. Lowercase letters take 6
    // each, so six fit (36), the seventh (42) does not, and the result is six letters plus "…".
    const double room = width - charWidth('.', fontSize) * 1.5;  // room for the ellipsis
    double w = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        unsigned cp = 0;
        const std::size_t len = charLength(text.substr(end), cp);
        // Stops at the first character that would overflow, so the cut always falls on a character
        // boundary. A width smaller than one character leaves only the ellipsis.
        if (w + charWidth(cp, fontSize) > room) break;
        w += charWidth(cp, fontSize);
        end += len;
    }
    return std::string(text.substr(0, end)) + "\u2026";
}

std::string contributionLabel(const ChainRow& row) {
    // Yields "code · description", or whichever part is present, or empty when both are empty.
    auto join = [](const std::string& code, const std::string& description) {
        if (code.empty()) return description;
        if (description.empty()) return code;
        return code + " \u00B7 " + description;
    };
    std::string label = join(row.partCode, row.description);
    // A fit appends its shaft member after " / ", or uses it alone when the hole side has no text.
    if (row.itemType == ItemType::ShaftHole) {
        const std::string shaft = join(row.shaftPartCode, row.shaftDescription);
        if (!shaft.empty()) label = label.empty() ? shaft : label + " / " + shaft;
    }
    // The row number is the last fallback; the label stays empty when the row has no number
    // either.
    if (label.empty() && row.no) label = "#" + formatShortest(*row.no);
    return label;
}

const ContributionEntry* ContributionsChart::entryAt(double y) const {
    // Bands are half-open, so a y on a shared boundary belongs to the lower entry. A y in the
    // legend or the padding returns nullptr. The pointer refers into entries and is invalidated if
    // entries is modified.
    for (const ContributionEntry& e : entries)
        if (y >= e.top && y < e.bottom) return &e;
    return nullptr;
}

std::optional<ContributionsChart> buildContributionsChart(const ChainRows& rows,
                                                          const ChainAnalysis& analysis,
                                                          const ContributionsStyle& style) {
    const std::vector<RowContribution> contributions = rowContributions(rows, analysis);
    if (contributions.empty()) return std::nullopt;
    ContributionsChart chart;
    // The canvas is never narrower than 120 units, whatever the style asks for.
    chart.width = std::max(120.0, style.width);
    const double fs = style.fontSize;
    const double labelHeight = fs + 3;
    // At font size 11 an entry takes 14 + 12 + 2 + 8 = 36 units.
    const double entryHeight = labelHeight + 2 * BAR_HEIGHT + BAR_GAP + ENTRY_GAP;
    std::string body;
    // The legend is drawn into body before the height is known. It reserves at least LEGEND_HEIGHT
    // even when it is shorter.
    const double legendHeight = std::max(LEGEND_HEIGHT, legend(body, style, chart.width));
    // For example, three entries at font size 11 with no legend wrap give 4 + 20 + 108 + 4 = 136.
    chart.height = PAD + legendHeight + entryHeight * static_cast<double>(contributions.size()) + PAD;
    // The bars leave room at the right for their percentages ("100.0 %").
    const double figureWidth = estimatedTextWidth("100.0 %", fs - 1) + 6;
    // At font size 11, "100.0 %" at 10 estimates 7 × 6 = 42, plus 6 gives 48. A 320-wide chart
    // then has bars 320 − 8 − 48 = 264 long.
    const double barWidth = chart.width - 2 * PAD - figureWidth;

    double y = PAD + legendHeight;
    for (const RowContribution& c : contributions) {
        ContributionEntry e;
        e.rowIndex = c.rowIndex;
        e.label = contributionLabel(rows[c.rowIndex]);
        e.top = y;
        e.bottom = y + entryHeight;
        e.varianceShare = c.varianceShare;
        e.worstCaseShare = c.worstCaseShare;
        // The label is cut to the full inner width, not the bar width. e.label keeps the whole
        // text and e.elided records whether it was cut.
        const std::string shown = elideToWidth(e.label, fs, chart.width - 2 * PAD, e.elided);
        text(body, PAD, y + fs, fs, style.text, shown);
        const double barY = y + labelHeight;
        const double x = PAD;
        rect(body, x, barY, barWidth, BAR_HEIGHT, style.track);
        // The share is clamped only for the bar length, so the fill never overruns its track. The
        // percentage beside it shows the unclamped value.
        rect(body, x, barY, barWidth * std::clamp(c.varianceShare, 0.0, 1.0), BAR_HEIGHT, style.varianceBar);
        // Right-anchored at the inner edge, with its baseline at the bar's bottom so the figure
        // lines up with its bar.
        text(body, chart.width - PAD, barY + BAR_HEIGHT, fs - 2, style.mutedText, percent(c.varianceShare),
             "end");
        const double wcY = barY + BAR_HEIGHT + BAR_GAP;
        rect(body, x, wcY, barWidth, BAR_HEIGHT, style.track);
        rect(body, x, wcY, barWidth * std::clamp(c.worstCaseShare, 0.0, 1.0), BAR_HEIGHT, style.worstCaseBar);
        text(body, chart.width - PAD, wcY + BAR_HEIGHT, fs - 2, style.mutedText, percent(c.worstCaseShare),
             "end");
        chart.entries.push_back(std::move(e));
        y += entryHeight;
    }

    std::string& svg = chart.svg;
    svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + svgNum(chart.width) + " " +
          svgNum(chart.height) + "\"";
    // Without fixed width and height attributes, only the viewBox applies, and the chart scales to
    // whatever box holds it.
    if (style.fixedSize)
        svg += " width=\"" + svgNum(chart.width) + "\" height=\"" + svgNum(chart.height) + "\"";
    svg += " font-family=\"" + escapeXml(style.fontFamily) + "\" role=\"img\" aria-label=\"" +
           escapeXml(style.ariaLabel) + "\">\n" + body + "</svg>\n";
    return chart;
}

// Every field not set here keeps the ContributionsStyle default, including the colours and the
// font family.
ContributionsStyle reportContributionsStyle(std::string_view locale) {
    ContributionsStyle s;
    s.width = 480;
    s.fixedSize = true;
    s.fontSize = 9;
    // The texts of the chart on screen, from the catalogue.
    s.ariaLabel = translate(locale, "chart.contributions");
    s.varianceLegend = translate(locale, "chart.varianceShare");
    s.worstCaseLegend = translate(locale, "chart.worstCaseShare");
    return s;
}

}  // namespace zelkora
