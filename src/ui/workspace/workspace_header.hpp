// WorkspaceHeader: everything above the table / diagram split: the title line with the PDF export
// and chain info buttons, the specification form and the target Cpk field.
#pragma once

#include <QWidget>
#include <string>

#include "core/store/subscription.hpp"

class QGridLayout;
class QVBoxLayout;
class QLabel;

namespace zelkora {

class AppStore;
class ExportPdfButton;
class HostServices;
class IconButton;
class NumericField;
class SpecificationForm;
class WindowWidthWatcher;

class WorkspaceHeader : public QWidget {
    Q_OBJECT
public:
    WorkspaceHeader(AppStore& store, HostServices& host, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(unsigned changed);
    void applyWidth(int windowWidth);

    AppStore& store_;
    HostServices& host_;
    Subscription subscription_;
    std::string locale_;
    QLabel* title_ = nullptr;
    IconButton* chainInfo_ = nullptr;
    ExportPdfButton* exportPdf_ = nullptr;
    SpecificationForm* form_ = nullptr;
    QWidget* targetCell_ = nullptr;
    QWidget* targetField_ = nullptr;  // its label and field: in targetCell_, or in the form's line
    QVBoxLayout* column_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QGridLayout* subGrid_ = nullptr;
    QLabel* targetLabel_ = nullptr;
    NumericField* targetCpk_ = nullptr;
    // Below a window width of 1024 px the target field is one more field of the form's line (one
    // column: 1); from there on form and target share the width (2).
    int gridColumns_ = 0;
    int subColumns_ = 0;
    WindowWidthWatcher* widthWatcher_ = nullptr;
};

}  // namespace zelkora
