#include "report/report_simulation.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "core/charts/distribution_chart_svg.hpp"
#include "core/format/number_format.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/format_input.hpp"
#include "core/simulation/exact_rate.hpp"
#include "core/simulation/measurements_text.hpp"
#include "core/simulation/monte_carlo.hpp"
#include "core/simulation/part_law.hpp"
#include "report/report_page.hpp"
#include "report/report_table.hpp"

namespace zelkora::report {

namespace {

constexpr const char* DASH = "—";

std::string fixed(double v, int decimals = 4) { return formatFixed(FormatInput::of(v), decimals); }
std::string fixed(const NumberOrNA& v, int decimals) { return formatFixed(formatInputOf(v), decimals); }
std::string ppm(double v) { return formatPpm(FormatInput::of(v)); }
std::string interval(const PpmEstimate& e) { return "[" + ppm(e.lowPpm) + ", " + ppm(e.highPpm) + "]"; }

bool anyPart(const ChainRows& rows, bool (*test)(const PartDistribution&)) {
    return std::any_of(rows.begin(), rows.end(), [test](const ChainRow& r) {
        return r.itemType == ItemType::ShaftHole ? test(r.holeDistribution) || test(r.shaftDistribution)
                                                 : test(r.distribution);
    });
}

std::string rowLabel(const ChainRow& row) { return row.no ? formatShortest(*row.no) : std::string(DASH); }

// Below, above and total, then one line per fit row's interference.
TableSpec ppmTable(const SimulationResult& r, const ExactRate& exact, const ChainReportData& data,
                   const std::string& locale) {
    const Specification& spec = data.specification;
    TableSpec t;
    t.columns = {{0, TextAlign::Left},
                 {30, TextAlign::Right, true},
                 {46, TextAlign::Right, true},
                 {30, TextAlign::Right, true}};
    t.head = {{{translate(locale, "report.sim.outside")},
               {translate(locale, "report.sim.simulatedPpm")},
               {translate(locale, "report.sim.interval")},
               {translate(locale, "report.sim.exactPpm")}}};
    const auto exactText = [&](double v) { return exact.available ? ppm(v) : std::string("NA"); };
    const auto side = [&](const char* key, const PpmEstimate& e, bool has, double exactValue) {
        if (!has) return TableLine{{translate(locale, key)}, {"NA"}, {"NA"}, {"NA"}};
        return TableLine{{translate(locale, key)}, {ppm(e.ppm)}, {interval(e)}, {exactText(exactValue)}};
    };
    t.body.push_back(side("report.sim.below", r.below, spec.lowerLimit.isNumber(), exact.ppmBelow()));
    t.body.push_back(side("report.sim.above", r.above, spec.upperLimit.isNumber(), exact.ppmAbove()));
    t.body.push_back(side("report.sim.total", r.total, r.hasLimits, exact.ppmTotal()));
    for (const auto& [index, e] : r.interference) {
        t.body.push_back(
            {{translate(locale, "report.sim.interference", {{"row", rowLabel(data.chainRows[index])}})},
             {ppm(e.ppm)},
             {interval(e)},
             {DASH}});
    }
    return t;
}

}  // namespace

bool hasRowDistributions(const ChainRows& rows) {
    return anyPart(rows, [](const PartDistribution& d) { return !d.isDefault(); });
}

bool reportSimulates(const Specification& specification, const ChainRows& rows) {
    return specification.simulationSamples != DEFAULT_SIMULATION_SAMPLES ||
           specification.simulationSeed != DEFAULT_SIMULATION_SEED || hasRowDistributions(rows);
}

std::string distributionCell(const PartDistribution& d, std::string_view locale) {
    const std::string loc(catalogueLocale(locale));
    std::string cell = translate(loc, distributionKindKey(d.kind));
    if (d.kind == DistributionKind::Measured && d.measurementCount() > 0) {
        const MeasurementsSummary m = summarizeMeasurements(*d.measurements);
        cell +=
            "\n" + translate(loc, "dist.measuredSummary",
                             {{"n", std::to_string(m.count)}, {"mean", fixed(m.mean)}, {"s", fixed(m.sd)}});
    } else if (d.meanShift != 0) {
        const std::string shift = (d.meanShift > 0 ? "+" : "") + formatToFixed(d.meanShift, 2);
        cell += "\n" + translate(loc, "dist.shiftSummary", {{"shift", shift}});
    }
    return cell;
}

double writeSimulationBlock(PdfDocument& doc, const ChainReportData& data, double y, double chartScale,
                            const std::atomic<bool>* cancel) {
    const std::string locale(catalogueLocale(data.locale));
    SimulationOptions options;
    options.samples = data.specification.simulationSamples;
    options.seed = data.specification.simulationSeed;
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    options.cancel = cancel;
    const SimulationResult r = simulateChain(data.specification, data.chainRows, options);
    doc.checkCancelled();

    y = ensureSpace(doc, y, GAP_AFTER_SUBHEADING + 20);
    y = subheading(doc, translate(locale, "sim.title"), y);
    if (r.status != SimulationResult::Status::Done) {
        doc.text(translate(locale, "report.sim.notDrawable"), MARGIN, y + 2.5,
                 TextStyle{BODY_SIZE, false, BLACK});
        return y + 2.5 + GRID_LINE_ADVANCE + GAP_AFTER_BLOCK;
    }
    const ExactRate exact = exactRate(data.specification, data.chainRows);
    y = drawKeyValueGrid(doc,
                         {{translate(locale, "sim.samples"), std::to_string(r.samples)},
                          {translate(locale, "sim.seed"), std::to_string(r.seed)},
                          {translate(locale, "sim.mean"), fixed(r.mean)},
                          {"σ", fixed(r.stdDeviation, 5)},
                          {"Pp", fixed(r.pp, 2)},
                          {"Ppk", fixed(r.ppk, 2)},
                          {translate(locale, "report.sim.p00135"), fixed(r.p00135)},
                          {translate(locale, "report.sim.p50"), fixed(r.p50)},
                          {translate(locale, "report.sim.p99865"), fixed(r.p99865)}},
                         y, 3, 2);
    y = drawTable(doc, ppmTable(r, exact, data, locale), y) + 2;
    const TextStyle small{SMALL_SIZE, false, BLACK};
    const TextBlock note =
        doc.layout(translate(locale, exact.available ? "report.sim.note" : "report.sim.noteNoExact"), small,
                   CONTENT_WIDTH);
    y = ensureSpace(doc, y, note.lineCount() * lineHeight(SMALL_SIZE) + 2.5);
    doc.drawLines(note, MARGIN, y + 2.5, lineHeight(SMALL_SIZE));
    y += 2.5 + note.lineCount() * lineHeight(SMALL_SIZE) + GAP_AFTER_BLOCK;

    const std::optional<std::string> svg =
        renderDistributionChartSvg(data.analysis, data.specification.lowerLimit,
                                   data.specification.upperLimit, data.locale, &r.histogram);
    if (!svg) return y + GAP_AFTER_BLOCK;
    return drawSubheadedFigure(doc, translate(locale, "report.sim.figure"), *svg, chartScale, y)
        .value_or(y + GAP_AFTER_BLOCK);
}

}  // namespace zelkora::report
