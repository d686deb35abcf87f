// zelkora-shots: renders the real main window offscreen to PNG files, started as the program starts
// (the remembered state of $XDG_DATA_HOME restored, but never written back), and prints one JSON
// line per shot.
//
//   zelkora-shots [--project FILE] [--locale en-US,zh-CN] [--theme light,dark] [--view explorer|help]
//                 [--topic HELP_TOPIC] [--size 1280x800] [--out DIR] [--dialog update]
//                 [--results contributions|suggestions|simulation] [--dialogs]
//
// --topic opens the help view at that topic. --dialog update shows the update dialog (a sample
// release) over the window in every shot. --locale and --theme take a comma-separated list; one shot
// is made for every combination. --results shows the contributions chart in the results, and with
// suggestions also scrolls the results down to the Suggestions section; simulation scrolls to the
// Simulation section. Every shot waits (up to 60 s) for the chain's simulation to finish.
// --dialogs writes the dialogs' pictures instead (dialog-THEME-LOCALE-NAME.png: the workspace, the
// alignment menu, the chain header dialog and its calendar, a measured part's distribution menu and
// Measurements dialog, the diagram at three times its size, the project summary, About and the
// project settings), over the --project file or else a sample project with measured and hole/shaft
// rows.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <functional>

#include "core/persistence/json_writer.hpp"
#include "core/persistence/local_store_path.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/project_file.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "host/app_session.hpp"
#include "host/qt_host_services.hpp"
#include "shots/dialog_shots.hpp"
#include "shots/settle.hpp"
#include "ui/dialogs/update_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/theme/theme_controller.hpp"

using namespace zelkora;

namespace {

struct Options {
    QString project;
    QStringList locales;
    QStringList themes;
    QString view;
    QString topic;
    QSize size{1280, 800};
    QString out = QStringLiteral("shots");
    QString dialog;
    QString results;
    bool dialogs = false;
};

[[noreturn]] void usage(const char* problem) {
    std::fprintf(
        stderr,
        "zelkora-shots: %s\nusage: zelkora-shots [--project FILE] [--locale L[,L]] [--theme light|dark[,...]]"
        " [--view explorer|help] [--topic ID] [--size WxH] [--out DIR] [--dialog update] [--results KIND]"
        " [--dialogs]\n",
        problem);
    std::exit(2);
}

Options parse(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) usage("an option lacks its value");
            return args[++i];
        };
        if (a == u"--project")
            o.project = value();
        else if (a == u"--locale")
            o.locales = value().split(u',', Qt::SkipEmptyParts);
        else if (a == u"--theme")
            o.themes = value().split(u',', Qt::SkipEmptyParts);
        else if (a == u"--view")
            o.view = value();
        else if (a == u"--topic")
            o.topic = value();
        else if (a == u"--out")
            o.out = value();
        else if (a == u"--results")
            o.results = value();
        else if (a == u"--dialog")
            o.dialog = value();
        else if (a == u"--dialogs")
            o.dialogs = true;
        else if (a == u"--size") {
            const QStringList wh = value().split(u'x');
            bool okW = false, okH = false;
            if (wh.size() == 2) o.size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
            if (!okW || !okH || o.size.width() < 100 || o.size.height() < 100)
                usage("--size must be WxH, e.g. 1280x800");
        } else {
            usage("unknown option");
        }
    }
    for (const QString& t : o.themes)
        if (t != u"light" && t != u"dark") usage("--theme takes light or dark");
    if (!o.dialog.isEmpty() && o.dialog != u"update") usage("--dialog takes update");
    if (!o.view.isEmpty() && o.view != QLatin1String(VIEW_EXPLORER) && o.view != QLatin1String(VIEW_HELP))
        usage("--view takes explorer or help");
    return o;
}

// A copy of the user's remembered entries, so that the shots never change them.
std::shared_ptr<KeyValueStore> rememberedCopy() {
    auto copy = std::make_shared<MemoryKeyValueStore>();
    if (auto path = localStorePath(); path && std::filesystem::exists(*path)) {
        SqliteKeyValueStore local(*path);
        for (const char* key : {REMEMBERED_STATE_KEY, THEME_KEY})
            if (auto value = local.get(key)) copy->set(key, *value);
    }
    return copy;
}

