// AlignmentMenu: the button of a hole/shaft row that shows its effective alignment and opens the
// list of the three alignments.
#pragma once

#include <QMenu>
#include <QPointer>
#include <functional>
#include <string>

#include "core/model/records.hpp"
#include "ui/workspace/icon_button.hpp"


namespace zelkora {

// Catalogue key of an alignment's text.
const char* alignmentTextKey(ShaftHoleAlign align);

class AlignmentMenu : public IconButton {
    Q_OBJECT
public:
    explicit AlignmentMenu(QWidget* parent = nullptr);
    ~AlignmentMenu() override;

    // The row's effective alignment (right when the row has none).
    void setAlignment(ShaftHoleAlign align, const std::string& locale);
    ShaftHoleAlign alignment() const { return align_; }
    void setOnChoose(std::function<void(ShaftHoleAlign)> f) { onChoose_ = std::move(f); }

    // The drop-down list while it is open (for tests and keyboard users).
    QMenu* openMenu() const { return menu_; }
    void showMenu();

private:
    ShaftHoleAlign align_ = ShaftHoleAlign::Right;
    std::string locale_;
    bool shown_ = false;
    QPointer<QMenu> menu_;
    std::function<void(ShaftHoleAlign)> onChoose_;
};

}  // namespace zelkora
