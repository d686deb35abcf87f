// Pours the core's Markdown tree into a QTextDocument: blocks with collapsing margins, lists,
// quotes, code, tables, figures and formulas as text objects.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <algorithm>

#include "core/help/markdown.hpp"
#include "ui/help/article_objects.hpp"
#include "ui/help/article_page.hpp"
#include "ui/help/help_pictures.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

// Pours the tree into the document. CSS margins between blocks collapse to the larger of the two;
// the builder keeps the margin owed below the last block and gives the next block the larger one.
struct ArticleBuilder {
    // Receives each decoration as a kind and a document position, for painting on top of the text.
    ArticlePage& page;
    QTextDocument* doc;
    // The one insertion point every method writes through; table() points it into a cell for a
    // while and then restores it.
    QTextCursor cursor;
    const ThemePalette& p;
    // Example: after a paragraph pending is 12, so a level-2 heading with top 32 gets 32 and a
    // list with top 0 gets 12.
    qreal pending = 0;  // the margin owed below the previous block
    bool first = true;  // the next block is the document's first (it reuses the empty block)
    // After a frame or a table Qt has already put an empty block; the next block takes it over.
    bool reuseNext = false;
    QTextTable* lastTable = nullptr;  // the table just before the next block, if any

    // Body text is the palette's foreground at 90 % opacity.
    QColor textColour() const { return withAlpha(p.foreground, 0.9); }

    QTextCharFormat baseChar(qreal px = TEXT_PX) const {
        QTextCharFormat f;
        f.setFont(familyFont(px));
        f.setForeground(textColour());
        return f;
    }

    // Gives the block a top margin of max(pending, top), or 0 for the first block, and a bottom
    // margin of 0, so two adjacent margins never add up; the block's own bottom is kept in pending
    // for whatever follows.
    void newBlock(QTextBlockFormat bf, const QTextCharFormat& cf, qreal top, qreal bottom) {
        bf.setTopMargin(first ? 0 : std::max(pending, top));
        bf.setBottomMargin(0);
        if (reuseNext && lastTable) {
            // Qt does not give a block after a table its top margin: the table carries it below.
            QTextTableFormat tf = lastTable->format();
            // Example: a level-2 heading after a table has top max(16, 32) = 32, so the table's
            // bottom margin becomes 33 (1 for the table's outline) and the heading's own top
            // margin 0.
            tf.setBottomMargin(1 + std::max<qreal>(16, bf.topMargin()));
            lastTable->setFormat(tf);
            bf.setTopMargin(0);
        }
        // Cleared for every block, so only the block right after a table can move its margin onto
        // it.
        lastTable = nullptr;
        // Instead of inserting, the empty block already present is reformatted; setCharFormat too,
        // so the text inserted next takes cf.
        if (first || reuseNext) {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(cf);
            cursor.setCharFormat(cf);
            first = false;
            reuseNext = false;
        } else {
            cursor.insertBlock(bf, cf);
        }
        pending = bottom;
    }

    QTextBlockFormat paragraphFormat() const {
        QTextBlockFormat bf;
        // LINE_HEIGHT is read as a percentage of the normal line height.
        bf.setLineHeight(LINE_HEIGHT, QTextBlockFormat::ProportionalHeight);
        return bf;
    }

    // indent is handed down to every child, so nested content keeps the level of its container.
    void blocks(const MdNode& parent, int indent = 0) {
        for (const MdNode& n : parent.children) block(n, indent);
    }

    void block(const MdNode& n, int indent) {
        switch (n.kind) {
            case MdKind::Heading:
                heading(n);
                break;
            case MdKind::Paragraph:
                // Paragraphs owe nothing above and 12 px below.
                paragraph(n, indent, 0, 12);
                break;
            case MdKind::BulletList:
            case MdKind::OrderedList:
                list(n, indent);
                break;
            case MdKind::Quote:
                quote(n);
                break;
            case MdKind::CodeBlock:
                codeBlock(n);
                break;
            case MdKind::Table:
                table(n);
                break;
            case MdKind::Rule:
                rule();
                break;
            default: {
                // Inline content straight under a block (a tight list item's text).
                QTextBlockFormat bf = paragraphFormat();
                bf.setIndent(indent);
                newBlock(bf, baseChar(), 0, 12);
                inlineNode(n, baseChar());
            }
        }
    }

