// Where the main window stood when it was last closed, kept in the local key/value store under a
// key of its own so that the remembered work ("zelkora-app") and the window never overwrite each
// other.
#pragma once

#include <optional>
#include <string>

namespace zelkora {

inline constexpr const char* WINDOW_PLACEMENT_KEY = "zelkora-window";

struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;  // of the normal (not maximised) window
    int height = 0;
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

// {"x":…,"y":…,"width":…,"height":…,"maximized":…}
std::string formatWindowPlacement(const WindowPlacement& placement);

// Nothing for text that is not such an object: whole numbers within ±1,000,000 (sizes above 0)
// and a boolean. A stored value may have been damaged or written by hand.
std::optional<WindowPlacement> parseWindowPlacement(const std::string& text);

}  // namespace zelkora
