// DistributionMenu: the button of one row part (a linear row, a hole or a shaft) that shows the
// part's distribution as a small glyph and opens its menu: the five kinds, the mean shift as a
// share of T, and "Measurements…" for the measured values. A measured part's count, mean and
// standard deviation stand in the menu, the tooltip and the button's accessible name.
#pragma once

#include <QPointer>
#include <functional>
#include <string>

#include "core/model/records.hpp"
#include "ui/kit/icon_button.hpp"

namespace zelkora {

class AppStore;

class NumericField;

class DistributionMenu : public IconButton {
    Q_OBJECT
public:
    // store: the theme its measurements dialog follows.
    DistributionMenu(AppStore& store, QWidget* parent);
    ~DistributionMenu() override;

    void setDistribution(const PartDistribution& distribution, const std::string& locale);
    const PartDistribution& distribution() const { return distribution_; }
    // Every change the user makes, as the part's whole distribution.
    void setOnChange(std::function<void(const PartDistribution&)> f) { onChange_ = std::move(f); }
    // The part's name for the accessible name ("Hole"), or empty for a linear row.
    void setPartName(const QString& name) { partName_ = name; }

    void showMenu();
    void chooseKind(DistributionKind kind);
    void openMeasurements();
    // The one-line description the tooltip shows.
    QString summary() const;

private:
    AppStore& store_;
    void buildMenu();
    void change(PartDistribution d);

    PartDistribution distribution_;
    std::string locale_;
    bool shown_ = false;
    QString partName_;
    // Count, mean and standard deviation of the measured values, for the values they were made of.
    const std::vector<double>* statsOf_ = nullptr;
    double mean_ = 0, sd_ = 0;
    QPointer<QWidget> menu_;
    QPointer<NumericField> shift_;
    std::function<void(const PartDistribution&)> onChange_;
};

}  // namespace zelkora
