// The update check in the window: the manual check's dialog and messages, the silent start-up
// check after the first frame, the dialog's texts, date and buttons, and the host's network call.
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <cstdlib>

#include "core/i18n/translate.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/store/app_store.hpp"
#include "host/qt_host_services.hpp"
#include "host/startup_update_check.hpp"
#include "support/fake_host_services.hpp"
#include "ui/app_views.hpp"
#include "ui/dialogs/update_checks.hpp"
#include "ui/dialogs/update_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/menus/main_menu.hpp"

using namespace zelkora;

namespace {

constexpr const char* MANIFEST_URL = "https://cdn.test/zelkora/latest.json";
constexpr const char* API_URL = "https://site.test/api/zelkora/release";
constexpr const char* PAGE_URL = "https://site.test/zelkora#downloads";
// Fixed clock handed to every checker by settings(), so cache ages are exact: the cached entry in
// the start-up test was checked 1,000,000 ms (about 17 minutes) before this.
constexpr std::int64_t NOW = 1'800'000'000'000;

// Turns JSON text, through parseJsonBody, into the answer the fake host hands back for an address.
HttpJsonAnswer jsonAnswer(const char* text) { return parseJsonBody(text); }

// The shown dialog of this type and object name over the window, or null. A closed dialog is
// hidden at once and deleted later.
template <typename T>
T* shown(QWidget* window, const char* name) {
    // findChildren searches the whole tree by object name; a closed dialog can still be a child
    // until its deferred deletion, so only a visible one counts, and the first visible match wins.
    for (T* d : window->findChildren<T*>(QString::fromLatin1(name)))
        if (d->isVisible()) return d;
    return nullptr;
}
UpdateDialog* shownUpdate(QWidget* window) { return shown<UpdateDialog>(window, "UpdateDialog"); }
ModalDialog* shownBusy(QWidget* window) { return shown<ModalDialog>(window, "UpdateCheckBusy"); }

// Compares the whole caption exactly and returns the first match, or null when no button has that
// text.
QPushButton* buttonWithText(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A manifest newer than the running 0.1.0, with one Linux file; the tests check its address, its
// label and its release time, which shows as 10:00:00 AM under TZ=UTC.
const char* const NEWER =
    "{\"version\":\"0.2.0\",\"releasedAt\":\"2026-06-26T10:00:00.000Z\",\"platforms\":[{\"name\":\"Linux\","
    "\"files\":[{\"url\":\"https://dl.test/z.AppImage\",\"label\":\"Zelkora-0.2.0.AppImage\"}]}]}";

}  // namespace

// Each test slot gets a fresh store, fake host, cache and window from init(), with one
// UpdateChecks parented to the window.
class TestUpdateDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    // Fake network and message sink: tests set jsonAnswers and fetchAnswers per address and read
    // requestedUrls, openedUrls and messages afterwards.
    std::unique_ptr<test::FakeHostServices> host;
    // Shared by every checker built from settings(), so an entry set here is seen by a checker
    // constructed later, as the start-up test does.
    std::shared_ptr<MemoryKeyValueStore> cache;
    std::unique_ptr<QWidget> window;
    // Owned by window through its QObject parent, not by this class; it is deleted when window is
    // reset.
    UpdateChecks* checks = nullptr;
    // Counts checkFinished signals since init(); the count runs on within a test, so waits compare
    // against the running total.
    int finished = 0;

    // Every checker gets the same cache, the three test addresses and the fixed clock.
    UpdateCheckSettings settings() {
        UpdateCheckSettings s;
        s.cache = cache;
        s.product.releaseManifestUrl = MANIFEST_URL;
        s.product.releaseApiUrl = API_URL;
        s.product.downloadPageUrl = PAGE_URL;
        s.nowMs = [] { return NOW; };
        return s;
    }

    // QTRY_COMPARE spins the event loop until finished equals count or the macro's default
    // time-out ends, so deferred answers can arrive meanwhile; pass the cumulative total, e.g. 3
    // after a third check.
    void waitForCheck(int count = 1) { QTRY_COMPARE(finished, count); }

private slots:
    // Fixes the time zone before any test so released times format the same on every machine; a
    // "+02:00" release at 10:00 then shows as 8:00 AM.
    void initTestCase() { qputenv("TZ", "UTC"); }

