// Open, Save and Save As against the scripted host: the dialogs, the direct write to a known path and
// its fall-back, cancelling, failures with their messages and log lines.
#include <QAction>
#include <QMenu>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "core/i18n/translate.hpp"
#include "core/model/chain_factory.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/project_file.hpp"
#include "core/persistence/remembered_state.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/kit/status_toast.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/open_save/project_file_workflow.hpp"

using namespace zelkora;
using namespace zelkora::test;

namespace {

// Holds the log text gathered by collect; it is global because a Qt message handler is a plain
// function with no place for state.
QStringList logLines;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { logLines << text; }

struct LogCapture {
    QtMessageHandler previous;
    LogCapture() {
        logLines.clear();
        // Swaps in collect and keeps the handler it replaces, which the destructor puts back, so a
        // capture covers exactly the lifetime of one LogCapture; constructing one also clears
        // lines left from earlier.
        previous = qInstallMessageHandler(collect);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Counts the lines that begin with prefix, so a test can require a log line to appear exactly
    // once whatever detail follows it.
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& l : logLines) n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// The fixed first part of the save-failure message; tests append the expected reason paragraph or
// check it as a prefix.
const QString SAVE_FAILED =
    "Save failed. Please choose a location with Save As, or verify the app can write to that file.";

// Builds file contents for the scripted host: a new project with the given name, serialised, so
// opening that file yields that name.
QString projectText(const std::string& name) {
    return QString::fromStdString(serializeProject(createProject(name, true, LOCALE_EN_US)));
}

// A local store that another program holds locked until the test frees it: nothing can be read or
// written meanwhile.
class LockedAtStart : public MemoryKeyValueStore {
public:
    // While true, every read returns nothing, every write fails, isLocked reports true and
    // retryOpen fails; clearing it lets all of them through to the in-memory store.
    bool locked = false;
    std::optional<std::string> get(const std::string& key) override {
        return locked ? std::nullopt : MemoryKeyValueStore::get(key);
    }
    bool set(const std::string& key, const std::string& value) override {
        return !locked && MemoryKeyValueStore::set(key, value);
    }
    bool setChanged(const std::string& key, const std::string& value,
                    const std::vector<ByteRange>& changed) override {
        return !locked && MemoryKeyValueStore::setChanged(key, value, changed);
    }
    bool isLocked() const override { return locked; }
    bool retryOpen() override { return !locked; }
};

// The accessible text of the toast each time it comes into view.
struct ToastWatch : QObject {
    QStringList shown;
    explicit ToastWatch(QWidget* toast) { toast->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Records the accessible name at each Show and returns false so the toast still receives
        // the event; hiding the toast and showing it again adds another entry.
        if (event->type() == QEvent::Show) shown << static_cast<QWidget*>(watched)->accessibleName();
        return false;
    }
};

}  // namespace

class TestOpenSave : public QObject {
    Q_OBJECT
private slots:
    void saveNeverSavedAsksForAFile() {
        WindowFixture f;
        // The scripted host answers the next save dialog with this path.
        f.host.saveAnswers.push_back(QString("/home/u/a.zelkora.json"));
        f.window->fileActions()->save();
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 1);
        // With no path known, Save opens a dialog that proposes the default project name and
        // offers one filter covering both extensions.
        const FileDialogOptions& o = f.host.saveDialogs[0];
        QCOMPARE(o.title, QString("Save Project"));
        QCOMPARE(o.defaultPath, QString("Untitled Project.zelkora.json"));
        QCOMPARE(o.filters.size(), 1);
        QCOMPARE(o.filters[0].name, QString("Zelkora Project"));
        QCOMPARE(o.filters[0].extensions, (QStringList{"zelkora.json", "json"}));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/a.zelkora.json"));
        // The text written to the chosen path must parse back as a project file.
        QVERIFY(parseProjectFile(f.host.writtenText("/home/u/a.zelkora.json").toStdString()).ok());
        QVERIFY(f.host.messages.isEmpty());

        // Now the path is known: the next save writes without a dialog.
        f.window->fileActions()->save();
        settle();
        // The dialog count stays at one while writes reach two, both going to the same path.
        QCOMPARE(f.host.saveDialogs.size(), 1);
        QCOMPARE(f.host.writes.size(), 2);
        QCOMPARE(f.host.writes[1].path, QString("/home/u/a.zelkora.json"));
    }

