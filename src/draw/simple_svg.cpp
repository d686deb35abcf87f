/*
 * Parses a small subset of SVG into a Document of drawable items and named patterns, refusing the
 * whole input (a null result) whenever it meets an element, attribute or value it does not read.
 * Refused pictures are the ones left to librsvg. Parser walks the markup depth first through
 * element, elementBody and children, handing each child a copy of its parent's Style with the
 * child's own presentation attributes layered on top. Patterns from defs are collected while
 * reading, and pattern references are turned into indexes only after the whole input has been
 * read. All tags share one attribute buffer, so each element's attributes must be used before the
 * next tag is read.
 */
#include "draw/simple_svg.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/format/char_codes.hpp"
#include "draw/simple_svg_document.hpp"
#include "draw/simple_svg_path.hpp"
#include "draw/simple_svg_xml.hpp"

namespace zelkora::simple_svg {

void DocumentDeleter::operator()(Document* d) const { delete d; }

namespace {

using xml::Attr;
using xml::isSpace;
using xml::Reader;
using xml::trim;

// ---------------------------------------------------------------------------------------------
// Small value readers. Each returns false for anything it does not understand.

bool parseNumber(std::string_view s, double& out) {
    s = trim(s);
    // Succeeds only if takeNumber consumes all of s, so trailing text such as "3x" fails.
    return takeNumber(s, out) && s.empty();
}

// A length in user units: a plain number or one with "px".
bool parseLength(std::string_view s, double& out) {
    s = trim(s);
    // The size test keeps a bare "px" from being stripped to nothing; "12px" becomes "12", while
    // "px" alone still fails in parseNumber.
    if (s.size() > 2 && s.substr(s.size() - 2) == "px") s.remove_suffix(2);
    return parseNumber(s, out);
}

bool parseNumberList(std::string_view s, std::vector<double>& out) {
    // Numbers may be split by whatever skipSeparators accepts; a blank string gives an empty list
    // and true, so callers check the count themselves.
    out.clear();
    s = trim(s);
    while (!s.empty()) {
        double v;
        if (!takeNumber(s, v)) return false;
        out.push_back(v);
        skipSeparators(s);
    }
    return true;
}

// rgb(r, g, b) or rgba(r, g, b, a) with channels 0–255 and alpha 0–1 (no percentages).
bool parseRgb(std::string_view s, Paint& out) {
    // The caller has already matched "rgb(" or "rgba(", so s[3] is either '(' or 'a'.
    const bool alpha = s[3] == 'a';
    s.remove_prefix(alpha ? 5 : 4);
    if (s.empty() || s.back() != ')') return false;
    s.remove_suffix(1);
    std::vector<double> v;
    if (!parseNumberList(s, v) || v.size() != (alpha ? 4u : 3u)) return false;
    // Only the three colour channels are range-checked; alpha is clamped instead, so
    // "rgb(255,128,0)" gives r 1, g about 0.502 and b 0.
    for (int i = 0; i < 3; ++i)
        if (v[i] < 0 || v[i] > 255) return false;
    out = Paint::of(Paint::Kind::Colour);
    out.r = v[0] / 255;
    out.g = v[1] / 255;
    out.b = v[2] / 255;
    out.a = alpha ? std::clamp(v[3], 0.0, 1.0) : 1.0;
    return true;
}

bool parsePaint(std::string_view s, Paint& out) {
    s = trim(s);
    if (s == "none") {
        out = Paint::of(Paint::Kind::None);
        return true;
    }
    // Requiring more than six characters rules out an empty "url(#)"; for "url(#hatch)" the ref
    // becomes "hatch".
    if (s.size() > 6 && s.substr(0, 5) == "url(#" && s.back() == ')') {
        out = Paint::of(Paint::Kind::Pattern);
        out.ref = std::string(s.substr(5, s.size() - 6));
        return !out.ref.empty();
    }
    if (s.substr(0, 4) == "rgb(" || s.substr(0, 5) == "rgba(") return parseRgb(s, out);
    // Only the #rgb and #rrggbb forms are read; names such as "red" and the #rgba forms are
    // refused.
    if (s.size() < 4 || s.front() != '#' || (s.size() != 4 && s.size() != 7)) return false;
    int digits[6];
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((digits[i - 1] = hexDigitValue(s[i])) < 0) return false;
    out = Paint::of(Paint::Kind::Colour);
    if (s.size() == 4) {
        // The short form repeats each digit: in #f80, red is 15*17/255 = 1 and green is 136/255,
        // about 0.533.
        out.r = digits[0] * 17 / 255.0;
        out.g = digits[1] * 17 / 255.0;
        out.b = digits[2] * 17 / 255.0;
    } else {
        out.r = (digits[0] * 16 + digits[1]) / 255.0;
        out.g = (digits[2] * 16 + digits[3]) / 255.0;
        out.b = (digits[4] * 16 + digits[5]) / 255.0;
    }
    return true;
}

bool parseOpacity(std::string_view s, double& out) {
    if (!parseNumber(s, out)) return false;
    // Out-of-range values are clamped, not refused: "1.5" gives 1.
    out = std::clamp(out, 0.0, 1.0);
    return true;
}

// Applied means the value was taken. NotPresentation means the name is not one handled here, so
// the element may know it. Unsupported means a known name with an unreadable value, which refuses
// the document.
enum class AttrResult { Applied, NotPresentation, Unsupported };

// One of the keywords, trimmed: its value goes to out.
template <typename T>
bool parseKeyword(std::string_view value, std::initializer_list<std::pair<std::string_view, T>> keywords,
                  T& out) {
    // The match is exact and case-sensitive after trimming.
    const std::string_view v = trim(value);
    for (const auto& [word, meaning] : keywords) {
        if (v != word) continue;
        out = meaning;
        return true;
    }
    return false;
}

// "none" or a list of lengths: an odd list repeats once, an all-zero one draws a solid line.
bool parseDash(std::string_view value, std::vector<double>& out) {
    if (trim(value) == "none") {
        out.clear();
        return true;
    }
    std::vector<double> dash;
    if (!parseNumberList(value, dash)) return false;
    double sum = 0;
    for (double d : dash) {
        if (d < 0) return false;
        sum += d;
    }
    // An all-zero list is cleared before the odd-length check, so "0 0 0" becomes solid rather
    // than doubled.
    if (sum <= 0) dash.clear();
    // An odd list is appended to itself once: "4 2 1" becomes "4 2 1 4 2 1".
    if (dash.size() % 2 == 1) dash.insert(dash.end(), dash.begin(), dash.end());
    out = std::move(dash);
    return true;
}

bool parseFontWeight(std::string_view value, int& out) {
    if (parseKeyword(value,
                     {std::pair{std::string_view("normal"), 400}, std::pair{std::string_view("bold"), 700}},
                     out))
        return true;
    double w;
    if (!parseNumber(trim(value), w) || w < 1 || w > 1000) return false;
    // Numeric weights are truncated: "550.7" gives 550.
    out = static_cast<int>(w);
    return true;
}

// The presentation attributes these pictures use; anything else is not a presentation attribute
// here, and the element decides whether it knows it.
AttrResult applyPresentation(Style& st, std::string_view name, std::string_view value) {
    using C = Style::Cap;
    using J = Style::Join;
    using A = Style::Anchor;
    using K = std::string_view;
    // A known attribute with a bad value refuses the picture rather than being skipped.
    const auto ok = [](bool b) { return b ? AttrResult::Applied : AttrResult::Unsupported; };
    if (name == "fill") return ok(parsePaint(value, st.fill));
    if (name == "stroke") return ok(parsePaint(value, st.stroke));
    if (name == "fill-opacity") return ok(parseOpacity(value, st.fillOpacity));
    if (name == "stroke-opacity") return ok(parseOpacity(value, st.strokeOpacity));
    // A negative width is refused after being stored; the document is dropped in that case anyway.
    if (name == "stroke-width") return ok(parseLength(value, st.strokeWidth) && st.strokeWidth >= 0);
    if (name == "stroke-dasharray") return ok(parseDash(value, st.dash));
    if (name == "stroke-linecap")
        return ok(parseKeyword(
            value, {std::pair{K("butt"), C::Butt}, {K("round"), C::Round}, {K("square"), C::Square}},
            st.cap));
    if (name == "stroke-linejoin")
        return ok(parseKeyword(
            value, {std::pair{K("miter"), J::Miter}, {K("round"), J::Round}, {K("bevel"), J::Bevel}},
            st.join));
    if (name == "font-family") {
        st.fontFamily = std::string(trim(value));
        // The list goes to Pango as it stands, as librsvg passes it; quoted names are left to
        // librsvg.
        return ok(!st.fontFamily.empty() && st.fontFamily.find_first_of("\"'") == std::string::npos);
    }
    // Sizes beyond any picture's are left to librsvg rather than handed to Pango.
    if (name == "font-size")
        return ok(parseLength(value, st.fontSize) && st.fontSize >= 0 && st.fontSize <= 4096);
    if (name == "font-weight") return ok(parseFontWeight(value, st.fontWeight));
    if (name == "text-anchor")
        return ok(parseKeyword(
            value, {std::pair{K("start"), A::Start}, {K("middle"), A::Middle}, {K("end"), A::End}},
            st.anchor));
    // Only "central" sets the flag; "auto" and "alphabetic" both clear it.
    if (name == "dominant-baseline")
        return ok(parseKeyword(value,
                               {std::pair{K("central"), true}, {K("auto"), false}, {K("alphabetic"), false}},
                               st.centralBaseline));
    // Lets the caller test its own attributes, such as geometry or path data.
    return AttrResult::NotPresentation;
}

// ---------------------------------------------------------------------------------------------
// Reading the SVG elements.

bool isIgnoredAttr(std::string_view name) {
    // Classes style nothing here: a document with a style sheet is not read.
    return name == "id" || name == "xmlns" || name.substr(0, 6) == "xmlns:" || name == "role" ||
           name == "aria-label" || name == "version" || name == "class";
}

// White space of SVG text without xml:space: line breaks go, tabs become spaces, runs of spaces
// collapse to one.
std::string collapseSpace(std::string_view in, bool& lastWasSpace) {
    // lastWasSpace is carried across calls, so a blank ending one span swallows a blank opening
    // the next: "a " followed by " b" gives "a " and "b". Line breaks are removed, not turned into
    // spaces, so "a\nb" gives "ab".
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if (c == '\n' || c == '\r') continue;
        if (c == '\t') c = ' ';
        if (c == ' ') {
            if (lastWasSpace) continue;
            lastWasSpace = true;
        } else {
            lastWasSpace = false;
        }
        out += c;
    }
    return out;
}

// The program's pictures use two; each used pattern costs a tile image when drawn.
constexpr std::size_t MAX_PATTERNS = 16;

// A one-shot reader. r_ moves forward only, attrs_ is refilled by each startTag, doc_ points into
// the document that run owns, and depth_ bounds recursion.
class Parser {
public:
    explicit Parser(std::string_view svg) : r_(svg) {}