// As File > Open: the file picked in the dialog becomes readable, is read and parsed, and a project
// with chains replaces the current one. Any failure ends the tool.
void openProject(AppSession& session, const QString& project) {
    const QString path = QFileInfo(project).absoluteFilePath();
    session.host().policy().grant(path);
    bool done = false;
    session.host().readText(path, [&](HostResult<QString> r) {
        done = true;
        if (!r.ok()) {
            std::fprintf(stderr, "zelkora-shots: %s\n", r.error.toLocal8Bit().constData());
            std::exit(1);
        }
        ParseResult parsed = parseProjectFile(r.value->toStdString());
        if (!parsed.ok()) {
            std::fprintf(stderr, "zelkora-shots: %s: %s\n", path.toLocal8Bit().constData(),
                         parsed.error.c_str());
            std::exit(1);
        }
        session.store().loadProject(path.toStdString(), *parsed.project);
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The update dialog over the window, offering a sample release.
std::unique_ptr<UpdateDialog> sampleUpdateDialog(AppSession& session, MainWindow& window) {
    UpdateCheckResult sample;
    sample.status = UpdateCheckResult::Status::UpdateAvailable;
    sample.currentVersion = CURRENT_VERSION;
    sample.remoteVersion = "0.2.0";
    sample.releasedAt = "2026-06-26T10:00:00.000Z";
    sample.downloadUrl = "https://zelkora.app/downloads/Zelkora-0.2.0-x86_64.AppImage";
    sample.downloadLabel = "Zelkora-0.2.0-x86_64.AppImage";
    auto dialog = std::make_unique<UpdateDialog>(session.store(), sample, session.store().state().locale,
                                                 ProductInfo{}.downloadPageUrl, session.host(), &window);
    dialog->open(dialog->downloadButton());
    return dialog;
}

// The results scrolled down to the section of that object name ("methods", "simulation").
void scrollResultsTo(MainWindow& window, const QString& section) {
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("resultsScroll"));
    auto* target = window.findChild<QWidget*>(section);
    if (!scroll || !target) return;
    scroll->ensureWidgetVisible(target, 0, 0);
    scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - 40);
    settle(120);
}

// Saves the picture as that file of the output folder and prints its line (the file, then what
// facts writes); false when the file cannot be written.
bool savePicture(const QImage& image, const Options& options, const QString& name,
                 const std::function<void(json::ObjectWriter&)>& facts) {
    const QString file = QDir(options.out).absoluteFilePath(name);
    if (!image.save(file)) {
        std::fprintf(stderr, "zelkora-shots: cannot write %s\n", file.toLocal8Bit().constData());
        return false;
    }
    std::string line;
    json::ObjectWriter o(line);
    o.text("file", file.toStdString());
    facts(o);
    o.close();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return true;
}

// Saves the window as the index-th shot and prints its line; false when the file cannot be written.
bool writeShot(MainWindow& window, const AppState& s, const Options& options, int index, const QString& theme,
               const QString& locale) {
    const QString view = s.activeView == VIEW_HELP
                             ? QString::fromStdString(VIEW_HELP + ("-" + s.activeHelpTopic))
                             : QString::fromStdString(s.activeView);
    const QString name =
        QStringLiteral("shot-%1-%2-%3-%4.png").arg(index, 2, 10, QLatin1Char('0')).arg(view, theme, locale);
    return savePicture(window.grab().toImage(), options, name, [&](json::ObjectWriter& o) {
        o.text("title", window.windowTitle().toStdString());
        o.text("locale", s.locale);
        o.text("theme", theme.toStdString());
        o.text("activeView", s.activeView);
        o.text("activeChainId", s.activeChainId);
        o.text("analysisOutcome", toText(s.analysis.analysisOutcome));
    });
}

// The dialogs' pictures in this theme and language.
bool writeDialogPictures(AppSession& session, const Options& options, const QString& theme,
                         const QString& locale) {
    return writeDialogShots(session, [&](const QImage& image, const QString& dialog) {
        const QString name = QStringLiteral("dialog-%1-%2-%3.png").arg(theme, locale, dialog);
        return savePicture(image, options, name, [&](json::ObjectWriter& o) {
            o.text("locale", locale.toStdString());
            o.text("theme", theme.toStdString());
            o.text("dialog", dialog.toStdString());
        });
    });
}

int run(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    installFatalStartHandler();
    QApplication app(argc, argv);
    requireWindowSystem();
    removeFatalStartHandler();
    const Options options = parse(app.arguments());

    AppSessionOptions sessionOptions;
    sessionOptions.kv = rememberedCopy();
    sessionOptions.readSystemAppearance = false;
    sessionOptions.startupUpdateCheck = false;  // shots never ask the network
    AppSession session(app, sessionOptions);
    AppStore& store = session.store();

    if (!options.project.isEmpty()) openProject(session, options.project);
    if (options.dialogs && options.project.isEmpty()) loadDialogSample(session);
    if (!options.view.isEmpty()) store.setActiveView(options.view.toStdString());
    if (!options.topic.isEmpty()) store.setActiveHelpTopic(options.topic.toStdString());
    if (options.results == u"contributions" || options.results == u"suggestions")
        store.setResultsChart(RESULTS_CHART_CONTRIBUTIONS);

    MainWindow& window = session.window();
    // The size asked for, whatever placement the remembered entries hold.
    window.setWindowState(Qt::WindowNoState);
    window.resize(options.size);
    window.show();
    settle(150);

    QDir().mkpath(options.out);
    const QStringList locales = options.locales.isEmpty()
                                    ? QStringList{QString::fromStdString(store.state().locale)}
                                    : options.locales;
    const QStringList themes =
        options.themes.isEmpty()
            ? QStringList{session.theme().isDark() ? QStringLiteral("dark") : QStringLiteral("light")}
            : options.themes;
    int index = 0;
    for (const QString& theme : themes) {
        session.theme().setChosen(theme);
        for (const QString& locale : locales) {
            store.setLocale(locale.toStdString());
            if (options.dialogs) {
                if (!writeDialogPictures(session, options, theme, locale)) return 1;
                continue;
            }
            std::unique_ptr<UpdateDialog> dialog;
            if (options.dialog == u"update") dialog = sampleUpdateDialog(session, window);
            settle(dialog ? 400 : 120);
            QElapsedTimer waited;
            waited.start();
            while (!store.currentSimulation() && waited.elapsed() < 60000) settle(50);
            if (options.results == u"suggestions") scrollResultsTo(window, QStringLiteral("methods"));
            if (options.results == u"simulation") scrollResultsTo(window, QStringLiteral("simulation"));
            if (!writeShot(window, store.state(), options, ++index, theme, locale)) return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A failure the tool did not foresee ends it with a line, not with an abort.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelkora-shots: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "zelkora-shots: unexpected failure\n");
    }
    return 1;
}
