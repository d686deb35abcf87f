#include "cli/report_command.hpp"

#include <exception>
#include <iostream>
#include <new>
#include <ostream>

#include "cli/output_file.hpp"
#include "cli/read_project.hpp"
#include "core/format/printable_text.hpp"
#include "report/pdf_export_error.hpp"
#include "report/project_report.hpp"

namespace zelkora::cli {

namespace {

int failure(std::ostream& err, const std::string& path, const std::string& reason) {
    err << "zelkora-cli: " << printableText(path) << ": " << printableText(reason) << '\n';
    return 2;
}

}  // namespace

int runReport(const ReportRequest& request, std::ostream& err) {
    auto read = readProject(request.file);
    if (!read.project) return failure(err, request.file, read.error);
    Project project = std::move(*read.project);
    project.projectName = shownProjectName(project, request.locale);

    std::string bytes;
    try {
        const std::string exportedAt = report::formatExportedAtNow(request.locale);
        if (request.chain) {
            // The interface id is what people see; the id is unique. Either names the chain.
            const ToleranceChain* found = nullptr;
            for (const ChainPtr& chain : project.chains) {
                if (chain->header.interfaceId == *request.chain || chain->id == *request.chain) {
                    found = chain.get();
                    break;
                }
            }
            if (!found) return failure(err, request.file, "no chain with the ID '" + *request.chain + "'");
            report::ChainReportData data =
                report::chainReportDataOf(*found, project.projectName, request.locale, exportedAt);
            data.lengthUnit = project.lengthUnit;
            bytes = report::buildChainReport(data);
        } else {
            bytes = report::buildProjectReport(project, request.locale, exportedAt);
        }
    } catch (const report::PdfExportError& e) {
        return failure(err, request.out,
                       "cannot make the report: " + report::pdfExportMessage(e, LOCALE_EN_US) +
                           (e.cause().empty() ? "" : " (" + e.cause() + ")"));
    } catch (const std::bad_alloc&) {
        return failure(err, request.out, "not enough memory to make the report");
    }
    if (request.out == "-") {
        // Standard output, as convert does; a failed write there is an error too.
        std::ostream& out = request.stdOut ? *request.stdOut : std::cout;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        return out ? 0 : failure(err, "-", "cannot write to standard output");
    }
    if (auto problem = writeOutputFile(request.out, bytes)) return failure(err, request.out, *problem);
    return 0;
}

}  // namespace zelkora::cli
