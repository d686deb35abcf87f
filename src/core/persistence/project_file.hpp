// The project file (*.zelkora.json): writing a project as JSON text, and reading a document of
// any model version back into the current model (version 6), with every default and legacy
// conversion.
//
// Reading never fails on the contents of a chain: a value of the wrong JSON type (a number where a
// text belongs, a text where a number belongs, a number too large for a double) is treated as if
// the key were absent and the field gets its default. A chain or a row that is not an object (but
// not null) is read as an empty object. Only the root shape, a null chain, a null row and a
// `chainRows` that is not an array reject the document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/records.hpp"
#include "core/persistence/json_reader.hpp"

namespace zelkora {

inline constexpr std::string_view PROJECT_FILE_EXTENSION = ".zelkora.json";
// The message for a document whose root is not an object with a `chains` array (always Chinese).
inline constexpr std::string_view INVALID_PROJECT_FILE_MESSAGE = "无效的项目文件格式";
// The project name read when the document has none (always Chinese).
inline constexpr std::string_view DEFAULT_FILE_PROJECT_NAME = "未命名项目";

// ---- writing -----------------------------------------------------------------------------------

// The file text: version 6, updatedAt the moment of writing, two-space indentation, no final line
// break. The project in memory is not changed.
std::string serializeProject(const Project& project);
// The same with a given updatedAt text (for reproducible output).
std::string serializeProject(const Project& project, std::string_view updatedAt);

// Building blocks, for the remembered state and anything that caches chain texts.
// indent < 0 writes compactly (no white space at all); otherwise that many spaces a level.
// level is the nesting level the chain object starts at (its closing brace is indented to it).
std::string serializeChainJson(const ToleranceChain& chain, int indent = -1, int level = 0);
void appendChainJson(std::string& out, const ToleranceChain& chain, int indent = -1, int level = 0);

// ---- reading -----------------------------------------------------------------------------------

// The most a project file may hold; a larger document is refused before it is built, so a small
// file of many empty chains cannot take gigabytes of memory. The rows: far above any real chain (a
// paste takes at most 100,000), and low enough that reading such a file and making its report stay
// within about 300 MB (a row record with its analysis is about 1 KB).
inline constexpr std::size_t MAX_FILE_CHAINS = 100000;
inline constexpr std::size_t MAX_FILE_ROWS = 250000;

// Why a project file could not be read, for a message in the interface's language.
enum class ProjectFileProblem {
    None,
    NotUtf8,        // bytes that are not UTF-8
    NotJson,        // a JSON syntax error at line, column
    TooDeep,        // nested deeper than json::MAX_DEPTH
    TooLarge,       // more text than the reader takes
    NotProject,     // no chains list, a null chain or row, rows that are not a list
    TooManyChains,  // more than MAX_FILE_CHAINS
    TooManyRows,    // more than MAX_FILE_ROWS in all chains together
};

struct ParseResult {
    std::optional<Project> project;
    std::string error;  // set when project is empty
    ProjectFileProblem problem = ProjectFileProblem::None;
    std::size_t line = 0;  // NotJson, NotUtf8: where (1-based; the column in bytes)
    std::size_t column = 0;
    bool ok() const { return project.has_value(); }
};

// Reads a project file's text (UTF-8; a leading byte order mark is skipped). Fails with the JSON reader's
// message for text that is not JSON (including invalid UTF-8 and nesting deeper than json::MAX_DEPTH), with
// INVALID_PROJECT_FILE_MESSAGE for a wrong root, a null chain, a null row or a `chainRows` that is not an
// array, and with a short message for more chains or rows than the limits; `problem` tells which.
ParseResult parseProjectFile(std::string_view text);

// The same from an already parsed root value (the remembered state keeps a project inside a
// larger document).
ParseResult projectFromJson(const json::Value& root);

// The file name first proposed for a project: its name as it stands (or the locale's
// unnamed-project text when empty) followed by PROJECT_FILE_EXTENSION.
std::string defaultProjectFileName(const Project& project, std::string_view locale);

}  // namespace zelkora