    void heading(const MdNode& n) {
        // Levels outside 1–6 are clamped; level 1 is 20 px, level 2 16 px, all deeper levels 14
        // px.
        const int level = std::clamp(n.level, 1, 6);
        const qreal px = level == 1 ? 20 : level == 2 ? 16 : 14;
        const qreal top = level == 1 ? 0 : level == 2 ? 32 : 24;
        const qreal bottom = level == 1 ? 8 : level == 2 ? 12 : 8;
        QTextCharFormat cf;
        QFont font = familyFont(px, QFont::DemiBold);
        // At 20 px this is −0.5 px between letters.
        if (level == 1) font.setLetterSpacing(QFont::AbsoluteSpacing, -0.025 * px);  // tight
        cf.setFont(font);
        cf.setForeground(p.foreground);
        QTextBlockFormat bf;
        bf.setHeadingLevel(level);
        bf.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
        newBlock(bf, cf, top, bottom);
        inlines(n, cf);
        if (level == 1) {
            // The rule under the heading: 8 px padding, 1 px border, 16 px margin.
            page.decorations.push_back({ArticleDecoration::HeadingRule, cursor.block().position()});
            // 25 px are owed, so the next block starts at least 25 px below the heading whatever
            // its own top margin.
            pending = 8 + 1 + 16;
        }
    }

    // True only for exactly one image among whitespace-only text and soft breaks; two images, or
    // any real text, keep the paragraph as running text.
    bool onlyImage(const MdNode& n) const {
        int images = 0;
        for (const MdNode& c : n.children) {
            if (c.kind == MdKind::Image)
                ++images;
            else if (!(c.kind == MdKind::Text && QString::fromStdString(c.text).trimmed().isEmpty()) &&
                     c.kind != MdKind::SoftBreak)
                return false;
        }
        return images == 1;
    }

    void paragraph(const MdNode& n, int indent, qreal top, qreal bottom) {
        if (onlyImage(n)) {
            for (const MdNode& c : n.children)
                if (c.kind == MdKind::Image) figure(c);
            return;
        }
        // A display formula stands on its own centred line: the paragraph splits around it.
        bool open = false;
        const QTextCharFormat cf = baseChar();
        for (const MdNode& c : n.children) {
            if (c.kind == MdKind::DisplayMath) {
                displayMath(c);
                open = false;
                continue;
            }
            if (!open) {
                QTextBlockFormat bf = paragraphFormat();
                bf.setIndent(indent);
                newBlock(bf, cf, top, bottom);
                open = true;
            }
            inlineNode(c, cf);
        }
    }

