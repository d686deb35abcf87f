// The palette's conversion from OKLCH and the theme notifier.
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "ui/theme/oklch.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;

class TestTheme : public QObject {
    Q_OBJECT
private slots:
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
        QCOMPARE(oklchColor(l, c, h).name(), hex);
    }

    void greysAreExactlyNeutral() {
        for (double l : {0.145, 0.5, 0.97}) {
            const Srgb s = zelkora::oklchToSrgb(l, 0, 0);
            QVERIFY(qAbs(s.r - s.g) < 1e-9 && qAbs(s.g - s.b) < 1e-9);
        }
    }

    void paletteColumns() {
        QCOMPARE(lightPalette().background.name(), QString("#ffffff"));
        QCOMPARE(darkPalette().background.name(), QString("#0a0a0a"));
        QCOMPARE(darkPalette().border.name(), QString("#ffffff"));
        QVERIFY(qAbs(darkPalette().border.alphaF() - 0.1f) < 1e-3f);
        QVERIFY(qAbs(darkPalette().input.alphaF() - 0.15f) < 1e-3f);
        QCOMPARE(lightPalette().border.alphaF(), 1.0f);
    }

    void packagedFontsAndIcons() {
        for (const char* path : {":/fonts/Geist-Regular.ttf", ":/fonts/Geist-Medium.ttf", ":/fonts/NotoSansSC-Regular.ttf",
                                 ":/icons/plus.svg", ":/icons/trash-2.svg", ":/icons/link.svg"})
            QVERIFY2(QFile::exists(path), path);
        QFile icon(":/icons/plus.svg");
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QVERIFY(icon.readAll().contains("currentColor"));
    }

    void notifierSwitchesAndSignalsOncePerChange() {
        auto& n = ThemeNotifier::instance();
        n.setDark(false);
        QSignalSpy spy(&n, &ThemeNotifier::paletteChanged);
        n.setDark(true);
        n.setDark(true);
        QCOMPARE(spy.count(), 1);
        QVERIFY(currentPalette().dark);
        n.setDark(false);
        QCOMPARE(spy.count(), 2);
        QVERIFY(!currentPalette().dark);
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
