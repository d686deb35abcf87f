// A listener's hold on the store's change notices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zelkora {

// Bits naming the fields of the store's state (see field:: in app_store.hpp).
using FieldMask = std::uint32_t;

// A subscription to the store's notices, ended when this object ends (or is reset). It may
// outlive the store, and may be ended from within its own listener.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset();

private:
    friend class AppStore;
    struct Entry {
        FieldMask fields;
        std::function<void(FieldMask changed)> listener;
        bool active = true;
    };
    explicit Subscription(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

}  // namespace zelkora
