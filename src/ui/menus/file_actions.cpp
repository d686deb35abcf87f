#include "ui/menus/file_actions.hpp"

#include <QPointer>

#include "core/i18n/translate.hpp"
#include "ui/open_save/project_file_workflow.hpp"

namespace zelkora {

FileActions::FileActions(AppStore& store, HostServices& host, QObject* parent)
    : QObject(parent), store_(store), host_(host) {}

void FileActions::open() {
    QPointer<FileActions> self(this);
    const std::string locale = store_.state().locale;
    openProjectFile(host_, locale, [self, locale](OpenOutcome outcome) {
        if (self) self->takeOpened(outcome, locale);
    });
}

void FileActions::openPath(const QString& path) {
    QPointer<FileActions> self(this);
    const std::string locale = store_.state().locale;
    openProjectPath(host_, path, [self, locale](OpenOutcome outcome) {
        if (self) self->takeOpened(outcome, locale);
    });
}

void FileActions::takeOpened(const OpenOutcome& outcome, const std::string& locale) {
    if (outcome.opened) {
        store_.loadProject(outcome.opened->path, outcome.opened->project);
        return;
    }
    // A file that cannot be read or is not a project must not fail silently: show the reader's
    // or the file system's own message (the log line is written as well).
    if (!outcome.error.empty())
        host_.messageBox(QString::fromStdString(translate(locale, "dialog.openProject")),
                         QString::fromStdString(outcome.error), MessageKind::Error);
}

void FileActions::save() {
    QPointer<FileActions> self(this);
    store_.saveProject(saveOperation(host_), [self](SaveOutcome outcome) {
        if (self) self->reportSave(outcome);
    });
}

void FileActions::saveAs() {
    QPointer<FileActions> self(this);
    store_.saveProjectAs(saveAsOperation(host_), [self](SaveOutcome outcome) {
        if (self) self->reportSave(outcome);
    });
}

void FileActions::reportSave(const SaveOutcome& outcome) {
    if (outcome.kind != SaveOutcome::Kind::Failed) return;
    const std::string& locale = store_.state().locale;
    host_.messageBox(QString::fromStdString(translate(locale, "dialog.saveProject")),
                     QString::fromStdString(translate(locale, "topMenu.saveFailed")), MessageKind::Error);
}

}  // namespace zelkora
