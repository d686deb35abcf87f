// Exporting a report from the window: the PDF is made off the interface thread (a large project
// takes a noticeable time), then offered in the save dialog, written through the host's file
// service and opened with the system's handler.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "core/model/records.hpp"
#include "report/chain_report.hpp"
#include "report/pdf_export_error.hpp"
#include "ui/host_services.hpp"

namespace zelkora {

class AppStore;

// How an export ended: written (and handed to the system's viewer), cancelled in the dialog, or
// failed. A failure travels as what failed, worded when it is shown: the report could not be made
// (reportFailure; none for a cause without a code), or the file could not be written (writeFailure).
struct ReportExportOutcome {
    enum class Kind { Saved, Cancelled, Failed } kind = Kind::Cancelled;
    QString path;
    std::optional<report::PdfExportFailure> reportFailure;
    std::optional<HostResult<bool>> writeFailure;
    std::string cause;  // for the log, in English
};
using ReportExportDone = std::function<void(ReportExportOutcome)>;

// The warning logged when the saved file cannot be opened; the user is not told.
inline constexpr const char* LOG_PDF_NOT_OPENED = "PDF saved but could not be opened automatically:";
// The line logged for a failed export, before its cause.
inline constexpr const char* LOG_REPORT_FAILED = "Exporting the report failed:";

// Which report an export makes: the active chain's or the whole project's.
enum class ReportScope { Chain, Project };

// The message for a failed export in the locale's language: what failed, then why when the cause
// is known.
std::string reportExportFailureMessage(const std::string& locale, const ReportExportOutcome& outcome,
                                       ReportScope scope);

// Offers the bytes in the save dialog (title, default file name in folder when one is given, one
// filter "PDF"), writes them through the host and opens the written file. Cancelling writes nothing.
void saveReportFile(HostServices& host, const QByteArray& bytes, const QString& defaultName,
                    const QString& title, ReportExportDone done, const QString& folder = {});

// Tells the user how an export ended: a status message for a saved file, a message box (and a log
// line) for a failed one, nothing for a cancelled one.
void tellExportOutcome(AppStore& store, HostServices& host, const ReportExportOutcome& outcome,
                       ReportScope scope);

// The active chain's report data as the store holds it now.
report::ChainReportData chainReportDataFromStore(const AppStore& store);

// Builds the chain report off the interface thread and saves it. A build that takes longer than a
// moment shows a busy window whose Cancel stops it (the outcome is then Cancelled). done runs on
// the interface thread, unless context is gone by then.
void exportChainReport(HostServices& host, report::ChainReportData data, QObject* context,
                       ReportExportDone done, const QString& folder = {});

// The store's project, edits not yet saved included, built off the interface thread (one chain's
// data at a time, with the same busy window and Cancel) and saved; a failure on any chain writes no
// file.
void exportProjectReport(HostServices& host, const AppStore& store, QObject* context, ReportExportDone done);

}  // namespace zelkora
