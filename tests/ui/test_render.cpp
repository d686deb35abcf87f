// The SVG rasteriser, the bundled fonts made visible to fontconfig and Qt, and themed icons.
#include <fontconfig/fontconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include "draw/simple_svg.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/theme/bundled_fonts.hpp"
#include "ui/theme/style_sheet.hpp"

using namespace zelkora;

namespace {

// Counts the pixels whose colour satisfies pred by scanning every row and column. The callers'
// predicates test alpha, so results depend on the image keeping its transparency. A null image has
// no rows, so the count is 0.
int countPixels(const QImage& image, const std::function<bool(QColor)>& pred) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += pred(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// Flattens a possibly transparent image onto opaque white of the same size, so that two renderings
// are compared by the colour they show. It also makes transparent pixels count as white, not as
// dark, in inkRows. The temporary QPainter is destroyed at the end of its statement, which ends
// painting before out is returned.
QImage onWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter(&out).drawImage(0, 0, image);
    return out;
}

// Vertical extent of the pixels darker than mid grey.
std::pair<int, int> inkRows(const QImage& image) {
    // top stays -1 when no pixel is darker than 128, and callers check for that. Rows are scanned
    // top down and bottom is overwritten at every dark pixel, so it ends as the lowest dark row.
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (top < 0) top = y;
                bottom = y;
            }
    return {top, bottom};
}

// A file that cannot be opened yields an empty array rather than an error. A missing fixture
// therefore shows up as a document the test rejects, not as a crash during data setup.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shapes, paints and texts of every kind the direct drawing reads, in one picture.
const char* const KITCHEN_SINK =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-10 -5 200 100\" width=\"200\" height=\"100\"\n"
    "     font-family=\"Geist, sans-serif\" role=\"img\" aria-label=\"a &amp; b\">\n"
    "<!-- comment -->\n"
    "<defs><pattern id=\"h\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\" "
    "patternTransform=\"rotate(45)\">"
    "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"4\" stroke=\"#3b82f6\" stroke-width=\"0.7\"/></pattern></defs>\n"
    "<g stroke=\"#171717\">\n"
    "<rect x=\"0\" y=\"0\" width=\"60\" height=\"20\" rx=\"4\" fill=\"#fecaca\" stroke-width=\"1.5\"/>\n"
    "<rect x=\"70\" y=\"0\" width=\"40\" height=\"20\" fill=\"url(#h)\" fill-opacity=\"0.5\" "
    "stroke=\"none\"/>\n"
    "<circle cx=\"130\" cy=\"10\" r=\"6\" fill=\"#0a0\" stroke-opacity=\"0.4\" stroke-width=\"3\"/>\n"
    "<path d=\"M150 2h20v16H150z m5 4 l10 0 0 8 V6\" fill=\"none\" stroke-dasharray=\"3\"/>\n"
    "<line x1=\"0\" y1=\"28\" x2=\"180\" y2=\"28\" stroke=\"#ea580c\" stroke-dasharray=\"8 3 2 3\"/>\n"
    "</g>\n"
    "<text x=\"0\" y=\"45\" font-size=\"10\" fill=\"#171717\">  start   &lt;spaced&gt;\n text </text>\n"
    "<text x=\"180\" y=\"45\" text-anchor=\"end\" font-size=\"9\" font-weight=\"bold\" fill=\"#ef4444\">end "
    "&#931;&#x3a3;</text>\n"
    "<text x=\"90\" y=\"62\" text-anchor=\"middle\" font-size=\"8\" font-weight=\"600\" fill=\"#171717\">"
    "Σ = 1.5<tspan dx=\"3\" fill=\"#737373\">累计和</tspan></text>\n"
    "<text x=\"90\" y=\"80\" text-anchor=\"middle\" font-size=\"8\" fill=\"#171717\" fill-opacity=\"0.6\""
    " font-family=\"ui-monospace, monospace\">P1= Ø8/Ø7.900</text>\n"
    "</svg>\n";

