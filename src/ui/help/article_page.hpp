// A help document built for the screen: the laid-out text and what is painted or reported around
// it. buildArticlePage makes one from Markdown (article_builder.cpp); MarkdownArticle shows one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QObject;
class QTextDocument;

namespace zelkora {

struct ThemePalette;

// The widest an article is laid out (pixels).
inline constexpr int ARTICLE_MAX_WIDTH = 768;

// What is painted around the laid-out text, found again after each layout by its position.
struct ArticleDecoration {
    enum Kind { HeadingRule, Rule, Quote, CodeBox, TableBox, Bullet } kind;
    int position;  // a position inside the block or frame
};

struct ArticlePage {
    QTextDocument* doc = nullptr;  // owned by the owner given to buildArticlePage
    std::vector<ArticleDecoration> decorations;
};

// Pours the Markdown into a new document owned by owner, in the palette's colours; a text the
// reader refuses is shown as it stands.
ArticlePage buildArticlePage(std::string_view markdown, const ThemePalette& palette, QObject* owner);

}  // namespace zelkora
