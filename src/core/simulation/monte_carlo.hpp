// The seeded Monte Carlo of a chain's result. The same rows, limits, samples and seed give the same
// bits on every build and for any number of threads: the samples are cut into fixed blocks, each
// with its own stream (the seed's stream jumped once per block), and the blocks' sums are added in
// block order. Memory grows with the rows and the histogram, not with the samples.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

inline constexpr std::size_t SIMULATION_FINE_BINS = 8192;  // percentiles are read from these
inline constexpr std::size_t SIMULATION_MIN_BINS = 100;    // the shown histogram has at least these

// A share of the samples in ppm with its two-sided 95 % Wilson interval; with no sample on that
// side the interval is [0, 3/N] (the one-sided 95 % bound).
struct PpmEstimate {
    std::uint64_t count = 0;
    double ppm = 0;
    double lowPpm = 0;
    double highPpm = 0;
};

struct SimulatedHistogram {
    double lo = 0;     // left edge of the first bin
    double width = 0;  // of every bin
    std::vector<std::uint64_t> counts;
};

struct SimulationResult {
    enum class Status { Done, Cancelled, NotDrawable };
    Status status = Status::Done;
    std::uint64_t samples = 0;
    std::uint64_t seed = 0;
    double mean = 0;
    double stdDeviation = 0;
    NumberOrNA pp, ppk;
    double p00135 = 0, p50 = 0, p99865 = 0;  // percentiles 0.135 %, 50 %, 99.865 %
    double minimum = 0, maximum = 0;
    // NA where the chain has no limit at all (as the analysis's ppm).
    bool hasLimits = false;
    PpmEstimate below, above, total;
    SimulatedHistogram histogram;
    // Per row (index as the chain's rows): variance of its simulated contribution and its share of
    // their sum. Plain normal rows are drawn as one normal; theirs are their exact variances.
    std::vector<double> rowVariance;
    std::vector<double> rowShare;
    // Per hole/shaft row that is paired: the share of draws with the hole smaller than the shaft.
    std::vector<std::pair<std::size_t, PpmEstimate>> interference;
};

struct SimulationOptions {
    std::uint64_t samples = DEFAULT_SIMULATION_SAMPLES;
    std::uint64_t seed = DEFAULT_SIMULATION_SEED;
    unsigned threads = 1;
    const std::atomic<bool>* cancel = nullptr;       // checked every few thousand samples
    std::atomic<std::uint64_t>* progress = nullptr;  // samples done so far
};

SimulationResult simulateChain(const Specification& specification, const ChainRows& rows,
                               const SimulationOptions& options);

// The 95 % Wilson interval of k in n, in ppm; [0, 3/N] for k = 0.
PpmEstimate ppmEstimate(std::uint64_t k, std::uint64_t n);

}  // namespace zelkora
