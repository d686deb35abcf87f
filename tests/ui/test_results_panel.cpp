// The results summary: verdict states, figures, gasket lines, chain items and the collapsed strip.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

#include "core/store/app_store.hpp"
#include "results_chain_fixtures.hpp"
#include "support/themed_store.hpp"
#include "ui/charts/distribution_chart.hpp"
#include "ui/results/chain_items_list.hpp"
#include "ui/results/figure_row.hpp"
#include "ui/results/results_style.hpp"
#include "ui/results/results_summary_panel.hpp"
#include "ui/results/verdict_box.hpp"
#include "ui/results/vertical_title.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;
using namespace zelkora::results_test;
using namespace zelkora::test;

namespace {

// Whether the widget, as painted, shows this colour anywhere (a text's solid strokes).
bool paints(QWidget* widget, const QColor& colour) {
    // `grab()` renders the widget as it would paint. Converting to RGB32 makes every pixel opaque,
    // so an exact match against `rgb()`, which carries full alpha, is possible.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb()) return true;
    // Only exact matches count. Anti-aliased edge pixels are blends, so a colour is found only
    // where a stroke is solid enough to hold it unmixed.
    return false;
}

// The verdict's box as painted above its text: a translucent green (OK) or red (NOK) tint, or
// nothing (NA).
enum class Tint { None, Green, Red };
// Samples a single pixel at the horizontal centre, two pixels from the top, where the box shows
// but the text does not. For example, (60, 180, 80) with any alpha gives 180 − max(60, 80) = 100 >
// 8, so the tint is Green.
Tint boxTint(QWidget* verdict) {
    const QColor c = verdict->grab().toImage().pixelColor(verdict->width() / 2, 2);
    // The margin of 8 keeps greyish pixels, whose channels differ only slightly, from reading as a
    // tint.
    if (c.alpha() > 0 && c.green() - std::max(c.red(), c.blue()) > 8) return Tint::Green;
    if (c.alpha() > 0 && c.red() - std::max(c.green(), c.blue()) > 8) return Tint::Red;
    // A fully transparent pixel, or one with no clearly dominant red or green channel, means no
    // box was painted.
    return Tint::None;
}

}  // namespace

// Each private slot is one QtTest case. `initTestCase` runs once before the first of them. Every
// case builds its own store and panel.
class TestResultsPanel : public QObject {
    Q_OBJECT
private slots:
    // Several cases compare against light-theme colours such as `okColours(false)` and
    // `lightPalette()`, so this runs once before any of them.
    void initTestCase() { startLight(); }

    // A default store is read as the seed chain. The verdict, the ten summary figures in row order
    // and the three chain items are checked against fixed strings.
    void seedChainFigures() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        panel.show();
        // `paints()` and `boxTint()` grab the widget, so the panel is shown and exposed before any
        // colour is read.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* verdict = partOf<VerdictBox>(&panel);
        QCOMPARE(verdict->accessibleName(), QString("OK"));
        // The false argument selects the light-theme colours, matching `initTestCase`.
        // `verdictStates` passes true after switching to dark.
        QVERIFY(paints(verdict, okColours(false).text));
        QCOMPARE(boxTint(verdict), Tint::Green);
        const auto rows = summaryRows(&panel);
        QStringList values;
        for (const FigureRow* r : rows) values << valueOf(r);
        // Row 7 switches to exponent form for a tiny value. Row 6 and row 8 agree at 0.0960, so
        // nearly all out-of-spec parts fall below LSL. Yield is 100 − 0.0960 × 10⁻⁴ % =
        // 99.99999040.
        QCOMPARE(values, (QStringList{"-0.3000", "±0.3000", "±0.1344", "2.48", "1.74", "1.50", "0.0960",
                                      "2.02e-16", "0.0960", "99.99999040"}));
        QCOMPARE(labelOf(rows[3]), QString("Cp"));
        QCOMPARE(hintOf(rows[3]), QString("(USL−LSL)/6σ"));
        QCOMPARE(hintOf(rows[4]), QString("min((USL−μ)/3σ, (μ−LSL)/3σ)"));
        QCOMPARE(labelOf(rows[5]), QString("Target Cpk"));
        // The predicted defect rate follows the capability figures.
        QCOMPARE(labelOf(rows[6]), QString("ppm below LSL"));
        QCOMPARE(labelOf(rows[8]), QString("ppm out of spec"));
        QCOMPARE(labelOf(rows[9]), QString("Predicted yield (%)"));
        // An empty accessible description marks a drawn chart. `chartNeedsSpread` shows the text
        // set when it cannot draw.
        QCOMPARE(partOf<DistributionChart>(&panel)->accessibleDescription(), QString());  // drawn
        QCOMPARE(partOf<DistributionChart>(&panel)->accessibleName(),
                 QString("Tolerance distribution comparison chart"));

