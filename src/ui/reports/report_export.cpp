#include "ui/reports/report_export.hpp"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <memory>
#include <new>

#include "core/charts/chain_diagram_svg.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/chain_label.hpp"
#include "core/store/app_store.hpp"
#include "report/pdf_export_error.hpp"
#include "report/project_report.hpp"
#include "ui/host_services.hpp"
#include "ui/open_save/project_file_workflow.hpp"

namespace zelkora {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

struct Built {
    std::string bytes;
    bool failed = false;
    std::optional<report::PdfExportFailure> failure;  // with failed, when the cause has a code
    std::string cause;                                // with failed, for the log
    bool cancelled = false;
};

// How long a build runs before its busy window with Cancel shows.
constexpr int BUSY_WINDOW_DELAY_MS = 600;

// A window that says a report is being made and offers Cancel; it shows only when the build takes
// longer than a moment, and goes when the build ends.
QPointer<QProgressDialog> busyWindow(const std::string& locale, const std::string& textKey,
                                     std::shared_ptr<std::atomic<bool>> cancel) {
    auto* dialog = new QProgressDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setRange(0, 0);
    dialog->setMinimumDuration(BUSY_WINDOW_DELAY_MS);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setLabelText(QString::fromStdString(translate(locale, textKey)));
    dialog->setCancelButtonText(QString::fromStdString(translate(locale, "common.cancel")));
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [cancel] { cancel->store(true); });
    dialog->setValue(0);  // starts the delay before it shows
    return dialog;
}

// Runs make on a pool thread with a busy window that can stop it; a report failure keeps its code,
// any other failure has none (the user is told what failed, without a why).
void buildOffThread(std::function<std::string(const std::atomic<bool>*)> make, const std::string& locale,
                    const std::string& busyKey, QObject* context, std::function<void(Built)> done) {
    QPointer<QObject> guard(context);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QPointer<QProgressDialog> busy = busyWindow(locale, busyKey, cancel);
    QThreadPool::globalInstance()->start(
        [make = std::move(make), guard, busy, cancel, done = std::move(done)]() mutable {
            auto built = std::make_shared<Built>();
            try {
                built->bytes = make(cancel.get());
            } catch (const report::ReportCancelled&) {
                built->cancelled = true;
            } catch (const report::PdfExportError& e) {
                built->failed = true;
                built->failure = e.failure();
                built->cause = e.cause().empty() ? e.what() : std::string(e.what()) + ": " + e.cause();
            } catch (const std::exception& e) {
                built->failed = true;
                built->cause = e.what();
            } catch (...) {
                built->failed = true;
            }
            QMetaObject::invokeMethod(
                qApp,
                [busy, guard, built, done = std::move(done)]() mutable {
                    if (busy) busy->close();
                    if (guard && done) done(std::move(*built));
                },
                Qt::QueuedConnection);
        });
}

void finishExport(HostServices& host, Built built, const QString& defaultName, const QString& title,
                  ReportExportDone done, const QString& folder) {
    if (built.cancelled) {
        done({});
        return;
    }
    if (built.failed) {
        ReportExportOutcome failed;
        failed.kind = ReportExportOutcome::Kind::Failed;
        failed.reportFailure = built.failure;
        failed.cause = built.cause;
        done(std::move(failed));
        return;
    }
    saveReportFile(host, QByteArray::fromStdString(built.bytes), defaultName, title, std::move(done), folder);
}

}  // namespace

std::string reportExportFailureMessage(const std::string& locale, const ReportExportOutcome& outcome,
                                       ReportScope scope) {
    std::string message =
        translate(locale, scope == ReportScope::Chain ? "chain.exportPdfFailed" : "topMenu.exportFailed");
    if (outcome.reportFailure)
        message += "\n\n" + translate(locale, report::pdfExportFailureKey(*outcome.reportFailure));
    else if (outcome.writeFailure)
        // Why, in the interface's language (a full disk, no permission, a refused link).
        message += "\n\n" + translate(locale, "saveError.reason",
                                      {{"reason", saveFailureReason(locale, *outcome.writeFailure)}});
    return message;
}

void tellExportOutcome(AppStore& store, HostServices& host, const ReportExportOutcome& outcome,
                       ReportScope scope) {
    if (outcome.kind == ReportExportOutcome::Kind::Saved) {
        store.postStatus("status.pdfSaved", {{"file", QFileInfo(outcome.path).fileName().toStdString()}});
        return;
    }
    if (outcome.kind != ReportExportOutcome::Kind::Failed) return;
    logDiagnostic(std::string(LOG_REPORT_FAILED) + " " + outcome.cause);
    const std::string& locale = store.state().locale;
    host.messageBox(
        qs(translate(locale, scope == ReportScope::Chain ? "chain.exportPdfAria" : "menu.printProject")),
        qs(reportExportFailureMessage(locale, outcome, scope)), MessageKind::Error);
}

