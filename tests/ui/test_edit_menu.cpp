// The Edit menu and its keys: undo and redo named by their step, a text field's own undo first,
// rows copied and pasted through the clipboard, row selection; File > Open Recent.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "core/clipboard/row_clipboard.hpp"
#include "core/model/chain_factory.hpp"
#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/project_file.hpp"
#include "core/persistence/recent_files.hpp"
#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/menus/edit_actions.hpp"
#include "ui/menus/file_actions.hpp"
#include "ui/menus/shortcut_menu.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table.hpp"

using namespace zelkora;

namespace {

// A window with the chain table and the Edit menu's actions on a fresh store.
struct Editor {
    // Holds the project and the undo history that the table and the Edit actions both act on.
    AppStore store;
    // Collects the messages shown to the user and the file reads, which tests inspect.
    test::FakeHostServices host;
    // Declared after store and host, so it is destroyed before them and its child widgets go while
    // the store still exists.
    QWidget window;
    // Owned by window through the Qt parent, like edits.
    ChainTable* table;
    EditActions* edits;
    Editor() {
        auto* layout = new QVBoxLayout(&window);
        table = new ChainTable(store, &window);
        layout->addWidget(table);
        edits = new EditActions(store, host, &window);
        window.resize(1100, 400);
        window.show();
        window.activateWindow();
        // Waits until the window is on screen, so focus and key events reach its widgets.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The Edit menu's Undo ("editUndo") or Redo ("editRedo").
    QAction* action(const char* name) { return window.findChild<QAction*>(QLatin1String(name)); }
    // Takes the row editor's second direct NumericField child; the tests use it as the nominal
    // field, which starts at 8 in row 0.
    NumericField* nominal(int row) {
        return table->editorAt(row)->findChildren<NumericField*>(QString(), Qt::FindDirectChildrenOnly)[1];
    }
};

}  // namespace

class TestEditMenu : public QObject {
    Q_OBJECT
private slots:
    void undoAndRedoAreNamedByTheirStepAndDisabledWithoutOne() {
        Editor e;
        QVERIFY(!e.action("editUndo")->isEnabled());
        QVERIFY(!e.action("editRedo")->isEnabled());
        // With no step the label is the bare verb, and the shortcut follows a tab.
        QCOMPARE(e.action("editUndo")->text(), QStringLiteral("Undo\tCtrl+Z"));

        // Changes the first row's nominal from 8 to 9, giving the Undo label a step name.
        e.store.updateChainRow(activeRows(e.store.state())[0].id, {.nominalDim = 9.0});
        QVERIFY(e.action("editUndo")->isEnabled());
        QCOMPARE(e.action("editUndo")->text(), QStringLiteral("Undo Edit Nominal\tCtrl+Z"));
        // A locale change re-labels both the step name and the menu title.
        e.store.setLocale(LOCALE_ZH_CN);
        QCOMPARE(e.action("editUndo")->text(), QStringLiteral("撤销 编辑名义尺寸\tCtrl+Z"));
        QCOMPARE(e.edits->menu()->title(), QStringLiteral("编辑"));

        // Triggering Undo restores 8.0 and moves the step onto the redo side.
        e.action("editUndo")->trigger();
        QCOMPARE(activeRows(e.store.state())[0].nominalDim, std::optional<double>(8.0));
        QVERIFY(!e.action("editUndo")->isEnabled());
        QVERIFY(e.action("editRedo")->isEnabled());
        QCOMPARE(e.action("editRedo")->text(), QStringLiteral("重做 编辑名义尺寸\tCtrl+Shift+Z"));
        e.store.setLocale(LOCALE_EN_US);  // a view change: the redo stays
        QVERIFY(e.action("editRedo")->isEnabled());
    }

