#include "net/http_client.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "net/curl_library.hpp"

namespace zelkora::net {

namespace {

bool isSuccess(long status) { return status >= 200 && status <= 299; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string environment(const char* lowerName, const char* upperName) {
    for (const char* name : {lowerName, upperName}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}

std::string sizeText(std::size_t bytes) {
    constexpr std::size_t MiB = std::size_t{1} << 20;
    if (bytes >= MiB && bytes % MiB == 0) return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// One request: what the callbacks learn while it runs.
struct Transfer {
    const CurlLibrary* lib = nullptr;
    CURL* curl = nullptr;
    const RequestOptions* options = nullptr;
    std::string body;
    bool tooLarge = false;
    bool statusRefused = false;   // a final status outside 2xx: the body is not read
    bool redirectTarget = false;  // the answer being read names a Location
};

// Called for every header line; at the end of a final answer's headers, a status outside 2xx
// ends the transfer before its body.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (startsWithNoCase(line, "HTTP/")) {
        t->redirectTarget = false;
    } else if (startsWithNoCase(line, "location:")) {
        t->redirectTarget = true;
    } else if (line == "\r\n" || line == "\n") {
        long status = 0;
        t->lib->easyGetinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        const bool interim = status < 200;
        const bool followed = t->redirectTarget && (status == 301 || status == 302 || status == 303 ||
                                                    status == 307 || status == 308);
        if (!interim && !followed && !isSuccess(status)) {
            t->statusRefused = true;
            return 0;
        }
    }
    return n;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->options->maxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->options->cancelled && t->options->cancelled->load() ? 1 : 0;
}

struct Outcome {
    CURLcode code = CURLE_OK;
    bool libraryMissing = false;
    long status = 0;
    std::string description;  // of a failure
    Transfer transfer;
};

Outcome perform(const std::string& url, const RequestOptions& options, bool bypassCaches) {
    Outcome out;
    Transfer& t = out.transfer;
    t.options = &options;
    std::string why;
    const CurlLibrary* lib = curlLibrary(&why);
    if (!lib) {
        out.code = CURLE_FAILED_INIT;
        out.libraryMissing = true;
        out.description = "The network library libcurl could not be loaded (" + why + ").";
        return out;
    }
    t.lib = lib;
    t.curl = lib->easyInit();
    if (!t.curl) {
        out.code = CURLE_FAILED_INIT;
        out.description = "The HTTP client could not be created.";
        return out;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    if (bypassCaches) {
        headers = lib->slistAppend(headers, "Cache-Control: no-cache");
        headers = lib->slistAppend(headers, "Pragma: no-cache");
    }
    CURL* c = t.curl;
    lib->easySetopt(c, CURLOPT_URL, url.c_str());
    lib->easySetopt(c, CURLOPT_HTTPGET, 1L);
    lib->easySetopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Signals cannot interrupt a name lookup safely in a thread; the time-out still covers it.
    lib->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(c, CURLOPT_TIMEOUT_MS, options.timeoutMs);
    lib->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(c, CURLOPT_MAXREDIRS, 10L);
    lib->easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    // A proxy's answer to CONNECT is not the server's answer.
    lib->easySetopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // libcurl reads only the lower-case http_proxy (and no HTTP_PROXY) by itself; the proxy is
    // chosen here so every variable counts in both cases. no_proxy/NO_PROXY still apply.
    const std::string proxy = proxyFromEnvironment(url);
    if (!proxy.empty()) lib->easySetopt(c, CURLOPT_PROXY, proxy.c_str());
    if (headers) lib->easySetopt(c, CURLOPT_HTTPHEADER, headers);
    lib->easySetopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    lib->easySetopt(c, CURLOPT_HEADERDATA, &t);
    lib->easySetopt(c, CURLOPT_WRITEFUNCTION, onBody);
    lib->easySetopt(c, CURLOPT_WRITEDATA, &t);
    lib->easySetopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib->easySetopt(c, CURLOPT_XFERINFODATA, &t);
    lib->easySetopt(c, CURLOPT_NOPROGRESS, 0L);

    out.code = lib->easyPerform(c);
    lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    if (out.code == CURLE_FILESIZE_EXCEEDED && isSuccess(out.status)) t.tooLarge = true;
    if (out.code == CURLE_FILESIZE_EXCEEDED && !isSuccess(out.status) && out.status >= 200)
        t.statusRefused = true;
    if (t.tooLarge) {
        out.description = "The answer is larger than " + sizeText(options.maxBodyBytes) + ".";
    } else if (out.code != CURLE_OK) {
        out.description =
            errorBuffer[0] ? std::string(errorBuffer) : std::string(lib->easyStrerror(out.code));
    }
    lib->slistFreeAll(headers);
    lib->easyCleanup(c);
    t.curl = nullptr;
    return out;
}

bool isConnectionFailure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string proxyFromEnvironment(const std::string& url) {
    std::string proxy;
    if (startsWithNoCase(url, "https://")) {
        proxy = environment("https_proxy", "HTTPS_PROXY");
    } else if (startsWithNoCase(url, "http://")) {
        proxy = environment("http_proxy", "HTTP_PROXY");
    }
    if (proxy.empty()) proxy = environment("all_proxy", "ALL_PROXY");
    return proxy;
}

HttpFetchAnswer httpGetBody(const std::string& url, const RequestOptions& options) {
    Outcome out = perform(url, options, false);
    HttpFetchAnswer answer;
    const bool tooLarge = out.transfer.tooLarge;
    if (out.libraryMissing) {
        answer.error = NETWORK_LIBRARY_MISSING;
    } else if (out.transfer.statusRefused) {
        answer.error = "HTTP_" + std::to_string(out.status);
    } else if (!tooLarge && out.code == CURLE_OPERATION_TIMEDOUT) {
        answer.error = "NETWORK_TIMEOUT";
    } else if (!tooLarge && isConnectionFailure(out.code)) {
        answer.error = "NETWORK_ERROR";
    } else if (tooLarge || out.code != CURLE_OK) {
        answer.error = out.description;
    } else {
        answer.ok = true;
        answer.status = out.status;
        answer.body = std::move(out.transfer.body);
        return answer;
    }
    answer.failure = failureOfJsonError(answer.error);
    return answer;
}

HttpJsonAnswer httpGetJson(const std::string& url, const RequestOptions& options) {
    return jsonAnswerOf(httpGetBody(url, options));
}

HttpFetchAnswer httpFetch(const std::string& url, const RequestOptions& options) {
    Outcome out = perform(url, options, true);
    HttpFetchAnswer answer;
    if (out.libraryMissing) {
        answer.error = NETWORK_LIBRARY_MISSING;
        answer.failure = UpdateFailure::LibraryMissing;
    } else if (out.transfer.statusRefused) {
        answer.ok = true;
        answer.status = out.status;
    } else if (out.code != CURLE_OK) {
        answer.error = out.description;
        answer.failure = out.transfer.tooLarge                  ? UpdateFailure::NotManifest
                         : out.code == CURLE_OPERATION_TIMEDOUT ? UpdateFailure::TimedOut
                         : isConnectionFailure(out.code)        ? UpdateFailure::NoNetwork
                                                                : UpdateFailure::ServerError;
    } else {
        answer.ok = true;
        answer.status = out.status;
        answer.body = std::move(out.transfer.body);
    }
    return answer;
}

void BlockingUpdateNetwork::getJson(const std::string& url, std::function<void(HttpJsonAnswer)> done) {
    done(httpGetJson(url, options_));
}

void BlockingUpdateNetwork::fetch(const std::string& url, std::function<void(HttpFetchAnswer)> done) {
    done(httpFetch(url, options_));
}

}  // namespace zelkora::net
