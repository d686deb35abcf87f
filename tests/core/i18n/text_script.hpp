// Which language's script a text shown to a user holds, for the checks that no text of one
// language reaches a user of the other.
#pragma once

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace zelkora::test {

// The code points of a UTF-8 text.
inline std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

inline bool isHan(char32_t c) { return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF); }
// A Han character, or Chinese punctuation or a full-width form.
inline bool isChineseOnly(char32_t c) {
    return isHan(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

inline bool holdsHan(const std::string& text) {
    const auto points = codePoints(text);
    return std::any_of(points.begin(), points.end(), isHan);
}
inline bool holdsChinese(const std::string& text) {
    const auto points = codePoints(text);
    return std::any_of(points.begin(), points.end(), isChineseOnly);
}

// Three English words in a row ("No such file"): more than a name, a unit or an abbreviation.
inline bool holdsEnglishSentence(const std::string& text) {
    static const std::regex words("[A-Za-z]+[ ,']+[A-Za-z]+[ ,']+[A-Za-z]+");
    return std::regex_search(text, words);
}

}  // namespace zelkora::test
