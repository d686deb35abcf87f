// A store with the theme controller that styles the application from it, made before any view
// subscribes, as the program makes them: views built on it follow the theme the test chooses. It
// starts light and leaves the light palette in force.
#pragma once

#include "core/store/app_store.hpp"
#include "ui/theme/system_appearance.hpp"
#include "ui/theme/theme_controller.hpp"

namespace zelkora::test {

struct ThemedStore {
    AppStore store;
    SystemAppearance system;
    ThemeController theme{store, system};

    ThemedStore() { store.setTheme("light"); }
    ~ThemedStore() { store.setTheme("light"); }
    ThemedStore(const ThemedStore&) = delete;
    ThemedStore& operator=(const ThemedStore&) = delete;
};

}  // namespace zelkora::test
