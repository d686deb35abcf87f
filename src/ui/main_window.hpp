// The application window "main": the root view, the window-wide keys Ctrl/Meta+S and +O, and the
// window title that follows the locale.
#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "core/store/app_store.hpp"
#include "host/host_services.hpp"
#include "ui/view_factory.hpp"

namespace zelkora {

class FileActions;
class MainLayout;
class MainMenu;

inline constexpr const char* INITIAL_WINDOW_TITLE = "Zelkora Calculator";
inline constexpr int INITIAL_WINDOW_WIDTH = 800;
inline constexpr int INITIAL_WINDOW_HEIGHT = 600;

// The window title of each locale with a catalogue.
const std::map<std::string, std::string>& WINDOW_TITLES();
// The title of a locale; en-US's for a locale without one.
QString windowTitleFor(const std::string& locale);

// Sets the window's own title, then the native title through the host; a failure of the host is
// only logged ("Failed to sync desktop window title:").
void syncWindowTitle(QWidget& window, HostServices& host, const std::string& locale);

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(AppStore& store, HostServices& host, const ViewFactory& views, QWidget* parent = nullptr);
    ~MainWindow() override;

    MainLayout* mainLayout() const { return layout_; }
    MainMenu* menu() const { return menu_; }
    FileActions* fileActions() const { return files_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppStore& store_;
    HostServices& host_;
    FileActions* files_;
    MainMenu* menu_;
    MainLayout* layout_;
};

}  // namespace zelkora
