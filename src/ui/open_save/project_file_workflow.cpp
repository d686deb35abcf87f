#include "ui/open_save/project_file_workflow.hpp"

#include <QtGlobal>
#include <memory>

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

SaveOutcome failed(const std::string& message) {
    logDiagnostic(std::string(LOG_SAVE_FAILED) + " " + message);
    SaveOutcome o;
    o.kind = SaveOutcome::Kind::Failed;
    o.message = message;
    return o;
}

// Shows the save dialog and writes the text to the chosen path.
void saveThroughDialog(HostServices& host, const FileDialogOptions& options, const QString& text,
                       std::function<void(SaveOutcome)> done) {
    host.saveDialog(options, [&host, text, done = std::move(done)](std::optional<QString> chosen) mutable {
        if (!chosen || chosen->isEmpty()) return done(cancelled());
        const QString path = *chosen;
        host.writeText(path, text, [path, done = std::move(done)](HostResult<bool> r) {
            if (!r.ok()) return done(failed(r.error.toStdString()));
            done(saved(path));
        });
    });
}

}  // namespace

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
    return o;
}

void openProjectFile(HostServices& host, const std::string& locale, std::function<void(OpenOutcome)> done) {
    host.openDialog(projectFileDialogOptions(locale, ProjectDialogKind::Open),
                    [&host, done = std::move(done)](std::optional<QString> chosen) mutable {
                        if (!chosen || chosen->isEmpty()) return done(OpenOutcome{});
                        openProjectPath(host, *chosen, std::move(done));
                    });
}

void openProjectPath(HostServices& host, const QString& path, std::function<void(OpenOutcome)> done) {
    host.readText(path, [path, done = std::move(done)](HostResult<QString> r) {
        OpenOutcome out;
        if (!r.ok()) {
            out.error = r.error.toStdString();
        } else {
            ParseResult parsed = parseProjectFile(r.value->toStdString());
            if (parsed.ok())
                out.opened = OpenedProject{path.toStdString(), std::move(*parsed.project)};
            else
                out.error = parsed.error;
        }
        if (!out.opened) logDiagnostic(std::string(LOG_OPEN_FAILED) + " " + out.error);
        done(std::move(out));
    });
}

void writeProjectFile(HostServices& host, const std::optional<std::string>& path, const Project& project,
                      const std::string& locale, std::function<void(SaveOutcome)> done) {
    const QString text = qs(serializeProject(project));
    FileDialogOptions options = projectFileDialogOptions(locale, ProjectDialogKind::Save);
    if (!path || path->empty()) {
        options.defaultPath = qs(defaultProjectFileName(project, locale));
        return saveThroughDialog(host, options, text, std::move(done));
    }
    const QString known = qs(*path);
    options.defaultPath = known;
    host.writeText(known, text,
                   [&host, known, text, options, done = std::move(done)](HostResult<bool> r) mutable {
                       if (r.ok()) return done(saved(known));
                       logDiagnostic(std::string(LOG_DIRECT_SAVE_FAILED) + " " + r.error.toStdString(), true);
                       saveThroughDialog(host, options, text, std::move(done));
                   });
}

void writeProjectFileAs(HostServices& host, const Project& project, const std::string& locale,
                        std::function<void(SaveOutcome)> done) {
    const QString text = qs(serializeProject(project));
    FileDialogOptions options = projectFileDialogOptions(locale, ProjectDialogKind::SaveAs);
    options.defaultPath = qs(defaultProjectFileName(project, locale));
    saveThroughDialog(host, options, text, std::move(done));
}

SaveOperation saveOperation(HostServices& host) {
    return [&host](const Project& project, const std::optional<std::string>& path, const std::string& locale,
                   std::function<void(SaveOutcome)> done) {
        writeProjectFile(host, path, project, locale, std::move(done));
    };
}

SaveOperation saveAsOperation(HostServices& host) {
    return [&host](const Project& project, const std::optional<std::string>&, const std::string& locale,
                   std::function<void(SaveOutcome)> done) {
        writeProjectFileAs(host, project, locale, std::move(done));
    };
}

}  // namespace zelkora
