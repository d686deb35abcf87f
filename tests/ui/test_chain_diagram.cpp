// The chain diagram panel: empty state, zoom buttons and their limits, Ctrl+wheel, the fit to the
// measured box, and the texts.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "results_chain_fixtures.hpp"
#include "ui/charts/chain_diagram_panel.hpp"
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
int percent(QWidget* root) { return percentText(root).chopped(1).toInt(); }

// The diagram as shown, and whether the box that stands for it is shown instead.
ChainDiagramView* diagram(QWidget* panel) { return panel->findChild<ChainDiagramView*>(); }
bool showsEmptyBox(QWidget* panel) {
    return panel->findChild<QLabel*>(QStringLiteral("diagramEmptyBox"))->isVisibleTo(panel);
}

// The room the diagram is fitted into: inside the scroll area's frame, less the padding around the
// diagram.
QSize diagramBox(QWidget* panel) {
    auto* scroll = panel->findChild<QScrollArea*>();
    const QMargins padding = scroll->widget()->layout()->contentsMargins();
    return QSize(scroll->width() - 2 * scroll->frameWidth() - padding.left() - padding.right(),
                 scroll->height() - 2 * scroll->frameWidth() - padding.top() - padding.bottom());
}

// Whether the widget paints any dark ink (the diagram's lines and texts on its white card).
bool hasInk(QWidget* w) {
    const QImage image = w->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 96) return true;
    return false;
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
        panel.resize(600, 300);
        QVERIFY(showsEmptyBox(&panel));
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
        QVERIFY(!showsEmptyBox(&panel));
        QVERIFY(diagram(&panel)->isVisibleTo(&panel) && hasInk(diagram(&panel)));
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
        QCOMPARE(percentText(&panel), QString("85%"));
        sendWheel(viewport, 120, Qt::ControlModifier);
        QCOMPARE(percentText(&panel), QString("100%"));
        sendWheel(viewport, 0, Qt::ControlModifier);  // no delta: in
        QCOMPARE(percentText(&panel), QString("115%"));
        sendWheel(viewport, -120, Qt::NoModifier);  // plain wheel scrolls, no zoom
        QCOMPARE(percentText(&panel), QString("115%"));
    }

    void fitsTheMeasuredBox() {
        AppStore store;
        ChainDiagramPanel panel(store);
        panel.resize(700, 340);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QSize box = diagramBox(&panel);
        QVERIFY(!box.isEmpty());
        const QSizeF natural = diagram(&panel)->naturalSize();
        QCOMPARE(natural.width(), 520.0);
        const auto fitOf = [&](QSize room) {
            return std::min(room.width() / natural.width(), room.height() / natural.height());
        };
        const double fit = fitOf(box);
        QVERIFY(fit > DIAGRAM_MIN_FIT);
        const QSize fitted(int(std::lround(natural.width() * fit)), int(std::lround(natural.height() * fit)));
        QCOMPARE(diagram(&panel)->size(), fitted);
        // At 100 % the whole diagram is in view: no scroll bar.
        auto* scroll = panel.findChild<QScrollArea*>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // A change under 2 px keeps the measurement (and the diagram's size); 2 px or more replaces it.
        panel.resize(panel.width() + 1, panel.height() + 1);
        QCoreApplication::processEvents();
        QCOMPARE(diagram(&panel)->size(), fitted);
        panel.resize(panel.width() + 2, panel.height() + 40);
        QCoreApplication::processEvents();
        const double refit = fitOf(diagramBox(&panel));
        QVERIFY(refit != fit);
        QCOMPARE(diagram(&panel)->width(), int(std::lround(natural.width() * refit)));

        // Zoomed in, the diagram grows beyond the box and scrolls.
        for (int i = 0; i < 4; ++i) panel.zoomIn();
        QCOMPARE(diagram(&panel)->width(), int(std::lround(natural.width() * refit * 1.6)));

        // In a box too small for readable text at 100 %, the diagram keeps its texts at 9 px or
        // more and scrolls.
        panel.resetZoom();
        panel.resize(400, 220);
        QCoreApplication::processEvents();
        QVERIFY(fitOf(diagramBox(&panel)) < DIAGRAM_MIN_FIT);
        QCOMPARE(diagram(&panel)->width(), int(std::lround(natural.width() * DIAGRAM_MIN_FIT)));
        QVERIFY(8 * DIAGRAM_MIN_FIT >= 9);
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
        QVERIFY(fitButton && !fitButton->isEnabled());  // fitted
        QVERIFY(percent(&panel) < 100);
        const QSize box = diagramBox(&panel);
        QVERIFY(diagram(&panel)->width() <= box.width() + 1 && diagram(&panel)->height() <= box.height() + 1);
        panel.zoomIn();
        QVERIFY(fitButton->isEnabled());
        QVERIFY(diagram(&panel)->height() > box.height());
        QTest::mouseClick(fitButton, Qt::LeftButton);
        QVERIFY(!fitButton->isEnabled());
        QVERIFY(diagram(&panel)->height() <= box.height() + 1);

        rows.resize(DIAGRAM_MAX_ROWS + 1, linear(1.0, 0.1, 1));
        setRows(store, rows);
        QVERIFY(showsEmptyBox(&panel));
        bool said = false;
        for (auto* l : panel.findChildren<QLabel*>())
            said = said || (l->isVisible() && l->text().contains(QString::number(DIAGRAM_MAX_ROWS + 1)) &&
                            l->text().contains("rows"));
        QVERIFY(said);
    }

    void textsFollowTheLocale() {
        AppStore store;
        ChainDiagramPanel panel(store);
        panel.resize(600, 300);
        const QImage english = diagram(&panel)->grab().toImage();
        store.setLocale(LOCALE_ZH_CN);
        QVERIFY(button(&panel, "放大") && button(&panel, "缩小") && button(&panel, "重置缩放"));
        QCOMPARE(button(&panel, "放大")->toolTip(), QString("放大"));
        bool title = false;
        for (auto* l : panel.findChildren<QLabel*>()) title = title || l->text() == "尺寸链图示";
        QVERIFY(title);
        // The diagram is drawn again in Chinese.
        QVERIFY(diagram(&panel)->grab().toImage() != english);
    }
};

QTEST_MAIN(TestChainDiagram)
#include "test_chain_diagram.moc"
