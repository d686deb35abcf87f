// MarkdownArticle: a help document laid out in the theme's colours.
//
// The Markdown is read into a tree by the core's reader and poured into a QTextDocument: Qt's text
// layout wraps mixed Latin and Chinese text, tables and lists well and selects fonts per script.
// What it cannot draw itself (rounded boxes, a quote's left bar, heading rules) is painted here around
// the laid-out document, and formulas and figures are inline objects drawn from the bundled pictures
// (see docs/help.md).
#pragma once

#include <QTextDocument>
#include <QWidget>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/help/article_page.hpp"
#include "ui/host_services.hpp"

class QPainter;

namespace zelkora {

class MarkdownArticle : public QWidget {
    Q_OBJECT
public:
    static constexpr int MAX_WIDTH = ARTICLE_MAX_WIDTH;

    // host opens the links that leave the program (nullptr: links do nothing).
    explicit MarkdownArticle(HostServices* host, QWidget* parent = nullptr);
    ~MarkdownArticle() override;

    void setMarkdown(std::string_view markdown);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // The laid-out document (for tests: the article paints it itself).
    QTextDocument* document() const { return page_->doc; }
    QString linkAt(const QPoint& pos) const;
    // Builds the shown page again when the palette in force is not the one the kept pages were
    // built in (they are dropped); the help view calls it as it follows the theme.
    void followPalette();

signals:
    // A link "#topic-id" was clicked: the reader asks for that topic.
    void topicLinkActivated(const QString& topicId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void layoutTo(int width) const;
    void setHoveredLink(const QString& href);
    void paintBoxes(QPainter& painter) const;
    void paintLines(QPainter& painter) const;

    HostServices* host_;
    std::string markdown_;
    mutable int laidOutWidth_ = -1;
    QString hovered_;
    // Documents already built, by their text, laid out at the width they were last shown at: going
    // back to a topic shows it again without building or laying it out anew. Cleared with the theme.
    std::unordered_map<std::string, ArticlePage> pages_;
    bool pagesDark_;           // the palette pages_ were built in
    ArticlePage blank_;        // shown before any text is set
    const ArticlePage* page_;  // the one shown: blank_ or one of pages_
};

}  // namespace zelkora
