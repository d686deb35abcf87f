#include "ui/open_save/project_file_workflow.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <QtGlobal>
#include <cerrno>
#include <memory>
#include <new>

#include "core/files/bounded_read.hpp"
#include "core/i18n/translate.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

SaveOutcome saved(const QString& path) {
    SaveOutcome o;
    o.kind = SaveOutcome::Kind::Saved;
    o.path = path.toStdString();
    return o;
}

SaveOutcome cancelled() { return SaveOutcome{}; }

SaveOutcome failed(const HostResult<bool>& r, const std::string& locale) {
    const std::string message = r.error.toStdString();
    logDiagnostic(std::string(LOG_SAVE_FAILED) + " " + message);
    SaveOutcome o;
    o.kind = SaveOutcome::Kind::Failed;
    o.message = message;
    o.reason = saveFailureReason(locale, r);
    return o;
}

// Shows the save dialog and writes the text to the chosen path.
void saveThroughDialog(HostServices& host, const FileDialogOptions& options, const QString& text,
                       const std::string& locale, std::function<void(SaveOutcome)> done) {
    host.saveDialog(
        options, [&host, text, locale, done = std::move(done)](std::optional<QString> chosen) mutable {
            if (!chosen || chosen->isEmpty()) return done(cancelled());
            const QString path = *chosen;
            host.writeText(path, text, [path, locale, done = std::move(done)](HostResult<bool> r) {
                if (!r.ok()) return done(failed(r, locale));
                done(saved(path));
            });
        });
}

enum class Access { Read, Write };

// The catalogue's wording of a system error number as a read or a write meets it; none for a
// number it does not word.
const char* systemErrorKey(int err, Access access) {
    const bool writing = access == Access::Write;
    switch (err) {
        case ENOSPC:
            return "saveError.noSpace";
        case EFBIG:
            return "saveError.fileTooLarge";
        case EDQUOT:
            return "saveError.quota";
        case EACCES:
        case EPERM:
            return writing ? "saveError.permission" : "openError.permission";
        case EROFS:
            return "saveError.readOnly";
        case ENOENT:
        case ENOTDIR:
            return writing ? "saveError.noFolder" : "openError.noFile";
        case ENAMETOOLONG:
            return "saveError.nameTooLong";
        case EISDIR:
            return "openError.notRegularFile";
        case ENOMEM:
            return writing ? nullptr : "openError.outOfMemory";
        case EIO:
            return "systemError.io";
        default:
            return nullptr;
    }
}

// Why the system refused, in the locale's language: the catalogue's words for the error number,
// else the number itself. The system's own text is not shown: it is in the system's language,
// which need not be the interface's (it is in the log).
std::string systemFailureReason(const std::string& locale, int err, Access access) {
    if (const char* key = systemErrorKey(err, access)) return translate(locale, key);
    if (err == 0) return translate(locale, "systemError.unknown");
    return translate(locale, "systemError.code", {{"code", static_cast<double>(err)}});
}

}  // namespace

std::string saveFailureReason(const std::string& locale, const HostResult<bool>& r) {
    switch (r.failure) {
        case HostFailure::NotAllowed:
            return translate(locale, "saveError.notAllowed");
        case HostFailure::NotRegularFile:
            return translate(locale, "openError.notRegularFile");
        case HostFailure::UnsafeLink:
            return translate(locale, "saveError.unsafeLink");
        default:
            break;
    }
    return systemFailureReason(locale, r.systemError, Access::Write);
}

std::string saveFailureMessage(const std::string& locale, const SaveOutcome& outcome) {
    std::string message = translate(locale, "topMenu.saveFailed");
    if (!outcome.reason.empty())
        message += "\n\n" + translate(locale, "saveError.reason", {{"reason", outcome.reason}});
    return message;
}

void logDiagnostic(const std::string& line, bool warning) {
    if (warning)
        qWarning("%s", line.c_str());
    else
        qCritical("%s", line.c_str());
}

FileDialogOptions projectFileDialogOptions(const std::string& locale, ProjectDialogKind kind) {
    FileDialogOptions o;
    const char* titleKey = kind == ProjectDialogKind::Open   ? "dialog.openProject"
                           : kind == ProjectDialogKind::Save ? "dialog.saveProject"
                                                             : "dialog.saveProjectAs";
    o.title = qs(translate(locale, titleKey));
    o.filters.append(FileFilter{qs(translate(locale, "dialog.projectFileFilter")),
                                {QStringLiteral("zelkora.json"), QStringLiteral("json")}});
    // The open dialog shows only names with the extension: a saved name always carries it.
    if (kind != ProjectDialogKind::Open) o.defaultSuffix = QStringLiteral("zelkora.json");
    return o;
}

