/*
 * Turns the authors' build setting into a list of names and joins names into a list phrased for
 * the locale's catalogue.
 */
#include "ui/dialogs/about_facts.hpp"

#include "core/format/trim.hpp"
#include "core/i18n/translate.hpp"

namespace zelkora {

// Running while start <= size also reads the part after the last semicolon. For "A; ;B;" this
// gives A and B, and the blank and trailing parts are dropped. An empty setting gives no names.
std::vector<std::string> authorNames(std::string_view setting) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= setting.size()) {
        const size_t end = std::min(setting.find(';', start), setting.size());
        const std::string_view name = trimWhitespace(setting.substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

std::string joinAndList(const std::vector<std::string>& names, std::string_view locale) {
    const size_t n = names.size();
    if (n == 0) return {};
    if (n == 1) return names[0];
    // Two names take the pair separator. From three on, the last separator goes before the final
    // name: A, B, C becomes A + separator + B + last + C.
    if (n == 2) return names[0] + translate(locale, "list.pairSeparator") + names[1];
    const std::string separator = translate(locale, "list.separator");
    const std::string last = translate(locale, "list.lastSeparator");
    std::string out = names[0];
    for (size_t i = 1; i < n; ++i) out += (i == n - 1 ? last : separator) + names[i];
    return out;
}

}  // namespace zelkora
