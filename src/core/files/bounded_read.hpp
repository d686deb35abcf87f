// Reading a user's file whole, safely: only a regular file is read (a FIFO, a device or a folder
// is refused without waiting on it), and never more than a fixed size, so /dev/zero or a huge file
// cannot exhaust memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zelkora::files {

// The largest file read: far above any real project (the large test project is a few MB).
inline constexpr std::size_t MAX_INPUT_BYTES = std::size_t{256} << 20;

enum class ReadFailure {
    None,
    NotRegularFile,  // a folder, device, FIFO or socket
    TooLarge,        // over the size limit
    System,          // the system refused: error holds its reason
};

struct ReadResult {
    std::optional<std::string> bytes;
    ReadFailure failure = ReadFailure::None;
    std::string error;    // a readable reason when bytes is empty, for the log
    int systemError = 0;  // with System: the errno the system gave
};

ReadResult readRegularFile(const std::string& path, std::size_t maxBytes = MAX_INPUT_BYTES);

}  // namespace zelkora::files
