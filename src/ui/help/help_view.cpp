#include "ui/help/help_view.hpp"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/help/help_topics.hpp"
#include "ui/help/markdown_article.hpp"
#include "ui/kit/icons.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/style_sheet.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

constexpr int PAD = 8;
constexpr int ICON = 14;
constexpr int INDENT = ICON + 6;  // 20 px: the description lines up with the title

QFont sized(int px, int weight = QFont::Normal) {
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The height of a text wrapped into the width, at a line height in pixels.
int wrappedHeight(const QString& text, const QFont& font, int width, int lineHeight) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(1, lines) * lineHeight;
}

constexpr int TITLE_LINE = 16;
constexpr int DESCRIPTION_LINE = 14;  // 10 px, snug

}  // namespace

HelpTopicButton::HelpTopicButton(QString id, QWidget* parent) : QAbstractButton(parent), id_(std::move(id)) {
    setObjectName(QStringLiteral("HelpTopicButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HelpTopicButton::setTexts(const QString& icon, const QString& title, const QString& description) {
    icon_ = icon;
    title_ = title;
    description_ = description;
    setAccessibleName(title);
    setAccessibleDescription(description);
    setToolTip(QString());
    updateGeometry();
    update();
}

void HelpTopicButton::setCurrent(bool current) {
    current_ = current;
    setProperty("current", current);
    update();
}

int HelpTopicButton::heightForWidth(int width) const {
    const int text = std::max(1, width - 2 * PAD - INDENT);
    return PAD + wrappedHeight(title_, sized(12, QFont::Medium), text, TITLE_LINE) + 2 +
           wrappedHeight(description_, sized(10), text, DESCRIPTION_LINE) + PAD;
}

QSize HelpTopicButton::sizeHint() const {
    const int w = HelpView::LIST_WIDTH - 2 * PAD;
    return {w, heightForWidth(w)};
}

void HelpTopicButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HelpTopicButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void HelpTopicButton::paintEvent(QPaintEvent*) {
    const ThemePalette& p = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = Qt::transparent;
    QColor ink = p.mutedForeground;
    if (current_) {
        ground = p.accent;
        ink = p.accentForeground;
    } else if (hovered_) {
        ground = p.muted;
        ink = p.foreground;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, ground);
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(p.ring, 0.5), 2));
        painter.drawPath(path);
    }

    const int x = PAD;
    const int lineTop = PAD;
    const QIcon icon = lucideIcon(icon_, ink, ICON);
    icon.paint(&painter, QRect(x, lineTop + 1, ICON, ICON));
    // A long title wraps under itself; the description lines up with it.
    const int textWidth = width() - x - INDENT - PAD;
    const QFont titleFont = sized(12, QFont::Medium);
    const int titleHeight = wrappedHeight(title_, titleFont, textWidth, TITLE_LINE);
    painter.setPen(ink);
    painter.setFont(titleFont);
    painter.drawText(QRect(x + INDENT, lineTop, textWidth, titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title_);
    painter.setFont(sized(10));
    painter.setPen(withAlpha(ink, 0.8));
    const QRect descRect(x + INDENT, lineTop + titleHeight + 2, textWidth,
                         height() - lineTop - titleHeight - 2 - PAD + 2);
    painter.drawText(descRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, description_);
}

HelpView::HelpView(AppStore& store, HostServices* host, QWidget* parent,
                   std::function<QString()> systemLanguage)
    : QWidget(parent), store_(store), systemLanguage_(std::move(systemLanguage)) {
    setObjectName(QStringLiteral("HelpView"));
    if (!systemLanguage_) {
        systemLanguage_ = [] {
            const QStringList languages = QLocale::system().uiLanguages();
            return languages.isEmpty() ? QString() : languages.first();
        };
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildTopicColumn());
    row->addLayout(buildArticleColumn(host), 1);

    subscription_ = store_.subscribe(field::ActiveHelpTopic | field::ActiveView, [this](FieldMask) {
        if (isVisible()) refresh();
    });
    followTheme(this, store_, [this] { restyle(); });
    // The topic is laid out when the view is first shown: a start in the explorer view pays nothing.
}

