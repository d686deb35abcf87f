// SpecificationForm: the limits of the active chain, or the gasket whose compression range
// derives them, and the check box that switches between the two.
#pragma once

#include <QWidget>
#include <string>

#include "core/store/app_store.hpp"

class QCheckBox;
class QGridLayout;
class QLabel;

namespace zelkora {

class NumericField;
class WindowWidthWatcher;

// A label over a 28 px number field, 4 px apart.
QWidget* labelledField(QWidget* parent, QLabel*& label, NumericField*& field);

class SpecificationForm : public QWidget {
    Q_OBJECT
public:
    explicit SpecificationForm(AppStore& store, QWidget* parent = nullptr);

    QCheckBox* gasketModeBox() const { return gasketMode_; }  // the header tabs from it to the target

    // A cell that joins the end of the form's first line, limits or gasket (nullptr: none; the
    // caller takes the cell back into a layout of its own).
    void setTrailingCell(QWidget* cell);

private:
    QWidget* buildLimitsGrid();
    QWidget* buildGasketGrid();
    QWidget* buildGasketMode();
    void refresh(FieldMask changed);
    void retranslate();
    void setGasketColumns(int columns);
    void placeTrailingCell();
    void orderTabs(bool gasket);
    void editGasket(SpecificationPatch changed);

    AppStore& store_;
    Subscription subscription_;
    std::string locale_;
    QWidget* limitsGrid_ = nullptr;
    QWidget* gasketGrid_ = nullptr;
    QGridLayout* gasketLayout_ = nullptr;
    QList<QWidget*> gasketCells_;
    int gasketColumns_ = 0;  // of the gasket grid: two, four from a window width of 640 px
    QWidget* trailing_ = nullptr;
    QLabel* lowerLabel_ = nullptr;
    QLabel* upperLabel_ = nullptr;
    NumericField* lower_ = nullptr;
    NumericField* upper_ = nullptr;
    QLabel* gasketNominalLabel_ = nullptr;
    QLabel* gasketToleranceLabel_ = nullptr;
    QLabel* minCompressionLabel_ = nullptr;
    QLabel* maxCompressionLabel_ = nullptr;
    NumericField* gasketNominal_ = nullptr;
    NumericField* gasketTolerance_ = nullptr;
    NumericField* minCompression_ = nullptr;
    NumericField* maxCompression_ = nullptr;
    QCheckBox* gasketMode_ = nullptr;
    WindowWidthWatcher* widthWatcher_ = nullptr;
};

}  // namespace zelkora
