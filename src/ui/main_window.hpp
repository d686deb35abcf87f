// The application window "main": the root view, the window-wide keys Ctrl/Meta+S and +O, and the
// window title that follows the locale.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"
#include "ui/view_factory.hpp"

class QKeyEvent;

namespace zelkora {

class EditActions;
class FileActions;
class KeyValueStore;
class MainLayout;
class MainMenu;

inline constexpr const char* INITIAL_WINDOW_TITLE = "Zelkora Calculator";
inline constexpr int INITIAL_WINDOW_WIDTH = 800;
inline constexpr int INITIAL_WINDOW_HEIGHT = 600;
// The least size at which every control can still be reached and the chain table still shows a
// row beside the diagram's least height.
inline constexpr int MIN_WINDOW_WIDTH = 720;
inline constexpr int MIN_WINDOW_HEIGHT = 580;
// Moving or resizing the window writes its placement at most this often.
inline constexpr int PLACEMENT_SAVE_DELAY_MS = 3000;

// The title of a locale; en-US's for a locale without one.
QString windowTitleFor(const std::string& locale);

// The title with a project file: "name — title of the locale", the name being the file's without
// the project extension, after the unsaved-work mark while the project differs from the file;
// the locale's title alone without a file.
QString windowTitleFor(const std::string& locale, const std::optional<std::string>& filePath, bool unsaved);

// Sets the window's own title, then the native title through the host; a failure of the host is
// only logged ("Failed to sync desktop window title:").
void syncWindowTitle(QWidget& window, HostServices& host, const QString& title);

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(AppStore& store, HostServices& host, const ViewFactory& views, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainMenu* menu() const { return menu_; }
    FileActions* fileActions() const { return files_; }

    // Places the window where it was when last closed (stored in kv under its own key), and keeps
    // that place up to date: when the window closes, and at most every few seconds while it is
    // moved or resized. Call before the window is shown; nothing is remembered without a store.
    void rememberPlacementIn(std::shared_ptr<KeyValueStore> kv);
    // Writes the placement now (when it changed since the last write).
    void savePlacement();
    // Whether the project differs from what was last opened or saved (the title's mark).
    bool hasUnsavedWork() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void schedulePlacementSave();
    // Sets the title when it changed, or always with force (the first showing, a new language).
    void refreshTitle(bool force);
    bool runWindowKey(const QKeyEvent* key);

    AppStore& store_;
    HostServices& host_;
    FileActions* files_;
    MainMenu* menu_;
    EditActions* edits_;
    MainLayout* layout_;
    std::shared_ptr<KeyValueStore> kv_;
    QTimer placementTimer_;
    std::string lastPlacement_;
    bool workspaceDialogs_ = false;  // whether something shows the dialogs the store opens
    Subscription titleSubscription_;
    // The project as opened or last saved, to tell unsaved work by; taken afresh with each document.
    Project savedWork_;
    std::uint64_t documentGeneration_ = 0;
    bool titleShown_ = false;
    QString title_;
};

}  // namespace zelkora
