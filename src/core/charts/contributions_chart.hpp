// The contributions chart: one entry per counted row, largest variance share first, each with its
// label over two bars: its share of the variance and its share of the worst case. Drawn as SVG
// for the screen and the reports; the geometry tells the screen which entry lies under a point.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/charts/distribution_chart_svg.hpp"
#include "core/model/records.hpp"

namespace zelkora {

struct ContributionsStyle {
    double width = 320;  // canvas width in user units (the screen passes its width in pixels)
    bool fixedSize = true;
    std::string fontFamily = "sans-serif";
    double fontSize = 11;
    SvgPaint text{"#171717"};
    SvgPaint mutedText{"#737373"};
    SvgPaint track{"#e5e5e5"};
    SvgPaint varianceBar{"#0d9488"};
    SvgPaint worstCaseBar{"#d97706"};
    std::string ariaLabel;
    std::string varianceLegend = "Variance share";
    std::string worstCaseLegend = "Worst-case share";
};

struct ContributionEntry {
    std::size_t rowIndex = 0;
    std::string label;  // in full
    bool elided = false;
    double top = 0, bottom = 0;  // the entry's band, in user units
    double varianceShare = 0, worstCaseShare = 0;
};

struct ContributionsChart {
    double width = 0, height = 0;
    std::vector<ContributionEntry> entries;
    std::string svg;
    // The entry whose band holds y, if any.
    const ContributionEntry* entryAt(double y) const;
};

// A row's label: part code and description ("A · Housing"); a fit names both members.
std::string contributionLabel(const ChainRow& row);

// The chart of the rows' contributions; nothing when no row counts.
std::optional<ContributionsChart> buildContributionsChart(const ChainRows& rows,
                                                          const ChainAnalysis& analysis,
                                                          const ContributionsStyle& style);

// The fixed style of the reports for a locale.
ContributionsStyle reportContributionsStyle(std::string_view locale);

// An estimate of a text's width at a font size: wide (CJK) characters take a full em, others 0.6.
double estimatedTextWidth(std::string_view text, double fontSize);
// The text cut to fit width, ending in "…", whole characters only.
std::string elideToWidth(std::string_view text, double fontSize, double width, bool& elided);

}  // namespace zelkora
