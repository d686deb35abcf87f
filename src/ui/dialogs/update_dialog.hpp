// UpdateDialog: a newer release is available. Shows the versions, the download's label and the
// release date, and opens the download or the download page through the host (the dialog stays
// open); Cancel, Escape, the overlay and × close it.
#pragma once

#include <string>

#include "core/update/update_check.hpp"
#include "ui/dialogs/modal_dialog.hpp"

class QLabel;

namespace zelkora {

class AppStore;
class HostServices;

// The release date as local date and time in the locale's conventions ("6/26/2026, 10:00:00 AM",
// "2026/6/26 10:00:00"); empty when the text is not an ISO 8601 date or date-time.
QString formatReleasedAt(const std::string& releasedAt, const std::string& locale);

class UpdateDialog : public ModalDialog {
    Q_OBJECT
public:
    UpdateDialog(AppStore& store, const UpdateCheckResult& result, const std::string& locale,
                 const std::string& downloadPageUrl, HostServices& host, QWidget* window);

    QPushButton* downloadButton() const { return download_; }

signals:
    void finished();

private:
    QPushButton* download_ = nullptr;
    QPushButton* page_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* released_ = nullptr;
};

}  // namespace zelkora
