#include "host/single_copy.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/session/handover_message.hpp"

namespace zelkora {

namespace {

// How long a connection may take to deliver its message.
constexpr int RECEIVE_TIME_MS = 5000;
// Pause between tries while the running copy's queue of connections is full.
constexpr int CONNECT_RETRY_MS = 20;

// Whether the other end of the socket runs as this user (another user's socket of the same name
// in the shared temporary folder must neither get our file nor give us one).
bool peerIsThisUser(int descriptor) {
#ifdef SO_PEERCRED
    ucred cred{};
    socklen_t size = sizeof cred;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
    return cred.uid == getuid();
#else
    (void)descriptor;
    return true;
#endif
}

void warn(const QString& text) { qWarning("zelkora: %s", qPrintable(text)); }

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

std::optional<sockaddr_un> addressOf(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return address;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for the events on the socket, at most ms milliseconds.
bool waitFor(int fd, short events, qint64 ms) {
    pollfd p{fd, events, 0};
    int r = 0;
    do {
        r = ::poll(&p, 1, static_cast<int>(std::max<qint64>(0, ms)));
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & events) != 0;
}

template <class Left>
bool sendAll(int fd, const char* data, std::size_t size, Left left) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, left())) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// One later start talking to this copy: the bytes of its message, then its confirmation.
class SingleCopy::Connection : public QObject {
public:
    Connection(int fd, QObject* parent)
        : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {}
    ~Connection() override { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return fd_; }
    QSocketNotifier& notifier() { return notifier_; }
    void end() {
        close();
        deleteLater();
    }

    QByteArray received;
    std::optional<std::optional<std::string>> taken;  // the message, once answered

private:
    void close() {
        notifier_.setEnabled(false);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_;
    QSocketNotifier notifier_;
};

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

SingleCopy::SingleCopy(QString serverPath, QObject* parent) : QObject(parent), path_(std::move(serverPath)) {}

SingleCopy::~SingleCopy() {
    if (server_ < 0) return;
    ::close(server_);
    ::unlink(QFile::encodeName(path_).constData());
}

SingleCopy::Start SingleCopy::start(const std::optional<QString>& file,
                                    std::chrono::milliseconds answerTime) {
    // Two starts at the same moment must not both take the socket: one decides at a time. The
    // first keeps the lock until it answers, so a later start never gives up on a copy that is
    // still building its window (a killed one leaves a stale lock, which is taken at once).
    auto lock = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    lock->tryLock(static_cast<int>(STARTING_COPY_WAIT.count()));

    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max<qint64>(0, answerTime.count() - clock.elapsed()); };
    const auto address = addressOf(path_);
    if (!address) {
        warn(QStringLiteral("%1 is too long for a socket; this copy runs on its own").arg(path_));
        return Start::Alone;
    }
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) {
        warn(QStringLiteral("cannot make a socket (%1); this copy runs on its own").arg(lastError()));
        return Start::Alone;
    }
    int connected = -1;
    while ((connected =
                ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address)) != 0) {
        if (errno == EINTR) continue;
        // The running copy's queue is full: it is busy, not gone.
        if (errno != EAGAIN || left() == 0) break;
        QThread::msleep(CONNECT_RETRY_MS);
    }
    if (connected == 0) {
        if (!peerIsThisUser(socket.fd)) {
            warn(QStringLiteral("%1 belongs to another user; this copy runs on its own").arg(path_));
            return Start::Alone;
        }
        const auto message =
            encodeHandover(file ? std::optional<std::string>(file->toStdString()) : std::nullopt);
        if (!message) return Start::Alone;
        char answer = 0;
        if (sendAll(socket.fd, message->data(), message->size(), left) &&
            waitFor(socket.fd, POLLIN, left()) && ::recv(socket.fd, &answer, 1, 0) == 1 &&
            answer == HANDOVER_ACCEPTED) {
            QElapsedTimer confirm;
            confirm.start();
            if (sendAll(socket.fd, &HANDOVER_CONFIRMED, 1,
                        [&] { return std::max<qint64>(0, 1000 - confirm.elapsed()); }))
                return Start::HandedOver;
        }
    }
    // Connected without an answer, or its queue stayed full: a copy runs, but it does not answer.
    if (connected == 0 || errno == EAGAIN) {
        warn(QStringLiteral("the running copy did not answer within %1 ms; this copy runs on its own")
                 .arg(answerTime.count()));
        return Start::Alone;
    }
    // Nobody listens: a socket left by a copy that was killed must not stop this start.
    if (listen()) {
        if (lock->isLocked()) starting_ = std::move(lock);
        return Start::First;
    }
    warn(QStringLiteral("cannot listen on %1 (%2); this copy runs on its own").arg(path_, lastError()));
    return Start::Alone;
}