    // The store is locked at start and freed later, the window open all along: each message comes
    // into view once, and the remembered work coming back shows no empty or earlier message.
    void toastShowsEachMessageOnceAcrossALockedStart() {
        auto kv = std::make_shared<LockedAtStart>();
        RememberedState remembered;
        remembered.project = createProject("Remembered", true, LOCALE_EN_US);
        remembered.activeChainId = remembered.project.chains[0]->id;
        remembered.locale = LOCALE_ZH_CN;
        // The remembered state is written before the lock is set, so it is in the store but cannot
        // be read when the window starts.
        kv->set(REMEMBERED_STATE_KEY, serializeRememberedState(remembered));
        kv->locked = true;
        WindowFixture f(kv);
        // Starting against the locked store leaves a StoreLocked notice, yet the toast stays
        // hidden.
        QVERIFY(f.store->state().storeNotice);
        QCOMPARE(f.store->state().storeNotice->kind, StoreNotice::Kind::StoreLocked);
        // The toast is looked up by its object name.
        auto* toast = f.window->findChild<StatusToast*>("statusToast");
        ToastWatch watch(toast);
        QVERIFY(!toast->isVisible());

        f.store->postStatus("status.saved", {{"file", "a.zelkora.json"}});
        settle();
        QCOMPARE(watch.shown, QStringList{"Saved a.zelkora.json"});
        // Hiding the toast stands in for its timeout, so any later Show counts as a new showing.
        toast->hide();                // its time is up
        // This first retry finds the store still locked; only the second retry, after unlocking,
        // restores the remembered project.
        f.store->retryRemembering();  // still locked
        kv->locked = false;
        f.store->retryRemembering();
        settle();
        QCOMPARE(f.store->state().project.projectName, std::string("Remembered"));
        QCOMPARE(f.store->state().storeNotice->kind, StoreNotice::Kind::RememberedRestored);
        // Restoring sets the RememberedRestored notice but shows nothing in the toast: the count
        // stays at one, with no empty or repeated message.
        QCOMPARE(watch.shown.size(), 1);
        QVERIFY(!toast->isVisible());

        f.store->postStatus("status.saved", {{"file", "b.zelkora.json"}});
        settle();
        // The restored state carried the zh-CN locale, so the next status is worded in zh-CN,
        // while the first message stays in English.
        QCOMPARE(watch.shown, (QStringList{"Saved a.zelkora.json",
                                           QString::fromStdString(translate(LOCALE_ZH_CN, "status.saved",
                                                                            {{"file", "b.zelkora.json"}}))}));
    }

    // The title names the file and marks work not saved to it; a save says so for a moment.
    void titleNamesTheFileAndMarksUnsavedWork() {
        WindowFixture f;
        QCOMPARE(f.window->windowTitle(), QString("Zelkora Calculator"));
        f.store->setProjectName("Edited before any file");
        settle();
        // Before any file is known, edits put no unsaved mark in the title.
        QCOMPARE(f.window->windowTitle(), QString("Zelkora Calculator"));

        f.host.saveAnswers.push_back(QString("/home/u/bracket.zelkora.json"));
        f.window->fileActions()->save();
        settle();
        // The save dialog also carries zelkora.json as its default suffix.
        QCOMPARE(f.host.saveDialogs[0].defaultSuffix, QString("zelkora.json"));
        // The title uses the file name without ".zelkora.json", then an em dash and the app name;
        // the host receives the same text.
        QCOMPARE(f.window->windowTitle(), QString("bracket \u2014 Zelkora Calculator"));
        QCOMPARE(f.host.titles.last(), f.window->windowTitle());
        auto* toast = f.window->findChild<StatusToast*>("statusToast");
        QVERIFY(toast->isVisible());
        // The toast's accessible name carries the message, here naming the saved file.
        QCOMPARE(toast->accessibleName(), QString("Saved bracket.zelkora.json"));
        // The toast lies over the window's foot and takes no click.
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(f.window->rect().contains(toast->geometry()));

        f.store->setProjectName("Renamed");
        settle();
        // An edit made after saving puts "*" in front of the title.
        QCOMPARE(f.window->windowTitle(), QString("*bracket \u2014 Zelkora Calculator"));
        QCOMPARE(f.host.titles.last(), f.window->windowTitle());
        // Undone, the project is the file's again.
        f.store->undo();
        settle();
        // Undoing back to the saved project removes the mark; changing the locale afterwards
        // changes the app name but adds no mark.
        QCOMPARE(f.window->windowTitle(), QString("bracket \u2014 Zelkora Calculator"));
        f.store->setLocale(LOCALE_ZH_CN);
        settle();
        QCOMPARE(f.window->windowTitle(), QString("bracket \u2014 泽柯拉"));

        // Another file opened: named, and nothing unsaved in it.
        f.store->setProjectName("Renamed again");
        f.host.files["/home/u/other.json"] = projectText("Other");
        f.host.openAnswers.push_back(QString("/home/u/other.json"));
        f.window->fileActions()->open();
        settle();
        // Opening "other.json" titles the window "other", dropping ".json" as well, and the opened
        // file counts as saved even though the previous project held an unsaved rename.
        QCOMPARE(f.window->windowTitle(), QString("other \u2014 泽柯拉"));
        QVERIFY(!f.window->hasUnsavedWork());
    }

