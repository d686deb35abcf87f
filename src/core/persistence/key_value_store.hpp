// The local key/value store: text values under text keys, kept across runs for this user.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelkora {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // Returns false when the value could not be stored (the caller works on regardless).
    virtual bool set(const std::string& key, const std::string& value) = 0;
    virtual bool remove(const std::string& key) = 0;

    // Another running copy changed a key. Implementations that can learn of such changes call the
    // listener when poll() finds one (the host polls on a timer or on a file-system notice).
    using ExternalChangeListener = std::function<void(const std::string& key)>;
    virtual void setExternalChangeListener(ExternalChangeListener listener) { (void)listener; }
    virtual void poll() {}
};

}  // namespace zelkora
