// AlignmentMenu: the button of a hole/shaft row that shows its effective alignment and opens the
// list of the three alignments.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <string>

#include "core/model/records.hpp"
#include "ui/kit/icon_button.hpp"
#include "ui/kit/menu_entry.hpp"

namespace zelkora {

// Catalogue key of an alignment's text.
const char* alignmentTextKey(ShaftHoleAlign align);

// One entry of the drop-down list: an alignment with its icon.
class AlignmentEntry : public MenuEntry {
    Q_OBJECT
public:
    AlignmentEntry(ShaftHoleAlign align, const QString& text, bool current, QWidget* parent);
};

class AlignmentMenu : public IconButton {
    Q_OBJECT
public:
    explicit AlignmentMenu(QWidget* parent = nullptr);
    ~AlignmentMenu() override;

    // The row's effective alignment (right when the row has none).
    void setAlignment(ShaftHoleAlign align, const std::string& locale);
    void setOnChoose(std::function<void(ShaftHoleAlign)> f) { onChoose_ = std::move(f); }

    void showMenu();

private:
    ShaftHoleAlign align_ = ShaftHoleAlign::Right;
    std::string locale_;
    bool shown_ = false;
    QPointer<QWidget> menu_;
    std::function<void(ShaftHoleAlign)> onChoose_;
};

}  // namespace zelkora
