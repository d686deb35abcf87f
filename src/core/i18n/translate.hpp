// The two string catalogues and the lookup of a key for a locale.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace zelkora {

using StringCatalogue = std::map<std::string, std::string, std::less<>>;
using TranslateParams = std::map<std::string, std::variant<std::string, double>, std::less<>>;

const StringCatalogue& englishCatalogue();
const StringCatalogue& chineseCatalogue();
// The catalogue of a locale id, or nullptr for any other id.
const StringCatalogue* catalogueFor(std::string_view locale);

// The text of key for locale (any Chinese id reads the Chinese catalogue), falling back to en-US and
// then to the key itself.
std::string translate(std::string_view locale, std::string_view key);
// The same, with the placeholders {name} replaced from params in one pass.
std::string translate(std::string_view locale, std::string_view key, const TranslateParams& params);

// Whether a locale id asks for Chinese texts ("zh-CN", or the short "zh").
bool isChineseLocale(std::string_view locale);
// The locale id whose catalogue gives a locale's texts: "zh-CN" for any id asking for Chinese, else
// the id itself (English for any id without a catalogue).
std::string_view catalogueLocale(std::string_view locale);

}  // namespace zelkora
