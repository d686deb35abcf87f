// Small chains for the simulation tests.
#pragma once

#include <string>

#include "core/model/records.hpp"

namespace zelkora::testing {

// How a linear part varies: its kind, its mean shift (in tolerances), its Cp and its direction.
struct PartLaw {
    DistributionKind kind = DistributionKind::Normal;
    double shift = 0;
    double cp = 1;
    double direction = 1;
};

inline ChainRow linearPart(std::string id, double nominal, double tolerance, PartLaw law = {}) {
    ChainRow r;
    r.id = std::move(id);
    r.nominalDim = nominal;
    r.dimTolerance = tolerance;
    r.cp = law.cp;
    r.direction = law.direction;
    r.distribution.kind = law.kind;
    r.distribution.meanShift = law.shift;
    return r;
}

inline Specification limits(double lower, double upper) {
    Specification s;
    s.lowerLimit = lower;
    s.upperLimit = upper;
    return s;
}

}  // namespace zelkora::testing