    DocumentPtr run() {
        // The order of steps is prolog, the root tag and its attributes, the children, then
        // nothing but trailing comments or blanks, and finally reference resolution.
        if (!r_.prolog()) return nullptr;
        std::string_view name;
        bool selfClosing = false;
        if (!r_.startTag(name, attrs_, selfClosing) || name != "svg") return nullptr;
        auto doc = DocumentPtr(new Document);
        Style root;
        bool hasViewBox = false;
        for (const Attr& a : attrs_) {
            if (a.name == "viewBox") {
                std::vector<double> vb;
                // The viewBox must hold exactly four numbers with a positive size, such as "0 0
                // 100 50".
                if (!parseNumberList(a.value, vb) || vb.size() != 4 || vb[2] <= 0 || vb[3] <= 0)
                    return nullptr;
                doc->vbX = vb[0];
                doc->vbY = vb[1];
                doc->vbW = vb[2];
                doc->vbH = vb[3];
                hasViewBox = true;
            } else if (a.name == "width") {
                if (!parseLength(a.value, doc->width) || doc->width <= 0) return nullptr;
            } else if (a.name == "height") {
                if (!parseLength(a.value, doc->height) || doc->height <= 0) return nullptr;
            } else if (!isIgnoredAttr(a.name) &&
                       applyPresentation(root, a.name, a.value) != AttrResult::Applied) {
                return nullptr;
            }
        }
        // A viewBox is required because intrinsicSize and viewBoxSize fall back on it.
        if (!hasViewBox) return nullptr;
        // Set before the children are read so that defsChildren can append patterns to the
        // document.
        doc_ = doc.get();
        if (!selfClosing && !children(root, "svg", doc->items, Context::Top)) return nullptr;
        if (!r_.skipMisc() || !r_.atEnd()) return nullptr;
        // Resolved only after everything is read, so a pattern may be defined after the item that
        // uses it.
        for (Item& item : doc->items)
            if (!resolve(item)) return nullptr;
        // Pattern contents may not paint with patterns, which keeps patterns from nesting inside
        // one another.
        for (Pattern& p : doc->patterns)
            for (Item& item : p.items)
                if (!resolve(item) || item.style.fill.kind == Paint::Kind::Pattern ||
                    item.style.stroke.kind == Paint::Kind::Pattern)
                    return nullptr;
        return doc;
    }

private:
    // Where an element stands: texts and definitions only at the top, not inside a pattern.
    enum class Context { Top, Pattern };

