// The simulation runner's reports. A run belongs to the project revision and the chain it began
// for; a report about any other is dropped, so an old run can never overwrite what the chain
// now shows. None of this is a step of the history or part of the remembered work.
#include <algorithm>
#include <utility>

#include "core/store/update_rules.hpp"

namespace zelkora::store_rules {

namespace {

bool isCurrentRun(const StoreState& s, std::uint64_t revision, const std::string& chainId) {
    return revision == s.projectRevision && chainId == activeChain(s.app).id;
}

Effects simulationChanged() {
    Effects effects;
    effects.changed = field::Simulation;
    return effects;
}

}  // namespace

Effects apply(StoreState& s, const act::SimulationStarted& a, const Env&) {
    if (!isCurrentRun(s, a.revision, a.chainId)) return {};
    SimulationState& sim = s.app.simulation;
    sim.running = true;
    sim.progress = 0;
    // Figures of another revision stay only to be told apart from the current ones; another
    // chain's are of no use at all.
    if (sim.chainId != a.chainId) sim.figures.reset();
    sim.revision = a.revision;
    sim.chainId = a.chainId;
    return simulationChanged();
}

Effects apply(StoreState& s, const act::SimulationProgress& a, const Env&) {
    SimulationState& sim = s.app.simulation;
    if (!sim.running || !isCurrentRun(s, a.revision, a.chainId) || sim.revision != a.revision) return {};
    if (a.progress <= sim.progress) return {};
    sim.progress = std::min(a.progress, 1.0);
    return simulationChanged();
}

Effects apply(StoreState& s, const act::SimulationFinished& a, const Env&) {
    SimulationState& sim = s.app.simulation;
    if (!isCurrentRun(s, a.revision, a.chainId) || sim.revision != a.revision) return {};
    sim.running = false;
    sim.progress = a.figures ? 1.0 : 0.0;
    if (a.figures) sim.figures = a.figures;
    return simulationChanged();
}

}  // namespace zelkora::store_rules

namespace zelkora {

const SimulationFigures* currentSimulation(const StoreState& s) {
    const SimulationState& sim = s.app.simulation;
    if (sim.running || !sim.figures || sim.revision != s.projectRevision ||
        sim.chainId != activeChain(s.app).id)
        return nullptr;
    return sim.figures.get();
}

}  // namespace zelkora
