#include "cli/simulation_output.hpp"

#include <cmath>
#include <thread>

#include "cli/json_figure.hpp"
#include "core/format/number_format.hpp"
#include "core/model/format_input.hpp"
#include "core/persistence/json_writer.hpp"

namespace zelkora::cli {

namespace {

std::string ppmText(double v) { return formatResultNumber(formatInputOf(NumberOrNA(v)), 3); }

}  // namespace

std::optional<std::uint64_t> readUnsigned64(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (v > (UINT64_MAX - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    return v;
}

ChainSimulation simulateForReport(const ToleranceChain& chain, const SimulationRequest& request) {
    SimulationOptions options;
    options.samples = request.samples.value_or(chain.specification.simulationSamples);
    options.seed = request.seed.value_or(chain.specification.simulationSeed);
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    ChainSimulation s;
    s.simulated = simulateChain(chain.specification, chain.chainRows, options);
    s.exact = exactRate(chain.specification, chain.chainRows);
    return s;
}

void appendSimulationJson(json::ObjectWriter& o, const ToleranceChain& chain, const ChainSimulation& s) {
    const SimulationResult& r = s.simulated;
    if (r.status != SimulationResult::Status::Done) {
        o.text("simulation", "NA");
    } else {
        json::ObjectWriter sim(o.member("simulation"));
        sim.member("samples").append(std::to_string(r.samples));
        sim.member("seed").append(std::to_string(r.seed));  // an integer of up to 20 digits, written exactly
        jsonFigure(sim, "mean", r.mean);
        jsonFigure(sim, "stdDeviation", r.stdDeviation);
        jsonFigure(sim, "pp", r.pp);
        jsonFigure(sim, "ppk", r.ppk);
        jsonFigure(sim, "p00135", r.p00135);
        jsonFigure(sim, "p50", r.p50);
        jsonFigure(sim, "p99865", r.p99865);
        const auto ppm = [&](double v) { return r.hasLimits ? NumberOrNA(v) : NumberOrNA::na(); };
        jsonFigure(sim, "ppmBelow", ppm(r.below.ppm));
        jsonFigure(sim, "ppmAbove", ppm(r.above.ppm));
        jsonFigure(sim, "ppmTotal", ppm(r.total.ppm));
        jsonFigure(sim, "ppmTotalLow", ppm(r.total.lowPpm));
        jsonFigure(sim, "ppmTotalHigh", ppm(r.total.highPpm));
        json::ObjectWriter interference(sim.member("interferencePpm"));
        for (const auto& [row, rate] : r.interference)
            jsonFigure(interference, chain.chainRows[row].id, rate.ppm);
        interference.close();
        sim.close();
    }
    const auto exact = [&](double v) { return s.exact.available ? NumberOrNA(v) : NumberOrNA::na(); };
    jsonFigure(o, "exactPpmBelow", exact(s.exact.ppmBelow()));
    jsonFigure(o, "exactPpmAbove", exact(s.exact.ppmAbove()));
    jsonFigure(o, "exactPpmTotal", exact(s.exact.ppmTotal()));
}

std::vector<std::string> simulationHead() { return {"Sim. ppm", "95 % interval", "Exact ppm"}; }

std::vector<std::string> simulationCells(const ChainSimulation& s) {
    const SimulationResult& r = s.simulated;
    std::vector<std::string> cells;
    if (r.status != SimulationResult::Status::Done || !r.hasLimits) {
        cells = {"NA", "NA"};
    } else {
        cells = {ppmText(r.total.ppm), "[" + ppmText(r.total.lowPpm) + ", " + ppmText(r.total.highPpm) + "]"};
    }
    cells.push_back(s.exact.available ? ppmText(s.exact.ppmTotal()) : "NA");
    return cells;
}

}  // namespace zelkora::cli
