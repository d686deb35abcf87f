#include "ui/results/simulation_runner.hpp"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <string>

#include "core/model/chain_edit.hpp"
#include "core/simulation/exact_rate.hpp"
#include "core/simulation/monte_carlo.hpp"
#include "core/store/app_store.hpp"

namespace zelkora {

struct SimulationRunner::Job {
    std::uint64_t revision = 0;
    std::string chainId;
    ChainPtr chain;  // the chain value as it was: shared, immutable, read by the worker
    std::uint64_t samples = 0;
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> progress{0};
    std::shared_ptr<const SimulationFigures> figures;  // written by the worker before it reports
};

namespace {

constexpr int POLL_MS = 100;

ChainPtr activeChainPtr(const AppState& s) {
    if (s.project.chains.empty()) return nullptr;
    return s.project.chains[chainIndexOrFirst(s.project, s.activeChainId)];
}

// One core is left to the interface.
unsigned workerThreads() { return static_cast<unsigned>(std::max(1, QThread::idealThreadCount() - 1)); }

}  // namespace

SimulationRunner::SimulationRunner(AppStore& store, QObject* parent, int pauseMs)
    : QObject(parent), store_(store) {
    pool_.setMaxThreadCount(1);
    pause_.setSingleShot(true);
    pause_.setInterval(pauseMs);
    connect(&pause_, &QTimer::timeout, this, &SimulationRunner::start);
    poll_.setInterval(POLL_MS);
    connect(&poll_, &QTimer::timeout, this, &SimulationRunner::poll);
    subscription_ =
        store_.subscribe(field::Project | field::ActiveChainId, [this](FieldMask) { projectChanged(); });
    pause_.start();
}

SimulationRunner::~SimulationRunner() {
    subscription_.reset();
    if (job_) job_->cancel = true;
    pool_.waitForDone();
}

// Called on every keystroke that changes the project: only a flag and a timer.
void SimulationRunner::projectChanged() {
    if (job_) {
        const AppState& s = store_.state();
        if (job_->revision != store_.projectRevision() || job_->chainId != activeChain(s).id) {
            job_->cancel = true;
            job_.reset();
            poll_.stop();
        }
    }
    pause_.start();
}

void SimulationRunner::hold() { held_ = true; }

void SimulationRunner::release() {
    held_ = false;
    if (due_) {
        due_ = false;
        start();
    }
}

void SimulationRunner::start() {
    if (held_) {
        due_ = true;
        return;
    }
    const AppState& s = store_.state();
    const ChainPtr chain = activeChainPtr(s);
    if (!chain || job_ || store_.currentSimulation()) return;
    auto job = std::make_shared<Job>();
    job->revision = store_.projectRevision();
    job->chainId = chain->id;
    job->chain = chain;
    job->samples = chain->specification.simulationSamples;
    job_ = job;
    store_.simulationStarted(job->revision, job->chainId);
    QPointer<SimulationRunner> self(this);
    pool_.start([job, self] {
        SimulationOptions options;
        options.samples = job->chain->specification.simulationSamples;
        options.seed = job->chain->specification.simulationSeed;
        options.threads = workerThreads();
        options.cancel = &job->cancel;
        options.progress = &job->progress;
        auto figures = std::make_shared<SimulationFigures>();
        figures->result = simulateChain(job->chain->specification, job->chain->chainRows, options);
        if (!job->cancel && figures->result.status != SimulationResult::Status::Cancelled) {
            figures->exact = exactRate(job->chain->specification, job->chain->chainRows);
            job->figures = std::move(figures);
        }
        // The runner outlives the pool's work (its destructor waits), so self is only a guard
        // against a runner being torn down while the report is queued.
        QMetaObject::invokeMethod(
            self.data(),
            [self, job] {
                if (self) self->finished(job);
            },
            Qt::QueuedConnection);
    });
    poll_.start();
}

void SimulationRunner::poll() {
    if (!job_ || job_->samples == 0) return;
    const double done = static_cast<double>(job_->progress.load()) / static_cast<double>(job_->samples);
    store_.simulationProgress(job_->revision, job_->chainId, std::min(done, 1.0));
}

void SimulationRunner::finished(const std::shared_ptr<Job>& job) {
    // The store drops the report of a run for a revision or chain that is gone.
    store_.simulationFinished(job->revision, job->chainId, job->cancel ? nullptr : job->figures);
    if (job != job_) return;
    job_.reset();
    poll_.stop();
    // Changes made while it ran have their own pause under way; none: nothing to do.
}

}  // namespace zelkora
