#include "core/persistence/remembered_state.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/model/chain_factory.hpp"
#include "core/persistence/json_reader.hpp"
#include "core/persistence/json_writer.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora {

std::string parseThemeChoice(const std::optional<std::string>& stored) {
    if (stored && (*stored == "light" || *stored == "dark" || *stored == THEME_SYSTEM)) return *stored;
    return THEME_SYSTEM;
}

namespace {

// A field of the remembered state that is present and not null.
std::optional<json::Value> present(const json::Value& object, std::string_view key) {
    auto v = object.find(key);
    if (!v || v->isNull()) return std::nullopt;
    return v;
}

std::optional<std::string> textField(const json::Value& object, std::string_view key) {
    auto v = present(object, key);
    if (!v || !v->isString()) return std::nullopt;
    return std::string(v->string());
}

bool flagField(const json::Value& object, std::string_view key) {
    auto v = present(object, key);
    return v && v->isBool() ? v->boolean() : true;
}

void appendHead(std::string& out, const Project& p) {
    out.append(R"({"state":{"project":{"version":)");
    json::appendNumber(out, p.version);
    out.append(R"(,"projectName":)");
    json::appendString(out, p.projectName);
    out.append(R"(,"createdAt":)");
    json::appendString(out, p.createdAt);
    out.append(R"(,"updatedAt":)");
    json::appendString(out, p.updatedAt);
    if (p.lengthUnit == LengthUnit::Inch) out.append(R"(,"lengthUnit":"in")");
    out.append(R"(,"chains":[)");
}

void appendBool(std::string& out, bool v) { out.append(v ? "true" : "false"); }

void appendTail(std::string& out, const RememberedFields& f) {
    out.append(R"(]},"activeChainId":)");
    json::appendString(out, f.activeChainId);
    out.append(R"(,"locale":)");
    json::appendString(out, f.locale);
    out.append(R"(,"projectFilePath":)");
    if (f.projectFilePath)
        json::appendString(out, *f.projectFilePath);
    else
        out.append("null");
    out.append(R"(,"previewOpen":)");
    appendBool(out, f.previewOpen);
    out.append(R"(,"sidebarVisible":)");
    appendBool(out, f.sidebarVisible);
    out.append(R"(,"bottomPanelOpen":)");
    appendBool(out, f.bottomPanelOpen);
    out.append(R"(,"activeView":)");
    json::appendString(out, f.activeView);
    out.append(R"(,"activeHelpTopic":)");
    json::appendString(out, f.activeHelpTopic);
    out.append(R"(,"resultsChart":)");
    json::appendString(out, f.resultsChart);
    out.append(R"(},"version":)");
    out.append(std::to_string(REMEMBERED_STATE_VERSION));
    out.push_back('}');
}

// Row texts come from the project file's own chain writer, so that they are laid out exactly as a
// whole chain is: a chain without rows gives the text before the rows, a chain of one row that row.
constexpr std::string_view ROWS_KEY = "\"chainRows\":[";

void appendChainHead(std::string& out, const ToleranceChain& chain) {
    appendChainJson(out, ToleranceChain{chain.id, chain.header, chain.specification, {}});
    // Drop the closing "]}" of the empty row list.
    out.resize(out.size() - 2);
}

std::string rowJson(const ChainRow& row) {
    std::string text = serializeChainJson(ToleranceChain{{}, {}, {}, {row}});
    // A quote inside a JSON string is escaped, so the key's text cannot occur before the key.
    const std::size_t at = text.find(ROWS_KEY);
    return text.substr(at + ROWS_KEY.size(), text.size() - 2 - (at + ROWS_KEY.size()));
}

RememberedFields fieldsOf(const RememberedState& s) {
    return {s.project,        s.activeChainId,   s.locale,     s.projectFilePath, s.previewOpen,
            s.sidebarVisible, s.bottomPanelOpen, s.activeView, s.activeHelpTopic, s.resultsChart};
}

// Room left after a slot's text so that typing does not move what follows.
std::size_t roomFor(std::size_t used, bool growing) {
    return growing ? std::max<std::size_t>(1024, used / 4) : 0;
}
constexpr std::size_t END_SLOT_ROOM = 64;
// Room after each row of the chain being typed in: a number typed or deleted, a few characters of
// a text. A row that outgrows its room is given room in proportion to its text.
constexpr std::size_t ROW_ROOM = 8;
std::size_t rowCellFor(std::size_t textSize) { return textSize + std::max(ROW_ROOM, textSize / 4); }

// Length of the common prefix of a and b (n bytes each), comparing in blocks first.
std::size_t commonPrefix(const char* a, const char* b, std::size_t n) {
    constexpr std::size_t BLOCK = 64;
    std::size_t i = 0;
    while (i + BLOCK <= n && std::memcmp(a + i, b + i, BLOCK) == 0) i += BLOCK;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// Length of the common suffix of a and b (n bytes each).
std::size_t commonSuffix(const char* a, const char* b, std::size_t n) {
    constexpr std::size_t BLOCK = 64;
    std::size_t k = 0;
    while (k + BLOCK <= n && std::memcmp(a + n - k - BLOCK, b + n - k - BLOCK, BLOCK) == 0) k += BLOCK;
    while (k < n && a[n - k - 1] == b[n - k - 1]) ++k;
    return k;
}

}  // namespace

std::optional<RememberedState> restoreRememberedState(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed.document) return std::nullopt;
    const json::Value root = parsed.document->root();
    if (!root.isObject()) return std::nullopt;
    // An entry without a numeric version counts as version 0.
    if (auto version = root.find("version");
        version && version->isNumber() && version->number() != REMEMBERED_STATE_VERSION)
        return std::nullopt;
    auto stateValue = present(root, "state");
    if (!stateValue || !stateValue->isObject()) return std::nullopt;
    const json::Value& r = *stateValue;

