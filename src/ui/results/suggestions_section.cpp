/*
 * Builds the suggestions section's widgets and fills them from the store's active chain. refresh()
 * recomputes the suggestions with suggestChain, refills the part picker, then writes four lines
 * (centring shift, tolerance scale factor, target tolerance and worst-case tolerance); each line
 * has a title, a text and an Apply button that is shown only when applying would change something.
 * The picker remembers the user's choice by row id and part rather than by index, so the choice
 * survives edits that move or rebuild the list. While the picker is being filled, filling_ keeps
 * its own index changes from running the handler. Each Apply first refreshes if the section is
 * stale, then builds a patch from the current suggestions and sends it to the store under
 * "history.applySuggestion".
 */
#include "ui/results/suggestions_section.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/charts/contributions_chart.hpp"
#include "core/format/number_format.hpp"
#include "core/solve/suggestion_patches.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/button_styles.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/results/wrap_label.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

// Maps a solver reason to its catalogue key. None maps to an empty key, and the return after the
// switch covers any value outside the listed enumerators.
const char* reasonKey(SolveReason reason) {
    switch (reason) {
        case SolveReason::None:
            return "";
        case SolveReason::MissingLimit:
            return "suggest.reason.missingLimit";
        case SolveReason::MeanOutside:
            return "suggest.reason.meanOutside";
        case SolveReason::OthersTooWide:
            return "suggest.reason.othersTooWide";
        case SolveReason::NoSpread:
            return "suggest.reason.noSpread";
        case SolveReason::UnboundedSpread:
            return "suggest.reason.unboundedSpread";
        case SolveReason::ClearanceTooWide:
            return "suggest.reason.clearanceTooWide";
        case SolveReason::InvalidCp:
            return "suggest.reason.invalidCp";
        case SolveReason::CannotShift:
            return "suggest.reason.cannotShift";
    }
    return "";
}

// Formats a figure for the suggestion texts through the result formatter, using
// SUGGESTION_DECIMALS decimals unless another count is given.
std::string fixed(double v, int decimals = SUGGESTION_DECIMALS) {
    return formatResultNumber(FormatInput::of(v), decimals);
}

// Only positive values get an added plus sign. Negatives keep the formatter's own minus sign, and
// zero gets no sign.
std::string signedFixed(double v) { return (v > 0 ? "+" : "") + fixed(v); }

}  // namespace

