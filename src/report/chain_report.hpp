// The chain report: one chain on A4 pages, with the sections that the project report repeats for
// every chain, the footer of both reports and their file names.
#pragma once

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/records.hpp"
#include "report/pdf_document.hpp"
#include "report/report_labels.hpp"

namespace zelkora::report {

struct ChainReportData {
    std::string projectName;
    std::string chainLabel;
    ChainHeader header;
    Specification specification;
    ChainRows chainRows;  // shared with the chain they come from where already in their normal form
    ChainAnalysis analysis;
    std::optional<std::string> diagramSvg;
    std::optional<std::string> distributionChartSvg;
    std::string exportedAt;
    std::string locale;
    LengthUnit lengthUnit = LengthUnit::Millimetre;  // the project's
};

// A chain of more rows has no diagram in its report (the note says so): at a readable size it
// would run over tens of pages.
inline constexpr std::size_t MAX_REPORT_DIAGRAM_ROWS = 200;

struct ReportOptions {
    double diagramScale = RASTER_SCALE;
    std::optional<double> chartScale;  // the diagram's when not given
    // The font file to embed in place of the bundled one.
    std::optional<std::string_view> fontData;
    // Set from another thread to stop the report (ReportCancelled is thrown).
    const std::atomic<bool>* cancel = nullptr;
};

// A new document in the report font (the bundled one, loaded once, unless options give one).
std::unique_ptr<PdfDocument> newReportDocument(const ReportOptions& options);

// The bytes of the finished chain report.
std::string buildChainReport(const ChainReportData& data, const ReportOptions& options = {});

// The numbered sections of one chain from y; returns the y after them.
double writeChainSections(PdfDocument& doc, const ChainReportData& data, double y,
                          const ReportOptions& options = {});

// A new page and 18 when y + height passes the content bottom, else y.
double ensureSpace(PdfDocument& doc, double y, double height);

// A bold subheading at y; returns the y under it.
double subheading(PdfDocument& doc, const std::string& text, double y);

// A figure from SVG under its subheading, the two kept on one page; returns the y after the
// figure and the gap after a block, or nothing when the SVG makes no picture.
std::optional<double> drawSubheadedFigure(PdfDocument& doc, const std::string& title, const std::string& svg,
                                          double scale, double y);

// The key-value grid: pairs cut into grid lines (by layout, else perColumn a line); returns the
// last baseline plus gapAfter.
double drawKeyValueGrid(PdfDocument& doc, const std::vector<std::pair<std::string, std::string>>& pairs,
                        double y, int perLine = 4, double gapAfter = GAP_AFTER_BLOCK,
                        const std::vector<int>& layout = {});

// The footer on every page from now on: the page being drawn and every page added later.
void drawPageFooters(PdfDocument& doc, const std::string& exportedAt);

// The first page's title, the line with the project and the export time, and the rule under
// them; returns the y where the sections start. A long project line wraps (at most three lines,
// then an ellipsis) in the room the export time leaves, and pushes the rule down.
double drawReportHeader(PdfDocument& doc, const std::string& title, const std::string& projectLine,
                        const ReportLabels& labels, const std::string& exportedAt);

// The nine characters that no file name may hold (< > : " / \ | ? *), each replaced by "_".
std::string sanitizeFileNamePart(std::string_view text);
// The project name trimmed, or the label for an unnamed project.
std::string displayProjectName(std::string_view projectName, const ReportLabels& labels);

std::string chainReportFileName(const ChainReportData& data);

// The date and time of an export as the platform writes it for the locale, in local time:
// 12/16/2026, 1:09:45 PM in en-US (and any other locale), 2026/12/16 13:09:45 in Chinese.
std::string formatExportedAt(std::string_view locale, std::time_t when);
std::string formatExportedAtNow(std::string_view locale);

}  // namespace zelkora::report