    enum class Next { Child, End, Error };

    // Skips blank character data and comments up to the next child element (Child) or the
    // parent's end tag, which it consumes (End).
    Next nextChild(std::string_view parent) {
        for (;;) {
            std::string chars;
            // Non-blank character data between elements refuses the document, and so does input
            // ending before the parent's end tag.
            if (!r_.text(chars) || !trim(chars).empty() || r_.atEnd()) return Next::Error;
            if (r_.atComment()) {
                if (!r_.skipMisc()) return Next::Error;
                continue;
            }
            // endTag checks the closing name against parent, so mismatched nesting fails here.
            if (r_.atEndTag()) return r_.endTag(parent) ? Next::End : Next::Error;
            return Next::Child;
        }
    }

    // A geometry attribute name paired with the field its parsed length goes into.
    struct LengthAttr {
        std::string_view name;
        double* slot;
    };

    // The current element's attributes: presentation ones into st, the listed lengths into their
    // slots, path data into path when one is given. Anything else: the element is not read.
    bool readAttributes(Style& st, std::initializer_list<LengthAttr> lengths,
                        std::vector<PathOp>* path = nullptr) {
        // Precedence runs ignored, then presentation, then path data, then listed lengths; a name
        // none of these accepts refuses the element.
        for (const Attr& a : attrs_) {
            if (isIgnoredAttr(a.name)) continue;
            const AttrResult pr = applyPresentation(st, a.name, a.value);
            if (pr == AttrResult::Applied) continue;
            if (pr == AttrResult::Unsupported) return false;
            if (path && a.name == "d") {
                if (!parsePathData(a.value, *path)) return false;
                continue;
            }
            const auto it = std::find_if(lengths.begin(), lengths.end(),
                                         [&](const LengthAttr& l) { return l.name == a.name; });
            if (it == lengths.end() || !parseLength(a.value, *it->slot)) return false;
        }
        return true;
    }

