#include "ui/menus/file_actions.hpp"

#include <QFileInfo>
#include <QPointer>

#include "core/i18n/translate.hpp"
#include "core/persistence/recent_files.hpp"
#include "ui/open_save/project_file_workflow.hpp"

namespace zelkora {

FileActions::FileActions(AppStore& store, HostServices& host, QObject* parent)
    : QObject(parent), store_(store), host_(host) {}

void FileActions::open() {
    QPointer<FileActions> self(this);
    openProjectFile(
        host_, store_.state().locale,
        [self](OpenOutcome outcome) {
            if (self) self->takeOpened(outcome);
        },
        store_.state().projectFilePath);
}

void FileActions::openPath(const QString& path) {
    QPointer<FileActions> self(this);
    openProjectPath(host_, path, [self](OpenOutcome outcome) {
        if (self) self->takeOpened(outcome);
    });
}

void FileActions::takeOpened(const OpenOutcome& outcome) {
    if (outcome.opened) {
        store_.loadProject(outcome.opened->path, outcome.opened->project);
        return;
    }
    // A file that cannot be read or is not a project must not fail silently: one message naming the
    // file and the reason, in the language shown now (the log line is written too).
    if (outcome.failure == OpenFailure::None) return;
    const std::string& now = store_.state().locale;
    host_.messageBox(QString::fromStdString(translate(now, "openError.title")),
                     QString::fromStdString(openFailureMessage(now, outcome)), MessageKind::Error);
}

SaveOperation FileActions::remembering(SaveOperation op) {
    QPointer<FileActions> self(this);
    return [self, op = std::move(op)](const Project& project, const std::optional<std::string>& path,
                                      const std::string& locale, std::function<void(SaveOutcome)> done) {
        op(project, path, locale, [self, project, done = std::move(done)](SaveOutcome outcome) {
            if (self && outcome.kind == SaveOutcome::Kind::Saved) self->lastSaved_ = project;
            done(std::move(outcome));
        });
    };
}

void FileActions::save() {
    QPointer<FileActions> self(this);
    store_.saveProject(remembering(saveOperation(host_)), [self](SaveOutcome outcome) {
        if (self) self->reportSave(outcome, "saveError.saveTitle");
    });
}

void FileActions::saveAs() {
    QPointer<FileActions> self(this);
    store_.saveProjectAs(remembering(saveAsOperation(host_)), [self](SaveOutcome outcome) {
        if (self) self->reportSave(outcome, "saveError.saveAsTitle");
    });
}

void FileActions::rememberRecentIn(std::shared_ptr<KeyValueStore> kv) {
    recentKv_ = std::move(kv);
    if (!recentKv_) return;
    recentSubscription_ = store_.subscribe(field::ProjectFilePath, [this](FieldMask) {
        if (const auto& path = store_.state().projectFilePath) rememberRecentFile(*recentKv_, *path);
    });
}

std::vector<std::string> FileActions::recentFiles() const {
    return recentKv_ ? zelkora::recentFiles(*recentKv_) : std::vector<std::string>{};
}

void FileActions::openRecent(const QString& path) {
    if (!QFileInfo::exists(path)) {
        if (recentKv_) forgetRecentFile(*recentKv_, path.toStdString());
        const std::string& locale = store_.state().locale;
        host_.messageBox(
            QString::fromStdString(translate(locale, "recent.missingTitle")),
            QString::fromStdString(translate(locale, "recent.missing", {{"file", path.toStdString()}})),
            MessageKind::Warning);
        return;
    }
    openPath(path);
}

void FileActions::reportSave(const SaveOutcome& outcome, const char* titleKey) {
    const std::string& locale = store_.state().locale;
    if (outcome.kind == SaveOutcome::Kind::Saved) {
        const QString path = QString::fromStdString(outcome.path);
        store_.postStatus("status.saved", {{"file", QFileInfo(path).fileName().toStdString()}});
        emit saved(path);
        return;
    }
    if (outcome.kind != SaveOutcome::Kind::Failed) return;
    host_.messageBox(QString::fromStdString(translate(locale, titleKey)),
                     QString::fromStdString(saveFailureMessage(locale, outcome)), MessageKind::Error);
}

}  // namespace zelkora
