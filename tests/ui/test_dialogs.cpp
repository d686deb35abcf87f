// The workspace dialogs: header dialog (Cancel, Save, axis, date field and calendar), project
// settings, new project, project summary and About, through the DialogHost.
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "core/i18n/translate.hpp"
#include "core/model/chain_label.hpp"
#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "support/main_window_fixture.hpp"
#include "ui/dialogs/about_dialog.hpp"
#include "ui/dialogs/about_facts.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/date_field.hpp"
#include "ui/dialogs/dialog_host.hpp"
#include "ui/dialogs/new_project_dialog.hpp"
#include "ui/dialogs/project_settings_dialog.hpp"
#include "ui/dialogs/project_summary_dialog.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;

namespace {

// The dialog of that kind on screen over the window, if any.
template <typename D>
D* shown(QWidget* window) {
    // Returns the first visible dialog of type D anywhere under the window. Hidden instances still
    // in the tree are skipped, and nullptr means none is on screen.
    for (D* d : window->findChildren<D*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// A dialog's parts as a user finds them: its card, fields by their names, buttons by their texts.
QWidget* dialogPanel(QWidget* dialog) { return dialog->findChild<QWidget*>("dialogPanel"); }
// Looked up by its name through test::findByName, not by its text, so it is found whatever the
// interface language.
QAbstractButton* closeButton(QWidget* dialog) { return test::findByName<QAbstractButton>(dialog, "Close"); }
QLineEdit* namedField(QWidget* dialog, const QString& name) {
    return test::findByName<QLineEdit>(dialog, name);
}
// Matches the exact text and requires isVisibleTo(dialog), so a hidden button with the same text
// is passed over. Returns nullptr when nothing matches.
QPushButton* button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(dialog)) return b;
    return nullptr;
}

// The date field's parts as a user finds them: the picker by its name, Today by its text, the open
// pop-up's calendar, its title and the day buttons (each holding its date), first week first.
QPushButton* picker(QWidget* field, const char* locale) {
    // The picker's name is the translated "chainHeader.date" text, so callers must pass the same
    // locale the field was built with.
    return test::findByName<QPushButton>(field,
                                         QString::fromStdString(translate(locale, "chainHeader.date")));
}
// The calendar is looked for only inside the active pop-up. A nullptr result therefore also means
// the pop-up is closed, which is how a test checks that it stayed open.
MonthCalendar* openCalendar() {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup->findChild<MonthCalendar*>() : nullptr;
}
// Dereferences the label without a check, so it assumes a child named "calendarTitle" exists.
QString calendarTitle(MonthCalendar* calendar) {
    return calendar->findChild<QLabel*>(QStringLiteral("calendarTitle"))->text();
}
// Only buttons that carry a valid "date" property count as days; any other push buttons of the
// calendar are left out. Callers take the first entry as the first shown day.
QList<QPushButton*> days(MonthCalendar* calendar) {
    QList<QPushButton*> out;
    for (QPushButton* b : calendar->findChildren<QPushButton*>())
        if (b->property("date").isValid()) out << b;
    return out;
}
// Returns nullptr when the date is not among the shown days.
QPushButton* day(MonthCalendar* calendar, QDate date) {
    for (QPushButton* b : days(calendar))
        if (b->property("date").toDate() == date) return b;
    return nullptr;
}
// The colour the picker's text is drawn in.
QRgb pickerTextColour(QPushButton* picker) {
    // Polishing first applies the style sheet, so the palette read next holds the styled text
    // colour rather than the default one.
    picker->ensurePolished();
    return picker->palette().color(QPalette::ButtonText).rgba();
}

// Each character goes in as a key click with Key_unknown and the character as its text. The widget
// thus gets typed input through its normal key handling, unlike setText, and it replaces any
// selected text.
void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

// Each test builds a fresh store and a 1280 × 800 window holding a DialogHost. Dialogs requested
// through store->openDialog are then found as visible descendants of the window.
class TestDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    // A member that outlives each test, so cleanup clears the URLs it recorded.
    test::FakeHostServices host;
    std::unique_ptr<QWidget> window;

