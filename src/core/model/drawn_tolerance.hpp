// Tolerances as drawn: unequal deviations and ISO 286 tolerance classes, their exact symmetric
// equivalent, the text a tolerance field accepts, and the edits that keep a row's drawn form and
// its standard fields in step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/model/chain_edit.hpp"
#include "core/model/records.hpp"

namespace zelkora {

// The three places of a row that carry a nominal and a tolerance.
enum class RowPart { Linear, Hole, Shaft };

const std::optional<DrawnTolerance>& drawnOf(const ChainRow& row, RowPart part);
const OptNum& nominalOf(const ChainRow& row, RowPart part);
const OptNum& toleranceOf(const ChainRow& row, RowPart part);

// The nominal the table shows: the drawn one where the part has a drawn form.
OptNum displayNominal(const ChainRow& row, RowPart part);

// mean = nominal + (upper + lower) / 2, half-width = (upper − lower) / 2.
OptNum drawnMean(const DrawnTolerance& drawn);
double drawnHalfWidth(const DrawnTolerance& drawn);

// Whether a drawn form and the standard nominal and tolerance say the same (to 1e-9 relative).
// A null tolerance counts as 0.
bool drawnAgrees(const DrawnTolerance& drawn, const OptNum& nominal, const OptNum& tolerance);

// Drops every drawn form that no longer agrees with its standard fields, or is not finite or reversed.
void dropStaleDrawnForms(ChainRow& row);

// What a tolerance field's text says.
enum class ToleranceTextError {
    None,
    NotUnderstood,      // not a tolerance
    Reversed,           // the upper deviation lies below the lower one
    UnknownClass,       // looks like a tolerance class, but the standard has none of that name
    SizeOutOfRange,     // the size is outside ISO 286 (above 0 up to 3,150 mm)
    NotDefinedForSize,  // the standard gives no deviations for the class at that size
    NoSize,             // a class without a size, on a part without a nominal
    MetricClass,        // a tolerance class in a project whose lengths are in inches
};

struct ToleranceText {
    enum class Kind { Empty, Symmetric, Deviations, FitClass, Invalid };
    Kind kind = Kind::Empty;
    double symmetric = 0;                                 // Symmetric: the ± value as typed
    double upper = 0, lower = 0;                          // Deviations
    OptNum size;                                          // FitClass: a size typed before the class
    std::string toleranceClass;                           // FitClass
    ToleranceTextError error = ToleranceTextError::None;  // Invalid
};

// Reads "±0.1", "0.1", "+0.1/-0.05", "+0.1 -0.05", "+0/-0.2", "+0.3/+0.1" (Unicode minus too),
// and tolerance classes "H7", "25 H7", "Ø10 h9". Deviations are given upper first.
ToleranceText parseToleranceText(std::string_view text);

// The update a typed tolerance makes to a row's part, or why it cannot be taken. ISO 286 classes
// are metric: in a project in inches a class is refused.
std::variant<ChainRowPatch, ToleranceTextError> toleranceEdit(const ChainRow& row, RowPart part,
                                                              const ToleranceText& text,
                                                              LengthUnit unit = LengthUnit::Millimetre);
// The update a typed nominal makes: on a drawn part it is the drawn nominal (a class is looked up
// again for the new size; where the class has no deviations there, the deviations stay and the
// class goes).
ChainRowPatch nominalEdit(const ChainRow& row, RowPart part, const OptNum& nominal);

// Puts a part's nominal, tolerance and drawn form into a patch.
void patchPart(ChainRowPatch& p, RowPart part, const OptNum& nominal, const OptNum& tolerance,
               const std::optional<DrawnTolerance>& drawn);
// Puts a drawn form into a patch with the standard fields it stands for (its mean and half-width).
void patchDrawn(ChainRowPatch& p, RowPart part, const DrawnTolerance& drawn);

// The update that puts a part (nominal, tolerance, drawn form) back as it is in row.
ChainRowPatch partPatch(const ChainRow& row, RowPart part);

// Display forms. A deviation: sign, at least minDecimals decimals ("+0.10", "−0.05", "+0.021"),
// 0 as "0".
std::string formatDeviation(double v, int minDecimals = 2);
// "+0.10 / −0.05" (separator as given, both with the decimals the finer one needs; a zero upper
// deviation as "+0"), prefixed by the class when there is one ("g6 −0.007 / −0.020").
std::string formatDrawnDeviations(const DrawnTolerance& drawn, std::string_view separator = " / ");
// "8 +0.10/−0.05 ≙ 8.025 ± 0.075": the drawn form beside the symmetric one; nothing when the part
// has no drawn form.
std::optional<std::string> drawnFormText(const ChainRow& row, RowPart part);
// Its first half, the part as drawn ("8 +0.10/−0.05"): for places that show the symmetric form
// beside it already.
std::optional<std::string> drawnText(const ChainRow& row, RowPart part);

}  // namespace zelkora