bool SingleCopy::listen() {
    const auto address = addressOf(path_);
    // Made under a name of its own and renamed into place once listening: a later start that finds
    // the name can connect, and never finds a socket that refuses it while this one starts.
    const auto making = addressOf(path_ + QStringLiteral(".%1.new").arg(getpid()));
    if (!address || !making) return false;
    ::unlink(making->sun_path);
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
    if (socket.fd < 0) return false;
    if (::bind(socket.fd, reinterpret_cast<const sockaddr*>(&*making), sizeof *making) != 0) return false;
    // This user's only.
    if (::chmod(making->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(socket.fd, SOMAXCONN) != 0 ||
        ::rename(making->sun_path, address->sun_path) != 0) {
        const int error = errno;
        ::unlink(making->sun_path);
        errno = error;
        return false;
    }
    server_ = std::exchange(socket.fd, -1);
    return true;
}

void SingleCopy::answerLaterStarts() {
    if (server_ < 0 || answering_) return;
    // Connections made meanwhile wait in the socket's queue; the event loop, which runs next,
    // answers them and every later one.
    answering_ = new QSocketNotifier(server_, QSocketNotifier::Read, this);
    connect(answering_, &QSocketNotifier::activated, this, &SingleCopy::accept);
    starting_.reset();
}

void SingleCopy::accept() {
    for (;;) {
        const int fd = ::accept4(server_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto* connection = new Connection(fd, this);
        QTimer::singleShot(RECEIVE_TIME_MS, connection, [connection] { connection->end(); });
        connect(&connection->notifier(), &QSocketNotifier::activated, this,
                [this, connection] { receive(connection); });
    }
}

void SingleCopy::receive(Connection* connection) {
    const int fd = connection->fd();
    if (fd < 0) return;
    if (connection->taken) {
        // Acted on only when the sender still waits for it and says so.
        char reply = 0;
        const ssize_t got = ::recv(fd, &reply, 1, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        const auto path = *connection->taken;
        connection->end();
        if (got == 1 && reply == HANDOVER_CONFIRMED)
            emit handedOver(path ? QString::fromStdString(*path) : QString());
        return;
    }
    QByteArray& received = connection->received;
    // Never more than one message's bytes (and one more, to see that there are more).
    const qint64 room = static_cast<qint64>(HANDOVER_MESSAGE_LIMIT) + 1 - received.size();
    if (room > 0) {
        char buffer[4096];
        const ssize_t got =
            ::recv(fd, buffer, static_cast<std::size_t>(std::min<qint64>(room, sizeof buffer)), 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (got <= 0) {
            connection->end();
            return;
        }
        received.append(buffer, got);
    }
    const HandoverRead read = readHandover(std::string_view(received.constData(), received.size()));
    if (read.status == HandoverRead::Status::Incomplete && room > 0) return;
    if (read.status != HandoverRead::Status::Complete) {
        warn(QStringLiteral("refused a hand-over message: %1")
                 .arg(QString::fromStdString(read.error.empty() ? "too long" : read.error)));
        connection->end();
        return;
    }
    connection->taken = read.path;
    if (!sendAll(fd, &HANDOVER_ACCEPTED, 1, [] { return qint64{0}; })) connection->end();
}

}  // namespace zelkora
