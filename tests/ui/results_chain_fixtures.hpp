// Chains for the results and diagram widget tests and their screenshots: the seed chain is the
// store's own; these build a gasket chain and a twelve-row mixed chain through the store's actions.
#pragma once

#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "core/model/gasket.hpp"
#include "core/store/app_store.hpp"
#include "support/results_texts.hpp"
#include "ui/results/figure_row.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora::results_test {

// The interface font and the light theme, as the program starts.
inline void startLight() {
    installInterfaceFont();
    applyTheme(*qApp, lightPalette());
}

// The widget of that kind under root with that accessible name that would be visible, if any.
template <typename W = QWidget>
W* visibleNamed(QWidget* root, const QString& name) {
    for (W* w : root->findChildren<W*>())
        if (w->accessibleName() == name && w->isVisibleTo(root)) return w;
    return nullptr;
}

// The panel's only widget of that kind (its verdict, chart, items list...).
template <typename W>
W* partOf(const QWidget* panel) {
    return panel->findChild<W*>();
}

// The shown figure rows of these sections of the results panel (by object name), in order.
inline std::vector<const FigureRow*> shownRows(const QWidget* panel,
                                               std::initializer_list<const char*> sections) {
    std::vector<const FigureRow*> rows;
    for (const char* name : sections)
        for (const FigureRow* row :
             panel->findChild<QWidget*>(QString::fromLatin1(name))->findChildren<FigureRow*>())
            if (!row->isHidden()) rows.push_back(row);
    return rows;
}
// The summary's figures, then the capability's.
inline std::vector<const FigureRow*> summaryRows(const QWidget* panel) {
    return shownRows(panel, {"summary", "capability"});
}
inline std::vector<const FigureRow*> methodRows(const QWidget* panel) {
    return shownRows(panel, {"methods"});
}

// Replaces the active chain's rows by these patches, in order.
inline void setRows(AppStore& store, const std::vector<ChainRowPatch>& patches) {
    while (!activeRows(store.state()).empty()) store.removeChainRow(activeRows(store.state()).front().id);
    for (const ChainRowPatch& p : patches) {
        store.addChainRow();
        store.updateChainRow(activeRows(store.state()).back().id, p);
    }
}

inline ChainRowPatch linear(OptNum nominal, OptNum tol, double dir, std::string code = {},
                            std::string desc = {}) {
    ChainRowPatch p;
    p.itemType = ItemType::Linear;
    p.nominalDim = nominal;
    p.dimTolerance = tol;
    p.direction = dir;
    p.partCode = std::move(code);
    p.description = std::move(desc);
    return p;
}

inline ChainRowPatch fit(OptNum hole, OptNum shaft, ShaftHoleAlign align,
                         ShaftHoleOrder order = ShaftHoleOrder::HoleFirst, std::string code = {},
                         std::string shaftCode = {}) {
    ChainRowPatch p;
    p.itemType = ItemType::ShaftHole;
    p.holeNominal = hole;
    p.holeTolerance = OptNum(0.02);
    p.shaftNominal = shaft;
    p.shaftTolerance = OptNum(0.02);
    p.shaftHoleAlign = std::optional<ShaftHoleAlign>(align);
    p.shaftHoleOrder = std::optional<ShaftHoleOrder>(order);
    p.partCode = std::move(code);
    p.shaftPartCode = std::move(shaftCode);
    return p;
}

inline void makeGasketChain(AppStore& store) {
    setRows(store, {linear(12.0, 0.05, 1, "H", "Housing depth"), linear(6.5, 0.04, -1, "C", "Cover boss"),
                    linear(2.5, 0.03, -1, "S", "Shim")});
    SpecificationPatch s;
    s.objectiveType = ObjectiveType::GasketCompression;
    s.gasketNominalGap = OptNum(3.8);
    s.gasketTolerance = OptNum(0.1);
    s.gasketMinCompressionPct = OptNum(15.0);
    s.gasketMaxCompressionPct = OptNum(45.0);
    // The limits follow from the allowed compression, as the specification form sets them.
    const SpecLimits limits = limitsFromCompression(3.8, 15.0, 45.0, 0.1);
    s.lowerLimit = limits.lower;
    s.upperLimit = limits.upper;
    store.setSpecification(s);
}

inline void makeMixedChain(AppStore& store) {
    setRows(store, {linear(40.0, 0.1, 1, "BASE", "Base plate"), linear(12.0, 0.05, -1, "BR1", "Bracket"),
                    fit(8.0, 7.9, ShaftHoleAlign::Left, ShaftHoleOrder::HoleFirst, "B8", "P8"),
                    linear(6.0, 0.03, -1, "SP", "Spacer"), linear(3.0, 0.02, -1, "", "Washer"),
                    fit(10.0, 9.8, ShaftHoleAlign::Right, ShaftHoleOrder::ShaftFirst, "H10", "S10"),
                    linear(9.0, 0.05, -1, "BLK"), linear(2.0, 0.02, 1, "TAB"),
                    fit(5.0, 4.9, ShaftHoleAlign::Center, ShaftHoleOrder::HoleFirst, "PIN"),
                    linear(11.0, 0.04, -1, "COV", "Cover"), linear(1.5, 0.01, -1, "GK", "Gasket"),
                    linear(std::nullopt, std::nullopt, 1, "", "Note only")});
    SpecificationPatch s;
    s.lowerLimit = LimitValue(-2.0);
    s.upperLimit = LimitValue(-1.0);
    store.setSpecification(s);
}

}  // namespace zelkora::results_test