    void displayMath(const MdNode& n) {
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignHCenter);
        // A display formula asks 4 px above and owes 16 px below.
        newBlock(bf, baseChar(), 4, 16);
        math(n, baseChar(), true);
    }

    void figure(const MdNode& n) {
        const QString url = QString::fromStdString(n.url);
        // The image's text, trimmed, is both the tooltip and the caption under the figure.
        const QString caption = QString::fromStdString(plainText(n)).trimmed();
        QTextBlockFormat bf;
        bf.setAlignment(Qt::AlignHCenter);
        newBlock(bf, baseChar(), 16, 16);
        QTextCharFormat obj = baseChar();
        // The figure is a text object whose properties carry the image URL and the palette's
        // border and background colours.
        obj.setObjectType(FIGURE_OBJECT);
        obj.setProperty(P_NAME, url);
        obj.setProperty(P_BORDER, p.border);
        obj.setProperty(P_GROUND, p.background);
        obj.setToolTip(caption);
        // The object replacement character is the single character that stands for the object in
        // the text.
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), obj);
        if (!caption.isEmpty()) {
            QTextCharFormat cf = baseChar(11);
            cf.setForeground(p.mutedForeground);
            QTextBlockFormat cb;
            cb.setAlignment(Qt::AlignHCenter);
            // Lowering pending from 16 to 4 keeps the caption 4 px under the figure, since max(4,
            // 4) = 4.
            pending = 4;
            newBlock(cb, cf, 4, 16);
            cursor.insertText(caption, cf);
        }
    }

    void list(const MdNode& n, int indent) {
        QTextListFormat lf;
        // Qt sets its disc a space's width before the text; the article paints its own, further off.
        const bool bullets = n.kind != MdKind::OrderedList;
        // Bullets use an undefined style, so Qt draws no marker and the Bullet decoration is
        // painted instead; ordered lists keep Qt's decimal numbers.
        lf.setStyle(bullets ? QTextListFormat::ListStyleUndefined : QTextListFormat::ListDecimal);
        // One indent level deeper than the container, 20 px per level with the document's indent
        // width.
        lf.setIndent(indent + 1);
        QTextList* list = nullptr;
        // The first item takes whatever pending the previous block owes; later items ask 4 px.
        const qreal outerTop = 0;
        bool firstItem = true;
        for (const MdNode& item : n.children) {
            if (item.kind != MdKind::ListItem) continue;
            bool itemStarted = false;
            const auto startItem = [&] {
                QTextBlockFormat bf = paragraphFormat();
                newBlock(bf, baseChar(), firstItem ? outerTop : 4, 4);
                // The first item's block creates the list; later item blocks are added to it,
                // while blocks made through block() for an item's other content are not.
                if (!list)
                    list = cursor.createList(lf);
                else
                    list->add(cursor.block());
                if (bullets)
                    page.decorations.push_back({ArticleDecoration::Bullet, cursor.block().position()});
                itemStarted = true;
                firstItem = false;
            };
            for (const MdNode& c : item.children) {
                // Only the item's first paragraph shares the item's block; any later paragraph
                // becomes a block of its own at indent + 1.
                if (c.kind == MdKind::Paragraph && !itemStarted) {
                    startItem();
                    for (const MdNode& s : c.children) inlineNode(s, baseChar());
                } else if (c.kind == MdKind::BulletList || c.kind == MdKind::OrderedList) {
                    if (!itemStarted) startItem();
                    // Pending is forced to 4 before and after the nested list, overriding the 16
                    // px a list owes at its end, so nested lists sit 4 px off their neighbours.
                    pending = 4;
                    this->list(c, indent + 1);
                    pending = 4;
                } else if (c.kind == MdKind::Paragraph || isBlock(c.kind)) {
                    if (!itemStarted) startItem();
                    pending = 4;
                    block(c, indent + 1);
                } else {
                    if (!itemStarted) startItem();
                    inlineNode(c, baseChar());
                }
            }
            // An item with no content still gets a block, and with it a marker.
            if (!itemStarted) startItem();
        }
        // The whole list owes 16 px below, whatever its last item owed.
        pending = 16;
    }

    static bool isBlock(MdKind k) {
        return k == MdKind::Quote || k == MdKind::CodeBlock || k == MdKind::Table || k == MdKind::Rule ||
               k == MdKind::Heading;
    }

    // The frame's top margin is max(pending, top) plus the padding and its bottom margin is the
    // padding; a quote after a paragraph gets 12 + 8 = 20 px above and 8 px below.
    QTextFrame* boxFrame(qreal padV, qreal top) {
        QTextFrameFormat ff;
        ff.setTopMargin(first ? 0 : std::max(pending, top));
        // reuseNext is cleared because the first block inside the frame is reached through first
        // instead.
        reuseNext = false;
        ff.setBottomMargin(0);
        ff.setPadding(0);
        ff.setTopMargin(ff.topMargin() + padV);
        ff.setBottomMargin(padV);
        ff.setBorder(0);
        first = false;
        QTextFrame* frame = cursor.insertFrame(ff);
        // The frame starts with one empty block: the first block inside reuses it.
        first = true;
        pending = 0;
        return frame;
    }

    void closeFrame(QTextFrame* frame, qreal bottom) {
        // The cursor leaves the frame for the block after it.
        cursor = frame->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        first = false;
        // insertFrame leaves an empty block after the frame; it becomes the next block.
        reuseNext = true;
        pending = bottom;
    }

    void quote(const MdNode& n) {
        QTextFrame* frame = boxFrame(8, 0);
        // The Quote decoration is recorded at the frame's first position.
        page.decorations.push_back({ArticleDecoration::Quote, frame->firstPosition()});
        for (const MdNode& c : n.children) {
            if (c.kind == MdKind::Paragraph) {
                QTextCharFormat cf = baseChar();
                cf.setForeground(p.mutedForeground);
                QTextBlockFormat bf = paragraphFormat();
                // Quote paragraphs sit 14 px from the left and 12 px from the right, and owe 8 px
                // between each other.
                bf.setLeftMargin(14);
                bf.setRightMargin(12);
                newBlock(bf, cf, 0, 8);
                for (const MdNode& s : c.children) inlineNode(s, cf);
            } else {
                // Any child other than a paragraph is built as a normal block one indent level in.
                block(c, 1);
            }
        }
        closeFrame(frame, 16);
    }

    void codeBlock(const MdNode& n) {
        QTextFrame* frame = boxFrame(8, 0);
        page.decorations.push_back({ArticleDecoration::CodeBox, frame->firstPosition()});
        QTextCharFormat cf;
        cf.setFont(monoFont(12));
        cf.setForeground(p.foreground);
        QString text = QString::fromStdString(n.text);
        // A trailing newline is dropped so the box does not end in an empty line.
        if (text.endsWith(u'\n')) text.chop(1);
        QTextBlockFormat bf;
        bf.setLeftMargin(12);
        bf.setRightMargin(12);
        // Code lines do not wrap.
        bf.setNonBreakableLines(true);
        // No margins here: the frame's 8 px padding spaces the code.
        newBlock(bf, cf, 0, 0);
        cursor.insertText(text, cf);  // newlines become blocks of the same format
        closeFrame(frame, 16);
    }

    void rule() {
        QTextBlockFormat bf;
        // A 2 px font keeps the rule's block low; the line itself is painted from the Rule
        // decoration.
        QTextCharFormat cf = baseChar(2);
        newBlock(bf, cf, 24, 24);
        page.decorations.push_back({ArticleDecoration::Rule, cursor.block().position()});
    }

    void table(const MdNode& n) {
        // Rows from the head and body parts are flattened into one list, with head keeping in step
        // whether each row came from the head.
        std::vector<const MdNode*> rows;
        std::vector<bool> head;
        for (const MdNode& part : n.children)
            for (const MdNode& row : part.children)
                if (row.kind == MdKind::TableRow) {
                    rows.push_back(&row);
                    head.push_back(part.kind == MdKind::TableHead);
                }
        int columns = 0;
        // The widest row sets the column count; cells beyond a shorter row's end stay empty.
        for (const MdNode* r : rows) columns = std::max(columns, static_cast<int>(r->children.size()));
        // A table without rows or cells adds nothing and leaves pending as it was.
        if (rows.empty() || columns == 0) return;

        QTextTableFormat tf;
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setBorder(0);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        // The 1 px margin on each side leaves room for the outline; otherwise the margin owed
        // above becomes the table's top margin, for example 12 + 1 = 13 after a paragraph.
        tf.setTopMargin(first ? 1 : std::max<qreal>(pending, 0) + 1);
        // The 16 px under the table are the table's own: a block after a table does not get its
        // top margin in full.
        tf.setBottomMargin(1 + 16);
        tf.setLeftMargin(1);
        tf.setRightMargin(1);
        first = false;
        reuseNext = false;
        QTextTable* t = cursor.insertTable(static_cast<int>(rows.size()), columns, tf);
        page.decorations.push_back({ArticleDecoration::TableBox, t->firstPosition()});
        int bodyRow = 0;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const bool isHead = head[r];
            // Body rows count from 1, so the second, fourth and later even body rows get the tint.
            if (!isHead) ++bodyRow;
            for (int col = 0; col < columns; ++col) {
                QTextTableCell cell = t->cellAt(r, col);
                QTextTableCellFormat cellFormat;
                cellFormat.setLeftPadding(12);
                cellFormat.setRightPadding(12);
                cellFormat.setTopPadding(8);
                cellFormat.setBottomPadding(8);
                const bool lastRow = r + 1 == static_cast<int>(rows.size());
                // Every row but the last has a bottom border, full colour under head rows and 60 %
                // under body rows.
                if (!lastRow) {
                    cellFormat.setBottomBorder(1);
                    cellFormat.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                    cellFormat.setBottomBorderBrush(isHead ? p.border : withAlpha(p.border, 0.6));
                }
                if (isHead)
                    cellFormat.setBackground(withAlpha(p.muted, 0.6));
                else if (bodyRow % 2 == 0)
                    cellFormat.setBackground(withAlpha(p.muted, 0.2));
                QTextCursor cc = cell.firstCursorPosition();
                QTextCharFormat cf = baseChar(SMALL_PX);
                if (isHead) {
                    cf.setFont(familyFont(SMALL_PX, QFont::Medium));
                    cf.setForeground(p.foreground);
                }
                if (col < static_cast<int>(rows[r]->children.size())) {
                    // inlines writes through cursor, so it is pointed into the cell and restored
                    // afterwards.
                    QTextCursor saved = cursor;
                    cursor = cc;
                    inlines(rows[r]->children[col], cf);
                    cursor = saved;
                }
                // The cell's format lives on the character that opens it: set it after the text, and
                // never through the block's character format, which is that same character.
                cell.setFormat(cellFormat);
            }
        }
        // Leaves the table like closeFrame leaves a frame; lastTable lets newBlock move the next
        // block's top margin onto the table.
        cursor = t->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        reuseNext = true;
        lastTable = t;
        pending = 16;
    }

    void inlines(const MdNode& n, const QTextCharFormat& cf) {
        for (const MdNode& c : n.children) inlineNode(c, cf);
    }

    // Kinds not handled below are walked through, so their children still appear with the same
    // format.
    void inlineNode(const MdNode& n, const QTextCharFormat& cf) {
        switch (n.kind) {
            case MdKind::Text:
                cursor.insertText(QString::fromStdString(n.text), cf);
                break;
            case MdKind::SoftBreak:
                // A soft break becomes a space.
                cursor.insertText(QStringLiteral(" "), cf);
                break;
            case MdKind::HardBreak:
                // A hard break becomes a line separator, so the line breaks without starting a new
                // block.
                cursor.insertText(QString(QChar::LineSeparator), cf);
                break;
            case MdKind::Code: {
                QTextCharFormat f = cf;
                f.setFont(monoFont(11));
                f.setBackground(p.muted);
                // A thin space each side stands in for the 4 px padding.
                cursor.insertText(QString(QChar(0x2009)) + QString::fromStdString(n.text) + QChar(0x2009), f);
                break;
            }
            case MdKind::Strong: {
                QTextCharFormat f = cf;
                f.setFontWeight(QFont::DemiBold);
                f.setForeground(p.foreground);
                inlines(n, f);
                break;
            }
            case MdKind::Emphasis: {
                QTextCharFormat f = cf;
                f.setFontItalic(true);
                inlines(n, f);
                break;
            }
            case MdKind::Strike: {
                QTextCharFormat f = cf;
                f.setFontStrikeOut(true);
                inlines(n, f);
                break;
            }
            case MdKind::Link: {
                QTextCharFormat f = cf;
                f.setAnchor(true);
                f.setAnchorHref(QString::fromStdString(n.url));
                f.setForeground(p.primary);
                inlines(n, f);
                break;
            }
            case MdKind::Image: {
                // An image inside running text: its caption text stands in for it.
                inlines(n, cf);
                break;
            }
            case MdKind::InlineMath:
                math(n, cf, false);
                break;
            case MdKind::DisplayMath:
                math(n, cf, true);
                break;
            default:
                inlines(n, cf);
                break;
        }
    }

    // The formula key depends on whether the formula is displayed; only keys for which
    // formulaMetrics returns a value become objects.
    void math(const MdNode& n, const QTextCharFormat& cf, bool display) {
        const std::string key = mathFormulaKey(n.text, display);
        if (!formulaMetrics(QString::fromStdString(key))) {
            // No typeset picture: show the source rather than nothing (the tests keep this from shipping).
            QTextCharFormat f = cf;
            f.setFont(monoFont(12));
            f.setForeground(p.destructive);
            cursor.insertText(QString::fromStdString(n.text), f);
            return;
        }
        QTextCharFormat obj = cf;
        obj.setObjectType(MATH_OBJECT);
        obj.setProperty(P_NAME, QString::fromStdString(key));
        obj.setProperty(P_DISPLAY, display);
        // The em is taken from the surrounding font, so the formula scales with the text around
        // it.
        obj.setProperty(P_EM, mathEm(cf.font()));
        // Inline formulas take the colour of the text around them, such as a link's primary
        // colour; display formulas always use the foreground.
        obj.setProperty(P_COLOUR, display ? p.foreground : cf.foreground().color());
        obj.setToolTip(QString::fromStdString(n.text));
        // Only inline formulas are centred on the line's middle.
        if (!display) obj.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), obj);
    }
};

}  // namespace