// The left column: the heading block and the topic list.
QWidget* HelpView::buildTopicColumn() {
    listColumn_ = new QWidget(this);
    listColumn_->setObjectName(QStringLiteral("HelpTopicColumn"));
    listColumn_->setAttribute(Qt::WA_StyledBackground);
    listColumn_->setFixedWidth(LIST_WIDTH);
    auto* left = new QVBoxLayout(listColumn_);
    left->setContentsMargins(0, 0, 1, 0);  // 1 px of the width is the right border
    left->setSpacing(0);
    listHeader_ = new QWidget(listColumn_);
    listHeader_->setObjectName(QStringLiteral("HelpListHeader"));
    listHeader_->setAttribute(Qt::WA_StyledBackground);
    listHeader_->setMinimumHeight(56);
    auto* lh = new QVBoxLayout(listHeader_);
    lh->setContentsMargins(12, 12, 12, 13);
    lh->setSpacing(0);
    listTitle_ = new QLabel(listHeader_);
    listTitle_->setObjectName(QStringLiteral("HelpHeading"));
    listSubtitle_ = new QLabel(listHeader_);
    listSubtitle_->setObjectName(QStringLiteral("HelpSubheading"));
    lh->addStretch(1);
    lh->addWidget(listTitle_);
    lh->addWidget(listSubtitle_);
    lh->addStretch(1);
    left->addWidget(listHeader_);

    auto* listScroll = new QScrollArea(listColumn_);
    listScroll->setObjectName(QStringLiteral("HelpTopicList"));
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(listScroll);
    list->setObjectName(QStringLiteral("HelpTopicListBody"));
    auto* buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(PAD, PAD, PAD, PAD);
    buttons->setSpacing(2);
    for (const HelpTopic& topic : HELP_TOPICS) {
        auto* button = new HelpTopicButton(qs(topic.id), list);
        connect(button, &QAbstractButton::clicked, this,
                [this, id = std::string(topic.id)] { store_.setActiveHelpTopic(id); });
        buttons->addWidget(button);
        buttons_.push_back(button);
    }
    buttons->addStretch(1);
    listScroll->setWidget(list);
    left->addWidget(listScroll, 1);
    return listColumn_;
}

// The right column: the topic's heading block and its document.
QVBoxLayout* HelpView::buildArticleColumn(HostServices* host) {
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    topicHeader_ = new QWidget(this);
    topicHeader_->setObjectName(QStringLiteral("HelpTopicHeader"));
    topicHeader_->setAttribute(Qt::WA_StyledBackground);
    topicHeader_->setMinimumHeight(56);
    auto* th = new QVBoxLayout(topicHeader_);
    th->setContentsMargins(24, 12, 24, 13);
    th->setSpacing(0);
    topicTitle_ = new QLabel(topicHeader_);
    topicTitle_->setObjectName(QStringLiteral("HelpTopicTitle"));
    topicDescription_ = new QLabel(topicHeader_);
    topicDescription_->setObjectName(QStringLiteral("HelpTopicDescription"));
    topicDescription_->setWordWrap(true);
    th->addStretch(1);
    th->addWidget(topicTitle_);
    th->addWidget(topicDescription_);
    th->addStretch(1);
    right->addWidget(topicHeader_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("HelpArticleScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll_);
    page->setObjectName(QStringLiteral("HelpArticlePage"));
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(24, 20, 24, 20);
    article_ = new MarkdownArticle(host, page);
    connect(article_, &MarkdownArticle::topicLinkActivated, this, [this](const QString& id) {
        for (const HelpTopic& topic : HELP_TOPICS)
            if (topic.id == id.toStdString()) store_.setActiveHelpTopic(std::string(topic.id));
    });
    article_->setMaximumWidth(MarkdownArticle::MAX_WIDTH);
    pageLayout->addWidget(article_, 1, Qt::AlignTop);
    pageLayout->addStretch(0);
    scroll_->setWidget(page);
    right->addWidget(scroll_, 1);
    return right;
}

void HelpView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void HelpView::refresh() {
    lang_ = qs(detectHelpLanguage(systemLanguage_().toStdString()));
    const std::string lang = lang_.toStdString();
    const std::string& active = store_.state().activeHelpTopic;
    const LocalizedHelpTopic topic = findHelpTopic(active, lang);

    listTitle_->setText(qs(helpHeading(lang)));
    listSubtitle_->setText(qs(helpSubheading(lang)));
    const auto topics = localizeHelpTopics(lang);
    const bool newLanguage = lang_ != shownLang_;
    for (std::size_t i = 0; i < buttons_.size() && i < topics.size(); ++i) {
        if (newLanguage)
            buttons_[i]->setTexts(qs(topics[i].icon), qs(topics[i].title), qs(topics[i].description));
        // An id that names no topic shows the user guide, with no entry highlighted.
        buttons_[i]->setCurrent(topics[i].id == active);
    }
    topicTitle_->setText(qs(topic.title));
    topicDescription_->setText(qs(topic.description));
    const QString id = qs(topic.id);
    if (id != shownTopic_ || lang_ != shownLang_) {
        article_->setMarkdown(topic.content);
        shownTopic_ = id;
        shownLang_ = lang_;
        scroll_->verticalScrollBar()->setValue(0);
    }
}

void HelpView::restyle() {
    const ThemePalette& p = currentPalette();
    setStyleSheet(
        QStringLiteral(
            "#HelpTopicColumn { background: %1; border-right: 1px solid %2; }\n"
            "#HelpListHeader, #HelpTopicHeader { background: transparent; border-bottom: 1px solid %2; }\n"
            "#HelpHeading, #HelpTopicTitle { font-size: 14px; font-weight: 600; color: %3; }\n"
            "#HelpSubheading, #HelpTopicDescription { font-size: 12px; color: %4; }\n"
            "#HelpTopicList, #HelpTopicListBody { background: transparent; }\n"
            "#HelpArticleScroll, #HelpArticlePage { background: %5; }\n")
            .arg(cssColour(p.muted, 0.2), cssColour(p.border), cssColour(p.foreground),
                 cssColour(p.mutedForeground), cssColour(p.background)));
    for (HelpTopicButton* b : buttons_) b->update();
    article_->followPalette();
}

}  // namespace zelkora
