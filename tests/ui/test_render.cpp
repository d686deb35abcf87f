// The SVG rasteriser, the bundled fonts made visible to fontconfig and Qt, and themed icons.
#include <fontconfig/fontconfig.h>

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtTest>

#include "render/bundled_fonts.hpp"
#include "render/render_svg.hpp"
#include "render/svg_icon.hpp"
#include "ui/theme/style_sheet.hpp"

using namespace zelkora;

namespace {

int countPixels(const QImage& image, const std::function<bool(QColor)>& pred) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += pred(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

class TestRender : public QObject {
    Q_OBJECT
private slots:
    void drawsAtScale() {
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\" width=\"20\" height=\"10\">"
            "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
        const RenderedSvg r = renderSvgChecked(svg, 2.5);
        QVERIFY2(r.ok(), r.error.c_str());
        QCOMPARE(r.image.size(), QSize(50, 25));
        QCOMPARE(r.image.pixelColor(40, 12), QColor(255, 0, 0));
        QCOMPARE(r.image.pixelColor(5, 12).alpha(), 0);
        // Without width and height the view box gives the size; to a size the aspect is kept.
        const std::string boxOnly =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\"><rect width=\"20\" height=\"10\"/></svg>";
        QCOMPARE(renderSvg(boxOnly, 1).size(), QSize(20, 10));
        const QImage fitted = renderSvgToSize(boxOnly, QSize(40, 40));
        QCOMPARE(fitted.size(), QSize(40, 40));
        QCOMPARE(fitted.pixelColor(20, 2).alpha(), 0);   // letterboxed above
        QCOMPARE(fitted.pixelColor(20, 20).alpha(), 255);
        QCOMPARE(svgIntrinsicSize(svg), QSizeF(20, 10));
    }

    void patternsAndDashesAreDrawn() {
        // The hatch of the chain diagram: a rotated pattern of thin lines.
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\" width=\"40\" height=\"40\"><defs>"
            "<pattern id=\"h\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
            "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"4\" stroke=\"#ef4444\" stroke-width=\"0.7\"/></pattern></defs>"
            "<rect width=\"40\" height=\"40\" fill=\"url(#h)\"/></svg>";
        const QImage image = renderSvg(svg, 4);
        QVERIFY(!image.isNull());
        const int inked = countPixels(image, [](QColor c) { return c.alpha() > 128 && c.red() > 200; });
        const int clear = countPixels(image, [](QColor c) { return c.alpha() == 0; });
        QVERIFY2(inked > 1000 && clear > 1000, qPrintable(QString("%1 inked, %2 clear").arg(inked).arg(clear)));
    }

    void failuresComeBackAsErrors_data() {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<double>("scale");
        QTest::newRow("empty") << QByteArray() << 1.0;
        QTest::newRow("not xml") << QByteArray("<svg") << 1.0;
        QTest::newRow("not svg") << QByteArray("hello") << 1.0;
        QTest::newRow("no size") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << 1.0;
        QTest::newRow("zero scale")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>") << 0.0;
        QTest::newRow("nan scale")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>") << qQNaN();
        QTest::newRow("too large")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"/>") << 1.0;
    }
    void failuresComeBackAsErrors() {
        QFETCH(QByteArray, svg);
        QFETCH(double, scale);
        const RenderedSvg r = renderSvgChecked(svg.toStdString(), scale);
        QVERIFY(!r.ok());
        QVERIFY(r.image.isNull());
        QVERIFY(renderSvg(svg.toStdString(), scale).isNull());
    }

    void bundledFontsReachFontconfigAndQt() {
        // Qt's own registration from resources first, as the program does at start.
        installInterfaceFont();
        QVERIFY(renderSvgChecked("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>", 1).ok());
        const std::vector<std::string>& files = registerBundledFonts();
        QVERIFY(!files.empty());
        bool chinese = false;
        for (const std::string& f : files) {
            QVERIFY(QFileInfo::exists(QString::fromStdString(f)));
            QVERIFY(QString::fromStdString(f).startsWith(QString::fromStdString(bundledFontCacheDir())));
            chinese = chinese || f.find("NotoSansSC") != std::string::npos;
        }
        QVERIFY(chinese);
        QVERIFY(QFontDatabase::hasFamily("Noto Sans SC"));

        // A Chinese character under the generic family resolves to a font that has it.
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcCharSet* wanted = FcCharSetCreate();
        FcCharSetAddChar(wanted, 0x5C3A);  // 尺
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
        bool covered = false;
        for (int i = 0; sorted && i < sorted->nfont && !covered; ++i) {
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch)
                covered = FcCharSetHasChar(cs, 0x5C3A);
        }
        if (sorted) FcFontSetDestroy(sorted);
        FcCharSetDestroy(wanted);
        FcPatternDestroy(pattern);
        QVERIFY(covered);

        // No application font is left under a resource path that cairo cannot open.
        FcFontSet* app = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
        QVERIFY(app);
        for (int i = 0; i < app->nfont; ++i) {
            FcChar8* file = nullptr;
            QVERIFY(FcPatternGetString(app->fonts[i], FC_FILE, 0, &file) == FcResultMatch);
            QVERIFY2(file[0] != ':', reinterpret_cast<const char*>(file));
        }
    }

    void chineseTextHasInk() {
        const auto textSvg = [](const char* text) {
            return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"20\">"
                               "<text x=\"2\" y=\"15\" font-size=\"14\" font-family=\"sans-serif\">") +
                   text + "</text></svg>";
        };
        const QImage a = renderSvg(textSvg("尺寸链"), 2);
        const QImage b = renderSvg(textSvg("公差分"), 2);
        QVERIFY(!a.isNull() && !b.isNull());
        const auto ink = [](QColor c) { return c.alpha() > 128; };
        QVERIFY(countPixels(a, ink) > 50);
        // Missing glyphs would all be drawn as the same kind of box; real glyphs differ.
        QVERIFY(a != b);
    }

    void themedIcons() {
        const std::string text = iconSvgText(":/icons/plus.svg", QColor("#ff0000"));
        QVERIFY(text.find("currentColor") == std::string::npos);
        QVERIFY(text.find("#ff0000") != std::string::npos);
        const QIcon icon = iconFromSvgResource("/icons/plus.svg", QColor("#ff0000"), 16);
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(countPixels(image, [](QColor c) { return c.alpha() > 100; }) > 10);
        QCOMPARE(countPixels(image, [](QColor c) { return c.alpha() > 100 && (c.green() > 40 || c.blue() > 40); }), 0);
        QVERIFY(iconFromSvgResource("/icons/no-such-icon.svg", Qt::black, 16).isNull());
        QVERIFY(iconFromSvgResource("/icons/plus.svg", Qt::black, 0).isNull());
    }
};

QTEST_MAIN(TestRender)
#include "test_render.moc"
