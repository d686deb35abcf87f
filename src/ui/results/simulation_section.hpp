// The "Simulation" section of the results: the seeded simulation of the active chain and its
// exact defect rate, as the store holds them for the project as it is now. While a run is due or
// under way it says so (with the run's progress) and shows no older figures as the chain's.
#pragma once

#include <QWidget>
#include <vector>

#include "core/store/subscription.hpp"

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace zelkora {

class AppStore;
class FigureRow;
class IconButton;
struct SimulationFigures;

class SimulationSection : public QWidget {
    Q_OBJECT
public:
    explicit SimulationSection(AppStore& store, QWidget* parent = nullptr);

private:
    void refresh();
    void buildFigures();
    void showFigures(const SimulationFigures& f);
    void showInterference(const SimulationFigures& f);
    FigureRow* addRow(QVBoxLayout* layout);

    AppStore& store_;
    Subscription subscription_;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    FigureRow* samples_ = nullptr;
    FigureRow* seed_ = nullptr;
    IconButton* newSeed_ = nullptr;
    QWidget* figures_ = nullptr;
    FigureRow* mean_ = nullptr;
    FigureRow* sigma_ = nullptr;
    FigureRow* pp_ = nullptr;
    FigureRow* ppk_ = nullptr;
    FigureRow* exact_ = nullptr;
    FigureRow* ppmBelow_ = nullptr;
    FigureRow* ppmAbove_ = nullptr;
    FigureRow* ppmTotal_ = nullptr;
    FigureRow* yield_ = nullptr;
    QLabel* note_ = nullptr;
    QVBoxLayout* interferenceLayout_ = nullptr;
    std::vector<FigureRow*> interference_;
};

}  // namespace zelkora
