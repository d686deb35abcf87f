#include "core/persistence/json_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "core/format/char_codes.hpp"

namespace zelkora::json {

namespace {

// A valid number literal that a double cannot hold: ±infinity when too large, ±0 when too small.
double outOfRange(const char* first, const char* last) {
    const bool negative = *first == '-';
    long long intDigits = 0;  // significant digits before the point
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    bool inFraction = false;
    const char* p = negative ? first + 1 : first;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            inFraction = true;
            continue;
        }
        if (!inFraction) {
            if (seenNonZero || *p != '0') {
                seenNonZero = true;
                ++intDigits;
            }
        } else if (!seenNonZero) {
            if (*p == '0') {
                ++leadingFractionZeros;
            } else {
                seenNonZero = true;
            }
        }
    }
    long long exponent = 0;
    if (p < last) {
        ++p;
        bool expNegative = false;
        if (*p == '+' || *p == '-') expNegative = *p++ == '-';
        for (; p < last; ++p) {
            exponent = exponent * 10 + (*p - '0');
            if (exponent > 1000000000LL) exponent = 1000000000LL;
        }
        if (expNegative) exponent = -exponent;
    }
    const long long magnitude = (intDigits > 0 ? intDigits : -leadingFractionZeros) + exponent;
    const double v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -v : v;
}

}  // namespace

double decimalValue(std::string_view literal) {
    const char* first = literal.data();
    const char* last = literal.data() + literal.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto r = std::from_chars(first, last, value);
    if (r.ec == std::errc::result_out_of_range) return outOfRange(first, last);
    return value;
}

std::optional<Value> Value::find(std::string_view key) const {
    const auto& n = doc_->nodes_[index_];
    if (n.type() != Type::Object) return std::nullopt;
    const std::string_view all(doc_->strings_);
    for (std::uint32_t i = n.count(); i-- > 0;) {
        const auto& m = doc_->members_[n.first + i];
        if (m.keyLength == key.size() && all.substr(m.keyOffset, m.keyLength) == key)
            return Value(doc_, m.value);
    }
    return std::nullopt;
}

class Parser {
public:
    Parser(std::string_view text, const ParseOptions& options)
        : text_(text), options_(options), storing_(options.build) {}

    ParseResult run() {
        ParseResult result;
        if (text_.size() > MAX_TEXT_BYTES) {
            result.error = "JSON document is too large";
            result.kind = ErrorKind::TooLarge;
            return result;
        }
        if (storing_ && !options_.keep) {
            doc_.strings_.reserve(text_.size() / 2);
            doc_.nodes_.reserve(text_.size() / 16 + 1);
        }
        skipSpace();
        if (visitValue(Place{0, nullptr}) && parseValue(0)) {
            skipSpace();
            if (pos_ != text_.size())
                fail(
                    "unexpected text after the end of the document",
                    peek() >= 0x80 && utf8SequenceLength() == 0 ? ErrorKind::InvalidUtf8 : ErrorKind::Syntax);
        }
        if (!error_.empty()) {
            result.error = std::move(error_);
            result.kind = errorKind_;
            result.line = errorLine_;
            result.column = errorColumn_;
            return result;
        }
        if (options_.build) result.document = std::move(doc_);
        return result;
    }

private:
    using Node = Document::Node;
    using Member = Document::Member;

    bool atEnd() const { return pos_ >= text_.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(text_[pos_]); }

