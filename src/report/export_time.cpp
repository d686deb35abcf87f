#include <cstdio>
#include <ctime>

#include "core/i18n/translate.hpp"
#include "core/model/clock.hpp"
#include "report/chain_report.hpp"

namespace zelkora::report {

std::string formatExportedAt(std::string_view locale, std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    char buf[64];
    if (isChineseLocale(locale)) {
        std::snprintf(buf, sizeof buf, "%d/%d/%d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                      t.tm_hour, t.tm_min, t.tm_sec);
    } else {
        const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
        std::snprintf(buf, sizeof buf, "%d/%d/%d, %d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                      hour12, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
    }
    return buf;
}

std::string formatExportedAtNow(std::string_view locale) {
    return formatExportedAt(locale, std::chrono::system_clock::to_time_t(wallClockNow()));
}

}  // namespace zelkora::report
