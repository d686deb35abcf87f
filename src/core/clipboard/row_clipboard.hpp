// Chain rows as clipboard text: tab-separated with a head line, so that they paste into a
// spreadsheet, and rows read back from what a spreadsheet puts on the clipboard (tab-, comma- or
// semicolon-separated, quoted cells, either language's head line or none).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

// The columns, in the order rows are copied (and read when the text has no head line).
enum class ClipboardColumn {
    No,
    Type,
    Part,
    Description,
    Direction,
    Nominal,
    Tolerance,
    Cp,
    HoleNominal,
    HoleTolerance,
    HoleCp,
    ShaftPart,
    ShaftDescription,
    ShaftNominal,
    ShaftTolerance,
    ShaftCp,
    Alignment,
    Order,
    // Each part's distribution: its kind (the file's names), mean shift and measured values.
    Distribution,
    MeanShift,
    Measurements,
    HoleDistribution,
    HoleMeanShift,
    HoleMeasurements,
    ShaftDistribution,
    ShaftMeanShift,
    ShaftMeasurements,
};
inline constexpr std::size_t CLIPBOARD_COLUMN_COUNT = 27;

// The head-line name of a column in a locale (the English one for a locale without its own).
std::string clipboardColumnName(ClipboardColumn column, std::string_view locale);

// The rows as tab-separated lines under a head line in the locale's language, each line ended by
// "\n". A cell with a tab, a line break or a quote is quoted as spreadsheets do.
std::string formatClipboardRows(const std::vector<ChainRow>& rows, std::string_view locale);

// A cell that could not be read: it was left empty (a type or direction took its default).
struct PasteProblem {
    int line = 0;  // of the text, from 1 (a quoted cell may span lines: the line its row starts on)
    ClipboardColumn column = ClipboardColumn::No;
    friend bool operator==(const PasteProblem&, const PasteProblem&) = default;
};

struct PastedRows {
    std::vector<ChainRow> rows;  // without ids
    std::vector<PasteProblem> problems;
    std::vector<int> unknownColumnsOnLine;  // lines of head cells naming no column (ignored)
    bool tooManyRows = false;               // beyond MAX_PASTED_ROWS: nothing was read
    bool tooLarge = false;                  // beyond MAX_PASTED_BYTES: nothing was read
};

// The most a paste takes: rows, and bytes of text. The text is read a line at a time, so memory
// holds the rows read and one line.
inline constexpr std::size_t MAX_PASTED_ROWS = 100000;
inline constexpr std::size_t MAX_PASTED_BYTES = std::size_t{16} << 20;

// Reads rows from clipboard text. The first line is a head line when one of its cells names a
// column in either language; without one the cells are taken in the copied order. Blank lines are
// skipped. Numbers may carry a leading + or ±, and a decimal comma where it cannot be a thousands
// separator ("8,3", "0,125"; not "1,250"). Tolerance cells also read as the table's tolerance field
// reads typing (deviations, tolerance classes); alignments in the table's own words too. A fit
// without an alignment is centred, as a fit made in the table is.
PastedRows parseClipboardRows(std::string_view text);

}  // namespace zelkora
