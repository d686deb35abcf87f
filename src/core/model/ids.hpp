// Identities and clock texts for new records.
#pragma once

#include <chrono>
#include <string>

namespace zelkora {

// A fresh random UUID version 4 in the canonical lower-case form (8-4-4-4-12 hex digits).
std::string newId();

// ISO 8601 in UTC with milliseconds and a trailing Z, e.g. 2024-05-01T08:30:00.000Z.
std::string formatTimestamp(std::chrono::system_clock::time_point t);
std::string nowTimestamp();

// The UTC calendar date as YYYY-MM-DD (never the local date).
std::string formatUtcDate(std::chrono::system_clock::time_point t);
std::string todayUtcDate();

// The current UTC time as YYYYMMDDTHHMMSSZ, for the names of files set aside.
std::string compactUtcStamp();

}  // namespace zelkora
