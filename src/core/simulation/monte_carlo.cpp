/*
 * Runs a seeded Monte Carlo of a chain's result and condenses it into statistics, ppm rates with
 * intervals, percentiles, a histogram and per-row variances. simulateChain plans the chain and
 * fills a RunSetup: the reference, the combined sigma of the normal rows, the limits, and a fine
 * histogram range from resultRange. runBlocks cuts the samples into blocks, each started from the
 * seed's stream jumped once per block index, and lets threads claim blocks. Floating sums go to
 * per-block slots and integer counts to per-thread slots, so addUp can add the floating sums in
 * block order. summarize turns the totals into the result, and simulateChain then puts the exact
 * variances in place of the normal rows' variances.
 */
#include "core/simulation/monte_carlo.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "core/model/capability.hpp"
#include "core/simulation/chain_plan.hpp"
#include "core/simulation/random.hpp"

namespace zelkora {

namespace {

// A block is at least 65536 samples and there are at most 256 blocks, so the block count depends
// only on the sample count.
constexpr std::uint64_t MIN_BLOCK = 65536;
constexpr std::uint64_t MAX_BLOCKS = 256;
// Cancellation and progress are checked once every this many samples within a block.
constexpr std::uint64_t CHECK_EVERY = 8192;
constexpr double WILSON_Z = 1.959963984540054;  // two-sided 95 %
constexpr double INF = std::numeric_limits<double>::infinity();

// What one block adds up. Floating sums stay per block and are added in block order at the end.
struct BlockSums {
    // Summing offsets from the reference instead of the results keeps sumSq small, so the variance
    // does not lose precision when the results sit far from zero.
    double sum = 0, sumSq = 0;  // of the result's offset from the plan's reference
    std::vector<double> termSum, termSq;
    std::uint64_t below = 0, above = 0;
    std::vector<std::uint64_t> interference;
    double minimum = INF, maximum = -INF;
};

// Counts are integers, so each thread keeps its own and their sum is the same in any order.
struct ThreadCounts {
    std::vector<std::uint64_t> bins;
    std::uint64_t under = 0, over = 0;
};

struct RunSetup {
    const ChainPlan* plan = nullptr;
    double reference = 0;
    double normalSigma = 0;
    double lower = -INF, upper = INF;
    // The fine histogram starts at histLo and has SIMULATION_FINE_BINS bins of width histWidth.
    double histLo = 0, histWidth = 1;
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<std::uint64_t>* progress = nullptr;
};

// Samples are drawn a batch at a time, one term after another: each law's kind is looked at once
// per batch, and a term's sums stay in registers.
constexpr std::size_t BATCH = 256;
// Progress checks fall on batch starts, so i % CHECK_EVERY == 0 is reached exactly.
static_assert(CHECK_EVERY % BATCH == 0);

// One term's contributions, less its reference, for n samples; returns how many interfered.
std::uint64_t drawTerm(const PlanTerm& t, Xoshiro256& rng, double* d, std::size_t n) {
    // A plain term is its part's draw times its sign, less the term's reference.
    if (!t.fit) {
        drawMany(t.part, rng, d, n);
        for (std::size_t j = 0; j < n; ++j) d[j] = t.sign * d[j] - t.reference;
        return 0;
    }
    // The array is sized BATCH, so n must not be more than BATCH.
    double shaft[BATCH];
    drawMany(t.hole, rng, d, n);
    drawMany(t.shaft, rng, shaft, n);
    std::uint64_t interferes = 0;
    // A draw interferes when the hole comes out smaller than the shaft.
    for (std::size_t j = 0; j < n; ++j) interferes += d[j] < shaft[j] ? 1 : 0;
    // Only centred alignment takes a uniform per sample. That draw comes after the hole and shaft
    // draws, so the stream order, and with it the bits, stays fixed.
    if (t.align == ShaftHoleAlign::Center) {
        for (std::size_t j = 0; j < n; ++j) {
            const double u = rng.uniform();
            d[j] = fitContribution(t.align, d[j], shaft[j], u) - t.reference;
        }
    } else {
        for (std::size_t j = 0; j < n; ++j)
            d[j] = fitContribution(t.align, d[j], shaft[j], 0.0) - t.reference;
    }
    return interferes;
}

// Returns false when cancelled.
bool runBlock(const RunSetup& s, Xoshiro256 rng, std::uint64_t count, BlockSums& b, ThreadCounts& c) {
    const std::vector<PlanTerm>& terms = s.plan->terms;
    const std::size_t nTerms = terms.size();
    b.termSum.assign(nTerms, 0.0);
    b.termSq.assign(nTerms, 0.0);
    b.interference.assign(nTerms, 0);
    // The bin count is turned into a double so it can be compared against the floor index below
    // without a cast.
    const auto bins = static_cast<double>(c.bins.size());
    double offset[BATCH];
    double d[BATCH];
    for (std::uint64_t i = 0; i < count; i += BATCH) {
        if (i % CHECK_EVERY == 0 && i > 0) {
            if (s.progress) s.progress->fetch_add(CHECK_EVERY, std::memory_order_relaxed);
            if (s.cancel && s.cancel->load(std::memory_order_relaxed)) return false;
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(BATCH, count - i));
        // The offset starts as one normal draw for all plain normal rows together, or at 0 when
        // there are none.
        if (s.normalSigma > 0) {
            for (std::size_t j = 0; j < n; ++j) offset[j] = s.normalSigma * standardNormal(rng);
        } else {
            std::fill(offset, offset + n, 0.0);
        }
        for (std::size_t t = 0; t < nTerms; ++t) {
            b.interference[t] += drawTerm(terms[t], rng, d, n);
            double sum = 0, sumSq = 0;
            for (std::size_t j = 0; j < n; ++j) {
                // Each term's contribution is added to the sample's running offset. Its own sum
                // and sum of squares are kept apart to give that row's variance.
                offset[j] += d[j];
                sum += d[j];
                sumSq += d[j] * d[j];
            }
            b.termSum[t] += sum;
            b.termSq[t] += sumSq;
        }
        for (std::size_t j = 0; j < n; ++j) {
            b.sum += offset[j];
            b.sumSq += offset[j] * offset[j];
            const double x = s.reference + offset[j];
            b.minimum = std::min(b.minimum, x);
            b.maximum = std::max(b.maximum, x);
            b.below += x < s.lower ? 1 : 0;
            b.above += x > s.upper ? 1 : 0;
            // The index can be negative or past the last bin; those samples are only counted as
            // under or over.
            const double at = std::floor((x - s.histLo) / s.histWidth);
            if (at < 0)
                ++c.under;
            else if (at >= bins)
                ++c.over;
            else
                ++c.bins[static_cast<std::size_t>(at)];
        }
    }
    // At the end the remainder is added, so each block adds exactly its count. For example, 10000
    // samples add 8192 at i = 8192 and then 1808. A cancelled block returns before this line and
    // so adds no remainder.
    if (s.progress) s.progress->fetch_add(count % CHECK_EVERY == 0 ? CHECK_EVERY : count % CHECK_EVERY);
    return true;
}

// Where the results can lie: every term's range added up, a normal part taken to ±8σ.
void resultRange(const ChainPlan& plan, double& lo, double& hi) {
    // The lambda takes the law's own range, except that a normal law is taken to mean ± 8 sigma.
    auto range = [](const PartLaw& law, double& a, double& b) {
        lawRange(law, a, b);
        if (law.kind == LawKind::Normal) {
            a = law.mean - 8 * law.sigma;
            b = law.mean + 8 * law.sigma;
        }
    };
    // The plain normal rows are summed into one normal, so they add their combined mean and ± 8
    // times the root of their summed variance.
    const double sigma = std::sqrt(plan.normalVariance);
    lo = plan.constant + plan.normalMean - 8 * sigma;
    hi = plan.constant + plan.normalMean + 8 * sigma;
    for (const PlanTerm& t : plan.terms) {
        double a = 0, b = 0;
        if (!t.fit) {
            range(t.part, a, b);
            // A negative sign swaps the bounds: a part in [a, b] adds [-b, -a].
            lo += t.sign > 0 ? a : -b;
            hi += t.sign > 0 ? b : -a;
            continue;
        }
        double h0 = 0, h1 = 0, s0 = 0, s1 = 0;
        range(t.hole, h0, h1);
        range(t.shaft, s0, s1);
        // Left gives the range of half of hole less shaft, and Right the range of half of shaft
        // less hole. Centred spreads ± half the largest hole-less-shaft gap, never below 0.
        if (t.align == ShaftHoleAlign::Left) {
            lo += 0.5 * (h0 - s1);
            hi += 0.5 * (h1 - s0);
        } else if (t.align == ShaftHoleAlign::Right) {
            lo += 0.5 * (s0 - h1);
            hi += 0.5 * (s1 - h0);
        } else {
            const double c = std::max(h1 - s0, 0.0);
            lo -= 0.5 * c;
            hi += 0.5 * c;
        }
    }
    const double width = hi - lo;
    // A zero width would make histWidth zero and the bin index divide by zero, so a small pad is
    // added even then. For example, a width of 2 gets a pad of 0.002 on each side.
    const double pad = width > 0 ? 1e-3 * width : 1e-9 * std::max(1.0, std::fabs(lo));
    lo -= pad;
    hi += pad;
}

}  // namespace

PpmEstimate ppmEstimate(std::uint64_t k, std::uint64_t n) {
    PpmEstimate e;
    e.count = k;
    // With no samples, only the count is set and the rates stay 0.
    if (n == 0) return e;
    const double nn = static_cast<double>(n);
    const double p = static_cast<double>(k) / nn;
    e.ppm = p * 1e6;
    if (k == 0) {
        // With no hit the interval is 0 up to 3/n; for n = 1e6 that is 3 ppm.
        e.highPpm = 3.0 / nn * 1e6;
        return e;
    }
    const double z2 = WILSON_Z * WILSON_Z;
    // These are the Wilson score centre and half-width, and the bounds are clipped to [0, 1].
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = WILSON_Z / (1 + z2 / nn) * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn));
    e.lowPpm = std::max(0.0, centre - half) * 1e6;
    e.highPpm = std::min(1.0, centre + half) * 1e6;
    return e;
}