void saveReportFile(HostServices& host, const QByteArray& bytes, const QString& defaultName,
                    const QString& title, ReportExportDone done, const QString& folder) {
    FileDialogOptions options;
    options.title = title;
    options.defaultPath = folder.isEmpty() ? defaultName : folder + u'/' + defaultName;
    options.filters.append(FileFilter{QStringLiteral("PDF"), {QStringLiteral("pdf")}});
    options.defaultSuffix = QStringLiteral("pdf");
    host.saveDialog(options, [&host, bytes, done = std::move(done)](std::optional<QString> path) mutable {
        if (!path) {
            done({});
            return;
        }
        const QString chosen = *path;
        host.writeBytes(
            chosen, bytes, [&host, chosen, done = std::move(done)](HostResult<bool> written) mutable {
                if (!written.ok()) {
                    ReportExportOutcome failed;
                    failed.kind = ReportExportOutcome::Kind::Failed;
                    failed.path = chosen;
                    failed.cause = written.error.toStdString();
                    failed.writeFailure = std::move(written);
                    done(std::move(failed));
                    return;
                }
                host.openPath(chosen, [](HostResult<bool> opened) {
                    if (!opened.ok())
                        logDiagnostic(std::string(LOG_PDF_NOT_OPENED) + " " + opened.error.toStdString(),
                                      true);
                });
                ReportExportOutcome saved;
                saved.kind = ReportExportOutcome::Kind::Saved;
                saved.path = chosen;
                done(std::move(saved));
            });
    });
}

report::ChainReportData chainReportDataFromStore(const AppStore& store) {
    const AppState& st = store.state();
    const report::ReportLabels& labels = report::reportLabelsFor(st.locale);
    report::ChainReportData d;
    d.projectName = st.project.projectName;
    const ToleranceChain& chain = activeChain(st);
    d.chainLabel = st.project.chains.empty() ? labels.unnamedChain : formatChainLabel(chain, st.locale);
    d.header = chain.header;
    d.specification = chain.specification;
    // Shared with the project, not copied: the store keeps the active chain's rows normal.
    d.chainRows = chain.chainRows;
    d.analysis = st.analysis;
    if (d.chainRows.size() <= report::MAX_REPORT_DIAGRAM_ROWS)
        d.diagramSvg = renderChainDiagramSvg(chain.chainRows, chain.specification, st.analysis, st.locale);
    d.distributionChartSvg = renderDistributionChartSvg(st.analysis, chain.specification.lowerLimit,
                                                        chain.specification.upperLimit, st.locale);
    d.exportedAt = report::formatExportedAtNow(st.locale);
    d.locale = st.locale;
    d.lengthUnit = st.project.lengthUnit;
    return d;
}

void exportChainReport(HostServices& host, report::ChainReportData data, QObject* context,
                       ReportExportDone done, const QString& folder) {
    const report::ReportLabels& labels = report::reportLabelsFor(data.locale);
    const QString name = qs(report::chainReportFileName(data));
    const QString title = qs(labels.exportPdfDialogTitle);
    const std::string locale = data.locale;
    auto shared = std::make_shared<report::ChainReportData>(std::move(data));
    buildOffThread(
        [shared](const std::atomic<bool>* cancel) {
            report::ReportOptions options;
            options.cancel = cancel;
            return report::buildChainReport(*shared, options);
        },
        locale, "chain.exportPdfBusyTitle", context,
        [&host, name, title, folder, done = std::move(done)](Built built) mutable {
            finishExport(host, std::move(built), name, title, std::move(done), folder);
        });
}

void exportProjectReport(HostServices& host, const AppStore& store, QObject* context, ReportExportDone done) {
    const AppState& st = store.state();
    auto project = std::make_shared<const Project>(st.project);
    const std::string locale = st.locale;
    const report::ReportLabels& labels = report::reportLabelsFor(locale);
    const QString title = qs(labels.exportProjectPdfDialogTitle);
    const QString name = qs(report::projectReportFileName(project->projectName, locale));
    const QString folder = projectFolderOf(st.projectFilePath);
    buildOffThread(
        [project, locale](const std::atomic<bool>* cancel) {
            // Each chain's data is collected as its pages are written: one chain's pictures at a time.
            report::ReportOptions options;
            options.cancel = cancel;
            return report::buildProjectReport(*project, locale, report::formatExportedAtNow(locale), options);
        },
        locale, "menu.printProjectBusy", context,
        [&host, name, title, folder, done = std::move(done)](Built built) mutable {
            finishExport(host, std::move(built), name, title, std::move(done), folder);
        });
}

}  // namespace zelkora
