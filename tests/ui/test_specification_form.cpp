// The workspace header and specification form: limits, gasket mode, target Cpk, responsive grid.
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/workspace/specification_form.hpp"
#include "ui/workspace/workspace_header.hpp"

using namespace zelkora;

namespace {

// Each character goes out as its own key click with Key_unknown and the character as its text, so
// the field receives typed input rather than a setText call; an empty string sends nothing.
void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Replaces the whole content: typing over the selection overwrites it, while for empty text a
// Backspace clears the selection, since typing nothing would leave the old text in place.
void replaceText(NumericField* f, const QString& text) {
    f->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(f, Qt::Key_Backspace);
    } else {
        typeInto(f, text);
    }
}

// Returns the first descendant of type T whose accessible name matches exactly, or nullptr when
// there is none. Lookups go by the English names, so once setLocale translates the names (as
// formFollowsTheActiveChain shows) they stop matching.
template <typename T = QWidget>
T* named(QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>())
        if (w->accessibleName() == name) return w;
    return nullptr;
}

// The widget that Tab gives the focus to next.
QWidget* nextTab(QWidget* w) {
    // Walks the focus chain from w and stops when it comes back to w; it skips widgets without Tab
    // focus and those that are hidden or disabled, and returns nullptr when no other widget
    // qualifies. This checks the Tab order without sending any Tab key.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible() && n->isEnabled()) return n;
    return nullptr;
}

}  // namespace

// Each test gets a new store and a header built on it, shown at 1280 px, so every test starts from
// one new chain with the defaults that newChainStartsInLimitsMode checks.
class TestSpecificationForm : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    test::FakeHostServices host;
    // The header is built on *store and on host, so cleanup destroys it before the store.
    std::unique_ptr<WorkspaceHeader> header;

    // Looked up again on each call instead of being kept in a member, because the header owns the
    // form and init replaces the header before every test.
    SpecificationForm* form() const { return header->findChild<SpecificationForm*>(); }
    // The specification of whichever chain is active, read again from the store's state on each
    // call, so it reflects the latest edit.
    const Specification& spec() const { return activeSpecification(store->state()); }

    NumericField* field(const char* name) const { return named<NumericField>(header.get(), name); }
    QCheckBox* gasketMode() const {
        return named<QCheckBox>(header.get(), "Use gasket compression ratio to define spec limits");
    }

