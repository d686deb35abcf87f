#include "core/model/clock.hpp"

namespace zelkora {

std::chrono::system_clock::time_point wallClockNow() { return std::chrono::system_clock::now(); }

std::int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(wallClockNow().time_since_epoch()).count();
}

std::int64_t steadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace zelkora
