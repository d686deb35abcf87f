// HostServices: the one door to the operating system. Every call ends with a value or an error and
// may complete later from the event loop (callbacks run on the interface thread).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/update/update_check.hpp"

namespace zelkora {

struct FileFilter {
    QString name;            // shown in the dialog
    QStringList extensions;  // without the leading dot, e.g. "zelkora.json"
};

struct FileDialogOptions {
    QString title;
    QString defaultPath;  // proposed file name or folder
    QList<FileFilter> filters;
    // Save dialogs: the extension (without the first dot) a name typed without one is given.
    QString defaultSuffix;
};

enum class MessageKind { Info, Warning, Error };

// Why a call failed, so the interface can word it in its own language; Other carries the system's
// reason in the error text (and its error number in systemError, where there is one). UnsafeLink:
// a write refused to follow another user's link in a shared folder. NoHandler: no application
// could open the address or file.
enum class HostFailure {
    Other,
    NotAllowed,
    NotRegularFile,
    TooLarge,
    NotUtf8,
    OutOfMemory,
    UnsafeLink,
    NoHandler
};

// A result of a host call: a value, or an error text.
template <typename T>
struct HostResult {
    std::optional<T> value;
    QString error;
    HostFailure failure = HostFailure::Other;
    int systemError = 0;
    bool ok() const { return value.has_value(); }
};

class HostServices {
public:
    virtual ~HostServices() = default;

    virtual void messageBox(const QString& title, const QString& text, MessageKind kind,
                            std::function<void()> done = {}) = 0;
    // nullopt value with an empty error means the user cancelled.
    virtual void openDialog(const FileDialogOptions& options,
                            std::function<void(std::optional<QString> path)> done) = 0;
    virtual void saveDialog(const FileDialogOptions& options,
                            std::function<void(std::optional<QString> path)> done) = 0;
    // Reads a regular file of UTF-8 text (at most files::MAX_INPUT_BYTES).
    virtual void readText(const QString& path, std::function<void(HostResult<QString>)> done) = 0;
    // Reads a regular file's bytes as they are (at most files::MAX_INPUT_BYTES), for a reader that
    // checks its own encoding: no decoded copy is made. This default goes through readText.
    virtual void readBytes(const QString& path, std::function<void(HostResult<QByteArray>)> done) {
        readText(path, [done = std::move(done)](HostResult<QString> text) {
            HostResult<QByteArray> r;
            r.error = text.error;
            r.failure = text.failure;
            r.systemError = text.systemError;
            if (text.value) r.value = text.value->toUtf8();
            done(std::move(r));
        });
    }
    virtual void writeText(const QString& path, const QString& text,
                           std::function<void(HostResult<bool>)> done) = 0;
    virtual void writeBytes(const QString& path, const QByteArray& bytes,
                            std::function<void(HostResult<bool>)> done) = 0;
    virtual void openUrl(const QString& url, std::function<void(HostResult<bool>)> done = {}) = 0;
    virtual void openPath(const QString& path, std::function<void(HostResult<bool>)> done = {}) = 0;
    virtual void setWindowTitle(const QString& title, std::function<void(HostResult<bool>)> done = {}) = 0;
    // http_get_json: GET an http(s) URL, the body of a 2xx answer read as JSON; else "NETWORK_TIMEOUT",
    // "NETWORK_ERROR", "HTTP_" and the status, or a description. Runs off the interface thread.
    virtual void httpGetJson(const QString& url, std::function<void(HttpJsonAnswer)> done) = 0;
    // A GET past every HTTP cache: the status, and the body of a 2xx answer. Off the interface thread.
    virtual void httpFetch(const QString& url, std::function<void(HttpFetchAnswer)> done) = 0;
};

}  // namespace zelkora
