// A main window on a fresh store and the fake host, with plain widgets in its panels, for the tests
// of the layout, the shortcuts and open/save; and finding controls by their accessible names.
#pragma once

#include <QApplication>
#include <QWidget>
#include <memory>

#include "core/persistence/memory_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "ui/main_window.hpp"
#include "ui/view_factory.hpp"

namespace zelkora::test {

// The visible widget of type T with this accessible name (index-th of several), or nullptr.
template <typename T = QWidget>
T* findByName(QWidget* root, const QString& name, int index = 0) {
    for (T* w : root->findChildren<T*>()) {
        if (w->accessibleName() == name && w->isVisibleTo(root)) {
            if (index == 0) return w;
            --index;
        }
    }
    return nullptr;
}

// Plain panels named after their panel, a line edit in the chain table (for typing), and no dialogs.
ViewFactory plainViews();

struct WindowFixture {
    // kv: remembered state to start from (nullptr: nothing remembered).
    explicit WindowFixture(std::shared_ptr<KeyValueStore> kv = nullptr, QSize size = QSize(1280, 800),
                           const ViewFactory& views = plainViews());
    ~WindowFixture();
    std::unique_ptr<AppStore> store;
    FakeHostServices host;
    std::unique_ptr<MainWindow> window;
};

// Lets queued work (the layout's suppression marks, deferred host answers) finish.
void settle();

}  // namespace zelkora::test