    void unwritableKnownPathFallsBackToTheDialog() {
        WindowFixture f;
        f.host.saveAnswers.push_back(QString("/srv/old.zelkora.json"));
        f.window->fileActions()->save();
        settle();
        // From here on, writes to the known path fail as not allowed.
        f.host.unwritable.insert("/srv/old.zelkora.json");
        f.host.writeFailure = HostFailure::NotAllowed;
        f.host.saveAnswers.push_back(QString("/home/u/new.zelkora.json"));
        LogCapture log;
        f.window->fileActions()->save();
        settle();
        // A permission failure on the known path is logged once and falls back to the dialog
        // without showing a message box.
        QCOMPARE(log.count("Saving to the known path failed, asking for a file instead: Permission denied"),
                 1);
        QCOMPARE(f.host.saveDialogs.size(), 2);
        // The fallback dialog proposes the known path itself, under the plain Save title.
        QCOMPARE(f.host.saveDialogs[1].defaultPath, QString("/srv/old.zelkora.json"));
        QCOMPARE(f.host.saveDialogs[1].title, QString("Save Project"));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/new.zelkora.json"));
        QVERIFY(f.host.messages.isEmpty());
    }

    void cancelChangesNothing() {
        WindowFixture f;
        f.host.deferred = true;  // as the real host: answers arrive from the event loop
        // All three actions start before settle runs the event loop, and no answers are queued for
        // them.
        f.window->fileActions()->save();
        f.window->fileActions()->saveAs();
        f.window->fileActions()->open();
        settle();
        // Save and Save As each opened a dialog and Open opened one; nothing was written, no
        // message appeared and no path was set.
        QCOMPARE(f.host.saveDialogs.size(), 2);
        QCOMPARE(f.host.openDialogs.size(), 1);
        QVERIFY(f.host.writes.isEmpty() && f.host.messages.isEmpty());
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
    }

    void failedSaveShowsTheMessage() {
        WindowFixture f;
        f.host.unwritable.insert("/root/x.zelkora.json");
        f.host.saveAnswers.push_back(QString("/root/x.zelkora.json"));
        // Recorded before saving, to check that a failed save leaves the project's update stamp
        // unchanged.
        const auto before = f.store->state().project.updatedAt;
        LogCapture log;
        f.window->fileActions()->save();
        settle();
        // With no failure kind set, the unwritable path reads as permission denied: there is one
        // log line, and the message's reason paragraph says so.
        QCOMPARE(log.count("Saving the project failed: Permission denied"), 1);
        QCOMPARE(f.host.messages.size(), 1);
        QCOMPARE(f.host.messages[0].text, SAVE_FAILED + "\n\nReason: there is no permission to write there.");
        // A failed first save keeps no path.
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
        QCOMPARE(f.store->state().project.updatedAt, before);
    }

