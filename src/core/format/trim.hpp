// Trimming as the typed texts need it: ASCII blanks plus the Unicode spaces, line separators and
// the byte order mark, in UTF-8.
#pragma once

#include <string_view>

namespace zelkora {

std::string_view trimWhitespace(std::string_view text);

}  // namespace zelkora
