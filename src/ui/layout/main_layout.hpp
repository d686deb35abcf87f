// MainLayout: the root view. The top bar, the activity bar and the horizontal split of explorer,
// workspace and results, kept in step with the store's view and panel flags in both directions.
#pragma once

#include <QStackedWidget>
#include <QWidget>

#include "core/store/app_store.hpp"
#include "ui/layout/split_panel_group.hpp"
#include "ui/view_factory.hpp"

namespace zelkora {

class ActivityBar;
class ChainWorkspace;
class LayoutButtons;
class TopBar;

class MainLayout : public QWidget {
    Q_OBJECT
public:
    // menuBar goes into the top bar's left end.
    MainLayout(AppStore& store, const ViewFactory& views, const DialogEntryPoints& dialogs, QWidget* menuBar,
               QWidget* parent = nullptr);

    static constexpr int EXPLORER = 0;
    static constexpr int WORKSPACE = 1;
    static constexpr int PREVIEW = 2;
    static constexpr double EXPLORER_HIDDEN_AT = 4;
    static constexpr double PREVIEW_HIDDEN_AT = 36;
    static constexpr double PREVIEW_STRIP = 32;

signals:
    // The first time the layout is shown, and after every change of the locale.
    void localeShown(const std::string& locale);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* helpView();  // made on first call
    void syncPanels();
    void onPanelResized(int index, double pixels);
    void showView();

    AppStore& store_;
    Subscription subscription_;
    SplitPanelGroup* group_;
    ActivityBar* activity_;
    LayoutButtons* buttons_;
    TopBar* topBar_;
    QStackedWidget* stack_;
    ChainWorkspace* workspace_;
    ViewFactory::Make makeHelp_;
    QWidget* help_ = nullptr;
    bool suppress_ = false;
    bool shown_ = false;
    std::int64_t appliedNonce_ = 0;
};

}  // namespace zelkora
