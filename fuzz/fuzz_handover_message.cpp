// Any bytes from the local socket: the running copy reads them as a hand-over message or refuses
// them, never crashes, and a message it takes is exactly what the sender would write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/session/handover_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelkora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const HandoverRead read = readHandover(bytes);
    if (read.status == HandoverRead::Status::Complete) {
        const auto again = encodeHandover(read.path);
        if (!again || *again != bytes) std::abort();
    }
    if (read.status != HandoverRead::Status::Invalid && size > HANDOVER_MESSAGE_LIMIT) std::abort();
    if (read.path && (read.path->empty() || read.path->front() != '/')) std::abort();
    return 0;
}
