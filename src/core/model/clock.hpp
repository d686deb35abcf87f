// The one place that reads the system's clocks. Everything that needs the time of day (file stamps,
// a new chain's date, the update cache's age, a report's export time) or the length of a pause (the
// typing step of undo) asks here; the store asks through its Env, which tests give a fixed clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace zelkora {

// The wall clock.
std::chrono::system_clock::time_point wallClockNow();
// The wall clock in milliseconds since 1970 UTC.
std::int64_t wallClockMs();
// A clock that never steps back, in milliseconds from an arbitrary start: for pauses only.
std::int64_t steadyClockMs();

}  // namespace zelkora
