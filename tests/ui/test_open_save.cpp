// Open, Save and Save As against the scripted host: the dialogs, the direct write to a known path and
// its fall-back, cancelling, failures with their messages and log lines.
#include <QAction>
#include <QMenu>
#include <QtTest>

#include "core/model/chain_factory.hpp"
#include "core/persistence/project_file.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/open_save/project_file_workflow.hpp"

using namespace zelkora;
using namespace zelkora::test;

namespace {

QStringList logLines;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { logLines << text; }

struct LogCapture {
    QtMessageHandler previous;
    LogCapture() {
        logLines.clear();
        previous = qInstallMessageHandler(collect);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    int count(const QString& prefix) const {
        int n = 0;
        for (const QString& l : logLines) n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

const QString SAVE_FAILED =
    "Save failed. Please choose a location with Save As, or verify the app can write to that file.";

QString projectText(const std::string& name) {
    return QString::fromStdString(serializeProject(createProject(name, true, LOCALE_EN_US)));
}

}  // namespace

class TestOpenSave : public QObject {
    Q_OBJECT
private slots:
    void saveNeverSavedAsksForAFile() {
        WindowFixture f;
        f.host.saveAnswers.push_back(QString("/home/u/a.zelkora.json"));
        f.window->fileActions()->save();
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 1);
        const FileDialogOptions& o = f.host.saveDialogs[0];
        QCOMPARE(o.title, QString("Save Project"));
        QCOMPARE(o.defaultPath, QString("Untitled Project.zelkora.json"));
        QCOMPARE(o.filters.size(), 1);
        QCOMPARE(o.filters[0].name, QString("Zelkora Project"));
        QCOMPARE(o.filters[0].extensions, (QStringList{"zelkora.json", "json"}));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/a.zelkora.json"));
        QVERIFY(parseProjectFile(f.host.writtenText("/home/u/a.zelkora.json").toStdString()).ok());
        QVERIFY(f.host.messages.isEmpty());

        // Now the path is known: the next save writes without a dialog.
        f.window->fileActions()->save();
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 1);
        QCOMPARE(f.host.writes.size(), 2);
        QCOMPARE(f.host.writes[1].path, QString("/home/u/a.zelkora.json"));
    }

    void unwritableKnownPathFallsBackToTheDialog() {
        WindowFixture f;
        f.host.saveAnswers.push_back(QString("/srv/old.zelkora.json"));
        f.window->fileActions()->save();
        settle();
        f.host.unwritable.insert("/srv/old.zelkora.json");
        f.host.saveAnswers.push_back(QString("/home/u/new.zelkora.json"));
        LogCapture log;
        f.window->fileActions()->save();
        settle();
        QCOMPARE(log.count("直接保存失败，改用另存为对话框: Permission denied"), 1);
        QCOMPARE(f.host.saveDialogs.size(), 2);
        QCOMPARE(f.host.saveDialogs[1].defaultPath, QString("/srv/old.zelkora.json"));
        QCOMPARE(f.host.saveDialogs[1].title, QString("Save Project"));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/new.zelkora.json"));
        QVERIFY(f.host.messages.isEmpty());
    }

    void cancelChangesNothing() {
        WindowFixture f;
        f.host.deferred = true;  // as the real host: answers arrive from the event loop
        f.window->fileActions()->save();
        f.window->fileActions()->saveAs();
        f.window->fileActions()->open();
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 2);
        QCOMPARE(f.host.openDialogs.size(), 1);
        QVERIFY(f.host.writes.isEmpty() && f.host.messages.isEmpty());
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
    }

    void failedSaveShowsTheMessage() {
        WindowFixture f;
        f.host.unwritable.insert("/root/x.zelkora.json");
        f.host.saveAnswers.push_back(QString("/root/x.zelkora.json"));
        const auto before = f.store->state().project.updatedAt;
        LogCapture log;
        f.window->fileActions()->save();
        settle();
        QCOMPARE(log.count("保存项目失败: Permission denied"), 1);
        QCOMPARE(f.host.messages.size(), 1);
        QCOMPARE(f.host.messages[0].text, SAVE_FAILED);
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
        QCOMPARE(f.store->state().project.updatedAt, before);
    }