namespace {

OpenFailure failureOf(HostFailure f) {
    switch (f) {
        case HostFailure::NotAllowed:
            return OpenFailure::NotAllowed;
        case HostFailure::NotRegularFile:
            return OpenFailure::NotRegularFile;
        case HostFailure::TooLarge:
            return OpenFailure::TooLarge;
        case HostFailure::NotUtf8:
            return OpenFailure::NotUtf8;
        case HostFailure::OutOfMemory:
            return OpenFailure::OutOfMemory;
        case HostFailure::UnsafeLink:  // kinds of a write, not of a read: unreadable all the same
        case HostFailure::NoHandler:
        case HostFailure::Other:
            break;
    }
    return OpenFailure::Unreadable;
}

OpenFailure failureOf(ProjectFileProblem p) {
    switch (p) {
        case ProjectFileProblem::NotUtf8:
            return OpenFailure::NotUtf8;
        case ProjectFileProblem::NotJson:
            return OpenFailure::NotJson;
        case ProjectFileProblem::TooDeep:
            return OpenFailure::TooDeep;
        case ProjectFileProblem::TooLarge:
            return OpenFailure::TooLarge;
        case ProjectFileProblem::TooManyChains:
            return OpenFailure::TooManyChains;
        case ProjectFileProblem::TooManyRows:
            return OpenFailure::TooManyRows;
        case ProjectFileProblem::NotProject:
        case ProjectFileProblem::None:
            break;
    }
    return OpenFailure::NotProject;
}

// Parses the bytes read; an allocation failure on a huge document is a failed open, not a crash.
void parseInto(OpenOutcome& out, const QByteArray& bytes) {
    try {
        ParseResult parsed =
            parseProjectFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!parsed.ok()) {
            out.error = parsed.error;
            out.failure = failureOf(parsed.problem);
            out.line = parsed.line;
            out.column = parsed.column;
        } else if (parsed.project->chains.empty()) {
            out.error = "the project has no chains";
            out.failure = OpenFailure::NoChains;
        } else {
            out.opened = OpenedProject{out.path, std::move(*parsed.project)};
        }
    } catch (const std::bad_alloc&) {
        out.opened.reset();
        out.error = "not enough memory";
        out.failure = OpenFailure::OutOfMemory;
    }
}

std::string openFailureReason(const std::string& locale, const OpenOutcome& o) {
    const auto number = [](auto n) { return static_cast<double>(n); };
    switch (o.failure) {
        case OpenFailure::None:
        case OpenFailure::Unreadable:
            break;
        case OpenFailure::NotAllowed:
            return translate(locale, "openError.notAllowed");
        case OpenFailure::NotRegularFile:
            return translate(locale, "openError.notRegularFile");
        case OpenFailure::TooLarge:
            return translate(locale, "openError.tooLarge", {{"limit", number(files::MAX_INPUT_BYTES >> 20)}});
        case OpenFailure::NotUtf8:
            return translate(locale, "openError.notUtf8");
        case OpenFailure::NotJson:
            return translate(locale, "openError.notJson",
                             {{"line", number(o.line)}, {"column", number(o.column)}});
        case OpenFailure::TooDeep:
            return translate(locale, "openError.tooDeep", {{"depth", number(json::MAX_DEPTH)}});
        case OpenFailure::NotProject:
            return translate(locale, "openError.notProject");
        case OpenFailure::TooManyChains:
            return translate(locale, "openError.tooManyChains", {{"limit", number(MAX_FILE_CHAINS)}});
        case OpenFailure::TooManyRows:
            return translate(locale, "openError.tooManyRows", {{"limit", number(MAX_FILE_ROWS)}});
        case OpenFailure::NoChains:
            return translate(locale, "openError.noChains");
        case OpenFailure::OutOfMemory:
            return translate(locale, "openError.outOfMemory");
    }
    return systemFailureReason(locale, o.systemError, Access::Read);
}

}  // namespace

std::string openFailureMessage(const std::string& locale, const OpenOutcome& o) {
    const std::string name = QFileInfo(QString::fromStdString(o.path)).fileName().toStdString();
    return translate(locale, "openError.message",
                     {{"file", name.empty() ? o.path : name}, {"reason", openFailureReason(locale, o)}});
}

QString projectFolderOf(const std::optional<std::string>& path) {
    if (!path || path->empty()) return {};
    return QFileInfo(QString::fromStdString(*path)).absolutePath();
}

