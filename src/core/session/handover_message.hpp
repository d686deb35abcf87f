// The message a second start of the program sends to the copy that already runs: "come to the
// front, and open this file" (the file is optional). It arrives over a local socket, so it is
// outside input: bounded, one absolute path of valid UTF-8 without NUL, nothing after it.
//
// Layout: the line "ZELKORA-HANDOVER/1\n", the path's length in bytes as four bytes (big-endian),
// the path's bytes. A length of 0 means no file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelkora {

inline constexpr std::string_view HANDOVER_MAGIC = "ZELKORA-HANDOVER/1\n";
inline constexpr std::size_t HANDOVER_PATH_LIMIT = 4096;  // PATH_MAX on Linux, with its NUL
inline constexpr std::size_t HANDOVER_MESSAGE_LIMIT = HANDOVER_MAGIC.size() + 4 + HANDOVER_PATH_LIMIT;
// The running copy's one-byte answer once it has taken the message, and the later start's one-byte
// reply to it: only then does the running copy act, so that a message whose sender gave up
// waiting (and opened the file itself) is dropped.
inline constexpr char HANDOVER_ACCEPTED = 'K';
inline constexpr char HANDOVER_CONFIRMED = 'G';

// The message for a path (nothing: no file). Nothing when the path could not be read back.
std::optional<std::string> encodeHandover(const std::optional<std::string>& path);

struct HandoverRead {
    enum class Status { Incomplete, Complete, Invalid };
    Status status = Status::Incomplete;
    std::optional<std::string> path;  // with Complete
    std::string error;                // with Invalid
};

// Reads the bytes received so far. Incomplete while they are a proper start of a message.
HandoverRead readHandover(std::string_view bytes);

}  // namespace zelkora
