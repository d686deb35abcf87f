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
#include "ui/kit/status_toast.hpp"
#include "ui/open_save/project_file_workflow.hpp"

namespace zelkora {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

struct Built {
    std::string bytes;
    std::optional<std::string> error;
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

// Runs make on a pool thread with a busy window that can stop it; a report failure becomes its
// message in the interface's language, any other failure the fallback.
void buildOffThread(std::function<std::string(const std::atomic<bool>*)> make, std::string fallback,
                    const std::string& locale, const std::string& busyKey, QObject* context,
                    std::function<void(Built)> done) {
    QPointer<QObject> guard(context);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    QPointer<QProgressDialog> busy = busyWindow(locale, busyKey, cancel);
    QThreadPool::globalInstance()->start([make = std::move(make), fallback = std::move(fallback), locale,
                                          guard, busy, cancel, done = std::move(done)]() mutable {
        auto built = std::make_shared<Built>();
        try {
            built->bytes = make(cancel.get());
        } catch (const report::ReportCancelled&) {
            built->cancelled = true;
        } catch (const report::PdfExportError& e) {
            built->error = report::pdfExportMessage(e, locale);
        } catch (...) {
            // Anything else has no text for the user in their language: the general message.
            built->error = fallback;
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

// Where the report is offered and in which language it says it was saved.
struct ExportPlace {
    QString folder;
    std::string locale;
};

void finishExport(HostServices& host, Built built, const QString& defaultName, const QString& title,
                  ReportExportDone done, const ExportPlace& place) {
    if (built.cancelled) {
        done({ReportExportOutcome::Kind::Cancelled, {}, {}});
        return;
    }
    if (built.error) {
        done({ReportExportOutcome::Kind::Failed, {}, qs(*built.error)});
        return;
    }
    saveReportFile(host, QByteArray::fromStdString(built.bytes), defaultName, title, std::move(done),
                   place.folder, place.locale);
}

}  // namespace

void saveReportFile(HostServices& host, const QByteArray& bytes, const QString& defaultName,
                    const QString& title, ReportExportDone done, const QString& folder,
                    const std::string& locale) {
    FileDialogOptions options;
    options.title = title;
    options.defaultPath = folder.isEmpty() ? defaultName : folder + u'/' + defaultName;
    options.filters.append(FileFilter{QStringLiteral("PDF"), {QStringLiteral("pdf")}});
    options.defaultSuffix = QStringLiteral("pdf");
    host.saveDialog(options, [&host, bytes, locale,
                              done = std::move(done)](std::optional<QString> path) mutable {
        if (!path) {
            done({ReportExportOutcome::Kind::Cancelled, {}, {}});
            return;
        }
        const QString chosen = *path;
        host.writeBytes(
            chosen, bytes, [&host, chosen, locale, done = std::move(done)](HostResult<bool> written) mutable {
                if (!written.ok()) {
                    // Why, in the interface's language (a full disk, no permission, a refused link).
                    done({ReportExportOutcome::Kind::Failed, chosen,
                          qs(translate(locale, "saveError.reason",
                                       {{"reason", saveFailureReason(locale, written)}}))});
                    return;
                }
                host.openPath(chosen, [](HostResult<bool> opened) {
                    if (!opened.ok())
                        logDiagnostic(std::string(LOG_PDF_NOT_OPENED) + " " + opened.error.toStdString(),
                                      true);
                });
                StatusMessages::instance().post(qs(translate(
                    locale, "status.pdfSaved", {{"file", QFileInfo(chosen).fileName().toStdString()}})));
                done({ReportExportOutcome::Kind::Saved, chosen, {}});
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
    const ExportPlace place{folder, data.locale};
    auto shared = std::make_shared<report::ChainReportData>(std::move(data));
    buildOffThread(
        [shared](const std::atomic<bool>* cancel) {
            report::ReportOptions options;
            options.cancel = cancel;
            return report::buildChainReport(*shared, options);
        },
        labels.exportPdfFailed, place.locale, "chain.exportPdfBusyTitle", context,
        [&host, name, title, place, done = std::move(done)](Built built) mutable {
            finishExport(host, std::move(built), name, title, std::move(done), place);
        });
}

void exportProjectReport(HostServices& host, const AppStore& store, QObject* context, ReportExportDone done) {
    const AppState& st = store.state();
    auto project = std::make_shared<const Project>(st.project);
    const std::string locale = st.locale;
    const report::ReportLabels& labels = report::reportLabelsFor(locale);
    const QString title = qs(labels.exportProjectPdfDialogTitle);
    const QString name = qs(report::projectReportFileName(project->projectName, locale));
    const ExportPlace place{projectFolderOf(st.projectFilePath), locale};
    buildOffThread(
        [project, locale](const std::atomic<bool>* cancel) {
            // Each chain's data is collected as its pages are written: one chain's pictures at a time.
            report::ReportOptions options;
            options.cancel = cancel;
            return report::buildProjectReport(*project, locale, report::formatExportedAtNow(locale), options);
        },
        labels.exportProjectPdfFailed, locale, "menu.printProjectBusy", context,
        [&host, name, title, place, done = std::move(done)](Built built) mutable {
            finishExport(host, std::move(built), name, title, std::move(done), place);
        });
}

}  // namespace zelkora