    // A known path that fails for a reason of its own (a full disk) is not dropped for a bare Save
    // dialog: the user is told why first, in the interface's language, then the dialog offers a place.
    void directSaveFailureSaysWhyBeforeTheDialog() {
        // Each case gives the interface locale, the failure kind and errno the host reports, and
        // text that the message must contain.
        const struct {
            const char* locale;
            HostFailure failure;
            int err;
            const char* reason;
        } cases[] = {
            {LOCALE_EN_US, HostFailure::Other, ENOSPC, "Reason: the disk is full."},
            {LOCALE_ZH_CN, HostFailure::Other, ENOSPC, "原因：磁盘已满。"},
            {LOCALE_EN_US, HostFailure::UnsafeLink, 0,
             "Reason: it is a link that another user placed in a shared"},
            {LOCALE_EN_US, HostFailure::Other, EIO, "Reason: the disk reported a read or write error."},
            // A number the catalogue does not word is shown as it is, not as the system's text.
            {LOCALE_ZH_CN, HostFailure::Other, ELOOP, "原因：系统拒绝了该操作（错误 40）。"},
        };
        for (const auto& c : cases) {
            // Each case uses a fresh window: a first save sets the known path, then that path is
            // made to fail in the given way, and the dialog that follows is cancelled.
            WindowFixture f;
            f.store->setLocale(c.locale);
            f.host.saveAnswers.push_back(QString("/home/u/p.zelkora.json"));
            f.window->fileActions()->save();
            settle();
            f.host.unwritable.insert("/home/u/p.zelkora.json");
            f.host.writeFailure = c.failure;
            f.host.writeErrno = c.err;
            // The host's error text comes from strerror, or from EPERM when the case has no errno;
            // the ELOOP case expects the message not to show this text.
            f.host.writeError = QString::fromUtf8(std::strerror(c.err ? c.err : EPERM));
            // nullopt answers the fallback dialog with no path, as a cancel does.
            f.host.saveAnswers.push_back(std::nullopt);
            f.window->fileActions()->save();
            settle();
            // Unlike the permission case, a message appears first, titled in the case's locale,
            // and the dialog still follows it.
            QCOMPARE(f.host.messages.size(), 1);
            QVERIFY2(f.host.messages[0].text.contains(QString::fromUtf8(c.reason)),
                     qPrintable(f.host.messages[0].text));
            QCOMPARE(f.host.messages[0].title,
                     QString::fromStdString(translate(c.locale, "saveError.saveTitle")));
            // There are two dialogs: the one from the first save, and the cancelled fallback shown
            // after the message.
            QCOMPARE(f.host.saveDialogs.size(), 2);  // then the dialog, which was cancelled
        }
    }

