// The host services on Qt: native dialogs and message boxes over the main window, file access under
// the window's policy with atomic writes, and the system's handlers for URLs and files.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "host/access_policy.hpp"
#include "ui/host_services.hpp"

namespace zelkora {

class QtHostServices : public QObject, public HostServices {
    Q_OBJECT
public:
    // window: the parent of dialogs and the window whose title is set; it may be set later.
    explicit QtHostServices(QWidget* window = nullptr, const QString& home = QString());

    void setWindow(QWidget* window) { window_ = window; }
    FileAccessPolicy& policy() { return policy_; }

    void messageBox(const QString& title, const QString& text, MessageKind kind,
                    std::function<void()> done) override;
    void openDialog(const FileDialogOptions& options,
                    std::function<void(std::optional<QString>)> done) override;
    void saveDialog(const FileDialogOptions& options,
                    std::function<void(std::optional<QString>)> done) override;
    void readText(const QString& path, std::function<void(HostResult<QString>)> done) override;
    void readBytes(const QString& path, std::function<void(HostResult<QByteArray>)> done) override;
    void writeText(const QString& path, const QString& text,
                   std::function<void(HostResult<bool>)> done) override;
    void writeBytes(const QString& path, const QByteArray& bytes,
                    std::function<void(HostResult<bool>)> done) override;
    void openUrl(const QString& url, std::function<void(HostResult<bool>)> done) override;
    void openPath(const QString& path, std::function<void(HostResult<bool>)> done) override;
    void setWindowTitle(const QString& title, std::function<void(HostResult<bool>)> done) override;
    void httpGetJson(const QString& url, std::function<void(HttpJsonAnswer)> done) override;
    void httpFetch(const QString& url, std::function<void(HttpFetchAnswer)> done) override;
    // The total time-out of each network request (30 s unless a test shortens it).
    void setNetworkTimeoutMs(long ms) { networkTimeoutMs_ = ms; }
    // The program that makes the requests (fetchHelperPath() unless a test names another).
    void setFetchHelper(const QString& path) { fetchHelper_ = path; }
    ~QtHostServices() override;

    // The file-dialog filter text for Qt, e.g. "Zelkora Project (*.zelkora.json *.json)".
    static QString filterText(const QList<FileFilter>& filters);

private:
    // Calls back from the event loop, never from inside the caller's own call.
    void later(std::function<void()> call);
    template <typename T, typename Read>
    void readOffThread(const QString& path, Read read, std::function<void(HostResult<T>)> done);
    HostResult<bool> writeAtomically(const QString& path, const QByteArray& bytes);
    QString dialogStartPath(const QString& defaultPath) const;

    QPointer<QWidget> window_;
    FileAccessPolicy policy_;
    long networkTimeoutMs_;
    QString fetchHelper_;
};

// The atomic-write routine of the core (files::writeFileAtomically) for Qt strings: a failure at
// any point leaves an existing file whole. Empty error on success.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace zelkora