    void init() {
        store = std::make_unique<AppStore>();
        host = std::make_unique<test::FakeHostServices>();
        host->deferred = true;  // answers come later, as the real host's do
        cache = std::make_shared<MemoryKeyValueStore>();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        // Built on references to *store and *host, which therefore must outlive it.
        checks = new UpdateChecks(*store, *host, settings(), window.get());
        finished = 0;
        // Connected before any check runs, so no checkFinished is missed.
        connect(checks, &UpdateChecks::checkFinished, this, [this] { ++finished; });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        // Window first: its children, checks among them, go before the host and store they were
        // built on.
        window.reset();
        host.reset();
        store.reset();
    }

    void manualCheckReportsEveryOutcome() {
        // Network down: said in words, not with the host's bare error.
        checks->runManualCheck();
        // No answer is set for either address, so the fake host fails both; the manifest is asked
        // first, then the API, and a single message follows.
        waitForCheck();
        QCOMPARE(host->requestedUrls, (QStringList{MANIFEST_URL, API_URL}));
        QCOMPARE(host->messages.size(), 1);
        QCOMPARE(host->messages[0].text,
                 QString("Could not reach the update server. Check the network connection and try again."));
        QCOMPARE(host->messages[0].title, QString("Check for Updates"));

        // The manifest's "v0.1.0" matches the running version, so the result is up to date and
        // told in Chinese, keeping the manifest's spelling with "v".
        store->setLocale(LOCALE_ZH_CN);
        host->jsonAnswers[MANIFEST_URL] =
            jsonAnswer("{\"version\":\"v0.1.0\",\"platforms\":[{\"files\":[]}]}");
        checks->runManualCheck();
        waitForCheck(2);
        QCOMPARE(host->messages.size(), 2);
        QCOMPARE(host->messages[1].text, QString::fromUtf8("当前已是最新版本（v0.1.0）。"));
        QVERIFY(!shownUpdate(window.get()));

        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(NEWER);
        checks->runManualCheck();
        waitForCheck(3);
        // Still two: an available update opens the dialog instead of adding a message.
        QCOMPARE(host->messages.size(), 2);
        QVERIFY(shownUpdate(window.get()));
        // Only one dialog exists after three checks; the up-to-date and failed checks left none
        // behind.
        QCOMPARE(window->findChildren<UpdateDialog*>().size(), 1);
    }

    // Each cause of a failure has a message of its own, in the interface's language.
    void failuresAreToldByCause() {
        // Each row gives the locale, either two error answers or nulls, the plain fetch's body for
        // the no-manifest case, and the key of the expected translated message.
        const struct {
            const char* locale;
            const char* manifestError;  // the first call's answer (the API's is NETWORK_ERROR)
            const char* apiError;
            const char* body;  // the plain fetch's answer to a first answer that is no manifest
            const char* key;
        } cases[] = {
            {"en-US", "NETWORK_ERROR", "NETWORK_TIMEOUT", nullptr, "update.failed.timedOut"},
            {"zh-CN", "NETWORK_ERROR", "HTTP_503", nullptr, "update.failed.serverError"},
            {"en-US", nullptr, nullptr, "[1,2]", "update.failed.notManifest"},
            {"zh-CN", "NETWORK_ERROR", "NETWORK_ERROR", nullptr, "update.failed.noNetwork"},
        };
        for (const auto& c : cases) {
            // Cleared per row so that one row's answers cannot satisfy the next.
            host->messages.clear();
            host->jsonAnswers.clear();
            host->fetchAnswers.clear();
            store->setLocale(c.locale);
            if (c.manifestError) {
                host->jsonAnswers[MANIFEST_URL] = HttpJsonAnswer{nullptr, c.manifestError};
                host->jsonAnswers[API_URL] = HttpJsonAnswer{nullptr, c.apiError};
            } else {
                // Valid JSON with no manifest fields; the plain fetch of the same address then
                // returns "[1,2]", which yields the not-a-manifest message.
                host->jsonAnswers[MANIFEST_URL] = jsonAnswer("{\"not\":\"a manifest\"}");
                host->fetchAnswers[MANIFEST_URL] = HttpFetchAnswer{true, 200, c.body, {}};
            }
            // finished runs on across rows, so each wait is relative: the fourth row waits for 4.
            const int before = finished;
            checks->runManualCheck();
            // Shown before any answer because the fake host defers them.
            QVERIFY(shownBusy(window.get()));  // at once
            waitForCheck(before + 1);
            QVERIFY(!shownBusy(window.get()));
            QCOMPARE(host->messages.size(), 1);
            QCOMPARE(host->messages[0].text, QString::fromStdString(translate(c.locale, c.key)));
        }
    }