        // Seed items: two linear rows and the fit, with their contribution lines.
        const ChainItemsList* items = partOf<ChainItemsList>(&panel);
        // The seed chain lists exactly three items, checked before indexing `[0]` and `[2]`.
        QCOMPARE(int(listed(items).size()), 3);
        QCOMPARE(listed(items)[0].details,
                 QString("Linear Dimension · Nominal=8.0000 · Tolerance ±0.2000 · Cp=1.0000"));
        // Tolerance ±0.2 at Cp = 1 gives σ = 0.2 / 3 = 0.0667 and variance = 0.04 / 9 = 0.004444.
        QCOMPARE(listed(items)[0].contribution, QString("σ=0.0667 · Variance=0.004444"));
        // The third item is the fit row, whose title starts with its hole part.
        QVERIFY(listed(items)[2].title.startsWith("Hole：D "));
    }

    // A long chain lists its first fifty items and says how many more rows there are.
    void aLongChainListsItsFirstItems() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        // 150 identical rows against a listing cap of 50 leave 100 unlisted, which is the count
        // the label must start with.
        std::vector<ChainRowPatch> rows(150, linear(2.0, 0.1, 1, "P"));
        setRows(store, rows);
        const ChainItemsList* items = partOf<ChainItemsList>(&panel);
        // The panel is never shown here; `listed()` reads the items regardless of painting.
        QCOMPARE(int(listed(items).size()), 50);
        auto* unlisted = items->findChild<QLabel*>("chainItemsUnlisted");
        // `isVisibleTo(items)` checks visibility relative to the list itself, which works for a
        // panel that is never shown.
        QVERIFY(unlisted && unlisted->isVisibleTo(items));
        QVERIFY(unlisted->text().startsWith("100 more rows"));
        // Dropping back to one row must hide the "more rows" label again, not just change its
        // text.
        setRows(store, {linear(2.0, 0.1, 1, "P")});
        QCOMPARE(int(listed(items).size()), 1);
        QVERIFY(!unlisted->isVisibleTo(items));
    }

    // Uses `ThemedStore` because this case switches the theme and checks that painted colours
    // follow it.
    void verdictStates() {
        test::ThemedStore themed;
        AppStore& store = themed.store;
        ResultsSummaryPanel panel(store);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* verdict = partOf<VerdictBox>(&panel);
        SpecificationPatch none;
        // With both limits NA the verdict can be neither OK nor NOK.
        none.lowerLimit = LimitValue::na();
        none.upperLimit = LimitValue::na();
        store.setSpecification(none);
        QCOMPARE(verdict->accessibleName(), QString("NA"));
        // The text alone, in the muted colour: no box.
        QVERIFY(paints(verdict, lightPalette().mutedForeground));
        QCOMPARE(boxTint(verdict), Tint::None);
        const auto rows = summaryRows(&panel);
        // Cp and Cpk need both limits. Target Cpk at row 5 does not, so it keeps 1.50 while rows
        // 6–9 fall to NA.
        QCOMPARE(valueOf(rows[3]), QString("NA"));
        QCOMPARE(valueOf(rows[4]), QString("NA"));
        QCOMPARE(valueOf(rows[5]), QString("1.50"));
        for (std::size_t i = 6; i < 10; ++i) QCOMPARE(valueOf(rows[i]), QString("NA"));

        SpecificationPatch tight;
        // The window −0.5 to 0.0 around the seed mean −0.3000 with spread ±0.3000 yields NOK.
        tight.lowerLimit = LimitValue(-0.5);
        tight.upperLimit = LimitValue(0.0);
        store.setSpecification(tight);
        QCOMPARE(verdict->accessibleName(), QString("NOK"));
        QVERIFY(paints(verdict, notOkColours(false).text));
        QCOMPARE(boxTint(verdict), Tint::Red);
        // After the switch to dark the red box stays, while the text must now match the dark-theme
        // NOK colour.
        store.setTheme("dark");
        QVERIFY(paints(verdict, notOkColours(true).text));
        QCOMPARE(boxTint(verdict), Tint::Red);
        // Confirms that the theme flag really changes the text colour, so the light and dark
        // checks are not testing the same value twice.
        QVERIFY(okColours(true).text != okColours(false).text);
        // The theme is switched back to light before the target check.
        store.setTheme("light");

        // A target Cpk stored as empty shows the effective 1.50.
        SpecificationPatch emptyTarget;
        // `OptNum()` holds no value; the panel must still show the effective target rather than
        // NA.
        emptyTarget.targetCpk = OptNum();
        store.setSpecification(emptyTarget);
        QCOMPARE(valueOf(summaryRows(&panel)[5]), QString("1.50"));
    }

    void gasketLinesAppear() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        // A linear objective has ten summary rows. The gasket objective inserts three at indices
        // 3–5, giving 13.
        QCOMPARE(summaryRows(&panel).size(), size_t(10));
        SpecificationPatch gasket;
        gasket.objectiveType = ObjectiveType::GasketCompression;
        store.setSpecification(gasket);
        const auto rows = summaryRows(&panel);
        QCOMPARE(rows.size(), size_t(13));
        QCOMPARE(labelOf(rows[3]), QString("Compression % (Min)"));
        QCOMPARE(labelOf(rows[4]), QString("Compression % (Median)"));
        QCOMPARE(labelOf(rows[5]), QString("Compression % (Max)"));
        // With the default chain the compression figures have no value yet.
        for (int i = 3; i <= 5; ++i) QCOMPARE(valueOf(rows[size_t(i)]), QString("NA"));

        makeGasketChain(store);
        // Once `makeGasketChain` builds a gasket chain, a figure appears. The % lives in the
        // label, not the value.
        QVERIFY(valueOf(summaryRows(&panel)[3]) != "NA");
        QVERIFY(!valueOf(summaryRows(&panel)[3]).contains('%'));
    }

    void drawnFormsInTheItemDetails() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        ChainRowPatch p = linear(8.025, 0.075, 1, "A", "Plate");
        // 8 +0.10 / −0.05 has midpoint 8 + (0.10 − 0.05) / 2 = 8.025 and half-band (0.10 + 0.05) /
        // 2 = 0.075, matching the row's nominal and tolerance. The details show both forms.
        p.drawn = DrawnTolerance{8.0, 0.1, -0.05, {}};
        setRows(store, {p, linear(5.0, 0.1, 1)});
        QCOMPARE(
            listed(partOf<ChainItemsList>(&panel))[0].details,
            QString("Linear Dimension · Nominal=8.0250 · Tolerance ±0.0750 (8 +0.10/\u22120.05 \u2259 8.025 "
                    "\u00b1 0.075) · Cp=1.0000"));
        // A row with no drawn tolerance has no "≙" part.
        QVERIFY(!listed(partOf<ChainItemsList>(&panel))[1].details.contains("\u2259"));
    }

    void chainItemRules() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        setRows(store,
                {linear(std::nullopt, std::nullopt, 1, "", "only a description"),
                 linear(std::nullopt, std::nullopt, 1, "K", "spacer"), linear(4.0, 0.1, -1),
                 fit(10.0, std::nullopt, ShaftHoleAlign::Right, ShaftHoleOrder::ShaftFirst, "H7", "g6"),
                 fit(6.0, 5.9, ShaftHoleAlign::Center)});
        const ChainItemsList* items = partOf<ChainItemsList>(&panel);
        // Five rows list four items. Item 0 is the K row, so the first row, with no part code,
        // name or figures, is left out.
        QCOMPARE(int(listed(items).size()), 4);
        QCOMPARE(listed(items)[0].title, QString("K · spacer"));
        QCOMPARE(listed(items)[0].details,
                 QString("Linear Dimension · Nominal=NA · Tolerance ±NA · Cp=1.0000"));
        // A row with no code and no name shows "— · Unnamed".
        QCOMPARE(listed(items)[1].title, QString("— · Unnamed"));
        // The hole comes first even for a shaft-first row; an empty shaft nominal marks it unpaired.
        QCOMPARE(listed(items)[2].title, QString("Hole：H7 · Shaft：g6"));
        QCOMPARE(
            listed(items)[2].details,
            QString("Hole=10.0000 ±0.0200 Cp=1.0000 · Shaft=NA ±0.0200 Cp=1.0000 · Unpaired, excluded from "
                    "calculation"));
        // An unnamed fit row falls back to the words Hole and Shaft. Its shaft nominal is given,
        // so it is paired.
        QCOMPARE(listed(items)[3].title, QString("Hole：Hole · Shaft：Shaft"));
        QVERIFY(!listed(items)[3].details.contains("Unpaired"));

        // Switching the locale alone relabels the listed items; the rows are not set again.
        store.setLocale(LOCALE_ZH_CN);
        QCOMPARE(listed(items)[2].title, QString("孔：H7 · 轴：g6"));
        QVERIFY(listed(items)[2].details.endsWith(" · 未成对，不参与计算"));
    }

    void negativeZeroNominal() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        setRows(store, {linear(1e-6, 0.1, -1)});
        // Nominal 1e-6 with direction −1 gives −0.000001. It rounds to four places but keeps its
        // minus sign.
        QCOMPARE(valueOf(summaryRows(&panel)[0]), QString("-0.0000"));
    }

    void collapsedStripAndItsButton() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        panel.resize(320, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* collapse = qobject_cast<QAbstractButton*>(visibleNamed(&panel, "Collapse results summary"));
        QVERIFY(collapse);
        // The collapse button writes `previewOpen = false` to the store. The panel swaps its
        // sections from that state.
        QTest::mouseClick(collapse, Qt::LeftButton);
        QVERIFY(!store.state().previewOpen);
        QVERIFY(panel.findChild<QWidget*>("resultsStrip")->isVisible());
        QVERIFY(!panel.findChild<QWidget*>("resultsExpanded")->isVisible());
        // The strip is a fixed 32 px wide regardless of the 320 px panel width.
        QCOMPARE(panel.findChild<QWidget*>("resultsStrip")->width(), 32);
        auto* title = panel.findChild<QWidget*>("resultsStrip")->findChild<VerticalTitle*>();
        QCOMPARE(title->text(), QString("Results Summary"));
        QVERIFY(title->height() > title->width());  // written top to bottom
        auto* expand = qobject_cast<QAbstractButton*>(visibleNamed(&panel, "Expand results summary"));
        QVERIFY(expand);
        // The expand button sits 8 px below the strip's top.
        QCOMPARE(expand->geometry().top(), 8);
        QTest::mouseClick(expand, Qt::LeftButton);
        // Expanding sets `previewOpen` back and swaps the two sections again.
        QVERIFY(store.state().previewOpen);
        QVERIFY(panel.findChild<QWidget*>("resultsExpanded")->isVisible());
        QVERIFY(!panel.findChild<QWidget*>("resultsStrip")->isVisible());
    }

    void chartNeedsSpread() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        // With no tolerance, σ is missing, so the chart has no spread to draw.
        setRows(store, {linear(4.0, std::nullopt, 1, "A")});
        // The box instead of the chart says why, to a screen reader too.
        QCOMPARE(partOf<DistributionChart>(&panel)->accessibleDescription(),
                 QString("Valid mu and sigma are required to draw the distribution"));
        // Even without a chart, the box keeps at least 120 px of height at 300 px width for its
        // message.
        QVERIFY(partOf<DistributionChart>(&panel)->heightForWidth(300) >= 120);
    }

    // A figure is never cut: at the panel's minimum and default widths every value label stands
    // wholly inside the visible area, and nothing reaches past its right edge.
    void figuresKeepTheirWholeText_data() {
        // Two widths times two limit settings give four data rows.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("limits");
        // 220 px is the panel's minimum; 246 px its default at 1280 px (20 % of 1230 px).
        for (int width : {220, 246}) {
            QTest::newRow(qPrintable(QString("%1 px, long values").arg(width))) << width << true;
            QTest::newRow(qPrintable(QString("%1 px, NA").arg(width))) << width << false;
        }
    }

    void figuresKeepTheirWholeText() {
        QFETCH(int, width);
        QFETCH(bool, limits);
        AppStore store;
        // A nominal result of −1234.5678, far outside the limits: Cpk is large and negative.
        setRows(store, {linear(1234.5678, 0.0001, -1, "A")});
        if (!limits) {
            SpecificationPatch none;
            none.lowerLimit = LimitValue::na();
            none.upperLimit = LimitValue::na();
            store.setSpecification(none);
        }
        ResultsSummaryPanel panel(store);
        panel.resize(width, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Lets the layout settle after showing, before geometry is read.
        QApplication::processEvents();
        auto* scroll = panel.findChild<QScrollArea*>("resultsScroll");
        QVERIFY(scroll);
        QWidget* viewport = scroll->viewport();
        // Content no wider than the viewport means nothing is hidden behind a horizontal scroll.
        QVERIFY(scroll->widget()->width() <= viewport->width());
        const auto rows = summaryRows(&panel);
        QCOMPARE(valueOf(rows[0]), QString("-1234.5678"));
        if (limits)
            QVERIFY(valueOf(rows[4]).startsWith('-'));
        else
            QCOMPARE(valueOf(rows[4]), QString("NA"));
        const auto wholeValues = [&] {
            for (const FigureRow* row : summaryRows(&panel)) {
                const QLabel* value = row->findChild<QLabel*>("figureValue");
                QVERIFY(value);
                // The value label's rectangle is mapped into viewport coordinates so it can be
                // compared with the viewport width.
                const QRect r(value->mapTo(viewport, QPoint(0, 0)), value->size());
                const int textWidth = value->fontMetrics().horizontalAdvance(value->text());
                // Three conditions must all hold: the label is wide enough for its text at its own
                // font, it starts inside the viewport, and it ends before the viewport's right
                // edge.
                QVERIFY2(value->width() >= textWidth && r.left() >= 0 && r.right() < viewport->width(),
                         qPrintable(QString("%1: %2 px of %3 at x %4 in %5 px")
                                        .arg(valueOf(row))
                                        .arg(value->width())
                                        .arg(textWidth)
                                        .arg(r.left())
                                        .arg(viewport->width())));
            }
        };
        wholeValues();
        // A `QVERIFY` inside the lambda returns only from the lambda, so the case stops here after
        // a failure.
        if (QTest::currentTestFailed()) return;
        // The figures change width on screen (NA to long numbers, or back): still whole.
        SpecificationPatch other;
        // Flips the limit setting, NA to [−1, 1] or the reverse, so each value changes between NA
        // and a long number.
        other.lowerLimit = limits ? LimitValue::na() : LimitValue(-1);
        other.upperLimit = limits ? LimitValue::na() : LimitValue(1);
        store.setSpecification(other);
        QApplication::processEvents();
        // Confirms the flip took effect before geometry is checked again.
        QCOMPARE(valueOf(summaryRows(&panel)[4]) == "NA", limits);
        wholeValues();
    }

    // Figure labels take their muted colour from the panel's sheet, and follow a theme switch.
    void figureLabelsFollowTheTheme() {
        test::ThemedStore themed;
        AppStore& store = themed.store;
        ResultsSummaryPanel panel(store);
        const auto labelColours = [&panel] {
            QSet<QRgb> seen;
            for (QLabel* l : panel.findChildren<QLabel*>(QStringLiteral("figureLabel"))) {
                // Style sheets apply on polish, so the palette is read only after it.
                l->ensurePolished();
                // A set of colours: the final comparison passes only if every figure label has the
                // same muted colour.
                seen.insert(l->palette().color(QPalette::WindowText).rgb());
            }
            return seen;
        };
        QCOMPARE(labelColours(), QSet<QRgb>{lightPalette().mutedForeground.rgb()});
        store.setTheme("dark");
        QCOMPARE(labelColours(), QSet<QRgb>{darkPalette().mutedForeground.rgb()});
        store.setTheme("light");
        QCOMPARE(labelColours(), QSet<QRgb>{lightPalette().mutedForeground.rgb()});
    }

    // The 1 px line between two sections is painted in the border colour.
    void sectionDividersArePainted() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        // Tall enough to show every section, the methods and suggestions included.
        panel.resize(300, 1800);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QImage image = panel.grab().toImage();
        const QColor border = currentPalette().border;
        int lines = 0;
        for (QWidget* w : panel.findChildren<QWidget*>("resultsSeparator")) {
            if (!w->isVisible()) continue;
            const QPoint at = w->mapTo(&panel, QPoint(w->width() / 2, 0));
            // Samples the separator's top row at its horizontal centre, in the panel's grab.
            const QColor c = image.pixelColor(at);
            // Allows 3 per channel, so small blending differences in the grab still match the
            // border.
            QVERIFY2(
                qAbs(c.red() - border.red()) <= 3 && qAbs(c.green() - border.green()) <= 3 &&
                    qAbs(c.blue() - border.blue()) <= 3,
                qPrintable(
                    QString("%1 at y %2, border %3").arg(c.name(), QString::number(at.y()), border.name())));
            ++lines;
        }
        // Only visible separators are counted; seven must show.
        QCOMPARE(lines, 7);
    }
};

QTEST_MAIN(TestResultsPanel)
#include "test_results_panel.moc"
