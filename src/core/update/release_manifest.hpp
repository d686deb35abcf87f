// The release manifest: what the latest release is and where each system's downloads are, and the
// pure decisions on it (is it a manifest, is it newer, which file suits this system).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/persistence/json_reader.hpp"

namespace zelkora {

struct ReleaseFile {
    std::optional<std::string> url;    // missing or not a text: the download page stands in
    std::optional<std::string> label;  // likewise
    bool recommended = false;
};

struct ReleasePlatform {
    std::optional<std::string> name;
    std::optional<std::vector<ReleaseFile>> files;  // missing or not an array: no list at all
};

struct ReleaseManifest {
    std::string version;                     // as written, e.g. "v0.2.0"
    std::optional<std::string> releasedAt;   // as written, when it is a text
    std::vector<ReleasePlatform> platforms;  // at least one
};

// An object whose `version` is a text and whose `platforms` is an array with at least one element;
// nothing else is looked at.
bool isReleaseManifest(const json::Value& value);

// The manifest in value, or nothing when isReleaseManifest does not hold. Members of other types
// than expected count as missing.
std::optional<ReleaseManifest> readReleaseManifest(const json::Value& value);

// Whether remote is a later version than current, by the first three dotted numbers (a leading
// "v" or "V" dropped, a part read from its leading digits, anything else counting as 0).
bool isNewerVersion(std::string_view remote, std::string_view current);

// The manifest's name of the system this program was built for: "Windows", "macOS" or "Linux",
// decided when it is compiled; any other system takes "Windows", the platform every manifest lists.
std::string detectPlatformName();

// The file to offer: the first platform named platformName (else the first platform), its first
// recommended file (else its first file). No file when that platform's list is empty; an error
// text when it has no list.
struct DownloadPick {
    std::optional<ReleaseFile> file;
    std::string error;
};
DownloadPick pickDownloadFile(const std::vector<ReleasePlatform>& platforms,
                              std::string_view platformName = detectPlatformName());

}  // namespace zelkora