    RememberedState out;
    out.locale = textField(r, "locale").value_or(LOCALE_EN_US);
    if (auto project = present(r, "project")) {
        ParseResult read = projectFromJson(*project);
        if (!read.project) return std::nullopt;
        out.project = std::move(*read.project);
    } else {
        out.project = createProject("", true, out.locale);
    }
    std::erase(out.project.chains, nullptr);
    if (out.project.chains.empty()) return std::nullopt;

    out.activeChainId = out.project.chains.front()->id;
    if (auto id = textField(r, "activeChainId")) {
        for (const auto& chain : out.project.chains) {
            if (chain->id == *id) {
                out.activeChainId = *id;
                break;
            }
        }
    }
    out.projectFilePath = textField(r, "projectFilePath");
    out.previewOpen = flagField(r, "previewOpen");
    out.sidebarVisible = flagField(r, "sidebarVisible");
    out.bottomPanelOpen = flagField(r, "bottomPanelOpen");
    out.activeView = textField(r, "activeView").value_or("explorer");
    out.activeHelpTopic = textField(r, "activeHelpTopic").value_or("user-guide");
    out.resultsChart =
        textField(r, "resultsChart").value_or("") == "contributions" ? "contributions" : "distribution";
    return out;
}

std::string serializeRememberedState(const RememberedState& state) {
    const RememberedFields f = fieldsOf(state);
    std::string out;
    appendHead(out, state.project);
    for (std::size_t i = 0; i < state.project.chains.size(); ++i) {
        if (i > 0) out.push_back(',');
        if (const ChainPtr& chain = state.project.chains[i])
            appendChainJson(out, *chain);
        else
            out.append("null");
    }
    appendTail(out, f);
    return out;
}

