// File access for the command-line tool, with the operating system's reason on failure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelkora::cli {

struct ReadResult {
    std::optional<std::string> bytes;
    std::string error;  // the OS reason when bytes is empty
};

// The whole file as bytes.
ReadResult readFileBytes(const std::string& path);

// Replaces (or creates) the file with exactly these bytes, atomically: a temporary file in the same
// folder is written and flushed to disk, then renamed over the target, so a reader never sees a
// half-written file and a failure leaves the old file as it was. Returns the OS reason on failure.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace zelkora::cli