    // Long step names fit: the open menu leaves every label clear of its shortcut, in the window's
    // style and at the menu's own font.
    void labelsAndShortcutsFitSideBySide() {
        // The window's theme style sheet is applied so the menu is measured as it appears; it is
        // cleared at the end.
        applyTheme(*qApp, currentPalette());
        for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
            Editor e;
            e.store.setLocale(locale);
            // Loading, removing a row and undoing the removal leave a named redo step, so the menu
            // carries long step labels.
            e.store.loadProject("/nowhere/p.zelkora.json", e.store.state().project);
            e.store.removeChainRow(activeRows(e.store.state())[0].id);
            e.store.undo();
            QMenu* menu = e.edits->menu();
            menu->popup(e.window.mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // The cast relies on the Edit menu being a ShortcutMenu.
            const int shortcuts = static_cast<ShortcutMenu*>(menu)->shortcutColumnWidth();
            const QFontMetrics metrics(menu->font());
            for (QAction* a : menu->actions()) {
                const qsizetype tab = a->text().indexOf(u'\t');
                if (tab < 0) continue;
                const QRect item = menu->actionGeometry(a);
                // The label's right edge is the item's left edge plus the left padding plus the
                // width of the text before the tab.
                const int labelRight = item.left() + ShortcutMenu::ITEM_LEFT_PADDING +
                                       metrics.horizontalAdvance(a->text().left(tab));
                // QRect::right() is inclusive, hence the +1. The shortcut column then starts its
                // width, the right padding and 2 more pixels in from the item's edge.
                const int shortcutLeft = item.right() + 1 - ShortcutMenu::ITEM_RIGHT_PADDING - shortcuts - 2;
                // Requires at least 8 px between the label's end and the shortcut's start.
                QVERIFY2(labelRight + 8 <= shortcutLeft,
                         qPrintable(QString("%1: label ends at %2, shortcut starts at %3")
                                        .arg(a->text())
                                        .arg(labelRight)
                                        .arg(shortcutLeft)));
                // The item must lie inside the menu, so nothing is clipped.
                QVERIFY(menu->rect().contains(item));
            }
            menu->hide();
        }
        // Clears the style sheet so later tests draw with the default style.
        qApp->setStyleSheet(QString());
    }

    // Typing is one step; in the field Ctrl+Z takes back its own typing first, then the project's
    // steps; Ctrl+Shift+Z and Ctrl+Y redo; leaving the field ends its step.
    void keysUndoTheFieldFirstThenTheProject() {
        Editor e;
        // An earlier project step on row 1 gives project undo something to take back after the
        // field's own undo runs out.
        e.store.updateChainRow(activeRows(e.store.state())[1].id, {.partCode = "earlier step"});
        NumericField* field = e.nominal(0);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, "42");
        QCOMPARE(activeRows(e.store.state())[0].nominalDim, std::optional<double>(42.0));
        QCOMPARE(e.store.history().undoCount(), 2u);  // the keystrokes are one step

        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);  // the field's own undo
        // The first Ctrl+Z is taken by the field, not by the project history.
        QVERIFY(field->text() != QStringLiteral("42"));
        while (field->isUndoAvailable()) QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        // Once the field's undo stack is empty, its text is back to the original 8.
        QCOMPARE(field->text(), QStringLiteral("8"));
        // Then the project's: the typing the field took back costs no keystroke.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        // Only the part-code step remains, so one key restores "B" and leaves nothing to undo.
        QCOMPARE(activeRows(e.store.state())[1].partCode, std::string("B"));
        QVERIFY(!e.store.canUndo());

