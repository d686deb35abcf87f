#include "ui/main_window.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/layout/main_layout.hpp"
#include "ui/layout/store_notice_bar.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/open_save/project_file_workflow.hpp"

namespace zelkora {

const std::map<std::string, std::string>& WINDOW_TITLES() {
    static const std::map<std::string, std::string> titles{
        {LOCALE_ZH_CN, "泽柯拉"},
        {LOCALE_EN_US, "Zelkora Calculator"},
    };
    return titles;
}

QString windowTitleFor(const std::string& locale) {
    const auto& titles = WINDOW_TITLES();
    auto it = titles.find(locale);
    if (it == titles.end()) it = titles.find(LOCALE_EN_US);
    return QString::fromStdString(it->second);
}

void syncWindowTitle(QWidget& window, HostServices& host, const std::string& locale) {
    const QString title = windowTitleFor(locale);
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

    files_ = new FileActions(store_, host_, this);
    const DialogEntryPoints dialogs = views.dialogs ? views.dialogs(this) : DialogEntryPoints{};
    menu_ = new MainMenu(store_, *files_, dialogs);
    layout_ = new MainLayout(store_, views, dialogs, menu_, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(new StoreNoticeBar(store_, this));
    root->addWidget(layout_);

    connect(layout_, &MainLayout::localeShown, this,
            [this](const std::string& locale) { syncWindowTitle(*this, host_, locale); });
    // Ctrl+S and Ctrl+O work everywhere in the program, also in a text field or a modal dialog, so
    // they are taken from the application's key presses rather than bound as window shortcuts.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    if (key->key() != Qt::Key_S && key->key() != Qt::Key_O) return false;
    if (!watched->isWidgetType()) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no shortcut of a focused widget takes it; the press then comes here.
        event->accept();
        return true;
    }
    if (key->isAutoRepeat()) return true;
    if (key->key() == Qt::Key_S)
        files_->save();
    else
        files_->open();
    return true;  // the key's default action is suppressed
}

}  // namespace zelkora
