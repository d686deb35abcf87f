#include "ui/menus/main_menu.hpp"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "core/format/printable_text.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/menus/project_report_action.hpp"
#include "ui/menus/shortcut_menu.hpp"

namespace zelkora {

MainMenu::MainMenu(AppStore& store, FileActions& files, DialogEntryPoints dialogs, QWidget* parent)
    : QMenuBar(parent), store_(store), dialogs_(std::move(dialogs)) {
    setObjectName(QStringLiteral("MainMenu"));
    // The menu bar belongs to the window's own top bar on every system.
    setNativeMenuBar(false);

    file_ = new ShortcutMenu(this);
    file_->setObjectName(QStringLiteral("fileMenu"));
    addMenu(file_);
    const bool withDialogs = dialogs_.workspaceDialogs;
    if (withDialogs)
        add(
            file_, "menu.newProject", [this] { store_.openDialog(Dialog::NewProject); }, "Ctrl+N");
    add(file_, "menu.newChain", [this] { store_.addToleranceChain(); });
    file_->addSeparator();
    add(
        file_, "menu.open", [&files] { files.open(); }, "Ctrl+O");
    // Open Recent: the list is read each time the menu opens.
    recent_ = new ShortcutMenu(file_);
    recent_->setObjectName(QStringLiteral("recentMenu"));
    file_->addMenu(recent_);
    connect(recent_, &QMenu::aboutToShow, this, [this, &files] { fillRecent(files); });
    file_->addSeparator();
    add(
        file_, "menu.save", [&files] { files.save(); }, "Ctrl+S");
    add(
        file_, "menu.saveAs", [&files] { files.saveAs(); }, "Ctrl+Shift+S");
    file_->addSeparator();
    if (withDialogs) {
        add(file_, "menu.projectSettings", [this] { store_.openDialog(Dialog::ProjectSettings); });
        add(file_, "menu.projectSummary", [this] { store_.openDialog(Dialog::ProjectSummary); });
    }
    // The project report: its own busy text, so it keeps its text out of the item list.
    projectReport_ = new ProjectReportAction(store_, files.host(), file_->addAction(QString()), this);
    file_->addSeparator();
    add(
        file_, "menu.quit",
        [this] {
            if (QWidget* w = window()) w->close();
        },
        "Ctrl+Q");

    view_ = addMenu(QString());
    view_->setObjectName(QStringLiteral("viewMenu"));
    add(view_, "menu.toggleSidebar", [this] { store_.toggleSidebar(); });
    add(view_, "menu.toggleBottomPanel", [this] { store_.toggleBottomPanel(); });
    add(view_, "menu.togglePreview", [this] { store_.togglePreview(); });
    view_->addSeparator();
    add(view_, "menu.resetLayout", [this] { store_.resetLayout(); });
    view_->addSeparator();
    language_ = view_->addMenu(QString());
    language_->setObjectName(QStringLiteral("languageMenu"));
    // The language shown is checked.
    auto* languages = new QActionGroup(this);
    for (const auto& [key, locale] :
         {std::pair{"locale.enUS", LOCALE_EN_US}, std::pair{"locale.zhCN", LOCALE_ZH_CN}}) {
        const std::string id = locale;
        QAction* action = add(language_, key, [this, id] { store_.setLocale(id); });
        action->setCheckable(true);
        languages->addAction(action);
        languageActions_.push_back({action, id});
    }

    help_ = addMenu(QString());
    help_->setObjectName(QStringLiteral("helpMenu"));
    add(
        help_, "menu.userGuide", [this] { store_.setActiveHelpTopic("user-guide"); }, "F1");
    if (dialogs_.checkForUpdates) {
        help_->addSeparator();
        add(help_, "menu.checkForUpdates", dialogs_.checkForUpdates);
    }
    if (withDialogs) {
        help_->addSeparator();
        add(help_, "menu.about", [this] { store_.openDialog(Dialog::About); });
    }

    subscription_ = store_.subscribe(field::Locale, [this](FieldMask) { retranslate(); });
    retranslate();
}

QAction* MainMenu::add(QMenu* menu, const char* key, std::function<void()> run, const char* shortcut) {
    QAction* action = menu->addAction(QString());
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    items_.push_back({action, key, shortcut});
    return action;
}

void MainMenu::fillRecent(FileActions& files) {
    recent_->clear();
    const std::vector<std::string> paths = files.recentFiles();
    if (paths.empty()) {
        recent_->addAction(uiText(store_, "menu.noRecent"))->setEnabled(false);
        return;
    }
    for (const std::string& p : paths) {
        const QString path = QString::fromStdString(p);
        // Controls and bidirectional overrides in a name are shown as escapes ("\u202E"), so a name
        // cannot pass for another; ampersands are shown, not taken as the item's mnemonic.
        const QString shown = QString::fromStdString(printableText(p));
        QAction* action = recent_->addAction(QString(shown).replace(u'&', QStringLiteral("&&")));
        connect(action, &QAction::triggered, this, [&files, path] { files.openRecent(path); });
    }
}

void MainMenu::retranslate() {
    file_->setTitle(uiText(store_, "menu.file"));
    view_->setTitle(uiText(store_, "menu.view"));
    help_->setTitle(uiText(store_, "menu.help"));
    language_->setTitle(uiText(store_, "menu.language"));
    recent_->setTitle(uiText(store_, "menu.openRecent"));
    for (const Item& item : items_) {
        const QString text = uiText(store_, item.key);
        // The text after a tab is drawn as the item's shortcut column, the same on every system.
        item.action->setText(item.shortcut ? text + u'\t' + QLatin1String(item.shortcut) : text);
    }
    projectReport_->retranslate();
    for (const auto& [action, locale] : languageActions_) action->setChecked(locale == store_.state().locale);
}

}  // namespace zelkora
