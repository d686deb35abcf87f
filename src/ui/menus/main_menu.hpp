// The menu bar of the top bar: File, View and Help, with texts in the store's locale.
#pragma once

#include <QMenuBar>

#include "core/store/app_store.hpp"
#include "ui/view_factory.hpp"

class QAction;
class QMenu;

namespace zelkora {

class FileActions;
class ProjectReportAction;

class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    MainMenu(AppStore& store, FileActions& files, DialogEntryPoints dialogs, QWidget* parent = nullptr);

    // The Edit menu goes in front of it. The menus are named fileMenu, recentMenu, viewMenu,
    // languageMenu and helpMenu.
    QMenu* viewMenu() const { return view_; }

private:
    struct Item {
        QAction* action;
        const char* key;
        const char* shortcut;  // shown, not bound: the keys are handled window-wide
    };
    QAction* add(QMenu* menu, const char* key, std::function<void()> run, const char* shortcut = nullptr);
    void retranslate();
    void fillRecent(FileActions& files);

    AppStore& store_;
    Subscription subscription_;
    DialogEntryPoints dialogs_;
    QMenu* file_;
    QMenu* recent_;
    QMenu* view_;
    QMenu* help_ = nullptr;
    QMenu* language_;
    std::vector<Item> items_;
    std::vector<std::pair<QAction*, std::string>> languageActions_;
    ProjectReportAction* projectReport_ = nullptr;
};

}  // namespace zelkora
