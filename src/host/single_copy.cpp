#include "host/single_copy.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "core/session/handover_message.hpp"

namespace zelkora {

namespace {

// How long a connection may take to deliver its message.
constexpr int RECEIVE_TIME_MS = 5000;

// Whether the other end of the socket runs as this user (another user's socket of the same name
// in the shared temporary folder must neither get our file nor give us one).
bool peerIsThisUser(qintptr descriptor) {
#ifdef SO_PEERCRED
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
    return cred.uid == getuid();
#else
    (void)descriptor;
    return true;
#endif
}

void warn(const QString& text) { qWarning("zelkora: %s", qPrintable(text)); }

}  // namespace

QString SingleCopy::serverPathFor(const std::optional<std::filesystem::path>& storePath) {
    QByteArray key = QByteArray::number(static_cast<qulonglong>(getuid())) + '\n';
    if (storePath) key += QByteArray::fromStdString(storePath->string());
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("zelkora-") + hash);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("zelkora-%1-%2").arg(getuid()).arg(hash));
}

SingleCopy::SingleCopy(QString serverPath, QObject* parent) : QObject(parent), path_(std::move(serverPath)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleCopy::accept);
}

SingleCopy::Start SingleCopy::start(const std::optional<QString>& file,
                                    std::chrono::milliseconds answerTime) {
    // Two starts at the same moment must not both take the socket: one decides at a time.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.tryLock(static_cast<int>(answerTime.count()) + 1000);

    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max<qint64>(0, answerTime.count() - clock.elapsed()); };
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (socket.waitForConnected(static_cast<int>(left()))) {
        if (!peerIsThisUser(socket.socketDescriptor())) {
            warn(QStringLiteral("%1 belongs to another user; this copy runs on its own").arg(path_));
            return Start::Alone;
        }
        const auto message =
            encodeHandover(file ? std::optional<std::string>(file->toStdString()) : std::nullopt);
        if (!message) return Start::Alone;
        socket.write(message->data(), static_cast<qint64>(message->size()));
        while (socket.bytesToWrite() > 0 && left() > 0)
            if (!socket.waitForBytesWritten(static_cast<int>(left()))) break;
        while (socket.bytesAvailable() < 1 && left() > 0 && socket.state() == QLocalSocket::ConnectedState)
            if (!socket.waitForReadyRead(static_cast<int>(left()))) break;
        char answer = 0;
        if (socket.bytesAvailable() > 0 && socket.read(&answer, 1) == 1 && answer == HANDOVER_ACCEPTED) {
            socket.write(&HANDOVER_CONFIRMED, 1);
            if (socket.waitForBytesWritten(1000)) return Start::HandedOver;
        }
        warn(QStringLiteral("the running copy did not answer within %1 ms; this copy runs on its own")
                 .arg(answerTime.count()));
        return Start::Alone;
    }
    // Nobody listens: a socket left by a copy that was killed must not stop this start.
    QLocalServer::removeServer(path_);
    if (server_.listen(path_)) return Start::First;
    warn(QStringLiteral("cannot listen on %1 (%2); this copy runs on its own")
             .arg(path_, server_.errorString()));
    return Start::Alone;
}

void SingleCopy::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(RECEIVE_TIME_MS, socket, [socket] { socket->abort(); });
        struct Exchange {
            QByteArray received;
            std::optional<std::optional<std::string>> taken;  // the message, once answered
        };
        auto exchange = std::make_shared<Exchange>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, exchange] {
            if (exchange->taken) {
                // Acted on only when the sender still waits for it and says so.
                char reply = 0;
                if (socket->read(&reply, 1) == 1 && reply == HANDOVER_CONFIRMED) {
                    const auto path = *exchange->taken;
                    socket->disconnectFromServer();
                    emit handedOver(path ? QString::fromStdString(*path) : QString());
                } else {
                    socket->abort();
                }
                return;
            }
            QByteArray& received = exchange->received;
            // Never more than one message's bytes (and one more, to see that there are more).
            const qint64 room = static_cast<qint64>(HANDOVER_MESSAGE_LIMIT) + 1 - received.size();
            if (room > 0) received.append(socket->read(room));
            const HandoverRead read = readHandover(std::string_view(received.constData(), received.size()));
            if (read.status == HandoverRead::Status::Incomplete && room > 0) return;
            if (read.status != HandoverRead::Status::Complete) {
                warn(QStringLiteral("refused a hand-over message: %1")
                         .arg(QString::fromStdString(read.error.empty() ? "too long" : read.error)));
                socket->abort();
                return;
            }
            exchange->taken = read.path;
            socket->write(&HANDOVER_ACCEPTED, 1);
            socket->flush();
        });
    }
}

}  // namespace zelkora
