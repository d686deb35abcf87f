#include "ui/theme/follow_theme.hpp"

#include <QObject>

#include "core/store/app_store.hpp"

namespace zelkora {

namespace {

// Holds the subscription as a child of its owner, so that it ends with the owner.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QObject* owner, Subscription subscription)
        : QObject(owner), subscription_(std::move(subscription)) {}

private:
    Subscription subscription_;
};

}  // namespace

void followTheme(QObject* owner, AppStore& store, std::function<void()> apply) {
    apply();
    new ThemeFollower(owner,
                      store.subscribe(field::Theme, [apply = std::move(apply)](FieldMask) { apply(); }));
}

}  // namespace zelkora
