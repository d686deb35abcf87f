// Ctrl/Meta+S and Ctrl/Meta+O work anywhere in the program: in a text field, on a button, in a
// modal dialog; the key's own effect is suppressed.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "support/main_window_fixture.hpp"

using namespace zelkora;
using namespace zelkora::test;

class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a key, its modifiers and how many save and open dialogs that one press must
    // raise; Ctrl+Shift+S counts as a save because Save As goes through the same save dialog, and
    // the plain S and Alt+S rows expect neither dialog.
    void saveAndOpenFromATextField_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("opens");
        // Ctrl and Meta rows stand side by side for S and for O, so either modifier alone must
        // reach the shortcut.
        QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << 1 << 0;
        QTest::newRow("Meta+S") << int(Qt::Key_S) << int(Qt::MetaModifier) << 1 << 0;
        QTest::newRow("Ctrl+Shift+S saves as")
            << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << 1 << 0;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 0 << 1;
        QTest::newRow("Meta+O") << int(Qt::Key_O) << int(Qt::MetaModifier) << 0 << 1;
        QTest::newRow("plain S types") << int(Qt::Key_S) << int(Qt::NoModifier) << 0 << 0;
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << 0 << 0;
    }
    void saveAndOpenFromATextField() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, saves);
        QFETCH(int, opens);
        // A new fixture per row, so the dialog counts of one row never carry into the next.
        WindowFixture f;
        auto* cell = findByName<QLineEdit>(f.window.get(), "cell");
        QVERIFY(cell);
        // The field holds the focus, so the press starts inside an editor that would otherwise
        // take the letter as text.
        cell->setFocus();
        QTest::keyClick(cell, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        settle();
        QCOMPARE(int(f.host.saveDialogs.size()), saves);
        QCOMPARE(int(f.host.openDialogs.size()), opens);
        // The shortcut never reaches the field as text.
        if (saves + opens > 0) QCOMPARE(cell->text(), QString());
    }

    // The window's other keys: Save As asks for a new file even when the path is known, New
    // Project opens its dialog, F1 the user guide, Ctrl+Q closes the window; none acts behind a
    // modal dialog.
    void windowKeys() {
        ViewFactory views = plainViews();
        views.dialogs = [](QWidget*) { return DialogEntryPoints{.workspaceDialogs = true}; };
        WindowFixture f(nullptr, QSize(1280, 800), views);
        auto* cell = findByName<QLineEdit>(f.window.get(), "cell");
        QVERIFY(cell);
        // A single answer is pushed, so the Ctrl+S that follows has a path; the Ctrl+Shift+S after
        // it then shows that Save As still opens a dialog although the path is known.
        f.host.saveAnswers.push_back(QString("/home/u/a.zelkora.json"));
        cell->setFocus();
        QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);
        settle();
        QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        // Two dialogs in all, and only the second one's title tells Save As apart from Save.
        QCOMPARE(f.host.saveDialogs.size(), 2);
        QCOMPARE(f.host.saveDialogs[1].title, QString("Save As"));
        QTest::keyClick(cell, Qt::Key_N, Qt::ControlModifier);
        settle();
        QCOMPARE(f.store->state().openDialog, Dialog::NewProject);
        // The New Project dialog is closed here, so the check below that no dialog is open means
        // that the Ctrl+N sent behind the modal dialog did nothing.
        f.store->closeDialog(Dialog::NewProject);
        QTest::keyClick(cell, Qt::Key_F1);
        settle();
        QCOMPARE(f.store->state().activeView, std::string(VIEW_HELP));
        {
            // The modal dialog lives in this block, so it is gone before the last Ctrl+Q, which
            // then has to reach and close the window.
            QDialog dialog(f.window.get());
            dialog.setModal(true);
            dialog.show();
            (void)QTest::qWaitForWindowExposed(&dialog);
            QTest::keyClick(&dialog, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier);
            settle();
            QCOMPARE(f.store->state().openDialog, Dialog::None);
            QVERIFY(f.window->isVisible());
        }
        QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);
        settle();
        QVERIFY(!f.window->isVisible());
    }

    void saveWhileAModalDialogIsOpen() {
        WindowFixture f;
        QDialog dialog(f.window.get());
        // The field belongs to the dialog, so it is deleted along with the dialog at the end of
        // the test.
        auto* field = new QLineEdit(&dialog);
        dialog.setModal(true);
        dialog.show();
        (void)QTest::qWaitForWindowExposed(&dialog);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        settle();
        QCOMPARE(f.host.saveDialogs.size(), 1);
        QCOMPARE(field->text(), QString());
    }

    void saveFailureFromTheKeyShowsTheMessage() {
        WindowFixture f;
        // The same path is marked unwritable and given as the save answer, so the save started by
        // the key has to fail.
        f.host.unwritable.insert("/x.zelkora.json");
        f.host.saveAnswers.push_back(QString("/x.zelkora.json"));
        // A button holds the focus here, not a field, so the failure path is reached from a widget
        // that takes no text.
        auto* button = findByName<QPushButton>(f.window.get(), "Add Tolerance Chain");
        button->setFocus();
        QTest::keyClick(button, Qt::Key_S, Qt::ControlModifier);
        settle();
        // One message, and its text starts with "Save failed.".
        QCOMPARE(f.host.messages.size(), 1);
        QVERIFY(f.host.messages[0].text.startsWith("Save failed."));
    }
};

QTEST_MAIN(TestShortcuts)
#include "test_shortcuts.moc"
