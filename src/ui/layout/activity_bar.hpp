// ActivityBar: the 48 px column at the left edge with the view buttons (Explorer, Help).
#pragma once

#include <QToolButton>
#include <QWidget>

#include "core/store/app_store.hpp"

namespace zelkora {

class ActivityBar : public QWidget {
    Q_OBJECT
public:
    ActivityBar(AppStore& store, QWidget* parent = nullptr);

private:
    void refresh();
    void onExplorerClicked();

    AppStore& store_;
    Subscription subscription_;
    QToolButton* explorer_;
    QToolButton* help_;
};

}  // namespace zelkora
