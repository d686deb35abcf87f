// The help book: every formula typeset and bundled, the figures, the documents as the article lays
// them out, the help view's language, topic list and selection, and the ways into the help.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QToolButton>
#include <QtTest>

#include "core/help/help_topics.hpp"
#include "core/help/markdown.hpp"
#include "support/main_window_fixture.hpp"
#include "support/themed_store.hpp"
#include "ui/help/article_objects.hpp"
#include "ui/help/help_pictures.hpp"
#include "ui/help/help_view.hpp"
#include "ui/help/markdown_article.hpp"
#include "ui/kit/svg_image.hpp"
#include "ui/layout/activity_bar.hpp"
#include "ui/layout/main_layout.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

using namespace zelkora;
using namespace zelkora::test;

namespace {

// Counts the pixels whose alpha is above zero, so a fully transparent image gives 0; for example,
// a 2×2 image with one opaque pixel gives 1. The formula check uses a count above zero as proof
// that the picture drew something.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    return n;
}

// Passes the view's size explicitly, because a string_view's data need not end in a terminating
// zero.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The title over the topic shown, and whether a list entry is marked as the one shown.
QString shownTitle(const QWidget& view) {
    // Finds the title label among the view's descendants by its object name and returns its text
    // as currently shown.
    return view.findChild<QLabel*>(QStringLiteral("HelpTopicTitle"))->text();
}
// Reads the dynamic "current" property. An entry that never had it set yields an invalid QVariant,
// which converts to false and so counts as not current.
bool isCurrent(const QWidget* entry) { return entry->property("current").toBool(); }

// The figures the document shows, in order: their address and caption (the tooltip).
struct Figure {
    // The figure's resource address, taken from the object format's P_NAME property.
    QString url;
    QString caption;
};
// Walks every block, and every fragment within it, in document order, keeping those whose
// character format carries FIGURE_OBJECT. The vector therefore lists figures in reading order, and
// callers can take front() as the first figure.
std::vector<Figure> figuresIn(const QTextDocument& doc) {
    std::vector<Figure> figures;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.objectType() == FIGURE_OBJECT)
                figures.push_back({f.property(P_NAME).toString(), f.toolTip()});
        }
    return figures;
}

// The formulas the document shows as typeset pictures; one without a picture is shown as its source.
int typesetFormulas(const QTextDocument& doc) {
    // Adds each fragment's length rather than 1, because neighbouring objects with an identical
    // format can share one fragment. Counting characters keeps one count per object.
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().objectType() == MATH_OBJECT) n += int(it.fragment().length());
    return n;
}

}  // namespace

