// Measured values pasted as text: numbers separated by line breaks, blanks, tabs or semicolons
// (a spreadsheet column or row), with a decimal point or a decimal comma.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelkora {

enum class MeasurementsError { None, Empty, NotANumber, TooFew, TooMany, TooLarge };

inline constexpr std::size_t MAX_MEASUREMENTS_TEXT = 8 * 1024 * 1024;  // bytes

struct MeasurementsText {
    std::vector<double> values;
    MeasurementsError error = MeasurementsError::None;
    std::size_t badIndex = 0;  // NotANumber: the 1-based position of the first bad entry,
    std::size_t badLine = 0;   // the 1-based line it stands on,
    std::string badText;       // and the entry itself (at most 40 bytes of it)
};

// A comma is a separator where the entries also hold a decimal point or where nothing else
// separates them ("1.2,1.3" and "1,2,3"); a single comma inside an entry that is separated by
// blanks is a decimal comma ("1,25 1,30").
MeasurementsText parseMeasurements(std::string_view text);

// What a part's row and the reports say of its measured values: their count, mean and sample
// standard deviation (0 for fewer than two values; all 0 for none).
struct MeasurementsSummary {
    std::size_t count = 0;
    double mean = 0;
    double sd = 0;
};
MeasurementsSummary summarizeMeasurements(const std::vector<double>& values);

}  // namespace zelkora
