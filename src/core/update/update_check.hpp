// The update check: asks the release manifest (through the network the caller gives), compares
// its version with ours and picks the download, with a one-hour cache in the key/value store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/persistence/json_reader.hpp"
#include "core/update/product_info.hpp"

namespace zelkora {

class KeyValueStore;

inline constexpr const char* UPDATE_CACHE_KEY = "zelkora-update-check-cache";
inline constexpr std::int64_t UPDATE_CACHE_LIFETIME = 3'600'000;  // ms

// Why a check failed, so that the interface can say it in its own language.
enum class UpdateFailure {
    Unexpected,      // anything else
    NoNetwork,       // no connection: name not resolved, refused, TLS failed
    TimedOut,        // no whole answer within the time-out
    ServerError,     // an answer with an error status, or one cut off
    NotManifest,     // an answer that is not a release manifest
    LibraryMissing,  // the network library could not be loaded
};

struct UpdateCheckResult {
    enum class Status { UpdateAvailable, UpToDate, Error };
    Status status = Status::Error;
    UpdateFailure failure = UpdateFailure::Unexpected;  // with Error
    std::string currentVersion;
    std::string remoteVersion;              // as the manifest writes it
    std::optional<std::string> releasedAt;  // as written; missing when the manifest has no text
    std::string downloadUrl;
    std::string downloadLabel;
    std::string message;  // with Error

    static UpdateCheckResult error(std::string message, UpdateFailure failure = UpdateFailure::Unexpected);
};

// "update-available", "up-to-date" or "error".
const char* statusText(UpdateCheckResult::Status status);
// The catalogue key of a failure's message: one per cause.
const char* updateFailureKey(UpdateFailure failure);
// The result as a JSON object with the members of its status, in a fixed order.
std::string toJson(const UpdateCheckResult& result);
// A result written by toJson whose status is "update-available" or "up-to-date" with all its
// members; nothing for anything else.
std::optional<UpdateCheckResult> cachedResultFrom(const json::Value& value);

// The network's error when its library (libcurl, loaded on first use) is not installed; a result
// carries it as its message, and the catalogue words it ("update.networkLibraryMissing").
inline constexpr const char* NETWORK_LIBRARY_MISSING = "NETWORK_LIBRARY_MISSING";

// The answer of an HTTP GET whose body is read as JSON: the value, or an error text
// ("NETWORK_TIMEOUT", "NETWORK_ERROR", "HTTP_404", NETWORK_LIBRARY_MISSING, or a description).
struct HttpJsonAnswer {
    std::shared_ptr<const json::Document> value;
    std::string error;
    bool ok() const { return value != nullptr; }
};

// The answer of a plain HTTP GET: the status and, for 2xx, the body; or a network failure's text.
struct HttpFetchAnswer {
    bool ok = false;  // an answer came
    long status = 0;
    std::string body;
    std::string error;
    UpdateFailure failure = UpdateFailure::Unexpected;  // when no answer came
};

// The cause behind an HttpJsonAnswer's error text.
UpdateFailure failureOfJsonError(std::string_view error);

// The network as the update check uses it. Either call may answer at once or later; each calls
// done exactly once.
class UpdateNetwork {
public:
    virtual ~UpdateNetwork() = default;
    // The host's JSON command: GET without extra headers.
    virtual void getJson(const std::string& url, std::function<void(HttpJsonAnswer)> done) = 0;
    // A GET that no HTTP cache answers.
    virtual void fetch(const std::string& url, std::function<void(HttpFetchAnswer)> done) = 0;
};

// Reads the JSON text of an answer body; on failure the error names what is wrong.
HttpJsonAnswer parseJsonBody(std::string_view body);
// The JSON answer of a GET: its body read as JSON, or the network failure's text.
HttpJsonAnswer jsonAnswerOf(const HttpFetchAnswer& fetched);

struct UpdateCheckContext {
    std::shared_ptr<UpdateNetwork> network;
    std::shared_ptr<KeyValueStore> cache;  // may be null: nothing is cached
    std::function<std::int64_t()> nowMs;   // ms since 1970 UTC; the system clock when empty
    ProductInfo product;
    std::string currentVersion = CURRENT_VERSION;
    std::string platformName;  // detectPlatformName() when empty
};

// The fresh cached result, if any: an entry at most UPDATE_CACHE_LIFETIME old (or dated in the
// future) with a readable result.
std::optional<UpdateCheckResult> freshCachedResult(KeyValueStore& cache, std::int64_t nowMs);
void writeCachedResult(KeyValueStore& cache, std::int64_t nowMs, const UpdateCheckResult& result);

// The check; done is called exactly once with its result, which has status Error for every
// failure. Without force a fresh cached result is returned without asking the network.
void runUpdateCheck(const UpdateCheckContext& context, bool force,
                    std::function<void(UpdateCheckResult)> done);

}  // namespace zelkora
