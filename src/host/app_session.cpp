#include "host/app_session.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "core/persistence/entry_aside.hpp"
#include "core/persistence/local_store_path.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "host/qt_host_services.hpp"
#include "host/startup_update_check.hpp"
#include "ui/app_views.hpp"
#include "ui/main_window.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/system_appearance.hpp"
#include "ui/theme/theme_controller.hpp"

namespace zelkora {

namespace {

QtMessageHandler previousHandler = nullptr;

[[noreturn]] void fatalStart(const QString& reason) {
    std::fprintf(stderr, "zelkora: fatal: the main window cannot be created: %s\n",
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(FATAL_START_STATUS);
}

void startHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) fatalStart(message);
    if (previousHandler) previousHandler(type, context, message);
}

// How often the key/value store is looked at for that.
constexpr int POLL_INTERVAL_MS = 1000;

// Kept-aside entries go through the program's one atomic write.
std::string writeKeptEntry(const std::filesystem::path& path, std::string_view bytes) {
    const QString error = writeFileAtomically(QString::fromStdString(path.string()),
                                              QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return error.toStdString();
}

}  // namespace

void installFatalStartHandler() { previousHandler = qInstallMessageHandler(startHandler); }

void removeFatalStartHandler() { qInstallMessageHandler(previousHandler); }

void requireWindowSystem() {
    if (!QGuiApplication::primaryScreen()) fatalStart(QStringLiteral("no screen is available"));
}

AppSession::AppSession(QApplication& app, AppSessionOptions options) {
    app.setApplicationName(QStringLiteral("Zelkora"));
    // Matches the installed zelkora.desktop, so that the desktop shows its icon for the window.
    app.setDesktopFileName(QStringLiteral("zelkora"));
    app.setApplicationVersion(QStringLiteral(ZELKORA_VERSION));
    app.setOrganizationDomain(QStringLiteral("zelkora.com"));
    app.setStyle(createApplicationStyle());
    installInterfaceFont();

    kv_ = std::move(options.kv);
    std::shared_ptr<EntryAsideFolder> aside;
    if (!kv_) {
        if (auto path = localStorePath()) {
            kv_ = std::make_shared<SqliteKeyValueStore>(*path, options.storeOptions);
            aside = std::make_shared<EntryAsideFolder>(path->parent_path(), writeKeptEntry);
        }
    }

    // The store restores the remembered state and the chosen theme synchronously, before anything
    // is drawn; the theme is in force before the first view is made.
    store_ = std::make_unique<AppStore>(kv_, std::move(aside));
    appearance_ = std::make_unique<SystemAppearance>(options.readSystemAppearance);
    theme_ = std::make_unique<ThemeController>(*store_, *appearance_);
    theme_->installKeyToggle(app);
    if (kv_) {
        kv_->setExternalChangeListener([this](const std::string& key) {
            if (key == THEME_KEY) store_->adoptStoredTheme();
        });
        // Another running copy's change of the theme is looked for, and a locked store tried again.
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            kv_->poll();
            store_->retryRemembering();
        });
        poll_.start(POLL_INTERVAL_MS);
    }

    host_ = std::make_unique<QtHostServices>();
    UpdateCheckSettings updates;
    updates.cache = kv_;
    window_ = std::make_unique<MainWindow>(*store_, *host_, makeAppViews(*store_, *host_, updates));
    window_->rememberPlacementIn(kv_);
    window_->fileActions()->rememberRecentIn(kv_);
    host_->setWindow(window_.get());
    if (options.startupUpdateCheck) runUpdateCheckAfterFirstFrame(*window_);
}

void AppSession::openFile(const QString& path) {
    // Named by the user at the start or handed over by a later start: as if picked in the dialog.
    host_->policy().grant(path);
    window_->fileActions()->openPath(path);
}

void AppSession::bringToFront() {
    QWidget& w = *window_;
    w.show();
    w.setWindowState((w.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    w.raise();
    w.activateWindow();
}

AppSession::~AppSession() {
    poll_.stop();
    if (kv_) kv_->setExternalChangeListener({});
    window_.reset();
    host_.reset();
    theme_.reset();
    store_.reset();
}

}  // namespace zelkora