    // A right-to-left override would show "invoice\u202Egpj.exe" as "invoiceexe.jpg"; a tab would
    // start the shortcut column. Both are shown as escapes in Open Recent.
    void recentFilesShowControlsNeutralised() {
        WindowFixture f;
        auto kv = std::make_shared<MemoryKeyValueStore>();
        // Recent files are kept in a separate in-memory store for this test.
        f.window->fileActions()->rememberRecentIn(kv);
        const std::string hostile = "/home/u/invoice\u202Egpj.exe\t&\u2066x.zelkora.json";
        // Loading the project under this path records the path in the recent list.
        f.store->loadProject(hostile, f.store->state().project);
        QMenu* recent = f.window->findChild<QMenu*>("recentMenu");
        // Emitting aboutToShow builds the menu's entries just as opening the menu would.
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 1);
        QCOMPARE(recent->actions()[0]->text(),
                 QString("/home/u/invoice\\u202Egpj.exe\\x09&&\\u2066x.zelkora.json"));
    }

    void saveAsOffersTheDefaultNameNotTheKnownPath() {
        WindowFixture f;
        f.store->setProjectName("Bridge");
        f.host.saveAnswers.push_back(QString("/home/u/a.zelkora.json"));
        f.window->fileActions()->save();
        // Both answers are queued before settle runs: the first save takes a.zelkora.json and Save
        // As takes b.zelkora.json.
        f.host.saveAnswers.push_back(QString("/home/u/b.zelkora.json"));
        f.window->fileActions()->saveAs();
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 2);
        QCOMPARE(f.host.saveDialogs[1].title, QString("Save As"));
        // Save As proposes the project name in the known file's folder: "Bridge" with /home/u
        // gives /home/u/Bridge.zelkora.json, not a.zelkora.json.
        QCOMPARE(f.host.saveDialogs[1].defaultPath, QString("/home/u/Bridge.zelkora.json"));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/b.zelkora.json"));
    }

    void dialogTextsFollowTheLocale() {
        // The dialog options come from a function of locale and kind alone, so no window is
        // needed.
        const FileDialogOptions o = projectFileDialogOptions(LOCALE_ZH_CN, ProjectDialogKind::Open);
        QCOMPARE(o.title, QString("打开项目"));
        QCOMPARE(o.filters[0].name, QString("Zelkora 项目"));
        QCOMPARE(projectFileDialogOptions(LOCALE_ZH_CN, ProjectDialogKind::SaveAs).title, QString("另存为"));
    }

    void openLoadsTheProject() {
        WindowFixture f;
        // The host serves this text when the path is read.
        f.host.files.insert("/home/u/bridge.zelkora.json", projectText("Bridge"));
        f.host.openAnswers.push_back(QString("/home/u/bridge.zelkora.json"));
        f.window->fileActions()->open();
        settle();
        QCOMPARE(f.host.openDialogs.size(), 1);
        QCOMPARE(f.host.openDialogs[0].title, QString("Open Project"));
        QCOMPARE(f.store->state().project.projectName, std::string("Bridge"));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/bridge.zelkora.json"));
        // After opening, the first chain of the loaded project is the active one.
        QCOMPARE(f.store->state().activeChainId, f.store->state().project.chains[0]->id);
        QVERIFY(f.host.messages.isEmpty());
    }

    // One message naming the file and the reason, in the interface's language, for every reason.
    void failedOpenShowsTheReasonInTheInterfacesLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("content");  // empty: the file cannot be read
        QTest::addColumn<int>("hostFailure");  // -1: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const int none = -1;
        const QString en = "Could Not Open Project";
        const QString zh = "无法打开项目";
        QTest::newRow("not JSON, en")
            << "en-US"
            << "{\n\"chains\": [ tru" << none << en
            << "“p.zelkora.json” could not be opened: the file is not valid JSON (line 2, "
               "column 13).";
        QTest::newRow("not JSON, zh")
            << "zh-CN"
            << "text" << none << zh << "无法打开“p.zelkora.json”：文件不是有效的 JSON（第 1 行，第 1 列）。";
        // A JSON object without a chains list and a bare array both count as not a Zelkora
        // project.
        QTest::newRow("no chains list, en")
            << "en-US"
            << "{\"projectName\": \"x\"}" << none << en
            << "“p.zelkora.json” could not be opened: the file is not a Zelkora project (it has no list of "
               "tolerance chains).";
        QTest::newRow("no chains list, zh")
            << "zh-CN"
            << "[]" << none << zh << "无法打开“p.zelkora.json”：文件不是 Zelkora 项目（没有公差链列表）。";
        QTest::newRow("empty chains list, en") << "en-US"
                                               << "{\"chains\": []}" << none << en
                                               << "“p.zelkora.json” could not be opened: the project has no "
                                                  "tolerance chains, so there is nothing to "
                                                  "open.";
        QTest::newRow("empty chains list, zh")
            << "zh-CN"
            << "{\"chains\": []}" << none << zh
            << "无法打开“p.zelkora.json”：项目中没有公差链，没有可打开的内容。";
        // Empty content means the file is never placed in the host, so the read finds nothing and
        // the message says the file does not exist.
        QTest::newRow("unreadable, en")
            << "en-US"
            << "" << none << en << "“p.zelkora.json” could not be opened: the file does not exist.";
        QTest::newRow("unreadable, zh") << "zh-CN"
                                        << "" << none << zh << "无法打开“p.zelkora.json”：文件不存在。";
        // The remaining rows also leave the file out and make the read fail with a given host
        // failure; the row's int is cast back to HostFailure.
        QTest::newRow("not UTF-8, zh")
            << "zh-CN"
            << "" << int(HostFailure::NotUtf8) << zh << "无法打开“p.zelkora.json”：文件不是 UTF-8 文本。";
        QTest::newRow("not UTF-8, en") << "en-US"
                                       << "" << int(HostFailure::NotUtf8) << en
                                       << "“p.zelkora.json” could not be opened: the file is not UTF-8 text.";
        QTest::newRow("too large, en")
            << "en-US"
            << "" << int(HostFailure::TooLarge) << en
            << "“p.zelkora.json” could not be opened: the file is larger than 256 MB.";
        QTest::newRow("too large, zh")
            << "zh-CN"
            << "" << int(HostFailure::TooLarge) << zh << "无法打开“p.zelkora.json”：文件大于 256 MB。";
        QTest::newRow("not a regular file, en")
            << "en-US"
            << "" << int(HostFailure::NotRegularFile) << en
            << "“p.zelkora.json” could not be opened: it is not a regular file.";
        QTest::newRow("not a regular file, zh")
            << "zh-CN"
            << "" << int(HostFailure::NotRegularFile) << zh << "无法打开“p.zelkora.json”：它不是普通文件。";
    }
    void failedOpenShowsTheReasonInTheInterfacesLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, content);
        QFETCH(int, hostFailure);
        QFETCH(QString, title);
        QFETCH(QString, message);
        WindowFixture f;
        f.store->setLocale(locale.toStdString());
        const std::string before = f.store->state().project.projectName;
        const std::string chain = f.store->state().activeChainId;
        const QString path = "/home/u/p.zelkora.json";
        // The file is placed only when content is given, and a read failure only when the column
        // is not -1.
        if (!content.isEmpty()) f.host.files.insert(path, content);
        if (hostFailure >= 0) f.host.readFailures.insert(path, HostFailure(hostFailure));
        f.host.openAnswers.push_back(path);
        LogCapture log;
        f.window->fileActions()->open();
        settle();
        // Every failure writes exactly one log line with this prefix, whatever the reason.
        QCOMPARE(log.count("Opening the project failed: "), 1);
        QCOMPARE(f.host.messages.size(), 1);
        QCOMPARE(f.host.messages[0].title, title);
        QCOMPARE(f.host.messages[0].text, message);
        // A failed open leaves the project name, the active chain and the lack of a file path as
        // they were.
        QCOMPARE(f.store->state().project.projectName, before);
        QCOMPARE(f.store->state().activeChainId, chain);
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
    }

    void failureMessagesForTheReaderLimits() {
        OpenOutcome o;
        o.path = "/data/big.zelkora.json";
        o.failure = OpenFailure::TooManyChains;
        // The message names only the last part of the path, "big.zelkora.json", not the folder.
        QCOMPARE(QString::fromStdString(openFailureMessage(LOCALE_EN_US, o)),
                 QString("“big.zelkora.json” could not be opened: the project has more than 100000 tolerance "
                         "chains."));
        o.failure = OpenFailure::TooManyRows;
        QCOMPARE(QString::fromStdString(openFailureMessage(LOCALE_ZH_CN, o)),
                 QString("无法打开“big.zelkora.json”：项目的行总数超过 250000 行。"));
    }

    // The dialogs start where the current project file lies; Save As still proposes the default name.
    void dialogsStartInTheCurrentFilesFolder() {
        WindowFixture f;
        f.window->fileActions()->open();
        settle();
        // With no file known, Open starts with no default path.
        QCOMPARE(f.host.openDialogs[0].defaultPath, QString());
        f.host.saveAnswers.push_back(QString("/home/u/work/a.zelkora.json"));
        f.window->fileActions()->save();
        settle();
        f.window->fileActions()->open();
        f.window->fileActions()->saveAs();
        settle();
        // After saving to /home/u/work/a.zelkora.json, Open starts in /home/u/work and Save As
        // proposes the default name in that folder.
        QCOMPARE(f.host.openDialogs[1].defaultPath, QString("/home/u/work"));
        QCOMPARE(f.host.saveDialogs.last().defaultPath,
                 QString("/home/u/work/Untitled Project.zelkora.json"));
    }

    void failedSaveAsIsTitledForWhatFailed() {
        WindowFixture f;
        f.store->setLocale(LOCALE_ZH_CN);
        f.host.unwritable.insert("/root/x.zelkora.json");
        f.host.saveAnswers.push_back(QString("/root/x.zelkora.json"));
        f.window->fileActions()->saveAs();
        settle();
        QCOMPARE(f.host.messages.size(), 1);
        // A failed Save As gets its own title, and a failed Save after it gets the Save title,
        // each in the locale current at that moment.
        QCOMPARE(f.host.messages[0].title, QString("另存为失败"));
        f.store->setLocale(LOCALE_EN_US);
        f.host.saveAnswers.push_back(QString("/root/x.zelkora.json"));
        // The failed Save As kept no path, so this Save asks for a file again and takes the second
        // queued answer.
        f.window->fileActions()->save();
        settle();
        QCOMPARE(f.host.messages.size(), 2);
        QCOMPARE(f.host.messages[1].title, QString("Save Failed"));
        QVERIFY(f.host.messages[1].text.startsWith(SAVE_FAILED + "\n\nReason: "));
    }

    void menuItemsRunTheWorkflows() {
        WindowFixture f;
        f.host.saveAnswers.push_back(QString("/home/u/m.zelkora.json"));
        for (QAction* a : f.window->findChild<QMenu*>("fileMenu")->actions())
            if (a->text().startsWith("Save\t")) a->trigger();
        settle();
        // Triggering the menu item runs the same Save workflow, which ends with the chosen path
        // known.
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/m.zelkora.json"));
    }
};

QTEST_MAIN(TestOpenSave)
#include "test_open_save.moc"
