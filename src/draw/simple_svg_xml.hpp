// The XML underneath the SVG the program writes: well-formed documents without a DOCTYPE, CDATA or
// processing instructions beyond the XML declaration; the five predefined entities and character
// references. Anything else makes the reader fail, and the caller hands the document to librsvg.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelkora::simple_svg::xml {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text without XML white space around it.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

struct Attr {
    std::string_view name;
    std::string value;
};

// Replaces the entity and character references of in; false for any other '&'.
bool decodeEntities(std::string_view in, std::string& out);

// Reads one document front to back; every call returns false for what is not well formed.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Skips the prolog: an optional byte order mark, XML declaration, comments and blanks.
    bool prolog();
    // Comments and blanks between elements.
    bool skipMisc();
    // A start tag; selfClosing tells whether it was "<x/>".
    bool startTag(std::string_view& name, std::vector<Attr>& attrs, bool& selfClosing);
    // Character data up to the next '<', decoded.
    bool text(std::string& out);
    bool atEndTag() const { return s_.substr(0, 2) == "</"; }
    bool atComment() const { return s_.substr(0, 4) == "<!--"; }
    bool atEnd() const { return s_.empty(); }
    bool endTag(std::string_view name);

private:
    void skipSpace();
    std::string_view takeName();

    std::string_view s_;
};

}  // namespace zelkora::simple_svg::xml
