// How the program starts: zelkora FILE, one running copy that takes the files of later starts,
// and the notices about remembered work kept aside. The copies are the real program, each with
// its own data and runtime folders.
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "core/model/chain_factory.hpp"
#include "core/persistence/entry_aside.hpp"
#include "core/persistence/local_store_path.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/persistence/sqlite_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "core/update/product_info.hpp"
#include "host/app_session.hpp"
#include "host/single_copy.hpp"
#include "ui/layout/store_notice_bar.hpp"
#include "ui/main_window.hpp"
#include "ui/menus/edit_actions.hpp"

using namespace zelkora;

namespace {

const QString FIXTURES = QStringLiteral(ZELKORA_FIXTURES);

// The data and runtime folders of one user session, and the program started in it.
struct Session {
    QTemporaryDir dir;
    QString data() const { return dir.filePath("data"); }
    QString run() const { return dir.filePath("run"); }
    QString storePath() const { return data() + "/zelkora/local-store.sqlite3"; }
    Session() {
        QDir().mkpath(data());
        QDir().mkpath(run());
        QFile::setPermissions(run(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    static QString program() { return QDir(QCoreApplication::applicationDirPath()).filePath("../zelkora"); }

    std::unique_ptr<QProcess> start(const QStringList& args) const {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", data());
        env.insert("XDG_RUNTIME_DIR", run());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program(), args);
        return p;
    }
    // The socket of the running copy, once it listens.
    bool listening() const {
        for (const QFileInfo& f : QDir(run()).entryInfoList(QDir::System | QDir::Files))
            if (f.fileName().startsWith("zelkora-") && !f.fileName().endsWith(".lock")) return true;
        return false;
    }
    std::optional<RememberedState> remembered() const {
        if (!QFile::exists(storePath())) return std::nullopt;
        auto text = SqliteKeyValueStore(storePath().toStdString()).get(REMEMBERED_STATE_KEY);
        return text ? restoreRememberedState(*text) : std::nullopt;
    }
    std::optional<std::string> rememberedPath() const {
        auto r = remembered();
        return r ? r->projectFilePath : std::nullopt;
    }
    // A fresh start at the first window size has shown its window once it has remembered the
    // explorer it folds away; until then it still has a change of its own to write.
    bool firstWindowShown() const {
        auto r = remembered();
        return r && !r->sidebarVisible;
    }
};

void stop(QProcess& p) {
    p.kill();
    p.waitForFinished(10000);
}

// A variable of the in-process environment; put back at the end.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value) : name_(name), old_(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv() { qputenv(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
};

QMessageBox* shownMessageBox(QWidget& window) {
    for (auto* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

}  // namespace

class TestAppStart : public QObject {
    Q_OBJECT
private slots:
    // --help and --version answer without a display; a wrong command line is a usage error.
    void commandLineIsReadBeforeAnyWindow() {
        struct Case {
            QStringList args;
            int status;
            QString out;  // the start of standard output
            QString err;  // a part of standard error
        };
        const QList<Case> cases = {
            {{"--version"}, 0, QStringLiteral("zelkora ") + CURRENT_VERSION + "\n", {}},
            {{"--help"}, 0, "zelkora - ", {}},
            {{"-platform", "nowhere", "--version"}, 0, "zelkora ", {}},
            {{"--frobnicate"}, 2, {}, "usage: zelkora"},
            {{"a.json", "b.json"}, 2, {}, "usage: zelkora"},
        };
        for (const Case& c : cases) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
            p.setProcessEnvironment(env);
            p.start(Session::program(), c.args);
            QVERIFY(p.waitForFinished(30000));
            const QString context = c.args.join(' ');
            QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(context));
            QCOMPARE(p.exitCode(), c.status);
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(out.startsWith(c.out), qPrintable(context + ": " + out));
            QVERIFY2(err.contains(c.err), qPrintable(context + ": " + err));
        }
    }

