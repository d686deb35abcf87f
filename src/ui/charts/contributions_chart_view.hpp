// The contributions chart on screen: the core's SVG drawn at the widget's width, with the figures
// of the entry under the pointer as a tooltip and a click telling which row was picked.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>
#include <string>

#include "core/charts/contributions_chart.hpp"

namespace zelkora {

class AppStore;
struct ThemePalette;

// How the screen draws the chart at that width: the palette's texts and track, teal and amber bars
// (lighter on a dark background), the catalogue's texts in the locale.
ContributionsStyle screenContributionsStyle(const ThemePalette& palette, const std::string& locale,
                                            int width);

class ContributionsChartView : public QWidget {
    Q_OBJECT
public:
    // Drawn in the palette the store puts in force.
    ContributionsChartView(AppStore& store, QWidget* parent);
    void setData(const ChainRows& rows, const ChainAnalysis& analysis, const std::string& locale);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The tooltip text of the entry at a point of the widget (empty when none).
    QString tooltipAt(const QPoint& pos) const;

signals:
    // A bar was clicked: the row with that id should be selected.
    void rowClicked(const QString& rowId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();

    ChainRows rows_;
    ChainAnalysis analysis_;
    std::string locale_ = "en-US";
    std::optional<ContributionsChart> chart_;
    QImage image_;
};

}  // namespace zelkora
