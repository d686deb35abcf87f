#include "support/fake_host_services.hpp"

#include <QTimer>
#include <cerrno>
#include <cstring>

namespace zelkora::test {

void FakeHostServices::finish(std::function<void()> call) {
    if (deferred)
        QTimer::singleShot(0, std::move(call));
    else
        call();
}

void FakeHostServices::messageBox(const QString& title, const QString& text, MessageKind kind,
                                  std::function<void()> done) {
    messages.append({title, text, kind});
    if (done) finish(std::move(done));
}

void FakeHostServices::openDialog(const FileDialogOptions& options,
                                  std::function<void(std::optional<QString>)> done) {
    openDialogs.append(options);
    std::optional<QString> answer;
    if (!openAnswers.empty()) {
        answer = openAnswers.front();
        openAnswers.pop_front();
    }
    finish([done = std::move(done), answer] { done(answer); });
}

void FakeHostServices::saveDialog(const FileDialogOptions& options,
                                  std::function<void(std::optional<QString>)> done) {
    saveDialogs.append(options);
    std::optional<QString> answer;
    if (!saveAnswers.empty()) {
        answer = saveAnswers.front();
        saveAnswers.pop_front();
    }
    finish([done = std::move(done), answer] { done(answer); });
}

void FakeHostServices::readText(const QString& path, std::function<void(HostResult<QString>)> done) {
    reads.append(path);
    HostResult<QString> r;
    if (readFailures.contains(path)) {
        r.failure = readFailures.value(path);
        r.error = QStringLiteral("refused");
    } else if (readErrnos.contains(path)) {
        r.systemError = readErrnos.value(path);
        r.error = QString::fromLocal8Bit(std::strerror(r.systemError));
    } else if (files.contains(path)) {
        r.value = files.value(path);
    } else {
        r.error = QStringLiteral("No such file: ") + path;
        r.systemError = ENOENT;
    }
    finish([done = std::move(done), r] { done(r); });
}

HostResult<bool> FakeHostServices::write(const QString& path, const QByteArray& bytes) {
    HostResult<bool> r;
    if (unwritable.contains(path)) {
        r.error = writeError;
        r.failure = writeFailure;
        r.systemError = writeErrno;
        return r;
    }
    writes.append({path, bytes});
    files.insert(path, QString::fromUtf8(bytes));
    r.value = true;
    return r;
}

void FakeHostServices::writeText(const QString& path, const QString& text,
                                 std::function<void(HostResult<bool>)> done) {
    auto r = write(path, text.toUtf8());
    finish([done = std::move(done), r] { done(r); });
}

void FakeHostServices::writeBytes(const QString& path, const QByteArray& bytes,
                                  std::function<void(HostResult<bool>)> done) {
    auto r = write(path, bytes);
    finish([done = std::move(done), r] { done(r); });
}

void FakeHostServices::openUrl(const QString& url, std::function<void(HostResult<bool>)> done) {
    HostResult<bool> r;
    if (openUrlFails) {
        r.error = QStringLiteral("Cannot open URL");
        r.failure = HostFailure::NoHandler;
    } else {
        openedUrls.append(url);
        r.value = true;
    }
    if (done) finish([done = std::move(done), r] { done(r); });
}

void FakeHostServices::openPath(const QString& path, std::function<void(HostResult<bool>)> done) {
    openedPaths.append(path);
    HostResult<bool> r;
    r.value = true;
    if (done) finish([done = std::move(done), r] { done(r); });
}

void FakeHostServices::setWindowTitle(const QString& title, std::function<void(HostResult<bool>)> done) {
    HostResult<bool> r;
    if (titleFails) {
        r.error = QStringLiteral("The window is gone");
    } else {
        titles.append(title);
        r.value = true;
    }
    if (done) finish([done = std::move(done), r] { done(r); });
}

QString FakeHostServices::writtenText(const QString& path) const {
    for (auto it = writes.rbegin(); it != writes.rend(); ++it)
        if (it->path == path) return QString::fromUtf8(it->bytes);
    return {};
}

void FakeHostServices::httpGetJson(const QString& url, std::function<void(HttpJsonAnswer)> done) {
    requestedUrls << url;
    const HttpJsonAnswer answer = jsonAnswers.value(url, HttpJsonAnswer{nullptr, "NETWORK_ERROR"});
    finish([done = std::move(done), answer] { done(answer); });
}

void FakeHostServices::httpFetch(const QString& url, std::function<void(HttpFetchAnswer)> done) {
    requestedUrls << url;
    const HttpFetchAnswer answer =
        fetchAnswers.value(url, HttpFetchAnswer{false, 0, {}, "Failed to connect"});
    finish([done = std::move(done), answer] { done(answer); });
}

}  // namespace zelkora::test
