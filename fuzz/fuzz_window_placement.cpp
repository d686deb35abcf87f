// Any text under "zelkora-window": read without a crash, and a placement that was read writes back
// to text that reads as the same placement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/persistence/window_placement.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto placement = zelkora::parseWindowPlacement(text);
    if (placement) {
        if (placement->width <= 0 || placement->height <= 0) std::abort();
        if (zelkora::parseWindowPlacement(zelkora::formatWindowPlacement(*placement)) != placement)
            std::abort();
    }
    return 0;
}
