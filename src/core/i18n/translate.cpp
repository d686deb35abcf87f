// Lookup of a catalogue text and the one-pass substitution of its {name} placeholders.
#include "core/i18n/translate.hpp"

#include "core/format/number_format.hpp"

namespace zelkora {

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string textOf(const std::variant<std::string, double>& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return formatShortest(std::get<double>(value));
}

// The catalogue text, or the key itself when no catalogue knows it. A short "zh" reads the Chinese
// catalogue as "zh-CN" does.
std::string_view lookup(std::string_view locale, std::string_view key) {
    if (const StringCatalogue* catalogue = catalogueFor(catalogueLocale(locale))) {
        if (auto it = catalogue->find(key); it != catalogue->end()) return it->second;
    }
    const StringCatalogue& english = englishCatalogue();
    if (auto it = english.find(key); it != english.end()) return it->second;
    return key;
}

}  // namespace

const StringCatalogue* catalogueFor(std::string_view locale) {
    if (locale == "en-US") return &englishCatalogue();
    if (locale == "zh-CN") return &chineseCatalogue();
    return nullptr;
}

bool isChineseLocale(std::string_view locale) { return locale == "zh-CN" || locale == "zh"; }

std::string_view catalogueLocale(std::string_view locale) {
    return isChineseLocale(locale) ? "zh-CN" : locale;
}

std::string translate(std::string_view locale, std::string_view key) {
    return std::string(lookup(locale, key));
}

std::string translate(std::string_view locale, std::string_view key, const TranslateParams& params) {
    const std::string_view text = lookup(locale, key);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '{') {
            out += text[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && isNameChar(text[end])) ++end;
        // Only {name} with a non-empty name counts; "{}", "{ x}" and an unclosed "{" stay as they are,
        // and scanning resumes just after the brace so a placeholder right behind it is still found.
        if (end == i + 1 || end == text.size() || text[end] != '}') {
            out += text[i++];
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        if (auto it = params.find(name); it != params.end()) {
            out += textOf(it->second);
        } else {
            out.append(text.substr(i, end + 1 - i));
        }
        i = end + 1;
    }
    return out;
}

}  // namespace zelkora