namespace {

struct Totals {
    double sum = 0, sumSq = 0;
    std::vector<double> termSum, termSq;
    std::uint64_t below = 0, above = 0;
    std::vector<std::uint64_t> interference;
    double minimum = INF, maximum = -INF;
    ThreadCounts counts;
};

// The value below which a share p of the samples lies, read from the fine bins (linear inside a bin).
double percentile(const Totals& t, const RunSetup& s, std::uint64_t n, double p) {
    // For example, n = 1e6 and p = 0.00135 give rank 1350; the bins are walked until the running
    // count reaches it.
    const double rank = p * static_cast<double>(n);
    double before = static_cast<double>(t.counts.under);
    // The under count carries no position, so a rank inside it returns the smallest result seen.
    if (rank <= before) return t.minimum;
    for (std::size_t i = 0; i < t.counts.bins.size(); ++i) {
        const double k = static_cast<double>(t.counts.bins[i]);
        if (k > 0 && rank <= before + k) {
            const double x = s.histLo + (static_cast<double>(i) + (rank - before) / k) * s.histWidth;
            // The clamp keeps the value inside the results seen, since a bin's edges can reach
            // past them.
            return std::clamp(x, t.minimum, t.maximum);
        }
        before += k;
    }
    return t.maximum;
}

// The shown histogram: whole groups of fine bins over the simulated range and the limits.
SimulatedHistogram shownHistogram(const Totals& t, const RunSetup& s) {
    double lo = t.minimum, hi = t.maximum;
    // Finite limits widen the shown range, so both limits show on the histogram even if no result
    // reached them.
    if (std::isfinite(s.lower)) lo = std::min(lo, s.lower);
    if (std::isfinite(s.upper)) hi = std::max(hi, s.upper);
    const double first = std::floor((lo - s.histLo) / s.histWidth);
    const double last = std::floor((hi - s.histLo) / s.histWidth);
    const double span = last - first + 1;
    // The group is floor(span / 100) fine bins, at least 1, which gives at least 100 shown bins
    // once span reaches 100. For example, span 8192 gives group 81 and 102 bins.
    const double group = std::max(1.0, std::floor(span / static_cast<double>(SIMULATION_MIN_BINS)));
    const auto bins = static_cast<std::size_t>(std::ceil(span / group));
    SimulatedHistogram h;
    h.lo = s.histLo + first * s.histWidth;
    h.width = group * s.histWidth;
    h.counts.assign(bins, 0);
    auto binOf = [&](double fineIndex) {
        const double b = std::floor((fineIndex - first) / group);
        // Clamping the bin keeps indices outside first..last, which the under and over counts use,
        // inside the vector.
        return static_cast<std::size_t>(std::clamp(b, 0.0, static_cast<double>(bins - 1)));
    };
    for (std::size_t i = 0; i < t.counts.bins.size(); ++i) {
        if (t.counts.bins[i]) h.counts[binOf(static_cast<double>(i))] += t.counts.bins[i];
    }
    // Results outside the fine range are shown in the bins of the minimum and maximum they reach.
    h.counts[binOf(std::floor((t.minimum - s.histLo) / s.histWidth))] += t.counts.under;
    h.counts[binOf(std::floor((t.maximum - s.histLo) / s.histWidth))] += t.counts.over;
    return h;
}

void summarize(const Totals& t, const RunSetup& s, const ChainPlan& plan, std::size_t rowCount,
               const Specification& spec, SimulationResult& r) {
    const std::uint64_t n = r.samples;
    const double nn = static_cast<double>(n);
    r.mean = s.reference + t.sum / nn;
    // The variance comes from the offset sums, and it is 0 for a single sample. The max below
    // guards against rounding making it slightly negative.
    const double variance = n > 1 ? (t.sumSq - t.sum * t.sum / nn) / (nn - 1) : 0.0;
    r.stdDeviation = std::sqrt(std::max(0.0, variance));
    r.pp = computeCp(spec.lowerLimit, spec.upperLimit, r.stdDeviation);
    r.ppk = computeCpk(spec.lowerLimit, spec.upperLimit, r.mean, r.stdDeviation);
    r.minimum = t.minimum;
    r.maximum = t.maximum;
    r.p00135 = percentile(t, s, n, 0.00135);
    r.p50 = percentile(t, s, n, 0.5);
    r.p99865 = percentile(t, s, n, 0.99865);
    // A side's rate is filled only where that limit is a number; the total is filled where either
    // one is.
    r.hasLimits = spec.lowerLimit.isNumber() || spec.upperLimit.isNumber();
    if (spec.lowerLimit.isNumber()) r.below = ppmEstimate(t.below, n);
    if (spec.upperLimit.isNumber()) r.above = ppmEstimate(t.above, n);
    if (r.hasLimits) r.total = ppmEstimate(t.below + t.above, n);
    r.histogram = shownHistogram(t, s);

    r.rowVariance.assign(rowCount, 0.0);
    r.rowShare.assign(rowCount, 0.0);
    for (std::size_t k = 0; k < plan.terms.size(); ++k) {
        const PlanTerm& term = plan.terms[k];
        const double v = n > 1 ? (t.termSq[k] - t.termSum[k] * t.termSum[k] / nn) / (nn - 1) : 0.0;
        // Only terms are set here. The plain normal rows have no term and stay 0 until
        // simulateChain fills them.
        r.rowVariance[term.rowIndex] = std::max(0.0, v);
        if (term.fit) r.interference.emplace_back(term.rowIndex, ppmEstimate(t.interference[k], n));
    }
}

// Runs every block on `threads` threads; false when cancelled. Each block's sums go to its own
// slot, each thread's counts to its own.
bool runBlocks(const RunSetup& s, std::uint64_t n, std::uint64_t seed, unsigned threadsWanted,
               std::vector<BlockSums>& sums, std::vector<ThreadCounts>& counts) {
    // For example, 1e6 samples give blocks of 65536, 16 of them with the last holding 16960. 1e8
    // samples give 256 blocks of 390625.
    const std::uint64_t blockSize = std::max(MIN_BLOCK, (n + MAX_BLOCKS - 1) / MAX_BLOCKS);
    const std::uint64_t blocks = (n + blockSize - 1) / blockSize;
    std::vector<Xoshiro256> starts;
    starts.reserve(blocks);
    // Block b always starts from the seed's stream jumped b times, whichever thread runs it, so
    // the results do not depend on the thread count.
    Xoshiro256 stream(seed);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        starts.push_back(stream);
        stream.jump();
    }
    sums.assign(blocks, BlockSums{});
    // No more threads are started than there are blocks.
    const auto threads = static_cast<unsigned>(std::clamp<std::uint64_t>(threadsWanted, 1, blocks));
    counts.assign(threads, ThreadCounts{});
    std::atomic<std::uint64_t> nextBlock{0};
    std::atomic<bool> stopped{false};
    auto work = [&](unsigned w) {
        counts[w].bins.assign(SIMULATION_FINE_BINS, 0);
        // Each thread claims the next unclaimed block. Once any block reports cancellation, no
        // further block is started.
        for (std::uint64_t b; (b = nextBlock.fetch_add(1)) < blocks && !stopped.load();) {
            const std::uint64_t count = std::min(blockSize, n - b * blockSize);
            if (!runBlock(s, starts[b], count, sums[b], counts[w])) stopped.store(true);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned w = 1; w < threads; ++w) pool.emplace_back(work, w);
    // The calling thread works as thread 0 and joins the others afterwards, so every slot is
    // written before it is read.
    work(0);
    for (auto& th : pool) th.join();
    return !stopped.load();
}

// The blocks' sums in block order, and the threads' counts.
Totals addUp(const std::vector<BlockSums>& sums, const std::vector<ThreadCounts>& counts, std::size_t terms) {
    Totals t;
    t.termSum.assign(terms, 0.0);
    t.termSq.assign(terms, 0.0);
    t.interference.assign(terms, 0);
    t.counts.bins.assign(SIMULATION_FINE_BINS, 0);
    // Block order fixes the order of floating additions, which keeps the bits the same for any
    // thread count.
    for (const BlockSums& b : sums) {
        t.sum += b.sum;
        t.sumSq += b.sumSq;
        for (std::size_t k = 0; k < terms; ++k) {
            t.termSum[k] += b.termSum[k];
            t.termSq[k] += b.termSq[k];
            t.interference[k] += b.interference[k];
        }
        t.below += b.below;
        t.above += b.above;
        t.minimum = std::min(t.minimum, b.minimum);
        t.maximum = std::max(t.maximum, b.maximum);
    }
    for (const ThreadCounts& c : counts) {
        for (std::size_t i = 0; i < SIMULATION_FINE_BINS; ++i) t.counts.bins[i] += c.bins[i];
        t.counts.under += c.under;
        t.counts.over += c.over;
    }
    return t;
}

}  // namespace

