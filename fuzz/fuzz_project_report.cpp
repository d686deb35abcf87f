// Any project file the reader accepts becomes a project report, as zelkora-cli report makes it:
// whatever its texts and figures, the report is made or fails with a PdfExportError, never a crash
// or a hang. Large projects are cut to a few chains and rows, and simulations to the fewest samples,
// to keep each run short.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/persistence/project_file.hpp"
#include "report/pdf_export_error.hpp"
#include "report/project_report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = zelkora::parseProjectFile(text);
    if (!parsed.ok()) return 0;
    zelkora::Project project = *parsed.project;
    if (project.chains.size() > 3) project.chains.resize(3);
    for (auto& chain : project.chains) {
        if (chain->chainRows.size() <= 40 && chain->specification.simulationSamples <= 1000) continue;
        auto cut = std::make_shared<zelkora::ToleranceChain>(*chain);
        if (cut->chainRows.size() > 40) cut->chainRows.resize(40);
        cut->specification.simulationSamples =
            std::min<std::uint64_t>(cut->specification.simulationSamples, 1000);
        chain = cut;
    }
    for (const char* locale : {"en-US", "zh-CN"}) {
        try {
            const std::string pdf = zelkora::report::buildProjectReport(
                zelkora::report::collectProjectReportData(project, locale, "12/16/2026, 1:09:45 PM"));
            if (pdf.compare(0, 5, "%PDF-") != 0) std::abort();
        } catch (const zelkora::report::PdfExportError&) {
        }
    }
    return 0;
}