    void cancelDropsTheAnswer() {
        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(NEWER);
        checks->runManualCheck();
        ModalDialog* busy = shownBusy(window.get());
        QVERIFY(busy);
        auto* cancel = busy->findChild<QPushButton*>("UpdateCheckCancel");
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QString("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The busy dialog hides at once on the click, while the answer is still pending.
        QVERIFY(!shownBusy(window.get()));
        QTest::qWait(50);  // the answer comes and is dropped
        // A cancelled check emits no checkFinished, so the counter stays at zero.
        QCOMPARE(finished, 0);
        QVERIFY(!shownUpdate(window.get()));
        QVERIFY(host->messages.isEmpty());
        // A new check runs as usual.
        checks->runManualCheck();
        // This check's answer is kept, so finished reaches 1 and the dialog opens.
        waitForCheck();
        QVERIFY(shownUpdate(window.get()));
    }

    // Markup in a manifest is shown as text: no live link, no image, in the dialog and in the
    // program's message boxes.
    void markupFromTheServerIsShownAsText() {
        const QString markup = QStringLiteral("<a href=\"file:///etc/passwd\">x</a><img src=x>");
        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(
            "{\"version\":\"9.0<a href=\\\"file:///etc/passwd\\\">x</a><img src=x>\",\"platforms\":"
            "[{\"name\":\"Linux\",\"files\":[{\"url\":\"https://dl.test/z\",\"label\":\"<b>z</b>\"}]}]}");
        checks->runManualCheck();
        waitForCheck();
        UpdateDialog* d = shownUpdate(window.get());
        QVERIFY(d);
        // Labels whose text still contains '<' are the ones quoting server text; each must be
        // plain text so Qt shows the tags literally instead of rendering them as rich text.
        int quoting = 0;
        for (QLabel* l : d->findChildren<QLabel*>()) {
            if (!l->text().contains(u'<')) continue;
            ++quoting;
            QVERIFY2(l->textFormat() == Qt::PlainText, qPrintable(l->text()));
        }
        QCOMPARE(quoting, 2);  // the description with the version, and the label

        // A real QtHostServices with a stack owner: its message box is found as the owner's child
        // and checked both on the box and on its inner text label.
        QWidget owner;
        QtHostServices services(&owner);
        services.messageBox("Check for Updates", "You are up to date (" + markup + ").", MessageKind::Info,
                            {});
        auto* box = owner.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        auto* text = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(text);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QVERIFY(text->text().contains(markup));
    }

    // "Download update" tells when nothing could open the address: no browser, or not a web page.
    void downloadThatCannotOpenSaysSo() {
        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(NEWER);
        checks->runManualCheck();
        waitForCheck();
        UpdateDialog* d = shownUpdate(window.get());
        QVERIFY(d);
        // Set after the dialog opens, so only the click's open request fails.
        host->openUrlFails = true;
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        // QTRY because the message may arrive after the click returns.
        QTRY_COMPARE(host->messages.size(), 1);
        QCOMPARE(host->messages[0].text,
                 QString("No web browser could be opened. Open this address yourself:\n"
                         "https://dl.test/z.AppImage"));
        QVERIFY(d->isVisible());
    }

    void dialogTextsAndButtons() {
        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(NEWER);
        checks->runManualCheck();
        waitForCheck();
        UpdateDialog* d = shownUpdate(window.get());
        QVERIFY(d);
        // The panel keeps a width of 448 px with the window at 1280 by 800.
        QCOMPARE(d->findChild<QWidget*>("dialogPanel")->width(), 448);
        QVERIFY(d->findChildren<QLabel*>().size() > 0);
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisibleTo(d)) texts << l->text();
        QVERIFY2(texts.contains("Update available"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("You are on 0.1.0. The latest version is 0.2.0."));
        QCOMPARE(d->findChild<QLabel*>("UpdateDownloadLabel")->text(), QString("Zelkora-0.2.0.AppImage"));
        QCOMPARE(d->findChild<QLabel*>("UpdateReleasedAt")->text(),
                 QString("Released 6/26/2026, 10:00:00 AM"));

        // Opening leaves the dialog open; Cancel closes it.
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("UpdateDownloadPage"), Qt::LeftButton);
        // In click order, download then download page; neither click closes the dialog.
        QCOMPARE(host->openedUrls, (QStringList{"https://dl.test/z.AppImage", PAGE_URL}));
        QVERIFY(d->isVisible());
        QTest::mouseClick(buttonWithText(d, "Cancel"), Qt::LeftButton);
        // QTRY because closing can be deferred; once hidden, the dialog no longer counts as shown.
        QTRY_VERIFY(!shownUpdate(window.get()));
    }

