#include "ui/layout/explorer_sidebar.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

#include "core/format/trim.hpp"
#include "core/model/chain_label.hpp"
#include "ui/kit/icons.hpp"
#include "ui/kit/plain_text.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/theme/follow_theme.hpp"
#include "ui/theme/theme_palette.hpp"

namespace zelkora {

namespace {

QToolButton* makeIconButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("ExplorerIconButton"));
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

void ElidedButton::setFullText(const QString& text) {
    full_ = text;
    setToolTip(plainToolTip(text));
    updateElided();
}

QSize ElidedButton::minimumSizeHint() const { return QSize(24, QPushButton::minimumSizeHint().height()); }

void ElidedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    updateElided();
}

void ElidedButton::updateElided() {
    const int room = std::max(0, width() - 20);
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, room);
    if (shown != text()) setText(shown);
}

ChainLine::ChainLine(QWidget* parent, bool withButton) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    if (withButton) button = new ElidedButton(this);
}

void ChainLine::setHovered(bool hovered) {
    // The icon buttons stay clickable and focusable; they are only drawn while the line is hovered
    // or one of them has focus.
    for (QToolButton* b : {info, remove}) {
        if (!b) continue;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(b);
            b->setGraphicsEffect(effect);
        }
        effect->setOpacity(hovered || b->hasFocus() ? 1.0 : 0.0);
    }
}

void ChainLine::enterEvent(QEnterEvent*) { setHovered(true); }
void ChainLine::leaveEvent(QEvent*) { setHovered(false); }

ExplorerSidebar::ExplorerSidebar(AppStore& store, bool dialogs, QWidget* parent)
    : QScrollArea(parent), store_(store), dialogs_(dialogs) {
    setObjectName(QStringLiteral("ExplorerSidebar"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("ExplorerContent"));
    auto* outer = new QVBoxLayout(content_);
    outer->setContentsMargins(12, 8, 12, 16);
    outer->setSpacing(8);

    // The project line.
    projectLine_ = new ChainLine(content_, false);
    projectLine_->setObjectName(QStringLiteral("ProjectLine"));
    auto* pl = new QHBoxLayout(projectLine_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(6);
    projectIcon_ = new QLabel(projectLine_);
    projectIcon_->setFixedSize(14, 14);
    name_ = plainLabel(projectLine_);
    name_->setObjectName(QStringLiteral("ProjectName"));
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    count_ = new QLabel(projectLine_);
    count_->setObjectName(QStringLiteral("ChainCount"));
    pl->addWidget(projectIcon_);
    pl->addWidget(name_, 1);
    pl->addWidget(count_);
    if (dialogs_) {
        settings_ = makeIconButton(projectLine_);
        projectLine_->info = settings_;
        pl->addWidget(settings_);
        connect(settings_, &QToolButton::clicked, this,
                [this] { store_.openDialog(Dialog::ProjectSettings); });
    }
    projectLine_->setHovered(false);
    outer->addWidget(projectLine_);

    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);
    outer->addLayout(list_);

    add_ = new QPushButton(content_);
    add_->setObjectName(QStringLiteral("AddChainButton"));
    add_->setIconSize(QSize(14, 14));
    connect(add_, &QPushButton::clicked, this, [this] { store_.addToleranceChain(); });
    outer->addWidget(add_);
    outer->addStretch(1);
    setWidget(content_);

    // The chain labels come from the headers; a chain's rows do not show here.
    subscription_ = store_.subscribe(
        field::ChainList | field::ProjectName | field::ActiveChainId | field::Header | field::Locale,
        [this](FieldMask) { rebuild(); });
    rebuild();
    followTheme(this, store_, [this] { refreshIcons(); });
}

void ExplorerSidebar::refreshTexts() {
    const AppState& s = store_.state();
    const std::string trimmed(trimWhitespace(s.project.projectName));
    const QString name =
        trimmed.empty() ? uiText(store_, "common.unnamedProject") : QString::fromStdString(trimmed);
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(40, name_->width())));
    name_->setToolTip(plainToolTip(name));
    name_->setAccessibleName(name);
    count_->setText(QString::number(s.project.chains.size()));
    if (settings_) {
        const QString label = uiText(store_, "explorer.projectSettings");
        settings_->setAccessibleName(label);
        settings_->setToolTip(label);
    }
    add_->setText(uiText(store_, "explorer.addChain"));
    add_->setAccessibleName(add_->text());
}

