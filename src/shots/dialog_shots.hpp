// The dialogs' pictures of zelkora-shots (--dialogs): the workspace, the alignment menu, the chain
// header dialog and its calendar, a measured part's distribution menu and Measurements dialog, the
// diagram at three times its size, the project summary, About and the project settings, each over
// the real window.
#pragma once

#include <QString>
#include <functional>

class QImage;

namespace zelkora {

class AppSession;

// The sample project the dialogs are shown over: a gasket chain of twelve rows with a measured
// first part and hole/shaft rows among them, and a second chain without limits.
void loadDialogSample(AppSession& session);

// Shows each picture in the theme and language in force and hands it to save with its name
// ("workspace", "align-menu", "header-dialog", "calendar", "distribution-menu", "measurements",
// "measurements-refused", "diagram-x3", "summary", "about", "settings"); stops at the first that
// save cannot keep. The alignment menu is left out when no hole/shaft row shows, the distribution
// menu and the Measurements dialog when no measured part shows, the diagram when it cannot draw.
bool writeDialogShots(AppSession& session, const std::function<bool(const QImage&, const QString&)>& save);

}  // namespace zelkora
