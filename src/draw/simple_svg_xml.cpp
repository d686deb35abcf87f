#include "draw/simple_svg_xml.hpp"

#include <charconv>

#include "core/format/char_codes.hpp"

namespace zelkora::simple_svg::xml {

bool decodeEntities(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    while (!in.empty()) {
        const std::size_t amp = in.find('&');
        if (amp == std::string_view::npos) {
            out.append(in);
            break;
        }
        out.append(in.substr(0, amp));
        in.remove_prefix(amp + 1);
        const std::size_t semi = in.find(';');
        if (semi == std::string_view::npos || semi == 0 || semi > 10) return false;
        const std::string_view name = in.substr(0, semi);
        in.remove_prefix(semi + 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name[0] == '#') {
            unsigned cp = 0;
            const bool hex = name.size() > 1 && name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            const auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            appendUtf8(out, cp);
        } else {
            return false;
        }
    }
    return true;
}

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

}  // namespace

// Skips the prolog: an optional byte order mark, XML declaration, comments and blanks.
bool Reader::prolog() {
    if (s_.substr(0, 3) == "\xEF\xBB\xBF") s_.remove_prefix(3);
    skipSpace();
    if (s_.substr(0, 5) == "<?xml") {
        const std::size_t end = s_.find("?>");
        if (end == std::string_view::npos) return false;
        s_.remove_prefix(end + 2);
    }
    return skipMisc();
}

// Comments and blanks between elements.
bool Reader::skipMisc() {
    for (;;) {
        skipSpace();
        if (s_.substr(0, 4) != "<!--") return true;
        const std::size_t end = s_.find("-->", 4);
        if (end == std::string_view::npos) return false;
        s_.remove_prefix(end + 3);
    }
}

// A start tag; selfClosing tells whether it was "<x/>".
bool Reader::startTag(std::string_view& name, std::vector<Attr>& attrs, bool& selfClosing) {
    attrs.clear();
    if (s_.size() < 2 || s_[0] != '<' || !isNameChar(s_[1]) || s_[1] == '-' || s_[1] == '.') return false;
    s_.remove_prefix(1);
    name = takeName();
    for (;;) {
        const bool spaced = !s_.empty() && isSpace(s_.front());
        skipSpace();
        if (s_.empty()) return false;
        if (s_.front() == '>') {
            s_.remove_prefix(1);
            selfClosing = false;
            return true;
        }
        if (s_.substr(0, 2) == "/>") {
            s_.remove_prefix(2);
            selfClosing = true;
            return true;
        }
        if (!spaced) return false;
        const std::string_view attrName = takeName();
        if (attrName.empty()) return false;
        skipSpace();
        if (s_.empty() || s_.front() != '=') return false;
        s_.remove_prefix(1);
        skipSpace();
        if (s_.empty() || (s_.front() != '"' && s_.front() != '\'')) return false;
        const char quote = s_.front();
        s_.remove_prefix(1);
        const std::size_t close = s_.find(quote);
        if (close == std::string_view::npos) return false;
        const std::string_view raw = s_.substr(0, close);
        if (raw.find('<') != std::string_view::npos) return false;
        s_.remove_prefix(close + 1);
        for (const Attr& a : attrs)
            if (a.name == attrName) return false;
        Attr attr{attrName, {}};
        if (!decodeEntities(raw, attr.value)) return false;
        attrs.push_back(std::move(attr));
    }
}

// Character data up to the next '<', decoded.
bool Reader::text(std::string& out) {
    const std::size_t lt = s_.find('<');
    const std::string_view raw = s_.substr(0, lt);
    if (raw.find("]]>") != std::string_view::npos) return false;
    s_.remove_prefix(raw.size());
    return decodeEntities(raw, out);
}

bool Reader::endTag(std::string_view name) {
    if (!atEndTag()) return false;
    s_.remove_prefix(2);
    if (takeName() != name) return false;
    skipSpace();
    if (s_.empty() || s_.front() != '>') return false;
    s_.remove_prefix(1);
    return true;
}

void Reader::skipSpace() {
    while (!s_.empty() && isSpace(s_.front())) s_.remove_prefix(1);
}

std::string_view Reader::takeName() {
    std::size_t n = 0;
    while (n < s_.size() && isNameChar(s_[n])) ++n;
    const std::string_view name = s_.substr(0, n);
    s_.remove_prefix(n);
    return name;
}

}  // namespace zelkora::simple_svg::xml
