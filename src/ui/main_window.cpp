#include "ui/main_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "core/i18n/translate.hpp"
#include "core/persistence/key_value_store.hpp"
#include "core/persistence/window_placement.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/status_toast.hpp"
#include "ui/layout/main_layout.hpp"
#include "ui/layout/store_notice_bar.hpp"
#include "ui/menus/edit_actions.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/open_save/project_file_workflow.hpp"

namespace zelkora {

QString windowTitleFor(const std::string& locale) { return catalogueText(locale, "window.title"); }

QString windowTitleFor(const std::string& locale, const std::optional<std::string>& filePath, bool unsaved) {
    const QString product = windowTitleFor(locale);
    if (!filePath || filePath->empty()) return product;
    QString name = QFileInfo(QString::fromStdString(*filePath)).fileName();
    for (const QString& extension : {QStringLiteral(".zelkora.json"), QStringLiteral(".json")}) {
        if (name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size()) {
            name.chop(extension.size());
            break;
        }
    }
    const QString mark =
        unsaved ? QString::fromStdString(translate(locale, "window.unsavedMark")) : QString();
    return mark + name + QStringLiteral(" \u2014 ") + product;
}

namespace {

// Equal work: the same name and chains; the time of saving and the model version read are no edit.
bool sameWork(const Project& a, const Project& b) {
    Project other = b;
    other.updatedAt = a.updatedAt;
    other.version = a.version;
    return sameProject(a, other);
}

}  // namespace

void syncWindowTitle(QWidget& window, HostServices& host, const QString& title) {
    window.setWindowTitle(title);
    host.setWindowTitle(title, [](HostResult<bool> r) {
        if (!r.ok()) logDiagnostic("Failed to sync desktop window title: " + r.error.toStdString(), true);
    });
}

MainWindow::MainWindow(AppStore& store, HostServices& host, const ViewFactory& views, QWidget* parent)
    : QWidget(parent), store_(store), host_(host) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromLatin1(INITIAL_WINDOW_TITLE));
    resize(INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT);
    setMinimumSize(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT);
    placementTimer_.setSingleShot(true);
    placementTimer_.setInterval(PLACEMENT_SAVE_DELAY_MS);
    connect(&placementTimer_, &QTimer::timeout, this, &MainWindow::savePlacement);

    files_ = new FileActions(store_, host_, this);
    const DialogEntryPoints dialogs = views.dialogs ? views.dialogs(this) : DialogEntryPoints{};
    workspaceDialogs_ = dialogs.workspaceDialogs;
    menu_ = new MainMenu(store_, *files_, dialogs);
    // Edit sits between File and View.
    edits_ = new EditActions(store_, host_, this);
    edits_->addMenuTo(menu_, menu_->viewMenu()->menuAction());
    layout_ = new MainLayout(store_, views, dialogs, menu_, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new StoreNoticeBar(store_, this));
    root->addWidget(layout_);

    new StatusToast(store_, this);

    savedWork_ = store_.state().project;
    documentGeneration_ = store_.documentGeneration();
    connect(layout_, &MainLayout::localeShown, this, [this](const std::string&) {
        titleShown_ = true;
        refreshTitle(true);
    });
    titleSubscription_ =
        store_.subscribe(field::Project | field::ProjectFilePath, [this](FieldMask) { refreshTitle(false); });
    connect(files_, &FileActions::saved, this, [this] {
        if (files_->lastSaved()) savedWork_ = *files_->lastSaved();
        refreshTitle(false);
    });
    // The window's keys (Ctrl+S, Ctrl+O, Ctrl+Shift+S, Ctrl+N, Ctrl+Q, F1) work everywhere in the
    // program, also in a text field, so they are taken from the application's key presses rather
    // than bound as window shortcuts.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

bool MainWindow::hasUnsavedWork() const {
    // A document that took the place of the one compared with is compared with itself.
    if (store_.documentGeneration() != documentGeneration_) return false;
    return !sameWork(store_.state().project, savedWork_);
}

void MainWindow::refreshTitle(bool force) {
    if (store_.documentGeneration() != documentGeneration_) {
        documentGeneration_ = store_.documentGeneration();
        savedWork_ = store_.state().project;
    }
    const AppState& s = store_.state();
    const QString title = windowTitleFor(s.locale, s.projectFilePath, hasUnsavedWork());
    // The host is told only once the window shows its language, and then only of a change.
    if (!titleShown_ || (!force && title == title_)) return;
    title_ = title;
    syncWindowTitle(*this, host_, title);
}

