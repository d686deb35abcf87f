#include "core/files/bounded_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace zelkora::files {

namespace {

ReadResult failed(ReadFailure failure, std::string error) {
    ReadResult r;
    r.failure = failure;
    r.error = std::move(error);
    return r;
}

ReadResult systemFailure(int err) {
    ReadResult r = failed(ReadFailure::System, std::strerror(err));
    r.systemError = err;
    return r;
}

ReadResult tooLarge(std::size_t maxBytes) {
    return failed(ReadFailure::TooLarge, "larger than " + std::to_string(maxBytes >> 20) + " MiB");
}

}  // namespace

ReadResult readRegularFile(const std::string& path, std::size_t maxBytes) {
    // Non-blocking, so a FIFO without a writer does not hang the open; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return systemFailure(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) return systemFailure(errno);
    if (!S_ISREG(st.st_mode)) return failed(ReadFailure::NotRegularFile, "not a regular file");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge(maxBytes);

    // One byte more than the file holds: the end shows as a short read, and the buffer is not
    // grown (a growth doubles what the string holds) unless the file itself grew.
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    } catch (const std::bad_alloc&) {
        return systemFailure(ENOMEM);
    }
    std::size_t filled = 0;
    for (;;) {
        // The file may grow while it is read; read on to the end, within the limit.
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) return tooLarge(maxBytes);
            try {
                bytes.resize(bytes.size() + 4096);
            } catch (const std::bad_alloc&) {
                return systemFailure(ENOMEM);
            }
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemFailure(errno);
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > maxBytes) return tooLarge(maxBytes);
    bytes.resize(filled);
    ReadResult r;
    r.bytes = std::move(bytes);
    return r;
}

}  // namespace zelkora::files
