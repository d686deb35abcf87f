/*
 * Reads pasted measured values into numbers and sums up a list of them. parseMeasurements first
 * cuts the text into entries at blanks, tabs, line breaks and semicolons, then splits each entry
 * at commas or reads its one comma as a decimal comma. It stops at the first bad entry and returns
 * the error with its place, and it never returns partial values on such an error.
 * summarizeMeasurements works on the values list alone, using one pass for the mean and a second
 * pass for the deviations from it.
 */
#include "core/simulation/measurements_text.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/format/number_format.hpp"
#include "core/model/records.hpp"

namespace zelkora {

namespace {

bool isSpace(char c) {
    // The semicolon counts as a blank here, so "1;2" gives two entries just as "1 2" does.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == '\f' || c == '\v';
}

}  // namespace

MeasurementsText parseMeasurements(std::string_view text) {
    MeasurementsText r;
    // The size is checked before any scanning, so text over the cap is never split into entries.
    if (text.size() > MAX_MEASUREMENTS_TEXT) {
        r.error = MeasurementsError::TooLarge;
        return r;
    }
    // Entries between blanks; then each entry split at commas unless it is one decimal-comma number.
    bool blankSeparated = false, hasPoint = false;
    std::vector<std::string_view> entries;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && isSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        if (i > start) entries.push_back(text.substr(start, i - start));
    }
    // Both flags look at the whole text, so one point anywhere, as in "1,5 2.5", turns every comma
    // into a separator.
    blankSeparated = entries.size() > 1;
    hasPoint = text.find('.') != std::string_view::npos;
    std::string number;
    for (std::string_view entry : entries) {
        const std::size_t commas = static_cast<std::size_t>(std::count(entry.begin(), entry.end(), ','));
        // For example, "1,25 1,30" gives two entries with no point and one comma each, so it reads
        // as 1.25 and 1.30; "1,2,3" is a single entry, so it reads as 1, 2 and 3.
        const bool decimalComma = blankSeparated && !hasPoint && commas == 1;
        std::size_t from = 0;
        // The condition uses <= so that a number ending exactly at the entry's end is still read;
        // from then passes size and the loop ends.
        while (from <= entry.size()) {
            std::size_t to = decimalComma ? std::string_view::npos : entry.find(',', from);
            if (to == std::string_view::npos) to = entry.size();
            number.assign(entry.substr(from, to - from));
            from = to + 1;
            if (number.empty()) {
                // A piece that is empty only because the entry's end was reached ends the entry
                // instead of being skipped.
                if (to == entry.size()) break;
                continue;  // "1,,2" or a trailing comma: nothing between
            }
            if (decimalComma) number[number.find(',')] = '.';
            // The cap is checked before the value is read, so at most MAX_MEASUREMENTS values are
            // ever kept.
            if (r.values.size() >= MAX_MEASUREMENTS) {
                r.error = MeasurementsError::TooMany;
                r.values.clear();
                return r;
            }
            const auto v = readNumber(number);
            if (!v || !std::isfinite(*v)) {
                r.error = MeasurementsError::NotANumber;
                // The position counts the good values read so far, so the first bad number in the
                // text is at 1.
                r.badIndex = r.values.size() + 1;
                const auto at = static_cast<std::size_t>(entry.data() - text.data());
                // The line is 1 plus the number of newlines before the entry's first byte, which
                // is found from its offset in the text.
                r.badLine = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
                r.badText.assign(number.substr(0, 40));
                r.values.clear();
                return r;
            }
            r.values.push_back(*v);
        }
    }
    if (r.values.empty()) {
        r.error = MeasurementsError::Empty;
    } else if (r.values.size() < MIN_MEASUREMENTS) {
        r.error = MeasurementsError::TooFew;
    }
    return r;
}

MeasurementsSummary summarizeMeasurements(const std::vector<double>& values) {
    MeasurementsSummary s;
    s.count = values.size();
    if (values.empty()) return s;
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (const double x : values) sum += x;
    s.mean = sum / n;
    double squares = 0;
    // The squares are taken about the mean already found, not as sum of x² less n·mean², which
    // avoids cancellation when the values sit far from zero.
    for (const double x : values) squares += (x - s.mean) * (x - s.mean);
    s.sd = values.size() > 1 ? std::sqrt(squares / (n - 1)) : 0.0;
    return s;
}

}  // namespace zelkora
