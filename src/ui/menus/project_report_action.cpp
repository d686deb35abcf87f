#include "ui/menus/project_report_action.hpp"

#include <QAction>
#include <QPointer>

#include "core/i18n/translate.hpp"
#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"
#include "ui/reports/report_export.hpp"

namespace zelkora {

ProjectReportAction::ProjectReportAction(AppStore& store, HostServices& host, QAction* action,
                                         QObject* parent)
    : QObject(parent), store_(store), host_(host), action_(action) {
    connect(action_, &QAction::triggered, this, &ProjectReportAction::run);
}

void ProjectReportAction::retranslate() {
    action_->setText(QString::fromStdString(
        translate(store_.state().locale, busy_ ? "menu.printProjectBusy" : "menu.printProject")));
}

void ProjectReportAction::setBusy(bool busy) {
    busy_ = busy;
    action_->setEnabled(!busy);
    retranslate();
}

void ProjectReportAction::run() {
    if (busy_) return;
    setBusy(true);
    QPointer<ProjectReportAction> self(this);
    exportProjectReport(host_, store_, this, [self](ReportExportOutcome outcome) {
        if (!self) return;
        tellExportOutcome(self->store_, self->host_, outcome, ReportScope::Project);
        self->setBusy(false);
    });
}

}  // namespace zelkora
