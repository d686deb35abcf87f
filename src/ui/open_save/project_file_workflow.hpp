// Opening and saving project files through the host: the dialogs with their titles and filter, the
// direct write to a known path with the fall-back to the save dialog, and the log lines.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/model/records.hpp"
#include "core/store/app_store.hpp"
#include "host/host_services.hpp"

namespace zelkora {

enum class ProjectDialogKind { Open, Save, SaveAs };

FileDialogOptions projectFileDialogOptions(const std::string& locale, ProjectDialogKind kind);

// Log prefixes of the workflow (fixed texts of the diagnostic log).
inline constexpr const char* LOG_OPEN_FAILED = "打开项目失败:";
inline constexpr const char* LOG_DIRECT_SAVE_FAILED = "直接保存失败，改用另存为对话框:";
inline constexpr const char* LOG_SAVE_FAILED = "保存项目失败:";

// Writes one line to the diagnostic log (standard error through Qt's message handler).
void logDiagnostic(const std::string& line, bool warning = false);

struct OpenedProject {
    std::string path;
    Project project;
};

// Nothing when the dialog is cancelled (error empty) or when reading or parsing fails (error holds
// the reader's or the file system's message, already logged).
struct OpenOutcome {
    std::optional<OpenedProject> opened;
    std::string error;
};

void openProjectFile(HostServices& host, const std::string& locale, std::function<void(OpenOutcome)> done);
// The same for a path known without the dialog (given at start, or handed over by a second start).
void openProjectPath(HostServices& host, const QString& path, std::function<void(OpenOutcome)> done);
void writeProjectFile(HostServices& host, const std::optional<std::string>& path, const Project& project,
                      const std::string& locale, std::function<void(SaveOutcome)> done);
void writeProjectFileAs(HostServices& host, const Project& project, const std::string& locale,
                        std::function<void(SaveOutcome)> done);

// The two as the store's save operations. The host must outlive every save started with them.
SaveOperation saveOperation(HostServices& host);
SaveOperation saveAsOperation(HostServices& host);

}  // namespace zelkora
