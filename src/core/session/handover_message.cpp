/*
 * Builds and reads the hand-over message: the magic line, a four-byte big-endian length, then the
 * path bytes. readHandover is given everything received so far. It stays Incomplete while the
 * bytes are a proper start of a message and reports Invalid at the first byte that rules one out.
 * It is Complete only when the length and the path match exactly. encodeHandover and readHandover
 * check the path with the same pathProblem, so the encoder only produces messages the reader
 * accepts.
 */
#include "core/session/handover_message.hpp"

#include <cstdint>

namespace zelkora {

namespace {

// Whether the bytes are UTF-8 as the standard has it: shortest forms only, no surrogates, at most U+10FFFF.
bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    // A byte counts as a continuation only when it lies inside the string and has the form
    // 10xxxxxx.
    auto cont = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Lead bytes 0xC0 and 0xC1 fall to the final else, since they could only start
            // overlong two-byte forms.
            if (!cont(i + 1)) return false;
            i += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (!cont(i + 1) || !cont(i + 2)) return false;
            if (c == 0xE0 && p[i + 1] < 0xA0) return false;   // overlong
            if (c == 0xED && p[i + 1] >= 0xA0) return false;  // surrogate
            i += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
            if (c == 0xF0 && p[i + 1] < 0x90) return false;   // overlong
            if (c == 0xF4 && p[i + 1] >= 0x90) return false;  // beyond U+10FFFF
            i += 4;
        } else {
            // This refuses a continuation byte (0x80–0xBF) standing alone, 0xC0/0xC1, and
            // 0xF5–0xFF.
            return false;
        }
    }
    return true;
}

std::string pathProblem(std::string_view path) {
    if (path.size() > HANDOVER_PATH_LIMIT) return "the path is too long";
    // Callers pass only non-empty paths, because front() needs at least one byte.
    if (path.front() != '/') return "the path is not absolute";
    if (path.find('\0') != std::string_view::npos) return "the path holds a NUL byte";
    if (!isValidUtf8(path)) return "the path is not UTF-8";
    return {};
}

}  // namespace

std::optional<std::string> encodeHandover(const std::optional<std::string>& path) {
    // A present path that is empty or faulty yields nothing; an absent path encodes as length 0.
    if (path && (path->empty() || !pathProblem(*path).empty())) return std::nullopt;
    const std::size_t size = path ? path->size() : 0;
    std::string out(HANDOVER_MAGIC);
    // Shifts 24, 16, 8, 0 write the length big-endian: 300 becomes 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xFF));
    if (path) out.append(*path);
    return out;
}

HandoverRead readHandover(std::string_view bytes) {
    using Status = HandoverRead::Status;
    HandoverRead out;
    auto invalid = [&](std::string error) {
        out.status = Status::Invalid;
        out.error = std::move(error);
        return out;
    };
    const std::size_t head = std::min(bytes.size(), HANDOVER_MAGIC.size());
    // Only the part of the magic that has arrived is compared, so "ZELK" stays Incomplete while
    // "ZELX" is Invalid at once.
    if (bytes.substr(0, head) != HANDOVER_MAGIC.substr(0, head)) return invalid("not a hand-over message");
    if (bytes.size() < HANDOVER_MAGIC.size() + 4) return out;
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < 4; ++i)
        size = (size << 8) | static_cast<unsigned char>(bytes[HANDOVER_MAGIC.size() + i]);
    // The length is checked before the path arrives, so an oversized claim is refused without
    // waiting for its bytes.
    if (size > HANDOVER_PATH_LIMIT) return invalid("the path is too long");
    const std::string_view rest = bytes.substr(HANDOVER_MAGIC.size() + 4);
    if (rest.size() < size) return out;
    if (rest.size() > size) return invalid("bytes after the path");
    // A length of 0 leaves path empty, which means no file.
    if (size > 0) {
        if (std::string problem = pathProblem(rest); !problem.empty()) return invalid(std::move(problem));
        out.path = std::string(rest);
    }
    out.status = Status::Complete;
    return out;
}

}  // namespace zelkora
