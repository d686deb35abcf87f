#include "core/persistence/window_placement.hpp"

#include <nlohmann/json.hpp>

namespace zelkora {

namespace {

constexpr long long LIMIT = 1'000'000;

std::optional<int> wholeNumber(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    const long long v = it->get<long long>();
    if (v < -LIMIT || v > LIMIT) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

std::string formatWindowPlacement(const WindowPlacement& p) {
    nlohmann::ordered_json j{
        {"x", p.x}, {"y", p.y}, {"width", p.width}, {"height", p.height}, {"maximized", p.maximized}};
    return j.dump();
}

std::optional<WindowPlacement> parseWindowPlacement(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto x = wholeNumber(j, "x");
    const auto y = wholeNumber(j, "y");
    const auto width = wholeNumber(j, "width");
    const auto height = wholeNumber(j, "height");
    const auto maximized = j.find("maximized");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    if (maximized != j.end() && !maximized->is_boolean()) return std::nullopt;
    return WindowPlacement{*x, *y, *width, *height, maximized != j.end() && maximized->get<bool>()};
}

}  // namespace zelkora