    template <typename D>
    D* shown() const {
        return ::shown<D>(window.get());
    }

    // The first chain's label in the store's current locale. Tests compare it before and after an
    // edit to see whether the header reached the store.
    std::string label() const {
        return formatChainLabel(*store->state().project.chains[0], store->state().locale);
    }

private slots:
    // The DialogHost is owned by the window and goes with it, so no pointer to it is kept. Waiting
    // for exposure lets the width and position checks see laid-out widgets.
    void init() {
        store = std::make_unique<AppStore>();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        new DialogHost(*store, host, window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // The window goes first because the DialogHost inside it was given the store by reference.
    void cleanup() {
        window.reset();
        store.reset();
        host.openedUrls.clear();
    }

    // An edit in the header dialog stays in its working copy: Cancel drops it and Save writes it.
    void headerDialogCancelAndSave() {
        const std::string before = label();
        store->openDialog(Dialog::ChainHeader);
        ChainHeaderDialog* d = shown<ChainHeaderDialog>();
        QVERIFY(d && d->isVisible());
        // The panel width at the fixture's 1280 px window; a narrow window caps it at 512 instead.
        QCOMPARE(dialogPanel(d)->width(), 672);
        QVERIFY(closeButton(d));  // named in the interface's language
        namedField(d, "ID")->selectAll();
        // Typing over the selection replaces the stored "1" with " 42", leading blank included.
        typeInto(namedField(d, "ID"), " 42");
        QCOMPARE(label(), before);  // only Save changes the store
        QTest::mouseClick(button(d, "Cancel"), Qt::LeftButton);
        QVERIFY(store->state().openDialog == Dialog::None);
        QVERIFY(!shown<ChainHeaderDialog>());
        QCOMPARE(label(), before);

        // Opening again takes a fresh working copy.
        store->openDialog(Dialog::ChainHeader);
        d = shown<ChainHeaderDialog>();
        // After Cancel the field shows the stored "1" again, not the " 42" that was dropped.
        QCOMPARE(namedField(d, "ID")->text(), QString("1"));
        namedField(d, "ID")->selectAll();
        typeInto(namedField(d, "ID"), " 42");
        QTest::mouseClick(button(d, "Save"), Qt::LeftButton);
        QCOMPARE(activeHeader(store->state()).interfaceId, std::string(" 42"));  // blanks kept
        QCOMPARE(store->state().project.chains[0]->header.interfaceId, std::string(" 42"));
        QVERIFY(store->state().openDialog == Dialog::None);
    }

    // Tries three ways of leaving: Escape in a field, a click on the dialog at (5, 5) over the
    // overlay around the panel, and the close button. Each one must close the dialog and leave the
    // typed "X" out of the store.
    void escapeOverlayAndCrossCloseLikeCancel() {
        for (int way = 0; way < 3; ++way) {
            store->openDialog(Dialog::ChainHeader);
            ChainHeaderDialog* d = shown<ChainHeaderDialog>();
            QVERIFY(d);
            namedField(d, "ID")->selectAll();
            typeInto(namedField(d, "ID"), "X");
            if (way == 0) QTest::keyClick(namedField(d, "ID"), Qt::Key_Escape);
            if (way == 1) QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
            if (way == 2) QTest::mouseClick(closeButton(d), Qt::LeftButton);
            QVERIFY2(store->state().openDialog == Dialog::None, qPrintable(QString::number(way)));
            QCOMPARE(activeHeader(store->state()).interfaceId, std::string("1"));
        }
    }

    // The stored axis is empty, yet the box shows "Z" while "X" is its first item. Saving without
    // a change keeps the empty value, so the shown default is never written back.
    void emptyAxisShowsZAndStaysEmpty() {
        HeaderPatch p;
        p.axis = std::string();
        store->setHeader(p);
        store->openDialog(Dialog::ChainHeader);
        ChainHeaderDialog* d = shown<ChainHeaderDialog>();
        QCOMPARE(test::findByName<QComboBox>(d, "Axis")->currentText(), QString("Z"));
        QCOMPARE(test::findByName<QComboBox>(d, "Axis")->itemText(0), QString("X"));
        d->save();
        QCOMPARE(activeHeader(store->state()).axis, std::string());
    }

    // Changing the header while the dialog is open updates its field at once, without reopening.
    void workingCopyFollowsTheStoredHeader() {
        store->openDialog(Dialog::ChainHeader);
        HeaderPatch p;
        p.version = std::string("2.0");
        store->setHeader(p);
        QCOMPARE(namedField(shown<ChainHeaderDialog>(), "Version")->text(), QString("2.0"));
    }

    // Tests a standalone DateField with a local store that shadows the member. Starting the report
    // at "unset" shows that an empty string was really reported, not merely left unset.
    void dateFieldCalendarAndClearing() {
        AppStore store;
        DateField field(store, "en-US");
        QString reported = QStringLiteral("unset");
        field.setOnChange([&](const QString& v) { reported = v; });
        field.setValue("2024-01-05");
        QPushButton* pick = picker(&field, "en-US");
        QCOMPARE(pick->text(), QString("2024-01-05"));
        field.show();
        QTest::mouseClick(pick, Qt::LeftButton);
        MonthCalendar* cal = openCalendar();
        QVERIFY(cal);
        QCOMPARE(calendarTitle(cal), QString("January 2024"));
        // A separate, unshown zh-CN calendar, used only to check its title format.
        MonthCalendar zh(store, "zh-CN");
        zh.showMonth(2024, 12);
        QCOMPARE(calendarTitle(&zh), QString::fromUtf8("2024年12月"));
        // English weeks start on Sunday: the first shown day is the Sunday before 1 January 2024
        // (a Monday).
        QCOMPARE(days(cal).first()->property("date").toDate(), QDate(2023, 12, 31));
        // Clicking the day that is already selected clears the value: the empty string is reported
        // and the muted placeholder is shown.
        QPushButton* fifth = day(cal, QDate(2024, 1, 5));
        QVERIFY(fifth->property("selected").toBool());
        QTest::mouseClick(fifth, Qt::LeftButton);
        QCOMPARE(reported, QString(""));
        QCOMPARE(pick->text(), QString("Select date"));
        QCOMPARE(pickerTextColour(pick), currentPalette().mutedForeground.rgba());  // the placeholder, muted
        QCOMPARE(openCalendar(), cal);  // stays open after a click
        // Picking another day reports it in ISO form and brings back the normal text colour.
        QTest::mouseClick(day(cal, QDate(2024, 1, 9)), Qt::LeftButton);
        QCOMPARE(reported, QString("2024-01-09"));
        QCOMPARE(pickerTextColour(pick), currentPalette().foreground.rgba());
        // Today reports the current date in yyyy-MM-dd form, so the expected value is taken from
        // the clock at run time.
        QTest::mouseClick(button(&field, "Today"), Qt::LeftButton);
        QCOMPARE(reported, QDate::currentDate().toString("yyyy-MM-dd"));
    }

    // A value that cannot be read shows the placeholder in the normal colour, unlike a cleared
    // one, and selects no day in the calendar.
    void unreadableDateShowsThePlaceholderUnmuted() {
        AppStore store;
        DateField field(store, "zh-CN");
        field.setValue("2024/01/05");
        QPushButton* pick = picker(&field, "zh-CN");
        QCOMPARE(pick->text(), QString::fromUtf8("选择日期"));
        QCOMPARE(pickerTextColour(pick), currentPalette().foreground.rgba());
        field.show();
        QTest::mouseClick(pick, Qt::LeftButton);
        MonthCalendar* cal = openCalendar();
        QVERIFY(cal);
        for (QPushButton* b : days(cal)) QVERIFY(!b->property("selected").toBool());
        // Chinese weeks start on Monday: 1 January 2024 (a Monday) is the first shown day.
        cal->showMonth(2024, 1);
        QCOMPARE(days(cal).first()->property("date").toDate(), QDate(2024, 1, 1));
        // readDateText rejects an impossible day and a two-digit year, and accepts the 2024 leap
        // day.
        QVERIFY(!readDateText("2024-02-30"));
        QVERIFY(!readDateText("24-01-05"));
        QCOMPARE(*readDateText("2024-02-29"), QDate(2024, 2, 29));
    }

    // Clearing the name and pressing Return stores an empty name and closes the dialog. Reopened,
    // the field starts empty, so the typed " Rig " is saved with its blanks.
    void projectSettingsStoresTheNameAsTyped() {
        store->openDialog(Dialog::ProjectSettings);
        ProjectSettingsDialog* d = shown<ProjectSettingsDialog>();
        QVERIFY(d);
        QCOMPARE(dialogPanel(d)->width(), 448);
        QVERIFY(namedField(d, "Project Name")->hasFocus());
        QCOMPARE(namedField(d, "Project Name")->placeholderText(), QString("Untitled Project"));
        namedField(d, "Project Name")->clear();
        QTest::keyClick(namedField(d, "Project Name"), Qt::Key_Return);
        QCOMPARE(store->state().project.projectName, std::string());
        QVERIFY(store->state().openDialog == Dialog::None);

        store->openDialog(Dialog::ProjectSettings);
        d = shown<ProjectSettingsDialog>();
        typeInto(namedField(d, "Project Name"), " Rig ");
        QTest::mouseClick(button(d, "OK"), Qt::LeftButton);
        QCOMPARE(store->state().project.projectName, std::string(" Rig "));
    }

    // Although a second chain was added first, the new project has one chain with three rows. Its
    // name comes from "  Rig  " trimmed to "Rig" and is accepted with the keypad Enter key.
    void newProjectTrimsTheNameAndReplacesTheProject() {
        store->addToleranceChain();
        store->openDialog(Dialog::NewProject);
        NewProjectDialog* d = shown<NewProjectDialog>();
        QVERIFY(d && namedField(d, "Project Name")->text().isEmpty());
        typeInto(namedField(d, "Project Name"), "  Rig  ");
        QTest::keyClick(namedField(d, "Project Name"), Qt::Key_Enter);
        QCOMPARE(store->state().project.projectName, std::string("Rig"));
        QCOMPARE(store->state().project.chains.size(), size_t(1));
        QCOMPARE(activeRows(store->state()).size(), size_t(3));
        QVERIFY(!shown<NewProjectDialog>());
    }

    // After NA is set on both limits, the first chain is selected again. The counts then show one
    // OK chain and one NA chain out of two.
    void summaryCountsAndIncludesUnsavedEdits() {
        store->addToleranceChain();  // a chain without rows: both limits set, no rows
        SpecificationPatch na;
        na.lowerLimit = LimitValue::na();
        na.upperLimit = LimitValue::na();
        store->setSpecification(na);
        store->selectChain(store->state().project.chains[0]->id);
        store->openDialog(Dialog::ProjectSummary);
        ProjectSummaryDialog* d = shown<ProjectSummaryDialog>();
        QVERIFY(d);
        QCOMPARE(dialogPanel(d)->width(), 1024);
        QCOMPARE(d->findChild<QLabel*>("summaryCounts")->text(),
                 QString::fromUtf8("Total 2 chains · OK 1 · NOK 0 · NA 1"));
        QVERIFY(d->findChild<ProjectSummaryTable*>()->width() >= ProjectSummaryTable::MIN_WIDTH);
        // The painted table tells a screen reader its cells, line by line, the header first.
        const QStringList lines = d->findChild<ProjectSummaryTable*>()->accessibleDescription().split('\n');
        // One header line and one line for each of the two chains.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].startsWith("Tolerance Chain\tAxis\tDescription"));

        // An edit of the active chain shows at once.
        SpecificationPatch nok;
        nok.upperLimit = LimitValue(-0.29);
        store->setSpecification(nok);
        QCOMPARE(d->findChild<QLabel*>("summaryCounts")->text(),
                 QString::fromUtf8("Total 2 chains · OK 0 · NOK 1 · NA 1"));
        QVERIFY(
            d->findChild<ProjectSummaryTable*>()->accessibleDescription().split('\n')[1].contains("\tNOK"));
        // A locale change redraws the counts text in Chinese while the dialog stays open.
        store->setLocale("zh-CN");
        QCOMPARE(d->findChild<QLabel*>("summaryCounts")->text(),
                 QString::fromUtf8("共 2 条公差链 · OK 0 · NOK 1 · NA 1"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &esc);
        QVERIFY(!shown<ProjectSummaryDialog>());
    }

    // The summary table fills a dialog wider than it needs and scrolls sideways only in a narrower
    // one.
    void summaryTableFitsItsDialog_data() {
        // A 1280 px window leaves the table room to fill; an 800 px one does not.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("fits");
        QTest::newRow("1280 px") << 1280 << true;
        QTest::newRow("800 px") << 800 << false;
    }

    void summaryTableFitsItsDialog() {
        QFETCH(int, windowWidth);
        QFETCH(bool, fits);
        window->resize(windowWidth, 800);
        store->openDialog(Dialog::ProjectSummary);
        ProjectSummaryDialog* d = shown<ProjectSummaryDialog>();
        QVERIFY(d);
        QApplication::processEvents();
        // A widget placed in a QScrollArea is reparented to its viewport, so the table's
        // grandparent is the scroll area.
        auto* scroll =
            qobject_cast<QScrollArea*>(d->findChild<ProjectSummaryTable*>()->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // The table's own scroll area is as wide as the dialog's body, less its padding.
        QVERIFY(scroll->mapTo(dialogPanel(d), QPoint(scroll->width(), 0)).x() <=
                dialogPanel(d)->width() - 24);
        const int room = scroll->viewport()->width();
        // Never narrower than its minimum nor than its columns' contents.
        const int least =
            std::max(ProjectSummaryTable::MIN_WIDTH, d->findChild<ProjectSummaryTable*>()->contentWidth());
        // For example, with a 900 px viewport and 700 px needed, the table is 900 wide. With a 500
        // px viewport it stays 700 wide, and the scroll bar's maximum is 200.
        if (fits) {
            QCOMPARE(d->findChild<ProjectSummaryTable*>()->width(), std::max(room, least));
        } else {
            QCOMPARE(d->findChild<ProjectSummaryTable*>()->width(), least);
            QVERIFY(scroll->horizontalScrollBar()->isVisible());
        }
        // The scroll bar shows exactly when the table is wider than the viewport, and it scrolls
        // by just the excess.
        QCOMPARE(scroll->horizontalScrollBar()->isVisible(),
                 d->findChild<ProjectSummaryTable*>()->width() > room);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(),
                 std::max(0, d->findChild<ProjectSummaryTable*>()->width() - room));
    }

    // Wide figures and long headers are shown whole: columns keep their contents' width and the
    // table scrolls sideways instead (only label and description wrap).
    void summaryColumnsNeverCutTheirTexts() {
        // A nominal of 25000, a tolerance of 12.5 and limits of ±123456.789 give the widest
        // figures, and a second chain adds rows. Both locales are checked.
        window->resize(1280, 800);
        ChainRowPatch wide;
        wide.nominalDim = 25000.0;
        wide.dimTolerance = 12.5;
        store->updateChainRow(activeRows(store->state())[0].id, wide);
        SpecificationPatch limits;
        limits.lowerLimit = LimitValue(-123456.789);
        limits.upperLimit = LimitValue(123456.789);
        store->setSpecification(limits);
        store->addToleranceChain();
        for (const char* locale : {LOCALE_EN_US, LOCALE_ZH_CN}) {
            store->setLocale(locale);
            store->openDialog(Dialog::ProjectSummary);
            ProjectSummaryDialog* d = shown<ProjectSummaryDialog>();
            QVERIFY(d);
            QApplication::processEvents();
            ProjectSummaryTable* table = d->findChild<ProjectSummaryTable*>();
            const std::vector<ProjectSummaryColumn> columns = projectSummaryColumns(locale);
            const std::vector<int> widths = table->columnWidths();
            QCOMPARE(widths.size(), columns.size());
            // The header is measured in the table font at DemiBold, and monospace cells in the
            // system fixed font at 12 px. The checks therefore assume these are the fonts the
            // table paints with.
            QFont header = table->font();
            header.setWeight(QFont::DemiBold);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                // Label and description are skipped because they wrap instead of widening their
                // column.
                if (columns[c].key == "description" || columns[c].key == "chainLabel") continue;
                // The text room is the column width less the cell padding on both sides.
                const int room = widths[c] - 2 * ProjectSummaryTable::CELL_PADDING;
                QStringList texts{QString::fromStdString(columns[c].label)};
                for (const ProjectSummaryRow& r : projectSummaryRows(store->state().project, locale))
                    texts << QString::fromStdString(projectSummaryCell(r, columns[c].key));
                QFont cell = table->font();
                if (columns[c].monospace) {
                    cell = QFontDatabase::systemFont(QFontDatabase::FixedFont);
                    cell.setPixelSize(12);
                }
                for (int t = 0; t < texts.size(); ++t) {
                    const int need = QFontMetrics(t == 0 ? header : cell).horizontalAdvance(texts[t]);
                    QVERIFY2(need <= room,
                             qPrintable(QString("%1 (%2): \"%3\" needs %4 of %5")
                                            .arg(QString::fromStdString(columns[c].key), locale, texts[t])
                                            .arg(need)
                                            .arg(room)));
                }
            }
            // Escape closes the dialog, so the next locale opens a fresh one.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &esc);
        }
    }

    // The labels must hold the name, version, date and authors joined as the language does.
    // Clicking the button must ask the host to open exactly one URL.
    void aboutListsTheFactsAndOpensTheDownloadPage() {
        store->openDialog(Dialog::About);
        AboutDialog* d = shown<AboutDialog>();
        QVERIFY(d);
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>()) texts << l->text();
        QVERIFY(texts.contains("Zelkora Calculator"));
        QVERIFY(texts.contains("0.1.0"));
        QVERIFY(texts.contains("2026-06-26"));
        QVERIFY(texts.contains(QString::fromStdString(joinAndList(authorNames(), "en-US"))));
        QTest::mouseClick(button(d, "Download page"), Qt::LeftButton);
        QCOMPARE(host.openedUrls, QStringList{QString::fromUtf8(DOWNLOAD_PAGE_URL)});
        QVERIFY(QString::fromUtf8(DOWNLOAD_PAGE_URL).endsWith("/zelkora#downloads"));
    }

    // English uses a serial comma for three names and a bare "and" for two; Chinese joins with 、
    // and 和. authorNames splits on ';', trims blanks and drops empty names.
    void authorsJoinAsTheLanguageDoes() {
        const std::vector<std::string> abc{"A", "B", "C"};
        QCOMPARE(joinAndList(abc, "en-US"), std::string("A, B, and C"));
        QCOMPARE(joinAndList(abc, "zh-CN"), std::string("A、B和C"));
        QCOMPARE(joinAndList({"A", "B"}, "en-US"), std::string("A and B"));
        QCOMPARE(joinAndList({"A", "B"}, "zh-CN"), std::string("A和B"));
        QCOMPARE(joinAndList({"A"}, "en-US"), std::string("A"));
        QCOMPARE(authorNames(" A ; ;B;"), (std::vector<std::string>{"A", "B"}));
    }

    // In a 600 × 500 window the panel is at most 512 px wide and 450 px tall (9/10 of 500), and
    // its buttons are stacked.
    void narrowWindowsStackTheButtonsAndLimitTheWidth() {
        window->resize(600, 500);
        store->openDialog(Dialog::ChainHeader);
        ChainHeaderDialog* d = shown<ChainHeaderDialog>();
        QVERIFY(dialogPanel(d)->width() <= 512);
        QVERIFY(dialogPanel(d)->height() <= 500 * 9 / 10);
        // The confirming button stands on top.
        QVERIFY(button(d, "Save")->mapTo(d, QPoint()).y() < button(d, "Cancel")->mapTo(d, QPoint()).y());
    }

    // The header dialog is not shown in the help view. The request is kept, though, so switching
    // to the explorer view brings it up.
    void headerDialogOnlyInTheExplorerView() {
        store->setActiveView("help");
        store->openDialog(Dialog::ChainHeader);
        QVERIFY(!shown<ChainHeaderDialog>());
        store->setActiveView("explorer");
        QVERIFY(shown<ChainHeaderDialog>());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
