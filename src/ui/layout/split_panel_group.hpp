// A resizable split panel group: panels side by side (or stacked) with 1 px handles between them,
// sizes in percent, limits in percent or pixels, collapsible panels, and a notification of every
// change of a panel's size in pixels.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "ui/layout/split_layout.hpp"

namespace zelkora {

class AppStore;
class SplitHandle;

class SplitPanelGroup : public QWidget {
    Q_OBJECT
public:
    // The handles are painted in the palette the store puts in force.
    SplitPanelGroup(AppStore& store, Qt::Orientation orientation, std::vector<PanelSpec> specs,
                    QWidget* parent = nullptr);

    // Puts the content widget into panel i (the group takes ownership).
    void setPanelWidget(int index, QWidget* widget);
    // Panel i's content is made by `make` (as a child of the group) when the panel is first open or
    // shown: a panel that starts collapsed costs nothing until it is opened. It takes its place
    // among the panels in the focus chain as if it had been made in order.
    void setPanelFactory(int index, std::function<QWidget*(QWidget* parent)> make);
    // Null while a panel's content is still to be made.
    QWidget* panelWidget(int index) const;
    int indexOf(const std::string& id) const;
    int panelCount() const { return static_cast<int>(specs_.size()); }
    Qt::Orientation orientation() const { return orientation_; }

    // Starting sizes in percent (before the group has a size); a panel listed in `collapsed` starts
    // at its collapsed size.
    void setInitialLayout(const std::vector<double>& percent, const std::vector<bool>& collapsed);

    void collapse(int index);
    void expand(int index);
    bool isCollapsed(int index) const;
    // Sets all sizes at once (in percent); collapsed panels whose size is given as open are opened.
    void setLayout(const std::vector<double>& percent);
    void setCollapsedSize(int index, PanelLength size);
    void setHandlesVisible(bool visible);

    // Length of the group along its orientation, minus the handles.
    double availableLength() const;

    // For tests and the handles: drags handle i by delta pixels from the layout at press time.
    void beginDrag(int handle);
    void dragTo(int handle, double deltaPixels);
    void endDrag(int handle);
    SplitHandle* handle(int index) const { return handles_[static_cast<size_t>(index)]; }

signals:
    // A panel's size in pixels changed (by a drag, an operation or a change of the group's size).
    void panelResized(int index, double pixels);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<PanelLimits> currentLimits() const;
    void relayout();
    // Shows sizes; `remember` keeps them as the layout to fit again after a change of the group's size.
    void apply(std::vector<double> sizes, bool remember = true);
    void makePanel(size_t index);

    Qt::Orientation orientation_;
    std::vector<PanelSpec> specs_;
    std::vector<QWidget*> panels_;
    std::vector<std::function<QWidget*(QWidget*)>> factories_;
    std::vector<SplitHandle*> handles_;
    std::vector<double> sizes_;   // shown
    std::vector<double> layout_;  // asked for (by the defaults, a drag or an operation)
    std::vector<bool> collapsed_;
    std::vector<std::optional<double>> sizeBeforeCollapse_;
    std::vector<double> reportedPixels_;
    std::vector<double> dragStart_;
    bool handlesVisible_ = true;
};

// The 1 px line between two panels, with a wider grab area; it draws in the border colour, in the
// primary colour at 40 % under the pointer and in the full primary colour while dragged.
class SplitHandle : public QWidget {
    Q_OBJECT
public:
    SplitHandle(SplitPanelGroup* group, int index);
    static constexpr int LINE = 1;
    static constexpr int GRAB = 7;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SplitPanelGroup* group_;
    int index_;
    bool hover_ = false;
    bool dragging_ = false;
    QPointF pressPos_;
};

}  // namespace zelkora