// How far the direct drawing of svg at scale is from librsvg's; empty when close enough.
QString differenceFromLibrsvg(const std::string& text, double scale) {
    // The direct drawing runs first because its image size is the size librsvg is asked for. Both
    // images then have the same dimensions, which the pixel loop below relies on. An error from
    // either renderer is returned as the difference text, so the failing test prints the
    // renderer's own message.
    const RenderedSvg direct = renderSvgChecked(text, scale);
    if (!direct.ok()) return QString::fromStdString(direct.error);
    const RenderedSvg reference = renderSvgWithLibrsvg(text, direct.image.size());
    if (!reference.ok()) return QString::fromStdString(reference.error);
    const QImage a = onWhite(direct.image);
    const QImage b = onWhite(reference.image);
    // sum adds each pixel's largest channel difference. far counts the pixels whose largest
    // channel difference exceeds 64 of 255.
    double sum = 0;
    int far = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // d is the worst of the three channel differences, in 0..255. For example,
            // p=(255,255,255) and q=(200,250,255) give d=55, which adds to sum but not to far.
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            sum += d;
            far += d > 64 ? 1 : 0;
        }
    }
    // The pixel count is a double, so the two ratios below are not computed by integer division.
    const double pixels = double(a.width()) * a.height();
    // The images match when the mean difference is under 2 levels and fewer than 0.5% of pixels
    // are far off. For a 200 by 100 image of 20000 pixels, at most 99 far pixels pass, because
    // 100/20000 is exactly 0.005 and is not below it.
    if (sum / pixels < 2 && far / pixels < 0.005) return {};
    return QStringLiteral("mean difference %1, %2 % of pixels far off")
        .arg(sum / pixels, 0, 'f', 3)
        .arg(100.0 * far / pixels, 0, 'f', 3);
}

// Every path command, absolute and relative, with smooth curves, flags run together and arcs whose
// radii are too small for their ends or rotated.
const char* const PATHS =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 60\" width=\"120\" height=\"60\">"
    "<path d=\"M5 5C15 0 25 20 35 5S55 0 55 15s10 10 15 0Q80 0 90 10T110 10t5 5\" fill=\"none\""
    " stroke=\"#171717\" stroke-width=\"1.5\"/>"
    "<path d=\"M5 40a10 5 30 1 0 20 0A10 10 0 0 1 45 40a1 1 0 011 10l5-5a3 3 0 1 1-1-1z\" fill=\"#3b82f6\""
    " fill-opacity=\"0.5\" stroke=\"#ea580c\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
    "<path d=\"M70 30q10-10 20 0t20 0v20h-40zM75 35h5a2.5 2.5 0 0 1 0 5h-5\" fill=\"#fecaca\""
    " stroke=\"#171717\"/></svg>";

}  // namespace