    bool resolvePaint(Paint& p) {
        if (p.kind != Paint::Kind::Pattern) return true;
        // A linear search by id. The stored index stays valid because doc_->patterns is complete
        // by the time resolution runs.
        for (std::size_t i = 0; i < doc_->patterns.size(); ++i)
            if (doc_->patterns[i].id == p.ref) {
                p.pattern = static_cast<int>(i);
                return true;
            }
        // A reference to an unknown id refuses the document.
        return false;
    }

    bool resolve(Item& item) {
        if (!resolvePaint(item.style.fill) || !resolvePaint(item.style.stroke)) return false;
        // Each span holds its own copy of the style, so every span is resolved as well.
        for (Span& s : item.spans)
            if (!resolvePaint(s.style.fill) || !resolvePaint(s.style.stroke)) return false;
        return true;
    }

    // The children of an element up to its end tag.
    bool children(const Style& style, std::string_view parent, std::vector<Item>& out, Context ctx) {
        for (;;) {
            const Next next = nextChild(parent);
            // End means a clean close; Error makes the whole parse fail.
            if (next != Next::Child) return next == Next::End;
            if (!element(style, out, ctx)) return false;
        }
    }

    bool element(const Style& parentStyle, std::vector<Item>& out, Context ctx) {
        std::string_view name;
        bool selfClosing = false;
        if (!r_.startTag(name, attrs_, selfClosing)) return false;
        // Counts nesting across recursive element calls; anything deeper than 64 levels is
        // refused, which bounds stack use.
        if (++depth_ > 64) return false;
        // elementBody reads attrs_ before any nested startTag refills the buffer.
        const bool done = elementBody(parentStyle, name, selfClosing, out, ctx);
        --depth_;
        return done;
    }