    void laterStartsHandTheirFileToTheRunningCopy() {
        Session s;
        const QString example = FIXTURES + "/example.zelkora.json";
        const QString gasket = FIXTURES + "/gasket.zelkora.json";
        auto first = s.start({});
        QTRY_VERIFY_WITH_TIMEOUT(s.listening(), 30000);

        auto second = s.start({example});
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(s.rememberedPath(), std::optional<std::string>(example.toStdString()),
                                  10000);
        auto bare = s.start({});  // only comes to the front
        QVERIFY(bare->waitForFinished(30000));
        QCOMPARE(bare->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // A copy killed leaves its socket behind; the next start runs and opens its file itself.
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        first->waitForFinished(10000);
        QVERIFY(s.listening());
        auto next = s.start({gasket});
        QTRY_COMPARE_WITH_TIMEOUT(s.rememberedPath(), std::optional<std::string>(gasket.toStdString()),
                                  30000);
        QCOMPARE(next->state(), QProcess::Running);
        auto last = s.start({example});
        QVERIFY(last->waitForFinished(30000));
        QCOMPARE(last->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(s.rememberedPath(), std::optional<std::string>(example.toStdString()),
                                  10000);
        stop(*next);
    }

    // A running copy that does not answer (stopped) is waited for two seconds, then the later
    // start runs on its own; neither copy's work is lost.
    void aCopyThatDoesNotAnswerIsNotWaitedFor() {
        Session s;
        const QString example = FIXTURES + "/example.zelkora.json";
        auto first = s.start({});
        QTRY_VERIFY_WITH_TIMEOUT(s.listening(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(s.firstWindowShown(), 30000);
        ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        auto second = s.start({example});
        QTRY_COMPARE_WITH_TIMEOUT(s.rememberedPath(), std::optional<std::string>(example.toStdString()),
                                  30000);
        QVERIFY(clock.elapsed() >= 2000);
        QCOMPARE(second->state(), QProcess::Running);
        ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
        // The first copy now reads the message the second gave up on: it must not act on it (it
        // would open the file a second time and, writing, keep the second copy's entry aside),
        // and its timer changes nothing it did not read.
        QTest::qWait(2500);
        QCOMPARE(s.rememberedPath(), std::optional<std::string>(example.toStdString()));
        QVERIFY(QDir(s.data() + "/zelkora")
                    .entryList({"zelkora-app.damaged-*", "zelkora-app.other-copy-*", "zelkora-app.locked-*"})
                    .isEmpty());
        stop(*first);
        stop(*second);
    }

    // A copy still building its window has taken the socket but answers nothing until its event
    // loop runs: a later start waits for it and hands its file over, however long that takes,
    // instead of giving up after the answer time and running as a second copy.
    void aLaterStartWaitsForACopyStillStarting() {
        Session s;
        ScopedEnv home("XDG_DATA_HOME", s.data());
        ScopedEnv runtime("XDG_RUNTIME_DIR", s.run());
        SingleCopy starting(SingleCopy::serverPathFor(localStorePath()));
        QCOMPARE(starting.start(std::nullopt), SingleCopy::Start::First);
        QSignalSpy handed(&starting, &SingleCopy::handedOver);
        const QString example = FIXTURES + "/example.zelkora.json";
        auto later = s.start({example});
        QVERIFY(!later->waitForFinished(static_cast<int>(HANDOVER_ANSWER_TIME.count()) + 2000));
        starting.answerLaterStarts();
        QTRY_COMPARE_WITH_TIMEOUT(handed.count(), 1, 30000);
        QCOMPARE(handed.at(0).at(0).toString(), example);
        // It may have ended while the wait above ran the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(later->state(), QProcess::NotRunning, 30000);
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }

    void theSocketIsThisUsersAndThisDataFoldersOwn() {
        const QString a = SingleCopy::serverPathFor(
            std::filesystem::path("/home/a/.local/share/zelkora/local-store.sqlite3"));
        const QString b =
            SingleCopy::serverPathFor(std::filesystem::path("/tmp/x/zelkora/local-store.sqlite3"));
        QVERIFY(a != b);
        QCOMPARE(a, SingleCopy::serverPathFor(
                        std::filesystem::path("/home/a/.local/share/zelkora/local-store.sqlite3")));
    }

    // In process: the remembered work comes back first; a file that cannot be opened says why and
    // leaves it; a file that opens replaces it.
    void aFileGivenAtStartOpensAfterTheRememberedWork() {
        Session s;
        ScopedEnv home("XDG_DATA_HOME", s.data());
        QDir().mkpath(s.data() + "/zelkora");
        RememberedState r;
        r.project = createProject("Remembered", true, LOCALE_EN_US);
        r.activeChainId = r.project.chains[0]->id;
        QVERIFY(SqliteKeyValueStore(s.storePath().toStdString())
                    .set(REMEMBERED_STATE_KEY, serializeRememberedState(r)));
        const QString broken = s.dir.filePath("broken.zelkora.json");
        std::ofstream(broken.toStdString()) << "{\"chains\": [";

        AppSession session(*qobject_cast<QApplication*>(QCoreApplication::instance()),
                           AppSessionOptions{.readSystemAppearance = false});
        session.window().show();
        for (const QString& bad : {s.dir.filePath("missing.zelkora.json"), broken}) {
            session.openFile(bad);
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = shownMessageBox(session.window())) != nullptr);
            QVERIFY(!box->text().isEmpty());
            box->close();
            QCOMPARE(session.store().state().project.projectName, std::string("Remembered"));
        }
        session.openFile(FIXTURES + "/example.zelkora.json");
        QTRY_COMPARE(session.store().state().projectFilePath,
                     std::optional<std::string>((FIXTURES + "/example.zelkora.json").toStdString()));
        // The file replaced the remembered work undoably: it comes back, without a file.
        session.window().findChild<QAction*>("editUndo")->trigger();
        QCOMPARE(session.store().state().project.projectName, std::string("Remembered"));
        QCOMPARE(session.store().state().projectFilePath, std::nullopt);
    }

    // One wrong byte in the remembered entry: the first action keeps it, byte for byte, beside
    // the store, and the window says where.
    void aDamagedEntryIsKeptAndTheWindowSaysWhere() {
        Session s;
        ScopedEnv home("XDG_DATA_HOME", s.data());
        QDir().mkpath(s.data() + "/zelkora");
        RememberedState r;
        r.project = createProject("Damaged", true, LOCALE_ZH_CN);
        r.activeChainId = r.project.chains[0]->id;
        std::string damaged = serializeRememberedState(r);
        damaged[damaged.size() / 2] = '\x01';
        QVERIFY(SqliteKeyValueStore(s.storePath().toStdString()).set(REMEMBERED_STATE_KEY, damaged));

        AppSession session(*qobject_cast<QApplication*>(QCoreApplication::instance()),
                           AppSessionOptions{.readSystemAppearance = false});
        session.window().show();
        // Told from the first frame, before any action.
        auto* bar = session.window().findChild<StoreNoticeBar*>();
        QVERIFY(bar && bar->isVisible());
        const auto& notice = session.store().state().storeNotice;
        QVERIFY(notice && notice->kind == StoreNotice::Kind::DamagedEntryKept);
        QVERIFY(bar->text().contains(QString::fromStdString(notice->path)));
        QCOMPARE(QFileInfo(QString::fromStdString(notice->path)).absolutePath(), s.data() + "/zelkora");
        QFile kept(QString::fromStdString(notice->path));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll().toStdString(), damaged);
        session.store().setLocale(LOCALE_ZH_CN);
        QVERIFY(bar->text().contains(QStringLiteral("另存为")));
        bar->findChild<QToolButton*>()->click();
        QVERIFY(!bar->isVisible());
    }

    // Another copy wrote the remembered entry while this one was open: the notice raised then
    // floats over the window's foot, and nothing under the pointer moves.
    void aNoticeRaisedLaterMovesNothing() {
        Session s;
        ScopedEnv home("XDG_DATA_HOME", s.data());
        AppSession session(*qobject_cast<QApplication*>(QCoreApplication::instance()),
                           AppSessionOptions{.readSystemAppearance = false});
        session.window().resize(800, 600);
        session.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&session.window()));
        session.store().toggleSidebar();
        auto* bar = session.window().findChild<StoreNoticeBar*>();
        QVERIFY(bar && !bar->isVisible());
        auto* menus = session.window().findChild<QMenuBar*>();
        QVERIFY(menus);
        const QPoint before = menus->mapTo(&session.window(), QPoint(0, 0));

        RememberedState other;
        other.project = createProject("Other copy", true, LOCALE_EN_US);
        other.activeChainId = other.project.chains[0]->id;
        QVERIFY(SqliteKeyValueStore(s.storePath().toStdString())
                    .set(REMEMBERED_STATE_KEY, serializeRememberedState(other)));
        session.store().toggleSidebar();
        QVERIFY(session.store().state().storeNotice);
        QVERIFY(bar->isVisible());  // floating: over the window's foot, the menus unmoved
        QCoreApplication::processEvents();
        QCOMPARE(menus->mapTo(&session.window(), QPoint(0, 0)), before);
        QCOMPARE(bar->geometry().bottom(), bar->parentWidget()->height() - 1);
        QVERIFY(bar->text().contains(QString::fromStdString(session.store().state().storeNotice->path)));
    }
};

QTEST_MAIN(TestAppStart)
#include "test_app_start.moc"
