// The Qt host services: the window's policy for URLs and files, atomic writes, UTF-8 reading, and
// the program's exit status when no window can be created.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "host/access_policy.hpp"
#include "host/qt_host_services.hpp"

using namespace zelkora;

namespace {

template <typename T>
HostResult<T> wait(std::function<void(std::function<void(HostResult<T>)>)> call) {
    std::optional<HostResult<T>> result;
    call([&](HostResult<T> r) { result = std::move(r); });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 2000);
    return result.value_or(HostResult<T>{});
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestHost : public QObject {
    Q_OBJECT
private slots:
    void urlSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a?b=c" << true;
        QTest::newRow("http") << "http://example.com" << true;
        QTest::newRow("upper case") << "HTTPS://example.com" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("tel") << "tel:+123456" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "ms-settings:privacy" << false;
        QTest::newRow("no scheme") << "/usr/bin/env" << false;
        QTest::newRow("empty") << "" << false;
    }
    void urlSchemes() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedUrl(url), allowed);
    }

    void fileAccessPolicy() {
        QTemporaryDir root;
        const QString home = root.filePath("home");
        const QString outside = root.filePath("elsewhere");
        QDir().mkpath(home + "/projects");
        QDir().mkpath(outside);
        QVERIFY(QFile::link(outside, home + "/link-out"));
        FileAccessPolicy policy(home);
        QVERIFY(policy.allows(home + "/projects/a.zelkora.json"));
        QVERIFY(policy.allows(home + "/new-folder/b.json"));  // not there yet
        QVERIFY(!policy.allows(home));
        QVERIFY(!policy.allows(outside + "/a.json"));
        QVERIFY(!policy.allows(home + "/../elsewhere/a.json"));
        QVERIFY(!policy.allows(home + "/link-out/a.json"));  // a link out of home leads out
        QVERIFY(!policy.allows(root.filePath("home-other/a.json")));
        policy.grant(outside + "/picked.json");
        QVERIFY(policy.allows(outside + "/picked.json"));
        QVERIFY(!policy.allows(outside + "/other.json"));
    }

    void hostRefusesOutsideFilesAndUrls() {
        QTemporaryDir root;
        QDir().mkpath(root.filePath("home"));
        QtHostServices host(nullptr, root.filePath("home"));
        auto r = wait<bool>([&](auto done) { host.writeText(root.filePath("x.json"), "x", done); });
        QVERIFY(!r.ok() && r.error.contains("not allowed"));
        QVERIFY(!QFile::exists(root.filePath("x.json")));
        auto u = wait<bool>([&](auto done) { host.openUrl("file:///etc/passwd", done); });
        QVERIFY(!u.ok());
        // A path picked in a dialog becomes usable.
        host.policy().grant(root.filePath("x.json"));
        r = wait<bool>([&](auto done) { host.writeText(root.filePath("x.json"), "x", done); });
        QVERIFY(r.ok());
    }

    void writesAreAtomicAndExact() {
        QTemporaryDir home;
        QtHostServices host(nullptr, home.path());
        const QString path = home.filePath("p.zelkora.json");
        const QString text = QString::fromUtf8("{\"projectName\": \"泽柯拉 − ±\"}");
        QVERIFY((wait<bool>([&](auto done) { host.writeText(path, text, done); })).ok());
        QCOMPARE(readAll(path), text.toUtf8());
        QVERIFY((wait<bool>([&](auto done) { host.writeBytes(path, QByteArray("\x00\x01", 2), done); })).ok());
        QCOMPARE(readAll(path), QByteArray("\x00\x01", 2));
        // Only the file remains: the temporary file was renamed over it.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{"p.zelkora.json"});
    }

    void failedWriteLeavesTheOldFileWhole() {
        // A file size limit makes the write fail part-way, as a full disk does (also for root).
        QTemporaryDir home;
        const QString path = home.filePath("p.json");
        QVERIFY(writeFileAtomically(path, "old").isEmpty());
        struct rlimit before {};
        getrlimit(RLIMIT_FSIZE, &before);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        const QString error = writeFileAtomically(path, QByteArray(64 * 1024, 'x'));
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{"p.json"});
    }

    void writeIntoAMissingFolderFails() {
        QTemporaryDir home;
        QtHostServices host(nullptr, home.path());
        auto r = wait<bool>([&](auto done) { host.writeText(home.filePath("no/such/dir/p.json"), "x", done); });
        QVERIFY(!r.ok() && !r.error.isEmpty());
    }

    void readsUtf8AndRefusesOtherBytes() {
        QTemporaryDir home;
        QtHostServices host(nullptr, home.path());
        const QString good = home.filePath("good.json");
        const QString bad = home.filePath("bad.json");
        QVERIFY(writeFileAtomically(good, QString::fromUtf8("«泽»").toUtf8()).isEmpty());
        QVERIFY(writeFileAtomically(bad, QByteArray("{\"a\": \"\xff\xfe\"}")).isEmpty());
        auto r = wait<QString>([&](auto done) { host.readText(good, done); });
        QCOMPARE(r.value.value_or(""), QString::fromUtf8("«泽»"));
        r = wait<QString>([&](auto done) { host.readText(bad, done); });
        QVERIFY(!r.ok() && r.error.contains("UTF-8"));
        r = wait<QString>([&](auto done) { host.readText(home.filePath("missing.json"), done); });
        QVERIFY(!r.ok() && !r.error.isEmpty());
    }

    void callbacksComeFromTheEventLoop() {
        QTemporaryDir home;
        QtHostServices host(nullptr, home.path());
        bool called = false;
        host.writeText(home.filePath("a"), "a", [&](HostResult<bool>) { called = true; });
        QVERIFY(!called);
        QTRY_VERIFY(called);
        auto t = wait<bool>([&](auto done) { host.setWindowTitle("x", done); });
        QVERIFY(!t.ok());  // no window
    }

    void dialogFilterText() {
        QCOMPARE(QtHostServices::filterText({FileFilter{"Zelkora Project", {"zelkora.json", "json"}}}),
                 QString("Zelkora Project (*.zelkora.json *.json)"));
    }

    void noDisplayExitsWith101() {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("../zelkora");
        if (!QFile::exists(program)) QSKIP("the program is not built");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 101);
        QVERIFY(p.readAllStandardError().contains("zelkora: fatal: the main window cannot be created"));
    }
};

QTEST_MAIN(TestHost)
#include "test_host.moc"
