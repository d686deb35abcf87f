// Every label of the chain diagram and the distribution chart, as the renderer draws it, stays
// inside its picture and clear of every other label.
#include <QtTest>

#include "core/charts/chain_diagram_svg.hpp"
#include "core/charts/distribution_chart_svg.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "support/svg_text_ink.hpp"
#include "ui/charts/distribution_chart.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;

namespace {

ChainRow linearRow(double no, double nominal, double direction, std::string code = {}) {
    ChainRow r = createBlankRow(no);
    r.nominalDim = nominal;
    r.dimTolerance = 0.05;
    r.direction = direction;
    r.partCode = std::move(code);
    return r;
}

// A shaft-hole row with part code "D", ±0.02 on both hole and shaft, centred alignment and the
// hole drawn first. Only the two nominals vary between callers.
ChainRow fitRow(double no, double hole, double shaft) {
    ChainRow r = createBlankRow(no);
    r.itemType = ItemType::ShaftHole;
    r.partCode = "D";
    r.holeNominal = hole;
    r.holeTolerance = 0.02;
    r.shaftNominal = shaft;
    r.shaftTolerance = 0.02;
    r.shaftHoleAlign = ShaftHoleAlign::Center;
    r.shaftHoleOrder = ShaftHoleOrder::HoleFirst;
    return r;
}

// Keeps every other field of the default specification and replaces only the two limits.
Specification limits(double lower, double upper) {
    Specification s = defaultSpecification();
    s.lowerLimit = lower;
    s.upperLimit = upper;
    return s;
}

}  // namespace

class TestChartLabels : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test, so each rendering below is measured against the same installed
    // interface font.
    void initTestCase() { installInterfaceFont(); }

    // Renders every case in both locales and collects text ink faults from the SVG. An empty fault
    // text passes; anything else is printed with the case name and the locale.
    void diagramLabelsStayInsideAndApart() {
        struct Case {
            const char* name;
            std::vector<ChainRow> rows;
            Specification spec;
        };
        // The edge cases steer where the sum ends. For example, 10 with direction -1 and 9.8 with
        // direction 1 lie about -0.2 apart, inside limits of -0.3 to -0.1.
        const std::vector<Case> cases = {
            {"seed", createSeedRows(LOCALE_EN_US), defaultSpecification()},
            // The sum ends a hair from the origin at the left edge, then at the right edge.
            {"sum at the left edge", {linearRow(1, 25, 1), linearRow(2, 24.5, -1)}, limits(0.4, 0.6)},
            {"sum at the right edge", {linearRow(1, 10, -1), linearRow(2, 9.8, 1)}, limits(-0.3, -0.1)},
            // A short block beside a long one in the same band.
            {"short block beside a long one",
             {linearRow(1, 15, 1, "A1"), linearRow(2, 1.2, -1, "C1"), linearRow(3, 12.5, -1, "S1")},
             limits(1.2, 1.4)},
            {"fit then a long chain",
             {fitRow(1, 20.011, 19.986), linearRow(2, 0.3, 1, "B"), linearRow(3, 0.2, 1, "C"),
              linearRow(4, 0.1, -1, "E")},
             limits(0, 1)},
        };
        for (const Case& c : cases) {
            for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
                // The analysis is built from the same specification and rows that are passed to
                // the renderer, so the drawn sum matches the rows. An empty optional fails the
                // test.
                const std::optional<std::string> svg =
                    renderChainDiagramSvg(c.rows, c.spec, analyzeChain(c.spec, c.rows), locale);
                QVERIFY(svg);
                const QString faults = test::textInkFaults(*svg);
                QVERIFY2(faults.isEmpty(), qPrintable(QString("%1 (%2):\n%3").arg(c.name, locale, faults)));
            }
        }
    }

    // Checks the report chart at its fixed size, then the same analysis restyled for several
    // screen widths, in both locales.
    void chartLabelsStayInsideAndApartAtEveryWidth() {
        const std::vector<ChainRow> seed = createSeedRows(LOCALE_EN_US);
        const ChainAnalysis analysis = analyzeChain(defaultSpecification(), seed);
        for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
            // The report's chart, at its one size.
            const std::optional<std::string> report = renderDistributionChartSvg(analysis, -1.0, 1.0, locale);
            QVERIFY(report);
            QString faults = test::textInkFaults(*report);
            QVERIFY2(faults.isEmpty(), qPrintable(QString("report (%1):\n%2").arg(locale, faults)));
            // The screen's, from the narrow results panel of a small window to a wide one.
            const std::optional<DistributionChartGeometry> geometry =
                computeDistributionChart(analysis, -1.0, 1.0);
            QVERIFY(geometry);
            // The widths run from a narrow results panel to a wide one. Each width is reported
            // separately when it fails.
            for (int width : {150, 180, 230, 260, 320, 480}) {
                faults = test::textInkFaults(buildDistributionChartSvg(
                    *geometry, screenChartStyle(lightPalette(), locale, distributionChartTextScale(width))));
                QVERIFY2(faults.isEmpty(),
                         qPrintable(QString("%1 px (%2):\n%3").arg(width).arg(locale, faults)));
            }
        }
    }
};

QTEST_MAIN(TestChartLabels)
#include "test_chart_labels.moc"
