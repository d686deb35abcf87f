// Exporting reports from the window: the header's PDF button and File > Print Project Report, with
// their busy states, the save dialog, the write, the opening of the file and the failures.
#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "ui/menus/project_report_action.hpp"
#include "ui/reports/report_export.hpp"
#include "ui/workspace/export_pdf_button.hpp"
#include "ui/workspace/workspace_header.hpp"

using namespace zelkora;

// Before each test, init builds a fresh store, a fake host that records dialogs, writes, opened
// paths and messages, and a shown header. cleanup destroys them in reverse order, so the header
// built from the store and host never outlives them.
class TestReportExport : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    std::unique_ptr<test::FakeHostServices> host;
    std::unique_ptr<WorkspaceHeader> header;

    // The button is looked up by object name on every call; it is null if the header holds no such
    // child.
    ExportPdfButton* button() const { return header->findChild<ExportPdfButton*>("ExportPdfButton"); }
    // This reads the busy flag as assistive technology sees it, through the button's accessible
    // interface.
    bool accessibleBusy() const { return QAccessible::queryAccessibleInterface(button())->state().busy; }

private slots:
    void init() {
        store = std::make_unique<AppStore>();
        // The colon and slash in the name show up later as underscores in the suggested file
        // names.
        store->setProjectName("Rack: A/B");
        host = std::make_unique<test::FakeHostServices>();
        header = std::make_unique<WorkspaceHeader>(*store, *host);
        header->show();
        // The header must be on screen so that simulated mouse clicks reach the button.
        QVERIFY(QTest::qWaitForWindowExposed(header.get()));
    }
    void cleanup() {
        header.reset();
        host.reset();
        store.reset();
    }

    void buttonTextsFollowTheLocale() {
        QCOMPARE(button()->toolTip(), QStringLiteral("Export PDF (A4)"));
        QCOMPARE(button()->accessibleName(), QStringLiteral("Export PDF"));
        // Changing the locale must reword the live button without rebuilding the header.
        store->setLocale(LOCALE_ZH_CN);
        QCOMPARE(button()->toolTip(), QStringLiteral("导出 PDF (A4)"));
        QCOMPARE(button()->accessibleName(), QStringLiteral("导出 PDF"));
    }

    void exportSavesWritesAndOpensTheFile() {
        // This queues the path that the fake save dialog returns.
        host->saveAnswers.push_back(QStringLiteral("/home/u/out.pdf"));
        QTest::mouseClick(button(), Qt::LeftButton);
        // Busy at once: disabled, the busy texts, busy for assistive technology; a second press is ignored.
        QVERIFY(button()->isBusy());
        QVERIFY(!button()->isEnabled());
        QCOMPARE(button()->toolTip(), QStringLiteral("Exporting PDF…"));
        QCOMPARE(button()->accessibleName(), QStringLiteral("Exporting PDF"));
        QVERIFY(accessibleBusy());
        // A second export started while busy must be ignored, so exactly one save dialog and one
        // write are seen afterwards.
        button()->exportChain();

        // The export completes asynchronously, so the test waits for the busy state to clear, for
        // up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!button()->isBusy(), 30000);
        QCOMPARE(host->saveDialogs.size(), 1);
        const FileDialogOptions& o = host->saveDialogs.front();
        QCOMPARE(o.title, QStringLiteral("Export PDF"));
        QCOMPARE(o.defaultPath, QStringLiteral("Rack_ A_B_1_chain-report.pdf"));
        QCOMPARE(o.filters.size(), 1);
        QCOMPARE(o.filters.front().name, QStringLiteral("PDF"));
        QCOMPARE(o.filters.front().extensions, QStringList{QStringLiteral("pdf")});
        QCOMPARE(host->writes.size(), 1);
        QCOMPARE(host->writes.front().path, QStringLiteral("/home/u/out.pdf"));
        QVERIFY(host->writes.front().bytes.startsWith("%PDF-"));
        QCOMPARE(host->openedPaths, QStringList{QStringLiteral("/home/u/out.pdf")});
        QVERIFY(host->messages.isEmpty());
        QVERIFY(button()->isEnabled());
        QCOMPARE(button()->toolTip(), QStringLiteral("Export PDF (A4)"));
        QVERIFY(!accessibleBusy());
    }

    void cancellingWritesAndShowsNothing() {
        QTest::mouseClick(button(), Qt::LeftButton);  // the dialog answers "cancelled"
        QTRY_VERIFY_WITH_TIMEOUT(!button()->isBusy(), 30000);
        QCOMPARE(host->saveDialogs.size(), 1);
        QVERIFY(host->writes.isEmpty());
        QVERIFY(host->openedPaths.isEmpty());
        QVERIFY(host->messages.isEmpty());
    }

    // What failed, then why in the interface's language.
    void aFailedWriteSaysWhy() {
        // The chosen path is marked unwritable with ENOSPC. The message must be the translated
        // failure line, a blank line, and then the reason that matches this errno.
        host->saveAnswers.push_back(QStringLiteral("/ro/out.pdf"));
        host->unwritable.insert(QStringLiteral("/ro/out.pdf"));
        host->writeErrno = ENOSPC;
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!button()->isBusy(), 30000);
        QCOMPARE(host->messages.size(), 1);
        QCOMPARE(host->messages.front().text,
                 QString::fromStdString(translate(store->state().locale, "chain.exportPdfFailed")) +
                     QStringLiteral("\n\nReason: the disk is full."));
        QCOMPARE(host->messages.front().kind, MessageKind::Error);
        QVERIFY(host->openedPaths.isEmpty());
        QVERIFY(button()->isEnabled());
    }

    // A report that cannot be made says why in the interface's language (the failure travels as a
    // code, worded when it is shown), and writes nothing.
    void aFailedBuildSaysWhyInTheInterfacesLanguage() {
        // For each locale a report with a diagram neither renderer can draw is exported directly,
        // and the outcome is captured through the callback. It must fail with the PictureRender
        // code, and its message must be worded in that locale. The save dialog never opens, so
        // nothing is written.
        const std::pair<const char*, QString> cases[] = {
            {LOCALE_EN_US, QStringLiteral("Failed to export PDF. Please try again later.\n\n"
                                          "A picture of the report could not be drawn.")},
            {LOCALE_ZH_CN, QStringLiteral("导出 PDF 失败，请稍后重试。\n\n无法渲染尺寸链示意图")},
        };
        for (const auto& [locale, expected] : cases) {
            store->setLocale(locale);
            report::ChainReportData data = chainReportDataFromStore(*store);
            data.diagramSvg = "<svg><g></svg";  // neither the painter nor librsvg can draw it
            std::optional<ReportExportOutcome> outcome;
            exportChainReport(*host, data, header.get(), [&outcome](ReportExportOutcome o) { outcome = o; });
            // QTRY polls while spinning the event loop, which lets the asynchronous callback fill
            // outcome.
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
            QCOMPARE(outcome->kind, ReportExportOutcome::Kind::Failed);
            QCOMPARE(outcome->reportFailure, std::optional(report::PdfExportFailure::PictureRender));
            QCOMPARE(QString::fromStdString(reportExportFailureMessage(locale, *outcome, ReportScope::Chain)),
                     expected);
        }
        QVERIFY(host->saveDialogs.isEmpty());
        QVERIFY(host->writes.isEmpty());
    }

    // A failure without a code says what failed, once.
    void aFailureWithoutACauseIsNotToldTwice() {
        // A Failed outcome with no failure code must yield just the headline sentence, with no
        // reason paragraph.
        ReportExportOutcome failed;
        failed.kind = ReportExportOutcome::Kind::Failed;
        QCOMPARE(reportExportFailureMessage(LOCALE_EN_US, failed, ReportScope::Project),
                 std::string("Failed to export project PDF. Please try again later."));
    }

    void projectReportIsBusyOnceAndSavesTheWholeProject() {
        QAction action(nullptr);
        ProjectReportAction report(*store, *host, &action);
        report.retranslate();
        QCOMPARE(action.text(), QStringLiteral("Print Project Report"));
        // Adding a chain gives the project two chains, which the PDF must report.
        store->addToleranceChain();
        // The unsaved edit is in the report.
        store->setSpecification(SpecificationPatch{.upperLimit = LimitValue(7.25)});
        host->saveAnswers.push_back(QStringLiteral("/home/u/project.pdf"));
        action.trigger();
        QVERIFY(!action.isEnabled());  // busy
        QCOMPARE(action.text(), QStringLiteral("Generating project report…"));
        // Running again while busy is refused, so only one save dialog is expected.
        report.run();  // refused while busy
        QTRY_VERIFY_WITH_TIMEOUT(action.isEnabled(), 60000);
        QCOMPARE(host->saveDialogs.size(), 1);
        QCOMPARE(host->saveDialogs.front().title, QStringLiteral("Export Project PDF"));
        QCOMPARE(host->saveDialogs.front().defaultPath,
                 QStringLiteral("Rack_ A_B_project-tolerance-analysis.pdf"));
        QCOMPARE(host->writes.size(), 1);
        QVERIFY(host->writes.front().bytes.startsWith("%PDF-"));
        // The text of the PDF, through poppler: both chains, and the unsaved limit.
        QTemporaryDir dir;
        QFile pdf(dir.filePath(QStringLiteral("p.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(host->writes.front().bytes);
        pdf.close();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf.fileName(), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString all = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(all.contains(QStringLiteral("2 chains")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("7.2500")), qPrintable(all));
        QCOMPARE(host->openedPaths, QStringList{QStringLiteral("/home/u/project.pdf")});
        QVERIFY(action.isEnabled());
        QCOMPARE(action.text(), QStringLiteral("Print Project Report"));
    }

    // A long report shows a busy window after a moment; its Cancel stops the report, and nothing
    // is offered, written or shown.
    void aLongReportCanBeCancelled() {
        QAction action(nullptr);
        ProjectReportAction report(*store, *host, &action);
        // 1500 chains make the report slow enough that the busy window appears.
        for (int i = 0; i < 1500; ++i) store->addToleranceChain();
        action.trigger();
        QProgressDialog* busy = nullptr;
        // This polls the top-level widgets until a visible progress dialog shows up.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible()) busy = d;
                return busy != nullptr;
            }(),
            30000);
        QCOMPARE(busy->labelText(), QStringLiteral("Generating project report…"));
        QPushButton* cancel = busy->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // After Cancel, the action becomes usable again without any save dialog, write or message.
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(action.isEnabled(), 30000);
        QVERIFY(host->saveDialogs.isEmpty());
        QVERIFY(host->writes.isEmpty());
        QVERIFY(host->messages.isEmpty());
    }
};

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