void RememberedStateWriter::appendChain(std::string& out, const ChainPtr& chain) {
    if (!chain) {
        out.append("null");
        return;
    }
    const bool sameChain = piecesOf_ && piecesOf_->id == chain->id;
    const ChainRows& rows = chain->chainRows;
    std::vector<std::string> texts(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (sameChain && i < rowTexts_.size() &&
            (rows.sharesElement(piecesOf_->chainRows, i) || piecesOf_->chainRows[i] == rows[i]))
            texts[i] = std::move(rowTexts_[i]);
        else
            texts[i] = rowJson(rows[i]);
    }
    const std::size_t start = out.size();
    appendChainHead(out, *chain);
    headSize_ = out.size() - start;
    rowCells_.assign(texts.size(), 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.append(texts[i]);
        out.append(ROW_ROOM, ' ');
        rowCells_[i] = texts[i].size() + ROW_ROOM;
    }
    out.append("]}");
    piecesOf_ = chain;
    rowTexts_ = std::move(texts);
}

RememberedStateWriter::Update RememberedStateWriter::update(const RememberedFields& fields,
                                                            const RowsReplaced* edit) {
    std::string head, tail;
    appendHead(head, fields.project);
    appendTail(tail, fields);
    const auto& chains = fields.project.chains;
    Update result;
    if (slots_.size() != chains.size() + 2) {
        rebuild(fields, head, tail);
        result.rebuilt = true;
        return result;
    }
    std::string scratch;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        Slot& slot = slots_[i + 1];
        if (slot.chain == chains[i] && slot.chain) continue;
        if (edit && slot.chain && slot.chain == edit->before && chains[i] == edit->after &&
            piecesOf_ == edit->before && spliceRows(slot, i > 0, *edit, result.changed))
            continue;
        scratch.clear();
        if (i > 0) scratch.push_back(',');
        appendChain(scratch, chains[i]);
        if (!refill(slot, scratch, result.changed)) {
            rebuild(fields, head, tail);
            return Update{true, {}};
        }
        slot.chain = chains[i];
    }
    if (!refill(slots_.front(), head, result.changed) || !refill(slots_.back(), tail, result.changed)) {
        rebuild(fields, head, tail);
        return Update{true, {}};
    }
    return result;
}

void RememberedStateWriter::rebuild(const RememberedFields& fields, const std::string& head,
                                    const std::string& tail) {
    // Chain texts still valid, by record identity.
    std::unordered_map<const ToleranceChain*, std::string_view> known;
    for (std::size_t i = 1; i + 1 < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.chain) continue;
        const std::size_t comma = i > 1 ? 1 : 0;
        known.emplace(s.chain.get(), std::string_view(text_).substr(s.offset + comma, s.used - comma));
    }
    const auto& chains = fields.project.chains;
    std::size_t estimate = head.size() + tail.size() + 2 * END_SLOT_ROOM;
    for (const auto& [ptr, json] : known) estimate += json.size() + 1;

    std::string out;
    out.reserve(estimate + 4096);
    std::vector<Slot> slots;
    slots.reserve(chains.size() + 2);
    auto place = [&](std::string_view content, std::size_t room, ChainPtr chain) {
        Slot s{std::move(chain), out.size(), content.size(), content.size() + room};
        out.append(content);
        out.append(room, ' ');
        slots.push_back(std::move(s));
    };
    place(head, END_SLOT_ROOM, nullptr);
    std::string scratch;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        const ChainPtr& chain = chains[i];
        scratch.clear();
        if (i > 0) scratch.push_back(',');
        auto cached = chain ? known.find(chain.get()) : known.end();
        const bool active = chain && chain->id == fields.activeChainId;
        if (cached != known.end())
            scratch.append(cached->second);
        else if (active)
            appendChain(scratch, chain);  // keeps its row texts for the typing to come
        else if (chain)
            appendChainJson(scratch, *chain);
        else
            scratch.append("null");
        place(scratch, roomFor(scratch.size(), active), chain);
    }
    place(tail, END_SLOT_ROOM, nullptr);
    text_ = std::move(out);
    slots_ = std::move(slots);
}

