// The on-screen distribution chart: theme colours, catalogue texts, size and the not-drawable box.
#include <QRegularExpression>
#include <QtTest>

#include "core/model/analyze_chain.hpp"
#include "core/model/chain_factory.hpp"
#include "core/store/app_store.hpp"
#include "support/themed_store.hpp"
#include "ui/charts/distribution_chart.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;

namespace {

// Plain substring test on the SVG text. The checks below match exact attribute strings, so any
// change to attribute order or number formatting in the chart builder makes them fail.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Analyses the default specification over the en-US seed rows. Each call builds a fresh analysis,
// so tests share no chart state.
ChainAnalysis seedAnalysis() { return analyzeChain(defaultSpecification(), createSeedRows(LOCALE_EN_US)); }

// The seed chain's chart as the screen draws it at that width, limits -1 and 1.
std::string screenSvg(const ThemePalette& palette, const std::string& locale, int width = 320) {
    // The optional chart is dereferenced without a check, so this helper needs drawable input such
    // as the seed analysis. The text scale is derived from the width, so a narrower width yields
    // different font sizes in the SVG.
    return buildDistributionChartSvg(*computeDistributionChart(seedAnalysis(), -1.0, 1.0),
                                     screenChartStyle(palette, locale, distributionChartTextScale(width)));
}

}  // namespace

class TestDistributionChart : public QObject {
    Q_OBJECT
private slots:
    // Installs the interface font once, before any chart is drawn or grabbed.
    void initTestCase() { installInterfaceFont(); }

    void themeColoursAndTexts() {
        test::ThemedStore themed;
        // The chart has no parent and is never shown; it is only sized and grabbed.
        DistributionChart chart(themed.store, nullptr);
        chart.setData(seedAnalysis(), -1.0, 1.0, LOCALE_EN_US);
        QCOMPARE(chart.accessibleName(), QString("Tolerance distribution comparison chart"));
        // With drawable data the description is empty; notDrawableBox checks the text it carries
        // when the data cannot be drawn.
        QCOMPARE(chart.accessibleDescription(), QString());
        const std::string light = screenSvg(lightPalette(), LOCALE_EN_US);
        // The screen SVG scales to the widget, so no width attribute of 320 may appear even though
        // 320 is passed.
        QVERIFY(!has(light, "width=\"320\""));  // no fixed size on screen
        QVERIFY(has(light, "font-family=\"Geist, sans-serif\""));
        QVERIFY(has(light, "stroke=\"#e5e5e5\" stroke-width=\"1\""));  // border
        QVERIFY(
            has(light, "stroke=\"#0a0a0a\" stroke-opacity=\"0.7\" stroke-width=\"1.2\""));  // foreground 70 %
        // The trailing "/>\n<text" ties this stroke to an element directly followed by a text
        // element, so a border with the same colour elsewhere cannot satisfy the check.
        QVERIFY(has(light, "stroke=\"#737373\" stroke-width=\"1\"/>\n<text"));              // chart-2 mean
        QVERIFY(has(light, ">Target Cpk 1.50<"));
        // This figure is computed from the seed rows and the limits -1 and 1; changing either
        // changes the text.
        QVERIFY(has(light, ">Cpk 1.74<"));
        QVERIFY(!has(light, "#0d9488"));  // the report's mean colour is not used on screen

        const std::string dark = screenSvg(darkPalette(), LOCALE_EN_US);
        // In the dark theme the border is white at 10 % opacity rather than a solid grey.
        QVERIFY(has(dark, "stroke=\"#ffffff\" stroke-opacity=\"0.1\" stroke-width=\"1\""));
        QVERIFY(has(dark, "stroke=\"#fafafa\" stroke-opacity=\"0.7\""));
        // The chart on screen follows the theme.
        chart.resize(320, chart.heightForWidth(320));
        // The widget is sized from heightForWidth before the reference grab, so the later grabs
        // compare images of the same size.
        const QImage lightPicture = chart.grab().toImage();
        themed.store.setTheme("dark");
        // Switching the store's theme must change the pixels, and switching back must reproduce
        // the light image exactly.
        QVERIFY(chart.grab().toImage() != lightPicture);
        themed.store.setTheme("light");
        QCOMPARE(chart.grab().toImage(), lightPicture);

        // The same analysis in zh-CN: both the accessible name and the SVG texts come from the
        // locale's catalogue.
        chart.setData(seedAnalysis(), -1.0, 1.0, LOCALE_ZH_CN);
        QCOMPARE(chart.accessibleName(), QString("公差分布对比图"));
        QVERIFY(has(screenSvg(lightPalette(), LOCALE_ZH_CN), ">目标 Cpk 1.50<"));
    }

