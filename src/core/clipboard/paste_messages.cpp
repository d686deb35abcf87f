#include "core/clipboard/paste_messages.hpp"

#include <map>
#include <vector>

#include "core/i18n/translate.hpp"

namespace zelkora {

PasteRefusal pasteRefusalOf(const PastedRows& pasted) {
    if (pasted.tooLarge) return PasteRefusal::TooLarge;
    if (pasted.tooManyRows) return PasteRefusal::TooManyRows;
    if (pasted.rows.empty()) return PasteRefusal::NoRows;
    return PasteRefusal::None;
}

std::string pasteRefusalMessage(const std::string& locale, PasteRefusal refusal) {
    switch (refusal) {
        case PasteRefusal::TooLarge:
            return translate(locale, "paste.tooLarge",
                             {{"limit", static_cast<double>(MAX_PASTED_BYTES >> 20)}});
        case PasteRefusal::TooManyRows:
            return translate(locale, "paste.tooMany", {{"limit", static_cast<double>(MAX_PASTED_ROWS)}});
        case PasteRefusal::NoRows:
            return translate(locale, "paste.nothing");
        case PasteRefusal::None:
            break;
    }
    return {};
}

std::string pasteProblemsMessage(const std::string& locale, const PastedRows& pasted,
                                 std::size_t unreadable) {
    std::map<int, std::vector<std::string>> byLine;
    for (const PasteProblem& p : pasted.problems)
        byLine[p.line].push_back(clipboardColumnName(p.column, locale));
    std::string cells;
    const std::string separator = translate(locale, "paste.problemSeparator");
    for (const auto& [line, columns] : byLine) {
        std::string names;
        for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
        if (!cells.empty()) cells += separator;
        cells += translate(locale, "paste.line", {{"line", static_cast<double>(line)}, {"columns", names}});
    }
    std::string text;
    const auto paragraph = [&text](const std::string& more) { text += (text.empty() ? "" : "\n\n") + more; };
    if (!byLine.empty())
        paragraph(translate(locale, "paste.problems",
                            {{"count", static_cast<double>(pasted.rows.size())}, {"cells", cells}}));
    if (!pasted.unknownColumnsOnLine.empty()) paragraph(translate(locale, "paste.unknownColumns"));
    if (unreadable > 0)
        paragraph(translate(locale, "paste.notUtf8", {{"count", static_cast<double>(unreadable)}}));
    return text;
}

}  // namespace zelkora
