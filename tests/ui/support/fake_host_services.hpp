// A scripted HostServices for widget tests: dialogs answer from queues, files live in a map, and
// every call is recorded. Calls complete at once (synchronously) unless `deferred` is set, in which
// case they complete from the event loop as the real host's do.
#pragma once

#include <QMap>
#include <QSet>
#include <cerrno>
#include <deque>

#include "ui/host_services.hpp"

namespace zelkora::test {

class FakeHostServices : public HostServices {
public:
    struct Message {
        QString title, text;
        MessageKind kind;
    };
    struct Write {
        QString path;
        QByteArray bytes;
    };

    // Scripted answers. An empty queue answers a dialog with "cancelled".
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // Files that can be read; a read of any other path fails with "No such file".
    QMap<QString, QString> files;
    // Reads of these paths fail for that reason (as the real host reports it).
    QMap<QString, HostFailure> readFailures;
    // Reads of these paths fail with this error number of the system (the failure Other).
    QMap<QString, int> readErrnos;
    // Writes to these paths fail with writeError.
    QSet<QString> unwritable;
    QString writeError = QStringLiteral("Permission denied");
    HostFailure writeFailure = HostFailure::Other;
    int writeErrno = EACCES;  // the number of writeError
    bool titleFails = false;
    bool openUrlFails = false;  // as when no browser can be started
    bool deferred = false;
    // Network answers by URL; any other URL answers "NETWORK_ERROR" (the fetch: a failure).
    QMap<QString, HttpJsonAnswer> jsonAnswers;
    QMap<QString, HttpFetchAnswer> fetchAnswers;

    // Records.
    QList<Message> messages;
    QList<FileDialogOptions> openDialogs;
    QList<FileDialogOptions> saveDialogs;
    QStringList reads;
    QList<Write> writes;
    QStringList openedUrls;
    QStringList openedPaths;
    QStringList titles;
    QStringList requestedUrls;

    void messageBox(const QString& title, const QString& text, MessageKind kind,
                    std::function<void()> done) override;
    void openDialog(const FileDialogOptions& options,
                    std::function<void(std::optional<QString>)> done) override;
    void saveDialog(const FileDialogOptions& options,
                    std::function<void(std::optional<QString>)> done) override;
    void readText(const QString& path, std::function<void(HostResult<QString>)> done) override;
    void writeText(const QString& path, const QString& text,
                   std::function<void(HostResult<bool>)> done) override;
    void writeBytes(const QString& path, const QByteArray& bytes,
                    std::function<void(HostResult<bool>)> done) override;
    void openUrl(const QString& url, std::function<void(HostResult<bool>)> done) override;
    void openPath(const QString& path, std::function<void(HostResult<bool>)> done) override;
    void setWindowTitle(const QString& title, std::function<void(HostResult<bool>)> done) override;
    void httpGetJson(const QString& url, std::function<void(HttpJsonAnswer)> done) override;
    void httpFetch(const QString& url, std::function<void(HttpFetchAnswer)> done) override;

    // The text last written to a path (empty when none).
    QString writtenText(const QString& path) const;

private:
    void finish(std::function<void()> call);
    HostResult<bool> write(const QString& path, const QByteArray& bytes);
};

}  // namespace zelkora::test
