// NumericField: what typing shows and reports, leaving the field, and values from outside.
#include <QApplication>
#include <QFocusEvent>
#include <QtTest>

#include "ui/kit/numeric_field.hpp"

using namespace zelkora;

namespace {

// A field wired as the table wires it: every report goes to a "store" that echoes the value back.
struct Harness {
    // The field under test; the harness owns it, so each test row gets a fresh field with no text
    // or reports left over from another row.
    NumericField field;
    // Every value passed to the change callback, in order; tests read the last entry as what the
    // store holds.
    std::vector<std::optional<double>> reports;
    explicit Harness(bool allowNegative) {
        field.setAllowNegative(allowNegative);
        // The callback records the value and then hands it straight back through setValue, as the
        // store does, so every test also checks that this echo does not overwrite the text being
        // typed.
        field.setOnChange([this](std::optional<double> v) {
            reports.push_back(v);
            field.setValue(v);
        });
    }
    void leave() {
        // A FocusOut event sent directly runs the field's leave handling without showing a window
        // or moving real keyboard focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&field, &out);
    }
};

// Types text key by key, including characters outside ASCII.
void typeText(QWidget* w, const QString& text) {
    // Keys are sent as Key_unknown carrying the character as text, so characters with no Qt key
    // code, such as U+2212, still reach the field as typed input.
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

// Lets test columns and QFETCH hold std::optional<double>; the macro has to sit in the global
// namespace, outside the anonymous one.
Q_DECLARE_METATYPE(std::optional<double>)

class TestNumericField : public QObject {
    Q_OBJECT
private slots:
    void typing_data() {
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownWhileTyping");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<QString>("shownAfterLeaving");
        const std::optional<double> none;
        // With negatives not allowed, a minus is dropped as it is typed: "-" leaves empty text and
        // reports no value, and "-2" shows and stores 2.
        QTest::newRow("minus into a tolerance") << false << "-"
                                                << "" << none << "";
        QTest::newRow("-2 into a tolerance") << false << "-2"
                                             << "2" << std::optional<double>(2) << "2";
        QTest::newRow("typographic minus stripped") << false << "\u22123"
                                                    << "3" << std::optional<double>(3) << "3";
        QTest::newRow("negative nominal") << true << "-2.5"
                                          << "-2.5" << std::optional<double>(-2.5) << "-2.5";
        // Text that does not parse stays visible while typing but reports no value; on leaving it
        // is replaced by the stored value's form, which is empty. A decimal comma is treated the
        // same way.
        QTest::newRow("abc") << true << "abc"
                             << "abc" << none << "";
        QTest::newRow("decimal comma") << true << "1,5"
                                       << "1,5" << none << "";
        QTest::newRow("1.5") << true << "1.5"
                             << "1.5" << std::optional<double>(1.5) << "1.5";
        // Parsed forms are kept while typing and rewritten on leaving: "0x10" becomes 16, "2e3"
        // becomes 2000, "3." becomes 3, "1.50" becomes 1.5 and " 4 " becomes 4.
        QTest::newRow("hex") << true << "0x10"
                             << "0x10" << std::optional<double>(16) << "16";
        QTest::newRow("exponent") << true << "2e3"
                                  << "2e3" << std::optional<double>(2000) << "2000";
        QTest::newRow("trailing point") << true << "3."
                                        << "3." << std::optional<double>(3) << "3";
        QTest::newRow("trailing zeros") << true << "1.50"
                                        << "1.50" << std::optional<double>(1.5) << "1.5";
        QTest::newRow("blanks") << true << " 4 "
                                << " 4 " << std::optional<double>(4) << "4";
    }

    void typing() {
        QFETCH(bool, allowNegative);
        QFETCH(QString, typed);
        QFETCH(QString, shownWhileTyping);
        QFETCH(std::optional<double>, stored);
        QFETCH(QString, shownAfterLeaving);
        Harness h(allowNegative);
        // Clears the field through the outside path, so every row starts from empty text.
        h.field.setValue(std::nullopt);
        typeText(&h.field, typed);
        QCOMPARE(h.field.text(), shownWhileTyping);
        // Every keystroke reports; the last report is what the store holds.
        QVERIFY(!h.reports.empty() || typed.isEmpty());
        // For "2e3" the last report is 2000 while the text still reads "2e3", because the echoed
        // 2000 reads the same as that text.
        QCOMPARE(h.reports.back(), stored);
        h.leave();
        QCOMPARE(h.field.text(), shownAfterLeaving);
    }

    void everyKeystrokeReportsAndTheEchoLeavesTheText() {
        Harness h(true);
        h.field.setValue(8.0);
        QCOMPARE(h.field.text(), QString("8"));
        // Selecting all makes the first key replace "8", so the reports start from "1".
        h.field.selectAll();
        QTest::keyClicks(&h.field, "1.");
        // Two keys give two reports: "1" reports 1 and "1." also reports 1. The echo of 1 finds
        // the text already reading as 1 and leaves "1.", so the point is not lost.
        QCOMPARE(h.reports.size(), size_t(2));
        QCOMPARE(h.reports[0], std::optional<double>(1));
        QCOMPARE(h.reports[1], std::optional<double>(1));
        QCOMPARE(h.field.text(), QString("1."));
        QTest::keyClicks(&h.field, "0");
        QCOMPARE(h.field.text(), QString("1.0"));
    }

    void outsideValuesShowOnlyWhenTheyDiffer() {
        NumericField f;
        f.setValue(1.5);
        QCOMPARE(f.text(), QString("1.5"));
        // Another chain selected: the text follows.
        f.setValue(0.2);
        QCOMPARE(f.text(), QString("0.2"));
        f.setValue(std::nullopt);
        QCOMPARE(f.text(), QString(""));
        // Text that already reads as the new value stays as typed.
        f.setText("2.0");
        f.setValue(2.0);
        QCOMPARE(f.text(), QString("2.0"));
        // The same value again does not touch the text.
        f.setText("junk");
        // Because 2.0 matches the value set last, the text is left as "junk" even though it no
        // longer reads as 2.
        f.setValue(2.0);
        QCOMPARE(f.text(), QString("junk"));
        // Very large and very small magnitudes are expected in exponent form: 1e21 shows as
        // "1e+21" and 1e-7 as "1e-7".
        f.setValue(1e21);
        QCOMPARE(f.text(), QString("1e+21"));
        f.setValue(1e-7);
        QCOMPARE(f.text(), QString("1e-7"));
    }

    void enterNormalisesAndLeaves() {
        // A real window is shown and made active because hasFocus is only true for widgets in the
        // active window.
        QWidget window;
        auto* a = new NumericField(&window);
        auto* b = new NumericField(&window);
        // Moves b off a's position so the two fields do not overlap.
        b->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        a->setFocus();
        QTest::keyClicks(a, "5.");
        // Return both rewrites "5." as "5" and hands focus to b, the other field in the window.
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(a->text(), QString("5"));
        QVERIFY(!a->hasFocus());
        QVERIFY(b->hasFocus());
    }
};

QTEST_MAIN(TestNumericField)
#include "test_numeric_field.moc"
