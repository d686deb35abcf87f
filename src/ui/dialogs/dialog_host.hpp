// DialogHost: shows the workspace's dialogs over the window. The chain header and project
// settings dialogs follow the store's flags; the other three are opened by the menus.
#pragma once

#include <QObject>
#include <QPointer>

#include "core/store/subscription.hpp"

class QWidget;

namespace zelkora {

class AppStore;
class HostServices;
class AboutDialog;
class ChainHeaderDialog;
class NewProjectDialog;
class ProjectSettingsDialog;
class ProjectSummaryDialog;

class DialogHost : public QObject {
    Q_OBJECT
public:
    DialogHost(AppStore& store, HostServices& host, QWidget* window);

    void openNewProject();
    void openProjectSummary();
    void openAbout();

    // The dialogs while they are open (null otherwise).
    ChainHeaderDialog* chainHeaderDialog() const { return header_; }
    ProjectSettingsDialog* projectSettingsDialog() const { return settings_; }
    NewProjectDialog* newProjectDialog() const { return newProject_; }
    ProjectSummaryDialog* projectSummaryDialog() const { return summary_; }
    AboutDialog* aboutDialog() const { return about_; }

private:
    void sync();

    AppStore& store_;
    HostServices& host_;
    QWidget* window_;
    Subscription subscription_;
    QPointer<ChainHeaderDialog> header_;
    QPointer<ProjectSettingsDialog> settings_;
    QPointer<NewProjectDialog> newProject_;
    QPointer<ProjectSummaryDialog> summary_;
    QPointer<AboutDialog> about_;
};

}  // namespace zelkora