    bool elementBody(const Style& parentStyle, std::string_view name, bool selfClosing,
                     std::vector<Item>& out, Context ctx) {
        if (name == "defs") {
            // Definitions are allowed at the top and inside groups outside patterns, never inside
            // a pattern.
            if (ctx != Context::Top) return false;
            Style st = parentStyle;
            if (!readAttributes(st, {})) return false;
            return selfClosing || defsChildren(st);
        }
        if (name == "g") {
            // A group accepts only presentation and ignored attributes; it has no transform and
            // only passes its style down.
            Style st = parentStyle;
            if (!readAttributes(st, {})) return false;
            return selfClosing || children(st, "g", out, ctx);
        }
        if (name == "text") {
            if (ctx != Context::Top) return false;
            return text(parentStyle, selfClosing, out);
        }
        // Value-initialisation zeroes v, so any coordinate left out reads as 0.
        Item item{};
        item.style = parentStyle;
        double* v = item.v;
        bool read = false;
        if (name == "line") {
            item.kind = Item::Kind::Line;
            read = readAttributes(item.style, {{"x1", &v[0]}, {"y1", &v[1]}, {"x2", &v[2]}, {"y2", &v[3]}});
        } else if (name == "rect") {
            item.kind = Item::Kind::Rect;
            // -1 keeps a missing radius apart from an explicit rx="0".
            v[4] = v[5] = -1;  // radii not given
            read = readAttributes(item.style, {{"x", &v[0]},
                                               {"y", &v[1]},
                                               {"width", &v[2]},
                                               {"height", &v[3]},
                                               {"rx", &v[4]},
                                               {"ry", &v[5]}});
        } else if (name == "circle") {
            item.kind = Item::Kind::Circle;
            read = readAttributes(item.style, {{"cx", &v[0]}, {"cy", &v[1]}, {"r", &v[2]}});
        } else if (name == "path") {
            item.kind = Item::Kind::Path;
            // A path needs non-empty data; without a d attribute it is refused.
            read = readAttributes(item.style, {}, &item.path) && !item.path.empty();
        }
        // Shapes have no children.
        if (!read || (!selfClosing && nextChild(name) != Next::End)) return false;
        out.push_back(std::move(item));
        return true;
    }

    // Only pattern elements may appear here. Each needs an id that is not yet used, userSpaceOnUse
    // units and a positive size, and at most MAX_PATTERNS are kept.
    bool defsChildren(const Style& style) {
        for (;;) {
            const Next next = nextChild("defs");
            if (next != Next::Child) return next == Next::End;
            std::string_view name;
            bool selfClosing = false;
            if (!r_.startTag(name, attrs_, selfClosing) || name != "pattern") return false;
            Pattern p;
            Style st = style;
            bool userSpace = false;
            for (const Attr& a : attrs_) {
                // The id is taken here because this test comes before isIgnoredAttr, which would
                // otherwise skip it.
                if (a.name == "id")
                    p.id = a.value;
                else if (a.name == "x") {
                    if (!parseLength(a.value, p.x)) return false;
                } else if (a.name == "y") {
                    if (!parseLength(a.value, p.y)) return false;
                } else if (a.name == "width") {
                    if (!parseLength(a.value, p.width)) return false;
                } else if (a.name == "height") {
                    if (!parseLength(a.value, p.height)) return false;
                } else if (a.name == "patternUnits")
                    userSpace = trim(a.value) == "userSpaceOnUse";
                else if (a.name == "patternTransform") {
                    // Only a rotation is accepted as the pattern's transform.
                    if (!parseRotate(a.value, p.angle)) return false;
                } else if (isIgnoredAttr(a.name))
                    continue;
                else if (applyPresentation(st, a.name, a.value) != AttrResult::Applied)
                    return false;
            }
            if (p.id.empty() || !userSpace || p.width <= 0 || p.height <= 0 ||
                doc_->patterns.size() >= MAX_PATTERNS)
                return false;
            for (const Pattern& other : doc_->patterns)
                if (other.id == p.id) return false;
            // Pattern content inherits from the pattern's own ancestors, not from where it is used.
            if (!selfClosing && !children(st, "pattern", p.items, Context::Pattern)) return false;
            doc_->patterns.push_back(std::move(p));
        }
    }

