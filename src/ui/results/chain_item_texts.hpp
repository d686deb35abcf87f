// The texts of the results summary's list of chain items: which rows are listed and their title,
// details and contribution lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

struct ChainItemTexts {
    std::string rowId;
    std::string title;
    std::string details;
    std::optional<std::string> contribution;  // when the analysis has metrics for the row
};

// A row is listed when it has a nominal (linear, hole or shaft) or a part code.
bool isListedChainItem(const ChainRow& row);

// metrics: the row's entry of the analysis, or nullptr when it has none.
ChainItemTexts chainItemTexts(const ChainRow& row, const RowMetrics* metrics, const std::string& locale);

// The first `limit` listed rows; `unlisted` (when given) receives how many more rows would be listed.
std::vector<ChainItemTexts> chainItemList(const ChainRows& rows, const ChainAnalysis& analysis,
                                          const std::string& locale, std::size_t limit = SIZE_MAX,
                                          std::size_t* unlisted = nullptr);

}  // namespace zelkora
