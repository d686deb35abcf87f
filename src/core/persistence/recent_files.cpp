#include "core/persistence/recent_files.hpp"

#include <algorithm>

#include "core/persistence/json_reader.hpp"
#include "core/persistence/json_writer.hpp"
#include "core/persistence/key_value_store.hpp"

namespace zelkora {

std::vector<std::string> parseRecentFiles(std::string_view text) {
    std::vector<std::string> paths;
    const json::ParseResult parsed = json::parse(text);
    if (!parsed.document) return paths;
    const json::Value doc = parsed.document->root();
    if (!doc.isArray()) return paths;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        if (paths.size() == RECENT_FILES_LIMIT) break;
        const json::Value item = doc.at(i);
        if (!item.isString()) continue;
        std::string path(item.string());
        if (path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

std::string formatRecentFiles(const std::vector<std::string>& paths) {
    // Invalid UTF-8 in a path is replaced rather than refused, so that the list can always be written.
    std::string out = "[";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) out.push_back(',');
        json::appendString(out, paths[i]);
    }
    out.push_back(']');
    return out;
}

std::vector<std::string> recentFiles(KeyValueStore& kv) {
    const std::optional<std::string> text = kv.get(RECENT_FILES_KEY);
    return text ? parseRecentFiles(*text) : std::vector<std::string>{};
}

bool rememberRecentFile(KeyValueStore& kv, const std::string& path) {
    if (path.empty()) return false;
    std::vector<std::string> paths = recentFiles(kv);
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > RECENT_FILES_LIMIT) paths.resize(RECENT_FILES_LIMIT);
    return kv.set(RECENT_FILES_KEY, formatRecentFiles(paths));
}

bool forgetRecentFile(KeyValueStore& kv, const std::string& path) {
    std::vector<std::string> paths = recentFiles(kv);
    if (std::erase(paths, path) == 0) return true;
    return kv.set(RECENT_FILES_KEY, formatRecentFiles(paths));
}

}  // namespace zelkora