// The document is a child of owner; the returned page carries it with the decoration positions
// collected while building.
ArticlePage buildArticlePage(std::string_view markdown, const ThemePalette& palette, QObject* owner) {
    ArticlePage page;
    // A new document each time: clearing one keeps its old resources and formats growing.
    page.doc = new QTextDocument(owner);
    registerArticleObjects(page.doc);
    page.doc->setDocumentMargin(0);
    // Each indent level is 20 px, so a top-level list at indent 1 starts 20 px in.
    page.doc->setIndentWidth(20);
    page.doc->setDefaultFont(familyFont(TEXT_PX));
    // Undo is off, so building keeps no undo history.
    page.doc->setUndoRedoEnabled(false);

    const MdParseResult parsed = parseMarkdown(markdown);
    ArticleBuilder b{page, page.doc, QTextCursor(page.doc), palette};
    // All insertions are grouped into one edit block.
    b.cursor.beginEditBlock();
    if (parsed.ok()) {
        b.blocks(parsed.root);
    } else {
        // When the parse fails, the whole Markdown text is shown as one plain paragraph.
        b.newBlock(b.paragraphFormat(), b.baseChar(), 0, 0);
        b.cursor.insertText(QString::fromStdString(std::string(markdown)), b.baseChar());
    }
    b.cursor.endEditBlock();
    return page;
}

}  // namespace zelkora
