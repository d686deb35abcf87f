// SimulationRunner: runs the active chain's simulation and exact rate off the interface thread.
// Every change of the project or of the active chain cancels a run that no longer fits and waits
// for a pause (300 ms) before it starts the next one, so typing never waits for it; the run's
// start, progress and figures go to the store, tagged with the project revision they are for.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>

#include "core/store/subscription.hpp"

namespace zelkora {

class AppStore;

class SimulationRunner : public QObject {
    Q_OBJECT
public:
    explicit SimulationRunner(AppStore& store, QObject* parent = nullptr, int pauseMs = 300);
    ~SimulationRunner() override;

    // Holds back the runs until release(); a run that fell due meanwhile starts then.
    void hold();
    void release();

private:
    struct Job;
    void projectChanged();
    void start();
    void poll();
    void finished(const std::shared_ptr<Job>& job);

    AppStore& store_;
    Subscription subscription_;
    QTimer pause_;
    QTimer poll_;
    QThreadPool pool_;
    std::shared_ptr<Job> job_;
    bool held_ = false;
    bool due_ = false;
};

}  // namespace zelkora
