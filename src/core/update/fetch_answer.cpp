#include "core/update/fetch_answer.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "core/persistence/json_writer.hpp"

namespace zelkora {

namespace {

constexpr std::array<std::pair<UpdateFailure, std::string_view>, 6> FAILURE_CODES{{
    {UpdateFailure::Unexpected, "unexpected"},
    {UpdateFailure::NoNetwork, "no-network"},
    {UpdateFailure::TimedOut, "timed-out"},
    {UpdateFailure::ServerError, "server-error"},
    {UpdateFailure::NotManifest, "not-manifest"},
    {UpdateFailure::LibraryMissing, "library-missing"},
}};

std::string_view failureCode(UpdateFailure failure) {
    for (const auto& [f, code] : FAILURE_CODES)
        if (f == failure) return code;
    return FAILURE_CODES[0].second;
}

std::optional<UpdateFailure> failureOfCode(std::string_view code) {
    for (const auto& [f, c] : FAILURE_CODES)
        if (c == code) return f;
    return std::nullopt;
}

// A whole number within [low, high].
std::optional<double> wholeNumber(const json::Value& object, std::string_view key, double low, double high) {
    const auto v = object.find(key);
    if (!v || !v->isNumber()) return std::nullopt;
    const double n = v->number();
    if (!(n >= low && n <= high) || std::floor(n) != n) return std::nullopt;
    return n;
}

}  // namespace

std::string writeFetchAnswer(const HttpFetchAnswer& answer) {
    std::string out;
    json::ObjectWriter o(out);
    if (answer.ok) {
        o.number("status", static_cast<double>(answer.status));
        o.number("body", static_cast<double>(answer.body.size()));
    } else {
        o.text("error", answer.error);
        o.text("failure", failureCode(answer.failure));
    }
    o.close();
    out += '\n';
    if (answer.ok) out += answer.body;
    return out;
}

std::optional<HttpFetchAnswer> readFetchAnswer(std::string_view text) {
    if (text.size() > FETCH_ANSWER_LIMIT) return std::nullopt;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const json::ParseResult parsed = json::parse(text.substr(0, end));
    if (!parsed.document) return std::nullopt;
    const json::Value head = parsed.document->root();
    if (!head.isObject()) return std::nullopt;
    const std::string_view rest = text.substr(end + 1);
    HttpFetchAnswer answer;
    if (head.find("status")) {
        const auto status = wholeNumber(head, "status", 100, 999);
        const auto size = wholeNumber(head, "body", 0, static_cast<double>(FETCH_ANSWER_LIMIT));
        if (!status || !size || head.find("error") || static_cast<std::size_t>(*size) != rest.size())
            return std::nullopt;
        answer.ok = true;
        answer.status = static_cast<long>(*status);
        answer.body = std::string(rest);
        return answer;
    }
    const auto error = head.find("error");
    const auto failure = head.find("failure");
    if (!error || !error->isString() || error->string().empty() || !failure || !failure->isString() ||
        !rest.empty())
        return std::nullopt;
    const auto kind = failureOfCode(failure->string());
    if (!kind) return std::nullopt;
    answer.error = std::string(error->string());
    answer.failure = *kind;
    return answer;
}

}  // namespace zelkora
