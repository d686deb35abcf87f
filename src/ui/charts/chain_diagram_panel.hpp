// The chain diagram panel of the workspace's lower pane: title, zoom controls and a scroll area
// holding the diagram. 100 % fits the box as far as the text stays readable; the diagram opens
// wholly in view (the fit button brings that back) and follows the box until it is zoomed. A chain
// too long to draw legibly on screen gets a message instead.
#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>
#include <optional>
#include <string>

#include "core/store/subscription.hpp"

class QFont;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace zelkora {

class AppStore;

inline constexpr double DIAGRAM_ZOOM_MIN = 0.5;
inline constexpr double DIAGRAM_ZOOM_MAX = 3.0;
inline constexpr double DIAGRAM_ZOOM_STEP = 0.15;
inline constexpr int DIAGRAM_RESIZE_THRESHOLD = 2;
// The least fit at 100 %: the diagram's smallest text (8 units) stays at 9 px or more.
inline constexpr double DIAGRAM_MIN_FIT = 9.0 / 8.0;
// Longer chains are not drawn on screen: the drawing would be metres long and cost every keystroke.
inline constexpr int DIAGRAM_MAX_ROWS = 200;

// The next zoom factor one step in or out: rounded to two decimals and kept within range.
double nextDiagramZoom(double zoom, int steps);

// The diagram itself: the SVG text rasterised at the display size given by the panel.
class ChainDiagramView : public QWidget {
    Q_OBJECT
public:
    explicit ChainDiagramView(QWidget* parent = nullptr);
    void setSvg(std::string svg, QSizeF naturalSize);
    void setDisplaySize(QSize size);
    QSizeF naturalSize() const { return natural_; }
    QSize sizeHint() const override { return display_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string svg_;
    QSizeF natural_;
    QSize display_;
    QImage image_;
};

class ChainDiagramPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChainDiagramPanel(AppStore& store, QWidget* parent = nullptr);

    void zoomIn();
    void zoomOut();
    void resetZoom();
    // The whole diagram in view; it stays so as the box and the chain change, until zoomed.
    void fitToView();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildEmptyPage(const QFont& titleFont);
    QWidget* buildDiagramPage(const QFont& titleFont);
    QHBoxLayout* buildZoomHeader(QWidget* page, const QFont& titleFont);
    void rebuild();
    void retranslate();
    void applyTheme();
    bool isEmptyState() const;
    // Measures the inner size of the box the scroll area covers.
    void measureBox();
    double fitFactor() const;
    void updateDisplaySize();
    void updateZoomControls();
    double wholeFitZoom() const;

    AppStore& store_;
    Subscription subscription_;
    double zoom_ = 1.0;
    bool fitted_ = true;
    QSize box_;
    QStackedWidget* stack_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyBox_ = nullptr;
    QToolButton* zoomOutButton_ = nullptr;
    QToolButton* zoomInButton_ = nullptr;
    QToolButton* resetButton_ = nullptr;
    QToolButton* fitButton_ = nullptr;
    QLabel* percent_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ChainDiagramView* view_ = nullptr;
};

}  // namespace zelkora
