// The product facts that the About dialog shows. The download page is a build setting
// (core/update/product_info.hpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/update/product_info.hpp"
#ifndef ZELKORA_AUTHORS
#define ZELKORA_AUTHORS "Zelkora contributors"
#endif

namespace zelkora {

inline constexpr const char* ABOUT_PRODUCT_NAME = "Zelkora Calculator";
inline constexpr const char* ABOUT_VERSION = CURRENT_VERSION;
inline constexpr const char* ABOUT_BUILD_DATE = "2026-06-26";
inline constexpr const char* DOWNLOAD_PAGE_URL = ZELKORA_DOWNLOAD_PAGE;

// The authors' names of the build setting: separated by semicolons, blanks around a name and
// empty names dropped.
std::vector<std::string> authorNames(std::string_view setting = ZELKORA_AUTHORS);

// Names joined as an "and" list with the separators of the language's catalogue ("A, B, and C" in
// English).
std::string joinAndList(const std::vector<std::string>& names, std::string_view locale);

}  // namespace zelkora
