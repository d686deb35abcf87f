// The workspace dialogs: header dialog (Cancel, Save, axis, date field and calendar), project
// settings, new project, project summary and About, through the DialogHost.
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "core/model/chain_factory.hpp"
#include "core/model/chain_label.hpp"
#include "core/store/app_store.hpp"
#include "support/fake_host_services.hpp"
#include "support/main_window_fixture.hpp"
#include "support/themed_store.hpp"
#include "ui/dialogs/about_dialog.hpp"
#include "ui/dialogs/about_facts.hpp"
#include "ui/dialogs/chain_header_dialog.hpp"
#include "ui/dialogs/date_field.hpp"
#include "ui/dialogs/dialog_host.hpp"
#include "ui/dialogs/new_project_dialog.hpp"
#include "ui/dialogs/project_settings_dialog.hpp"
#include "ui/dialogs/project_summary_dialog.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/alignment_menu.hpp"
#include "ui/workspace/chain_row_editor.hpp"
#include "ui/workspace/chain_table.hpp"
#include "ui/workspace/chain_table_pane.hpp"
#include "ui/workspace/chain_toolbar.hpp"
#include "ui/workspace/workspace_header.hpp"

using namespace zelkora;

namespace {

// The dialog of that kind on screen over the window, if any.
template <typename D>
D* shown(QWidget* window) {
    for (D* d : window->findChildren<D*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// A dialog's parts as a user finds them: its card, fields by their names, buttons by their texts.
QWidget* dialogPanel(QWidget* dialog) { return dialog->findChild<QWidget*>("dialogPanel"); }
QAbstractButton* closeButton(QWidget* dialog) { return test::findByName<QAbstractButton>(dialog, "Close"); }
QLineEdit* namedField(QWidget* dialog, const QString& name) {
    return test::findByName<QLineEdit>(dialog, name);
}
QPushButton* button(QWidget* dialog, const QString& text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(dialog)) return b;
    return nullptr;
}

void typeInto(QWidget* w, const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<AppStore> store;
    test::FakeHostServices host;
    std::unique_ptr<QWidget> window;

    template <typename D>
    D* shown() const {
        return ::shown<D>(window.get());
    }

    std::string label() const {
        return formatChainLabel(*store->state().project.chains[0], store->state().locale);
    }

private slots:
    void init() {
        store = std::make_unique<AppStore>();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        new DialogHost(*store, host, window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        store.reset();
        host.openedUrls.clear();
    }

    void headerDialogCancelAndSave() {
        const std::string before = label();
        store->openDialog(Dialog::ChainHeader);
        ChainHeaderDialog* d = shown<ChainHeaderDialog>();
        QVERIFY(d && d->isVisible());
        QCOMPARE(dialogPanel(d)->width(), 672);
        QVERIFY(closeButton(d));  // named in the interface's language
        namedField(d, "ID")->selectAll();
        typeInto(namedField(d, "ID"), " 42");
        QCOMPARE(label(), before);  // only Save changes the store
        QTest::mouseClick(button(d, "Cancel"), Qt::LeftButton);
        QVERIFY(store->state().openDialog == Dialog::None);
        QVERIFY(!shown<ChainHeaderDialog>());
        QCOMPARE(label(), before);

        // Opening again takes a fresh working copy.
        store->openDialog(Dialog::ChainHeader);
        d = shown<ChainHeaderDialog>();
        QCOMPARE(namedField(d, "ID")->text(), QString("1"));
        namedField(d, "ID")->selectAll();
        typeInto(namedField(d, "ID"), " 42");
        QTest::mouseClick(button(d, "Save"), Qt::LeftButton);
        QCOMPARE(activeHeader(store->state()).interfaceId, std::string(" 42"));  // blanks kept
        QCOMPARE(store->state().project.chains[0]->header.interfaceId, std::string(" 42"));
        QVERIFY(store->state().openDialog == Dialog::None);
    }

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

    void workingCopyFollowsTheStoredHeader() {
        store->openDialog(Dialog::ChainHeader);
        HeaderPatch p;
        p.version = std::string("2.0");
        store->setHeader(p);
        QCOMPARE(namedField(shown<ChainHeaderDialog>(), "Version")->text(), QString("2.0"));
    }

    void dateFieldCalendarAndClearing() {
        AppStore store;
        DateField field(store, "en-US");
        QString reported = QStringLiteral("unset");
        field.setOnChange([&](const QString& v) { reported = v; });
        field.setValue("2024-01-05");
        QCOMPARE(field.pickerButton()->text(), QString("2024-01-05"));
        field.show();
        field.openPopup();
        MonthCalendar* cal = field.openCalendar();
        QVERIFY(cal);
        QCOMPARE(cal->title(), QString("January 2024"));
        MonthCalendar zh(store, "zh-CN");
        zh.showMonth(2024, 12);
        QCOMPARE(zh.title(), QString::fromUtf8("2024年12月"));
        QCOMPARE(cal->firstDayOfWeek(), Qt::Sunday);
        // The first shown day is the Sunday before 1 January 2024 (a Monday).
        QCOMPARE(cal->dayButtons().first()->property("date").toDate(), QDate(2023, 12, 31));
        QPushButton* fifth = cal->dayButton(QDate(2024, 1, 5));
        QVERIFY(fifth->property("selected").toBool());
        QTest::mouseClick(fifth, Qt::LeftButton);
        QCOMPARE(reported, QString(""));
        QVERIFY(field.placeholderMuted());
        QCOMPARE(field.pickerButton()->text(), QString("Select date"));
        QVERIFY(field.openCalendar());  // stays open after a click
        QTest::mouseClick(cal->dayButton(QDate(2024, 1, 9)), Qt::LeftButton);
        QCOMPARE(reported, QString("2024-01-09"));
        QTest::mouseClick(field.todayButton(), Qt::LeftButton);
        QCOMPARE(reported, QDate::currentDate().toString("yyyy-MM-dd"));
    }

    void unreadableDateShowsThePlaceholderUnmuted() {
        AppStore store;
        DateField field(store, "zh-CN");
        field.setValue("2024/01/05");
        QVERIFY(field.showsPlaceholder());
        QVERIFY(!field.placeholderMuted());
        QCOMPARE(field.pickerButton()->text(), QString::fromUtf8("选择日期"));
        field.show();
        field.openPopup();
        MonthCalendar* cal = field.openCalendar();
        QCOMPARE(cal->firstDayOfWeek(), Qt::Monday);
        for (QPushButton* b : cal->dayButtons()) QVERIFY(!b->property("selected").toBool());
        QVERIFY(!readDateText("2024-02-30"));
        QVERIFY(!readDateText("24-01-05"));
        QCOMPARE(*readDateText("2024-02-29"), QDate(2024, 2, 29));
    }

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
        QCOMPARE(d->rows().size(), size_t(2));
        QCOMPARE(d->findChild<QLabel*>("summaryCounts")->text(),
                 QString::fromUtf8("Total 2 chains · OK 1 · NOK 0 · NA 1"));
        QVERIFY(d->findChild<ProjectSummaryTable*>()->width() >= ProjectSummaryTable::MIN_WIDTH);
        QVERIFY(d->findChild<ProjectSummaryTable*>()->lineTexts().first().startsWith(
            "Tolerance Chain|Axis|Description"));

        // An edit of the active chain shows at once.
        SpecificationPatch nok;
        nok.upperLimit = LimitValue(-0.29);
        store->setSpecification(nok);
        QCOMPARE(d->rows()[0].outcome, std::string("NOK"));
        QCOMPARE(d->findChild<QLabel*>("summaryCounts")->text(),
                 QString::fromUtf8("Total 2 chains · OK 0 · NOK 1 · NA 1"));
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
        if (fits) {
            QCOMPARE(d->findChild<ProjectSummaryTable*>()->width(), std::max(room, least));
        } else {
            QCOMPARE(d->findChild<ProjectSummaryTable*>()->width(), least);
            QVERIFY(scroll->horizontalScrollBar()->isVisible());
        }
        QCOMPARE(scroll->horizontalScrollBar()->isVisible(),
                 d->findChild<ProjectSummaryTable*>()->width() > room);
        QCOMPARE(scroll->horizontalScrollBar()->maximum(),
                 std::max(0, d->findChild<ProjectSummaryTable*>()->width() - room));
    }

    // Wide figures and long headers are shown whole: columns keep their contents' width and the
    // table scrolls sideways instead (only label and description wrap).
    void summaryColumnsNeverCutTheirTexts() {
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
            QFont header = table->font();
            header.setWeight(QFont::DemiBold);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].key == "description" || columns[c].key == "chainLabel") continue;
                const int room = widths[c] - 2 * ProjectSummaryTable::CELL_PADDING;
                QStringList texts{QString::fromStdString(columns[c].label)};
                for (const ProjectSummaryRow& r : d->rows())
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
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(d, &esc);
        }
    }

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
        QTest::mouseClick(d->downloadButton(), Qt::LeftButton);
        QCOMPARE(host.openedUrls, QStringList{QString::fromUtf8(DOWNLOAD_PAGE_URL)});
        QVERIFY(QString::fromUtf8(DOWNLOAD_PAGE_URL).endsWith("/zelkora#downloads"));
    }

    void authorsJoinAsTheLanguageDoes() {
        const std::vector<std::string> abc{"A", "B", "C"};
        QCOMPARE(joinAndList(abc, "en-US"), std::string("A, B, and C"));
        QCOMPARE(joinAndList(abc, "zh-CN"), std::string("A、B和C"));
        QCOMPARE(joinAndList({"A", "B"}, "en-US"), std::string("A and B"));
        QCOMPARE(joinAndList({"A", "B"}, "zh-CN"), std::string("A和B"));
        QCOMPARE(joinAndList({"A"}, "en-US"), std::string("A"));
        QCOMPARE(authorNames(" A ; ;B;"), (std::vector<std::string>{"A", "B"}));
    }

    void narrowWindowsStackTheButtonsAndLimitTheWidth() {
        window->resize(600, 500);
        store->openDialog(Dialog::ChainHeader);
        ChainHeaderDialog* d = shown<ChainHeaderDialog>();
        QVERIFY(dialogPanel(d)->width() <= 512);
        QVERIFY(dialogPanel(d)->height() <= 500 * 9 / 10);
        // The confirming button stands on top.
        QVERIFY(button(d, "Save")->mapTo(d, QPoint()).y() < button(d, "Cancel")->mapTo(d, QPoint()).y());
    }

    // Pictures of the workspace and the dialogs for a person to look at; made only when
    // ZELKORA_WIDGET_SHOTS names a folder.
    void widgetScreenshots() {
        const QString dir = qEnvironmentVariable("ZELKORA_WIDGET_SHOTS");
        if (dir.isEmpty()) QSKIP("set ZELKORA_WIDGET_SHOTS to a folder to write the pictures");
        QDir().mkpath(dir);
        installInterfaceFont();
        for (const char* theme : {"light", "dark"}) {
            for (const char* locale : {"en-US", "zh-CN"}) {
                test::ThemedStore themed;
                AppStore& s = themed.store;
                s.setTheme(theme);
                s.setLocale(locale);
                Project p = createProject("Shots", true, locale);
                ToleranceChain c = *p.chains[0];
                c.header.calculatedInterface = "Cover gasket";
                c.header.date = "2026-06-20";
                c.specification.objectiveType = ObjectiveType::GasketCompression;
                c.specification.gasketNominalGap = 3.0;
                c.specification.gasketTolerance = 0.1;
                c.specification.gasketMinCompressionPct = 15;
                c.specification.gasketMaxCompressionPct = 25;
                for (int i = 3; i < 12; ++i) {
                    ChainRow r = createBlankRow(i + 1);
                    r.partCode = "P-" + std::to_string(100 + i);
                    r.description = "Row " + std::to_string(i + 1);
                    if (i % 3 == 0) {
                        r.itemType = ItemType::ShaftHole;
                        r.holeNominal = 10.0 + i;
                        r.holeTolerance = 0.02;
                        if (i != 9) r.shaftNominal = 9.95 + i;
                        r.shaftTolerance = 0.01;
                        r.shaftPartCode = "S-" + std::to_string(i);
                        r.shaftHoleAlign = i == 6 ? ShaftHoleAlign::Left : ShaftHoleAlign::Center;
                        if (i == 6) r.shaftHoleOrder = ShaftHoleOrder::ShaftFirst;
                    } else if (i != 10) {
                        r.nominalDim = 2.5 * i;
                        r.dimTolerance = 0.05;
                        r.direction = i % 2 ? -1 : 1;
                    }
                    c.chainRows.push_back(r);
                }
                p.chains[0] = std::make_shared<const ToleranceChain>(c);
                ToleranceChain second = createChain("2", true, locale);
                second.specification.lowerLimit = LimitValue::na();
                second.specification.upperLimit = LimitValue::na();
                p.chains.push_back(std::make_shared<const ToleranceChain>(second));
                s.loadProject(std::nullopt, p);

                QWidget w;
                w.resize(1000, 900);
                auto* v = new QVBoxLayout(&w);
                v->setContentsMargins(0, 0, 0, 0);
                v->setSpacing(0);
                v->addWidget(new WorkspaceHeader(s, host, &w));
                v->addWidget(new ChainToolbar(s, &w));
                auto* pane = new ChainTablePane(s, &w);
                v->addWidget(pane, 1);
                DialogHost d(s, host, &w);
                w.show();
                QVERIFY(QTest::qWaitForWindowExposed(&w));
                const QString base = dir + "/" + theme + "-" + locale + "-";
                QTest::qWait(50);
                w.grab().toImage().convertToFormat(QImage::Format_RGB32).save(base + "workspace.png");

                auto* menu = pane->table()->editorAt(6)->findChild<AlignmentMenu*>();
                menu->showMenu();
                QTest::qWait(50);
                menu->openMenu()->grab().toImage().save(base + "align-menu.png");
                menu->openMenu()->close();

                s.openDialog(Dialog::ChainHeader);
                QTest::qWait(250);
                w.grab().toImage().convertToFormat(QImage::Format_RGB32).save(base + "header-dialog.png");
                ChainHeaderDialog* hd = ::shown<ChainHeaderDialog>(&w);
                hd->findChild<DateField*>()->openPopup();
                QTest::qWait(50);
                hd->findChild<DateField*>()->openCalendar()->window()->grab().save(base + "calendar.png");
                hd->findChild<DateField*>()->openCalendar()->window()->close();
                hd->cancel();

                s.openDialog(Dialog::ProjectSummary);
                QTest::qWait(250);
                w.grab().toImage().convertToFormat(QImage::Format_RGB32).save(base + "summary.png");
                closeButton(::shown<ProjectSummaryDialog>(&w))->click();
                s.openDialog(Dialog::About);
                QTest::qWait(250);
                w.grab().toImage().convertToFormat(QImage::Format_RGB32).save(base + "about.png");
                closeButton(::shown<AboutDialog>(&w))->click();
                s.openDialog(Dialog::ProjectSettings);
                QTest::qWait(250);
                w.grab().toImage().convertToFormat(QImage::Format_RGB32).save(base + "settings.png");
                s.closeDialog(Dialog::ProjectSettings);
            }
        }
    }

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