        // Ctrl+Y redoes the part-code step.
        QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(activeRows(e.store.state())[1].partCode, std::string("earlier step"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // Undo followed by Ctrl+Shift+Z ends with the step applied again.
        QCOMPARE(activeRows(e.store.state())[1].partCode, std::string("earlier step"));

        // The project's undo of typed text shows in the field at once.
        QTest::keyClicks(field, "5");
        // Typing "5" after the 8 gives 85, since the field still held 8 with the cursor at its
        // end.
        QCOMPARE(activeRows(e.store.state())[0].nominalDim, std::optional<double>(85.0));
        // A store-level undo, without any key in the field, must update the field's text at once.
        e.edits->undo();
        QCOMPARE(field->text(), QStringLiteral("8"));

        // A second field: its typing is a step of its own.
        QLineEdit* part = e.table->editorAt(0)->findChildren<QLineEdit*>()[0];
        for (QLineEdit* edit : e.table->editorAt(0)->findChildren<QLineEdit*>())
            if (!qobject_cast<NumericField*>(edit)) {
                part = edit;
                break;
            }
        part->setFocus();
        QTRY_VERIFY(part->hasFocus());
        const std::size_t steps = e.store.history().undoCount();
        QTest::keyClicks(part, "xy");
        // Typing in this field adds exactly one step, separate from the nominal field's.
        QCOMPARE(e.store.history().undoCount(), steps + 1);
        // The step name is the catalogue key, not translated text.
        QCOMPARE(e.store.undoStepName(), std::string("history.editPart"));
    }

    void rowsAreSelectedByClickShiftAndCtrlAndAll() {
        Editor e;
        // The seed chain's three rows plus this one make four.
        e.store.addChainRow();  // four rows
        const auto ids = [&e] { return e.table->selectedRowIds(); };
        const auto& rows = activeRows(e.store.state());
        e.table->clickRow(1, Qt::NoModifier);
        QCOMPARE(ids(), std::vector<std::string>{rows[1].id});
        // Shift extends from the clicked row 1 to row 3, inclusive.
        e.table->clickRow(3, Qt::ShiftModifier);
        QCOMPARE(ids(), (std::vector<std::string>{rows[1].id, rows[2].id, rows[3].id}));
        // Ctrl toggles row 2 out of the selection.
        e.table->clickRow(2, Qt::ControlModifier);
        QCOMPARE(ids(), (std::vector<std::string>{rows[1].id, rows[3].id}));
        // A click on a row's background selects it; Ctrl+A there selects all, Escape none.
        ChainRowEditor* row0 = e.table->editorAt(0);
        // The click lands 2 px inside the row's top-right corner, on its background rather than a
        // field.
        QTest::mouseClick(row0, Qt::LeftButton, Qt::NoModifier, QPoint(row0->width() - 2, 2));
        QCOMPARE(ids(), std::vector<std::string>{rows[0].id});
        QTRY_VERIFY(e.table->hasFocus());
        QTest::keyClick(e.table, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(ids().size(), 4u);
        QTest::keyClick(e.table, Qt::Key_Escape);
        QVERIFY(ids().empty());
        // A deleted row leaves the selection.
        e.table->clickRow(0, Qt::NoModifier);
        // A removed row drops out of the selection, leaving it empty here.
        e.store.removeChainRow(rows[0].id);
        QVERIFY(ids().empty());
    }

    void copiedRowsPasteBackAfterTheSelectionAsOneStep() {
        Editor e;
        e.table->clickRow(0, Qt::NoModifier);
        e.table->clickRow(2, Qt::ControlModifier);
        // Ctrl+C copies the selected rows 0 and 2 in row order, in the same text
        // formatClipboardRows gives for en-US.
        QTest::keyClick(e.table, Qt::Key_C, Qt::ControlModifier);
        const std::vector<ChainRow> copied{activeRows(e.store.state())[0], activeRows(e.store.state())[2]};
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(),
                 formatClipboardRows(copied, LOCALE_EN_US));

        // With row 0 selected, the paste inserts after it at indexes 1 and 2, so 3 + 2 = 5 rows.
        e.table->clickRow(0, Qt::NoModifier);
        const std::size_t steps = e.store.history().undoCount();
        QTest::keyClick(e.table, Qt::Key_V, Qt::ControlModifier);
        const auto& rows = activeRows(e.store.state());
        QCOMPARE(rows.size(), 5u);
        QCOMPARE(rows[1].partCode, copied[0].partCode);
        // Row 2 is the copy of the former row 2, so it keeps that row's item type and shaft
        // nominal.
        QCOMPARE(rows[2].itemType, ItemType::ShaftHole);
        QCOMPARE(rows[2].shaftNominal, copied[1].shaftNominal);
        QCOMPARE(e.store.history().undoCount(), steps + 1);
        // The pasted rows become the selection.
        QCOMPARE(e.table->selectedRowIds(), (std::vector<std::string>{rows[1].id, rows[2].id}));
        // A paste with no unreadable cells shows no message.
        QVERIFY(e.host.messages.isEmpty());
        // One undo removes both pasted rows.
        e.edits->undo();
        QCOMPARE(activeRows(e.store.state()).size(), 3u);
    }

    // Delete and the row menu's cut, delete and duplicate act on the selected rows, each as one
    // step; without a selection the keys pass on.
    void selectedRowsAreDeletedCutAndDuplicatedAsOneStepEach() {
        Editor e;
        const ChainRows before = activeRows(e.store.state());
        // Read afresh each time: every edit puts a new chain value in the project.
        const auto rows = [&] { return activeRows(e.store.state()); };
        e.table->clickRow(0, Qt::NoModifier);
        e.table->clickRow(1, Qt::ShiftModifier);
        const std::size_t steps = e.store.history().undoCount();
        // The duplicates go right after the selected rows 0 and 1, at indexes 2 and 3. They get
        // fresh ids and the numbers 4 and 5.
        e.edits->duplicateRows();
        QCOMPARE(rows().size(), 5u);
        QCOMPARE(rows()[2].partCode, before[0].partCode);
        QCOMPARE(rows()[3].nominalDim, before[1].nominalDim);
        QVERIFY(rows()[2].id != before[0].id && rows()[3].id != before[1].id);
        QCOMPARE(rows()[2].no, OptNum{4});
        QCOMPARE(rows()[3].no, OptNum{5});
        QCOMPARE(e.store.history().undoCount(), steps + 1);
        QCOMPARE(e.table->selectedRowIds(), (std::vector<std::string>{rows()[2].id, rows()[3].id}));

        e.table->setFocus();
        // Delete removes the two selected duplicates, so the third original row is back at index
        // 2.
        QTest::keyClick(e.table, Qt::Key_Delete);
        QCOMPARE(rows().size(), 3u);
        QCOMPARE(rows()[2].id, before[2].id);
        QCOMPARE(e.store.history().undoCount(), steps + 2);

        e.table->clickRow(2, Qt::NoModifier);
        // Cut puts the row on the clipboard and removes it as one step named "Cut Rows".
        e.edits->cutRows();
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(),
                 formatClipboardRows({before[2]}, LOCALE_EN_US));
        QCOMPARE(rows().size(), 2u);
        QCOMPARE(e.action("editUndo")->text(), QStringLiteral("Undo Cut Rows\tCtrl+Z"));
        e.edits->undo();
        QCOMPARE(rows().size(), 3u);

        // Nothing selected: Delete does nothing to the rows.
        e.table->clearSelection();
        QTest::keyClick(e.table, Qt::Key_Delete);
        QCOMPARE(rows().size(), 3u);
        // In a text field Delete is the field's.
        e.table->clickRow(0, Qt::NoModifier);
        NumericField* field = e.nominal(1);
        field->setFocus();
        // With the cursor at the start of row 1's nominal field, Delete edits the text, even
        // though row 0 is selected.
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(rows().size(), 3u);
    }

