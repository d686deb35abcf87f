// The chain diagram panel: empty state, zoom buttons and their limits, Ctrl+wheel, the fit to the
// measured box, and the texts.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "core/charts/chain_diagram_svg.hpp"
#include "results_chain_fixtures.hpp"
#include "ui/charts/chain_diagram_panel.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;
using namespace zelkora::results_test;

namespace {

QAbstractButton* button(QWidget* root, const QString& name) {
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->accessibleName() == name) return b;
    return nullptr;
}

QString percentText(QWidget* root) {
    for (auto* l : root->findChildren<QLabel*>())
        if (l->text().endsWith('%')) return l->text();
    return {};
}

void sendWheel(QWidget* target, int deltaY, Qt::KeyboardModifiers mods) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, deltaY), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class TestChainDiagram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        installInterfaceFont();
        applyTheme(*qApp, lightPalette());
    }

    void emptyStateWithoutDrawnRows() {
        AppStore store;
        setRows(store, {linear(std::nullopt, 0.1, 1)});
        ChainDiagramPanel panel(store);
        QVERIFY(panel.isEmptyState());
        bool found = false;
        for (auto* l : panel.findChildren<QLabel*>())
            found =
                found || (l->text() == "Add chain data to generate the diagram" && l->isVisibleTo(&panel));
        QVERIFY(found);
        // Typing a part code brings the diagram.
        store.updateChainRow(activeRows(store.state()).front().id, [] {
            ChainRowPatch p;
            p.nominalDim = OptNum(5.0);
            return p;
        }());
        QVERIFY(!panel.isEmptyState());
        QVERIFY(panel.diagramView()->svgText().find("aria-label=\"Dimension chain diagram\"") !=
                std::string::npos);
    }

    void zoomSteps() {
        AppStore store;
        ChainDiagramPanel panel(store);
        panel.resize(600, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QAbstractButton* in = button(&panel, "Zoom in");
        QAbstractButton* out = button(&panel, "Zoom out");
        QAbstractButton* reset = button(&panel, "Reset zoom");
        QVERIFY(in && out && reset);
        QCOMPARE(percentText(&panel), QString("100%"));
        QVERIFY(!reset->isEnabled());
        QStringList seen;
        while (in->isEnabled()) {
            QTest::mouseClick(in, Qt::LeftButton);
            seen << percentText(&panel);
        }
        QStringList expected;
        for (int p = 115; p <= 295; p += 15) expected << QString("%1%").arg(p);
        expected << "300%";
        QCOMPARE(seen, expected);
        QCOMPARE(panel.zoom(), 3.0);
        QVERIFY(reset->isEnabled());
        QTest::mouseClick(reset, Qt::LeftButton);
        QCOMPARE(percentText(&panel), QString("100%"));
        seen.clear();
        while (out->isEnabled()) {
            QTest::mouseClick(out, Qt::LeftButton);
            seen << percentText(&panel);
        }
        QCOMPARE(seen, (QStringList{"85%", "70%", "55%", "50%"}));
        QVERIFY(in->isEnabled());
    }

    void zoomArithmetic() {
        QCOMPARE(nextDiagramZoom(1.0, 1), 1.15);
        QCOMPARE(nextDiagramZoom(2.95, 1), 3.0);
        QCOMPARE(nextDiagramZoom(0.55, -1), 0.5);
        QCOMPARE(nextDiagramZoom(0.5, -1), 0.5);
    }

    void ctrlWheelZooms() {
        AppStore store;
        ChainDiagramPanel panel(store);
        panel.resize(600, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWidget* viewport = panel.findChild<QScrollArea*>()->viewport();
        sendWheel(viewport, -120, Qt::ControlModifier);  // towards the user: out
        QCOMPARE(panel.zoom(), 0.85);
        sendWheel(viewport, 120, Qt::ControlModifier);
        QCOMPARE(panel.zoom(), 1.0);
        sendWheel(viewport, 0, Qt::ControlModifier);  // no delta: in
        QCOMPARE(panel.zoom(), 1.15);
        sendWheel(viewport, -120, Qt::NoModifier);  // plain wheel scrolls, no zoom
        QCOMPARE(panel.zoom(), 1.15);
    }

    void fitsTheMeasuredBox() {
        AppStore store;
        ChainDiagramPanel panel(store);
        panel.resize(700, 340);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QSize box = panel.measuredBox();
        QVERIFY(!box.isEmpty());
        const QSizeF natural = panel.diagramView()->naturalSize();
        QCOMPARE(natural.width(), 520.0);
        const double fit = std::min(box.width() / natural.width(), box.height() / natural.height());
        QVERIFY(fit > DIAGRAM_MIN_FIT);
        QCOMPARE(panel.fitFactor(), fit);
        QCOMPARE(panel.diagramView()->size(),
                 QSize(int(std::lround(natural.width() * fit)), int(std::lround(natural.height() * fit))));
        // At 100 % the whole diagram is in view: no scroll bar.
        auto* scroll = panel.findChild<QScrollArea*>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // A change under 2 px keeps the measurement; 2 px or more replaces it.
        panel.resize(panel.width() + 1, panel.height());
        QCoreApplication::processEvents();
        QCOMPARE(panel.measuredBox(), box);
        panel.resize(panel.width() + 2, panel.height() + 40);
        QCoreApplication::processEvents();
        QVERIFY(panel.measuredBox() != box);

        // Zoomed in, the diagram grows beyond the box and scrolls.
        for (int i = 0; i < 4; ++i) panel.zoomIn();
        QCOMPARE(panel.diagramView()->width(), int(std::lround(natural.width() * panel.fitFactor() * 1.6)));

        // In a box too small for readable text at 100 %, the diagram keeps its texts at 9 px or
        // more and scrolls.
        panel.resetZoom();
        panel.resize(400, 220);
        QCoreApplication::processEvents();
        QCOMPARE(panel.fitFactor(), DIAGRAM_MIN_FIT);
        QVERIFY(8 * panel.fitFactor() >= 9);
        QVERIFY(scroll->horizontalScrollBar()->isVisible());
    }

    // A long chain opens wholly in view, under 100 % where it must; zooming leaves the fit, the fit
    // button brings it back. A chain too long to draw says so.
    void opensFittedAndSaysWhenAChainIsTooLong() {
        AppStore store;
        std::vector<ChainRowPatch> rows;
        for (int i = 0; i < 40; ++i) rows.push_back(linear(1.0 + i, 0.1, i % 2 ? 1 : -1));
        setRows(store, rows);
        ChainDiagramPanel panel(store);
        panel.resize(600, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QAbstractButton* fitButton = button(&panel, "Fit to view");
        QVERIFY(fitButton && !fitButton->isEnabled());
        QVERIFY(panel.isFitted());
        QVERIFY(panel.zoom() < 1.0);
        const QSize box = panel.measuredBox();
        QVERIFY(panel.diagramView()->width() <= box.width() + 1 &&
                panel.diagramView()->height() <= box.height() + 1);
        QVERIFY(percentText(&panel) != QString("100%"));
        panel.zoomIn();
        QVERIFY(!panel.isFitted() && fitButton->isEnabled());
        QVERIFY(panel.diagramView()->height() > box.height());
        QTest::mouseClick(fitButton, Qt::LeftButton);
        QVERIFY(panel.isFitted());
        QVERIFY(panel.diagramView()->height() <= box.height() + 1);

        rows.resize(DIAGRAM_MAX_ROWS + 1, linear(1.0, 0.1, 1));
        setRows(store, rows);
        QVERIFY(panel.isEmptyState());
        bool said = false;
        for (auto* l : panel.findChildren<QLabel*>())
            said = said || (l->isVisible() && l->text().contains(QString::number(DIAGRAM_MAX_ROWS + 1)) &&
                            l->text().contains("rows"));
        QVERIFY(said);
    }

    void textsFollowTheLocale() {
        AppStore store;
        ChainDiagramPanel panel(store);
        store.setLocale(LOCALE_ZH_CN);
        QVERIFY(button(&panel, "放大") && button(&panel, "缩小") && button(&panel, "重置缩放"));
        QCOMPARE(button(&panel, "放大")->toolTip(), QString("放大"));
        bool title = false;
        for (auto* l : panel.findChildren<QLabel*>()) title = title || l->text() == "尺寸链图示";
        QVERIFY(title);
        QVERIFY(panel.diagramView()->svgText().find("叠算和") != std::string::npos);
    }

    // With ZELKORA_SHOTS_DIR set, writes the panel for the seed, gasket and mixed chains in both
    // themes and languages, plus the mixed diagram at three times its size for a close look.
    void screenshots() {
        const QString dir = qEnvironmentVariable("ZELKORA_SHOTS_DIR");
        if (dir.isEmpty()) QSKIP("ZELKORA_SHOTS_DIR not set");
        QDir().mkpath(dir);
        forEachScreenshotCase([&](AppStore& store, const char* chain, bool dark, const char* locale) {
            QWidget window;
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(12, 12, 12, 12);
            layout->addWidget(new ChainDiagramPanel(store, &window));
            window.resize(900, QString(chain) == "mixed" ? 520 : 300);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.grab().save(
                QString("%1/diagram_%2_%3_%4.png").arg(dir, chain, dark ? "dark" : "light", locale)));
            if (!dark) {
                const AppState& s = store.state();
                const auto svg =
                    renderChainDiagramSvg(activeRows(s), activeSpecification(s), s.analysis, s.locale);
                QVERIFY(svg);
                QVERIFY(renderSvg(*svg, 3).save(QString("%1/diagram_%2_%3_x3.png").arg(dir, chain, locale)));
            }
        });
    }
};

QTEST_MAIN(TestChainDiagram)
#include "test_chain_diagram.moc"
