// The chain table at length and in tight places: editors only for the rows in view, a refused
// tolerance text giving way to the row, the view kept still by a delete, long drawn tolerances
// readable, the Cp header's tooltip and part fields wide enough for their codes.
#include <QApplication>
#include <QHelpEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>

#include "chain_table_fixtures.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/drawn_tolerance.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"
#include "ui/workspace/text_cell.hpp"
#include "ui/workspace/tolerance_field.hpp"

using namespace zelkora;
using namespace zelkora::table_test;

class TestChainTableView : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    std::unique_ptr<QWidget> window;
    ChainTablePane* pane = nullptr;

    ChainTable* table() const { return pane->table(); }
    ChainRowEditor* row(int i) const { return table()->editorAt(i); }

private slots:
    void init() {
        store = std::make_unique<AppStore>();
        window = std::make_unique<QWidget>();
        window->resize(1200, 700);
        pane = new ChainTablePane(*store, window.get());
        pane->setGeometry(0, 0, 1200, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        window.reset();
        store.reset();
    }

    // A long chain: editors exist for the rows in view only, and they follow the view. An editor
    // that comes back into view for another row shows that row, never a text left in it.
    void aLongChainHasEditorsOnlyForTheRowsInView() {
        std::vector<ChainRow> rows;
        for (int i = 0; i < 5000; ++i) {
            rows.push_back(i % 3 == 2 ? fitRow("r" + std::to_string(i), i + 1)
                                      : linearRow("r" + std::to_string(i), i + 1, double(i)));
            // Editors coming back for rows of the other order swap their lines as they are reused.
            if (i % 6 == 5) rows.back().shaftHoleOrder = ShaftHoleOrder::ShaftFirst;
        }
        load(*store, rows);
        QApplication::processEvents();
        const auto visibleEditors = [&] {
            int n = 0;
            for (auto* e : table()->findChildren<ChainRowEditor*>())
                if (e->isVisible()) ++n;
            return n;
        };
        QVERIFY2(visibleEditors() < 40, qPrintable(QString::number(visibleEditors())));
        QCOMPARE(table()->height(), table()->rowTop(4999) + 32);

        // A refused tolerance text in row 0 does not follow its editor to another row.
        auto* tolerance = named<ToleranceField>(row(0), "Dimension tolerance ±");
        tolerance->setFocus();
        tolerance->selectAll();
        typeInto(tolerance, "0.1 mm");
        named(row(1), "Nominal dimension")->setFocus();
        QCOMPARE(tolerance->text(), QString("0.1 mm"));

        QScrollBar* bar = pane->findChild<QScrollArea*>("chainTableScroll")->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        QVERIFY(!row(0));
        QVERIFY(visibleEditors() < 40);
        ChainRowEditor* last = row(4999);
        QVERIFY(last);
        auto* nominal = named<NumericField>(last, "Nominal dimension");
        QCOMPARE(nominal->text(), QString("4999"));
        for (int i = 4960; i < 5000; ++i)
            if (ChainRowEditor* e = row(i); e && e->itemType() == ItemType::Linear)
                QCOMPARE(named<QLineEdit>(e, "Dimension tolerance ±")->text(), QString("0.1"));
        nominal->selectAll();
        typeInto(nominal, "12.5");
        QCOMPARE(activeRows(store->state())[4999].nominalDim, std::optional<double>(12.5));

        // Tab from the last row in view goes on to the next row, which the view follows.
        bar->setValue(0);
        QApplication::processEvents();
        QWidget* viewport = pane->findChild<QScrollArea*>("chainTableScroll")->viewport();
        int lastInView = 0;
        while (row(lastInView + 1) &&
               row(lastInView + 1)->mapTo(viewport, QPoint(0, 64)).y() < viewport->height())
            ++lastInView;
        QWidget* del = named(row(lastInView), "Delete row");
        del->setFocus();
        QTest::keyClick(del, Qt::Key_Tab);
        QApplication::processEvents();
        QVERIFY(row(lastInView + 1));
        QCOMPARE(QApplication::focusWidget(), handleOf(row(lastInView + 1)));
        const QPoint bottom = row(lastInView + 1)->mapTo(viewport, QPoint(0, row(lastInView + 1)->height()));
        QVERIFY(bottom.y() <= viewport->height());
        QVERIFY(row(lastInView + 3));  // the rows beyond it came with the view

        // Reordering by keyboard far down the list keeps the moved row in view.
        QWidget* handle = handleOf(row(lastInView + 1));
        QTest::mouseClick(handle, Qt::LeftButton);
        // Keys go where the focus is, with time for the sliding rows between them.
        const auto key = [](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QTest::qWait(20);
        };
        key(Qt::Key_Space);
        QVERIFY(table()->isDragging());
        for (int i = 0; i < 60; ++i) key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), handle);
        key(Qt::Key_Return);
        QVERIFY(!table()->isDragging());
        QCOMPARE(activeRows(store->state())[lastInView + 61].id, "r" + std::to_string(lastInView + 1));
        QVERIFY(bar->value() > 0);
    }

    // A refused tolerance text stays while the user may correct it, and gives way to the row's
    // value once the row changes elsewhere: another value, an opened file, an undone step.
    void aRefusedToleranceTextGivesWayToTheRow() {
        const auto refuse = [&] {
            auto* t = named<ToleranceField>(row(0), "Dimension tolerance ±");
            t->setFocus();
            t->selectAll();
            typeInto(t, "0.1 mm");
            named(row(0), "Nominal dimension")->setFocus();
            QCOMPARE(t->text(), QString("0.1 mm"));
            QVERIFY(t->error() != ToleranceTextError::None);
        };
        const auto showsTheRow = [&](const QString& text) {
            auto* t = named<ToleranceField>(row(0), "Dimension tolerance ±");
            return t->text() == text && t->error() == ToleranceTextError::None &&
                   !t->toolTip().contains("Not a tolerance");
        };
        ChainRow drawn = linearRow("a", 1, 8.0);
        load(*store, {drawn, linearRow("b", 2)});
        refuse();
        store->updateChainRow("a", ChainRowPatch{.partCode = std::string("elsewhere")});
        QVERIFY(showsTheRow("0.1"));

        refuse();
        load(*store, {drawn, linearRow("b", 2)});  // the same file opened again
        QVERIFY(showsTheRow("0.1"));

        store->updateChainRow("b", ChainRowPatch{.dimTolerance = OptNum{0.3}});
        refuse();
        store->undo();
        QVERIFY(showsTheRow("0.1"));
    }

    // Deleting a row leaves the view where it was, sideways and down, and the focus on the same
    // control of the row that takes its place.
    void deletingARowKeepsTheViewStill() {
        std::vector<ChainRow> rows;
        for (int i = 0; i < 60; ++i) rows.push_back(linearRow("r" + std::to_string(i), i + 1));
        load(*store, rows);
        pane->setGeometry(0, 0, 420, 400);
        QApplication::processEvents();
        QScrollBar* across = pane->findChild<QScrollArea*>("chainTableScroll")->horizontalScrollBar();
        QScrollBar* down = pane->findChild<QScrollArea*>("chainTableScroll")->verticalScrollBar();
        across->setValue(across->maximum());
        down->setValue(600);
        QApplication::processEvents();
        const int x = across->value();
        const int y = down->value();
        QVERIFY(x > 0);
        int index = 0;
        while (!row(index) || !row(index)->isVisible() ||
               row(index)
                       ->mapTo(pane->findChild<QScrollArea*>("chainTableScroll")->viewport(), QPoint(0, 0))
                       .y() < 0)
            ++index;
        auto* del = named<QAbstractButton>(row(index), "Delete row");
        del->setFocus();
        QTest::mouseClick(del, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(int(activeRows(store->state()).size()), 59);
        QCOMPARE(across->value(), x);
        QCOMPARE(down->value(), y);
        QCOMPARE(row(index)->rowId(), "r" + std::to_string(index + 1));
        QCOMPARE(QApplication::focusWidget(), named(row(index), "Delete row"));
    }

    // Drawn tolerances too long for their field are drawn compact: the ink stays inside the field,
    // and the full text is in the tooltip.
    void longDrawnTolerancesStayReadable() {
        ChainRow r = fitRow("a", 1);
        r.holeNominal = 250.0;
        r.shaftNominal = 250.0;
        load(*store, {r});
        pane->setGeometry(0, 0, 760, 400);  // the table's width in a 1280 × 800 window
        QApplication::processEvents();
        for (const char* text : {"g6", "+0.1234/-0.0567", "zc11"}) {
            auto* shaft = named<ToleranceField>(row(0), "Shaft tolerance ±");
            shaft->setFocus();
            shaft->selectAll();
            typeInto(shaft, text);
            named(row(0), "Hole Cp")->setFocus();
            QApplication::processEvents();
            QVERIFY2(shaft->error() == ToleranceTextError::None, text);
            const QString full =
                QString::fromStdString(formatDrawnDeviations(*activeRows(store->state())[0].shaftDrawn));
            QVERIFY(shaft->toolTip().startsWith(full));
            // The rightmost ink of the field's picture lies inside its text area, clear of its edge.
            const QImage picture = shaft->grab().toImage();
            const QRgb background = picture.pixel(picture.width() - 3, picture.height() / 2);
            const auto ink = [&](QRgb c) {
                return std::abs(qGray(c) - qGray(background)) > 60 ||
                       std::abs(qAlpha(c) - qAlpha(background)) > 100;
            };
            int right = 0;
            for (int x = 2; x < picture.width() - 2; ++x)
                for (int y = 3; y < picture.height() - 3; ++y)
                    if (ink(picture.pixel(x, y))) right = x;
            QVERIFY(right > 0);
            QVERIFY2(right < picture.width() - 6,
                     qPrintable(full + QString(" ink to %1 of %2").arg(right).arg(picture.width())));
        }
    }

    void theCpHeaderExplainsItselfAndFitPartsHoldTenCharacters() {
        load(*store, {fitRow("a", 1)});
        const ChainTableColumns c = table()->columns();
        const QPoint at(c.left(ChainColumn::Cp) + 10, CHAIN_HEADER_HEIGHT / 2);
        QHelpEvent help(QEvent::ToolTip, at, table()->mapToGlobal(at));
        QApplication::sendEvent(table(), &help);
        QTRY_COMPARE(QToolTip::text(), QString::fromStdString(translate("en-US", "chain.tableCpTooltip")));

        // At the table's width in a 1280 × 800 window the code shows whole; in a compacted table
        // it shows its start, ends in "…" and says itself whole in the tooltip.
        pane->setGeometry(0, 0, 760, 400);
        QApplication::processEvents();
        auto* part = named<TextCell>(row(0), "Hole part");
        QVERIFY(part);
        part->setText("ABCDE-1234");
        // With the cursor at the end, a text wider than the field scrolls its start out of view.
        part->setCursorPosition(part->text().size());
        const int start = part->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() -
                          part->fontMetrics().horizontalAdvance(part->text());
        QVERIFY2(start >= 2, qPrintable(QString("text starts at %1").arg(start)));
        QVERIFY(!part->isElided());
        pane->setGeometry(0, 0, 520, 400);
        QApplication::processEvents();
        QVERIFY(part->isElided());
        QVERIFY(part->width() >= part->fontMetrics().horizontalAdvance(QStringLiteral("AB\u2026")));
        QHelpEvent partHelp(QEvent::ToolTip, QPoint(4, 4), part->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(part, &partHelp);
        QTRY_COMPARE(QToolTip::text(), QString("ABCDE-1234"));
    }
};

QTEST_MAIN(TestChainTableView)
#include "test_chain_table_view.moc"