// The picker row is added first, then the four lines. addLine appends to this widget's
// QVBoxLayout, so the layout must exist before those calls.
SuggestionsSection::SuggestionsSection(AppStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(QStringLiteral("suggestions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* pick = new QWidget(this);
    auto* pickLayout = new QHBoxLayout(pick);
    pickLayout->setContentsMargins(0, 0, 0, 0);
    partLabel_ = new QLabel(pick);
    part_ = new QComboBox(pick);
    part_->setObjectName(QStringLiteral("suggestionPart"));
    part_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    part_->setMinimumContentsLength(8);
    pickLayout->addWidget(partLabel_);
    pickLayout->addWidget(part_, 1);
    layout->addWidget(pick);
    centre_ = addLine("suggestCentre");
    scale_ = addLine("suggestScale");
    target_ = addLine("suggestTarget");
    worstCase_ = addLine("suggestWorstCase");

    // When fillPartPicker moves the index itself, filling_ makes this handler do nothing.
    // Otherwise the pick is stored as a row id and a part, not an index, so fillPartPicker can
    // find it again after rows move. refresh() then redraws the lines for the new part.
    connect(part_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (filling_) return;
        if (const PartSuggestion* p = pickedPart()) {
            pickedRowId_ = activeRows(store_.state())[p->figures.rowIndex].id;
            pickedPart_ = static_cast<int>(p->figures.part);
        }
        refresh();
    });
    connect(centre_.apply, &QPushButton::clicked, this, &SuggestionsSection::applyCentre);
    connect(scale_.apply, &QPushButton::clicked, this, &SuggestionsSection::applyScale);
    connect(target_.apply, &QPushButton::clicked, this, [this] { applyTolerance(false); });
    connect(worstCase_.apply, &QPushButton::clicked, this, [this] { applyTolerance(true); });
    followTheme(this, store_, [this] { applyTheme(); });
}

// Places the title top-left and the text under it, with the Apply button spanning both rows on the
// right. Column 0 stretches, so the button keeps its own width.
SuggestionsSection::Line SuggestionsSection::addLine(const char* objectName) {
    Line line;
    auto* box = new QWidget(this);
    box->setObjectName(QString::fromLatin1(objectName));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    line.title = new WrapLabel(box);
    line.text = new WrapLabel(box);
    line.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line.apply = new QPushButton(box);
    styleOutlineButton(line.apply, store_, 24);
    grid->addWidget(line.title, 0, 0);
    grid->addWidget(line.text, 1, 0);
    grid->addWidget(line.apply, 0, 1, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(box);
    return line;
}

// The button's accessible name joins the Apply text with the line's title, so the four buttons can
// be told apart. The button is hidden whenever canApply is false.
void SuggestionsSection::showLine(Line& line, const QString& title, const QString& text, bool canApply) {
    const std::string& locale = store_.state().locale;
    line.title->setText(title);
    line.text->setText(text);
    line.apply->setText(catalogueText(locale, "suggest.apply"));
    line.apply->setAccessibleName(catalogueText(locale, "suggest.apply") + QStringLiteral(": ") + title);
    line.apply->setVisible(canApply);
}

// Returns a pointer into suggestions_, which stays valid only until the next refresh replaces it.
// Returns null when nothing is selected (index -1) or the index lies beyond the parts.
const PartSuggestion* SuggestionsSection::pickedPart() const {
    const int i = part_->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= suggestions_.parts.size()) return nullptr;
    return &suggestions_.parts[static_cast<std::size_t>(i)];
}

namespace {

// Compares every field a picker label is built from. When all of them match, the item's existing
// text is kept.
bool sameLabelSource(const SuggestionsSection::LabelSource& a, const ChainRow& row, RowPart part) {
    return a.part == part && a.itemType == row.itemType && a.no == row.no && a.partCode == row.partCode &&
           a.description == row.description && a.shaftPartCode == row.shaftPartCode &&
           a.shaftDescription == row.shaftDescription;
}

// Linear rows use their contribution label. Hole and shaft parts use the translated word, a middle
// dot, then the hole's or the shaft's part code.
std::string partLabel(const ChainRow& row, RowPart part, const std::string& locale) {
    if (part == RowPart::Linear) return contributionLabel(row);
    return translate(locale, part == RowPart::Hole ? "preview.hole" : "preview.shaft") + " \u00B7 " +
           (part == RowPart::Hole ? row.partCode : row.shaftPartCode);
}

}  // namespace

// Rebuilds the whole list only when the number of parts or the locale has changed; otherwise it
// rewrites just the items whose label source differs. It then selects the remembered pick if it
// still exists, or else falls back to a default.
void SuggestionsSection::fillPartPicker() {
    const AppState& s = store_.state();
    const ChainRows& rows = activeRows(s);
    const ChainSuggestions& g = suggestions_;
    filling_ = true;
    // Typing a figure leaves every label as it was, and typing a name changes one: a long chain's
    // list is filled again only when its parts or the language change.
    if (pickerSources_.size() != g.parts.size() || pickerLocale_ != s.locale) {
        part_->clear();
        pickerSources_.clear();
        pickerLocale_ = s.locale;
    }
    // The list is empty here only after a clear, or before the first fill. Its labels are
    // collected and added in one addItems call.
    const bool filling = pickerSources_.empty();
    QStringList items;
    int current = -1;
    for (std::size_t i = 0; i < g.parts.size(); ++i) {
        const PartFigures& f = g.parts[i].figures;
        const ChainRow& row = rows[f.rowIndex];
        if (filling) {
            items.append(QString::fromStdString(partLabel(row, f.part, s.locale)));
            pickerSources_.push_back({f.part, row.itemType, row.no, row.partCode, row.description,
                                      row.shaftPartCode, row.shaftDescription});
        } else if (!sameLabelSource(pickerSources_[i], row, f.part)) {
            part_->setItemText(static_cast<int>(i), QString::fromStdString(partLabel(row, f.part, s.locale)));
            pickerSources_[i] = {f.part,
                                 row.itemType,
                                 row.no,
                                 row.partCode,
                                 row.description,
                                 row.shaftPartCode,
                                 row.shaftDescription};
        }
        // Matches on both the row id and the part. If the picked row was deleted, current stays -1
        // and the fallback below applies.
        if (row.id == pickedRowId_ && static_cast<int>(f.part) == pickedPart_) current = static_cast<int>(i);
    }
    if (filling) part_->addItems(items);
    // The fallback starts from largestShiftable (or 0) and moves only on a strictly larger
    // variance, so the starting part wins ties. With variances 4, 9, 9 and largestShiftable 2,
    // part 2 is kept; with no largestShiftable, part 1 is chosen.
    if (current < 0 && !g.parts.empty()) {
        std::size_t best = g.largestShiftable.value_or(0);
        for (std::size_t i = 0; i < g.parts.size(); ++i)
            if (g.parts[i].figures.variance > g.parts[best].figures.variance) best = i;
        current = static_cast<int>(best);
    }
    // This runs while filling_ is still set, so a fallback choice is not stored as the user's
    // pick. An index of -1 (no parts) clears the selection.
    part_->setCurrentIndex(current);
    filling_ = false;
}

// Clears the stale flag and recomputes the suggestions from the active specification, rows and
// analysis. Lengths get a " in" suffix only in inch projects.
void SuggestionsSection::refresh() {
    stale_ = false;
    const AppState& s = store_.state();
    const std::string& locale = s.locale;
    const auto t = [&](const char* key) { return catalogueText(locale, key); };
    const auto tp = [&](const char* key, const TranslateParams& params) {
        return QString::fromStdString(translate(locale, key, params));
    };
    const auto reason = [&](SolveReason r) { return t(reasonKey(r)); };
    const ChainRows& rows = activeRows(s);
    suggestions_ = suggestChain(activeSpecification(s), rows, s.analysis);
    const ChainSuggestions& g = suggestions_;
    const std::string unit = s.project.lengthUnit == LengthUnit::Inch ? " in" : "";

    fillPartPicker();
    partLabel_->setText(t("suggest.part"));
    part_->setAccessibleName(t("suggest.part"));
    const PartSuggestion* picked = pickedPart();

    // Centre.
    if (!g.centreShift.has()) {
        showLine(centre_, t("suggest.centre"), reason(g.centreShift.reason), false);
    } else if (std::abs(g.centreShift.value.number()) < 0.5e-4) {
        showLine(centre_, t("suggest.centre"), t("suggest.centred"), false);
    } else {
        // The chain's shift becomes a nominal change on the picked part. With no part picked, the
        // line shows the CannotShift reason instead.
        const Solved delta = picked ? partNominalShift(picked->figures, g.centreShift.value.number())
                                    : Solved{NumberOrNA::na(), SolveReason::CannotShift};
        if (!delta.has()) {
            showLine(centre_, t("suggest.centre"), reason(delta.reason), false);
        } else {
            // Shows the Cpk after centring with two decimals, or NA when it is not a number.
            const std::string cpk = g.centredCpk.isNumber() ? fixed(g.centredCpk.number(), 2) : "NA";
            showLine(
                centre_, t("suggest.centre"),
                tp("suggest.centreText", {{"shift", signedFixed(delta.value.number()) + unit}, {"cpk", cpk}}),
                true);
        }
    }
    // Scale.
    if (!g.scaleFactor.has()) {
        showLine(scale_, t("suggest.scale"), reason(g.scaleFactor.reason), false);
    } else if (g.scaleFactor.value.number() >= 1) {
        showLine(scale_, t("suggest.scale"),
                 tp("suggest.headroom", {{"factor", fixed(g.scaleFactor.value.number(), 3)}}), false);
    } else {
        showLine(scale_, t("suggest.scale"),
                 tp("suggest.scaleText",
                    {{"factor", fixed(g.scaleFactor.value.number(), 3)}, {"cpk", fixed(g.targetCpk, 2)}}),
                 true);
    }
    // One part, for the target and for the worst case.
    auto partLine = [&](Line& line, const char* title, const Solved& solved) {
        // With no part picked, only the title is shown, so the Solved passed in is never read.
        if (!picked) {
            showLine(line, t(title), QString(), false);
        } else if (!solved.has()) {
            showLine(line, t(title), reason(solved.reason), false);
        } else {
            const double now = picked->figures.tolerance;
            // The suggestion is rounded down, so the applied tolerance never exceeds the solved
            // one. Apply appears only if that differs from the current tolerance rounded the same
            // way. With 3 decimals, for example, a current 0.1249 and a suggested 0.12491 both
            // become 0.124, so there is no button.
            const double suggested = roundDownTo(solved.value.number(), SUGGESTION_DECIMALS);
            showLine(
                line, t(title),
                tp("suggest.toleranceText", {{"now", fixed(now)}, {"tolerance", fixed(suggested) + unit}}),
                suggested != roundDownTo(now, SUGGESTION_DECIMALS));
        }
    };
    partLine(target_, "suggest.solveRow", picked ? picked->toleranceForTarget : Solved{});
    partLine(worstCase_, "suggest.worstCase", picked ? picked->toleranceForWorstCase : Solved{});
}

// Titles take the foreground colour, texts the muted colour at 11 px, and the picker's label the
// muted colour.
void SuggestionsSection::applyTheme() {
    const ThemePalette& p = currentPalette();
    for (Line* line : {&centre_, &scale_, &target_, &worstCase_}) {
        line->title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.foreground)));
        line->text->setStyleSheet(
            QStringLiteral("color: %1; font-size: 11px;").arg(cssColour(p.mutedForeground)));
    }
    partLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(p.mutedForeground)));
}