void openProjectFile(HostServices& host, const std::string& locale, std::function<void(OpenOutcome)> done,
                     const std::optional<std::string>& currentPath) {
    FileDialogOptions options = projectFileDialogOptions(locale, ProjectDialogKind::Open);
    options.defaultPath = projectFolderOf(currentPath);
    host.openDialog(options, [&host, done = std::move(done)](std::optional<QString> chosen) mutable {
        if (!chosen || chosen->isEmpty()) return done(OpenOutcome{});
        openProjectPath(host, *chosen, std::move(done));
    });
}

// A file larger than this is parsed on a worker thread, so the window stays responsive.
constexpr qsizetype PARSE_OFF_THREAD_BYTES = qsizetype{1} << 20;

void openProjectPath(HostServices& host, const QString& path, std::function<void(OpenOutcome)> done) {
    host.readBytes(path, [path, done = std::move(done)](HostResult<QByteArray> r) mutable {
        auto out = std::make_shared<OpenOutcome>();
        out->path = path.toStdString();
        auto finish = [out, done = std::move(done)]() mutable {
            if (!out->opened) logDiagnostic(std::string(LOG_OPEN_FAILED) + " " + out->error);
            done(std::move(*out));
        };
        if (!r.ok()) {
            out->error = r.error.toStdString();
            out->failure = failureOf(r.failure);
            out->systemError = r.systemError;
            return finish();
        }
        if (r.value->size() <= PARSE_OFF_THREAD_BYTES) {
            parseInto(*out, *r.value);
            return finish();
        }
        QThreadPool::globalInstance()->start(
            [out, bytes = std::move(*r.value), finish = std::move(finish)]() mutable {
                parseInto(*out, bytes);
                bytes = QByteArray();  // the text goes before the answer is handled
                QCoreApplication* app = QCoreApplication::instance();
                if (!app) return;
                QMetaObject::invokeMethod(app, std::move(finish), Qt::QueuedConnection);
            });
    });
}

void writeProjectFile(HostServices& host, const std::optional<std::string>& path, const Project& project,
                      const std::string& locale, std::function<void(SaveOutcome)> done) {
    const QString text = qs(serializeProject(project));
    FileDialogOptions options = projectFileDialogOptions(locale, ProjectDialogKind::Save);
    if (!path || path->empty()) {
        options.defaultPath = qs(defaultProjectFileName(project, locale));
        return saveThroughDialog(host, options, text, locale, std::move(done));
    }
    const QString known = qs(*path);
    options.defaultPath = known;
    host.writeText(known, text,
                   [&host, known, text, options, locale, done = std::move(done)](HostResult<bool> r) mutable {
                       if (r.ok()) return done(saved(known));
                       logDiagnostic(std::string(LOG_DIRECT_SAVE_FAILED) + " " + r.error.toStdString(), true);
                       // A path the program may no longer write goes straight to the dialog; any
                       // other failure (a full disk, a read-only file) is told first, with its reason.
                       if (r.failure == HostFailure::NotAllowed)
                           return saveThroughDialog(host, options, text, locale, std::move(done));
                       SaveOutcome why = failed(r, locale);
                       host.messageBox(qs(translate(locale, "saveError.saveTitle")),
                                       qs(saveFailureMessage(locale, why)), MessageKind::Error,
                                       [&host, options, text, locale, done = std::move(done)]() mutable {
                                           saveThroughDialog(host, options, text, locale, std::move(done));
                                       });
                   });
}

void writeProjectFileAs(HostServices& host, const Project& project, const std::string& locale,
                        std::function<void(SaveOutcome)> done,
                        const std::optional<std::string>& currentPath) {
    const QString text = qs(serializeProject(project));
    FileDialogOptions options = projectFileDialogOptions(locale, ProjectDialogKind::SaveAs);
    // The default name, in the current file's folder when there is one.
    const QString folder = projectFolderOf(currentPath);
    const QString name = qs(defaultProjectFileName(project, locale));
    options.defaultPath = folder.isEmpty() ? name : folder + u'/' + name;
    saveThroughDialog(host, options, text, locale, std::move(done));
}

SaveOperation saveOperation(HostServices& host) {
    return [&host](const Project& project, const std::optional<std::string>& path, const std::string& locale,
                   std::function<void(SaveOutcome)> done) {
        writeProjectFile(host, path, project, locale, std::move(done));
    };
}

SaveOperation saveAsOperation(HostServices& host) {
    return [&host](const Project& project, const std::optional<std::string>& path, const std::string& locale,
                   std::function<void(SaveOutcome)> done) {
        writeProjectFileAs(host, project, locale, std::move(done), path);
    };
}

}  // namespace zelkora
