// The program's HTTP client on libcurl: a fresh connection per call, a total time-out, TLS checked
// against the system's certificates, the proxy variables honoured in both cases, and a cap on the
// body so a wrong or hostile server cannot fill memory. Calls block; run them off the interface
// thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "core/update/update_check.hpp"

namespace zelkora::net {

inline constexpr long DEFAULT_TIMEOUT_MS = 30'000;
// Far above any manifest; bigger answers are refused before they fill memory.
inline constexpr std::size_t MAX_BODY_BYTES = std::size_t{4} << 20;

struct RequestOptions {
    long timeoutMs = DEFAULT_TIMEOUT_MS;  // the whole request, connection included
    std::size_t maxBodyBytes = MAX_BODY_BYTES;
    // When set and true, the request ends as soon as it can (its owner has gone).
    std::shared_ptr<const std::atomic<bool>> cancelled;
};

// GET without a body or headers of our own; a 2xx body parsed as JSON. Errors: "NETWORK_TIMEOUT",
// "NETWORK_ERROR" (no connection), "HTTP_" and the status (the body is not read), or a description.
HttpJsonAnswer httpGetJson(const std::string& url, const RequestOptions& options = {});

// The same GET, its body not yet read: ok with the 2xx status and body, or httpGetJson's error.
HttpFetchAnswer httpGetBody(const std::string& url, const RequestOptions& options = {});

// GET that asks every cache on the way to pass it through; the status, and the body of a 2xx answer.
// A failure to get an answer gives a description of it.
HttpFetchAnswer httpFetch(const std::string& url, const RequestOptions& options = {});

// The proxy that a request to url goes through by the environment ("http_proxy"/"HTTP_PROXY" for
// http, "https_proxy"/"HTTPS_PROXY" for https, then "all_proxy"/"ALL_PROXY"); empty for none.
std::string proxyFromEnvironment(const std::string& url);

// The update check's network, blocking: each call answers before it returns.
class BlockingUpdateNetwork : public UpdateNetwork {
public:
    explicit BlockingUpdateNetwork(RequestOptions options = {}) : options_(std::move(options)) {}
    void getJson(const std::string& url, std::function<void(HttpJsonAnswer)> done) override;
    void fetch(const std::string& url, std::function<void(HttpFetchAnswer)> done) override;

private:
    RequestOptions options_;
};

}  // namespace zelkora::net
