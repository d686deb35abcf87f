// Pasted measured values: what is read and what is refused.
#include <gtest/gtest.h>

#include <string>

#include "core/model/records.hpp"
#include "core/simulation/measurements_text.hpp"

namespace zelkora {
namespace {

TEST(MeasurementsText, ReadsColumnsRowsAndDecimalCommas) {
    struct Case {
        std::string text;
        double first, last;
    } cases[] = {
        {"10.01\n10.02\r\n9.99\n10\n10.03\n9.98\n10.00\n10.01\n9.97\n10.02\n", 10.01, 10.02},
        {"1.5,1.6,1.7,1.8,1.9,2.0,2.1,2.2,2.3,2.4", 1.5, 2.4},
        {"1,5 1,6 1,7 1,8 1,9 2,0 2,1 2,2 2,3 2,4", 1.5, 2.4},
        {"1;2;3;4;5;6;7;8;9;10", 1, 10},
        {"1,2,3,4,5,6,7,8,9,10", 1, 10},
        {"  1\t2\t3\t4\t5\t6\t7\t8\t9\t-1e1  ", 1, -10},
    };
    for (const Case& c : cases) {
        const MeasurementsText m = parseMeasurements(c.text);
        ASSERT_EQ(m.error, MeasurementsError::None) << c.text;
        ASSERT_EQ(m.values.size(), 10u) << c.text;
        EXPECT_DOUBLE_EQ(m.values.front(), c.first);
        EXPECT_DOUBLE_EQ(m.values.back(), c.last);
    }
}

TEST(MeasurementsText, RefusesWithAReason) {
    EXPECT_EQ(parseMeasurements(" \n\t").error, MeasurementsError::Empty);
    EXPECT_EQ(parseMeasurements("1 2 3 4 5 6 7 8 9").error, MeasurementsError::TooFew);
    const MeasurementsText bad = parseMeasurements("1 2 3 x 5 6 7 8 9 10");
    EXPECT_EQ(bad.error, MeasurementsError::NotANumber);
    EXPECT_EQ(bad.badIndex, 4u);
    EXPECT_EQ(bad.badLine, 1u);
    EXPECT_EQ(bad.badText, "x");
    // The line is the one the entry stands on, counted in the text as pasted.
    const MeasurementsText onLine = parseMeasurements("1\n2\n\n3;4\n5 6\n7 8x 9\n10");
    EXPECT_EQ(onLine.error, MeasurementsError::NotANumber);
    EXPECT_EQ(onLine.badIndex, 8u);
    EXPECT_EQ(onLine.badLine, 6u);
    EXPECT_EQ(onLine.badText, "8x");
    EXPECT_EQ(parseMeasurements("1 2 3 4 5 6 7 8 9 inf").error, MeasurementsError::NotANumber);
    std::string many;
    for (std::size_t i = 0; i <= MAX_MEASUREMENTS; ++i) many += "1\n";
    EXPECT_EQ(parseMeasurements(many).error, MeasurementsError::TooMany);
    EXPECT_EQ(parseMeasurements(std::string(MAX_MEASUREMENTS_TEXT + 1, ' ')).error,
              MeasurementsError::TooLarge);
}

}  // namespace
}  // namespace zelkora