    void saveAsOffersTheDefaultNameNotTheKnownPath() {
        WindowFixture f;
        f.store->setProjectName("Bridge");
        f.host.saveAnswers.push_back(QString("/home/u/a.zelkora.json"));
        f.window->fileActions()->save();
        f.host.saveAnswers.push_back(QString("/home/u/b.zelkora.json"));
        f.window->fileActions()->saveAs();
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 2);
        QCOMPARE(f.host.saveDialogs[1].title, QString("Save As"));
        QCOMPARE(f.host.saveDialogs[1].defaultPath, QString("Bridge.zelkora.json"));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/b.zelkora.json"));
    }

    void dialogTextsFollowTheLocale() {
        const FileDialogOptions o = projectFileDialogOptions(LOCALE_ZH_CN, ProjectDialogKind::Open);
        QCOMPARE(o.title, QString("打开项目"));
        QCOMPARE(o.filters[0].name, QString("Zelkora 项目"));
        QCOMPARE(projectFileDialogOptions(LOCALE_ZH_CN, ProjectDialogKind::SaveAs).title, QString("另存为"));
    }

    void openLoadsTheProject() {
        WindowFixture f;
        f.host.files.insert("/home/u/bridge.zelkora.json", projectText("Bridge"));
        f.host.openAnswers.push_back(QString("/home/u/bridge.zelkora.json"));
        f.window->fileActions()->open();
        settle();
        QCOMPARE(f.host.openDialogs.size(), 1);
        QCOMPARE(f.host.openDialogs[0].title, QString("Open Project"));
        QCOMPARE(f.store->state().project.projectName, std::string("Bridge"));
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/bridge.zelkora.json"));
        QCOMPARE(f.store->state().activeChainId, f.store->state().project.chains[0]->id);
        QVERIFY(f.host.messages.isEmpty());
    }

    void failedOpenShowsTheReason_data() {
        QTest::addColumn<QString>("content");  // empty: the file cannot be read
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << "{\"chains\": [" << "";
        QTest::newRow("no chains list") << "{\"projectName\": \"x\"}" << "无效的项目文件格式";
        QTest::newRow("unreadable") << "" << "No such file: /home/u/p.zelkora.json";
    }
    void failedOpenShowsTheReason() {
        QFETCH(QString, content);
        QFETCH(QString, message);
        WindowFixture f;
        const std::string before = f.store->state().project.projectName;
        const std::string chain = f.store->state().activeChainId;
        if (!content.isEmpty()) f.host.files.insert("/home/u/p.zelkora.json", content);
        f.host.openAnswers.push_back(QString("/home/u/p.zelkora.json"));
        LogCapture log;
        f.window->fileActions()->open();
        settle();
        QCOMPARE(log.count("打开项目失败: "), 1);
        QCOMPARE(f.host.messages.size(), 1);
        QCOMPARE(f.host.messages[0].title, QString("Open Project"));
        QVERIFY(!f.host.messages[0].text.isEmpty());
        if (!message.isEmpty()) QCOMPARE(f.host.messages[0].text, message);
        QCOMPARE(f.store->state().project.projectName, before);
        QCOMPARE(f.store->state().activeChainId, chain);
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
    }

    void emptyChainListIsReadButNotLoaded() {
        WindowFixture f;
        const std::string chain = f.store->state().activeChainId;
        f.host.files.insert("/home/u/empty.zelkora.json", "{\"version\": 6, \"projectName\": \"E\", \"chains\": []}");
        f.host.openAnswers.push_back(QString("/home/u/empty.zelkora.json"));
        f.window->fileActions()->open();
        settle();
        QVERIFY(f.host.messages.isEmpty());
        QCOMPARE(f.store->state().activeChainId, chain);
        QCOMPARE(f.store->state().projectFilePath, std::nullopt);
    }

    void menuItemsRunTheWorkflows() {
        WindowFixture f;
        f.host.saveAnswers.push_back(QString("/home/u/m.zelkora.json"));
        for (QAction* a : f.window->menu()->fileMenu()->actions())
            if (a->text().startsWith("Save\t")) a->trigger();
        settle();
        QCOMPARE(f.store->state().projectFilePath, std::optional<std::string>("/home/u/m.zelkora.json"));
    }
};

QTEST_MAIN(TestOpenSave)
#include "test_open_save.moc"