SimulationResult simulateChain(const Specification& spec, const ChainRows& rows,
                               const SimulationOptions& options) {
    SimulationResult r;
    // At least one sample, so the divisions by n in summarize have no zero.
    r.samples = std::max<std::uint64_t>(1, options.samples);
    r.seed = options.seed;
    const ChainPlan plan = planChain(rows);
    if (!plan.drawable) {
        r.status = SimulationResult::Status::NotDrawable;
        return r;
    }
    RunSetup s;
    s.plan = &plan;
    s.reference = plan.reference();
    s.normalSigma = std::sqrt(plan.normalVariance);
    if (spec.lowerLimit.isNumber()) s.lower = spec.lowerLimit.number();
    if (spec.upperLimit.isNumber()) s.upper = spec.upperLimit.number();
    double hi = 0;
    resultRange(plan, s.histLo, hi);
    // The fine bins evenly split the padded range from resultRange.
    s.histWidth = (hi - s.histLo) / static_cast<double>(SIMULATION_FINE_BINS);
    s.cancel = options.cancel;
    s.progress = options.progress;

    std::vector<BlockSums> sums;
    std::vector<ThreadCounts> counts;
    if (!runBlocks(s, r.samples, options.seed, options.threads, sums, counts)) {
        r.status = SimulationResult::Status::Cancelled;
        return r;
    }
    summarize(addUp(sums, counts, plan.terms.size()), s, plan, rows.size(), spec, r);
    // Each plain normal row's exact variance, sigma squared of its law, takes the place of a
    // simulated one.
    for (std::size_t i : plan.normalRows) {
        const ChainRow& row = rows[i];
        const PartLaw law = partLaw(*row.nominalDim, row.dimTolerance, row.cp, row.distribution);
        r.rowVariance[i] = law.sigma * law.sigma;
    }
    double total = 0;
    for (double v : r.rowVariance) total += v;
    // A row's share is its variance over the sum across rows; all shares are 0 when that sum is 0.
    for (std::size_t i = 0; i < rows.size(); ++i) r.rowShare[i] = total > 0 ? r.rowVariance[i] / total : 0.0;
    return r;
}

}  // namespace zelkora
