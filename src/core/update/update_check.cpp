#include "core/update/update_check.hpp"

#include <exception>
#include <utility>

#include "core/model/clock.hpp"
#include "core/persistence/json_writer.hpp"
#include "core/persistence/key_value_store.hpp"
#include "core/update/release_manifest.hpp"

namespace zelkora {

namespace {

constexpr const char* UNEXPECTED = "Update check failed unexpectedly.";
constexpr const char* API_INVALID = "Release API returned an invalid manifest.";
constexpr const char* MANIFEST_INVALID = "Release manifest has an invalid shape.";

bool isSuccess(long status) { return status >= 200 && status <= 299; }

std::optional<std::string> text(const json::Value& object, std::string_view key) {
    auto v = object.find(key);
    if (!v || !v->isString()) return std::nullopt;
    return std::string(v->string());
}

void appendResult(std::string& out, const UpdateCheckResult& r) {
    // Failure texts may quote bytes from outside; the writer turns a bad byte into U+FFFD.
    json::ObjectWriter o(out);
    o.text("status", statusText(r.status));
    if (r.status == UpdateCheckResult::Status::Error) {
        o.text("message", r.message);
    } else {
        o.text("currentVersion", r.currentVersion);
        o.text("remoteVersion", r.remoteVersion);
        if (r.status == UpdateCheckResult::Status::UpdateAvailable) {
            if (r.releasedAt) o.text("releasedAt", *r.releasedAt);
            o.text("downloadUrl", r.downloadUrl);
            o.text("downloadLabel", r.downloadLabel);
        }
    }
    o.close();
}

// One check in flight: what it needs until its result is known. Shared by the network's callbacks,
// so it lives as long as the last of them.
struct Check : std::enable_shared_from_this<Check> {
    UpdateCheckContext context;
    std::function<void(UpdateCheckResult)> done;

    std::int64_t now() const { return context.nowMs ? context.nowMs() : wallClockMs(); }

    void fail(std::string message, UpdateFailure failure) {
        done(UpdateCheckResult::error(message.empty() ? UNEXPECTED : std::move(message), failure));
    }

    // Steps 3 to 5: pick, compare, cache.
    void finish(const json::Value& manifestValue) {
        try {
            auto manifest = readReleaseManifest(manifestValue);
            if (!manifest) return fail(MANIFEST_INVALID, UpdateFailure::NotManifest);
            const std::string platform =
                context.platformName.empty() ? detectPlatformName() : context.platformName;
            const DownloadPick pick = pickDownloadFile(manifest->platforms, platform);
            if (!pick.error.empty()) return fail(pick.error, UpdateFailure::NotManifest);
            UpdateCheckResult r;
            r.currentVersion = context.currentVersion;
            r.remoteVersion = manifest->version;
            if (isNewerVersion(manifest->version, context.currentVersion)) {
                r.status = UpdateCheckResult::Status::UpdateAvailable;
                r.releasedAt = manifest->releasedAt;
                const std::string& page = context.product.downloadPageUrl;
                r.downloadUrl = pick.file && pick.file->url ? *pick.file->url : page;
                r.downloadLabel = pick.file && pick.file->label ? *pick.file->label : page;
            } else {
                r.status = UpdateCheckResult::Status::UpToDate;
            }
            if (context.cache) writeCachedResult(*context.cache, now(), r);
            done(std::move(r));
        } catch (const std::exception&) {
            fail(UNEXPECTED, UpdateFailure::Unexpected);
        }
    }

    void start() {
        auto self = shared_from_this();
        context.network->getJson(context.product.releaseManifestUrl, [self](const HttpJsonAnswer& first) {
            if (first.ok()) {
                if (isReleaseManifest(first.value->root())) return self->finish(first.value->root());
                return self->fetchPlain();
            }
            // Without the library no address can answer.
            if (first.error == NETWORK_LIBRARY_MISSING)
                return self->fail(NETWORK_LIBRARY_MISSING, UpdateFailure::LibraryMissing);
            self->context.network->getJson(
                self->context.product.releaseApiUrl, [self](const HttpJsonAnswer& api) {
                    // The host's error is a bare code, not a message for a person.
                    if (!api.ok()) return self->fail(UNEXPECTED, failureOfJsonError(api.error));
                    if (!isReleaseManifest(api.value->root()))
                        return self->fail(API_INVALID, UpdateFailure::NotManifest);
                    self->finish(api.value->root());
                });
        });
    }

    // The plain HTTP steps: the manifest address, and the API when that answers with an error status.
    void fetchPlain() {
        auto self = shared_from_this();
        context.network->fetch(context.product.releaseManifestUrl, [self](const HttpFetchAnswer& first) {
            if (!first.ok) return self->fail(first.error, first.failure);
            if (isSuccess(first.status)) return self->finishBody(first.body, MANIFEST_INVALID);
            const long firstStatus = first.status;
            self->context.network->fetch(
                self->context.product.releaseApiUrl, [self, firstStatus](const HttpFetchAnswer& api) {
                    if (!api.ok) return self->fail(api.error, api.failure);
                    if (!isSuccess(api.status))
                        return self->fail(
                            "Release manifest unavailable (" + std::to_string(firstStatus) + ").",
                            UpdateFailure::ServerError);
                    self->finishBody(api.body, API_INVALID);
                });
        });
    }

