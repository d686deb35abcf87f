#include "ui/results/chain_item_texts.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/drawn_tolerance.hpp"

namespace zelkora {
namespace {

// The full-width colon in both languages.
const char* const COLON = "\uff1a";
const char* const DOT = " \u00b7 ";

// The ids of a long chain are looked up on every keystroke: the map of the listed rows (at most
// the list's length) is keyed by the id's last bytes and its length, which tell generated ids apart
// without reading all of each; equal keys are still compared whole.
struct IdTailHash {
    std::size_t operator()(std::string_view id) const {
        std::uint64_t tail = 0;
        const std::size_t n = std::min(id.size(), sizeof tail);
        std::memcpy(&tail, id.data() + id.size() - n, n);
        return static_cast<std::size_t>(tail ^ (id.size() * 0x9E3779B97F4A7C15ULL));
    }
};

std::string r(const OptNum& v, int decimals = 4) { return formatResultNumber(FormatInput::of(v), decimals); }

std::string joinName(const std::string& code, const std::string& description, const std::string& fallback) {
    if (code.empty() && description.empty()) return fallback;
    if (code.empty()) return description;
    if (description.empty()) return code;
    return code + " " + description;
}

// Where a part is drawn with deviations, both forms: " (8 +0.10/−0.05 ≙ 8.025 ± 0.075)".
std::string drawn(const ChainRow& row, RowPart part) {
    const auto text = drawnFormText(row, part);
    return text ? " (" + *text + ")" : std::string();
}

}  // namespace

bool isListedChainItem(const ChainRow& row) {
    return row.nominalDim || row.holeNominal || row.shaftNominal || !row.partCode.empty() ||
           !row.shaftPartCode.empty();
}

ChainItemTexts chainItemTexts(const ChainRow& row, const RowMetrics* metrics, const std::string& locale) {
    ChainItemTexts t;
    t.rowId = row.id;
    if (row.itemType == ItemType::ShaftHole) {
        const std::string hole = translate(locale, "preview.hole");
        const std::string shaft = translate(locale, "preview.shaft");
        // The hole comes first whatever the row's order of members.
        t.title = hole + COLON + joinName(row.partCode, row.description, hole) + DOT + shaft + COLON +
                  joinName(row.shaftPartCode, row.shaftDescription, shaft);
        t.details = hole + "=" + r(row.holeNominal) + " ±" + r(row.holeTolerance) +
                    drawn(row, RowPart::Hole) + " Cp=" + r(row.holeCp) + DOT + shaft + "=" +
                    r(row.shaftNominal) + " ±" + r(row.shaftTolerance) + drawn(row, RowPart::Shaft) +
                    " Cp=" + r(row.shaftCp);
        if (!row.holeNominal || !row.shaftNominal) t.details += translate(locale, "preview.unpaired");
    } else {
        t.title = (row.partCode.empty() ? std::string("\u2014") : row.partCode) + DOT +
                  (row.description.empty() ? translate(locale, "preview.unnamed") : row.description);
        t.details = translate(locale, "preview.linearRow") + DOT + translate(locale, "preview.nominalDim") +
                    "=" + r(row.nominalDim) + DOT + translate(locale, "preview.dimTolerance") + " ±" +
                    r(row.dimTolerance) + drawn(row, RowPart::Linear) + " \u00b7 Cp=" + r(row.cp);
    }
    if (const RowMetrics* m = metrics) {
        t.contribution = "\u03c3=" + r(m->stdDeviation) + DOT + translate(locale, "preview.variance") + "=" +
                         r(m->variance, 6);
    }
    return t;
}

std::vector<ChainItemTexts> chainItemList(const ChainRows& rows, const ChainAnalysis& analysis,
                                          const std::string& locale, std::size_t limit,
                                          std::size_t* unlisted) {
    std::vector<std::size_t> listed;
    std::size_t more = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!isListedChainItem(rows[i])) continue;
        if (listed.size() < limit)
            listed.push_back(i);
        else
            ++more;
    }
    // Each listed row's entry is the last row's with its id (as metricsFor gives), found in one pass
    // from the end rather than one per listed row: a long chain lists its first rows on every keystroke.
    constexpr std::size_t NONE = SIZE_MAX;
    std::unordered_map<std::string_view, std::size_t, IdTailHash> entryOf;
    for (std::size_t i : listed) entryOf.emplace(rows[i].id, NONE);
    std::size_t open = entryOf.size();
    for (std::size_t i = std::min(rows.size(), analysis.rowMetrics.size()); open > 0 && i-- > 0;) {
        const auto it = entryOf.find(rows[i].id);
        if (it == entryOf.end() || it->second != NONE) continue;
        it->second = i;
        --open;
    }
    std::vector<ChainItemTexts> out;
    out.reserve(listed.size());
    for (std::size_t i : listed) {
        const std::size_t entry = entryOf[rows[i].id];
        out.push_back(chainItemTexts(rows[i], entry == NONE ? nullptr : &analysis.rowMetrics[entry], locale));
    }
    if (unlisted) *unlisted = more;
    return out;
}

}  // namespace zelkora
