// The main layout: panel sizes, dragging and snapping, flags and panels in step both ways, the help
// view, layout reset, the explorer list and the window title.
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include "chain_table_fixtures.hpp"
#include "core/persistence/window_placement.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/app_views.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/layout/activity_bar.hpp"
#include "ui/layout/chain_workspace.hpp"
#include "ui/layout/explorer_sidebar.hpp"
#include "ui/layout/layout_buttons.hpp"
#include "ui/layout/layout_icons.hpp"
#include "ui/layout/main_layout.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"

using namespace zelkora;
using namespace zelkora::test;

namespace {

// The opaque pixels of an icon and the colour of the last of them.
struct Ink {
    int pixels = 0;
    QRgb colour = 0;
};
Ink inkOf(const QPixmap& pm) {
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++ink.pixels;
                ink.colour = image.pixel(x, y) & RGB_MASK;
            }
    return ink;
}

QStringList logLines;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { logLines << text; }

// Drags a handle with the mouse by delta pixels along its group.
void drag(SplitPanelGroup* group, int handle, int delta) {
    SplitHandle* h = group->handle(handle);
    const QPoint start = h->rect().center();
    const QPoint end =
        group->orientation() == Qt::Horizontal ? start + QPoint(delta, 0) : start + QPoint(0, delta);
    QTest::mousePress(h, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(h->mapToGlobal(end)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h, &move);
    QTest::mouseRelease(h, Qt::LeftButton, Qt::NoModifier, end);
    settle();
}

double px(SplitPanelGroup* g, int index) {
    const QWidget* panel = g->panelWidget(index);  // null while a closed panel is still to be made
    return panel && panel->isVisible() ? panel->width() : 0;
}

// The panels' shares of their group in percent, from the pixels they are shown at along it.
std::vector<double> shares(SplitPanelGroup* g) {
    std::vector<double> out;
    double total = 0;
    for (int i = 0; i < g->panelCount(); ++i) {
        const QWidget* panel = g->panelWidget(i);
        const int length = !panel ? 0 : g->orientation() == Qt::Horizontal ? panel->width() : panel->height();
        total += out.emplace_back(panel && panel->isVisible() ? length : 0);
    }
    for (double& share : out) share *= 100 / total;
    return out;
}

// A button of the layout strip by its name, shown or not.
QToolButton* layoutButton(QWidget* window, const QString& name) {
    for (auto* b : window->findChildren<QToolButton*>(QStringLiteral("LayoutButton")))
        if (b->accessibleName() == name) return b;
    return nullptr;
}

QAction* menuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text().section(u'\t', 0, 0) == text) return a;
        if (a->menu())
            if (QAction* inner = menuAction(a->menu(), text)) return inner;
    }
    return nullptr;
}

}  // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // Each state in its colour, the shown pane filled, and sharp at the screen's density.
    void layoutIconDrawsEachStateAtTheDensityShown() {
        const QColor normal(Qt::red), active(Qt::blue);
        const QIcon icon = layoutIcon(LayoutIcon::Sidebar, normal, active);
        for (const qreal dpr : {1.0, 2.0}) {
            const QPixmap off = icon.pixmap(QSize(16, 16), dpr, QIcon::Normal, QIcon::Off);
            QCOMPARE(off.size(), QSize(16, 16) * dpr);
            QCOMPARE(off.devicePixelRatio(), dpr);
            const Ink offInk = inkOf(off);
            const Ink hoverInk = inkOf(icon.pixmap(QSize(16, 16), dpr, QIcon::Active, QIcon::Off));
            const Ink onInk = inkOf(icon.pixmap(QSize(16, 16), dpr, QIcon::Normal, QIcon::On));
            QVERIFY(offInk.pixels > 0);
            QCOMPARE(offInk.colour, normal.rgb() & RGB_MASK);
            QCOMPARE(hoverInk.colour, active.rgb() & RGB_MASK);
            QCOMPARE(onInk.colour, active.rgb() & RGB_MASK);
            QVERIFY(onInk.pixels > offInk.pixels + 10 * dpr * dpr);
        }
    }

    void defaultSizes() {
        WindowFixture f;
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        // 1280 − 48 (activity bar) − 2 handles = 1230 px shared 22 / 58 / 20.
        QVERIFY(qAbs(px(g, MainLayout::EXPLORER) - 0.22 * 1230) <= 1.5);
        QVERIFY(qAbs(px(g, MainLayout::PREVIEW) - 0.20 * 1230) <= 1.5);
        auto* v = f.window->findChild<SplitPanelGroup*>("ChainWorkspaceSplit");
        QVERIFY(qAbs(shares(v)[0] - 45) < 0.2);
        QCOMPARE(f.window->objectName(), QString("main"));
    }

    // A first start in a window narrower than 1024 px begins with the explorer collapsed, which
    // is remembered as usual; the Explorer button opens it at its minimum. A remembered layout
    // keeps its explorer in a small window, with the panels' minimums.
    void narrowFirstStartCollapsesTheExplorer() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        {
            WindowFixture f(kv, QSize(800, 600));
            auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
            QCOMPARE(px(g, MainLayout::EXPLORER), 0.0);
            QVERIFY(!f.store->state().sidebarVisible && f.store->state().previewOpen);
            QVERIFY(px(g, MainLayout::PREVIEW) >= 219);
            QVERIFY(!layoutButton(f.window.get(), "Toggle Left Sidebar")->isChecked());
        }
        {
            WindowFixture f(kv, QSize(800, 600));
            QVERIFY(!f.store->state().sidebarVisible);
            // A closed explorer is not made until it is opened; then Tab reaches it before the table.
            QVERIFY(!f.window->findChild<ExplorerSidebar*>());
            QTest::mouseClick(findByName<QToolButton>(f.window.get(), "Tolerance Chains"), Qt::LeftButton);
            settle();
            QVERIFY(f.store->state().sidebarVisible);
            auto* explorer = f.window->findChild<ExplorerSidebar*>();
            auto* workspace = f.window->findChild<ChainWorkspace*>();
            QVERIFY(explorer && explorer->isVisible());
            int step = 0, explorerAt = -1, workspaceAt = -1;
            for (QWidget* w = f.window->nextInFocusChain(); w != f.window.get();
                 w = w->nextInFocusChain(), ++step) {
                if (w->focusPolicy() == Qt::NoFocus || !w->isVisible()) continue;
                if (explorerAt < 0 && explorer->isAncestorOf(w)) explorerAt = step;
                if (workspaceAt < 0 && workspace->isAncestorOf(w)) workspaceAt = step;
            }
            QVERIFY(explorerAt >= 0 && workspaceAt >= 0);
            QVERIFY(explorerAt < workspaceAt);
        }
        WindowFixture f(kv, QSize(800, 600));
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        QVERIFY(px(g, MainLayout::EXPLORER) >= 199);
        QVERIFY(px(g, MainLayout::PREVIEW) >= 219);
        QVERIFY(f.store->state().sidebarVisible && f.store->state().previewOpen);
    }

    // At the first size, a fresh start shows five rows whole with their Nominal and Tolerance
    // fields in view, without a sideways scroll, in both languages (the Chinese labels are wider).
    void firstWindowShowsFiveRowsWithNominalAndTolerance_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en-US") << "en-US";
        QTest::newRow("zh-CN") << "zh-CN";
    }

    void firstWindowShowsFiveRowsWithNominalAndTolerance() {
        QFETCH(QString, locale);
        const std::string loc = locale.toStdString();
        AppStore store;
        store.setLocale(loc);
        std::vector<ChainRow> rows;
        for (int i = 0; i < 8; ++i) rows.push_back(table_test::linearRow("r" + std::to_string(i), i + 1));
        rows.push_back(table_test::fitRow("fit", 9));
        table_test::load(store, rows);
        FakeHostServices host;
        MainWindow window(store, host, makeAppViews(store, host));
        window.resize(INITIAL_WINDOW_WIDTH, INITIAL_WINDOW_HEIGHT);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        auto* pane = window.findChild<ChainTablePane*>();
        QVERIFY(pane);
        QWidget* view = pane->findChild<QScrollArea*>("chainTableScroll")->viewport();
        QCOMPARE(pane->findChild<QScrollArea*>("chainTableScroll")->horizontalScrollBar()->value(), 0);
        const auto placed = [view](QWidget* w) { return QRect(w->mapTo(view, QPoint(0, 0)), w->size()); };
        for (int i = 0; i < 5; ++i) {
            ChainRowEditor* row = pane->table()->editorAt(i);
            QVERIFY(row);
            const QRect r = placed(row);
            QVERIFY2(r.top() >= 0 && r.bottom() <= view->height() - 1,
                     qPrintable(QString("row %1 at %2..%3 of %4")
                                    .arg(i)
                                    .arg(r.top())
                                    .arg(r.bottom())
                                    .arg(view->height())));
            for (const char* key : {"chain.nominalDimension", "chain.dimensionTolerance"}) {
                auto* field = table_test::named(row, catalogueText(loc, key));
                QVERIFY2(field && field->isVisible(), key);
                QVERIFY2(view->rect().contains(placed(field)),
                         qPrintable(QString("%1 of row %2 ends at x %3 of %4")
                                        .arg(key)
                                        .arg(i)
                                        .arg(placed(field).right())
                                        .arg(view->width())));
            }
        }
    }

    void dragExplorer_data() {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("visible");
        QTest::newRow("past halfway snaps shut") << -180 << 0 << false;             // 271 → 91 px
        QTest::newRow("between half and min snaps to min") << -120 << 200 << true;  // 271 → 151 px
        QTest::newRow("wider") << 100 << 371 << true;
    }
    void dragExplorer() {
        QFETCH(int, delta);
        QFETCH(int, width);
        QFETCH(bool, visible);
        WindowFixture f;
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        drag(g, 0, delta);
        QVERIFY2(qAbs(px(g, MainLayout::EXPLORER) - width) <= 1.5, qPrintable(QString::number(px(g, 0))));
        QCOMPARE(f.store->state().sidebarVisible, visible);
        QCOMPARE(layoutButton(f.window.get(), "Toggle Left Sidebar")->isChecked(), visible);
    }

    void dragExplorerOpenAgain() {
        WindowFixture f;
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        drag(g, 0, -250);
        QVERIFY(!f.store->state().sidebarVisible);
        drag(g, 0, 60);  // under halfway (100 px): stays shut
        QCOMPARE(px(g, MainLayout::EXPLORER), 0.0);
        QVERIFY(!f.store->state().sidebarVisible);
        drag(g, 0, 130);  // past halfway: opens at its minimum
        QVERIFY(qAbs(px(g, MainLayout::EXPLORER) - 200) <= 1.5);
        QVERIFY(f.store->state().sidebarVisible);
    }

    void dragResultsShutLeavesStrip() {
        WindowFixture f;
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        drag(g, 1, 200);  // 246 → 46 px, under halfway to the 32 px strip
        QCOMPARE(px(g, MainLayout::PREVIEW), 32.0);
        QVERIFY(!f.store->state().previewOpen);
        f.store->setPreviewOpen(true);  // as the strip's expand button does
        settle();
        QVERIFY(px(g, MainLayout::PREVIEW) >= 219);
        QVERIFY(f.store->state().previewOpen);
    }

    void toggleSidebarTwiceRestoresWidth() {
        WindowFixture f;
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        drag(g, 0, 80);
        const double before = px(g, MainLayout::EXPLORER);
        QAction* toggle = menuAction(f.window->findChild<QMenu*>("viewMenu"), "Toggle Sidebar");
        QVERIFY(toggle);
        toggle->trigger();
        settle();
        QCOMPARE(px(g, MainLayout::EXPLORER), 0.0);
        QVERIFY(!f.store->state().sidebarVisible);
        toggle->trigger();
        settle();
        QCOMPARE(px(g, MainLayout::EXPLORER), before);
        QVERIFY(f.store->state().sidebarVisible);
    }

    void helpViewAndBackThroughExplorerButton() {
        WindowFixture f;
        auto* layout = f.window->findChild<MainLayout*>();
        auto* g = layout->findChild<SplitPanelGroup*>("MainSplit");
        f.store->setSidebarVisible(false);
        settle();
        f.store->setActiveHelpTopic("user-guide");
        settle();
        QCOMPARE(px(g, MainLayout::EXPLORER), 0.0);
        QCOMPARE(px(g, MainLayout::PREVIEW), 0.0);  // no strip in the help view
        QVERIFY(!g->handle(0)->isVisible() && !g->handle(1)->isVisible());
        QVERIFY(layoutButton(f.window.get(), "Reset Layout")->isVisible());
        QVERIFY(!layoutButton(f.window.get(), "Toggle Left Sidebar")->isVisible());
        // Flags toggled while help is shown leave the panels shut.
        f.store->togglePreview();
        settle();
        QCOMPARE(px(g, MainLayout::PREVIEW), 0.0);
        f.store->togglePreview();

        QTest::mouseClick(findByName<QToolButton>(f.window.get(), "Tolerance Chains"), Qt::LeftButton);
        settle();
        QCOMPARE(f.store->state().activeView, std::string(VIEW_EXPLORER));
        QVERIFY(f.store->state().previewOpen && f.store->state().sidebarVisible);
        QVERIFY(px(g, MainLayout::PREVIEW) >= 219);
        QVERIFY(px(g, MainLayout::EXPLORER) >= 199);
        QVERIFY(g->handle(0)->isVisible());
    }

    void explorerButtonHidesAndShowsSidebar() {
        WindowFixture f;
        auto* button = findByName<QToolButton>(f.window.get(), "Tolerance Chains");
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        QVERIFY(!f.store->state().sidebarVisible);
        QCOMPARE(f.store->state().activeView, std::string(VIEW_EXPLORER));
        QCOMPARE(px(f.window->findChild<SplitPanelGroup*>("MainSplit"), MainLayout::EXPLORER), 0.0);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        QVERIFY(f.store->state().sidebarVisible);
    }

    void resetLayoutFromHelp() {
        WindowFixture f;
        auto* layout = f.window->findChild<MainLayout*>();
        drag(layout->findChild<SplitPanelGroup*>("MainSplit"), 0, 150);
        drag(layout->findChild<SplitPanelGroup*>("ChainWorkspaceSplit"), 0, 100);
        f.store->setActiveHelpTopic("user-guide");
        settle();
        QTest::mouseClick(findByName<QToolButton>(f.window.get(), "Reset Layout"), Qt::LeftButton);
        settle();
        QCOMPARE(f.store->state().activeView, std::string(VIEW_EXPLORER));
        // Within a pixel of the default shares.
        const auto h = shares(layout->findChild<SplitPanelGroup*>("MainSplit"));
        QVERIFY(qAbs(h[0] - 22) < 0.2 && qAbs(h[1] - 58) < 0.2 && qAbs(h[2] - 20) < 0.2);
        const auto v = shares(layout->findChild<SplitPanelGroup*>("ChainWorkspaceSplit"));
        QVERIFY(qAbs(v[0] - 45) < 0.2 && qAbs(v[1] - 55) < 0.2);
        QVERIFY(f.store->state().sidebarVisible && f.store->state().previewOpen &&
                f.store->state().bottomPanelOpen);
    }

    void diagramPanelAndFlag() {
        WindowFixture f;
        auto* v = f.window->findChild<SplitPanelGroup*>("ChainWorkspaceSplit");
        drag(v, 0, 2000);
        QCOMPARE(px(v, ChainWorkspace::DIAGRAM), 0.0);
        QVERIFY(!f.store->state().bottomPanelOpen);
        QVERIFY(!layoutButton(f.window.get(), "Toggle Bottom Panel")->isChecked());
        QTest::mouseClick(findByName<QToolButton>(f.window.get(), "Toggle Bottom Panel"), Qt::LeftButton);
        settle();
        QVERIFY(f.store->state().bottomPanelOpen);
        QVERIFY(v->panelWidget(ChainWorkspace::DIAGRAM)->height() >= 180);
    }

    // The toolbar strip stands above the split, so the table's area and the diagram share the
    // split's height 45 / 55.
    void tableAndDiagramShareTheSplit() {
        AppStore store;
        FakeHostServices host;
        MainWindow window(store, host, makeAppViews(store, host));
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        SplitPanelGroup* split = window.findChild<SplitPanelGroup*>("ChainWorkspaceSplit");
        QPushButton* add = nullptr;
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == "Add Dimension Row") add = b;
        QVERIFY(add && add->isVisible());
        QVERIFY(!split->isAncestorOf(add));
        QVERIFY(add->mapTo(&window, QPoint(0, add->height())).y() <= split->mapTo(&window, QPoint(0, 0)).y());
        auto* tableArea = split->panelWidget(ChainWorkspace::CHAIN_INPUT)->findChild<QScrollArea*>();
        QVERIFY(tableArea);
        const double diagram = split->panelWidget(ChainWorkspace::DIAGRAM)->height();
        const double share = tableArea->height() / (tableArea->height() + diagram);
        QVERIFY2(qAbs(share - 0.45) < 0.01, qPrintable(QString::number(share)));
    }

    // The window comes back where it was closed; a damaged entry leaves the first-start size.
    void windowPlacementIsRemembered() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        kv->set(WINDOW_PLACEMENT_KEY, R"({"x":40,"y":30,"width":760,"height":590,"maximized":false})");
        {
            AppStore store;
            FakeHostServices host;
            MainWindow window(store, host, plainViews());
            window.rememberPlacementIn(kv);
            QCOMPARE(window.geometry(), QRect(40, 30, 760, 590));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(20, 10, 780, 620);
            settle();
            window.close();
        }
        QCOMPARE(parseWindowPlacement(kv->get(WINDOW_PLACEMENT_KEY).value_or("")),
                 std::optional<WindowPlacement>(WindowPlacement{20, 10, 780, 620, false}));

        kv->set(WINDOW_PLACEMENT_KEY, "{broken");
        AppStore store;
        FakeHostServices host;
        MainWindow window(store, host, plainViews());
        window.rememberPlacementIn(kv);
        QCOMPARE(window.size(), QSize(800, 600));
        // Too small a stored size is raised to the window's minimum.
        kv->set(WINDOW_PLACEMENT_KEY, R"({"x":0,"y":0,"width":100,"height":100})");
        window.rememberPlacementIn(kv);
        QCOMPARE(window.size(), QSize(MIN_WINDOW_WIDTH, MIN_WINDOW_HEIGHT));
    }

    void restoredFlagsStartCollapsed() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        {
            AppStore earlier(kv);
            earlier.setSidebarVisible(false);
            earlier.setPreviewOpen(false);
            earlier.setBottomPanelOpen(false);
        }
        WindowFixture f(kv);
        auto* g = f.window->findChild<SplitPanelGroup*>("MainSplit");
        QCOMPARE(px(g, MainLayout::EXPLORER), 0.0);
        QCOMPARE(px(g, MainLayout::PREVIEW), 32.0);
        QCOMPARE(px(f.window->findChild<SplitPanelGroup*>("ChainWorkspaceSplit"), ChainWorkspace::DIAGRAM),
                 0.0);
        QVERIFY(!f.store->state().sidebarVisible && !f.store->state().previewOpen);
    }

    void explorerListAndDeleteButtons() {
        WindowFixture f;
        QWidget* w = f.window.get();
        QCOMPARE(findByName<QToolButton>(w, "Delete Chain"), nullptr);
        QTest::mouseClick(findByName<QPushButton>(w, "Add Tolerance Chain"), Qt::LeftButton);
        settle();
        QCOMPARE(f.store->state().project.chains.size(), size_t(2));
        QCOMPARE(f.store->state().activeChainId, f.store->state().project.chains[1]->id);
        QVERIFY(findByName<QToolButton>(w, "Delete Chain", 0) &&
                findByName<QToolButton>(w, "Delete Chain", 1));
        // Selecting the first chain through its line.
        auto* sidebar = f.window->findChild<ExplorerSidebar*>();
        // The chains' lines, made again on a change.
        const auto lines = [sidebar] { return sidebar->findChildren<ChainLine*>("ChainLine"); };
        QCOMPARE(lines().size(), 2);
        QTest::mouseClick(lines()[0]->button, Qt::LeftButton);
        settle();
        QCOMPARE(f.store->state().activeChainId, f.store->state().project.chains[0]->id);
        QCOMPARE(lines()[0]->button->property("active").toBool(), true);
        // Deleting the second chain from its own button leaves one chain and no delete button.
        QTest::mouseClick(findByName<QToolButton>(w, "Delete Chain", 1), Qt::LeftButton);
        settle();
        QCOMPARE(f.store->state().project.chains.size(), size_t(1));
        QCOMPARE(findByName<QToolButton>(w, "Delete Chain"), nullptr);
    }

    void menuItemsAndTexts() {
        WindowFixture f;
        QStringList texts;
        for (QAction* a : f.window->findChild<QMenu*>("fileMenu")->actions())
            texts << (a->isSeparator() ? "----" : a->text());
        QCOMPARE(texts, (QStringList{"New Tolerance Chain", "----", "Open…\tCtrl+O", "Open Recent", "----",
                                     "Save\tCtrl+S", "Save As…\tCtrl+Shift+S", "----", "Print Project Report",
                                     "----", "Quit\tCtrl+Q"}));
        // Edit stands between File and View.
        QStringList titles;
        for (QAction* a : f.window->menu()->actions()) titles << a->text();
        QCOMPARE(titles.mid(0, 3), (QStringList{"File", "Edit", "View"}));
        // No dialog host in this window: no About, only the user guide.
        QStringList help;
        for (QAction* a : f.window->findChild<QMenu*>("helpMenu")->actions()) help << a->text();
        QCOMPARE(help, QStringList{"User Guide\tF1"});
        menuAction(f.window->findChild<QMenu*>("viewMenu"), "Chinese")->trigger();
        settle();
        QCOMPARE(f.window->findChild<QMenu*>("fileMenu")->title(), QString("文件"));
        QCOMPARE(menuAction(f.window->findChild<QMenu*>("fileMenu"), "另存为…") != nullptr, true);
        QVERIFY(findByName<QPushButton>(f.window.get(), "添加尺寸链"));
    }

    // The shortcut column ("Ctrl+S") is drawn in the muted colour, not in the items' text colour.
    void menuShortcutsAreMuted() {
        installInterfaceFont();
        applyTheme(*qApp, currentPalette());
        {
            WindowFixture f;
            QMenu* menu = f.window->findChild<QMenu*>("fileMenu");
            menu->popup(f.window->mapToGlobal(QPoint(10, 30)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QAction* save = menuAction(menu, "Save");
            QVERIFY(save);
            const QImage image = menu->grab().toImage();
            const QRect item = menu->actionGeometry(save);
            // Right part of the item, where the shortcut stands; the darkest pixel is its text.
            int darkest = 255;
            for (int y = item.top(); y <= item.bottom(); ++y)
                for (int x = item.right() - 80; x < item.right() - 16; ++x)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            const int muted = qGray(currentPalette().mutedForeground.rgb());
            QVERIFY2(darkest < 200 && darkest >= muted - 24,
                     qPrintable(QString("darkest %1, muted %2").arg(darkest).arg(muted)));
            menu->hide();
        }
        qApp->setStyleSheet(QString());
    }

    void windowTitleFollowsLocale() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        {
            AppStore earlier(kv);
            earlier.setLocale(LOCALE_ZH_CN);
        }
        WindowFixture f(kv);
        QCOMPARE(f.window->windowTitle(), QString("泽柯拉"));
        QCOMPARE(f.host.titles.value(0), QString("泽柯拉"));
        menuAction(f.window->findChild<QMenu*>("viewMenu"), "English")->trigger();
        settle();
        QCOMPARE(f.host.titles.last(), QString("Zelkora Calculator"));
        QCOMPARE(f.window->windowTitle(), QString("Zelkora Calculator"));

        // A failing host only logs; the window's own title is still set.
        f.host.titleFails = true;
        logLines.clear();
        auto previous = qInstallMessageHandler(collect);
        f.store->setLocale(LOCALE_ZH_CN);
        settle();
        qInstallMessageHandler(previous);
        QCOMPARE(f.window->windowTitle(), QString("泽柯拉"));
        QVERIFY(logLines.filter(QRegularExpression("^Failed to sync desktop window title: ")).size() == 1);
    }

    void languageMenuMarksTheLanguageShown() {
        WindowFixture f;
        const auto checked = [&f] {
            QStringList names;
            for (QAction* a : f.window->findChild<QMenu*>("languageMenu")->actions())
                if (a->isChecked()) names << a->text();
            return names;
        };
        QCOMPARE(checked(), QStringList{"English"});
        f.store->setLocale(LOCALE_ZH_CN);
        settle();
        QCOMPARE(checked(), QStringList{"中文"});
    }

    void firstStartTitle() {
        WindowFixture f;
        QCOMPARE(f.host.titles, QStringList{"Zelkora Calculator"});
    }

    void collapsedPanelOpensOnlyPastHalfway() {
        // Plain numbers: a 200 px minimum in a 1000 px group, collapsed at 0.
        PanelLimits l{20, 90, 0, true};
        QCOMPARE(constrainPanelSize(9.9, l), 0.0);
        QCOMPARE(constrainPanelSize(10.1, l), 20.0);
        QCOMPARE(constrainPanelSize(95, l), 90.0);
        PanelLimits fixed{10, 100, 0, false};
        QCOMPARE(constrainPanelSize(2, fixed), 10.0);
        // Pushing a panel past its neighbour's minimum takes the rest from the next one over; that one
        // falls under halfway to its strip and snaps to it, and the dragged panel takes the extra.
        std::vector<PanelLimits> limits{{20, 90, 0, true}, {10, 100, 0, false}, {22, 45, 3, true}};
        auto moved = moveHandle({22, 58, 20}, limits, 0, 60);
        QVERIFY(qAbs(moved[0] - 87) < 1e-9 && qAbs(moved[1] - 10) < 1e-9 && qAbs(moved[2] - 3) < 1e-9);
        // A move that would push the dragged panel over its maximum is refused as a whole.
        moved = moveHandle({22, 58, 20}, limits, 0, 75);
        QVERIFY(qAbs(moved[0] + moved[1] + moved[2] - 100) < 1e-9);
        QVERIFY(moved[0] <= 90 + 1e-9);
    }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
