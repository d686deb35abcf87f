// The verdict of the results summary: OK in a green box, NOK in a red one, NA as muted text.
#pragma once

#include <QWidget>

#include "core/model/records.hpp"

class QLabel;

namespace zelkora {

class VerdictBox : public QWidget {
    Q_OBJECT
public:
    explicit VerdictBox(QWidget* parent = nullptr);
    void setOutcome(AnalysisOutcome outcome);
    void applyTheme();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnalysisOutcome outcome_ = AnalysisOutcome::NA;
    QLabel* label_;
    QColor text_;
    QColor background_;
};

}  // namespace zelkora
