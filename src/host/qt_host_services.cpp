#include "host/qt_host_services.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <new>

#include "core/files/atomic_write.hpp"
#include "core/files/bounded_read.hpp"
#include "host/fetch_helper.hpp"
#include "net/http_client.hpp"  // its time-out only: the requests run in the helper

namespace zelkora {

namespace {

HostResult<bool> failure(const QString& error, HostFailure kind = HostFailure::Other) {
    HostResult<bool> r;
    r.error = error;
    r.failure = kind;
    return r;
}

HostResult<bool> success() {
    HostResult<bool> r;
    r.value = true;
    return r;
}

QString notAllowed(const QString& path) {
    return QStringLiteral(
               "Access to %1 is not allowed: only files in the home folder or chosen in a file dialog")
        .arg(QDir::toNativeSeparators(path));
}

// Reads a file on a worker thread and hands its bytes to take, which fills the answer's value. The
// reader's refusals and running out of memory become the answer's failure; the read buffer is gone
// before the answer is sent.
template <class T, class Take>
HostResult<T> readFileWith(const QString& path, Take take) {
    HostResult<T> r;
    try {
        auto read = files::readRegularFile(QFile::encodeName(path).toStdString());
        if (!read.bytes) {
            r.error = QString::fromStdString(read.error);
            r.systemError = read.systemError;
            r.failure = read.failure == files::ReadFailure::NotRegularFile ? HostFailure::NotRegularFile
                        : read.failure == files::ReadFailure::TooLarge     ? HostFailure::TooLarge
                                                                           : HostFailure::Other;
            return r;
        }
        take(*read.bytes, r);
    } catch (const std::bad_alloc&) {
        r.value.reset();
        r.error = QStringLiteral("Not enough memory to read the file");
        r.failure = HostFailure::OutOfMemory;
    }
    return r;
}

// A file's bytes, moved into the answer in one copy.
HostResult<QByteArray> readFileBytes(const QString& path) {
    return readFileWith<QByteArray>(path, [](const std::string& bytes, HostResult<QByteArray>& r) {
        r.value = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    });
}

// A file as UTF-8 text.
HostResult<QString> readUtf8File(const QString& path) {
    return readFileWith<QString>(path, [](const std::string& bytes, HostResult<QString>& r) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        // Invalid bytes would silently turn into replacement characters; refuse instead.
        if (decoder.hasError()) {
            r.error = QStringLiteral("The file is not UTF-8 text");
            r.failure = HostFailure::NotUtf8;
        } else {
            r.value = std::move(text);
        }
    });
}

}  // namespace

QtHostServices::QtHostServices(QWidget* window, const QString& home)
    : window_(window),
      policy_(home.isEmpty() ? QDir::homePath() : home),
      networkTimeoutMs_(net::DEFAULT_TIMEOUT_MS),
      fetchHelper_(fetchHelperPath()) {}

QtHostServices::~QtHostServices() {
    // A request still running ends with these services: its helper goes, its answer is dropped.
    for (QProcess* helper : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
        helper->disconnect();
        helper->kill();
        helper->waitForFinished(1000);
    }
}

void QtHostServices::later(std::function<void()> call) { QTimer::singleShot(0, this, std::move(call)); }

QString QtHostServices::filterText(const QList<FileFilter>& filters) {
    QStringList parts;
    for (const FileFilter& f : filters) {
        QStringList patterns;
        for (const QString& ext : f.extensions) patterns << QStringLiteral("*.") + ext;
        parts << QStringLiteral("%1 (%2)").arg(f.name, patterns.join(u' '));
    }
    return parts.join(QStringLiteral(";;"));
}

QString QtHostServices::dialogStartPath(const QString& defaultPath) const {
    if (defaultPath.isEmpty()) return QDir::homePath();
    if (QDir::isAbsolutePath(defaultPath)) return defaultPath;
    // A bare file name is proposed in the home folder rather than the process's working folder.
    return QDir(QDir::homePath()).absoluteFilePath(defaultPath);
}

void QtHostServices::messageBox(const QString& title, const QString& text, MessageKind kind,
                                std::function<void()> done) {
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    // Messages quote names, paths and answers from outside: never read as markup or links.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setText(text);
    box->setIcon(kind == MessageKind::Error     ? QMessageBox::Critical
                 : kind == MessageKind::Warning ? QMessageBox::Warning
                                                : QMessageBox::Information);
    box->setStandardButtons(QMessageBox::Ok);
    if (done) connect(box, &QMessageBox::finished, this, [done = std::move(done)](int) { done(); });
    // The caller does not wait for the box to close.
    box->open();
}

void QtHostServices::openDialog(const FileDialogOptions& options,
                                std::function<void(std::optional<QString>)> done) {
    later([this, options, done = std::move(done)] {
        const QString path = QFileDialog::getOpenFileName(
            window_, options.title, dialogStartPath(options.defaultPath), filterText(options.filters));
        if (path.isEmpty()) return done(std::nullopt);
        policy_.grant(path);
        done(path);
    });
}

