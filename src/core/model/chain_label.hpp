// The label under which a chain is listed: "ID 2 - Cover gap", or "编号 2 — Cover gap" in Chinese.
#pragma once

#include <string>
#include <string_view>

#include "core/model/records.hpp"

namespace zelkora {

std::string formatChainLabel(const ChainHeader& header, std::string_view locale);
std::string formatChainLabel(const ToleranceChain& chain, std::string_view locale);

}  // namespace zelkora
