// The results summary: verdict states, figures, gasket lines, chain items and the collapsed strip.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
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

class TestResultsPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { startLight(); }

    void seedChainFigures() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        QCOMPARE(panel.verdict()->text(), QString("OK"));
        QCOMPARE(panel.verdict()->textColour(), okColours(false).text);
        QVERIFY(panel.verdict()->backgroundColour().alpha() > 0);
        const auto rows = panel.figureRows();
        QStringList values;
        for (const FigureRow* r : rows) values << r->valueText();
        QCOMPARE(values, (QStringList{"-0.3000", "±0.3000", "±0.1344", "2.48", "1.74", "1.50", "0.0960",
                                      "2.02e-16", "0.0960", "99.99999040"}));
        QCOMPARE(rows[3]->labelText(), QString("Cp"));
        QCOMPARE(rows[3]->hintText(), QString("(USL−LSL)/6σ"));
        QCOMPARE(rows[4]->hintText(), QString("min((USL−μ)/3σ, (μ−LSL)/3σ)"));
        QCOMPARE(rows[5]->labelText(), QString("Target Cpk"));
        // The predicted defect rate follows the capability figures.
        QCOMPARE(rows[6]->labelText(), QString("ppm below LSL"));
        QCOMPARE(rows[8]->labelText(), QString("ppm out of spec"));
        QCOMPARE(rows[9]->labelText(), QString("Predicted yield (%)"));
        QVERIFY(panel.chart()->isDrawable());
        QCOMPARE(panel.chart()->accessibleName(), QString("Tolerance distribution comparison chart"));

        // Seed items: two linear rows and the fit, with their contribution lines.
        const ChainItemsList* items = panel.chainItems();
        QCOMPARE(items->count(), 3);
        QCOMPARE(items->item(0)->detailsText(),
                 QString("Linear Dimension · Nominal=8.0000 · Tolerance ±0.2000 · Cp=1.0000"));
        QCOMPARE(items->item(0)->contributionText(), QString("σ=0.0667 · Variance=0.004444"));
        QVERIFY(items->item(2)->titleText().startsWith("Hole：D "));
    }

    // A long chain lists its first fifty items and says how many more rows there are.
    void aLongChainListsItsFirstItems() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        std::vector<ChainRowPatch> rows(150, linear(2.0, 0.1, 1, "P"));
        setRows(store, rows);
        const ChainItemsList* items = panel.chainItems();
        QCOMPARE(items->count(), 50);
        auto* unlisted = items->findChild<QLabel*>("chainItemsUnlisted");
        QVERIFY(unlisted && unlisted->isVisibleTo(items));
        QVERIFY(unlisted->text().startsWith("100 more rows"));
        setRows(store, {linear(2.0, 0.1, 1, "P")});
        QCOMPARE(items->count(), 1);
        QVERIFY(!unlisted->isVisibleTo(items));
    }

    void verdictStates() {
        test::ThemedStore themed;
        AppStore& store = themed.store;
        ResultsSummaryPanel panel(store);
        SpecificationPatch none;
        none.lowerLimit = LimitValue::na();
        none.upperLimit = LimitValue::na();
        store.setSpecification(none);
        QCOMPARE(panel.verdict()->text(), QString("NA"));
        QCOMPARE(panel.verdict()->backgroundColour().alpha(), 0);
        const auto rows = panel.figureRows();
        QCOMPARE(rows[3]->valueText(), QString("NA"));
        QCOMPARE(rows[4]->valueText(), QString("NA"));
        QCOMPARE(rows[5]->valueText(), QString("1.50"));
        for (std::size_t i = 6; i < 10; ++i) QCOMPARE(rows[i]->valueText(), QString("NA"));

        SpecificationPatch tight;
        tight.lowerLimit = LimitValue(-0.5);
        tight.upperLimit = LimitValue(0.0);
        store.setSpecification(tight);
        QCOMPARE(panel.verdict()->text(), QString("NOK"));
        QCOMPARE(panel.verdict()->textColour(), notOkColours(false).text);
        store.setTheme("dark");
        QCOMPARE(panel.verdict()->textColour(), notOkColours(true).text);
        QVERIFY(okColours(true).text != okColours(false).text);
        store.setTheme("light");

        // A target Cpk stored as empty shows the effective 1.50.
        SpecificationPatch emptyTarget;
        emptyTarget.targetCpk = OptNum();
        store.setSpecification(emptyTarget);
        QCOMPARE(panel.figureRows()[5]->valueText(), QString("1.50"));
    }

    void gasketLinesAppear() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        QCOMPARE(panel.figureRows().size(), size_t(10));
        SpecificationPatch gasket;
        gasket.objectiveType = ObjectiveType::GasketCompression;
        store.setSpecification(gasket);
        const auto rows = panel.figureRows();
        QCOMPARE(rows.size(), size_t(13));
        QCOMPARE(rows[3]->labelText(), QString("Compression % (Min)"));
        QCOMPARE(rows[4]->labelText(), QString("Compression % (Median)"));
        QCOMPARE(rows[5]->labelText(), QString("Compression % (Max)"));
        for (int i = 3; i <= 5; ++i) QCOMPARE(rows[size_t(i)]->valueText(), QString("NA"));

        makeGasketChain(store);
        QVERIFY(panel.figureRows()[3]->valueText() != "NA");
        QVERIFY(!panel.figureRows()[3]->valueText().contains('%'));
    }

    void drawnFormsInTheItemDetails() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        ChainRowPatch p = linear(8.025, 0.075, 1, "A", "Plate");
        p.drawn = DrawnTolerance{8.0, 0.1, -0.05, {}};
        setRows(store, {p, linear(5.0, 0.1, 1)});
        QCOMPARE(
            panel.chainItems()->item(0)->detailsText(),
            QString("Linear Dimension · Nominal=8.0250 · Tolerance ±0.0750 (8 +0.10/\u22120.05 \u2259 8.025 "
                    "\u00b1 0.075) · Cp=1.0000"));
        QVERIFY(!panel.chainItems()->item(1)->detailsText().contains("\u2259"));
    }

    void chainItemRules() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        setRows(store,
                {linear(std::nullopt, std::nullopt, 1, "", "only a description"),
                 linear(std::nullopt, std::nullopt, 1, "K", "spacer"), linear(4.0, 0.1, -1),
                 fit(10.0, std::nullopt, ShaftHoleAlign::Right, ShaftHoleOrder::ShaftFirst, "H7", "g6"),
                 fit(6.0, 5.9, ShaftHoleAlign::Center)});
        const ChainItemsList* items = panel.chainItems();
        QCOMPARE(items->count(), 4);
        QCOMPARE(items->item(0)->titleText(), QString("K · spacer"));
        QCOMPARE(items->item(0)->detailsText(),
                 QString("Linear Dimension · Nominal=NA · Tolerance ±NA · Cp=1.0000"));
        QCOMPARE(items->item(1)->titleText(), QString("— · Unnamed"));
        // The hole comes first even for a shaft-first row; an empty shaft nominal marks it unpaired.
        QCOMPARE(items->item(2)->titleText(), QString("Hole：H7 · Shaft：g6"));
        QCOMPARE(
            items->item(2)->detailsText(),
            QString("Hole=10.0000 ±0.0200 Cp=1.0000 · Shaft=NA ±0.0200 Cp=1.0000 · Unpaired, excluded from "
                    "calculation"));
        QCOMPARE(items->item(3)->titleText(), QString("Hole：Hole · Shaft：Shaft"));
        QVERIFY(!items->item(3)->detailsText().contains("Unpaired"));

        store.setLocale(LOCALE_ZH_CN);
        QCOMPARE(items->item(2)->titleText(), QString("孔：H7 · 轴：g6"));
        QVERIFY(items->item(2)->detailsText().endsWith(" · 未成对，不参与计算"));
    }

    void negativeZeroNominal() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        setRows(store, {linear(1e-6, 0.1, -1)});
        QCOMPARE(panel.figureRows()[0]->valueText(), QString("-0.0000"));
    }

    void collapsedStripAndItsButton() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        panel.resize(320, 700);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* collapse = qobject_cast<QAbstractButton*>(visibleNamed(&panel, "Collapse results summary"));
        QVERIFY(collapse);
        QTest::mouseClick(collapse, Qt::LeftButton);
        QVERIFY(!store.state().previewOpen);
        QVERIFY(panel.collapsedStrip()->isVisible());
        QVERIFY(!panel.expandedPanel()->isVisible());
        QCOMPARE(panel.collapsedStrip()->width(), 32);
        auto* title = panel.collapsedStrip()->findChild<VerticalTitle*>();
        QCOMPARE(title->text(), QString("Results Summary"));
        QVERIFY(title->height() > title->width());  // written top to bottom
        auto* expand = qobject_cast<QAbstractButton*>(visibleNamed(&panel, "Expand results summary"));
        QVERIFY(expand);
        QCOMPARE(expand->geometry().top(), 8);
        QTest::mouseClick(expand, Qt::LeftButton);
        QVERIFY(store.state().previewOpen);
        QVERIFY(panel.expandedPanel()->isVisible());
        QVERIFY(!panel.collapsedStrip()->isVisible());
    }

    void chartNeedsSpread() {
        AppStore store;
        ResultsSummaryPanel panel(store);
        setRows(store, {linear(4.0, std::nullopt, 1, "A")});
        QVERIFY(!panel.chart()->isDrawable());
        QCOMPARE(panel.chart()->emptyText(),
                 QString("Valid mu and sigma are required to draw the distribution"));
        QVERIFY(panel.chart()->heightForWidth(300) >= 120);
    }

    // A figure is never cut: at the panel's minimum and default widths every value label stands
    // wholly inside the visible area, and nothing reaches past its right edge.
    void figuresKeepTheirWholeText_data() {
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
        QApplication::processEvents();
        auto* scroll = panel.findChild<QScrollArea*>("resultsScroll");
        QVERIFY(scroll);
        QWidget* viewport = scroll->viewport();
        QVERIFY(scroll->widget()->width() <= viewport->width());
        const auto rows = panel.figureRows();
        QCOMPARE(rows[0]->valueText(), QString("-1234.5678"));
        if (limits)
            QVERIFY(rows[4]->valueText().startsWith('-'));
        else
            QCOMPARE(rows[4]->valueText(), QString("NA"));
        const auto wholeValues = [&] {
            for (const FigureRow* row : panel.figureRows()) {
                const QLabel* value = nullptr;
                for (const QLabel* l : row->findChildren<QLabel*>())
                    if (l->text() == row->valueText()) value = l;
                QVERIFY(value);
                const QRect r(value->mapTo(viewport, QPoint(0, 0)), value->size());
                const int textWidth = value->fontMetrics().horizontalAdvance(value->text());
                QVERIFY2(value->width() >= textWidth && r.left() >= 0 && r.right() < viewport->width(),
                         qPrintable(QString("%1: %2 px of %3 at x %4 in %5 px")
                                        .arg(row->valueText())
                                        .arg(value->width())
                                        .arg(textWidth)
                                        .arg(r.left())
                                        .arg(viewport->width())));
            }
        };
        wholeValues();
        if (QTest::currentTestFailed()) return;
        // The figures change width on screen (NA to long numbers, or back): still whole.
        SpecificationPatch other;
        other.lowerLimit = limits ? LimitValue::na() : LimitValue(-1);
        other.upperLimit = limits ? LimitValue::na() : LimitValue(1);
        store.setSpecification(other);
        QApplication::processEvents();
        QCOMPARE(panel.figureRows()[4]->valueText() == "NA", limits);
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
                l->ensurePolished();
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
            const QColor c = image.pixelColor(at);
            QVERIFY2(
                qAbs(c.red() - border.red()) <= 3 && qAbs(c.green() - border.green()) <= 3 &&
                    qAbs(c.blue() - border.blue()) <= 3,
                qPrintable(
                    QString("%1 at y %2, border %3").arg(c.name(), QString::number(at.y()), border.name())));
            ++lines;
        }
        QCOMPARE(lines, 7);
    }

    // With ZELKORA_SHOTS_DIR set, writes the panel for the seed, gasket and mixed chains in both
    // themes and languages, to be looked at.
    void screenshots() {
        const QString dir = qEnvironmentVariable("ZELKORA_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("ZELKORA_SHOTS_DIR not set");
        QDir().mkpath(dir);
        forEachScreenshotCase([&](AppStore& store, const char* chain, bool dark, const char* locale) {
            QWidget window;
            window.setAutoFillBackground(true);
            auto* layout = new QHBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* panel = new ResultsSummaryPanel(store, &window);
            layout->addWidget(panel);
            window.resize(340, 1400);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QString name =
                QString("%1/results_%2_%3_%4.png").arg(dir, chain, dark ? "dark" : "light", locale);
            QVERIFY(window.grab().save(name));
            if (QString(chain) == "seed" && !dark) {
                store.setPreviewOpen(false);
                window.resize(32, 400);
                QVERIFY(window.grab().save(QString("%1/results_strip_%2.png").arg(dir, locale)));
                auto* title = panel->collapsedStrip()->findChild<VerticalTitle*>();
                QVERIFY(title->grab()
                            .toImage()
                            .scaled(title->size() * 6)
                            .save(QString("%1/results_strip_title_%2.png").arg(dir, locale)));
            }
        });
    }
};

QTEST_MAIN(TestResultsPanel)
#include "test_results_panel.moc"
