// The answer of the fetch helper (zelkora-fetch), which makes the program's HTTP requests in a
// process of its own so that the program never maps libcurl and its TLS stack. The helper writes
// it on its standard output; the program reads it back. One line of JSON, then the body's bytes
// as they came (they need not be UTF-8):
//   {"status":200,"body":1234}\n<1234 bytes>                   an answer came
//   {"error":"NETWORK_TIMEOUT","failure":"timed-out"}\n        none came, and why
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/update/update_check.hpp"

namespace zelkora {

// The most the program reads: the client's 4 MiB body cap, with room for the line before it.
inline constexpr std::size_t FETCH_ANSWER_LIMIT = (std::size_t{4} << 20) + 65536;

std::string writeFetchAnswer(const HttpFetchAnswer& answer);
// The answer, or nothing when text is not one whole answer (the helper failed or was cut off).
std::optional<HttpFetchAnswer> readFetchAnswer(std::string_view text);

}  // namespace zelkora
