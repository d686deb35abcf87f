// Reading a JSON text in a test with the project's own reader: members and elements reached by a
// path that throws (and so fails the test) where the document has none, and two forms of the text
// to compare whole documents: compact in document order, and JSON.stringify's indented layout.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/persistence/json_reader.hpp"
#include "core/persistence/json_writer.hpp"

namespace zelkora::testing {

class JsonView {
public:
    static JsonView parse(std::string_view text) {
        auto parsed = json::parse(text);
        if (!parsed.document) throw std::runtime_error("not JSON: " + parsed.error);
        auto doc = std::make_shared<json::Document>(std::move(*parsed.document));
        const json::Value root = doc->root();
        return JsonView(std::move(doc), root);
    }

    JsonView operator[](std::string_view key) const {
        const auto v = value_.find(key);
        if (!v) throw std::runtime_error("no member " + std::string(key));
        return JsonView(doc_, *v);
    }
    JsonView at(std::size_t i) const {
        if (!value_.isArray() || i >= value_.size())
            throw std::runtime_error("no element " + std::to_string(i));
        return JsonView(doc_, value_.at(i));
    }
    JsonView operator[](std::size_t i) const { return at(i); }
    bool has(std::string_view key) const { return value_.find(key).has_value(); }
    // An object's keys in document order.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        value_.forEachMember([&](std::string_view k, const json::Value&) { out.emplace_back(k); });
        return out;
    }
    bool isNumber() const { return value_.isNumber(); }
    std::size_t size() const { return value_.size(); }
    const json::Value& value() const { return value_; }

    double number() const {
        if (!value_.isNumber()) throw std::runtime_error("not a number: " + compact());
        return value_.number();
    }
    std::string text() const {
        if (!value_.isString()) throw std::runtime_error("not a text: " + compact());
        return std::string(value_.string());
    }

    std::string compact() const {
        std::string out;
        write(out, value_, -1, 0);
        return out;
    }
    // JSON.stringify(value, null, indent): members and elements one a line, "key": value.
    std::string indented(int indent) const {
        std::string out;
        write(out, value_, indent, 0);
        return out;
    }

    friend bool operator==(const JsonView& a, const JsonView& b) { return a.compact() == b.compact(); }
    friend bool operator==(const JsonView& a, std::string_view text) {
        return a.value_.isString() && a.value_.string() == text;
    }
    friend bool operator==(const JsonView& a, double number) {
        return a.value_.isNumber() && a.value_.number() == number;
    }
    friend void PrintTo(const JsonView& v, std::ostream* os) { *os << v.compact(); }

private:
    JsonView(std::shared_ptr<const json::Document> doc, json::Value value)
        : doc_(std::move(doc)), value_(value) {}

    static void write(std::string& out, const json::Value& v, int indent, int level) {
        switch (v.type()) {
            case json::Type::Null:
                out.append("null");
                return;
            case json::Type::False:
                out.append("false");
                return;
            case json::Type::True:
                out.append("true");
                return;
            case json::Type::Number:
                json::appendNumber(out, v.number());
                return;
            case json::Type::String:
                json::appendString(out, v.string());
                return;
            case json::Type::Array:
            case json::Type::Object:
                break;
        }
        const bool object = v.isObject();
        out.push_back(object ? '{' : '[');
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out.push_back(',');
            json::appendNewline(out, indent, level + 1);
            if (object) {
                json::appendString(out, v.keyAt(i));
                out.append(indent < 0 ? ":" : ": ");
            }
            write(out, object ? v.valueAt(i) : v.at(i), indent, level + 1);
        }
        if (v.size() > 0) json::appendNewline(out, indent, level);
        out.push_back(object ? '}' : ']');
    }

    std::shared_ptr<const json::Document> doc_;
    json::Value value_;
};

}  // namespace zelkora::testing
