#include "large_project.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/model/gasket.hpp"

namespace zelkora::bench {

namespace {

// A fixed mixing function, so the same indices always give the same "random" choices.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// UUID-shaped ids (same length as real ones, so copies cost what they cost in use).
std::string chainId(int chain) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "00000000-0000-4000-8000-%012x", chain);
    return buffer;
}

std::string rowId(int chain, int row) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08x-0000-4000-8000-%012x", chain + 1, row);
    return buffer;
}

// A value with two decimals between lo and hi, like a typed dimension.
double pick(std::uint64_t h, double lo, double hi) {
    const auto steps = static_cast<std::uint64_t>((hi - lo) * 100) + 1;
    return lo + static_cast<double>(h % steps) / 100;
}

const OptNum kCpChoices[] = {1.0, 1.33, 1.67, 2.0, std::nullopt};

ChainRow makeRow(int chain, int row) {
    const std::uint64_t h = mix((static_cast<std::uint64_t>(chain) << 32) | static_cast<std::uint32_t>(row));
    ChainRow r;
    r.id = rowId(chain, row);
    r.no = row + 1;
    r.partCode = "P" + std::to_string(row + 1);
    r.description = "Part " + std::to_string(row + 1) + " of chain " + std::to_string(chain + 1);
    if (row % 3 == 2) {
        r.itemType = ItemType::ShaftHole;
        r.shaftPartCode = "S" + std::to_string(row + 1);
        r.shaftDescription = "Pin " + std::to_string(row + 1);
        const double hole = pick(h >> 8, 2, 20);
        r.holeNominal = hole;
        r.holeTolerance = pick(h >> 20, 0.01, 0.1);
        r.holeCp = kCpChoices[(h >> 28) % 5];
        // Mostly clearance fits, some interference, now and then an unpaired row.
        if ((h >> 32) % 23 != 0) r.shaftNominal = hole - pick(h >> 36, -0.05, 0.4);
        r.shaftTolerance = pick(h >> 44, 0.005, 0.05);
        r.shaftCp = kCpChoices[(h >> 52) % 5];
        switch ((h >> 56) % 4) {
            case 0:
                r.shaftHoleAlign = ShaftHoleAlign::Left;
                break;
            case 1:
                r.shaftHoleAlign = ShaftHoleAlign::Right;
                break;
            case 2:
                r.shaftHoleAlign = ShaftHoleAlign::Center;
                break;
            default:
                break;  // absent: counts as right
        }
        r.shaftHoleOrder = (h >> 60) % 2 == 0 ? ShaftHoleOrder::HoleFirst : ShaftHoleOrder::ShaftFirst;
    } else {
        if ((h >> 4) % 17 != 0) r.nominalDim = pick(h >> 8, 0.5, 60);
        r.dimTolerance = pick(h >> 24, 0.01, 0.3);
        r.direction = (h >> 40) % 2 == 0 ? 1 : -1;
        r.cp = kCpChoices[(h >> 48) % 5];
    }
    return r;
}

}  // namespace

ToleranceChain makeChain(int index, int rows) {
    ToleranceChain c;
    c.id = chainId(index);
    c.header.date = "2024-01-15";
    c.header.interfaceId = std::to_string(index + 1);
    c.header.calculatedInterface = "Gap " + std::to_string(index + 1);
    c.header.responsibleDesigners = "Bench";
    c.header.documentCode = "DWG-" + std::to_string(1000 + index);
    c.header.axis = index % 3 == 0 ? "X" : index % 3 == 1 ? "Y" : "Z";

    Specification& s = c.specification;
    const OptNum targets[] = {1.5, 1.33, 1.67, std::nullopt};
    s.targetCpk = targets[index % 4];
    if (index % 5 == 4) {
        s.objectiveType = ObjectiveType::GasketCompression;
        s.gasketNominalGap = 5.0;
        s.gasketTolerance = 0.1;
        s.gasketMinCompressionPct = 20.0;
        s.gasketMaxCompressionPct = 60.0;
        const SpecLimits limits = limitsFromCompression(s);
        s.lowerLimit = limits.lower;
        s.upperLimit = limits.upper;
    } else {
        s.lowerLimit = -1.0 - index % 7 * 0.1;
        s.upperLimit = index % 11 == 0 ? LimitValue::na() : LimitValue(1.0 + index % 5 * 0.1);
    }

    c.chainRows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) c.chainRows.push_back(makeRow(index, r));
    return c;
}

Project makeLargeProject(int chains, int rowsPerChain) {
    Project p;
    p.projectName = "Large project";
    p.createdAt = "2024-01-15T08:00:00.000Z";
    p.updatedAt = "2024-01-15T08:00:00.000Z";
    p.chains.reserve(static_cast<std::size_t>(chains));
    for (int i = 0; i < chains; ++i)
        p.chains.push_back(std::make_shared<const ToleranceChain>(makeChain(i, rowsPerChain)));
    return p;
}

}  // namespace zelkora::bench
