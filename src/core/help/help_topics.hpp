// The help book's topics: their fixed list, the help language and the lookup of a topic.
//
// The help follows the operating system's preferred interface language, not the application's
// locale: an engineer who runs the interface in Chinese on an English system reads English help.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkora {

inline constexpr const char* HELP_LANG_EN = "en";
inline constexpr const char* HELP_LANG_ZH = "zh";

// A document in both help languages.
struct HelpText {
    std::string_view zh;
    std::string_view en;
};

struct HelpTopic {
    std::string_view id;
    std::string_view icon;  // lucide icon name, drawn from /icons/<icon>.svg
    HelpText content;       // the Markdown documents; the title and its line are catalogue texts
};

// The five topics, in the order the topic list shows them.
extern const std::array<HelpTopic, 6> HELP_TOPICS;

// A topic with its texts in one language.
struct LocalizedHelpTopic {
    std::string id;
    std::string icon;
    std::string title;
    std::string description;
    std::string_view content;
};

// "zh" or "en" for a language tag such as "zh-TW", "en-US" or "fr-FR"; a missing or empty tag is "en".
std::string detectHelpLanguage(std::string_view tag);

// The topics in order with the texts of the language (the catalogue's help.topic.<id>.title and
// .description); a document empty in it falls back to English.
std::vector<LocalizedHelpTopic> localizeHelpTopics(std::string_view lang);
std::vector<LocalizedHelpTopic> localizeHelpTopics(std::span<const HelpTopic> topics, std::string_view lang);

// The localised topic with this id, or the first topic when no topic has it.
LocalizedHelpTopic findHelpTopic(std::string_view id, std::string_view lang);

// The heading block of the topic list ("Help Docs" and its line) in the language.
std::string helpHeading(std::string_view lang);
std::string helpSubheading(std::string_view lang);

}  // namespace zelkora