    void fullWidthWithTheAspectKept() {
        AppStore store;
        DistributionChart chart(store, nullptr);
        chart.setData(seedAnalysis(), -1.0, 1.0, LOCALE_EN_US);
        QVERIFY(chart.hasHeightForWidth());
        // The height scales linearly with the width at 168 / 320 = 0.525, so 640 gives 336.
        QCOMPARE(chart.heightForWidth(320), 168);
        QCOMPARE(chart.heightForWidth(640), 336);
        chart.resize(320, 168);
        const QImage image = chart.grab().toImage();
        // The green centre zone is drawn.
        int green = 0;
        // Counts the pixels whose red, green and blue each lie within 11 of bb, f7 and d0.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                green += (std::abs(c.red() - 0xbb) < 12 && std::abs(c.green() - 0xf7) < 12 &&
                          std::abs(c.blue() - 0xd0) < 12);
            }
        // On the 320 × 168 grab (53 760 pixels), 500 is under 1 % of the area. That is enough to
        // show the zone is painted without pinning its exact size.
        QVERIFY2(green > 500, qPrintable(QString::number(green)));
    }

    // Drawn narrow, as in the results panel, the chart's texts are 9 px or more on screen and the
    // canvas grows to hold the lowest line.
    void narrowChartKeepsItsTextsReadable() {
        AppStore store;
        DistributionChart chart(store, nullptr);
        chart.setData(seedAnalysis(), -1.0, 1.0, LOCALE_EN_US);
        // The widget is shown and exposed before the loop, so each resize applies to a window on
        // screen.
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        for (int width : {180, 230, 320, 480}) {
            chart.resize(width, chart.heightForWidth(width));
            // The SVG is rebuilt at the same width as the widget, so its text scale matches what
            // the widget draws.
            const QString svg = QString::fromStdString(screenSvg(lightPalette(), LOCALE_EN_US, width));
            const QRegularExpression size("font-size=\"([0-9.]+)\"");
            double smallest = 1e9;
            for (auto it = size.globalMatch(svg); it.hasNext();)
                smallest = std::min(smallest, it.next().captured(1).toDouble());
            // Font sizes are in viewBox units 320 wide and reach the screen scaled by width / 320.
            // For example, a size of 16 at 180 px shows as 9 px. The 1e-9 absorbs floating-point
            // rounding.
            QVERIFY2(smallest * width / 320 >= 9 - 1e-9,
                     qPrintable(QString("%1 px: %2").arg(width).arg(smallest)));
            // The viewBox width stays 320; only its height grows with the text scale.
            const QRegularExpression box("viewBox=\"0 0 320 ([0-9.]+)\"");
            const double height = box.match(svg).captured(1).toDouble();
            const QRegularExpression y("<text x=\"[0-9.e-]+\" y=\"([0-9.]+)\"");
            // Every text line's y must lie above the viewBox's bottom, so the lowest line is
            // inside the canvas.
            for (auto it = y.globalMatch(svg); it.hasNext();)
                QVERIFY(it.next().captured(1).toDouble() < height);
            // The widget height is width × viewBox height / 320, rounded. For example, a height of
            // 168 at 180 px gives 94.5, and lround makes it 95.
            QCOMPARE(chart.heightForWidth(width), int(std::lround(width * height / 320)));
        }
    }

    void notDrawableBox() {
        AppStore store;
        DistributionChart chart(store, nullptr);
        // With no rows the analysis has no valid mu and sigma.
        chart.setData(analyzeChain(defaultSpecification(), {}), -1.0, 1.0, LOCALE_EN_US);
        // For such an analysis computeDistributionChart yields no chart, the case screenSvg would
        // dereference.
        QVERIFY(!computeDistributionChart(analyzeChain(defaultSpecification(), {}), -1.0, 1.0));
        QCOMPARE(chart.accessibleDescription(),
                 QString("Valid mu and sigma are required to draw the distribution"));
        // Even with nothing to draw, the widget keeps at least 120 px for its message.
        QVERIFY(chart.heightForWidth(300) >= 120);
        chart.setData(analyzeChain(defaultSpecification(), {}), -1.0, 1.0, LOCALE_ZH_CN);
        QCOMPARE(chart.accessibleDescription(), QString("需要有效 μ 与 σ 才能绘制分布图"));
        chart.resize(300, 120);
        // The box still paints to a non-null image without chart data.
        QVERIFY(!chart.grab().isNull());
    }
};

QTEST_MAIN(TestDistributionChart)
#include "test_distribution_chart.moc"