// QtTest runs each private slot as a test. A slot named with the _data suffix supplies rows to the
// slot of the same name without it, which reads them through QFETCH.
class TestRender : public QObject {
    Q_OBJECT
private slots:
    // A 20 by 10 picture drawn at 2.5 becomes 50 by 25 pixels. The red rect spans x 10..20, which
    // becomes pixels 25..50, so (40,12) is red and (5,12) in the left half stays transparent.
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
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\"><rect width=\"20\" "
            "height=\"10\"/></svg>";
        // Scale 1 on a document that has only a view box gives the view box's own 20 by 10.
        QCOMPARE(renderSvg(boxOnly, 1).size(), QSize(20, 10));
        // The 2:1 content fitted into 40 by 40 occupies 40 by 20 and does not start at the top.
        // That leaves transparent rows above it, so row 2 is clear while row 20 is filled.
        const QImage fitted = renderSvgToSize(boxOnly, QSize(40, 40));
        QCOMPARE(fitted.size(), QSize(40, 40));
        QCOMPARE(fitted.pixelColor(20, 2).alpha(), 0);  // letterboxed above
        QCOMPARE(fitted.pixelColor(20, 20).alpha(), 255);
        // The intrinsic size comes from the width and height attributes, not from the scale.
        QCOMPARE(svgIntrinsicSize(svg), QSizeF(20, 10));
    }

    void patternsAndDashesAreDrawn() {
        // The hatch of the chain diagram: a rotated pattern of thin lines.
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\" width=\"40\" "
            "height=\"40\"><defs>"
            "<pattern id=\"h\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\" "
            "patternTransform=\"rotate(45)\">"
            "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"4\" stroke=\"#ef4444\" "
            "stroke-width=\"0.7\"/></pattern></defs>"
            "<rect width=\"40\" height=\"40\" fill=\"url(#h)\"/></svg>";
        // The 40 by 40 picture drawn at scale 4 is 160 by 160, or 25600 pixels. Requiring over
        // 1000 of each kind means the hatch neither vanishes nor floods the rect as a solid fill.
        const QImage image = renderSvg(svg, 4);
        QVERIFY(!image.isNull());
        // A red channel above 200 together with mostly opaque alpha picks out the red hatch lines.
        const int inked = countPixels(image, [](QColor c) { return c.alpha() > 128 && c.red() > 200; });
        const int clear = countPixels(image, [](QColor c) { return c.alpha() == 0; });
        QVERIFY2(inked > 1000 && clear > 1000,
                 qPrintable(QString("%1 inked, %2 clear").arg(inked).arg(clear)));
    }

    // Each row is rejected for a different reason: no input, unfinished XML, non-SVG text, no size
    // at all, a zero or NaN scale, and a canvas of 100000 by 100000 pixels at scale 1.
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
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>")
            << qQNaN();
        QTest::newRow("too large")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"100000\"/>")
            << 1.0;
    }
    // Both entry points must agree on each row: the checked one reports an error and a null image,
    // and the plain one returns a null image.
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
        QVERIFY(
            renderSvgChecked("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>", 1).ok());
        // Each returned path must exist on disk inside the bundled font cache directory, and at
        // least one must be the NotoSansSC file. Qt must then know its family.
        const std::vector<std::string>& files = registerBundledFonts();
        QVERIFY(!files.empty());
        bool chinese = false;
        for (const std::string& f : files) {
            QVERIFY(QFileInfo::exists(QString::fromStdString(f)));
            QVERIFY(QString::fromStdString(f).startsWith(QString::fromStdString(bundledFontCacheDir())));
            // Once a NotoSansSC file has been seen, chinese stays true.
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
        // The loop stops at the first covering font, and it is guarded because FcFontSort may
        // return null.
        for (int i = 0; sorted && i < sorted->nfont && !covered; ++i) {
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &cs) == FcResultMatch)
                covered = FcCharSetHasChar(cs, 0x5C3A);
        }
        // The charset read by FcPatternGetCharSet belongs to the sorted pattern and is not freed
        // on its own. Only the set, the added charset and the pattern are destroyed.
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

    // What Geist lacks in an interface without Chinese text (σ, Σ, the full-width colon) comes from
    // the small font, drawn exactly as the whole Chinese font draws it; Chinese text reaches the whole font.
    void interfaceOpensTheWholeChineseFontOnlyForChinese() {
        QVERIFY(installInterfaceFont());
        // The fallback order is fixed: Geist first, then the small subset font, then the whole
        // Chinese font.
        QCOMPARE(QGuiApplication::font().families(),
                 (QStringList{"Geist", "Noto Sans SC Basic", "Noto Sans SC"}));
        // Lays the text out in one unbounded line with the application font and lists the family
        // of each glyph run. This shows which fonts Qt actually picked for the characters,
        // possibly with repeats.
        const auto familiesDrawing = [](const QString& text) {
            QTextLayout layout(text, QGuiApplication::font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QStringList used;
            for (const QGlyphRun& run : layout.glyphRuns()) used << run.rawFont().familyName();
            return used;
        };
        // Latin text with Greek letters, √, ² and a full-width colon must draw its missing glyphs
        // from the small font and must never touch the whole one.
        for (const QString& text :
             {QStringLiteral("RSS (3σ) σ=0.0667"), QStringLiteral("√Σ w²"), QStringLiteral("Hole：D Hole")}) {
            const QStringList used = familiesDrawing(text);
            QVERIFY2(used.contains("Noto Sans SC Basic") && !used.contains("Noto Sans SC"), qPrintable(text));
        }
        // Text containing Chinese characters must reach the whole font through the fallback list.
        QVERIFY(familiesDrawing(QStringLiteral("Part 尺寸链")).contains("Noto Sans SC"));

        const QString dir = QString::fromStdString(bundledFontCacheDir());
        // Both fonts are opened directly from the cache directory at pixel size 17, bypassing
        // fallback, so that their glyphs can be compared one by one.
        const QRawFont basic(dir + "/NotoSansSCBasic-Regular.ttf", 17);
        const QRawFont whole(dir + "/NotoSansSC-Regular.ttf", 17);
        QVERIFY(basic.isValid() && whole.isValid());
        // Equal ascent and descent keep the line height the same whichever of the two fonts serves
        // a line.
        QCOMPARE(basic.ascent(), whole.ascent());
        QCOMPARE(basic.descent(), whole.descent());
        // The small font must lack this Chinese character, so that Chinese text falls through to
        // the whole font.
        QVERIFY(!basic.supportsCharacter(QChar(0x5C3A)));  // 尺
        for (const QString& c : {QStringLiteral("σ"), QStringLiteral("Σ"), QStringLiteral("："),
                                 QStringLiteral("±"), QStringLiteral("（")}) {
            // Each character must map to one glyph in each font, and the small font's glyph must
            // not be index 0, the missing glyph. Its advance, outline and rasterised alpha map
            // must equal the whole font's, so swapping fonts changes nothing visible.
            const QList<quint32> b = basic.glyphIndexesForString(c), w = whole.glyphIndexesForString(c);
            QVERIFY2(b.size() == 1 && b[0] != 0 && w.size() == 1, qPrintable(c));
            QCOMPARE(basic.advancesForGlyphIndexes(b), whole.advancesForGlyphIndexes(w));
            QCOMPARE(basic.pathForGlyph(b[0]), whole.pathForGlyph(w[0]));
            QCOMPARE(basic.alphaMapForGlyph(b[0]), whole.alphaMapForGlyph(w[0]));
        }
    }

    void chineseTextHasInk() {
        // With a view box the direct drawing lays the text out, without one librsvg does.
        for (const char* box : {" viewBox=\"0 0 80 20\"", ""}) {
            // The first pass carries a view box and the second does not, so the same text is drawn
            // once by each renderer.
            const auto textSvg = [box](const char* text) {
                return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"") + box +
                       " width=\"80\" height=\"20\"><text x=\"2\" y=\"15\" font-size=\"14\""
                       " font-family=\"sans-serif\">" +
                       text + "</text></svg>";
            };
            // *box is non-zero only for the non-empty view box string. The direct parser must
            // therefore accept the first pass and reject the second.
            QCOMPARE(bool(simple_svg::parse(textSvg("a"))), *box != 0);
            // 80 by 20 at scale 2 gives 160 by 40 pixels, and more than 50 of them must be mostly
            // opaque.
            const QImage a = renderSvg(textSvg("尺寸链"), 2);
            const QImage b = renderSvg(textSvg("公差分"), 2);
            QVERIFY(!a.isNull() && !b.isNull());
            const auto ink = [](QColor c) { return c.alpha() > 128; };
            QVERIFY(countPixels(a, ink) > 50);
            // Missing glyphs would all be drawn as the same kind of box; real glyphs differ.
            QVERIFY(a != b);
        }
    }

    // The program's own pictures are drawn directly on cairo and Pango; librsvg is the reference.
    // Text is laid out by the same Pango either way, so the two may differ only in antialiasing.
    // (librsvg ignores dominant-baseline; it is taken out here and checked on its own below.)
    void directDrawingMatchesLibrsvg_data() {
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<double>("scale");
        // The fixtures path is built from a macro supplied at build time.
        const QDir expected(QStringLiteral(ZELKORA_FIXTURES "/../core/charts/expected"));
        const QStringList files = expected.entryList({QStringLiteral("*.svg")});
        // Requiring at least 8 fixtures keeps an empty or misplaced directory from passing with no
        // rows.
        QVERIFY(files.size() >= 8);
        for (const QString& file : files) {
            // The removal is an exact text match, so any other spelling of the attribute would
            // stay in the document and reach the comparison.
            const QByteArray svg =
                readFile(expected.filePath(file)).replace(" dominant-baseline=\"central\"", "");
            QTest::newRow(qPrintable(file + " x1")) << svg << 1.0;
            QTest::newRow(qPrintable(file + " x2")) << svg << 2.0;
        }
        // Scales 3 and 0.4 cover enlarging and shrinking. At 0.4 the 200 by 100 picture becomes 80
        // by 40.
        QTest::newRow("kitchen sink x1") << QByteArray(KITCHEN_SINK) << 1.0;
        QTest::newRow("kitchen sink x3") << QByteArray(KITCHEN_SINK) << 3.0;
        QTest::newRow("kitchen sink x0.4") << QByteArray(KITCHEN_SINK) << 0.4;
        QTest::newRow("paths x1") << QByteArray(PATHS) << 1.0;
        QTest::newRow("paths x3") << QByteArray(PATHS) << 3.0;
        // As the program's own icons are coloured.
        QTest::newRow("rgba colours")
            << QByteArray(
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 "
                   "24\">"
                   "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"none\" stroke=\"rgba(23,23,23,0.450)\" "
                   "stroke-width=\"2\"/>"
                   "<circle cx=\"12\" cy=\"12\" r=\"3.5\" fill=\"rgb(59, 130, 246)\"/></svg>")
            << 2.0;
    }
    // The parse check comes first so that a passing row really compares the direct drawing, not
    // librsvg against itself through the fallback.
    void directDrawingMatchesLibrsvg() {
        QFETCH(QByteArray, svg);
        QFETCH(double, scale);
        const std::string text = svg.toStdString();
        QVERIFY2(simple_svg::parse(text), "the document should be read by the direct drawing");
        const QString difference = differenceFromLibrsvg(text, scale);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Every icon the program uses is drawn without librsvg; and every bundled icon the direct
    // drawing reads looks as librsvg draws it.
    void iconsAreDrawnDirectly() {
        // Each icon is read from resources with black as its current colour, and must be non-empty
        // and accepted by the direct parser.
        for (const char* name :
             {"arrow-left",      "arrow-right", "arrow-up-down", "calendar",      "check", "chevron-left",
              "chevron-right",   "circle-help", "file-stack",    "grip-vertical", "link",  "loader-circle",
              "move-horizontal", "plus",        "printer",       "rotate-ccw",    "scan",  "settings",
              "trash-2",         "x",           "zoom-in",       "zoom-out"}) {
            const std::string svg = iconSvgText(QStringLiteral(":/icons/%1.svg").arg(name), Qt::black);
            QVERIFY2(!svg.empty(), name);
            QVERIFY2(simple_svg::parse(svg), name);
        }
        // Icons the parser rejects are skipped, since they are drawn by librsvg anyway. Those it
        // reads are compared at scale 2. Requiring more than 100 read icons keeps the comparison
        // from passing on an almost empty set.
        const QDir icons(QStringLiteral(":/icons"));
        int read = 0;
        for (const QString& file : icons.entryList({QStringLiteral("*.svg")})) {
            const std::string svg = iconSvgText(icons.filePath(file), QColor("#202020"));
            if (!simple_svg::parse(svg)) continue;
            ++read;
            const QString difference = differenceFromLibrsvg(svg, 2);
            QVERIFY2(difference.isEmpty(), qPrintable(file + ": " + difference));
        }
        QVERIFY(read > 100);
    }

    void centralBaselineCentresTheText() {
        const auto svgAt = [](const char* baseline) {
            return std::string(
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 40\" width=\"100\""
                       " height=\"40\" font-family=\"ui-monospace, monospace\"><text x=\"50\" y=\"20\""
                       " text-anchor=\"middle\"") +
                   baseline + " font-size=\"16\" fill=\"#000\">8080</text></svg>";
        };
        // 100 by 40 at scale 2 is 200 by 80, and y=20 falls on row 40. With the central baseline,
        // the middle of the dark rows must lie within 2 rows of 40; ink on rows 30..50, for
        // example, gives 40.
        const auto [top, bottom] = inkRows(onWhite(renderSvg(svgAt(" dominant-baseline=\"central\""), 2)));
        QVERIFY(top >= 0);
        QVERIFY2(std::abs((top + bottom) / 2.0 - 40) <= 2,
                 qPrintable(QString("ink %1..%2").arg(top).arg(bottom)));
        // Without it the text stands on the line.
        const auto [top2, bottom2] = inkRows(onWhite(renderSvg(svgAt(""), 2)));
        // Digits have no descenders, so without the attribute the lowest ink row must sit within 1
        // row of the baseline at 40.
        QVERIFY2(std::abs(bottom2 - 40) <= 1, qPrintable(QString("ink %1..%2").arg(top2).arg(bottom2)));
    }

    // Anything beyond the part of SVG the program writes goes to librsvg and is still drawn.
    void otherDocumentsGoToLibrsvg_data() {
        // Each row uses one feature outside what the direct parser accepts: transforms, other
        // shapes, CSS, percentages, named or current colours, unresolved references, group
        // opacity, use, nested svg, and text forms it does not read.
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("transform") << QByteArray(
            "<rect width=\"10\" height=\"10\" transform=\"translate(5 5)\"/>");
        QTest::newRow("polyline") << QByteArray("<polyline points=\"1 1 5 5 9 1\"/>");
        QTest::newRow("style attribute")
            << QByteArray("<rect width=\"10\" height=\"10\" style=\"fill:red\"/>");
        QTest::newRow("style element")
            << QByteArray("<style>rect{fill:red}</style><rect width=\"10\" height=\"10\"/>");
        QTest::newRow("percentage") << QByteArray("<rect width=\"50%\" height=\"10\"/>");
        QTest::newRow("named colour") << QByteArray("<rect width=\"10\" height=\"10\" fill=\"red\"/>");
        QTest::newRow("currentColor")
            << QByteArray("<rect width=\"10\" height=\"10\" fill=\"currentColor\"/>");
        QTest::newRow("unknown pattern")
            << QByteArray("<rect width=\"10\" height=\"10\" fill=\"url(#nope)\"/>");
        QTest::newRow("group opacity")
            << QByteArray("<g opacity=\"0.5\"><rect width=\"10\" height=\"10\"/></g>");
        QTest::newRow("use") << QByteArray("<use href=\"#a\"/>");
        QTest::newRow("nested svg") << QByteArray(
            "<svg viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></svg>");
        QTest::newRow("text without font") << QByteArray("<text x=\"1\" y=\"10\">a</text>");
        QTest::newRow("text position list")
            << QByteArray("<text x=\"1 2\" y=\"10\" font-size=\"8\">ab</text>");
        QTest::newRow("cdata") << QByteArray("<text x=\"1\" y=\"10\" font-size=\"8\"><![CDATA[a]]></text>");
        QTest::newRow("xml:space") << QByteArray(
            "<text xml:space=\"preserve\" x=\"1\" y=\"10\" font-size=\"8\">a</text>");
    }
    // Each body is wrapped in a 20 by 20 root that has a view box and a font. The parser must
    // reject it, yet the checked render must still succeed at full size through librsvg.
    void otherDocumentsGoToLibrsvg() {
        QFETCH(QByteArray, body);
        const std::string svg =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 20\" width=\"20\""
            " height=\"20\" font-family=\"sans-serif\">" +
            body.toStdString() + "</svg>";
        QVERIFY(!simple_svg::parse(svg));
        const RenderedSvg r = renderSvgChecked(svg, 1);
        QVERIFY2(r.ok(), r.error.c_str());
        QCOMPARE(r.image.size(), QSize(20, 20));
    }

    void brokenDocumentsAreNotRead_data() {
        QTest::addColumn<QByteArray>("svg");
        // The opening tag has a view box but no closing tag, and each row appends its own ending.
        const QByteArray open("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 9 9\">");
        QTest::newRow("unclosed") << open + "<rect width=\"1\" height=\"1\"/>";
        QTest::newRow("wrong end tag") << open + "<g></rect></svg>";
        QTest::newRow("duplicate attribute") << open + "<rect width=\"1\" width=\"2\" height=\"1\"/></svg>";
        QTest::newRow("unquoted value") << open + "<rect width=1 height=\"1\"/></svg>";
        QTest::newRow("text outside text") << open + "hello</svg>";
        QTest::newRow("bad number") << open + "<rect width=\"1e\" height=\"1\"/></svg>";
        QTest::newRow("bad path") << open + "<path d=\"M1 1L\"/></svg>";
        QTest::newRow("bad colour") << open + "<rect width=\"1\" height=\"1\" fill=\"#12345\"/></svg>";
        QTest::newRow("unknown entity") << open + "<text x=\"1\" y=\"9\" font-size=\"8\">&nbsp;</text></svg>";
        QTest::newRow("trailing element") << open + "</svg><svg/>";
        // These two rows show that a view box is required and must have a non-zero size, even when
        // width and height are given.
        QTest::newRow("no view box") << QByteArray(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"9\" height=\"9\"/>");
        QTest::newRow("zero view box")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 9\"/>");
        // The row holds 100 nested groups that close correctly, so the rejection depends on
        // nesting depth alone.
        QTest::newRow("deep nesting")
            << open + QByteArray("<g>").repeated(100) + QByteArray("</g>").repeated(100) + "</svg>";
    }
    void brokenDocumentsAreNotRead() {
        QFETCH(QByteArray, svg);
        QVERIFY(!simple_svg::parse(svg.toStdString()));
    }

    void themedIcons() {
        // The icon's currentColor is drawn in the colour asked for: red ink and no other.
        const QIcon icon = lucideIcon("plus", QColor("#ff0000"), 16);
        QVERIFY(!icon.isNull());
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(countPixels(image, [](QColor c) { return c.alpha() > 100; }) > 10);
        QCOMPARE(
            countPixels(image, [](QColor c) { return c.alpha() > 100 && (c.green() > 40 || c.blue() > 40); }),
            0);
        // An unknown name and a size of 0 both give a null icon.
        QVERIFY(lucideIcon("no-such-icon", Qt::black, 16).isNull());
        QVERIFY(lucideIcon("plus", Qt::black, 0).isNull());
    }
};

QTEST_MAIN(TestRender)
#include "test_render.moc"
