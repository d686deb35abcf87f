// The chain table: fields, type switch, swap, labels, direction, alignment, delete, add, reorder
// by pointer and keyboard, Tab order.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QtTest>

#include "chain_table_fixtures.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/chain_factory.hpp"
#include "core/persistence/project_file.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/workspace/alignment_menu.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"
#include "ui/workspace/chain_toolbar.hpp"
#include "ui/workspace/row_type_switch.hpp"
#include "ui/workspace/text_cell.hpp"
#include "ui/workspace/tolerance_field.hpp"

using namespace zelkora;
using namespace zelkora::table_test;

namespace {

// Builds the mouse event directly and sends it at once, so a test can place press, move and
// release at chosen points. The changing button always reads as the left one, while `buttons`
// gives the buttons held during the event: a move with `Qt::LeftButton` held reads as a drag, and
// a release with `Qt::NoButton` reads as the button let go.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The next widget that Tab gives the focus to.
QWidget* nextTab(QWidget* w) {
    // Walks the focus chain from the widget after `w` and stops when it wraps back to `w` or the
    // chain ends, which yields nullptr. A widget counts only if its policy includes Tab focus and
    // it is visible and enabled, so hidden fields and disabled buttons are skipped as Tab would
    // skip them.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible() && n->isEnabled()) return n;
    return nullptr;
}

// Row ids in the store's order of active rows, so a reorder or delete can be compared as one
// vector.
std::vector<std::string> rowIds(const AppStore& s) {
    std::vector<std::string> ids;
    for (const auto& r : activeRows(s.state())) ids.push_back(r.id);
    return ids;
}

// Row numbers in store order; a row without a number gives -1, so a missing number never equals a
// real one in a comparison.
std::vector<double> rowNumbers(const AppStore& s) {
    std::vector<double> n;
    for (const auto& r : activeRows(s.state())) n.push_back(r.no.value_or(-1));
    return n;
}

// Whether the hole/shaft row draws the member label of that line (0: first) in red, as it does while
// the member's nominal is empty; the label is the only red a row draws with valid input.
bool labelIsRed(QWidget* row, int line) {
    // Converts to RGB32 so that pixelColor reads every pixel in one known format. The scan covers
    // only the band of that member's line, from line × CHAIN_LINE_HEIGHT to the next line, and
    // stops at the image's bottom.
    const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = line * CHAIN_LINE_HEIGHT; y < (line + 1) * CHAIN_LINE_HEIGHT && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red counts only where it beats both green and blue by more than 80. For example,
            // (200, 60, 60) gives 140 and counts, while grey text such as (90, 90, 90) gives 0, so
            // dark or anti-aliased ink is not taken for red.
            if (c.red() - std::max(c.green(), c.blue()) > 80) return true;
        }
    return false;
}

}  // namespace

// Each test gets a new store, window, toolbar and pane from init, and cleanup drops them, so no
// row, locale or zoom state carries from one test to the next.
class TestChainTable : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    // The window is the Qt parent of the toolbar and the pane, so the raw pointers below are valid
    // only between init and cleanup.
    std::unique_ptr<QWidget> window;
    ChainTablePane* pane = nullptr;
    ChainToolbar* toolbar = nullptr;

    // The table is reached through the pane each time rather than kept, so a test always sees the
    // pane's current table.
    ChainTable* table() const { return pane->table(); }
    // The editor shown at place `i`; after a reorder this is the row now at that place, not the
    // row that was there before.
    ChainRowEditor* row(int i) const { return table()->editorAt(i); }

