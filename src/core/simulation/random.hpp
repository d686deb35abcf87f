// A random source that gives the same numbers on every build: xoshiro256** seeded by splitmix64,
// a ziggurat for normal draws, and exp/log of our own (the library's may differ in the last bit
// between implementations, and one bit is enough to change a rejection decision).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zelkora {

std::uint64_t splitMix64(std::uint64_t& state);

class Xoshiro256 {
public:
    explicit Xoshiro256(std::uint64_t seed);

    std::uint64_t next() {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Advances by 2^128 draws: each block of a run gets its own stream from one seed.
    void jump();

    // Uniform on [0, 1), 53 bits.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform on (0, 1): never 0, for a logarithm.
    double uniformOpen() { return (static_cast<double>(next() >> 12) + 0.5) * 0x1.0p-52; }
    // Uniform on {0, …, n − 1} (multiply-shift; its bias is below n / 2^64).
    std::uint64_t below(std::uint64_t n);

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

// exp and natural log from +, −, ×, ÷ only (about 1 ulp); the same bits everywhere.
double portableExp(double x);
double portableLog(double x);

inline constexpr std::size_t ZIG_LAYERS = 128;

struct ZigguratTables {
    std::array<double, ZIG_LAYERS + 1> x{};        // the layers' right edges (x[0]: the base's width)
    std::array<double, ZIG_LAYERS> ratio{};        // x[i + 1] / x[i]: where a draw is inside at once
    std::array<double, ZIG_LAYERS + 1> density{};  // e^(−x²/2) at each edge
};
extern const ZigguratTables ZIGGURAT;

// The rest of a draw whose first bits did not fall inside their layer: the wedge, the tail and
// further tries.
double standardNormalBeyond(Xoshiro256& rng, std::uint64_t bits);

// A standard normal draw (ziggurat of 128 layers, Marsaglia's tail method). One draw gives both
// the layer (low 7 bits) and the position (high 53 bits); about 99 % end here.
inline double standardNormal(Xoshiro256& rng) {
    const std::uint64_t bits = rng.next();
    const std::size_t i = bits & (ZIG_LAYERS - 1);
    const double u = 2 * (static_cast<double>(bits >> 11) * 0x1.0p-53) - 1;
    if (std::fabs(u) < ZIGGURAT.ratio[i]) return u * ZIGGURAT.x[i];
    return standardNormalBeyond(rng, bits);
}

}  // namespace zelkora
