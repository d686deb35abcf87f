#include "core/update/release_manifest.hpp"

#include <algorithm>
#include <cctype>

namespace zelkora {

namespace {

std::optional<std::string> textMember(const json::Value& object, std::string_view key) {
    if (!object.isObject()) return std::nullopt;
    auto v = object.find(key);
    if (!v || !v->isString()) return std::nullopt;
    return std::string(v->string());
}

// One part of a version as an exact integer: its sign and its digits without leading zeros, so
// parts of any length compare correctly.
struct VersionNumber {
    bool negative = false;
    std::string digits;  // empty for 0
};

VersionNumber readPart(std::string_view part) {
    std::size_t i = 0;
    while (i < part.size() && (part[i] == ' ' || (part[i] >= '\t' && part[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '-' || part[i] == '+')) negative = part[i++] == '-';
    const std::size_t start = i;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9') ++i;
    std::string_view digits = part.substr(start, i - start);
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    VersionNumber n;
    n.digits = std::string(digits);
    n.negative = negative && !n.digits.empty();  // -0 is 0
    return n;
}

// <0, 0 or >0 as a is smaller than, equal to or larger than b.
int compare(const VersionNumber& a, const VersionNumber& b) {
    if (a.negative != b.negative) return a.negative ? -1 : 1;
    int magnitude = 0;
    if (a.digits.size() != b.digits.size()) {
        magnitude = a.digits.size() < b.digits.size() ? -1 : 1;
    } else {
        const int c = a.digits.compare(b.digits);
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.negative ? -magnitude : magnitude;
}

std::vector<VersionNumber> versionNumbers(std::string_view version) {
    if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) version.remove_prefix(1);
    std::vector<VersionNumber> parts;
    for (;;) {
        const std::size_t dot = version.find('.');
        parts.push_back(readPart(version.substr(0, dot)));
        if (dot == std::string_view::npos || parts.size() == 3) break;
        version.remove_prefix(dot + 1);
    }
    parts.resize(3);
    return parts;
}

}  // namespace

bool isReleaseManifest(const json::Value& value) {
    if (!value.isObject()) return false;
    auto version = value.find("version");
    auto platforms = value.find("platforms");
    return version && version->isString() && platforms && platforms->isArray() && platforms->size() > 0;
}

std::optional<ReleaseManifest> readReleaseManifest(const json::Value& value) {
    if (!isReleaseManifest(value)) return std::nullopt;
    ReleaseManifest m;
    m.version = std::string(value.find("version")->string());
    m.releasedAt = textMember(value, "releasedAt");
    const json::Value platforms = *value.find("platforms");
    for (std::size_t i = 0; i < platforms.size(); ++i) {
        const json::Value p = platforms.at(i);
        ReleasePlatform platform;
        platform.name = textMember(p, "name");
        auto files = p.isObject() ? p.find("files") : std::nullopt;
        if (files && files->isArray()) {
            platform.files.emplace();
            for (std::size_t j = 0; j < files->size(); ++j) {
                const json::Value f = files->at(j);
                ReleaseFile file;
                file.url = textMember(f, "url");
                file.label = textMember(f, "label");
                if (f.isObject()) {
                    auto r = f.find("recommended");
                    file.recommended = r && r->type() == json::Type::True;
                }
                platform.files->push_back(std::move(file));
            }
        }
        m.platforms.push_back(std::move(platform));
    }
    return m;
}

bool isNewerVersion(std::string_view remote, std::string_view current) {
    const auto r = versionNumbers(remote);
    const auto c = versionNumbers(current);
    for (std::size_t i = 0; i < 3; ++i) {
        const int d = compare(r[i], c[i]);
        if (d != 0) return d > 0;
    }
    return false;
}

std::string detectPlatformName() {
#if defined(__APPLE__)
    return "macOS";
#elif defined(__linux__)
    return "Linux";
#else
    return "Windows";
#endif
}

DownloadPick pickDownloadFile(const std::vector<ReleasePlatform>& platforms, std::string_view platformName) {
    DownloadPick pick;
    if (platforms.empty()) return pick;
    auto chosen = std::find_if(platforms.begin(), platforms.end(),
                               [&](const ReleasePlatform& p) { return p.name && *p.name == platformName; });
    const ReleasePlatform& platform = chosen != platforms.end() ? *chosen : platforms.front();
    if (!platform.files) {
        pick.error = "Release manifest lists no files for " + platform.name.value_or("its platform") + ".";
        return pick;
    }
    if (platform.files->empty()) return pick;
    auto recommended = std::find_if(platform.files->begin(), platform.files->end(),
                                    [](const ReleaseFile& f) { return f.recommended; });
    pick.file = recommended != platform.files->end() ? *recommended : platform.files->front();
    return pick;
}

}  // namespace zelkora
