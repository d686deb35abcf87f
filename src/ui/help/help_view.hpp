// HelpView: the help book in the workspace panel. The topic list on the left, the chosen topic's
// heading and document on the right. The shown topic is the store's activeHelpTopic; the language is
// the operating system's, detected again whenever the view is drawn.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"

namespace zelkora {

class MarkdownArticle;

// One entry of the topic list: icon and title on the first line, the description under them.
class HelpTopicButton : public QAbstractButton {
    Q_OBJECT
public:
    HelpTopicButton(QString id, QWidget* parent = nullptr);
    void setTexts(const QString& icon, const QString& title, const QString& description);
    void setCurrent(bool current);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString id_, icon_, title_, description_;
    bool current_ = false;
    bool hovered_ = false;
};

class HelpView : public QWidget {
    Q_OBJECT
public:
    static constexpr int LIST_WIDTH = 224;

    // systemLanguage gives the operating system's preferred interface language tag; by default the
    // first of Qt's system UI languages.
    HelpView(AppStore& store, HostServices* host, QWidget* parent = nullptr,
             std::function<QString()> systemLanguage = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTopicColumn();
    QVBoxLayout* buildArticleColumn(HostServices* host);
    void refresh();
    void restyle();

    AppStore& store_;
    std::function<QString()> systemLanguage_;
    Subscription subscription_;
    QWidget* listColumn_;
    QLabel* listTitle_;
    QLabel* listSubtitle_;
    QLabel* topicTitle_;
    QLabel* topicDescription_;
    QWidget* topicHeader_;
    QWidget* listHeader_;
    QScrollArea* scroll_;
    MarkdownArticle* article_;
    std::vector<HelpTopicButton*> buttons_;
    QString lang_;
    QString shownTopic_;
    QString shownLang_;
};

}  // namespace zelkora
