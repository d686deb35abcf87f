#include "host/fetch_helper.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <string_view>
#include <utility>

#include "core/update/fetch_answer.hpp"

namespace zelkora {

namespace {

// Beyond the request's own time-out: the helper's start and the writing of its answer.
constexpr int HELPER_MARGIN_MS = 5000;

HttpFetchAnswer failed(std::string error, UpdateFailure failure) {
    HttpFetchAnswer answer;
    answer.error = std::move(error);
    answer.failure = failure;
    return answer;
}

}  // namespace

QString fetchHelperPath() {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(QStringLiteral("zelkora-fetch")),
          here.filePath(QStringLiteral("../" ZELKORA_LIBEXEC_FOLDER "/zelkora/zelkora-fetch"))}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) return info.canonicalFilePath();
    }
    return {};
}

void fetchThroughHelper(const QString& helper, const QString& url, bool bypassCaches, long timeoutMs,
                        QObject* owner, std::function<void(HttpFetchAnswer)> done) {
    auto* process = new QProcess(owner);
    auto output = std::make_shared<QByteArray>();
    // Called once: the first of the answer, a failure, the size limit or the time limit ends it.
    auto finish = [process, done = std::make_shared<std::function<void(HttpFetchAnswer)>>(std::move(done))](
                      HttpFetchAnswer answer) {
        if (!*done) return;
        auto call = std::exchange(*done, nullptr);
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        process->deleteLater();
        call(std::move(answer));
    };
    if (helper.isEmpty()) {
        QTimer::singleShot(
            0, process, [finish] { finish(failed(NETWORK_LIBRARY_MISSING, UpdateFailure::LibraryMissing)); });
        return;
    }
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, output, finish] {
        *output += process->readAllStandardOutput();
        if (static_cast<std::size_t>(output->size()) > FETCH_ANSWER_LIMIT)
            finish(failed("The answer is too large.", UpdateFailure::NotManifest));
    });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, output, finish](int code, QProcess::ExitStatus status) {
            *output += process->readAllStandardOutput();
            auto answer = code == 0 && status == QProcess::NormalExit
                              ? readFetchAnswer(std::string_view(output->constData(),
                                                                 static_cast<std::size_t>(output->size())))
                              : std::nullopt;
            finish(answer ? std::move(*answer)
                          : failed("The network helper ended without an answer.", UpdateFailure::Unexpected));
        });
    // Queued: a helper that cannot start is told from the event loop, not inside this call.
    QObject::connect(
        process, &QProcess::errorOccurred, process,
        [finish](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(failed(NETWORK_LIBRARY_MISSING, UpdateFailure::LibraryMissing));
        },
        Qt::QueuedConnection);
    QTimer::singleShot(static_cast<int>(timeoutMs) + HELPER_MARGIN_MS, process,
                       [finish] { finish(failed("NETWORK_TIMEOUT", UpdateFailure::TimedOut)); });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("--timeout-ms"), QString::number(timeoutMs)};
    if (bypassCaches) arguments << QStringLiteral("--no-cache");
    // The address after "--": never read as an option.
    arguments << QStringLiteral("--") << url;
    process->start(helper, arguments);
}

}  // namespace zelkora
