// The results panel's Methods and Suggestions sections and the contributions chart: figures, Apply
// as one undoable step, the remembered chart switch and a click on a bar.
#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "core/model/chain_factory.hpp"
#include "core/store/app_store.hpp"
#include "results_chain_fixtures.hpp"
#include "ui/charts/contributions_chart_view.hpp"
#include "ui/results/chain_items_list.hpp"
#include "ui/results/figure_row.hpp"
#include "ui/results/results_summary_panel.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;
using namespace zelkora::results_test;
using namespace zelkora::test;

class TestResultsSuggestions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startLight(); }

    void methodsOfTheSeedChain() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        const auto rows = methodRows(&panel);
        QCOMPARE(rows.size(), std::size_t(5));
        // Row worst cases 0.2, 0.05 and 0.05: √0.045 = 0.2121; Bender 1.5 × that.
        QCOMPARE(valueOf(rows[0]), QString("±0.2121"));
        QCOMPARE(valueOf(rows[2]), QString("±0.3182"));
        QCOMPARE(valueOf(rows[3]), QString("5.21"));  // Z = 3 × 1.7357
    }

    void applyingTheScaleIsOneUndoableStepThatReachesTheTarget() {
        AppStore store;
        store.setSpecification(SpecificationPatch{.targetCpk = OptNum(1.9)});
        ResultsSummaryPanel panel(store);
        panel.resize(360, 900);
        panel.show();
        QAbstractButton* apply = visibleNamed<QAbstractButton>(&panel, "Apply: Scale every tolerance");
        QVERIFY(apply);
        const std::size_t steps = store.history().undoCount();
        apply->click();
        QCOMPARE(store.history().undoCount(), steps + 1);
        const double cpk = store.state().analysis.cpk.number();
        QVERIFY2(cpk >= 1.9 - 1e-12 && cpk < 1.91, qPrintable(QString::number(cpk)));
        // Reached: the panel now offers no scaling.
        QVERIFY(!visibleNamed<QAbstractButton>(&panel, "Apply: Scale every tolerance"));
        store.undo();
        QVERIFY(store.state().analysis.cpk.number() < 1.9);

        // The worst-case tolerance of the picked part: by default the largest contributor, row A.
        QAbstractButton* worstCase =
            visibleNamed<QAbstractButton>(&panel, "Apply: Tolerance for the worst case");
        QVERIFY(worstCase);
        worstCase->click();
        const ChainAnalysis& a = store.state().analysis;
        QVERIFY(a.mean + a.worstCaseTolerance <= 1 + 1e-12 && a.mean - a.worstCaseTolerance >= -1 - 1e-12);
        QVERIFY(a.mean - a.worstCaseTolerance < -1 + 2e-4);  // the room is used to the shown precision
    }

    // Out of view a long chain's suggestions and chain items wait: they follow the chain once
    // scrolled into view, or once typing pauses, and an Apply acts on the chain as it is.
    void sectionsOutOfViewFollowWhenSeenOrAfterAPause() {
        AppStore store;
        // The seed chain with two hundred empty rows after it, which change no figure.
        Project project = store.state().project;
        ToleranceChain chain = activeChain(store.state());
        for (int i = 0; i < 200; ++i)
            chain.chainRows.push_back(createBlankRow(static_cast<int>(chain.chainRows.size()) + 1));
        project.chains = {std::make_shared<const ToleranceChain>(std::move(chain))};
        store.loadProject(std::nullopt, project);
        ResultsSummaryPanel panel(store);
        panel.resize(360, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* scroll = panel.findChild<QScrollArea*>("resultsScroll");
        QVERIFY(scroll);
        const QString scaleName = "Apply: Scale every tolerance";
        QVERIFY(!visibleNamed<QAbstractButton>(&panel, scaleName));

        store.setSpecification(SpecificationPatch{.targetCpk = OptNum(1.9)});
        scroll->ensureWidgetVisible(panel.findChild<QWidget*>("suggestScale"));
        QAbstractButton* apply = visibleNamed<QAbstractButton>(&panel, scaleName);
        QVERIFY(apply);

        // Scrolled away, the target falls back within reach: the offer goes after a pause.
        scroll->verticalScrollBar()->setValue(0);
        store.setSpecification(SpecificationPatch{.targetCpk = OptNum(1.5)});
        QTRY_VERIFY(!visibleNamed<QAbstractButton>(&panel, scaleName));

        // Clicked while the figures wait, Apply scales to the target in force.
        store.setSpecification(SpecificationPatch{.targetCpk = OptNum(1.9)});
        scroll->ensureWidgetVisible(panel.findChild<QWidget*>("suggestScale"));
        apply = visibleNamed<QAbstractButton>(&panel, scaleName);
        QVERIFY(apply);
        scroll->verticalScrollBar()->setValue(0);
        store.setSpecification(SpecificationPatch{.targetCpk = OptNum(1.8)});
        apply->click();
        const double cpk = store.state().analysis.cpk.number();
        QVERIFY2(cpk >= 1.8 - 1e-12 && cpk < 1.81, qPrintable(QString::number(cpk)));

        store.updateChainRow(activeRows(store.state()).front().id, {.partCode = std::string("Renamed")});
        QTRY_VERIFY(listed(partOf<ChainItemsList>(&panel))[0].title.contains("Renamed"));
    }

    void contributionsSwitchIsRememberedAndABarSelectsItsRow() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        panel.resize(360, 900);
        panel.show();
        QAbstractButton* show = visibleNamed<QAbstractButton>(&panel, "Show the contributions chart");
        QVERIFY(show);
        show->click();
        QCOMPARE(store.state().resultsChart, std::string(RESULTS_CHART_CONTRIBUTIONS));
        const ContributionsChartView* chart = partOf<ContributionsChartView>(&panel);
        QVERIFY(chart->isVisible());
        // The bars stand where the chart's drawing at the view's width puts them.
        const AppState& s = store.state();
        const std::optional<ContributionsChart> drawn = buildContributionsChart(
            activeRows(s), s.analysis, screenContributionsStyle(currentPalette(), s.locale, chart->width()));
        QVERIFY(drawn.has_value());
        // Largest first: the seed's floating fit (74 % of the variance).
        const ContributionEntry& first = drawn->entries.front();
        QCOMPARE(activeRows(store.state())[first.rowIndex].itemType, ItemType::ShaftHole);
        QSignalSpy clicked(&panel, &ResultsSummaryPanel::rowClicked);
        const QPoint at(20, static_cast<int>((first.top + first.bottom) / 2));
        QVERIFY(chart->tooltipAt(at).contains("%"));
        QTest::mouseClick(const_cast<ContributionsChartView*>(chart), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString().toStdString(), activeRows(store.state())[first.rowIndex].id);
    }

    void inchProjectsShowTheirUnit() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        store.convertLengths(LengthUnit::Inch);
        QVERIFY(valueOf(summaryRows(&panel)[1]).endsWith(" in"));
        QVERIFY(valueOf(methodRows(&panel)[0]).endsWith(" in"));
    }
};

QTEST_MAIN(TestResultsSuggestions)
#include "test_results_suggestions.moc"
