// A widget's subscription to the store that ends with the widget, and the catalogue text of a key
// for the store's locale.
#pragma once

#include <QObject>
#include <QString>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/catalogue_text.hpp"

namespace zelkora {

class StoreSubscription : public QObject {
public:
    StoreSubscription(AppStore& store, FieldMask fields, AppStore::Listener listener, QObject* owner)
        : QObject(owner), store_(store), token_(store.subscribe(fields, std::move(listener))) {}
    ~StoreSubscription() override { store_.unsubscribe(token_); }

private:
    AppStore& store_;
    int token_;
};

inline QString uiText(const AppStore& store, const char* key) {
    return catalogueText(store.state().locale, key);
}

}  // namespace zelkora