bool RememberedStateWriter::refill(Slot& slot, std::string_view content, std::vector<ByteRange>& changed) {
    if (content.size() > slot.capacity) return false;
    char* base = text_.data() + slot.offset;
    const std::size_t oldUsed = slot.used, newUsed = content.size();
    const std::size_t shared = std::min(oldUsed, newUsed);
    const std::size_t first = commonPrefix(base, content.data(), shared);
    std::size_t last;
    if (oldUsed != newUsed) {
        // Both texts end in a non-blank character, so everything up to the longer end differs.
        last = std::max(oldUsed, newUsed);
    } else if (first == newUsed) {
        return true;  // same text
    } else {
        last = newUsed - commonSuffix(base + first, content.data() + first, newUsed - first);
    }
    if (last <= first) {
        slot.used = newUsed;
        return true;
    }
    const std::size_t copy = newUsed > first ? std::min(last, newUsed) - first : 0;
    std::memcpy(base + first, content.data() + first, copy);
    if (last > first + copy) std::memset(base + first + copy, ' ', last - first - copy);
    changed.push_back({slot.offset + first, last - first});
    slot.used = newUsed;
    return true;
}

bool RememberedStateWriter::spliceRows(Slot& slot, bool comma, const RowsReplaced& edit,
                                       std::vector<ByteRange>& changed) {
    const ChainRows& rows = edit.after->chainRows;
    if (rowTexts_.size() != rows.size() || rowCells_.size() != rows.size() ||
        edit.before->chainRows.size() != rows.size())
        return false;
    std::vector<std::string> texts;
    std::vector<std::size_t> cells;
    texts.reserve(edit.rows.size());
    cells.reserve(edit.rows.size());
    std::size_t used = slot.used;
    for (std::size_t r : edit.rows) {
        if (r >= rows.size()) return false;
        texts.push_back(rowJson(rows[r]));
        // A row keeps its place while its text fits its room.
        const std::size_t size = texts.back().size();
        cells.push_back(size <= rowCells_[r] ? rowCells_[r] : rowCellFor(size));
        used = used + cells.back() - rowCells_[r];
    }
    if (used > slot.capacity) return false;

    char* base = text_.data();
    std::size_t end = slot.offset + slot.used;  // of the content as moved so far
    std::size_t reach = end;                    // the farthest it reached
    std::size_t first = std::string::npos, last = 0;
    std::size_t at = slot.offset + (comma ? 1 : 0) + headSize_;
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows.size() && next < edit.rows.size(); ++r) {
        if (r == edit.rows[next]) {
            std::string& was = rowTexts_[r];
            std::string& now = texts[next];
            const std::size_t cell = cells[next++];
            first =
                std::min(first, at + commonPrefix(was.data(), now.data(), std::min(was.size(), now.size())));
            const bool moves = cell != rowCells_[r];
            if (moves) {
                const std::size_t tail = at + rowCells_[r];
                std::memmove(base + at + cell, base + tail, end - tail);
                end = end - rowCells_[r] + cell;
                reach = std::max(reach, end);
                last = reach;  // everything after the row moved
                rowCells_[r] = cell;
            }
            std::memcpy(base + at, now.data(), now.size());
            // The room after the text: blanks where the longer text was, or all of it after a move.
            const std::size_t blank = moves ? cell : std::max(was.size(), now.size());
            if (blank > now.size()) std::memset(base + at + now.size(), ' ', blank - now.size());
            last = std::max(last, at + std::max(was.size(), now.size()));
            was = std::move(now);
        }
        at += rowCells_[r] + 1;
    }
    if (end < reach) std::memset(base + end, ' ', reach - end);
    if (first < last) changed.push_back({first, last - first});
    slot.used = used;
    slot.chain = edit.after;
    piecesOf_ = edit.after;
    return true;
}

// The kept text with the blanks outside JSON strings left out: the compact writer puts none there.
std::string RememberedStateWriter::compactText() const {
    std::string out;
    out.reserve(text_.size());
    bool inString = false, escaped = false;
    for (const Slot& s : slots_) {
        for (const char c : std::string_view(text_).substr(s.offset, s.used)) {
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            } else if (c == ' ') {
                continue;
            } else if (c == '"') {
                inString = true;
            }
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace zelkora