    void skipSpace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
            ++pos_;
        }
    }

    // Records the first error with its line and column (1-based, columns counted in bytes).
    bool fail(std::string_view what, ErrorKind kind = ErrorKind::Syntax) {
        if (!error_.empty()) return false;
        std::size_t line = 1;
        std::size_t lineStart = 0;
        const std::size_t end = pos_ < text_.size() ? pos_ : text_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        errorKind_ = kind;
        errorLine_ = line;
        errorColumn_ = end - lineStart + 1;
        error_ = "JSON syntax error at line " + std::to_string(line) + ", column " +
                 std::to_string(errorColumn_) + ": " + std::string(what);
        return false;
    }

    bool unexpected() {
        if (atEnd()) return fail("unexpected end of input");
        const unsigned char c = peek();
        if (c >= 0x20 && c < 0x7f)
            return fail(std::string("unexpected character '") + static_cast<char>(c) + "'");
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", c);
        // A byte that starts no UTF-8 character means the text is not UTF-8 at all.
        return fail(std::string("unexpected byte ") + buf,
                    c >= 0x80 && utf8SequenceLength() == 0 ? ErrorKind::InvalidUtf8 : ErrorKind::Syntax);
    }

    std::uint32_t addNode(Type type) {
        if (!storing_) return 0;
        doc_.nodes_.push_back(Node{0, static_cast<std::uint32_t>(type)});
        return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
    }

    // The type of the value that starts here; nothing when no value can start here (the parse
    // then reports the error).
    std::optional<Type> typeAhead() const {
        if (atEnd()) return std::nullopt;
        const auto literal = [this](std::string_view word, Type type) -> std::optional<Type> {
            if (text_.substr(pos_, word.size()) == word) return type;
            return std::nullopt;
        };
        const unsigned char c = peek();
        switch (c) {
            case '{':
                return Type::Object;
            case '[':
                return Type::Array;
            case '"':
                return Type::String;
            case 't':
                return literal("true", Type::True);
            case 'f':
                return literal("false", Type::False);
            case 'n':
                return literal("null", Type::Null);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return Type::Number;
                return std::nullopt;
        }
    }

    bool visitValue(const Place& place) {
        if (!options_.visit) return true;
        const std::optional<Type> type = typeAhead();
        if (!type || options_.visit(place, *type)) return true;
        return fail("refused", ErrorKind::Refused);
    }

    // Parses a member's or element's value as the keep hook says; false on an error. stored tells
    // whether the value became a node (its index is the node count before the call).
    bool parseChild(const Place& place, bool& stored) {
        if (!visitValue(place)) return false;
        const Keep keep = storing_ && options_.keep ? options_.keep(place) : Keep::All;
        stored = storing_ && keep != Keep::Skip;
        if (keep == Keep::All) return parseValue(place.depth);
        const std::optional<Type> type = typeAhead();
        const bool container = type == Type::Array || type == Type::Object;
        if (keep == Keep::Shallow && !container) return parseValue(place.depth);
        // Checked but not kept; a shallow container stands as an empty one.
        const bool was = storing_;
        storing_ = false;
        const bool ok = parseValue(place.depth);
        storing_ = was;
        if (ok && stored) addNode(*type);
        return ok;
    }

    bool parseValue(int depth) {
        if (atEnd()) return unexpected();
        switch (peek()) {
            case '{':
                return parseObject(depth + 1);
            case '[':
                return parseArray(depth + 1);
            case '"': {
                const std::uint32_t idx = addNode(Type::String);
                std::uint32_t off = 0;
                std::uint32_t len = 0;
                if (!parseString(off, len)) return false;
                if (!storing_) {
                    doc_.strings_.resize(off);
                    return true;
                }
                doc_.nodes_[idx].first = off;
                doc_.nodes_[idx].setCount(len);
                return true;
            }
            case 't':
                return parseLiteral("true", Type::True);
            case 'f':
                return parseLiteral("false", Type::False);
            case 'n':
                return parseLiteral("null", Type::Null);
            default:
                return parseNumber();
        }
    }

    bool parseLiteral(std::string_view word, Type type) {
        if (text_.substr(pos_, word.size()) != word) return unexpected();
        pos_ += word.size();
        addNode(type);
        return true;
    }

    bool parseArray(int depth) {
        if (depth > MAX_DEPTH)
            return fail("nested deeper than " + std::to_string(MAX_DEPTH) + " levels", ErrorKind::TooDeep);
        const std::uint32_t idx = addNode(Type::Array);
        ++pos_;  // '['
        const std::size_t mark = scratchElements_.size();
        skipSpace();
        if (!atEnd() && peek() == ']') {
            ++pos_;
        } else {
            for (;;) {
                skipSpace();
                const auto child = static_cast<std::uint32_t>(doc_.nodes_.size());
                bool stored = false;
                if (!parseChild(Place{depth, nullptr}, stored)) return false;
                if (stored) scratchElements_.push_back(child);
                skipSpace();
                if (atEnd()) return unexpected();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                if (peek() == ']') {
                    ++pos_;
                    break;
                }
                return fail("expected ',' or ']'");
            }
        }
        if (!storing_) return true;
        Node& n = doc_.nodes_[idx];
        n.first = static_cast<std::uint32_t>(doc_.elements_.size());
        n.setCount(static_cast<std::uint32_t>(scratchElements_.size() - mark));
        doc_.elements_.insert(doc_.elements_.end(),
                              scratchElements_.begin() + static_cast<std::ptrdiff_t>(mark),
                              scratchElements_.end());
        scratchElements_.resize(mark);
        return true;
    }

    bool parseObject(int depth) {
        if (depth > MAX_DEPTH)
            return fail("nested deeper than " + std::to_string(MAX_DEPTH) + " levels", ErrorKind::TooDeep);
        const std::uint32_t idx = addNode(Type::Object);
        ++pos_;  // '{'
        const std::size_t mark = scratchMembers_.size();
        skipSpace();
        if (!atEnd() && peek() == '}') {
            ++pos_;
        } else {
            for (;;) {
                skipSpace();
                if (atEnd() || peek() != '"')
                    return atEnd() ? unexpected() : fail("expected a member name in quotes");
                Member m{};
                if (!parseString(m.keyOffset, m.keyLength)) return false;
                skipSpace();
                if (atEnd() || peek() != ':') return atEnd() ? unexpected() : fail("expected ':'");
                ++pos_;
                skipSpace();
                m.value = static_cast<std::uint32_t>(doc_.nodes_.size());
                const std::string_view key(doc_.strings_.data() + m.keyOffset, m.keyLength);
                bool stored = false;
                if (!parseChild(Place{depth, &key}, stored)) return false;
                if (stored) {
                    scratchMembers_.push_back(m);
                } else {
                    doc_.strings_.resize(m.keyOffset);  // the key of a member not kept
                }
                skipSpace();
                if (atEnd()) return unexpected();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                if (peek() == '}') {
                    ++pos_;
                    break;
                }
                return fail("expected ',' or '}'");
            }
        }
        if (!storing_) return true;
        Node& n = doc_.nodes_[idx];
        n.first = static_cast<std::uint32_t>(doc_.members_.size());
        n.setCount(static_cast<std::uint32_t>(scratchMembers_.size() - mark));
        doc_.members_.insert(doc_.members_.end(), scratchMembers_.begin() + static_cast<std::ptrdiff_t>(mark),
                             scratchMembers_.end());
        scratchMembers_.resize(mark);
        return true;
    }

    bool readHex4(unsigned& out) {
        if (text_.size() - pos_ < 4) {
            pos_ = text_.size();
            return unexpected();
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexDigitValue(text_[pos_]);
            if (h < 0) return fail("invalid \\u escape");
            out = out * 16 + static_cast<unsigned>(h);
            ++pos_;
        }
        return true;
    }

    // Length of the valid UTF-8 sequence starting at pos_ (a byte >= 0x80), or 0.
    std::size_t utf8SequenceLength() const {
        const auto* p = reinterpret_cast<const unsigned char*>(text_.data()) + pos_;
        const std::size_t left = text_.size() - pos_;
        const unsigned char c = p[0];
        auto cont = [&](std::size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (!cont(1) || !cont(2)) return 0;
            if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
            if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogate
            return 3;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (!cont(1) || !cont(2) || !cont(3)) return 0;
            if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
            if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
            return 4;
        }
        return 0;
    }

    // The escape sequence at the backslash: its character goes to out.
    bool parseEscape(std::string& out) {
        ++pos_;
        if (atEnd()) return fail("unterminated string");
        const char e = text_[pos_++];
        switch (e) {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u': {
                unsigned cp = 0;
                if (!readHex4(cp)) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
                    const std::size_t save = pos_;
                    pos_ += 2;
                    unsigned low = 0;
                    if (!readHex4(low)) return false;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        pos_ = save;  // a lone high surrogate; the next escape stands on its own
                    }
                }
                // A lone surrogate has no UTF-8 form: it becomes U+FFFD.
                if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
                appendUtf8(out, cp);
                return true;
            }
            default:
                --pos_;
                return fail("invalid escape sequence");
        }
    }

    bool parseString(std::uint32_t& offset, std::uint32_t& length) {
        ++pos_;  // opening quote
        std::string& out = doc_.strings_;
        const std::size_t start = out.size();
        for (;;) {
            // Copy a run of plain ASCII in one go.
            std::size_t run = pos_;
            while (run < text_.size()) {
                const auto c = static_cast<unsigned char>(text_[run]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++run;
            }
            out.append(text_.data() + pos_, run - pos_);
            pos_ = run;
            if (atEnd()) return fail("unterminated string");
            const unsigned char c = peek();
            if (c == '"') {
                ++pos_;
                break;
            }
            if (c < 0x20) return fail("control character in a string");
            if (c >= 0x80) {
                const std::size_t n = utf8SequenceLength();
                if (n == 0) return fail("invalid UTF-8 in a string", ErrorKind::InvalidUtf8);
                out.append(text_.data() + pos_, n);
                pos_ += n;
                continue;
            }
            if (!parseEscape(out)) return false;
        }
        offset = static_cast<std::uint32_t>(start);
        length = static_cast<std::uint32_t>(out.size() - start);
        return true;
    }

    bool parseNumber() {
        const std::size_t start = pos_;
        auto digit = [&] { return !atEnd() && peek() >= '0' && peek() <= '9'; };
        if (!atEnd() && peek() == '-') ++pos_;
        if (!digit()) return unexpected();
        if (peek() == '0') {
            ++pos_;
        } else {
            while (digit()) ++pos_;
        }
        if (!atEnd() && peek() == '.') {
            ++pos_;
            if (!digit()) return unexpected();
            while (digit()) ++pos_;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++pos_;
            if (!atEnd() && (peek() == '+' || peek() == '-')) ++pos_;
            if (!digit()) return unexpected();
            while (digit()) ++pos_;
        }
        if (!storing_) return true;
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        const double value = decimalValue(std::string_view(first, static_cast<std::size_t>(last - first)));
        const std::uint32_t idx = addNode(Type::Number);
        doc_.nodes_[idx].first = static_cast<std::uint32_t>(doc_.numbers_.size());
        doc_.numbers_.push_back(value);
        return true;
    }

    std::string_view text_;
    const ParseOptions& options_;
    bool storing_;  // false inside a value that is only checked
    std::size_t pos_ = 0;
    Document doc_;
    std::string error_;
    ErrorKind errorKind_ = ErrorKind::None;
    std::size_t errorLine_ = 0;
    std::size_t errorColumn_ = 0;
    std::vector<std::uint32_t> scratchElements_;
    std::vector<Member> scratchMembers_;
};

ParseResult parse(std::string_view text) { return Parser(text, ParseOptions{}).run(); }

ParseResult parse(std::string_view text, const ParseOptions& options) { return Parser(text, options).run(); }

}  // namespace zelkora::json
