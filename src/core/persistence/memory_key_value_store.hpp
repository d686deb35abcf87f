// A key/value store held in memory, for tests and for runs where the local store cannot be used.
#pragma once

#include <map>

#include "core/persistence/key_value_store.hpp"

namespace zelkora {

class MemoryKeyValueStore : public KeyValueStore {
public:
    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    bool setChanged(const std::string& key, const std::string& value,
                    const std::vector<ByteRange>& changed) override;

    // Tests: make every later write fail (as a read-only store does), and count the writes.
    void setWritable(bool writable) { writable_ = writable; }
    int writeCount() const { return writeCount_; }
    const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

private:
    std::map<std::string, std::string, std::less<>> entries_;
    bool writable_ = true;
    int writeCount_ = 0;
};

}  // namespace zelkora
