// Any bytes on the fetch helper's standard output: the program reads them as one answer or
// refuses them, never crashes, and an answer it takes is written back to the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/update/fetch_answer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelkora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto answer = readFetchAnswer(bytes);
    if (!answer) return 0;
    if (!answer->ok && answer->error.empty()) std::abort();
    const auto again = readFetchAnswer(writeFetchAnswer(*answer));
    if (!again || again->ok != answer->ok || again->status != answer->status || again->body != answer->body ||
        again->error != answer->error || again->failure != answer->failure)
        std::abort();
    return 0;
}
