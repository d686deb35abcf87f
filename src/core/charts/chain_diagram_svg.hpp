// The chain diagram as SVG text: the same markup on screen and in the reports. Its colours are
// fixed and do not follow the theme.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

namespace DiagramPalette {
inline constexpr const char* fg = "#171717";
inline constexpr const char* muted = "#737373";
inline constexpr const char* border = "#e5e5e5";
inline constexpr const char* spec = "#ea580c";
inline constexpr const char* posFill = "#fecaca";
inline constexpr const char* posStroke = "#fca5a5";
inline constexpr const char* negFill = "#bfdbfe";
inline constexpr const char* negStroke = "#93c5fd";
inline constexpr const char* red = "#ef4444";
inline constexpr const char* blue = "#3b82f6";
}  // namespace DiagramPalette

struct ChainDiagramSvg {
    std::string svg;
    double width = 0;  // the layout's natural size (view box)
    double height = 0;
};

// The diagram at the given display size (the natural size when none is given); nothing when no
// row is drawn.
std::optional<ChainDiagramSvg> buildChainDiagramSvg(const ChainRows& chainRows,
                                                    const Specification& specification,
                                                    const ChainAnalysis& analysis,
                                                    std::string_view locale = LOCALE_EN_US,
                                                    std::optional<double> displayWidth = std::nullopt,
                                                    std::optional<double> displayHeight = std::nullopt);

// The report variant: the natural size, 520 wide.
std::optional<std::string> renderChainDiagramSvg(const ChainRows& chainRows,
                                                 const Specification& specification,
                                                 const ChainAnalysis& analysis,
                                                 std::string_view locale = LOCALE_EN_US);

}  // namespace zelkora