    void downloadAddressesOtherThanWebPagesAreNotOpened() {
        // A file: address, a bold label and a releasedAt that is no date, all in one manifest.
        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(
            "{\"version\":\"0.2.0\",\"releasedAt\":\"soon\","
            "\"platforms\":[{\"files\":[{\"url\":\"file:///etc/passwd\",\"label\":\"<b>bold</b>\"}]}]}");
        checks->runManualCheck();
        waitForCheck();
        UpdateDialog* d = shownUpdate(window.get());
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel*>("UpdateDownloadLabel")->textFormat(), Qt::PlainText);
        QVERIFY(!d->findChild<QLabel*>("UpdateReleasedAt")->isVisibleTo(d));  // not a date: no released line
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        // Unlike the failing-browser case, the file: address never reaches the host; the user gets
        // it in a message instead.
        QVERIFY(host->openedUrls.isEmpty());
        QTRY_COMPARE(host->messages.size(), 1);
        QVERIFY(host->messages[0].text.endsWith("\nfile:///etc/passwd"));
    }

    void releasedDateInTheLocalesConventions() {
        const struct {
            const char* text;
            const char* locale;
            const char* shown;
        } cases[] = {
            {"2026-06-26T10:00:00.000Z", "en-US", "6/26/2026, 10:00:00 AM"},
            {"2026-06-26T22:05:09Z", "zh-CN", "2026/6/26 22:05:09"},
            {"2026-06-26T10:00:00+02:00", "en-US", "6/26/2026, 8:00:00 AM"},
            {"2026-06-26", "zh-CN", "2026/6/26 00:00:00"},
            {"26 June 2026", "en-US", ""},
            {"", "en-US", ""},
        };
        // Exact strings; an empty expected text means no released line, for an unparseable or
        // empty field, and a bare date is taken as midnight.
        for (const auto& c : cases) QCOMPARE(formatReleasedAt(c.text, c.locale), QString::fromUtf8(c.shown));
    }

    void startupCheckIsSilentAndUsesTheCache() {
        // Nothing to report: no message, no dialog.
        checks->runStartupCheck();
        waitForCheck();
        QVERIFY(host->messages.isEmpty());
        QVERIFY(!shownUpdate(window.get()));
        // A second start-up check on the same object starts nothing: after 20 ms finished is still
        // 1.
        checks->runStartupCheck();  // once only
        QTest::qWait(20);
        QCOMPARE(finished, 1);

        // A fresh cached update opens the dialog again without asking the network.
        auto fresh = std::make_unique<UpdateChecks>(*store, *host, settings(), window.get());
        // checkedAt is 1,000,000 ms before NOW, so the entry counts as fresh; it has no
        // releasedAt, so the dialog hides its released line.
        cache->set(
            UPDATE_CACHE_KEY,
            "{\"checkedAt\":1799999000000,\"result\":{\"status\":\"update-available\",\"currentVersion\":\"0."
            "1.0\","
            "\"remoteVersion\":\"0.3.0\",\"downloadUrl\":\"https://dl.test/a\",\"downloadLabel\":\"a\"}}");
        // Cleared so that any request made from here on would show.
        host->requestedUrls.clear();
        fresh->runStartupCheck();
        QTRY_VERIFY(shownUpdate(window.get()));
        // The dialog came from the cache alone.
        QVERIFY(host->requestedUrls.isEmpty());
        UpdateDialog* d = shownUpdate(window.get());
        QVERIFY(!d->findChild<QLabel*>("UpdateReleasedAt")->isVisibleTo(d));
    }

    void startupCheckWaitsForTheFirstFrame() {
        QWidget other;
        // Parented to other, so it is deleted with that widget when the test ends; its signal
        // feeds the same counter.
        auto* late = new UpdateChecks(*store, *host, settings(), &other);
        connect(late, &UpdateChecks::checkFinished, this, [this] { ++finished; });
        // Arms the check for other's first frame; while other is hidden nothing is requested.
        runUpdateCheckAfterFirstFrame(other);
        QTest::qWait(20);
        QVERIFY(host->requestedUrls.isEmpty());
        other.resize(400, 300);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        waitForCheck();
        // The start-up check asks the manifest address first.
        QCOMPARE(host->requestedUrls.first(), QString(MANIFEST_URL));
        // Later frames start nothing more.
        other.repaint();
        QTest::qWait(20);
        // Still one after a repaint.
        QCOMPARE(finished, 1);
    }

    void helpMenuRunsTheManualCheck() {
        // A full main window over the same store and host, with settings() passed through
        // makeAppViews so its checker uses the test addresses.
        MainWindow w(*store, *host, makeAppViews(*store, *host, settings()));
        w.resize(1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QMenu* help = w.findChild<QMenu*>("helpMenu");
        QVERIFY(help);
        QStringList items;
        for (QAction* a : help->actions()) items << (a->isSeparator() ? "----" : a->text());
        // Separators read as "----"; the check is the third action, index 2, which the trigger
        // below uses.
        QCOMPARE(items, (QStringList{"User Guide\tF1", "----", "Check for Updates", "----", "About"}));
        host->jsonAnswers[MANIFEST_URL] = jsonAnswer(NEWER);
        help->actions().at(2)->trigger();
        QTRY_VERIFY(shownUpdate(&w));
    }

    // The request runs in the fetch helper; its answer comes back on the interface thread.
    void hostRunsTheRequestOffTheInterfaceThread() {
        // A real host with no parent; the helper's path comes from the build as
        // ZELKORA_FETCH_HELPER.
        QtHostServices services;
        services.setFetchHelper(ZELKORA_FETCH_HELPER);
        bool answered = false;
        HttpJsonAnswer got;
        // Port 9 on the loopback address: nothing listens there on a test machine.
        services.httpGetJson("http://127.0.0.1:9/zelkora/latest.json", [&](HttpJsonAnswer a) {
            // The callback must run on the application thread even though the request runs in the
            // helper.
            QCOMPARE(QThread::currentThread(), qApp->thread());
            answered = true;
            got = std::move(a);
        });
        QVERIFY(!answered);  // never inside the call
        // Up to 10 s for the refused connection to come back as NETWORK_ERROR.
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QCOMPARE(got.error, std::string("NETWORK_ERROR"));
        bool fetched = false;
        // An ftp address through httpFetch is answered with ok false.
        services.httpFetch("ftp://127.0.0.1/x", [&](const HttpFetchAnswer& a) {
            fetched = true;
            QVERIFY(!a.ok);
        });
        QTRY_VERIFY(fetched);

        // Without the helper the answer names what is missing, as without libcurl.
        services.setFetchHelper(QString());
        bool missing = false;
        services.httpGetJson("http://127.0.0.1:9/x", [&](const HttpJsonAnswer& a) {
            missing = true;
            // NETWORK_LIBRARY_MISSING instead of a network error, and still delivered only after
            // the call returns, as the next line checks.
            QCOMPARE(a.error, std::string(NETWORK_LIBRARY_MISSING));
        });
        QVERIFY(!missing);
        QTRY_VERIFY(missing);
    }

    void answersAfterTheHostIsGoneAreDropped() {
        bool answered = false;
        {
            // Destroyed at the end of this block while its request is still pending.
            QtHostServices services;
            services.setFetchHelper(ZELKORA_FETCH_HELPER);
            services.httpGetJson("http://127.0.0.1:9/x", [&](const HttpJsonAnswer&) { answered = true; });
        }
        // 300 ms gives a stray answer time to arrive; answered is still alive, so a late call
        // would be seen.
        QTest::qWait(300);
        QVERIFY(!answered);
    }

    void closingTheHostEndsAHangingRequest() {
        // A server that accepts and never answers.
        QTcpServer silent;
        // Listens on a free loopback port; connections queue but nothing is ever read or sent.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QElapsedTimer timer;
        {
            QtHostServices services;
            services.setFetchHelper(ZELKORA_FETCH_HELPER);
            services.httpGetJson(QStringLiteral("http://127.0.0.1:%1/x").arg(silent.serverPort()),
                                 [](const HttpJsonAnswer&) {});
            // Gives the helper time to connect before the host goes.
            QTest::qWait(200);
            // Started just before the block ends, so the timer measures the host's destruction and
            // what follows it.
            timer.start();
        }
        // Well within the 30 s time-out the request gave up, and closed its connection, when the
        // services went.
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        // The request did reach the silent server.
        QVERIFY(silent.hasPendingConnections() || silent.waitForNewConnection(1000));
        QTcpSocket* accepted = silent.nextPendingConnection();
        QVERIFY(accepted);
        // Its socket is already closed or closes within 500 ms, so the host's end closed the
        // connection.
        QVERIFY(accepted->state() == QAbstractSocket::UnconnectedState || accepted->waitForDisconnected(500));
    }
};

// QTEST_MAIN creates the application and runs every private slot, with init() before and cleanup()
// after each.
QTEST_MAIN(TestUpdateDialog)
#include "test_update_dialog.moc"
