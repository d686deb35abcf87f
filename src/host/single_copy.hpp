// One running copy of the program per user and data folder. The first start listens on a local
// socket; a later start hands its file (if any) to it, which comes to the front and opens the file,
// and then ends. When the running copy does not answer within the time given, the later start
// runs on as a copy of its own (the remembered state then guards against overwriting). The socket
// is a plain Unix one watched by the event loop: no network library is loaded for it at start.
// A copy that is still building its window holds the start lock until it can answer, so a later
// start waits for it instead of taking its slow start for no answer.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

class QLockFile;
class QSocketNotifier;

namespace zelkora {

inline constexpr std::chrono::milliseconds HANDOVER_ANSWER_TIME{2000};
// How long a later start waits for a copy that is still starting; past it, that copy counts as hung.
inline constexpr std::chrono::milliseconds STARTING_COPY_WAIT{30000};

class SingleCopy : public QObject {
    Q_OBJECT
public:
    // The socket of this user and data folder: in $XDG_RUNTIME_DIR when there is one, else in the
    // temporary folder with the user id in its name.
    static QString serverPathFor(const std::optional<std::filesystem::path>& storePath);

    explicit SingleCopy(QString serverPath, QObject* parent = nullptr);
    ~SingleCopy() override;
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    enum class Start {
        First,       // this copy runs and listens for later starts
        HandedOver,  // the running copy took the file: this start ends
        Alone,       // the running copy did not answer, or the socket could not be used
    };
    // file: an absolute path, or nothing. As First, later starts wait until answerLaterStarts.
    Start start(const std::optional<QString>& file,
                std::chrono::milliseconds answerTime = HANDOVER_ANSWER_TIME);
    // Once handedOver is connected, before the event loop runs: later starts are answered from it.
    void answerLaterStarts();

    const QString& serverPath() const { return path_; }

signals:
    // A later start asked this copy to come to the front and open the file (empty: none).
    void handedOver(const QString& file);

private:
    class Connection;
    bool listen();
    void accept();
    void receive(Connection* connection);

    QString path_;
    int server_ = -1;  // the listening socket, while this copy is the first
    QSocketNotifier* answering_ = nullptr;
    std::unique_ptr<QLockFile> starting_;  // held from start() to answerLaterStarts()
};

}  // namespace zelkora
