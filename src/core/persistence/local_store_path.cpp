#include "core/persistence/local_store_path.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace zelkora {

namespace {

std::optional<std::filesystem::path> homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return std::filesystem::path(pw->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> localStorePath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        auto home = homeDirectory();
        if (!home) return std::nullopt;
        base = *home / ".local" / "share";
    }
    return base / "zelkora" / LOCAL_STORE_FILE_NAME;
}

}  // namespace zelkora
