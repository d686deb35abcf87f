// zelkora-fetch [--no-cache] [--timeout-ms MS] URL: one HTTP GET made for the desktop program, which
// runs its requests here so that it never maps libcurl and its TLS stack itself. Prints the answer
// (core/update/fetch_answer.hpp) on standard output and ends with 0; a wrong command line ends with
// CLI11's usage status.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "core/update/fetch_answer.hpp"
#include "net/http_client.hpp"

int main(int argc, char** argv) {
    using namespace zelkora;
    CLI::App app{"One HTTP GET for the zelkora program; its answer goes to standard output.",
                 "zelkora-fetch"};
    bool noCache = false;
    long timeoutMs = net::DEFAULT_TIMEOUT_MS;
    std::string url;
    app.add_flag("--no-cache", noCache, "Ask every cache on the way to pass the request through");
    app.add_option("--timeout-ms", timeoutMs, "Time for the whole request")->check(CLI::Range(1L, 600'000L));
    app.add_option("url", url, "An http or https address")->required();
    CLI11_PARSE(app, argc, argv);

    net::RequestOptions options;
    options.timeoutMs = timeoutMs;
    HttpFetchAnswer answer = noCache ? net::httpFetch(url, options) : net::httpGetBody(url, options);
    if (!answer.ok && answer.error.empty()) answer.error = "The request failed.";
    const std::string text = writeFetchAnswer(answer);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
