/*
 * Turns a WindowPlacement into a JSON object and reads one back. formatWindowPlacement writes the
 * four numbers and the flag in order. parseWindowPlacement accepts only an object whose numbers
 * are whole and within the limit, with both sizes above 0; a missing "maximized" counts as false.
 */
#include "core/persistence/window_placement.hpp"

#include <cmath>

#include "core/persistence/json_reader.hpp"
#include "core/persistence/json_writer.hpp"

namespace zelkora {

namespace {

// Keeps every accepted value well inside int's range, so the cast in wholeNumber is always
// defined.
constexpr double LIMIT = 1'000'000;

// A whole number within the limit; the reader keeps numbers as doubles, and every whole number up
// to the limit is exact in one.
std::optional<int> wholeNumber(const json::Value& object, std::string_view key) {
    const auto v = object.find(key);
    if (!v || !v->isNumber()) return std::nullopt;
    const double n = v->number();
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too; trunc refuses fractions such as 2.5.
    if (!(n >= -LIMIT && n <= LIMIT) || std::trunc(n) != n) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

std::string formatWindowPlacement(const WindowPlacement& p) {
    std::string out;
    json::ObjectWriter o(out);
    o.number("x", p.x);
    o.number("y", p.y);
    o.number("width", p.width);
    o.number("height", p.height);
    o.member("maximized").append(p.maximized ? "true" : "false");
    o.close();
    return out;
}

std::optional<WindowPlacement> parseWindowPlacement(const std::string& text) {
    const json::ParseResult parsed = json::parse(text);
    if (!parsed.document) return std::nullopt;
    const json::Value j = parsed.document->root();
    if (!j.isObject()) return std::nullopt;
    const auto x = wholeNumber(j, "x");
    const auto y = wholeNumber(j, "y");
    const auto width = wholeNumber(j, "width");
    const auto height = wholeNumber(j, "height");
    const auto maximized = j.find("maximized");
    // A width or height of 0 or below rejects the whole object rather than being clamped.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    // A present but non-boolean "maximized", such as 1 or "true", rejects the object.
    if (maximized && !maximized->isBool()) return std::nullopt;
    return WindowPlacement{*x, *y, *width, *height, maximized && maximized->boolean()};
}

}  // namespace zelkora
