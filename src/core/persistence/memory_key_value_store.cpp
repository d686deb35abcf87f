#include "core/persistence/memory_key_value_store.hpp"

#include <algorithm>

namespace zelkora {

std::optional<std::string> MemoryKeyValueStore::get(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

bool MemoryKeyValueStore::set(const std::string& key, const std::string& value) {
    if (!writable_) return false;
    ++writeCount_;
    entries_[key] = value;
    return true;
}

bool MemoryKeyValueStore::remove(const std::string& key) {
    if (!writable_) return false;
    ++writeCount_;
    entries_.erase(key);
    return true;
}

bool MemoryKeyValueStore::setChanged(const std::string& key, const std::string& value,
                                     const std::vector<ByteRange>& changed) {
    auto it = entries_.find(key);
    if (!writable_ || it == entries_.end() || it->second.size() != value.size()) return set(key, value);
    ++writeCount_;
    for (const ByteRange& r : changed) {
        if (r.offset > value.size()) continue;
        const std::size_t n = std::min(r.size, value.size() - r.offset);
        it->second.replace(r.offset, n, value, r.offset, n);
    }
    return true;
}

}  // namespace zelkora