    static bool parseRotate(std::string_view s, double& angle) {
        s = trim(s);
        // The prefix test comes first, so back() is never called on an empty string; "rotate(30)"
        // yields "30", while "rotate()" or "rotate(30 5 5)" fail in parseNumber.
        if (s.substr(0, 7) != "rotate(" || s.back() != ')') return false;
        return parseNumber(s.substr(7, s.size() - 8), angle);
    }

    // Builds one Text item whose spans are, in order, runs of direct character data and tspans,
    // each with its own copy of the style.
    bool text(const Style& parentStyle, bool selfClosing, std::vector<Item>& out) {
        Item item{};
        item.kind = Item::Kind::Text;
        item.style = parentStyle;
        if (!readAttributes(item.style, {{"x", &item.v[0]}, {"y", &item.v[1]}})) return false;
        if (selfClosing) return true;
        // Starting as if after a blank drops leading blanks.
        bool lastWasSpace = true;  // drops leading blanks
        for (;;) {
            std::string chars;
            // Input that ends inside the text element refuses the document.
            if (!r_.text(chars) || r_.atEnd()) return false;
            if (!chars.empty()) {
                Span span;
                span.style = item.style;
                span.text = collapseSpace(chars, lastWasSpace);
                if (!span.text.empty()) item.spans.push_back(std::move(span));
            }
            if (r_.atComment()) {
                if (!r_.skipMisc()) return false;
                continue;
            }
            if (r_.atEndTag()) {
                if (!r_.endTag("text")) return false;
                break;
            }
            std::string_view name;
            bool tspanSelfClosing = false;
            // Only tspan elements may appear inside text.
            if (!r_.startTag(name, attrs_, tspanSelfClosing) || name != "tspan") return false;
            Span span;
            span.style = item.style;
            // A tspan takes relative shifts only; x and y on it are refused.
            if (!readAttributes(span.style, {{"dx", &span.dx}, {"dy", &span.dy}})) return false;
            // A tspan may not change the anchor or baseline that apply to the whole text.
            if (span.style.anchor != item.style.anchor ||
                span.style.centralBaseline != item.style.centralBaseline)
                return false;
            if (!tspanSelfClosing) {
                std::string inner;
                // The end tag must follow the tspan's text directly, so nothing nests inside a
                // tspan.
                if (!r_.text(inner) || !r_.endTag("tspan")) return false;
                span.text = collapseSpace(inner, lastWasSpace);
            }
            // A tspan's shifts apply even when it has no text; keep it to carry them.
            item.spans.push_back(std::move(span));
        }
        // Trailing blank of the whole text goes.
        for (auto it = item.spans.rbegin(); it != item.spans.rend(); ++it) {
            if (it->text.empty()) continue;
            if (it->text.back() == ' ') it->text.pop_back();
            break;
        }
        for (const Span& s : item.spans)
            if (s.style.fontFamily.empty() || s.style.fontSize < 0) return false;  // defaults are librsvg's
        // A text with no spans, such as a self-closing or blank one, is dropped without error.
        if (!item.spans.empty()) out.push_back(std::move(item));
        return true;
    }

    Reader r_;
    std::vector<Attr> attrs_;
    Document* doc_ = nullptr;
    int depth_ = 0;
};

}  // namespace

// A fresh Parser for each call; any refusal gives a null result.
DocumentPtr parse(std::string_view svg) { return Parser(svg).run(); }

void intrinsicSize(const Document& doc, double& width, double& height) {
    // The width and height attributes are used only when both are positive; with just one of them
    // given, both dimensions come from the viewBox.
    if (doc.width > 0 && doc.height > 0) {
        width = doc.width;
        height = doc.height;
    } else {
        viewBoxSize(doc, width, height);
    }
}

void viewBoxSize(const Document& doc, double& width, double& height) {
    // Only the viewBox size counts; its origin has no effect here.
    width = doc.vbW;
    height = doc.vbH;
}

}  // namespace zelkora::simple_svg