    void finishBody(std::string_view body, const char* invalidShape) {
        const HttpJsonAnswer parsed = parseJsonBody(body);
        if (!parsed.ok()) return fail(parsed.error, UpdateFailure::NotManifest);
        if (!isReleaseManifest(parsed.value->root())) return fail(invalidShape, UpdateFailure::NotManifest);
        finish(parsed.value->root());
    }
};

}  // namespace

UpdateCheckResult UpdateCheckResult::error(std::string message, UpdateFailure failure) {
    UpdateCheckResult r;
    r.status = Status::Error;
    r.failure = failure;
    r.message = std::move(message);
    return r;
}

UpdateFailure failureOfJsonError(std::string_view error) {
    if (error == "NETWORK_TIMEOUT") return UpdateFailure::TimedOut;
    if (error == "NETWORK_ERROR") return UpdateFailure::NoNetwork;
    if (error.substr(0, 5) == "HTTP_") return UpdateFailure::ServerError;
    if (error == NETWORK_LIBRARY_MISSING) return UpdateFailure::LibraryMissing;
    // parseJsonBody's and the client's words for a body that cannot be a manifest.
    if (error.substr(0, 23) == "The answer is not valid" ||
        error.substr(0, 25) == "The answer is larger than")
        return UpdateFailure::NotManifest;
    return UpdateFailure::Unexpected;
}

const char* updateFailureKey(UpdateFailure failure) {
    switch (failure) {
        case UpdateFailure::NoNetwork:
            return "update.failed.noNetwork";
        case UpdateFailure::TimedOut:
            return "update.failed.timedOut";
        case UpdateFailure::ServerError:
            return "update.failed.serverError";
        case UpdateFailure::NotManifest:
            return "update.failed.notManifest";
        case UpdateFailure::LibraryMissing:
            return "update.networkLibraryMissing";
        case UpdateFailure::Unexpected:
            break;
    }
    return "update.checkFailed";
}

const char* statusText(UpdateCheckResult::Status status) {
    switch (status) {
        case UpdateCheckResult::Status::UpdateAvailable:
            return "update-available";
        case UpdateCheckResult::Status::UpToDate:
            return "up-to-date";
        case UpdateCheckResult::Status::Error:
            break;
    }
    return "error";
}

std::string toJson(const UpdateCheckResult& result) {
    std::string out;
    appendResult(out, result);
    return out;
}

std::optional<UpdateCheckResult> cachedResultFrom(const json::Value& value) {
    if (!value.isObject()) return std::nullopt;
    auto status = text(value, "status");
    auto current = text(value, "currentVersion");
    auto remote = text(value, "remoteVersion");
    if (!status || !current || !remote) return std::nullopt;
    UpdateCheckResult r;
    r.currentVersion = *current;
    r.remoteVersion = *remote;
    if (*status == "up-to-date") {
        r.status = UpdateCheckResult::Status::UpToDate;
        return r;
    }
    if (*status != "update-available") return std::nullopt;
    auto url = text(value, "downloadUrl");
    auto label = text(value, "downloadLabel");
    if (!url || !label) return std::nullopt;
    r.status = UpdateCheckResult::Status::UpdateAvailable;
    r.releasedAt = text(value, "releasedAt");
    r.downloadUrl = *url;
    r.downloadLabel = *label;
    return r;
}

HttpJsonAnswer parseJsonBody(std::string_view body) {
    json::ParseResult parsed = json::parse(body);
    HttpJsonAnswer answer;
    if (!parsed.document) {
        answer.error = "The answer is not valid JSON (" + parsed.error + ").";
        return answer;
    }
    answer.value = std::make_shared<const json::Document>(std::move(*parsed.document));
    return answer;
}

HttpJsonAnswer jsonAnswerOf(const HttpFetchAnswer& fetched) {
    if (fetched.ok) return parseJsonBody(fetched.body);
    HttpJsonAnswer answer;
    answer.error = fetched.error;
    return answer;
}

std::optional<UpdateCheckResult> freshCachedResult(KeyValueStore& cache, std::int64_t nowMs) {
    const std::optional<std::string> stored = cache.get(UPDATE_CACHE_KEY);
    if (!stored) return std::nullopt;
    const json::ParseResult parsed = json::parse(*stored);
    if (!parsed.document) return std::nullopt;
    const json::Value root = parsed.document->root();
    if (!root.isObject()) return std::nullopt;
    // An entry without a time of its own would never expire: it counts as absent.
    auto checkedAt = root.find("checkedAt");
    if (!checkedAt || !checkedAt->isNumber()) return std::nullopt;
    const double age = static_cast<double>(nowMs) - checkedAt->number();
    if (!(age <= static_cast<double>(UPDATE_CACHE_LIFETIME))) return std::nullopt;
    auto result = root.find("result");
    if (!result) return std::nullopt;
    return cachedResultFrom(*result);
}

void writeCachedResult(KeyValueStore& cache, std::int64_t nowMs, const UpdateCheckResult& result) {
    std::string entry;
    json::ObjectWriter o(entry);
    o.member("checkedAt").append(std::to_string(nowMs));
    appendResult(o.member("result"), result);
    o.close();
    cache.set(UPDATE_CACHE_KEY, entry);  // a failed write only costs a later network check
}

void runUpdateCheck(const UpdateCheckContext& context, bool force,
                    std::function<void(UpdateCheckResult)> done) {
    auto check = std::make_shared<Check>();
    check->context = context;
    check->done = std::move(done);
    if (!force && context.cache) {
        if (auto cached = freshCachedResult(*context.cache, check->now()))
            return check->done(std::move(*cached));
    }
    if (!context.network) return check->fail(UNEXPECTED, UpdateFailure::Unexpected);
    check->start();
}

}  // namespace zelkora
