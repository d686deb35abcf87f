// The project report: a first page with the project summary table, then every chain's sections on
// pages of their own.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/project_summary.hpp"
#include "core/model/records.hpp"
#include "report/chain_report.hpp"

namespace zelkora::report {

struct ProjectReportData {
    std::string projectName;
    std::string exportedAt;
    std::vector<ProjectSummaryRow> summaryRows;
    std::vector<ChainReportData> chains;
    std::string locale;
};

// One chain's report data from the chain as stored (its rows normalised, its analysis computed),
// with its pictures in the locale.
ChainReportData chainReportDataOf(const ToleranceChain& chain, const std::string& projectName,
                                  const std::string& locale, const std::string& exportedAt);
// The same, sharing the chain's rows where they are already normal rather than copying them.
ChainReportData chainReportDataOf(const ChainPtr& chain, const std::string& projectName,
                                  const std::string& locale, const std::string& exportedAt);

// The data of every chain, in project order, with one export time.
ProjectReportData collectProjectReportData(const Project& project, const std::string& locale,
                                           const std::string& exportedAt);
ProjectReportData collectProjectReportData(const Project& project, const std::string& locale);

// The bytes of the finished project report.
std::string buildProjectReport(const ProjectReportData& data, const ReportOptions& options = {});
// The same straight from the project: each chain's data is collected as its pages are written, so
// memory holds one chain's pictures at a time however many chains there are.
std::string buildProjectReport(const Project& project, const std::string& locale,
                               const std::string& exportedAt, const ReportOptions& options = {});

std::string projectReportFileName(const ProjectReportData& data);
std::string projectReportFileName(std::string_view projectName, std::string_view locale);

}  // namespace zelkora::report
