// The simulation in the program: the row parts' distribution menus, the Measurements dialog, the
// runner that simulates off the interface thread, and the results' Simulation section.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "chain_table_fixtures.hpp"
#include "core/format/number_format.hpp"
#include "core/model/format_input.hpp"
#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "support/results_texts.hpp"
#include "support/themed_store.hpp"
#include "ui/app_views.hpp"
#include "ui/charts/distribution_chart.hpp"
#include "ui/dialogs/measurements_dialog.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/main_window.hpp"
#include "ui/results/figure_row.hpp"
#include "ui/results/results_summary_panel.hpp"
#include "ui/results/simulation_runner.hpp"
#include "ui/results/simulation_section.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"
#include "ui/workspace/distribution_menu.hpp"

using namespace zelkora;
using namespace zelkora::table_test;

namespace {

// A project of these rows between the limits ±0.3, simulated with that many samples.
void loadChain(AppStore& store, std::vector<ChainRow> rows, std::uint64_t samples) {
    Project p = createProject("T", false);
    ToleranceChain c = *p.chains[0];
    c.chainRows = std::move(rows);
    c.specification.lowerLimit = LimitValue(-0.3);
    c.specification.upperLimit = LimitValue(0.3);
    c.specification.simulationSamples = samples;
    p.chains[0] = std::make_shared<const ToleranceChain>(std::move(c));
    store.loadProject(std::nullopt, p);
}

const ChainRow& rowOf(const AppStore& store, std::size_t i) { return activeRows(store.state()).at(i); }

MeasurementsDialog* openDialog(QWidget* window) {
    QApplication::processEvents();
    return window->findChild<MeasurementsDialog*>();
}

// What the measurements dialog shows: its message (none while hidden), and its count, mean and s.
QString errorShown(const MeasurementsDialog* dialog) {
    const auto* error = dialog->findChild<QLabel*>("measurementsError");
    return error->isHidden() ? QString() : error->text();
}
QString figuresShown(const MeasurementsDialog* dialog) {
    QStringList figures;
    for (const char* name : {"measurementsCount", "measurementsMean", "measurementsSd"})
        figures << dialog->findChild<QLabel*>(name)->text();
    return figures.join(u' ');
}

QString valueOf(const SimulationSection& section, const QString& label) {
    for (const FigureRow* row : test::shownRows(&section))
        if (test::labelOf(row) == label) return test::valueOf(row);
    return {};
}

// Whether the chart, drawn at 320 px, shows the simulated histogram: its indigo bars are the
// only blue the chart has.
bool drawsHistogram(DistributionChart* chart) {
    chart->resize(320, chart->heightForWidth(320));
    const QImage image = chart->grab().toImage();
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() - std::max(c.red(), c.green()) > 25;
        }
    return blue > 50;
}

}  // namespace

