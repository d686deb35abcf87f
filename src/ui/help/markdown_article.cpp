#include "ui/help/markdown_article.hpp"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>

#include "ui/help/article_objects.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

// The help book has ten documents; anything beyond a few dozen built pages is not the help book.
constexpr std::size_t MAX_PAGES = 24;

void dropPages(std::unordered_map<std::string, ArticlePage>& pages) {
    for (auto& [text, page] : pages) delete page.doc;
    pages.clear();
}

}  // namespace

MarkdownArticle::MarkdownArticle(HostServices* host, QWidget* parent)
    : QWidget(parent), host_(host), pagesDark_(currentPalette().dark), page_(&blank_) {
    blank_.doc = new QTextDocument(this);
    setObjectName(QStringLiteral("MarkdownArticle"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MarkdownArticle::~MarkdownArticle() = default;

void MarkdownArticle::setMarkdown(std::string_view markdown) {
    setHoveredLink({});
    markdown_ = std::string(markdown);
    auto it = pages_.find(markdown_);
    if (it == pages_.end()) {
        rebuild();
        return;
    }
    page_ = &it->second;
    laidOutWidth_ = static_cast<int>(page_->doc->textWidth());
    layoutTo(width());
    updateGeometry();
    update();
}

void MarkdownArticle::followPalette() {
    // The colours are part of the built documents.
    if (currentPalette().dark == pagesDark_) return;
    pagesDark_ = currentPalette().dark;
    page_ = &blank_;
    dropPages(pages_);
    rebuild();
}

void MarkdownArticle::rebuild() {
    ArticlePage page = buildArticlePage(markdown_, currentPalette(), this);
    hovered_.clear();
    if (pages_.size() >= MAX_PAGES) {
        page_ = &blank_;
        dropPages(pages_);
    }
    ArticlePage& slot = pages_[markdown_];
    delete slot.doc;  // a page of the same text built again (none today; kept safe)
    slot = std::move(page);
    page_ = &slot;
    laidOutWidth_ = -1;
    layoutTo(width());
    updateGeometry();
    update();
}

void MarkdownArticle::layoutTo(int width) const {
    const int w = std::clamp(width, 1, MAX_WIDTH);
    if (w == laidOutWidth_) return;
    page_->doc->setTextWidth(w);
    laidOutWidth_ = w;
}

int MarkdownArticle::heightForWidth(int width) const {
    layoutTo(width);
    return static_cast<int>(std::ceil(page_->doc->size().height()));
}

QSize MarkdownArticle::sizeHint() const { return {MAX_WIDTH, heightForWidth(std::max(width(), 320))}; }

void MarkdownArticle::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTo(width());
}

void MarkdownArticle::paintEvent(QPaintEvent* event) {
    layoutTo(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Boxes behind the text first, lines over it after.
    paintBoxes(painter);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = event->rect();
    ctx.palette = palette();
    ctx.palette.setColor(QPalette::Text, withAlpha(currentPalette().foreground, 0.9));
    page_->doc->documentLayout()->draw(&painter, ctx);
    paintLines(painter);
}

void MarkdownArticle::paintBoxes(QPainter& painter) const {
    const ThemePalette& p = currentPalette();
    QTextDocument* doc = page_->doc;
    const qreal textWidth = doc->textWidth();
    for (const ArticleDecoration& d : page_->decorations) {
        if (d.kind != ArticleDecoration::CodeBox && d.kind != ArticleDecoration::Quote) continue;
        QTextCursor c(doc);
        c.setPosition(d.position);
        QTextFrame* frame = c.currentFrame();
        if (!frame) continue;
        QRectF r = doc->documentLayout()->frameBoundingRect(frame);
        const QTextFrameFormat ff = frame->frameFormat();
        r.adjust(0, ff.topMargin() - 8, 0, -ff.bottomMargin() + 8);
        r.setLeft(0);
        r.setWidth(textWidth);
        if (d.kind == ArticleDecoration::CodeBox) {
            QPainterPath path;
            path.addRoundedRect(r, 6, 6);
            painter.fillPath(path, p.muted);
        } else {
            painter.fillRect(r, withAlpha(p.muted, 0.4));
            painter.fillRect(QRectF(r.left(), r.top(), 2, r.height()), withAlpha(p.primary, 0.4));
        }
    }
}

void MarkdownArticle::paintLines(QPainter& painter) const {
    const ThemePalette& p = currentPalette();
    QTextDocument* doc = page_->doc;
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const qreal textWidth = doc->textWidth();
    for (const ArticleDecoration& d : page_->decorations) {
        if (d.kind == ArticleDecoration::Bullet) {
            // A disc on the middle of the first line's small letters, a clear gap before the text.
            const QTextBlock block = doc->findBlock(d.position);
            const QTextLayout* tl = block.layout();
            if (!tl || tl->lineCount() == 0) continue;
            const QTextLine line = tl->lineAt(0);
            const QPointF origin = tl->position();
            const QFontMetricsF fm(block.charFormat().font());
            const qreal size = std::max(4.0, fm.xHeight() * 0.75);
            const QPointF centre(origin.x() + line.x() - BULLET_GAP - size / 2,
                                 origin.y() + line.y() + line.ascent() - fm.xHeight() / 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(p.foreground, 0.9));
            painter.drawEllipse(centre, size / 2, size / 2);
        } else if (d.kind == ArticleDecoration::HeadingRule || d.kind == ArticleDecoration::Rule) {
            const QRectF r = layout->blockBoundingRect(doc->findBlock(d.position));
            const qreal y = d.kind == ArticleDecoration::HeadingRule ? r.bottom() + 8 + 0.5 : r.center().y();
            painter.setPen(QPen(p.border, 1));
            painter.drawLine(QPointF(0, y), QPointF(textWidth, y));
        } else if (d.kind == ArticleDecoration::TableBox) {
            // The box is measured on the cells' text, which the layout places exactly: the first
            // row's top less its padding down to the last row's bottom plus its padding.
            QTextCursor c(doc);
            c.setPosition(d.position);
            auto* t = qobject_cast<QTextTable*>(c.currentFrame());
            if (!t) continue;
            const QRectF first = layout->blockBoundingRect(t->cellAt(0, 0).firstCursorPosition().block());
            qreal bottom = first.bottom();
            for (int col = 0; col < t->columns(); ++col) {
                const QTextTableCell cell = t->cellAt(t->rows() - 1, col);
                bottom =
                    std::max(bottom, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
            }
            const QRectF r(0.5, first.top() - 8 - 0.5, textWidth - 1, bottom + 8 - first.top() + 9);
            QPainterPath outside;
            outside.addRect(r.adjusted(-2, -2, 2, 2));
            QPainterPath rounded;
            rounded.addRoundedRect(r, 6, 6);
            // Square cell corners under the rounded box are cut off with the page's colour.
            painter.fillPath(outside.subtracted(rounded), p.background);
            painter.setPen(QPen(p.border, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(rounded);
        }
    }
}

QString MarkdownArticle::linkAt(const QPoint& pos) const {
    return page_->doc->documentLayout()->anchorAt(QPointF(pos));
}

void MarkdownArticle::setHoveredLink(const QString& href) {
    if (href == hovered_) return;
    const auto underline = [this](const QString& target, bool on) {
        if (target.isEmpty()) return;
        for (QTextBlock block = page_->doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.isValid() || f.charFormat().anchorHref() != target) continue;
                QTextCursor c(page_->doc);
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                QTextCharFormat fmt;
                fmt.setFontUnderline(on);
                c.mergeCharFormat(fmt);
            }
        }
    };
    underline(hovered_, false);
    hovered_ = href;
    underline(hovered_, true);
    setCursor(hovered_.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void MarkdownArticle::mouseMoveEvent(QMouseEvent* event) {
    setHoveredLink(linkAt(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void MarkdownArticle::leaveEvent(QEvent* event) {
    setHoveredLink({});
    QWidget::leaveEvent(event);
}

void MarkdownArticle::mouseReleaseEvent(QMouseEvent* event) {
    const QString href = linkAt(event->position().toPoint());
    // Addresses on the web leave the program, through the host; "#topic-id" goes to another topic
    // of the book; any other address stays put.
    if (event->button() == Qt::LeftButton && href.startsWith(QStringLiteral("http")) && host_)
        host_->openUrl(href);
    else if (event->button() == Qt::LeftButton && href.startsWith(u'#') && href.size() > 1)
        emit topicLinkActivated(href.mid(1));
    QWidget::mouseReleaseEvent(event);
}

}  // namespace zelkora