    // A right click on a row outside its fields selects it and opens the rows' menu there.
    void theRowMenuActsOnTheRowUnderThePointer() {
        Editor e;
        const std::string second = activeRows(e.store.state())[1].id;
        // The point lies 1 px into the Direction column and 2 px below row 1's top, outside its
        // fields.
        const QPoint at(e.table->columns().left(ChainColumn::Direction) + 1, e.table->rowTop(1) + 2);
        // The right-button press alone selects the row.
        QTest::mousePress(e.table, Qt::RightButton, Qt::NoModifier, at);
        QCOMPARE(e.table->selectedRowIds(), std::vector<std::string>{second});
        QStringList entries;
        // The zero-delay timer fires once the menu is up and the event loop runs. It records the
        // entries, triggers Delete Rows on the selected row and closes the menu.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Without a popup, entries stays empty and the comparison below fails.
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                entries << a->text().section(u'\t', 0, 0);
                if (entries.back() == QStringLiteral("Delete Rows")) a->trigger();
            }
            menu->close();
        });
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, e.table->mapToGlobal(at));
        QApplication::sendEvent(e.table, &menuEvent);
        QCOMPARE(entries,
                 (QStringList{"Cut Rows", "Copy Rows", "Paste Rows", "Delete Rows", "Duplicate Rows"}));
        // Three seed rows minus the deleted one.
        QCOMPARE(activeRows(e.store.state()).size(), 2u);
        QVERIFY(std::none_of(activeRows(e.store.state()).begin(), activeRows(e.store.state()).end(),
                             [&](const ChainRow& r) { return r.id == second; }));
    }

    void badCellsAreNamedInOneMessageAndNothingPastedIsAlsoSaid() {
        Editor e;
        e.edits->pasteRowsFromText("Part\tNominal\tTolerance\nX\t8,3\tabc\nY\t1,250\t0.1\n");
        QCOMPARE(activeRows(e.store.state()).size(), 5u);
        // With no selection, the pasted rows follow the three seed rows, so X is at index 3.
        QCOMPARE(activeRows(e.store.state())[3].nominalDim, std::optional<double>(8.3));
        QCOMPARE(e.host.messages.size(), 1);
        QCOMPARE(e.host.messages[0].text,
                 QStringLiteral("2 rows were pasted. These cells could not be read and were left empty: "
                                "line 2 (Tolerance); line 3 (Nominal)."));
        // A blank line and a lone tab hold no rows, so a second message is added and the rows stay
        // as they were.
        e.edits->pasteRowsFromText("\n\t\n");
        QCOMPARE(e.host.messages.size(), 2);
        QCOMPARE(e.host.messages[1].text, QStringLiteral("The clipboard holds no rows to paste."));
        QCOMPARE(activeRows(e.store.state()).size(), 5u);
    }

    // A long text is read on a worker thread and its rows come as one step; one beyond the limit
    // is refused with the limit named, and nothing changes.
    void longPastesAreReadAsideAndTooLongOnesRefused() {
        Editor e;
        const std::size_t steps = e.store.history().undoCount();
        // A quoted 1 200 000-character cell makes the text long enough to be read on the worker
        // thread. QTRY_COMPARE then waits for the rows to arrive.
        const std::string longCell = "\"" + std::string(1200000, 'x') + "\"";
        e.edits->pasteRowsFromText("Part\tDescription\tNominal\nX\t" + longCell + "\t2\nY\tshort\t3\n");
        QTRY_COMPARE(activeRows(e.store.state()).size(), 5u);
        // Row order is kept: Y is last, at index 4.
        QCOMPARE(activeRows(e.store.state())[4].partCode, std::string("Y"));
        QCOMPARE(e.store.history().undoCount(), steps + 1);

        // The header plus MAX_PASTED_BYTES characters goes beyond the limit by the header's bytes.
        // The paste is refused at once, with the limit named in the message.
        e.edits->pasteRowsFromText("Part\n" + std::string(MAX_PASTED_BYTES, 'x'));
        QCOMPARE(e.host.messages.size(), 1);
        QCOMPARE(e.host.messages[0].text,
                 QStringLiteral("The clipboard holds more than 16 MiB of text; nothing was pasted."));
        QCOMPARE(activeRows(e.store.state()).size(), 5u);
    }

    // A paste or a duplicate that would take the project past what a file holds adds nothing and
    // says why.
    void rowsBeyondWhatAFileHoldsAreRefusedWithTheReason() {
        Editor e;
        Project project = e.store.state().project;
        ToleranceChain other = *project.chains.front();
        other.id = "other";
        // The second chain gets MAX_FILE_ROWS minus the active rows minus one rows, so the project
        // is one row short of the limit. For example, with 3 active rows it gets MAX_FILE_ROWS −
        // 4.
        other.chainRows.resize(MAX_FILE_ROWS - activeRows(e.store.state()).size() - 1);
        project.chains.push_back(std::make_shared<const ToleranceChain>(std::move(other)));
        // Loading the edited project puts both chains in the store.
        e.store.loadProject("/nowhere/full.zelkora.json", project);
        const std::size_t rows = activeRows(e.store.state()).size();
        // Two rows would pass the limit, so none are added and one message gives the reason.
        e.edits->pasteRowsFromText("Part\tNominal\tTolerance\nA\t1\t0.1\nB\t2\t0.1\n");
        QCOMPARE(activeRows(e.store.state()).size(), rows);
        QCOMPARE(e.host.messages.size(), 1);
        QVERIFY2(e.host.messages[0].text.contains(QStringLiteral("these 2 rows would go beyond")),
                 qPrintable(e.host.messages[0].text));
        e.edits->pasteRowsFromText("Part\tNominal\tTolerance\nA\t1\t0.1\n");  // room for one
        QCOMPARE(activeRows(e.store.state()).size(), rows + 1);
        // The project is now full, so duplicating even the single selected row is refused.
        e.table->selectRange(0, 0);
        e.edits->duplicateRows();
        QCOMPARE(activeRows(e.store.state()).size(), rows + 1);
        QCOMPARE(e.host.messages.size(), 2);
        QVERIFY2(e.host.messages[1].text.contains(QStringLiteral("these 1 rows")),
                 qPrintable(e.host.messages[1].text));
    }

    // Latin-1 bytes reach the paste as U+FFFD; the rows are pasted and the user is told.
    void bytesThatAreNotUtf8AreReported() {
        Editor e;
        // A lone 0xdf byte is not valid UTF-8, so fromUtf8 turns it into one U+FFFD. That is the
        // one character the message counts.
        const QByteArray latin1("Ma\xdf\t8.5\t0.1\n");
        e.edits->pasteRowsFromText(QString::fromUtf8(latin1).toStdString());
        // The row is still pasted: three seed rows plus one.
        QCOMPARE(activeRows(e.store.state()).size(), 4u);
        QCOMPARE(e.host.messages.size(), 1);
        QVERIFY2(e.host.messages[0].text.contains(
                     QStringLiteral("1 characters of the pasted text were not UTF-8")),
                 qPrintable(e.host.messages[0].text));
    }

    void openRecentListsTheFilesAndDropsAMissingOneWithAMessage() {
        AppStore store;
        test::FakeHostServices host;
        auto kv = std::make_shared<MemoryKeyValueStore>();
        FileActions files(store, host);
        // The recent list is kept in the in-memory key-value store.
        files.rememberRecentIn(kv);
        // Twelve loads, but the list holds only RECENT_FILES_LIMIT entries.
        for (int i = 0; i < 12; ++i)
            store.loadProject("/nowhere/p" + std::to_string(i) + ".zelkora.json", store.state().project);
        store.undo();  // the earlier file is first again
        const auto listed = files.recentFiles();
        QCOMPARE(listed.size(), RECENT_FILES_LIMIT);
        // After the undo, p10 is listed first, ahead of the later p11.
        QCOMPARE(listed[0], std::string("/nowhere/p10.zelkora.json"));
        QCOMPARE(listed[1], std::string("/nowhere/p11.zelkora.json"));

        // The path does not exist: a message names it, it leaves the list, and p11 moves to the
        // front.
        files.openRecent(QStringLiteral("/nowhere/p10.zelkora.json"));
        QCOMPARE(host.messages.size(), 1);
        QVERIFY(host.messages[0].text.contains(QStringLiteral("/nowhere/p10.zelkora.json")));
        QCOMPARE(files.recentFiles().size(), RECENT_FILES_LIMIT - 1);
        QCOMPARE(files.recentFiles()[0], std::string("/nowhere/p11.zelkora.json"));
        // No read went through the host services for the missing file.
        QVERIFY(host.reads.isEmpty());
    }
};

QTEST_MAIN(TestEditMenu)
#include "test_edit_menu.moc"
