#include "core/model/chain_label.hpp"

#include "core/format/trim.hpp"

namespace zelkora {

std::string formatChainLabel(const ChainHeader& header, std::string_view locale) {
    const std::string_view id = header.interfaceId.empty() ? std::string_view("?") : header.interfaceId;
    const std::string_view description = trimWhitespace(header.calculatedInterface);
    const bool english = locale == LOCALE_EN_US;
    std::string label = english ? "ID " : "编号 ";
    label += id;
    if (!description.empty()) {
        label += english ? " - " : " — ";
        label += description;
    }
    return label;
}

std::string formatChainLabel(const ToleranceChain& chain, std::string_view locale) {
    return formatChainLabel(chain.header, locale);
}

}  // namespace zelkora
