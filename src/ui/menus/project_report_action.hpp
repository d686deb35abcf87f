// File > Print Project Report: makes the project report and saves it; refuses a second start while
// one is being made (the item then reads "Generating project report…" and is disabled).
#pragma once

#include <QObject>

#include "core/store/subscription.hpp"

class QAction;

namespace zelkora {

class AppStore;
class HostServices;

class ProjectReportAction : public QObject {
    Q_OBJECT
public:
    ProjectReportAction(AppStore& store, HostServices& host, QAction* action, QObject* parent = nullptr);

    void run();
    // The item's text in the store's locale, busy or not.
    void retranslate();

private:
    void setBusy(bool busy);

    AppStore& store_;
    HostServices& host_;
    QAction* action_;
    bool busy_ = false;
};

}  // namespace zelkora
