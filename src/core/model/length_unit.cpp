#include "core/model/length_unit.hpp"

#include <memory>
#include <vector>

#include "core/model/gasket.hpp"

namespace zelkora {

namespace {

void scale(OptNum& v, double f) {
    if (v) *v *= f;
}

void scale(LimitValue& v, double f) {
    if (v.isNumber()) v = v.number() * f;
}

void scale(std::optional<DrawnTolerance>& d, double f, bool dropClass) {
    if (!d) return;
    scale(d->nominal, f);
    d->upperDeviation *= f;
    d->lowerDeviation *= f;
    if (dropClass) d->toleranceClass.clear();
}

// Measured sizes are lengths too; the shift is a fraction of the tolerance and stays.
void scale(PartDistribution& d, double f) {
    if (d.measurementCount() == 0) return;
    std::vector<double> values = *d.measurements;
    for (double& v : values) v *= f;
    d.measurements = std::make_shared<const std::vector<double>>(std::move(values));
}

ToleranceChain converted(const ToleranceChain& chain, double f, bool toInch) {
    ToleranceChain c = chain;
    Specification& s = c.specification;
    scale(s.lowerLimit, f);
    scale(s.upperLimit, f);
    scale(s.gasketNominalGap, f);
    scale(s.gasketTolerance, f);
    scale(s.stackUpVariation, f);
    if (s.objectiveType == ObjectiveType::GasketCompression) {
        // Derived limits are derived again from the converted thickness, as on every change.
        const SpecLimits limits = limitsFromCompression(s);
        s.lowerLimit = limits.lower;
        s.upperLimit = limits.upper;
    }
    c.chainRows.editEach([&](ChainRow& r) {
        for (OptNum* v : {&r.nominalDim, &r.dimTolerance, &r.holeNominal, &r.holeTolerance, &r.shaftNominal,
                          &r.shaftTolerance})
            scale(*v, f);
        scale(r.drawn, f, toInch);
        scale(r.holeDrawn, f, toInch);
        scale(r.shaftDrawn, f, toInch);
        scale(r.distribution, f);
        scale(r.holeDistribution, f);
        scale(r.shaftDistribution, f);
    });
    return c;
}

}  // namespace

Project convertProjectLengths(const Project& project, LengthUnit to) {
    if (project.lengthUnit == to) return project;
    const bool toInch = to == LengthUnit::Inch;
    const double f = toInch ? 1.0 / MM_PER_INCH : MM_PER_INCH;
    Project p = project;
    p.lengthUnit = to;
    for (ChainPtr& chain : p.chains)
        if (chain) chain = std::make_shared<const ToleranceChain>(converted(*chain, f, toInch));
    return p;
}

}  // namespace zelkora
