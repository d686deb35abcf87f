// The palette's conversion from OKLCH, the theme in the store and how views follow it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <optional>
#include <vector>

#include "core/persistence/memory_key_value_store.hpp"
#include "core/persistence/remembered_state.hpp"
#include "core/store/app_store.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/oklch.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/system_appearance.hpp"
#include "ui/theme/theme_controller.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    // Lightness is a fraction from 0 to 1, so the row named "14.5" means L = 0.145; with chroma 0
    // the hue has no effect, which is why every grey is given h = 0.
    void oklchToSrgb_data() {
        QTest::addColumn<double>("l");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("hex");
        // The neutral greys have well-known sRGB equivalents; the two reds are checked against an
        // independent conversion (CSS Color 4 matrices through XYZ).
        QTest::newRow("white") << 1.0 << 0.0 << 0.0 << "#ffffff";
        QTest::newRow("14.5") << 0.145 << 0.0 << 0.0 << "#0a0a0a";
        QTest::newRow("20.5") << 0.205 << 0.0 << 0.0 << "#171717";
        QTest::newRow("26.9") << 0.269 << 0.0 << 0.0 << "#262626";
        QTest::newRow("55.6") << 0.556 << 0.0 << 0.0 << "#737373";
        QTest::newRow("70.8") << 0.708 << 0.0 << 0.0 << "#a1a1a1";
        QTest::newRow("92.2") << 0.922 << 0.0 << 0.0 << "#e5e5e5";
        QTest::newRow("97") << 0.97 << 0.0 << 0.0 << "#f5f5f5";
        QTest::newRow("98.5") << 0.985 << 0.0 << 0.0 << "#fafafa";
        QTest::newRow("black") << 0.0 << 0.0 << 0.0 << "#000000";
        QTest::newRow("destructive light") << 0.577 << 0.245 << 27.325 << "#e7000b";
        QTest::newRow("destructive dark") << 0.704 << 0.191 << 22.216 << "#ff6467";
    }
    void oklchToSrgb() {
        QFETCH(double, l);
        QFETCH(double, c);
        QFETCH(double, h);
        QFETCH(QString, hex);
        // name() gives #rrggbb, so the result has to match the expected value in every channel
        // after rounding to 8 bits.
        QCOMPARE(oklchColor(l, c, h).name(), hex);
    }

    // The check works on the unrounded Srgb values with a 1e-9 tolerance, so even a tint too small
    // to survive rounding to 8 bits would fail.
    void greysAreExactlyNeutral() {
        for (double l : {0.145, 0.5, 0.97}) {
            const Srgb s = zelkora::oklchToSrgb(l, 0, 0);
            QVERIFY(qAbs(s.r - s.g) < 1e-9 && qAbs(s.g - s.b) < 1e-9);
        }
    }

    // The dark palette draws its borders in white at 10 % opacity and its inputs at 15 %, while
    // the light border is fully opaque; float alphas are compared within 1e-3.
    void paletteColumns() {
        QCOMPARE(lightPalette().background.name(), QString("#ffffff"));
        QCOMPARE(darkPalette().background.name(), QString("#0a0a0a"));
        QCOMPARE(darkPalette().border.name(), QString("#ffffff"));
        QVERIFY(qAbs(darkPalette().border.alphaF() - 0.1f) < 1e-3f);
        QVERIFY(qAbs(darkPalette().input.alphaF() - 0.15f) < 1e-3f);
        QCOMPARE(lightPalette().border.alphaF(), 1.0f);
    }

    void packagedFontsAndIcons() {
        for (const char* path :
             {":/fonts/Geist-Regular.ttf", ":/fonts/Geist-Medium.ttf", ":/fonts/NotoSansSC-Regular.ttf",
              ":/icons/plus.svg", ":/icons/trash-2.svg", ":/icons/link.svg"})
            QVERIFY2(QFile::exists(path), path);
        QFile icon(":/icons/plus.svg");
        QVERIFY(icon.open(QIODevice::ReadOnly));
        // currentColor in the SVG makes the icon take the colour of whatever paints it, so icons
        // can follow the palette.
        QVERIFY(icon.readAll().contains("currentColor"));
    }

    // A view follows the theme through the store: told once per change, with the new palette
    // already in force, and no more once it is gone.
    void viewsFollowTheThemeThroughTheStore() {
        AppStore store;
        SystemAppearance system;
        ThemeController theme(store, system);
        store.setTheme("light");
        std::vector<bool> seen;
        auto view = std::make_unique<QWidget>();
        // The callback records currentPalette().dark at the moment it is called, which shows that
        // the palette has already changed. The expected list starts with false, so the callback
        // runs once when it is attached, while the theme is light.
        followTheme(view.get(), store, [&seen] { seen.push_back(currentPalette().dark); });
        store.setTheme("dark");
        // Setting "dark" a second time brings no call, and neither does the system's preference
        // while the choice is "dark"; that leaves three calls: attach, dark, light.
        store.setTheme("dark");
        system.setPrefersDark(true);  // "dark" does not follow the system
        store.setTheme("light");
        QCOMPARE(seen, (std::vector<bool>{false, true, false}));
        // Once the view is destroyed, a theme change no longer reaches the callback, so the count
        // stays at three.
        view.reset();
        store.setTheme("dark");
        QCOMPARE(seen.size(), std::size_t{3});
        store.setTheme("light");
    }

    void storedValues_data() {
        // Only the exact lowercase names are taken; a missing key, a differently cased "Dark" or
        // an empty string all fall back to "system".
        QTest::addColumn<QString>("stored");  // "-" for nothing stored
        QTest::addColumn<QString>("chosen");
        QTest::newRow("light") << "light"
                               << "light";
        QTest::newRow("dark") << "dark"
                              << "dark";
        QTest::newRow("system") << "system"
                                << "system";
        QTest::newRow("absent") << "-"
                                << "system";
        QTest::newRow("other text") << "Dark"
                                    << "system";
        QTest::newRow("empty") << ""
                               << "system";
    }
    void storedValues() {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        auto kv = std::make_shared<MemoryKeyValueStore>();
        if (stored != "-") kv->set(THEME_KEY, stored.toStdString());
        AppStore store(kv);
        SystemAppearance system;
        ThemeController theme(store, system);
        QCOMPARE(QString::fromStdString(store.state().theme), chosen);
        // A system choice is expected to give the light palette here, as a new SystemAppearance
        // does not prefer dark.
        QCOMPARE(currentPalette().dark, chosen == "dark");
    }

    // Toggling while following a dark system stores the opposite of what is shown, "light", and
    // from then on changes to the system preference are ignored; later toggles alternate between
    // dark and light.
    void toggleFromSystemThenIgnoresTheSystem() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        SystemAppearance system;
        system.setPrefersDark(true);
        AppStore store(kv);
        ThemeController theme(store, system);
        QVERIFY(theme.isDark());
        QVERIFY(currentPalette().dark);
        theme.toggle();
        QCOMPARE(kv->get(THEME_KEY), std::optional<std::string>("light"));
        QVERIFY(!currentPalette().dark);
        system.setPrefersDark(false);
        // The preference goes to false and back to true, so a change is reported in both
        // directions and neither one brings the dark palette back.
        system.setPrefersDark(true);
        QVERIFY(!currentPalette().dark);
        theme.toggle();
        QCOMPARE(kv->get(THEME_KEY), std::optional<std::string>("dark"));
        theme.toggle();
        QCOMPARE(kv->get(THEME_KEY), std::optional<std::string>("light"));
    }

    // The expected column is true when an address or a display is set, or when the runtime folder
    // holds a "bus" entry; a runtime folder without it gives false.
    void sessionBusIsLookedForOnlyWhereOneCanBe_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("expected");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << false << false << false;
        QTest::newRow("runtime folder without a bus")
            << QByteArray() << QByteArray() << true << false << false;
        QTest::newRow("runtime folder's bus") << QByteArray() << QByteArray() << true << true << true;
        QTest::newRow("address") << QByteArray("unix:path=/nowhere") << QByteArray() << false << false
                                 << true;
        QTest::newRow("display") << QByteArray() << QByteArray(":0") << false << false << true;
    }
    void sessionBusIsLookedForOnlyWhereOneCanBe() {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, display);
        QFETCH(bool, runtimeDir);
        QFETCH(bool, socket);
        QFETCH(bool, expected);
        const QByteArray names[] = {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"};
        // An optional per variable tells a variable that was unset apart from one set to an empty
        // value, so each is restored exactly as it was.
        QList<std::optional<QByteArray>> kept;
        for (const QByteArray& name : names)
            kept << (qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                 : std::nullopt);
        QTemporaryDir runtime;
        if (socket) {
            // An empty plain file named "bus" is enough for the "runtime folder's bus" row to
            // expect true.
            QFile bus(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(bus.open(QIODevice::WriteOnly));
        }
        const QByteArray values[] = {address, display,
                                     runtimeDir ? runtime.path().toLocal8Bit() : QByteArray()};
        for (int i = 0; i < 3; ++i) {
            // Empty values unset the variable rather than setting it to an empty string.
            if (values[i].isEmpty())
                qunsetenv(names[i].constData());
            else
                qputenv(names[i].constData(), values[i]);
        }
        const bool found = sessionBusMayExist();
        // The environment is restored before the comparison, because a failing QCOMPARE returns at
        // once and would otherwise leave the variables changed for later tests.
        for (int i = 0; i < 3; ++i) {
            if (kept[i])
                qputenv(names[i].constData(), *kept[i]);
            else
                qunsetenv(names[i].constData());
        }
        QCOMPARE(found, expected);
    }

    void systemChoiceFollowsTheSystem() {
        SystemAppearance system;
        AppStore store;
        ThemeController theme(store, system);
        QCOMPARE(store.state().theme, std::string("system"));
        system.setPrefersDark(true);
        QVERIFY(currentPalette().dark);
        system.setPrefersDark(false);
        QVERIFY(!currentPalette().dark);
        // Toggling from "system" while the light palette shows gives "dark". Only the value 1 is
        // taken as preferring dark; 0 and 2 are not.
        QCOMPARE(toggledTheme("system", false), QString("dark"));
        QVERIFY(colorSchemePrefersDark(1) && !colorSchemePrefersDark(0) && !colorSchemePrefersDark(2));
    }

    void adoptsAnotherCopysChange() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        kv->set(THEME_KEY, "light");
        SystemAppearance system;
        AppStore store(kv);
        ThemeController theme(store, system);
        kv->set(THEME_KEY, "dark");  // written by another running copy
        // The store reads the key again on request; a value it does not know turns into "system",
        // which here gives the light palette.
        store.adoptStoredTheme();
        QVERIFY(currentPalette().dark);
        kv->set(THEME_KEY, "nonsense");
        store.adoptStoredTheme();
        QCOMPARE(store.state().theme, std::string("system"));
        QVERIFY(!currentPalette().dark);
    }

    void dKeyToggle() {
        auto kv = std::make_shared<MemoryKeyValueStore>();
        kv->set(THEME_KEY, "light");
        SystemAppearance system;
        AppStore store(kv);
        ThemeController theme(store, system);
        // The toggle is an event filter on the whole application, so it sees keys before the
        // focused widget does.
        theme.installKeyToggle(*qApp);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton("b");
        auto* edit = new QLineEdit;
        auto* check = new QCheckBox("c");
        auto* combo = new QComboBox;
        auto* text = new QTextEdit;
        for (QWidget* w :
             {static_cast<QWidget*>(button), static_cast<QWidget*>(edit), static_cast<QWidget*>(check),
              static_cast<QWidget*>(combo), static_cast<QWidget*>(text)})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Reads the stored theme, or "" when nothing is stored.
        auto stored = [&] { return QString::fromStdString(kv->get(THEME_KEY).value_or("")); };

        button->setFocus();
        QTest::keyClick(button, Qt::Key_D);
        QCOMPARE(stored(), QString("dark"));
        // Shift+D toggles just as D does, while Ctrl, Meta or Alt held with D leave the theme as
        // it was.
        QTest::keyClick(button, Qt::Key_D, Qt::ShiftModifier);
        QCOMPARE(stored(), QString("light"));
        for (auto mod : {Qt::ControlModifier, Qt::MetaModifier, Qt::AltModifier}) {
            QTest::keyClick(button, Qt::Key_D, mod);
            QCOMPARE(stored(), QString("light"));
        }
        // Holding the key down toggles once.
        QTest::keyPress(button, Qt::Key_D);
        // The last argument marks this press as an auto-repeat; both repeats are ignored, so
        // holding the key gives one toggle, from light to dark.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d", true);
        QApplication::sendEvent(button, &repeat);
        QApplication::sendEvent(button, &repeat);
        QTest::keyRelease(button, Qt::Key_D);
        QCOMPARE(stored(), QString("dark"));

        // In any kind of input the letter goes to the input.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_D);
        QCOMPARE(edit->text(), QString("d"));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_D);
        QCOMPARE(text->toPlainText(), QString("d"));
        // The check box and the combo box also take D without toggling, so the stored theme is
        // still the dark set before the inputs got the focus.
        for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(combo)}) {
            w->setFocus();
            QTest::keyClick(w, Qt::Key_D);
        }
        QCOMPARE(stored(), QString("dark"));
        // The filter is removed by hand, since the controller is destroyed at the end of this test
        // while qApp lives on.
        qApp->removeEventFilter(&theme);
    }

    void styleSheetCarriesTheLook() {
        const QString css = buildStyleSheet(lightPalette());
        // The tooltip colours come from the light palette; the regular expression lets through
        // only radii that start with 0, so the style keeps square corners.
        QVERIFY(css.contains(
            "QToolTip { background: rgba(10, 10, 10, 1.000); color: rgba(255, 255, 255, 1.000)"));
        QVERIFY(css.contains("font-size: 12px"));
        QVERIFY(!css.contains(QRegularExpression("border-radius: [1-9]")));
        QScopedPointer<QStyle> style(createApplicationStyle());
        // A wake-up delay of 0 makes tooltips appear as soon as the pointer rests on a widget.
        QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