void QtHostServices::saveDialog(const FileDialogOptions& options,
                                std::function<void(std::optional<QString>)> done) {
    later([this, options, done = std::move(done)] {
        QFileDialog dialog(window_, options.title, QString(), filterText(options.filters));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QFileInfo start(dialogStartPath(options.defaultPath));
        if (start.isDir()) {
            dialog.setDirectory(start.absoluteFilePath());
        } else {
            dialog.setDirectory(start.absolutePath());
            dialog.selectFile(start.fileName());
        }
        // A name typed without an extension gets the program's; the dialog then asks before it
        // replaces a file of the name so made, as it does for a name typed in full.
        if (!options.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(options.defaultSuffix);
        const QStringList chosen =
            dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
        const QString path = chosen.isEmpty() ? QString() : chosen.constFirst();
        if (path.isEmpty()) return done(std::nullopt);
        policy_.grant(path);
        done(path);
    });
}

// Reads on a worker thread with read (a file is read and decoded off the interface thread); the
// answer comes back through the event loop, and is dropped when these services are gone by then.
template <typename T, typename Read>
void QtHostServices::readOffThread(const QString& path, Read read, std::function<void(HostResult<T>)> done) {
    if (!policy_.allows(path)) {
        HostResult<T> r;
        r.error = notAllowed(path);
        r.failure = HostFailure::NotAllowed;
        return later([done = std::move(done), r = std::move(r)] { done(r); });
    }
    QPointer<QtHostServices> self(this);
    QThreadPool::globalInstance()->start([self, path, read, done = std::move(done)]() mutable {
        auto r = read(path);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;  // the program is ending
        QMetaObject::invokeMethod(
            app,
            [self, done = std::move(done), r = std::move(r)] {
                if (self) done(r);
            },
            Qt::QueuedConnection);
    });
}

void QtHostServices::readText(const QString& path, std::function<void(HostResult<QString>)> done) {
    readOffThread<QString>(path, readUtf8File, std::move(done));
}

void QtHostServices::readBytes(const QString& path, std::function<void(HostResult<QByteArray>)> done) {
    readOffThread<QByteArray>(path, readFileBytes, std::move(done));
}

namespace {

std::optional<files::WriteFailure> writeThroughCore(const QString& path, const QByteArray& bytes) {
    return files::writeFileAtomically(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const auto error = writeThroughCore(path, bytes);
    return error ? QString::fromStdString(error->reason) : QString();
}

HostResult<bool> QtHostServices::writeAtomically(const QString& path, const QByteArray& bytes) {
    if (!policy_.allows(path)) return failure(notAllowed(path), HostFailure::NotAllowed);
    const auto error = writeThroughCore(path, bytes);
    if (!error) return success();
    const HostFailure kind = error->problem == files::WriteProblem::NotRegularFile
                                 ? HostFailure::NotRegularFile
                             : error->problem == files::WriteProblem::UnsafeLink ? HostFailure::UnsafeLink
                                                                                 : HostFailure::Other;
    HostResult<bool> r = failure(QString::fromStdString(error->reason), kind);
    r.systemError = error->systemError;
    return r;
}

void QtHostServices::writeText(const QString& path, const QString& text,
                               std::function<void(HostResult<bool>)> done) {
    auto r = writeAtomically(path, text.toUtf8());
    later([done = std::move(done), r] { done(r); });
}

void QtHostServices::writeBytes(const QString& path, const QByteArray& bytes,
                                std::function<void(HostResult<bool>)> done) {
    auto r = writeAtomically(path, bytes);
    later([done = std::move(done), r] { done(r); });
}

void QtHostServices::openUrl(const QString& url, std::function<void(HostResult<bool>)> done) {
    HostResult<bool> r;
    if (!isAllowedUrl(url))
        r = failure(QStringLiteral("Not allowed to open this URL: ") + url, HostFailure::NotAllowed);
    else if (!QDesktopServices::openUrl(QUrl(url)))
        r = failure(QStringLiteral("No application could open ") + url, HostFailure::NoHandler);
    else
        r = success();
    if (done) later([done = std::move(done), r] { done(r); });
}

void QtHostServices::openPath(const QString& path, std::function<void(HostResult<bool>)> done) {
    HostResult<bool> r;
    if (!QFileInfo::exists(path))
        r = failure(QStringLiteral("No such file: ") + path);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        r = failure(QStringLiteral("No application could open ") + path);
    else
        r = success();
    if (done) later([done = std::move(done), r] { done(r); });
}

void QtHostServices::setWindowTitle(const QString& title, std::function<void(HostResult<bool>)> done) {
    HostResult<bool> r;
    if (!window_) {
        r = failure(QStringLiteral("There is no window"));
    } else {
        window_->setWindowTitle(title);
        r = success();
    }
    if (done) later([done = std::move(done), r] { done(r); });
}

void QtHostServices::httpGetJson(const QString& url, std::function<void(HttpJsonAnswer)> done) {
    fetchThroughHelper(fetchHelper_, url, false, networkTimeoutMs_, this,
                       [done = std::move(done)](HttpFetchAnswer got) { done(jsonAnswerOf(got)); });
}

void QtHostServices::httpFetch(const QString& url, std::function<void(HttpFetchAnswer)> done) {
    fetchThroughHelper(fetchHelper_, url, true, networkTimeoutMs_, this, std::move(done));
}

}  // namespace zelkora