void ExplorerSidebar::refreshIcons() {
    const ThemePalette& p = currentPalette();
    projectIcon_->setPixmap(lucideIcon(QStringLiteral("file-stack"), p.primary, 14).pixmap(14, 14));
    const QIcon gear = lucideIcon(QStringLiteral("settings"), p.mutedForeground, 14);
    const QIcon trash = lucideIcon(QStringLiteral("trash-2"), p.mutedForeground, 12);
    if (settings_) settings_->setIcon(gear);
    for (ChainLine* line : lines_) {
        if (line->info) line->info->setIcon(gear);
        if (line->remove) line->remove->setIcon(trash);
    }
    add_->setIcon(lucideIcon(QStringLiteral("plus"), p.foreground, 14));
}

void ExplorerSidebar::rebuild() {
    const AppState& s = store_.state();
    const bool canDelete = s.project.chains.size() > 1;
    // Every edit replaces the project; rebuild the lines only when what they show has changed.
    std::vector<std::string> shown;
    shown.reserve(s.project.chains.size() * 2 + 3);
    for (const ChainPtr& chain : s.project.chains) {
        shown.push_back(chain->id);
        shown.push_back(formatChainLabel(chain->header, s.locale));
    }
    shown.push_back(s.activeChainId);
    shown.push_back(s.locale);
    shown.push_back(s.project.projectName);
    if (shown == shown_) return;
    shown_ = std::move(shown);
    // The old lines may be inside their own click handler right now: take them out at once, delete later.
    for (ChainLine* line : lines_) {
        line->hide();
        list_->removeWidget(line);
        line->setParent(nullptr);
        line->deleteLater();
    }
    lines_.clear();
    for (const ChainPtr& chain : s.project.chains) {
        const std::string id = chain->id;
        const bool active = id == s.activeChainId;
        const ChainHeader& header = chain->header;
        auto* line = new ChainLine(content_);
        line->setObjectName(QStringLiteral("ChainLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        line->button->setObjectName(QStringLiteral("ChainButton"));
        line->button->setProperty("active", active);
        line->button->setFullText(QString::fromStdString(formatChainLabel(header, s.locale)));
        line->button->setAccessibleName(line->button->fullText());
        line->button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(line->button, 1);
        connect(line->button, &QPushButton::clicked, this, [this, id] { store_.selectChain(id); });
        if (dialogs_) {
            line->info = makeIconButton(line);
            const QString label = uiText(store_, "explorer.chainInfo");
            line->info->setAccessibleName(label);
            line->info->setToolTip(label);
            row->addWidget(line->info);
            connect(line->info, &QToolButton::clicked, this, [this, id] {
                if (store_.state().activeChainId != id) store_.selectChain(id);
                store_.openDialog(Dialog::ChainHeader);
            });
        }
        if (canDelete) {
            line->remove = makeIconButton(line);
            line->remove->setIconSize(QSize(12, 12));
            line->remove->setAccessibleName(uiText(store_, "explorer.deleteChain"));
            line->remove->setToolTip(line->remove->accessibleName());
            row->addWidget(line->remove);
            connect(line->remove, &QToolButton::clicked, this,
                    [this, id] { store_.removeToleranceChain(id); });
        }
        line->setHovered(false);
        list_->addWidget(line);
        lines_.push_back(line);
    }
    refreshIcons();
    refreshTexts();
}

}  // namespace zelkora
