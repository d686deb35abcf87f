#include "core/simulation/random.hpp"

#include <array>
#include <cmath>

namespace zelkora {

std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

Xoshiro256::Xoshiro256(std::uint64_t seed) {
    std::uint64_t state = seed;
    for (auto& word : s_) word = splitMix64(state);
}

void Xoshiro256::jump() {
    static constexpr std::uint64_t JUMP[] = {0x180ec6d33cfd0abaULL, 0xd5a61266f0c9392cULL,
                                             0xa9582618e03fc9aaULL, 0x39abdc4529b1661cULL};
    std::uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (std::uint64_t word : JUMP) {
        for (int b = 0; b < 64; ++b) {
            if (word & (std::uint64_t{1} << b)) {
                s0 ^= s_[0];
                s1 ^= s_[1];
                s2 ^= s_[2];
                s3 ^= s_[3];
            }
            next();
        }
    }
    s_[0] = s0;
    s_[1] = s1;
    s_[2] = s2;
    s_[3] = s3;
}

std::uint64_t Xoshiro256::below(std::uint64_t n) {
    // The high 64 bits of next() × n, without a 128-bit type.
    const std::uint64_t x = next();
    const std::uint64_t xl = x & 0xffffffffULL, xh = x >> 32;
    const std::uint64_t nl = n & 0xffffffffULL, nh = n >> 32;
    const std::uint64_t ll = xl * nl, lh = xl * nh, hl = xh * nl, hh = xh * nh;
    const std::uint64_t mid = (ll >> 32) + (lh & 0xffffffffULL) + (hl & 0xffffffffULL);
    return hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}

namespace {

constexpr double LN2_HI = 6.93147180369123816490e-01;  // ln 2 with its low bits zero, so k·LN2_HI is exact
constexpr double LN2_LO = 1.90821492927058770002e-10;
constexpr double INV_LN2 = 1.44269504088896338700e+00;
constexpr int EXP_TERMS = 17;
// 1/i!, each rounded once at compile time (i! itself is exact in a double up to 18!).
constexpr std::array<double, EXP_TERMS + 1> INVERSE_FACTORIALS = [] {
    std::array<double, EXP_TERMS + 1> c{};
    double factorial = 1;
    c[0] = 1;
    for (int i = 1; i <= EXP_TERMS; ++i) {
        factorial *= i;
        c[static_cast<std::size_t>(i)] = 1.0 / factorial;
    }
    return c;
}();

}  // namespace

double portableExp(double x) {
    if (x != x) return x;
    if (x > 709.0) return HUGE_VAL;
    if (x < -745.0) return 0.0;
    // x = k·ln 2 + r with |r| ≤ ln2 / 2; e^r by its Taylor series to r^17 (terms reach 1e-17),
    // by Horner's rule on the inverse factorials.
    const double k = std::floor(x * INV_LN2 + 0.5);
    const double r = (x - k * LN2_HI) - k * LN2_LO;
    double sum = INVERSE_FACTORIALS[EXP_TERMS];
    for (int i = EXP_TERMS - 1; i >= 0; --i) sum = sum * r + INVERSE_FACTORIALS[static_cast<std::size_t>(i)];
    return std::ldexp(sum, static_cast<int>(k));
}

double portableLog(double x) {
    if (x != x || x < 0) return NAN;
    if (x == 0) return -HUGE_VAL;
    if (std::isinf(x)) return x;
    int e = 0;
    double m = std::frexp(x, &e);  // x = m·2^e, m in [0.5, 1)
    if (m < 0.70710678118654752440) {
        m *= 2;
        --e;
    }
    // log m = 2·atanh(f) with f = (m − 1)/(m + 1), |f| ≤ 0.172: the odd series to f^27.
    const double f = (m - 1) / (m + 1);
    const double f2 = f * f;
    double power = f, sum = 0;
    for (int i = 1; i <= 27; i += 2) {
        sum += power / i;
        power *= f2;
    }
    return 2 * sum + e * LN2_LO + e * LN2_HI;
}

namespace {

// Doornik's ZIGNOR layers: R is the start of the tail, V the common area of a layer.
constexpr double ZIG_R = 3.442619855899;
constexpr double ZIG_V = 9.91256303526217e-3;

ZigguratTables buildZiggurat() {
    ZigguratTables t;
    double f = portableExp(-0.5 * ZIG_R * ZIG_R);
    t.x[0] = ZIG_V / f;
    t.x[1] = ZIG_R;
    t.x[ZIG_LAYERS] = 0;
    t.density[1] = f;
    t.density[ZIG_LAYERS] = 1;
    for (std::size_t i = 2; i < ZIG_LAYERS; ++i) {
        t.x[i] = std::sqrt(-2 * portableLog(ZIG_V / t.x[i - 1] + f));
        f = portableExp(-0.5 * t.x[i] * t.x[i]);
        t.density[i] = f;
    }
    for (std::size_t i = 0; i < ZIG_LAYERS; ++i) t.ratio[i] = t.x[i + 1] / t.x[i];
    return t;
}

double normalTail(Xoshiro256& rng, bool negative) {
    double x, y;
    do {
        x = portableLog(rng.uniformOpen()) / ZIG_R;
        y = portableLog(rng.uniformOpen());
    } while (-2 * y < x * x);
    return negative ? x - ZIG_R : ZIG_R - x;
}

}  // namespace

// Built before main(): nothing draws during static initialisation.
const ZigguratTables ZIGGURAT = buildZiggurat();

double standardNormalBeyond(Xoshiro256& rng, std::uint64_t bits) {
    const ZigguratTables& t = ZIGGURAT;
    for (;;) {
        const std::size_t i = bits & (ZIG_LAYERS - 1);
        const double u = 2 * (static_cast<double>(bits >> 11) * 0x1.0p-53) - 1;
        if (std::fabs(u) < t.ratio[i]) return u * t.x[i];
        if (i == 0) return normalTail(rng, u < 0);
        // The wedge between the layer's edges: keep x under the density there.
        const double x = u * t.x[i];
        if (t.density[i + 1] + rng.uniform() * (t.density[i] - t.density[i + 1]) < portableExp(-0.5 * x * x))
            return x;
        bits = rng.next();
    }
}

}  // namespace zelkora
