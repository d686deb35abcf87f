// The real contents of the main layout's panels and the dialogs of the window.
#pragma once

#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"
#include "ui/view_factory.hpp"

namespace zelkora {

ViewFactory makeAppViews(AppStore& store, HostServices& host);

}  // namespace zelkora
