// The dialogs' pictures of zelkora-shots (--dialogs): the workspace, the alignment menu, the chain
// header dialog and its calendar, the project summary, About and the project settings, each over
// the real window.
#pragma once

#include <QString>
#include <functional>

class QImage;

namespace zelkora {

class AppSession;

// The sample project the dialogs are shown over: a gasket chain of twelve rows with hole/shaft
// rows among them, and a second chain without limits.
void loadDialogSample(AppSession& session);

// Shows each picture in the theme and language in force and hands it to save with its name
// ("workspace", "align-menu", "header-dialog", "calendar", "summary", "about", "settings"); stops
// at the first that save cannot keep. The alignment menu is left out when no hole/shaft row shows.
bool writeDialogShots(AppSession& session, const std::function<bool(const QImage&, const QString&)>& save);

}  // namespace zelkora
