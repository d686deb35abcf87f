// Build step: lists every formula of the help book as JSON for the typesetter
// (tools/typeset_formulas.js), read with the same Markdown reader the interface uses.
//
//   help_formulas OUT.json
//
// Each entry names its document, so that a TeX error can say where the formula stands.
#include <cstdio>
#include <fstream>

#include "core/help/help_topics.hpp"
#include "core/help/markdown.hpp"
#include "core/persistence/json_writer.hpp"

int main(int argc, char** argv) {
    using namespace zelkora;
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_formulas OUT.json\n");
        return 2;
    }
    // One formula a line, in the project's own JSON writer.
    std::string list = "[";
    bool first = true;
    for (const HelpTopic& topic : HELP_TOPICS) {
        for (const char* lang : {HELP_LANG_EN, HELP_LANG_ZH}) {
            const std::string doc = "assets/help/topics/" + std::string(topic.id) + "." + lang + ".md";
            const std::string_view text =
                lang == std::string_view(HELP_LANG_ZH) ? topic.content.zh : topic.content.en;
            if (text.empty()) {
                std::fprintf(stderr, "%s: the document is empty\n", doc.c_str());
                return 1;
            }
            const MdParseResult parsed = parseMarkdown(text);
            if (!parsed.ok()) {
                std::fprintf(stderr, "%s: %s\n", doc.c_str(), parsed.error.c_str());
                return 1;
            }
            for (const MdFormula& f : collectFormulas(parsed.root)) {
                list.append(first ? "\n" : ",\n");
                first = false;
                json::ObjectWriter entry(list);
                entry.text("key", mathFormulaKey(f.tex, f.display));
                entry.text("tex", f.tex);
                entry.member("display").append(f.display ? "true" : "false");
                entry.text("document", doc);
                entry.close();
            }
        }
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << list << "\n]\n";
    out.close();
    if (!out) {
        std::fprintf(stderr, "help_formulas: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