private slots:
    // The pane fills a 1200 × 700 window. The window is shown and its exposure awaited because the
    // checks on isVisible, scroll bars, focus and grabbed pixels need real, laid-out widgets.
    void init() {
        store = std::make_unique<AppStore>();
        window = std::make_unique<QWidget>();
        window->resize(1200, 700);
        toolbar = new ChainToolbar(*store, window.get());
        pane = new ChainTablePane(*store, window.get());
        pane->setGeometry(0, 0, 1200, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window, and with it every widget built on `*store`, goes before the store those widgets
    // were given.
    void cleanup() {
        window.reset();
        store.reset();
    }

    // With no rows, the table is exactly as high as its header.
    void emptyChainShowsOnlyTheHeaderLine() {
        load(*store, {});
        QCOMPARE(table()->rowCount(), 0);
        QCOMPARE(table()->height(), CHAIN_HEADER_HEIGHT);
    }

    // A linear row has one 32 px line and a fit row has two, one per member; the later tests use
    // top < 32 to mean the first line. The column checks show that the columns share out the
    // table's width, with the delete column ending exactly at its right edge.
    void linearRowLayoutAndNames() {
        load(*store, {linearRow("a", 1), fitRow("b", 2)});
        QCOMPARE(row(0)->height(), 32);
        QCOMPARE(row(1)->height(), 64);
        QVERIFY(named(row(0), "Nominal dimension"));
        QVERIFY(named(row(0), "Dimension tolerance ±"));
        QVERIFY(named(row(0), "Cp"));
        QVERIFY(named(row(0), "Drag to reorder"));
        QVERIFY(named(row(0), "Delete row"));
        QCOMPARE(named(row(0), "Delete row")->toolTip(), QString("Delete item"));
        QVERIFY(named(row(0), "Dimension type"));
        for (const char* n : {"Hole part", "Shaft part", "Hole description", "Shaft description",
                              "Hole nominal", "Hole tolerance ±", "Hole Cp", "Shaft nominal",
                              "Shaft tolerance ±", "Shaft Cp", "Swap hole/shaft order"})
            QVERIFY2(named(row(1), n), n);
        QCOMPARE(named<QLineEdit>(row(1), "Hole Cp")->text(), QString("1.33"));
        // Columns fill the width: the delete column ends at the table's right edge.
        const ChainTableColumns c = chainTableColumns(table()->width());
        QCOMPARE(c.left(ChainColumn::Delete) + c.w(ChainColumn::Delete), table()->width());
        QCOMPARE(c.w(ChainColumn::Drag), 28);
        QCOMPARE(c.w(ChainColumn::Cp), 56);
    }

    // Narrow, the columns before Cp compact and the area scrolls sideways below the compacted
    // minimum; Nominal and Tolerance keep their widths, the texts that no longer fit end in "…"
    // and say themselves whole in the tooltip, and the Direction header keeps clear of the
    // Nominal header in both languages.
    void narrowAreaScrollsSideways_data() {
        // Each data row runs the test below once, with the store set to that locale.
        QTest::addColumn<QString>("locale");
        QTest::newRow("en-US") << "en-US";
        QTest::newRow("zh-CN") << "zh-CN";
    }

    // Narrowing the pane to 420 px makes the table wider than the scroll area's viewport, so the
    // sideways scroll bar has to appear.
    void narrowAreaScrollsSideways() {
        QFETCH(QString, locale);
        store->setLocale(locale.toStdString());
        load(*store, {linearRow("a", 1), fitRow("b", 2)});
        ChainRowPatch longText;
        longText.description = "Base plate thickness, ground both sides";
        store->updateChainRow(activeRows(store->state())[0].id, longText);
        pane->setGeometry(0, 0, 420, 400);
        QApplication::processEvents();
        QScrollArea* area = pane->findChild<QScrollArea*>("chainTableScroll");
        QVERIFY(table()->width() > area->viewport()->width());
        QVERIFY(area->horizontalScrollBar()->isVisible());
        const ChainTableColumns c = table()->columns();
        // Nominal keeps at least 72 px and Tolerance at least 96 px even here, and the loop below
        // holds every visible field to at least 28 px.
        QVERIFY(c.w(ChainColumn::Nominal) >= 72 && c.w(ChainColumn::Tolerance) >= 96);
        for (int i = 0; i < table()->rowCount(); ++i)
            for (QLineEdit* field : row(i)->findChildren<QLineEdit*>())
                if (field->isVisible())
                    QVERIFY2(field->width() >= 28, qPrintable(QString("%1 px").arg(field->width())));
        // The second TextCell of the row is taken as the description; the check on its text that
        // follows confirms the pick.
        auto* description = row(0)->findChildren<TextCell*>()[1];
        QCOMPARE(description->text(), QString("Base plate thickness, ground both sides"));
        QVERIFY(description->isElided());
        // A ToolTip help event is sent straight to the cell. QTRY_COMPARE keeps polling, so a
        // tooltip that shows after the event has been handled still passes.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), description->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(description, &help);
        QTRY_COMPARE(QToolTip::text(), description->text());
        // Scrolled to the end, the delete buttons are in view.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
        QAbstractButton* del = named<QAbstractButton>(row(0), locale == "en-US" ? "Delete row" : "删除行");
        QVERIFY(del);
        // The delete button's right edge is mapped into viewport coordinates. Scrolled to the
        // maximum, that edge must not lie past the viewport's width.
        const QPoint right = del->mapTo(area->viewport(), QPoint(del->width(), 0));
        QVERIFY(right.x() <= area->viewport()->width());

        // Rebuilds the header's font, 11 px and medium weight, so the labels can be measured as
        // the header draws them; the 4 px added below is the room they must keep clear.
        QFont header = table()->font();
        header.setPixelSize(11);
        header.setWeight(QFont::Medium);
        const QString direction =
            QString::fromStdString(translate(locale.toStdString(), "chain.tableDirection"));
        const QString descriptionLabel =
            QString::fromStdString(translate(locale.toStdString(), "chain.tableDescription"));
        const QFontMetrics fm(header);
        // Centred in its column, the direction label stays inside it at every width; wide, the
        // description label fits its own column too, and narrow, a shortened one says itself whole.
        QVERIFY(fm.horizontalAdvance(direction) + 4 <= table()->columns().w(ChainColumn::Direction));
        // The header tooltip is checked only when the description label is too wide for its narrow
        // column. The area is scrolled back to 0 first, so the point 8 px into the column, at
        // mid-header height, lies within the visible part of the table.
        if (fm.horizontalAdvance(descriptionLabel) + 4 > c.w(ChainColumn::Description)) {
            area->horizontalScrollBar()->setValue(0);
            const QPoint at(c.left(ChainColumn::Description) + 8, CHAIN_HEADER_HEIGHT / 2);
            QHelpEvent headerHelp(QEvent::ToolTip, at, table()->mapToGlobal(at));
            QApplication::sendEvent(table(), &headerHelp);
            QTRY_COMPARE(QToolTip::text(), descriptionLabel);
        }
        // At 1200 px both header labels fit their own columns, whichever locale is running.
        pane->setGeometry(0, 0, 1200, 400);
        QApplication::processEvents();
        const ChainTableColumns wide = table()->columns();
        QVERIFY(fm.horizontalAdvance(direction) + 4 <= wide.w(ChainColumn::Direction));
        QVERIFY(fm.horizontalAdvance(descriptionLabel) + 4 <= wide.w(ChainColumn::Description));
    }

    // Text that does not read as a number stays in the field, but the store's nominal is left
    // empty. Later valid text reaches the store as a number.
    void typingReachesTheStoreAndAbcLeavesTheCalculation() {
        load(*store, {linearRow("a", 1), linearRow("b", 2)});
        auto* nominal = named<NumericField>(row(0), "Nominal dimension");
        nominal->selectAll();
        typeInto(nominal, "abc");
        QCOMPARE(nominal->text(), QString("abc"));
        QVERIFY(!activeRows(store->state())[0].nominalDim.has_value());
        nominal->selectAll();
        typeInto(nominal, "8.2");
        QCOMPARE(*activeRows(store->state())[0].nominalDim, 8.2);
        // The same editor stays: typing never rebuilds the row.
        QCOMPARE(named<NumericField>(row(0), "Nominal dimension"), nominal);

        // A minus now starts a deviation ("-0.1/-0.3"): the text stays, the row keeps its tolerance
        // until the text reads as one; an emptied field empties the tolerance.
        auto* tolerance = named<QLineEdit>(row(1), "Dimension tolerance ±");
        // A lone "-" could start a deviation, so the store keeps the tolerance the row had, 0.1.
        // Only when the field is emptied with Backspace does the tolerance go.
        tolerance->selectAll();
        typeInto(tolerance, "-");
        QCOMPARE(tolerance->text(), QString("-"));
        QCOMPARE(activeRows(store->state())[1].dimTolerance, std::optional<double>(0.1));
        QTest::keyClick(tolerance, Qt::Key_Backspace);
        QVERIFY(!activeRows(store->state())[1].dimTolerance.has_value());

        // The part field is found by its text, "Pb". Typing " x " shows that the store keeps the
        // code exactly as typed, spaces included.
        QLineEdit* part = nullptr;
        for (auto* e : row(1)->findChildren<QLineEdit*>())
            if (e->text() == "Pb") part = e;
        QVERIFY(part);
        part->selectAll();
        typeInto(part, " x ");
        QCOMPARE(activeRows(store->state())[1].partCode, std::string(" x "));
    }

    // Tests how a drawn pair turns into a nominal and a ± tolerance, how a reversed pair or an
    // unknown class is refused, and how fit classes fill in deviations.
    void drawnTolerancesAndFitCodes() {
        load(*store, {linearRow("a", 1, 8.0), fitRow("b", 2)});
        auto* tolerance = named<ToleranceField>(row(0), "Dimension tolerance ±");
        auto* nominal = named<NumericField>(row(0), "Nominal dimension");
        tolerance->setFocus();
        tolerance->selectAll();
        // A drawn pair on nominal 8 sets the middle and half-width of the band. The middle is 8 +
        // (0.1 + (−0.05)) / 2 = 8.025, and the half-width is (0.1 − (−0.05)) / 2 = 0.075. The
        // minus used here is U+2212, not the ASCII hyphen.
        typeInto(tolerance, "+0.1/\u22120.05");
        const ChainRow& a = activeRows(store->state())[0];
        QVERIFY(a.drawn.has_value());
        QCOMPARE(*a.nominalDim, 8.025);
        // Compared within 1e-12 because 0.075 comes out of floating-point arithmetic, unlike the
        // exact comparisons elsewhere.
        QVERIFY(std::abs(*a.dimTolerance - 0.075) < 1e-12);
        // Leaving shows the drawn form; the nominal column keeps the drawn nominal.
        nominal->setFocus();
        // Once the focus leaves, the field shows the drawn form, with the upper deviation written
        // to two decimals and the true minus sign.
        QCOMPARE(tolerance->text(), QString("+0.10 / \u22120.05"));
        QCOMPARE(nominal->text(), QString("8"));
        QVERIFY(tolerance->isDrawn());

        // A reversed pair is refused with its reason; the row keeps what it had.
        tolerance->setFocus();
        tolerance->selectAll();
        // Lower deviation above upper: the typed text stays, the field reports Reversed with a
        // tooltip naming the upper deviation, and the row keeps its earlier drawn pair.
        typeInto(tolerance, "-0.05/+0.1");
        nominal->setFocus();
        QCOMPARE(tolerance->text(), QString("-0.05/+0.1"));
        QCOMPARE(tolerance->error(), ToleranceTextError::Reversed);
        QVERIFY(tolerance->toolTip().contains("upper deviation"));
        QVERIFY(activeRows(store->state())[0].drawn.has_value());

        // "g6" in the shaft's field fills its deviations from its nominal; "25 H7" sets the hole.
        auto* shaft = named<ToleranceField>(row(1), "Shaft tolerance ±");
        shaft->setFocus();
        shaft->selectAll();
        typeInto(shaft, "g6");
        const ChainRow& b = activeRows(store->state())[1];
        QCOMPARE(b.shaftDrawn->toleranceClass, std::string("g6"));
        // The g6 deviation is looked up from the shaft's own nominal, which lies in the band named
        // in the trailing comment.
        QCOMPARE(b.shaftDrawn->upperDeviation, -0.005);  // 9.9 mm lies in "over 6 up to 10"
        auto* hole = named<ToleranceField>(row(1), "Hole tolerance ±");
        hole->setFocus();
        hole->selectAll();
        typeInto(hole, "25 H7");
        // A leading number in "25 H7" becomes the hole's nominal. The nominal column then shows
        // 25, and the field shows the class with its deviations.
        QCOMPARE(activeRows(store->state())[1].holeDrawn->nominal, std::optional<double>(25.0));
        shaft->setFocus();
        QCOMPARE(hole->text(), QString("H7 +0.021 / 0"));
        QCOMPARE(named<NumericField>(row(1), "Hole nominal")->text(), QString("25"));
        // An unknown class is refused.
        hole->setFocus();
        hole->selectAll();
        // "Q7" is refused as UnknownClass, and the row keeps H7.
        typeInto(hole, "Q7");
        shaft->setFocus();
        QCOMPARE(hole->error(), ToleranceTextError::UnknownClass);
        QCOMPARE(activeRows(store->state())[1].holeDrawn->toleranceClass, std::string("H7"));
    }

    // Switching types empties the numbers that belong to the other type and sets defaults for the
    // new one.
    void switchingTypesEmptiesTheOtherTypesNumbers() {
        ChainRow r = linearRow("a", 1, 8.0);
        r.dimTolerance = 0.2;
        // The hole Cp is emptied beforehand so that the switch to ShaftHole has to set both Cps to
        // 1 itself rather than keep an old value.
        r.holeCp = std::nullopt;
        load(*store, {r});
        QTest::mouseClick(row(0)->typeSwitch()->button(ItemType::ShaftHole), Qt::LeftButton);
        const ChainRow& s = activeRows(store->state())[0];
        QCOMPARE(s.itemType, ItemType::ShaftHole);
        QVERIFY(!s.nominalDim && !s.dimTolerance);
        QCOMPARE(s.holeCp, std::optional<double>(1));
        QCOMPARE(s.shaftCp, std::optional<double>(1));
        QCOMPARE(s.shaftHoleAlign, std::optional<ShaftHoleAlign>(ShaftHoleAlign::Center));
        QCOMPARE(s.shaftHoleOrder, std::optional<ShaftHoleOrder>(ShaftHoleOrder::HoleFirst));
        QCOMPARE(row(0)->itemType(), ItemType::ShaftHole);
        QCOMPARE(named<QLineEdit>(row(0), "Hole Cp")->text(), QString("1"));
        QCOMPARE(named<QLineEdit>(row(0), "Hole nominal")->text(), QString(""));
        // Both member nominals are empty after the switch, so both labels draw red.
        QVERIFY(labelIsRed(row(0), 0) && labelIsRed(row(0), 1));

        QTest::mouseClick(row(0)->typeSwitch()->button(ItemType::Linear), Qt::LeftButton);
        const ChainRow& l = activeRows(store->state())[0];
        QCOMPARE(l.itemType, ItemType::Linear);
        // Switching back to Linear empties every fit-only field in the store, and the nominal
        // field shows empty.
        QVERIFY(!l.holeCp && !l.shaftCp && !l.shaftHoleAlign && !l.shaftHoleOrder);
        QCOMPARE(named<QLineEdit>(row(0), "Nominal dimension")->text(), QString(""));
        QVERIFY(row(0)->typeSwitch()->button(ItemType::Linear)->isChecked());
        QVERIFY(!row(0)->typeSwitch()->button(ItemType::ShaftHole)->isChecked());

        // A click on the pressed button applies the change again (one update, same type).
        const std::string before = store->state().project.updatedAt;
        // `updatedAt` is compared as stored text; the 2 ms wait gives a new stamp the chance to
        // differ from the old one, so the check after the click can show that an update took
        // place.
        QTest::qWait(2);
        QTest::mouseClick(row(0)->typeSwitch()->button(ItemType::Linear), Qt::LeftButton);
        QVERIFY(store->state().project.updatedAt != before);
        QVERIFY(row(0)->typeSwitch()->button(ItemType::Linear)->isChecked());
    }

    void swappingMovesTheShaftToTheFirstLine() {
        load(*store, {fitRow("a", 1)});
        // Returns whichever part code, "H" or "S", sits in a field whose top lies within the first
        // 32 px line.
        auto firstLinePart = [&]() -> QString {
            for (auto* e : row(0)->findChildren<QLineEdit*>())
                if (e->geometry().top() < 32 && (e->text() == "H" || e->text() == "S")) return e->text();
            return {};
        };
        QCOMPARE(firstLinePart(), QString("H"));
        // The swap turns the order to ShaftFirst and moves the shaft's fields onto the first line,
        // with the hole's fields below it; a second click restores HoleFirst.
        QTest::mouseClick(named<QAbstractButton>(row(0), "Swap hole/shaft order"), Qt::LeftButton);
        QCOMPARE(activeRows(store->state())[0].shaftHoleOrder,
                 std::optional<ShaftHoleOrder>(ShaftHoleOrder::ShaftFirst));
        QCOMPARE(firstLinePart(), QString("S"));
        QVERIFY(named<QLineEdit>(row(0), "Shaft nominal")->geometry().top() < 32);
        QVERIFY(named<QLineEdit>(row(0), "Hole Cp")->geometry().top() >= 32);
        QTest::mouseClick(named<QAbstractButton>(row(0), "Swap hole/shaft order"), Qt::LeftButton);
        QCOMPARE(activeRows(store->state())[0].shaftHoleOrder,
                 std::optional<ShaftHoleOrder>(ShaftHoleOrder::HoleFirst));
    }

    void memberLabelsTurnRedWhileTheNominalIsEmpty() {
        ChainRow r = fitRow("a", 1);
        r.shaftNominal = std::nullopt;
        load(*store, {r});
        QVERIFY(!labelIsRed(row(0), 0));  // the hole, on the first line
        QVERIFY(labelIsRed(row(0), 1));
        typeInto(named<QLineEdit>(row(0), "Shaft nominal"), "9");
        QVERIFY(!labelIsRed(row(0), 1));
    }

    void directionZeroShowsRightAndTogglesToMinusOne() {
        ChainRow r = linearRow("a", 1);
        r.direction = 0;
        load(*store, {r});
        // A direction of 0 is labelled and shown as positive. The first click stores −1; the
        // second click, on the negative button, stores +1, not 0.
        auto* toggle = named<QAbstractButton>(row(0), "Positive (+1), click to toggle");
        QVERIFY(toggle);
        QCOMPARE(toggle->toolTip(), QString("Positive (+1)"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(activeRows(store->state())[0].direction, -1.0);
        auto* negative = named<QAbstractButton>(row(0), "Negative (\u22121), click to toggle");
        QVERIFY(negative);
        QTest::mouseClick(negative, Qt::LeftButton);
        QCOMPARE(activeRows(store->state())[0].direction, 1.0);
    }

    void alignmentWithoutValueShowsRightAndTheMenuSetsIt() {
        ChainRow r = fitRow("a", 1);
        r.shaftHoleAlign = std::nullopt;
        load(*store, {r});
        // A missing alignment is shown as Right align. The menu opened by the click has three
        // entries, and the third one, Right, is the checked one.
        auto* menuButton = row(0)->findChild<AlignmentMenu*>();
        QVERIFY(menuButton);
        QCOMPARE(menuButton->accessibleName(), QString("Hole/shaft alignment: Right align"));
        QCOMPARE(menuButton->toolTip(), QString("Right align"));
        QTest::mouseClick(menuButton, Qt::LeftButton);
        QWidget* menu = QApplication::activePopupWidget();
        QVERIFY(menu);
        const auto entries = menu->findChildren<AlignmentEntry*>();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0]->accessibleName(), QString("Float align"));
        QCOMPARE(entries[1]->accessibleName(), QString("Left align"));
        QVERIFY(entries[2]->isChecked() && !entries[0]->isChecked());
        QTest::mouseClick(entries[1], Qt::LeftButton);
        // QTRY_VERIFY allows the popup to close after the entry's click has returned.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(activeRows(store->state())[0].shaftHoleAlign,
                 std::optional<ShaftHoleAlign>(ShaftHoleAlign::Left));
        QCOMPARE(row(0)->findChild<AlignmentMenu*>()->toolTip(), QString("Left align"));
    }

    void deletingRowTwoOfThreeKeepsTheNumbers() {
        load(*store, {linearRow("a", 1), linearRow("b", 2), linearRow("c", 3)});
        // Deleting the middle row leaves the others' numbers as they were, 1 and 3, without
        // renumbering them.
        QTest::mouseClick(named<QAbstractButton>(row(1), "Delete row"), Qt::LeftButton);
        QCOMPARE(rowIds(*store), (std::vector<std::string>{"a", "c"}));
        QCOMPARE(rowNumbers(*store), (std::vector<double>{1, 3}));
        QCOMPARE(table()->rowCount(), 2);
        // A new row takes the row count plus one.
        QTest::mouseClick(toolbar->findChild<QPushButton*>("addRow"), Qt::LeftButton);
        // The added row is numbered row count + 1: with two rows it gets 3, duplicating the 3
        // already there.
        QCOMPARE(rowNumbers(*store), (std::vector<double>{1, 3, 3}));
        QCOMPARE(toolbar->findChild<QPushButton*>("addRow")->text(), QString("Add Dimension Row"));
    }

    // A project holding as many rows as a file can takes no more: the add button is off and says why.
    void addingRowsStopsWhereAFileCanHoldNoMore() {
        // Adds a second chain, copied from the first, whose rows are sized so that one more row
        // brings the project to MAX_FILE_ROWS, as the checks that follow show.
        Project project = store->state().project;
        ToleranceChain other = *project.chains.front();
        other.id = "other";
        other.chainRows.resize(MAX_FILE_ROWS - activeRows(store->state()).size() - 1);
        project.chains.push_back(std::make_shared<const ToleranceChain>(std::move(other)));
        store->loadProject("/nowhere/full.zelkora.json", project);
        QAbstractButton* add = toolbar->findChild<QPushButton*>("addRow");
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        // The single add reaches the limit, so the button turns off and its tooltip gives the
        // reason.
        QVERIFY(!add->isEnabled());
        QVERIFY2(add->toolTip().contains(QStringLiteral("no row can be added")), qPrintable(add->toolTip()));
        // Undo takes the added row away, which turns the button back on and empties its tooltip.
        store->undo();
        QVERIFY(add->isEnabled());
        QVERIFY(add->toolTip().isEmpty());
    }

    void draggingRowThreeOntoRowOne() {
        load(*store, {linearRow("a", 1), linearRow("b", 2), linearRow("c", 3)});
        QWidget* handle = handleOf(row(2));
        const QPoint start = handle->rect().center();
        // The distance between the tops of rows 2 and 0 is how far the handle must travel to reach
        // the first place.
        const int distance = table()->rowTop(2) - table()->rowTop(0);
        const int firstPlace = row(0)->y();
        sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(handle, QEvent::MouseMove, start + QPoint(0, -3), Qt::LeftButton);
        // A 3 px move stays below the start threshold, so no drag has begun yet.
        QVERIFY(!table()->isDragging());  // under 6 px nothing starts
        // Moves up in 8 px steps, then once more to the exact distance, since the steps can stop
        // short. For example, with a distance of 60 the last step is at 56, and the move after the
        // loop reaches 60.
        for (int dy = 8; dy <= distance; dy += 8)
            sendMouse(handle, QEvent::MouseMove, start - QPoint(0, dy), Qt::LeftButton);
        sendMouse(handle, QEvent::MouseMove, start - QPoint(0, distance), Qt::LeftButton);
        QVERIFY(table()->isDragging());
        QCOMPARE(row(2)->y(), firstPlace);  // the lifted row's place is the first
        // The release goes to the handle of the row still at place 2 in the table, which is the
        // lifted row until it is dropped.
        sendMouse(handleOf(table()->editorAt(2)), QEvent::MouseButtonRelease, start - QPoint(0, distance),
                  Qt::NoButton);
        QVERIFY(!table()->isDragging());
        QCOMPARE(rowIds(*store), (std::vector<std::string>{"c", "a", "b"}));
        // Unlike a delete, a reorder rewrites the numbers as 1, 2, 3 in the new order.
        QCOMPARE(rowNumbers(*store), (std::vector<double>{1, 2, 3}));
        QCOMPARE(row(0)->rowId(), std::string("c"));
    }

    void aPlainClickOnTheHandleDoesNothing() {
        load(*store, {linearRow("a", 1), linearRow("b", 5)});
        // An unchanged `updatedAt` shows that a click with no move made no store update at all.
        const std::string before = store->state().project.updatedAt;
        QTest::mouseClick(handleOf(row(1)), Qt::LeftButton);
        QCOMPARE(rowNumbers(*store), (std::vector<double>{1, 5}));
        QCOMPARE(store->state().project.updatedAt, before);
    }

    void escapeCancelsAPointerDrag() {
        load(*store, {linearRow("a", 1), linearRow("b", 2)});
        QWidget* handle = handleOf(row(1));
        const QPoint start = handle->rect().center();
        sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // A 32 px move starts the drag. After Escape cancels it, the later release commits
        // nothing.
        sendMouse(handle, QEvent::MouseMove, start - QPoint(0, 32), Qt::LeftButton);
        QVERIFY(table()->isDragging());
        QTest::keyClick(handle, Qt::Key_Escape);
        QVERIFY(!table()->isDragging());
        sendMouse(handle, QEvent::MouseButtonRelease, start - QPoint(0, 32), Qt::NoButton);
        QCOMPARE(rowIds(*store), (std::vector<std::string>{"a", "b"}));
    }

    void keyboardReordering() {
        load(*store, {linearRow("a", 1), fitRow("b", 2), linearRow("c", 3)});
        // The last place is also where row a lands, because rows a and c are both one line high.
        const int lastPlace = row(2)->y();  // rows a and c are as high
        QWidget* handle = handleOf(row(0));
        // A click on the handle gives it the keys.
        QTest::mouseClick(handle, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), handle);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(table()->isDragging());
        QTest::keyClick(handle, Qt::Key_Down);
        QTest::keyClick(handle, Qt::Key_Down);
        // Only two places lie below row a, so the third Down leaves it at the last place.
        QTest::keyClick(handle, Qt::Key_Down);  // stays at the last place
        QCOMPARE(row(0)->y(), lastPlace);
        QTest::keyClick(handle, Qt::Key_Return);
        QCOMPARE(rowIds(*store), (std::vector<std::string>{"b", "c", "a"}));
        // The handle keeps the focus, so the row can be moved on.
        QVERIFY(handleOf(row(2))->hasFocus());
        // Enter picks the row up just as Space does. The Up move is then undone by Escape, so the
        // order stays b, c, a.
        QTest::keyClick(handleOf(row(2)), Qt::Key_Enter);
        QTest::keyClick(handleOf(row(2)), Qt::Key_Up);
        QTest::keyClick(handleOf(row(2)), Qt::Key_Escape);
        QCOMPARE(rowIds(*store), (std::vector<std::string>{"b", "c", "a"}));
        // Tab drops.
        QTest::keyClick(handleOf(row(2)), Qt::Key_Space);
        QTest::keyClick(handleOf(row(2)), Qt::Key_Up);
        // Tab drops the row at its current place, as Return does, and the numbers are rewritten
        // afterwards.
        QTest::keyClick(handleOf(row(2)), Qt::Key_Tab);
        QCOMPARE(rowIds(*store), (std::vector<std::string>{"b", "a", "c"}));
        QCOMPARE(rowNumbers(*store), (std::vector<double>{1, 2, 3}));
    }

    void tabMovesThroughARowInReadingOrderAndOn() {
        load(*store, {fitRow("a", 1), linearRow("b", 2)});
        // Each part's Cp is followed by its distribution menu.
        QWidget* holeCp = named(row(0), "Hole Cp");
        QCOMPARE(nextTab(holeCp), named(row(0), "Distribution: Hole: Normal"));
        QCOMPARE(nextTab(nextTab(holeCp)), named(row(0), "Shaft part"));
        QCOMPARE(nextTab(named(row(0), "Shaft Cp")), named(row(0), "Distribution: Shaft: Normal"));
        QCOMPARE(nextTab(named(row(0), "Distribution: Shaft: Normal")), named(row(0), "Delete row"));
        // Tab leaves a row by its delete button and goes to the next row's drag handle, which is
        // that row's first stop.
        QCOMPARE(nextTab(named(row(0), "Delete row")), handleOf(row(1)));
        QCOMPARE(nextTab(named(row(1), "Nominal dimension")), named(row(1), "Dimension tolerance ±"));
        // After a swap the shaft's fields come first.
        QTest::mouseClick(named<QAbstractButton>(row(0), "Swap hole/shaft order"), Qt::LeftButton);
        // After the swap, the shaft's Cp and its distribution menu are followed by the hole's part
        // field.
        QCOMPARE(nextTab(nextTab(named(row(0), "Shaft Cp"))), named(row(0), "Hole part"));
        // Tab from a field moves the focus to the next one.
        auto* nominal = named<QLineEdit>(row(1), "Nominal dimension");
        nominal->setFocus();
        QTest::keyClick(nominal, Qt::Key_Tab);
        QVERIFY(named(row(1), "Dimension tolerance ±")->hasFocus());
    }

    void anotherChainReplacesTheRowsAndTexts() {
        load(*store, {linearRow("a", 1, 5.0)});
        auto* nominal = named<QLineEdit>(row(0), "Nominal dimension");
        QCOMPARE(nominal->text(), QString("5"));
        // A change made in the store reaches the same field that is already on screen, without any
        // typing.
        store->updateChainRow("a", ChainRowPatch{.nominalDim = OptNum{7.25}});
        QCOMPARE(nominal->text(), QString("7.25"));
        // Switching the locale renames the row's fields and relabels the toolbar's add button.
        store->setLocale("zh-CN");
        QVERIFY(named(row(0), QString::fromUtf8("名义尺寸")));
        QCOMPARE(toolbar->findChild<QPushButton*>("addRow")->text(), QString::fromUtf8("添加尺寸项"));
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init before it and cleanup
// after it.
QTEST_MAIN(TestChainTable)
#include "test_chain_table.moc"
