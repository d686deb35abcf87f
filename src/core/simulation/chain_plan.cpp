/*
 * Sorts a chain's counted rows by how they are drawn. Each hole/shaft fit becomes a term carrying
 * both part laws. A linear row with a constant law folds into constant, and a plain normal one
 * folds into a single normal mean and variance. Every other linear row becomes a term of its own.
 * drawable and hasMeasured gather flags across all rows.
 */
#include "core/simulation/chain_plan.hpp"

#include <cmath>

#include "core/model/analyze_chain.hpp"
#include "core/model/shaft_hole.hpp"

namespace zelkora {

double ChainPlan::reference() const {
    // Constant and normal rows have no term, so their folded means stand for them here beside each
    // term's reference.
    double sum = constant + normalMean;
    for (const PlanTerm& t : terms) sum += t.reference;
    return sum;
}

ChainPlan planChain(const ChainRows& rows) {
    ChainPlan plan;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ChainRow& row = rows[i];
        if (!isCountedRow(row)) continue;
        PlanTerm term;
        term.rowIndex = i;
        term.reference = nominalContribution(row);
        if (row.itemType == ItemType::ShaftHole) {
            term.fit = true;
            term.align = shaftHoleAlignOf(row);
            term.hole = partLaw(*row.holeNominal, row.holeTolerance, row.holeCp, row.holeDistribution);
            term.shaft = partLaw(*row.shaftNominal, row.shaftTolerance, row.shaftCp, row.shaftDistribution);
            // A fit is drawable only if both its parts are; the continue below keeps fits out of
            // the linear sorting.
            plan.drawable = plan.drawable && isDrawable(term.hole) && isDrawable(term.shaft);
            plan.hasMeasured = plan.hasMeasured || term.hole.kind == LawKind::Measured ||
                               term.shaft.kind == LawKind::Measured;
            plan.terms.push_back(term);
            continue;
        }
        // Any direction of 0 or above counts as +1.
        term.sign = row.direction < 0 ? -1 : 1;
        term.part = partLaw(*row.nominalDim, row.dimTolerance, row.cp, row.distribution);
        switch (term.part.kind) {
            case LawKind::Constant:
                plan.constant += term.sign * term.part.mean;
                break;
            case LawKind::Normal:
                plan.drawable = plan.drawable && isDrawable(term.part);
                plan.normalMean += term.sign * term.part.mean;
                // Squared sigmas add whatever the sign: σ 0.03 and 0.04 give variance 0.0025, so σ
                // 0.05.
                plan.normalVariance += term.part.sigma * term.part.sigma;
                plan.normalRows.push_back(i);
                break;
            // Kinds other than Constant and Normal stay separate terms; a Measured one also marks
            // the plan.
            default:
                plan.hasMeasured = plan.hasMeasured || term.part.kind == LawKind::Measured;
                plan.terms.push_back(term);
        }
    }
    return plan;
}

}  // namespace zelkora
