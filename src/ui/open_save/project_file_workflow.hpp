// Opening and saving project files through the host: the dialogs with their titles and filter, the
// direct write to a known path with the fall-back to the save dialog, and the log lines.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/model/records.hpp"
#include "core/store/app_store.hpp"
#include "ui/host_services.hpp"

namespace zelkora {

enum class ProjectDialogKind { Open, Save, SaveAs };

FileDialogOptions projectFileDialogOptions(const std::string& locale, ProjectDialogKind kind);

// Log prefixes of the workflow. The diagnostic log is for developers, so it is English whatever
// the interface language.
inline constexpr const char* LOG_OPEN_FAILED = "Opening the project failed:";
inline constexpr const char* LOG_DIRECT_SAVE_FAILED =
    "Saving to the known path failed, asking for a file instead:";
inline constexpr const char* LOG_SAVE_FAILED = "Saving the project failed:";

// Writes one line to the diagnostic log (standard error through Qt's message handler).
void logDiagnostic(const std::string& line, bool warning = false);

struct OpenedProject {
    std::string path;
    Project project;
};

// Why an open failed.
enum class OpenFailure {
    None,
    Unreadable,  // the system's error number is in `systemError`, its text in `error`
    NotAllowed,
    NotRegularFile,
    TooLarge,
    NotUtf8,
    NotJson,  // at line, column
    TooDeep,
    NotProject,
    TooManyChains,
    TooManyRows,
    NoChains,  // a valid project whose chains list is empty: there is nothing to open
    OutOfMemory,
};

// Nothing when the dialog is cancelled (failure None, error empty) or when reading or parsing
// fails (failure says why; error holds the reader's or the file system's message, already logged).
struct OpenOutcome {
    std::optional<OpenedProject> opened;
    std::string error;
    OpenFailure failure = OpenFailure::None;
    std::string path;  // the chosen file
    std::size_t line = 0;
    std::size_t column = 0;
    int systemError = 0;
};

// Why a write failed, in the locale's language: a cause the catalogue words (a full disk, no
// permission, a link refused), else the system's error number.
std::string saveFailureReason(const std::string& locale, const HostResult<bool>& r);
// The message for a failed save: what failed and what to do, then the reason.
std::string saveFailureMessage(const std::string& locale, const SaveOutcome& outcome);

// One message for a failed open in the locale's language, naming the file and the reason.
std::string openFailureMessage(const std::string& locale, const OpenOutcome& outcome);

// The folder of a project file, where the dialogs start (empty when there is no file).
QString projectFolderOf(const std::optional<std::string>& path);

// The open dialog starts in the folder of currentPath (the project's file) when there is one.
void openProjectFile(HostServices& host, const std::string& locale, std::function<void(OpenOutcome)> done,
                     const std::optional<std::string>& currentPath = std::nullopt);
// The same for a path known without the dialog (given at start, or handed over by a second start).
void openProjectPath(HostServices& host, const QString& path, std::function<void(OpenOutcome)> done);
void writeProjectFile(HostServices& host, const std::optional<std::string>& path, const Project& project,
                      const std::string& locale, std::function<void(SaveOutcome)> done);
// Proposes the default file name in the folder of currentPath when there is one.
void writeProjectFileAs(HostServices& host, const Project& project, const std::string& locale,
                        std::function<void(SaveOutcome)> done,
                        const std::optional<std::string>& currentPath = std::nullopt);

// The two as the store's save operations. The host must outlive every save started with them.
SaveOperation saveOperation(HostServices& host);
SaveOperation saveAsOperation(HostServices& host);

}  // namespace zelkora
