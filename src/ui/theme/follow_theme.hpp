// How a widget follows the palette in force: through the store's notices of the theme, like any
// other change of the state it draws.
#pragma once

#include <functional>

class QObject;

namespace zelkora {

class AppStore;

// Calls apply now and after every change of the theme the store reports, for as long as owner
// lives. Call it where apply may run. The theme controller, subscribed first, has put the new
// palette in force by the time apply runs.
void followTheme(QObject* owner, AppStore& store, std::function<void()> apply);

}  // namespace zelkora