private slots:
    void init() {
        store = std::make_unique<AppStore>();
        header = std::make_unique<WorkspaceHeader>(*store, host);
        // 1280 px is the wide layout, in which narrowWindowsPutTheTargetInTheFormsLine expects the
        // target to sit to the right of the form.
        header->resize(1280, 300);
        header->show();
        QVERIFY(QTest::qWaitForWindowExposed(header.get()));
    }
    void cleanup() {
        header.reset();
        store.reset();
    }

    void newChainStartsInLimitsMode() {
        QCOMPARE(field("Lower Spec Limit")->text(), QString("-1"));
        QCOMPARE(field("Upper Spec Limit")->text(), QString("1"));
        QCOMPARE(field("Target Cpk")->text(), QString("1.5"));
        QCOMPARE(field("Target Cpk")->placeholderText(), QString("1.5"));
        QVERIFY(!gasketMode()->isChecked());
        QVERIFY(field("Lower Spec Limit")->isVisibleTo(header.get()));
        QVERIFY(!field("Gasket Nominal Thickness")->isVisibleTo(header.get()));
    }

    // Clearing the field stores NA instead of zero, and with an upper limit of NA the analysis's
    // cp is NA too.
    void clearingTheUpperLimitStoresNA() {
        replaceText(field("Upper Spec Limit"), "");
        QVERIFY(spec().upperLimit.isNA());
        QCOMPARE(field("Upper Spec Limit")->placeholderText(), QString("NA"));
        QVERIFY(store->state().analysis.cp.isNA());
        // A negative limit is accepted and stored unchanged, even above the other one.
        replaceText(field("Lower Spec Limit"), "-0.5");
        QCOMPARE(spec().lowerLimit, LimitValue(-0.5));
        replaceText(field("Upper Spec Limit"), "-2");
        QCOMPARE(spec().upperLimit, LimitValue(-2.0));
    }

    // A lone minus typed into Target Cpk or into any of the four gasket fields leaves the field
    // empty; in Target Cpk it also leaves targetCpk unset. The gasket fields are visible only
    // after the mode is switched on.
    void minusSignsHaveNoEffectOnGasketAndTargetFields() {
        replaceText(field("Target Cpk"), "-");
        QCOMPARE(field("Target Cpk")->text(), QString(""));
        QVERIFY(!spec().targetCpk.has_value());
        QTest::mouseClick(gasketMode(), Qt::LeftButton);
        for (const char* n :
             {"Gasket Nominal Thickness", "Gasket Tolerance (±)", "Min Compression %", "Max Compression %"}) {
            NumericField* f = field(n);
            QVERIFY2(f, n);
            QVERIFY(f->isVisibleTo(header.get()));
            typeInto(f, "-");
            QCOMPARE(f->text(), QString(""));
        }
    }

    // Turning the mode on sets both limits to NA at once. The expected limits are the nominal
    // times one minus the compression fraction: nominal 1 with max 20 % gives lower 1·(1−0.20) =
    // 0.8, and min 10 % gives upper 0.9. Until a minimum is typed the upper limit stays NA. Min 30
    // then gives upper 0.7, below the lower 0.8.
    void gasketModeDerivesTheLimitsOnEveryChange() {
        QTest::mouseClick(gasketMode(), Qt::LeftButton);
        QCOMPARE(spec().objectiveType, ObjectiveType::GasketCompression);
        QVERIFY(spec().lowerLimit.isNA() && spec().upperLimit.isNA());
        QVERIFY(!field("Lower Spec Limit")->isVisibleTo(header.get()));

        typeInto(field("Gasket Nominal Thickness"), "1");
        typeInto(field("Max Compression %"), "20");
        QCOMPARE(spec().lowerLimit, LimitValue(0.8));
        QVERIFY(spec().upperLimit.isNA());
        typeInto(field("Min Compression %"), "10");
        QCOMPARE(spec().upperLimit, LimitValue(0.9));
        // A minimum larger than the maximum is accepted; the lower limit then exceeds the upper.
        replaceText(field("Min Compression %"), "30");
        QVERIFY(spec().upperLimit.number() < spec().lowerLimit.number());

        // Switching off keeps the derived limits, now shown in the limit fields.
        QTest::mouseClick(gasketMode(), Qt::LeftButton);
        QCOMPARE(spec().objectiveType, ObjectiveType::Limits);
        QCOMPARE(field("Lower Spec Limit")->text(), QString("0.8"));
        QCOMPARE(spec().gasketNominalGap, std::optional<double>(1));
        // Switching on again derives the same limits from the stored gasket values.
        replaceText(field("Lower Spec Limit"), "5");
        QTest::mouseClick(gasketMode(), Qt::LeftButton);
        QCOMPARE(spec().lowerLimit, LimitValue(0.8));
    }

    void clickingTheLabelToggles() {
        QCheckBox* box = gasketMode();
        QCOMPARE(box->text(), QString("Use gasket compression ratio to define spec limits"));
        // The click lands 5 px from the right edge, over the label text rather than the box, and
        // still toggles it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 5, box->height() / 2));
        QVERIFY(box->isChecked());
    }

    // Zero is kept in the specification as it was typed, while the analysis's targetCpk is
    // expected to be 1.5.
    void zeroTargetIsStoredAndTheVerdictUsesOnePointFive() {
        replaceText(field("Target Cpk"), "0");
        QCOMPARE(spec().targetCpk, std::optional<double>(0));
        QCOMPARE(store->state().analysis.targetCpk, 1.5);
    }

    void chainInfoButtonOpensTheHeaderDialog() {
        IconButton* info = named<IconButton>(header.get(), "Chain Info");
        QCOMPARE(info->accessibleName(), QString("Chain Info"));
        QCOMPARE(info->toolTip(), QString("Chain Info"));
        QTest::mouseClick(info, Qt::LeftButton);
        QVERIFY(store->state().openDialog == Dialog::ChainHeader);
    }

    // Wide, form and target share the width; narrow, the target is one more field at the end of
    // the form's first line, limits or gasket, its fields level and its labels whole.
    void narrowWindowsPutTheTargetInTheFormsLine() {
        QWidget* target = field("Target Cpk");
        // Positions are mapped into the header's coordinates, so widgets with different parents
        // can be compared.
        const auto at = [this](QWidget* w) { return w->mapTo(header.get(), QPoint(0, 0)); };
        QVERIFY(at(target).x() > form()->geometry().right());
        header->resize(800, 400);
        // QTRY_ because the layout change after a resize may settle only when events have been
        // processed.
        QTRY_COMPARE(at(target).y(), at(field("Upper Spec Limit")).y());
        QVERIFY(at(target).x() > at(field("Upper Spec Limit")).x() + field("Upper Spec Limit")->width());
        // The target must match the upper limit field's width within 2 px, and that width must be
        // more than a quarter of the header.
        QTRY_VERIFY2(
            qAbs(target->width() - field("Upper Spec Limit")->width()) <= 2,
            qPrintable(QString("%1 vs %2").arg(target->width()).arg(field("Upper Spec Limit")->width())));
        QVERIFY(field("Upper Spec Limit")->width() > header->width() / 4);
        QVERIFY(at(target).x() + target->width() <= header->width());
        // Tab follows the line: Upper, Target Cpk, then the check box.
        QCOMPARE(nextTab(field("Upper Spec Limit")), target);
        QCOMPARE(nextTab(target), gasketMode());

        gasketMode()->click();
        QApplication::processEvents();
        NumericField* maxCompression = field("Max Compression %");
        QVERIFY(maxCompression);
        QTRY_COMPARE(at(target).y(), at(maxCompression).y());
        // In gasket mode, Nominal Thickness and Max Compression share one row, so the target joins
        // the line that holds four fields.
        QCOMPARE(at(field("Gasket Nominal Thickness")).y(), at(maxCompression).y());  // four in a line
        QVERIFY(at(target).x() > at(maxCompression).x());
        QCOMPARE(nextTab(maxCompression), target);
        // A label with a buddy is whole when the height it needs at its current width fits inside
        // its actual height.
        for (QLabel* label : header->findChildren<QLabel*>())
            if (label->isVisible() && label->buddy())
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(label->text()));
        // At 600 px the target moves to the line of Gasket Tolerance, and Tab then goes from the
        // target to Min Compression.
        header->resize(600, 400);
        QTRY_COMPARE(at(target).y(), at(field("Gasket Tolerance (±)")).y());
        QCOMPARE(nextTab(field("Gasket Tolerance (±)")), target);
        QCOMPARE(nextTab(target), field("Min Compression %"));

        // Back at 1280 px the target returns to the right of the form, and it comes after the
        // check box in Tab order.
        header->resize(1280, 400);
        QTRY_VERIFY(at(target).x() > form()->geometry().right());
        QVERIFY(target->isVisible());
        QCOMPARE(nextTab(gasketMode()), target);
    }

    // After addToleranceChain, setSpecification changes the new chain, which shows -3. Selecting
    // the first chain brings back its own -1, and the same field widget gets a translated
    // accessible name after the locale changes.
    void formFollowsTheActiveChain() {
        store->addToleranceChain();
        SpecificationPatch p;
        p.lowerLimit = LimitValue(-3.0);
        store->setSpecification(p);
        QCOMPARE(field("Lower Spec Limit")->text(), QString("-3"));
        store->selectChain(store->state().project.chains[0]->id);
        QCOMPARE(field("Lower Spec Limit")->text(), QString("-1"));
        NumericField* target = field("Target Cpk");
        store->setLocale("zh-CN");
        QCOMPARE(target->accessibleName(), QString::fromUtf8("目标 Cpk"));
    }
};

QTEST_MAIN(TestSpecificationForm)
#include "test_specification_form.moc"
