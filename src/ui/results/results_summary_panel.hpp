// The results summary of the right-hand panel: verdict, stack-up figures, distribution chart,
// capability and the list of chain items, or the collapsed 32 px strip.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "core/model/records.hpp"
#include "core/simulation/monte_carlo.hpp"
#include "core/store/subscription.hpp"

class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace zelkora {

class AppStore;
class ChainItemsList;
class ContributionsChartView;
class SimulationSection;
class SuggestionsSection;
class DistributionChart;
class FigureRow;
class VerdictBox;
class VerticalTitle;

class ResultsSummaryPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultsSummaryPanel(AppStore& store, QWidget* parent = nullptr);

signals:
    // A bar of the contributions chart was clicked: that row should be selected in the table.
    void rowClicked(const QString& rowId);

private:
    QWidget* buildHeader();
    QWidget* buildSections();
    QWidget* buildStrip();
    void refresh();
    void refreshChart();
    void retranslate();
    void applyTheme();
    void followPreviewOpen();
    QWidget* addSection(QVBoxLayout* content, QLabel*& title, QWidget* body, bool first);
    QWidget* buildChartSwitch(QWidget* parent);
    void buildMethodsAndSuggestions(QVBoxLayout* content);
    void refreshMethods();
    void refreshItems();
    // The suggestions and the chain items are made again at once where they can be seen; a long
    // chain's out of view when typing pauses or when they are scrolled into view, whichever comes
    // first.
    void refreshWhenSeen();
    void refreshOutOfView();
    bool outOfView(const QWidget* section) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppStore& store_;
    Subscription subscription_;

    QWidget* expanded_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* collapseButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::vector<QWidget*> separators_;

    QLabel* verdictTitle_ = nullptr;
    QLabel* summaryTitle_ = nullptr;
    QLabel* rangeTitle_ = nullptr;
    QLabel* capabilityTitle_ = nullptr;
    QLabel* itemsTitle_ = nullptr;

    VerdictBox* verdict_ = nullptr;
    FigureRow* nominal_ = nullptr;
    FigureRow* worstCase_ = nullptr;
    FigureRow* rss_ = nullptr;
    FigureRow* gasketMin_ = nullptr;
    FigureRow* gasketMid_ = nullptr;
    FigureRow* gasketMax_ = nullptr;
    DistributionChart* chart_ = nullptr;
    // What the chart was last drawn from: a progress report redraws nothing.
    const SimulatedHistogram* chartHistogram_ = nullptr;
    ChainPtr chartAnalysis_;
    std::string chartLocale_;
    FigureRow* cp_ = nullptr;
    FigureRow* cpk_ = nullptr;
    FigureRow* targetCpk_ = nullptr;
    // The predicted defect rate under the capability figures.
    FigureRow* ppmBelow_ = nullptr;
    FigureRow* ppmAbove_ = nullptr;
    FigureRow* ppmTotal_ = nullptr;
    FigureRow* yield_ = nullptr;
    QLabel* simulationTitle_ = nullptr;
    SimulationSection* simulation_ = nullptr;
    ChainItemsList* items_ = nullptr;

    // The switch between the distribution and the contributions chart, and the other methods.
    QToolButton* showDistribution_ = nullptr;
    QToolButton* showContributions_ = nullptr;
    ContributionsChartView* contributions_ = nullptr;
    QLabel* methodsTitle_ = nullptr;
    FigureRow* rss3Sigma_ = nullptr;
    FigureRow* mrss_ = nullptr;
    FigureRow* bender_ = nullptr;
    FigureRow* sigmaLevel_ = nullptr;
    FigureRow* ppmLongTerm_ = nullptr;
    QLabel* suggestionsTitle_ = nullptr;
    SuggestionsSection* suggestions_ = nullptr;
    bool itemsStale_ = true;
    QTimer* outOfViewPause_ = nullptr;

    QWidget* strip_ = nullptr;
    QToolButton* expandButton_ = nullptr;
    VerticalTitle* stripTitle_ = nullptr;
};

}  // namespace zelkora
