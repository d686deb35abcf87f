// Where the local key/value store lives for this user.
#pragma once

#include <filesystem>
#include <optional>

namespace zelkora {

inline constexpr const char* LOCAL_STORE_FILE_NAME = "local-store.sqlite3";

// $XDG_DATA_HOME/zelkora/local-store.sqlite3, or ~/.local/share/zelkora/local-store.sqlite3 when
// the variable is unset, empty or not absolute (as the XDG rules say). Nothing when neither the
// variable nor a home directory is known.
std::optional<std::filesystem::path> localStorePath();

}  // namespace zelkora
