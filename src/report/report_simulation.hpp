// The reports' part of the seeded simulation: the row distributions in the inputs table and the
// simulation block after the analysis figures.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "report/chain_report.hpp"

namespace zelkora::report {

// Whether any row part has a distribution other than the default normal: only then does the inputs
// table carry the distribution column, so the reports of plain chains stay as they were.
bool hasRowDistributions(const ChainRows& rows);

// Whether a chain's report carries the simulation block: a row part with a distribution of its own,
// or a chain whose samples or seed were set (the user asked for a simulation of that chain).
bool reportSimulates(const Specification& specification, const ChainRows& rows);

// A part's distribution as the inputs table prints it: the kind, its shift when not 0, and for
// measured values their count, mean and standard deviation.
std::string distributionCell(const PartDistribution& distribution, std::string_view locale);

// Runs the chain's simulation with its samples and seed on every core (stopped by cancel; the
// document then throws ReportCancelled) and draws the block from y: the figures, the ppm outside
// the limits with their 95 % intervals beside the exact ppm, the interference of each fit row and
// the histogram behind the distribution curve. Returns the y after it.
double writeSimulationBlock(PdfDocument& doc, const ChainReportData& data, double y, double chartScale,
                            const std::atomic<bool>* cancel);

}  // namespace zelkora::report
