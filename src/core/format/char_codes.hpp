// Character-level helpers shared by the text readers (the project file's JSON, the pictures' SVG).
#pragma once

#include <string>

namespace zelkora {

// The value of a hexadecimal digit, or -1 for any other character.
int hexDigitValue(char c);

// Appends the UTF-8 form of a code point (at most U+10FFFF; the caller rejects surrogates).
void appendUtf8(std::string& out, unsigned codePoint);

}  // namespace zelkora
