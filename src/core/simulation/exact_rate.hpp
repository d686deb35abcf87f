// The exact share of a chain's results outside its limits: the distribution of the sum of the
// rows' independent contributions, by numerical convolution (the normal rows summed in closed
// form and applied last through erfc, so the tails keep their relative accuracy).
#pragma once

#include <vector>

#include "core/model/records.hpp"

namespace zelkora {

struct ExactRate {
    bool available = false;  // no limit, a measured part, or a normal part with σ = +∞: none
    double below = 0;        // probabilities, not ppm
    double above = 0;
    double ppmBelow() const { return below * 1e6; }
    double ppmAbove() const { return above * 1e6; }
    double ppmTotal() const { return (below + above) * 1e6; }
};

ExactRate exactRate(const Specification& specification, const ChainRows& rows);

}  // namespace zelkora
