// ChainWorkspace: the workspace panel in the explorer view. The header and form on top, and below
// them the vertical split of the chain table (chain-input) and the chain diagram (diagram).
#pragma once

#include <QWidget>

#include "core/store/app_store.hpp"
#include "ui/layout/split_panel_group.hpp"
#include "ui/view_factory.hpp"

namespace zelkora {

class ChainWorkspace : public QWidget {
    Q_OBJECT
public:
    ChainWorkspace(AppStore& store, const ViewFactory& views, QWidget* parent = nullptr);

    static constexpr int CHAIN_INPUT = 0;
    static constexpr int DIAGRAM = 1;
    static constexpr double HIDDEN_AT = 4;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncPanels();
    std::vector<double> defaultSplit() const;
    void onPanelResized(int index, double pixels);

    AppStore& store_;
    Subscription subscription_;
    SplitPanelGroup* group_;
    bool suppress_ = false;
    bool shown_ = false;
    std::int64_t appliedNonce_ = 0;
};

}  // namespace zelkora