// An Apply acts on the suggestions of the chain as it is now.
void SuggestionsSection::applyCentre() {
    // Recomputes first if the chain changed since the last display, so the picked part and its row
    // index match the current rows.
    refreshIfStale();
    const PartSuggestion* picked = pickedPart();
    if (!picked || !suggestions_.centreShift.has()) return;
    const Solved delta = partNominalShift(picked->figures, suggestions_.centreShift.value.number());
    if (!delta.has()) return;
    const ChainRow& row = activeRows(store_.state())[picked->figures.rowIndex];
    // The nominal shift is rounded to nearest, unlike tolerances, which are rounded down.
    const double rounded = roundTo(delta.value.number(), SUGGESTION_DECIMALS);
    store_.updateChainRows({{row.id, nominalShiftPatch(row, picked->figures.part, rounded)}},
                           "history.applySuggestion");
}

void SuggestionsSection::applyScale() {
    refreshIfStale();
    if (!suggestions_.scaleFactor.has()) return;
    // The factor is applied to the active rows through scalePatches as one store update.
    store_.updateChainRows(scalePatches(activeRows(store_.state()), suggestions_.scaleFactor.value.number()),
                           "history.applySuggestion");
}

void SuggestionsSection::applyTolerance(bool worstCase) {
    refreshIfStale();
    const PartSuggestion* picked = pickedPart();
    if (!picked) return;
    const Solved& solved = worstCase ? picked->toleranceForWorstCase : picked->toleranceForTarget;
    if (!solved.has()) return;
    const ChainRow& row = activeRows(store_.state())[picked->figures.rowIndex];
    // Rounded down exactly as refresh() shows it, so the applied tolerance equals the displayed
    // one.
    const double t = roundDownTo(solved.value.number(), SUGGESTION_DECIMALS);
    store_.updateChainRows({{row.id, tolerancePatch(row, picked->figures.part, t)}},
                           "history.applySuggestion");
}

}  // namespace zelkora