class TestHelp : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every slot, so the pixel-based checks draw with a known interface font and
    // the light palette.
    void initTestCase() {
        installInterfaceFont();
        applyTheme(*qApp, lightPalette());
    }

    // Every formula of the ten documents has its typeset picture in the bundle, and it draws.
    void everyFormulaIsTypesetAndDraws() {
        // Counts formulas over both languages of every topic. The final bound stops an empty topic
        // list or formula set from passing with no checks made.
        int formulas = 0;
        for (const HelpTopic& topic : HELP_TOPICS) {
            for (std::string_view text : {topic.content.en, topic.content.zh}) {
                const MdParseResult doc = parseMarkdown(text);
                QVERIFY2(doc.ok(), doc.error.c_str());
                const std::vector<MdFormula> found = collectFormulas(doc.root);
                for (const MdFormula& f : found) {
                    ++formulas;
                    // The bundle is keyed by both the TeX source and the display flag, so an
                    // inline and a displayed use of one source are each looked up on their own.
                    const QString key = QString::fromStdString(mathFormulaKey(f.tex, f.display));
                    const QString where = qs(topic.id) + QStringLiteral(": ") + QString::fromStdString(f.tex);
                    QVERIFY2(QFile::exists(formulaResource(key)), qPrintable(where));
                    const auto m = formulaMetrics(key);
                    // The picture must report a positive width and a positive total height (ascent
                    // plus depth), because the next step sizes the image from these values.
                    QVERIFY2(m && m->width > 0 && m->ascent + m->depth > 0, qPrintable(where));
                    // Draws in black at the metric size multiplied by 16, at scale 1. The result
                    // must be non-null and hold at least one pixel with ink.
                    const QImage image =
                        formulaImage(key, Qt::black, QSizeF(m->width * 16, (m->ascent + m->depth) * 16), 1);
                    QVERIFY2(!image.isNull() && inkPixels(image) > 0, qPrintable(where));
                }
                // The article finds a picture for each of them too.
                MarkdownArticle article(nullptr);
                // The same text rendered by the article must hold exactly as many typeset objects
                // as formulas the parser found. A formula that fell back to its source would make
                // the counts differ.
                article.setMarkdown(text);
                QVERIFY2(typesetFormulas(*article.document()) == int(found.size()), qPrintable(qs(topic.id)));
            }
        }
        QVERIFY(formulas > 60);
    }

    // A formula without a picture is shown as its source and reported, not dropped.
    void missingFormulaIsReported() {
        MarkdownArticle article(nullptr);
        // The unknown command has no bundled picture, so the article typesets nothing and must
        // keep the TeX source in its plain text.
        article.setMarkdown("Text $\\notInTheBook{1}$.");
        QCOMPARE(typesetFormulas(*article.document()), 0);
        QVERIFY(article.document()->toPlainText().contains(QStringLiteral("\\notInTheBook{1}")));
    }

    void figuresAreWellFormedAndDraw_data() {
        // Each row pairs a figure name with the intrinsic size that both its language variants
        // must declare.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("app-layout") << "app-layout" << QSize(720, 320);
        QTest::newRow("linear-stack") << "linear-stack" << QSize(640, 120);
        QTest::newRow("shaft-hole-clearance") << "shaft-hole-clearance" << QSize(480, 160);
        QTest::newRow("cp-formula") << "cp-formula" << QSize(640, 160);
        QTest::newRow("gasket-compression") << "gasket-compression" << QSize(520, 180);
    }
    void figuresAreWellFormedAndDraw() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        // Both the plain and the ".en.svg" variant are checked against one size, so the two
        // languages' pictures cannot differ in size.
        for (const QString& variant : {QStringLiteral(".svg"), QStringLiteral(".en.svg")}) {
            const QString url = QStringLiteral("/help/images/") + name + variant;
            QFile file(figureResource(url));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(url));
            const std::string svg = file.readAll().toStdString();
            QCOMPARE(svgIntrinsicSize(svg).toSize(), size);
            const RenderedSvg drawn = renderSvgChecked(svg, 1.0);
            QVERIFY2(drawn.ok(), drawn.error.c_str());
            // The "#f8fafc" ground covers the whole picture.
            QCOMPARE(drawn.image.pixelColor(2, size.height() - 2), QColor("#f8fafc"));
            // Asking figureImage for the intrinsic size at scale 1 must return an image of exactly
            // that size.
            QCOMPARE(figureImage(url, QSizeF(size), 1).size(), size);
        }
        // figureResource must return an empty path for an address that climbs out of the images
        // folder with "..", and for an absolute path elsewhere.
        QVERIFY(figureResource(QStringLiteral("/help/images/../math/x.svg")).isEmpty());
        QVERIFY(figureResource(QStringLiteral("/etc/passwd")).isEmpty());
    }

    // The Chinese documents show the plain figure, the English ones the ".en.svg" variant, each
    // captioned with its alternative text.
    void documentsShowTheirLanguagesFigure() {
        for (const HelpTopic& topic : HELP_TOPICS) {
            for (const bool en : {true, false}) {
                MarkdownArticle article(nullptr);
                article.setMarkdown(en ? topic.content.en : topic.content.zh);
                const std::vector<Figure> figures = figuresIn(*article.document());
                QCOMPARE(figures.size(), std::size_t(1));
                const Figure& figure = figures.front();
                QCOMPARE(figure.url.endsWith(QStringLiteral(".en.svg")), en);
                QVERIFY(!figureSize(figure.url).isEmpty());
                QVERIFY(!figure.caption.isEmpty());
                // The caption must also appear in the document's plain text, so the alternative
                // text is visible as text and not only as a tooltip.
                QVERIFY(article.document()->toPlainText().contains(figure.caption));
            }
        }
        // Takes the fourth entry of the list localised for "en". Its figure must be the English
        // cp-formula variant, captioned "Cp formula".
        const auto statistics = localizeHelpTopics("en")[3];
        MarkdownArticle article(nullptr);
        article.setMarkdown(statistics.content);
        QCOMPARE(figuresIn(*article.document()).front().url,
                 QStringLiteral("/help/images/cp-formula.en.svg"));
        QCOMPARE(figuresIn(*article.document()).front().caption, QStringLiteral("Cp formula"));
    }

    void figureWithoutAltTextHasNoCaption() {
        MarkdownArticle article(nullptr);
        // With empty alternative text there is one figure, an empty caption and no extra caption
        // block, so the document stays a single block.
        article.setMarkdown("![](/help/images/cp-formula.svg)\n");
        QCOMPARE(figuresIn(*article.document()).size(), std::size_t(1));
        QVERIFY(figuresIn(*article.document()).front().caption.isEmpty());
        QCOMPARE(article.document()->blockCount(), 1);
    }

    // An inline formula stands on the line's baseline: its picture's baseline row is the text's.
    void inlineFormulaSitsOnTheBaseline() {
        MarkdownArticle article(nullptr);
        // Formulas of the book (only those are typeset): a letter with a descender, and a fraction.
        article.setMarkdown("Text $g$ text $\\tfrac{1}{2}(\\text{孔} - \\text{轴})$ end.");
        QCOMPARE(typesetFormulas(*article.document()), 2);
        // Sizing to heightForWidth lays the document out before its lines and positions are read.
        article.resize(600, article.heightForWidth(600));
        const QTextBlock block = article.document()->begin();
        const QTextLine line = block.layout()->lineAt(0);
        // The line is as tall as text with a fraction needs, not twice as tall.
        QVERIFY(line.height() < 3 * 14);
        QImage image(article.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        article.render(&image);
        // The baseline in widget pixels: the block layout's y position, plus the line's y, plus
        // its ascent, rounded.
        const int baseline = qRound(block.layout()->position().y() + line.y() + line.ascent());
        // The formula "g" has a descender: ink below the baseline, and its bowl above it.
        const qreal x0 = line.cursorToX(5) + 1;  // after "Text "
        int above = 0, below = 0;
        // Scans an 8-pixel-wide strip from 8 pixels above the baseline to 4 below it. Dark pixels
        // (lightness under 128) above the baseline count toward the bowl, those below toward the
        // descender.
        for (int x = int(x0); x < int(x0) + 8; ++x)
            for (int y = baseline - 8; y < baseline + 5; ++y)
                if (image.pixelColor(x, y).lightness() < 128) (y < baseline ? above : below)++;
        QVERIFY2(above > 0 && below > 0,
                 qPrintable(QStringLiteral("above %1 below %2").arg(above).arg(below)));
    }

    // A topic shown before comes back without being built again; a theme switch through the store
    // builds the shown topic in the new colours.
    void documentsAreKeptUntilTheThemeChanges() {
        MarkdownArticle article(nullptr);
        article.resize(700, 400);
        // The article keeps a document per markdown text. Returning to "# One" must give back the
        // same QTextDocument pointer, while a different text gives a different one.
        article.setMarkdown("# One\n\nText.");
        QTextDocument* one = article.document();
        article.setMarkdown("# Two\n\nText.");
        QVERIFY(article.document() != one);
        article.setMarkdown("# One\n\nText.");
        QCOMPARE(article.document(), one);

        test::ThemedStore themed;
        HelpView view(themed.store, nullptr, nullptr, [] { return QStringLiteral("en-US"); });
        view.resize(1000, 800);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* shown = view.findChild<MarkdownArticle*>();
        // Reads the first fragment of the view's current document on each call, so after every
        // theme switch it sees the document rebuilt in the new colours.
        const auto headingColour = [shown] {
            return shown->document()->begin().begin().fragment().charFormat().foreground().color();
        };
        QCOMPARE(headingColour(), lightPalette().foreground);
        // Switching to dark and back to light checks both directions of the rebuild.
        themed.store.setTheme("dark");
        QCOMPARE(headingColour(), darkPalette().foreground);
        themed.store.setTheme("light");
        QCOMPARE(headingColour(), lightPalette().foreground);
    }

    void linksLeaveOnlyForTheWeb() {
        FakeHostServices host;
        MarkdownArticle article(&host);
        article.setMarkdown("[site](https://example.test/a) and [local](other-page)");
        article.resize(600, article.heightForWidth(600));
        const QTextLine line = article.document()->begin().layout()->lineAt(0);
        // In the plain text "site and local", position 2 falls inside "site" and position 12
        // inside "local". Both points sit at the line's vertical middle.
        const QPoint web(qRound(line.cursorToX(2)), qRound(line.y() + line.height() / 2));
        const QPoint local(qRound(line.cursorToX(12)), web.y());
        QCOMPARE(article.linkAt(web), QStringLiteral("https://example.test/a"));
        QTest::mouseClick(&article, Qt::LeftButton, Qt::NoModifier, web);
        QTest::mouseClick(&article, Qt::LeftButton, Qt::NoModifier, local);
        // Both links are clicked, but only the web address reaches the host's openedUrls; the
        // relative target is never handed to the host.
        QCOMPARE(host.openedUrls, QStringList{QStringLiteral("https://example.test/a")});
    }

    void helpFollowsTheSystemLanguage_data() {
        // Each row gives the system locale handed to the view, the app's own locale and the
        // heading expected. Chinese system tags in any case or region give Chinese even with the
        // app in English. French, empty and English give English even with the app in Chinese.
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("appLocale");
        QTest::addColumn<QString>("heading");
        QTest::newRow("zh-TW") << "zh-TW"
                               << "en-US"
                               << "帮助文档";
        QTest::newRow("ZH-Hans") << "ZH-Hans"
                                 << "en-US"
                                 << "帮助文档";
        QTest::newRow("fr-FR") << "fr-FR"
                               << "zh-CN"
                               << "Help Docs";
        QTest::newRow("missing") << ""
                                 << "zh-CN"
                                 << "Help Docs";
        QTest::newRow("en-US, app in Chinese") << "en-US"
                                               << "zh-CN"
                                               << "Help Docs";
    }
    void helpFollowsTheSystemLanguage() {
        QFETCH(QString, system);
        QFETCH(QString, appLocale);
        QFETCH(QString, heading);
        AppStore store;
        store.setLocale(appLocale.toStdString());
        store.setActiveHelpTopic("shaft-hole");
        // The view's last constructor argument supplies the system language; the lambda returns
        // this row's value.
        HelpView view(store, nullptr, nullptr, [system] { return system; });
        view.resize(1000, 700);
        view.show();
        QVERIFY(view.findChild<QLabel*>(QStringLiteral("HelpHeading"))->text() == heading);
        const bool zh = heading == QStringLiteral("帮助文档");
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("HelpTopicTitle"))->text(),
                 zh ? QStringLiteral("孔轴公差") : QStringLiteral("Shaft/Hole Tolerance"));
        // The figure's language must match the heading's: the English help shows the ".en.svg"
        // variant, the Chinese help the plain one.
        QCOMPARE(figuresIn(*view.findChild<MarkdownArticle*>()->document())
                     .front()
                     .url.endsWith(QStringLiteral(".en.svg")),
                 !zh);
    }

    // A link "#topic" in a document opens that topic in the help view.
    void linksBetweenTopicsOpenTheirTopic() {
        AppStore store;
        HelpView view(store, nullptr, nullptr, [] { return QStringLiteral("en-US"); });
        // The tall window lets the whole user guide lay out, so the scan below can reach a link
        // wherever it lies.
        view.resize(1000, 2400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        MarkdownArticle* article = view.findChild<MarkdownArticle*>();
        QPoint at(-1, -1);
        // Samples every 4 pixels down and every 6 across. Both loop conditions stop as soon as a
        // point linking to "#shaft-hole" is found.
        for (int y = 0; y < article->height() && at.x() < 0; y += 4)
            for (int x = 0; x < article->width() && at.x() < 0; x += 6)
                if (article->linkAt(QPoint(x, y)) == QStringLiteral("#shaft-hole")) at = QPoint(x, y);
        QVERIFY2(at.x() >= 0, "no link to the shaft/hole topic in the user guide");
        QCOMPARE(article->linkAt(at), QStringLiteral("#shaft-hole"));
        QTest::mouseClick(article, Qt::LeftButton, Qt::NoModifier, at);
        // The click sets the store's active topic, and the view, following the store, shows that
        // topic's title.
        QCOMPARE(store.state().activeHelpTopic, std::string("shaft-hole"));
        QCOMPARE(shownTitle(view), QStringLiteral("Shaft/Hole Tolerance"));
    }

    // A bullet stands clear of its text: no ink in the gap before the first letter of an item.
    void bulletsStandClearOfTheirText() {
        MarkdownArticle article(nullptr);
        article.setMarkdown("Intro.\n\n- Wide item text\n- Another\n");
        article.resize(600, article.heightForWidth(600));
        const QImage image = article.grab().toImage();
        QTextBlock block = article.document()->begin();
        while (block.isValid() && !block.textList()) block = block.next();
        QVERIFY(block.isValid());
        const QTextLayout* tl = block.layout();
        const QTextLine line = tl->lineAt(0);
        const QPointF origin = tl->position();
        // Where the item's text starts in widget coordinates; the bullet must be drawn left of it.
        const int textLeft = int(origin.x() + line.x());
        const int top = int(origin.y() + line.y());
        int gapInk = 0;
        int bulletInk = 0;
        // The ground colour is sampled at x = 1, just inside the line's top, and any pixel
        // differing from it counts as ink.
        const QColor ground = image.pixelColor(1, top + 1);
        for (int y = top; y < top + int(line.height()); ++y) {
            // The 6 pixels just left of the text must be blank. Everything further left, scanned
            // on the next loop, must hold more than 4 ink pixels: the bullet.
            for (int x = std::max(0, textLeft - 6); x < textLeft; ++x)
                gapInk += image.pixelColor(x, y) != ground;
            for (int x = 0; x < textLeft - 6; ++x) bulletInk += image.pixelColor(x, y) != ground;
        }
        // On failure the grabbed image is saved to the temporary folder for inspection before the
        // checks stop the test.
        if (bulletInk <= 4 || gapInk) image.save(QDir::tempPath() + "/zelkora-bullets.png");
        QCOMPARE(gapInk, 0);
        QVERIFY2(bulletInk > 4, qPrintable(QString("text at %1,%2").arg(textLeft).arg(top)));  // drawn
    }

    void topicListSelectsAndHighlights() {
        AppStore store;
        HelpView view(store, nullptr, nullptr, [] { return QStringLiteral("en-US"); });
        view.resize(1000, 700);
        view.show();
        const QList<HelpTopicButton*> buttons = view.findChildren<HelpTopicButton*>();
        // Six topic entries. The first, "User Guide", is marked current when the store holds no
        // chosen topic.
        QCOMPARE(buttons.size(), 6);
        QCOMPARE(buttons[0]->accessibleName(), QStringLiteral("User Guide"));
        QVERIFY(isCurrent(buttons[0]));
        QTest::mouseClick(buttons[3], Qt::LeftButton);
        QCOMPARE(store.state().activeHelpTopic, std::string("statistics"));
        QCOMPARE(shownTitle(view), QStringLiteral("Statistics and Process Capability"));
        QVERIFY(isCurrent(buttons[3]) && !isCurrent(buttons[0]));
        // The entry's width is the list width minus its 1-pixel border and a further 16 pixels.
        QCOMPARE(buttons[0]->width(), HelpView::LIST_WIDTH - 1 - 16);  // 1 px border
        // The view is 1000 pixels wide, yet the article must stay within its maximum width.
        QVERIFY(view.findChild<MarkdownArticle*>()->width() <= MarkdownArticle::MAX_WIDTH);

        // An id that names no topic shows the user guide, and no entry is highlighted.
        store.setActiveHelpTopic("no-such-topic");
        // An unknown id falls back to the user guide's title, while no entry is marked current.
        QCOMPARE(shownTitle(view), QStringLiteral("User Guide"));
        for (const HelpTopicButton* b : buttons) QVERIFY(!isCurrent(b));
    }

    // The Help button of the activity bar and Help > User Guide both open the user guide in the
    // workspace panel, also from another topic.
    void entryPointsOpenTheUserGuide() {
        WindowFixture f;
        auto* stack = f.window->findChild<QStackedWidget*>(QStringLiteral("WorkspacePanel"));
        QVERIFY(stack);
        // Starting in the explorer with another topic active makes the click prove two things:
        // that it switches the view and that it resets the topic.
        f.store->setActiveHelpTopic("statistics");
        f.store->setActiveView(VIEW_EXPLORER);
        settle();
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("ChainWorkspace"));

        QToolButton* help = findByName<QToolButton>(f.window.get(), QStringLiteral("Help"));
        QVERIFY(help);
        QTest::mouseClick(help, Qt::LeftButton);
        settle();
        QCOMPARE(f.store->state().activeView, std::string(VIEW_HELP));
        QCOMPARE(f.store->state().activeHelpTopic, std::string("user-guide"));
        // The help view never keeps the chain workspace in place.
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("HelpPanel"));
        // The activity-bar button itself is marked current while help is shown.
        QVERIFY(help->property("current").toBool());

        // The button opens the user guide also while help shows another topic.
        f.store->setActiveHelpTopic("gasket-tim");
        QTest::mouseClick(help, Qt::LeftButton);
        QCOMPARE(f.store->state().activeHelpTopic, std::string("user-guide"));

        // Help > User Guide, from the explorer view and another topic.
        f.store->setActiveHelpTopic("shaft-hole");
        f.store->setActiveView(VIEW_EXPLORER);
        // The menu is found by its object name among the window's descendants.
        QMenu* menu = f.window->findChild<QMenu*>("helpMenu");
        QVERIFY(menu);
        QAction* guide = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().section(u'\t', 0, 0) == QStringLiteral("User Guide")) guide = a;
        QVERIFY(guide);
        // User Guide must also be the menu's first action.
        QCOMPARE(menu->actions().front(), guide);
        guide->trigger();
        settle();
        QCOMPARE(f.store->state().activeView, std::string(VIEW_HELP));
        QCOMPARE(f.store->state().activeHelpTopic, std::string("user-guide"));
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("HelpPanel"));
    }
};

// QTEST_MAIN builds the main function that runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