void MainWindow::rememberPlacementIn(std::shared_ptr<KeyValueStore> kv) {
    kv_ = std::move(kv);
    if (!kv_) return;
    const std::optional<std::string> stored = kv_->get(WINDOW_PLACEMENT_KEY);
    const std::optional<WindowPlacement> placement = stored ? parseWindowPlacement(*stored) : std::nullopt;
    if (!placement) return;  // first start, or a damaged entry: the initial 800 × 600
    lastPlacement_ = *stored;
    QRect r(placement->x, placement->y, placement->width, placement->height);
    r.setSize(r.size().expandedTo(minimumSize()));
    // A screen that was unplugged or made smaller since: the window comes back on the primary
    // screen, no larger than it and wholly on it.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        r.setSize(r.size().boundedTo(room.size()).expandedTo(minimumSize()));
        if (!room.contains(r.center())) r.moveCenter(room.center());
        r.moveLeft(std::max(room.left(), std::min(r.left(), room.right() + 1 - r.width())));
        r.moveTop(std::max(room.top(), std::min(r.top(), room.bottom() + 1 - r.height())));
    }
    setGeometry(r);
    if (placement->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::savePlacement() {
    placementTimer_.stop();
    if (!kv_ || !isVisible()) return;
    const bool maximized = isMaximized();
    const QRect r = (maximized || isFullScreen()) ? normalGeometry() : geometry();
    if (r.width() <= 0 || r.height() <= 0) return;
    const std::string text = formatWindowPlacement({r.x(), r.y(), r.width(), r.height(), maximized});
    if (text == lastPlacement_) return;
    // A store that cannot write is no reason to keep the window from closing.
    if (kv_->set(WINDOW_PLACEMENT_KEY, text)) lastPlacement_ = text;
}

void MainWindow::schedulePlacementSave() {
    // Moving or resizing sends a stream of events: write at most once every few seconds.
    if (kv_ && isVisible() && !placementTimer_.isActive()) placementTimer_.start();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    schedulePlacementSave();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    schedulePlacementSave();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) schedulePlacementSave();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    savePlacement();
    QWidget::closeEvent(event);
}

namespace {

enum class WindowKey { None, Open, Save, SaveAs, NewProject, Quit, Help };

WindowKey windowKeyOf(const QKeyEvent* key) {
    const auto mods =
        key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_F1 && mods == Qt::NoModifier) return WindowKey::Help;
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)) || (mods & Qt::AltModifier))
        return WindowKey::None;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key->key()) {
        case Qt::Key_O:
            return shift ? WindowKey::None : WindowKey::Open;
        case Qt::Key_S:
            return shift ? WindowKey::SaveAs : WindowKey::Save;
        case Qt::Key_N:
            return shift ? WindowKey::None : WindowKey::NewProject;
        case Qt::Key_Q:
            return shift ? WindowKey::None : WindowKey::Quit;
        default:
            return WindowKey::None;
    }
}

}  // namespace

bool MainWindow::runWindowKey(const QKeyEvent* key) {
    switch (windowKeyOf(key)) {
        case WindowKey::None:
            return false;
        case WindowKey::Open:
            files_->open();
            break;
        case WindowKey::Save:
            files_->save();
            break;
        case WindowKey::SaveAs:
            files_->saveAs();
            break;
        case WindowKey::NewProject:
            if (workspaceDialogs_) store_.openDialog(Dialog::NewProject);
            break;
        case WindowKey::Quit:
            close();
            break;
        case WindowKey::Help:
            store_.setActiveHelpTopic("user-guide");
            break;
    }
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const WindowKey which = windowKeyOf(key);
    if (which == WindowKey::None || !watched->isWidgetType()) return false;
    // Saving and opening work over a modal dialog too; the others would act behind it.
    if (which != WindowKey::Open && which != WindowKey::Save && QApplication::activeModalWidget())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut of a focused widget takes it; the press then comes here.
        event->accept();
        return true;
    }
    if (key->isAutoRepeat()) return true;
    runWindowKey(key);
    return true;  // the key's default action is suppressed
}

}  // namespace zelkora