class TestSimulationUi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        installInterfaceFont();
        applyTheme(*qApp, lightPalette());
    }

    // The menu of each part sets that part's distribution through the store, as undoable steps;
    // the shift is typed into the open menu and held within [−1, 1].
    void rowMenusSetEachPartsDistribution() {
        AppStore store;
        load(store, {linearRow("a", 1), fitRow("b", 2)});
        ChainTablePane pane(store);
        pane.resize(1000, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QWidget* table = pane.table();

        auto* linear = named<DistributionMenu>(table, "Distribution: Normal");
        auto* shaft = named<DistributionMenu>(table, "Distribution: Shaft: Normal");
        QVERIFY(linear && shaft);
        shaft->chooseKind(DistributionKind::Uniform);
        QCOMPARE(rowOf(store, 1).shaftDistribution.kind, DistributionKind::Uniform);
        QCOMPARE(rowOf(store, 1).holeDistribution.kind, DistributionKind::Normal);
        QVERIFY(named(table, "Distribution: Shaft: Uniform"));

        linear->showMenu();
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu && menu->objectName() == "distributionMenu");
        NumericField* shift = menu->findChild<NumericField*>("meanShift");
        QVERIFY(shift && shift->isEnabled());
        shift->selectAll();
        typeInto(shift, "-0.25");
        QCOMPARE(QApplication::activePopupWidget(), menu);  // typing keeps the menu open
        QCOMPARE(rowOf(store, 0).distribution.meanShift, -0.25);
        QCOMPARE(linear->toolTip(), QString("Normal · shift -0.25 T"));
        shift->selectAll();
        typeInto(shift, "7");
        QCOMPARE(rowOf(store, 0).distribution.meanShift, 1.0);
        linear->chooseKind(DistributionKind::Triangular);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(rowOf(store, 0).distribution, (PartDistribution{DistributionKind::Triangular, 1.0, {}}));

        // The typed shift is one step, the kind another; undo takes them back in turn.
        QCOMPARE(QString::fromStdString(store.undoStepName()), QString("history.editDistribution"));
        store.undo();
        QCOMPARE(rowOf(store, 0).distribution, (PartDistribution{DistributionKind::Normal, 1.0, {}}));
        store.undo();
        store.undo();
        QVERIFY(rowOf(store, 0).distribution.isDefault());
        QVERIFY(rowOf(store, 1).shaftDistribution.isDefault());
    }

    // Text the dialog cannot take is refused with the problem and its line; good text shows its
    // count, mean and standard deviation, and "Use" makes the part measured.
    void measurementsDialogRefusesBadTextAndTakesGoodText() {
        AppStore store;
        load(store, {linearRow("a", 1)});
        ChainTablePane pane(store);
        pane.resize(1000, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        auto* menu = named<DistributionMenu>(pane.table(), "Distribution: Normal");
        // Measured without values asks for them.
        menu->chooseKind(DistributionKind::Measured);
        MeasurementsDialog* dialog = openDialog(pane.window());
        QVERIFY(dialog);
        QCOMPARE(rowOf(store, 0).distribution.kind, DistributionKind::Normal);

        const struct {
            const char* text;
            const char* error;
        } refused[] = {
            {"", "Paste at least 10 numbers."},
            {"1 2 3", "Only 3 numbers: at least 10 are needed."},
            {"1\n2\n3\n4\n5\n6\n7\n8,5 abc\n10", "Value 9 (line 8) is not a number: “abc”."},
            {"1 2 3 4 5 6 7 8 9 1e999", "Value 10 (line 1) is not a number: “1e999”."},
        };
        for (const auto& c : refused) {
            dialog->findChild<QPlainTextEdit*>("measurementsText")->setPlainText(QString::fromUtf8(c.text));
            dialog->readNow();
            QCOMPARE(errorShown(dialog), QString::fromUtf8(c.error));
            QVERIFY(!dialog->findChild<QPushButton*>("useMeasurements")->isEnabled());
        }
        QString many;
        for (int i = 0; i <= 100000; ++i) many += QStringLiteral("1\n");
        dialog->findChild<QPlainTextEdit*>("measurementsText")->setPlainText(many);
        dialog->readNow();
        QCOMPARE(errorShown(dialog), QString("More than 100,000 numbers: at most 100,000 are taken."));

        // 10.00 … 10.09 from a spreadsheet column: mean 10.045, s = 0.01·√(55/6) = 0.030277.
        dialog->findChild<QPlainTextEdit*>("measurementsText")
            ->setPlainText("10.00\n10.01\n10.02\n10.03\n10.04\n10.05\n10.06\n10.07\n10.08\n10.09\n");
        dialog->readNow();
        QCOMPARE(errorShown(dialog), QString());
        QCOMPARE(figuresShown(dialog), QString("10 10.0450 0.0303"));
        QVERIFY(dialog->findChild<QPushButton*>("useMeasurements")->isEnabled());
        QTest::mouseClick(dialog->findChild<QPushButton*>("useMeasurements"), Qt::LeftButton);
        QApplication::processEvents();
        const PartDistribution& d = rowOf(store, 0).distribution;
        QCOMPARE(d.kind, DistributionKind::Measured);
        QCOMPARE(d.measurementCount(), std::size_t{10});
        QCOMPARE(menu->toolTip(), QString("Measured · n 10 · mean 10.0450 · s 0.0303"));
        QCOMPARE(QString::fromStdString(store.undoStepName()), QString("history.editDistribution"));
    }

    // The runner fills the section; an edit takes the figures away at once (they belong to the
    // revision before it) and the next run brings the new ones; the chart draws the histogram.
    void simulationFollowsTheChainAndNeverShowsAStaleResult() {
        AppStore store;
        ChainRow b = linearRow("b", 2, 4.0);
        b.direction = -1;
        ChainRow a = linearRow("a", 1, 4.0);
        a.dimTolerance = 0.2;
        loadChain(store, {a, b}, 20000);
        ResultsSummaryPanel panel(store);
        SimulationRunner runner(store, nullptr, 10);
        const SimulationSection& section = *panel.findChild<SimulationSection*>();
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QCOMPARE(valueOf(section, "Samples"), QString("20,000"));
        QCOMPARE(valueOf(section, "Seed"), QString::number(DEFAULT_SIMULATION_SEED));
        // All rows normal: the exact rate is the analysis's own ppm, shown as the defect rate.
        const QString analytic =
            QString::fromStdString(formatPpm(formatInputOf(store.state().analysis.ppmTotal)));
        QCOMPARE(valueOf(section, "Defect rate (ppm, exact)"), analytic);
        QVERIFY(!valueOf(section, "Simulated check (95 %)").isEmpty());
        QVERIFY(drawsHistogram(panel.findChild<DistributionChart*>()));

        ChainRowPatch wider;
        wider.dimTolerance = 0.25;
        store.updateChainRow("a", wider);
        QVERIFY(store.currentSimulation() == nullptr);
        QVERIFY(test::shownRows(&section).size() == 2);  // samples and seed only
        QVERIFY(section.findChild<QLabel*>("simulationStatus")->isVisibleTo(&section));
        QVERIFY(!drawsHistogram(panel.findChild<DistributionChart*>()));
        // A report of the run before the edit is dropped by the store.
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QCOMPARE(store.state().simulation.revision, store.projectRevision());
        QCOMPARE(valueOf(section, "Defect rate (ppm, exact)"),
                 QString::fromStdString(formatPpm(formatInputOf(store.state().analysis.ppmTotal))));

        // A measured part has no exact rate: the simulation with its interval is the estimate.
        auto values = std::make_shared<std::vector<double>>();
        for (int i = 0; i < 20; ++i) values->push_back(4.0 + 0.01 * (i % 5 - 2));
        store.setDistribution("b", RowPart::Linear, {DistributionKind::Measured, 0, values});
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QCOMPARE(valueOf(section, "Defect rate (ppm, exact)"), QString());
        QVERIFY(!valueOf(section, "ppm out of spec (95 %)").isEmpty());

        // A new seed is a step of the chain, and runs again.
        const std::uint64_t seed = activeSpecification(store.state()).simulationSeed;
        QTest::mouseClick(section.findChild<IconButton*>("newSeed"), Qt::LeftButton);
        QVERIFY(activeSpecification(store.state()).simulationSeed != seed);
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QCOMPARE(store.currentSimulation()->result.seed, activeSpecification(store.state()).simulationSeed);
        store.undo();
        QCOMPARE(activeSpecification(store.state()).simulationSeed, seed);
    }

    // The window's simulation takes no core from the start: its first run waits for the window's
    // first frame, however long the pause before it, and starts once the frame is painted.
    void theWindowsFirstRunWaitsForItsFirstFrame() {
        AppStore store;
        loadChain(store, {linearRow("a", 1), linearRow("b", 2)}, 2000);
        test::FakeHostServices host;
        MainWindow window(store, host, makeAppViews(store, host));
        QTest::qWait(600);  // twice the runner's pause
        QVERIFY(!store.state().simulation.running);
        QVERIFY(store.currentSimulation() == nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QCOMPARE(store.currentSimulation()->result.samples, std::uint64_t{2000});
    }

    // The simulation's figure rows are made when its first results come, after the panel is shown,
    // and a seed of two digits gives way to one of twenty: every value shows its whole text, inside
    // its row.
    void figuresMadeOrWidenedWhileShownShowTheirWholeText() {
        AppStore store;
        Project p = createProject("T", false);
        ToleranceChain c = *p.chains[0];
        c.chainRows = {linearRow("a", 1), linearRow("b", 2)};
        c.specification.simulationSamples = 2000;
        c.specification.simulationSeed = 42;
        p.chains[0] = std::make_shared<const ToleranceChain>(std::move(c));
        store.loadProject(std::nullopt, p);
        ResultsSummaryPanel panel(store);
        panel.resize(360, 1000);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        SimulationRunner runner(store, nullptr, 10);
        const auto wholeValues = [&] {
            QApplication::processEvents();
            QApplication::processEvents();
            int shown = 0, twoLines = 0;
            for (const FigureRow* row : panel.findChild<SimulationSection*>()->findChildren<FigureRow*>()) {
                const auto* value = row->findChild<QLabel*>("figureValue");
                if (!row->isVisible() || value->text().isEmpty()) continue;
                ++shown;
                // The widest line (a figure with its interval stands on two), and no more room than
                // that and two digits: a value measured as one long line pushed the panel wider than
                // its view.
                int advance = 0;
                twoLines += value->text().contains('\n');
                for (const QString& line : value->text().split('\n'))
                    advance = std::max(advance, value->fontMetrics().horizontalAdvance(line));
                const int slack = 2 * value->fontMetrics().horizontalAdvance('0') + 2;
                QVERIFY2(value->width() >= advance && value->width() <= advance + slack &&
                             row->rect().contains(value->geometry()),
                         qPrintable(QString("%1: %2 px of %3 at x %4 in a row of %5 px")
                                        .arg(value->text())
                                        .arg(value->width())
                                        .arg(advance)
                                        .arg(value->x())
                                        .arg(row->width())));
            }
            QVERIFY(shown > 5 && twoLines > 0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QCOMPARE(valueOf(*panel.findChild<SimulationSection*>(), "Seed"), QString("42"));
        wholeValues();
        if (QTest::currentTestFailed()) return;
        QTest::mouseClick(panel.findChild<SimulationSection*>()->findChild<IconButton*>("newSeed"),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 20000);
        QVERIFY(valueOf(*panel.findChild<SimulationSection*>(), "Seed").size() > 2);
        wholeValues();
    }

    // A long run is cancelled by the next change: the next run's figures come in good time.
    void anEditCancelsALongRun() {
        AppStore store;
        loadChain(store, {linearRow("a", 1), linearRow("b", 2)}, MAX_SIMULATION_SAMPLES);
        SimulationRunner runner(store, nullptr, 10);
        QTRY_VERIFY_WITH_TIMEOUT(store.state().simulation.running, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(store.state().simulation.progress > 0, 10000);
        loadChain(store, {linearRow("a", 1), linearRow("b", 2)}, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(store.currentSimulation() != nullptr, 10000);
        QCOMPARE(store.currentSimulation()->result.samples, std::uint64_t{2000});
    }
};

QTEST_MAIN(TestSimulationUi)
#include "test_simulation_ui.moc"
