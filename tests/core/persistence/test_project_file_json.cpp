// The JSON reader and string writer under the project file: syntax errors are reported with a
// position, nothing malformed is accepted, and written strings always read back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/persistence/json_reader.hpp"
#include "core/persistence/json_writer.hpp"

namespace zelkora {
namespace {

TEST(JsonReader, RejectsMalformedTextWithAPosition) {
    const std::string cases[] = {
        "",           "   ",
        "{",          "[1,]",
        "{\"a\":1,}", "01",
        "1.",         "-",
        ".5",         "+1",
        "1e",         "tru",
        "nul",        "\"abc",
        "\"a\tb\"",   "\"\\x\"",
        "\"\\u12\"",  "[1] 2",
        "{\"a\" 1}",  "{a:1}",
        "NaN",        "Infinity",
        "'a'",        "[1 2]",
        "{\"a\":}",   "\"\\ud800\\u\"",
    };
    for (const auto& text : cases) {
        const auto r = json::parse(text);
        EXPECT_FALSE(r.document) << text;
        EXPECT_NE(r.error.find("JSON syntax error at line"), std::string::npos) << text << " -> " << r.error;
    }
    EXPECT_NE(json::parse("{\n  \"a\": 1,\n  \"b\" 2\n}").error.find("line 3, column 7"), std::string::npos);
}

TEST(JsonReader, ReadsValuesAndTakesTheLastOfRepeatedKeys) {
    const auto r =
        json::parse(R"( {"a": [true, false, null, -0.5e1, "x\"\\\/\b\f\n\r\t"], "a": {"k": 1}, "b": {}} )");
    ASSERT_TRUE(r.document) << r.error;
    const json::Value root = r.document->root();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(root.size(), 3u);
    const auto a = root.find("a");
    ASSERT_TRUE(a && a->isObject());
    EXPECT_EQ(a->find("k")->number(), 1);
    EXPECT_TRUE(root.find("b")->isObject());
    EXPECT_EQ(root.find("b")->size(), 0u);
    EXPECT_FALSE(root.find("c"));

    const json::Value arr = root.valueAt(0);
    ASSERT_EQ(arr.size(), 5u);
    EXPECT_TRUE(arr.at(0).boolean());
    EXPECT_TRUE(arr.at(1).isBool());
    EXPECT_TRUE(arr.at(2).isNull());
    EXPECT_EQ(arr.at(3).number(), -5);
    EXPECT_EQ(arr.at(4).string(), "x\"\\/\b\f\n\r\t");
}

TEST(JsonReader, DecodesUnicodeEscapesAndRequiresValidUtf8) {
    const auto r = json::parse("[\"\\u00e9\\u4e2d\\ud83d\\ude00\", \"\\ud800x\", \"\\udc00\", \"中文\"]");
    ASSERT_TRUE(r.document) << r.error;
    const json::Value root = r.document->root();
    EXPECT_EQ(root.at(0).string(), "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // A lone surrogate has no UTF-8 form and reads as U+FFFD.
    EXPECT_EQ(root.at(1).string(), "\xEF\xBF\xBDx");
    EXPECT_EQ(root.at(2).string(), "\xEF\xBF\xBD");
    EXPECT_EQ(root.at(3).string(), "中文");

    for (const std::string bad : {"\"\xFF\"", "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
                                  "\"\xF4\x90\x80\x80\"", "\"\xE4\xB8\"", "[\"ok\", \"\x80\"]"}) {
        const auto b = json::parse(bad);
        EXPECT_FALSE(b.document);
        EXPECT_NE(b.error.find("invalid UTF-8"), std::string::npos) << b.error;
    }
}

TEST(JsonReader, KeepsWhatItIsToldAndChecksEverything) {
    json::ParseOptions options;
    options.keep = [](const json::Place& place) {
        if (place.key && *place.key == "skip") return json::Keep::Skip;
        if (place.key && *place.key == "shallow") return json::Keep::Shallow;
        return json::Keep::All;
    };
    const auto r =
        json::parse(R"({"a":[1,{"skip":2,"b":3}],"skip":[4],"shallow":{"c":[5]},"d":"e"})", options);
    ASSERT_TRUE(r.document) << r.error;
    const json::Value root = r.document->root();
    ASSERT_EQ(root.size(), 3u);
    EXPECT_EQ(root.keyAt(0), "a");
    EXPECT_EQ(root.valueAt(0).at(1).size(), 1u);
    EXPECT_EQ(root.valueAt(0).at(1).keyAt(0), "b");
    EXPECT_TRUE(root.valueAt(1).isObject());
    EXPECT_EQ(root.valueAt(1).size(), 0u);
    EXPECT_EQ(root.find("d")->string(), "e");
    // What is not kept is checked all the same.
    EXPECT_EQ(json::parse(R"({"skip":[1,]})", options).kind, json::ErrorKind::Syntax);
    EXPECT_EQ(json::parse("{\"shallow\":[\"\xFF\"]}", options).kind, json::ErrorKind::InvalidUtf8);

    // Checking only: no document; the visitor sees every value's place and type and may refuse.
    json::ParseOptions check;
    check.build = false;
    std::vector<std::pair<int, json::Type>> seen;
    check.visit = [&seen](const json::Place& place, json::Type type) {
        seen.emplace_back(place.depth, type);
        return type != json::Type::False;
    };
    const auto checked = json::parse(R"({"a":[null,"s"],"b":1})", check);
    EXPECT_FALSE(checked.document);
    EXPECT_TRUE(checked.error.empty());
    const std::vector<std::pair<int, json::Type>> expected = {{0, json::Type::Object},
                                                              {1, json::Type::Array},
                                                              {2, json::Type::Null},
                                                              {2, json::Type::String},
                                                              {1, json::Type::Number}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(json::parse("[true, false, true]", check).kind, json::ErrorKind::Refused);
}

TEST(JsonReader, RefusesNestingBeyondTheLimitWithoutCrashing) {
    const std::string ok = std::string(json::MAX_DEPTH, '[') + std::string(json::MAX_DEPTH, ']');
    EXPECT_TRUE(json::parse(ok).document);
    for (const std::string& deep : {std::string(json::MAX_DEPTH + 1, '['), std::string(1000000, '['), [] {
                                        std::string s;
                                        for (int i = 0; i < 100000; ++i) s += "{\"a\":";
                                        return s;
                                    }()}) {
        const auto r = json::parse(deep);
        EXPECT_FALSE(r.document);
        EXPECT_NE(r.error.find("nested deeper than 512"), std::string::npos) << r.error;
    }
}

TEST(JsonReader, NumbersBeyondDoubleRangeBecomeInfinityOrZero) {
    const auto r = json::parse(
        "[1e999, -1e999, 1e-999, -0.000001e-400, 123456789e305, 0.5e309, 1.7976931348623157e308]");
    ASSERT_TRUE(r.document) << r.error;
    const json::Value v = r.document->root();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(v.at(0).number(), inf);
    EXPECT_EQ(v.at(1).number(), -inf);
    EXPECT_EQ(v.at(2).number(), 0);
    EXPECT_EQ(v.at(3).number(), 0);
    EXPECT_TRUE(std::signbit(v.at(3).number()));
    EXPECT_EQ(v.at(4).number(), inf);
    EXPECT_EQ(v.at(5).number(), inf);
    EXPECT_EQ(v.at(6).number(), 1.7976931348623157e308);
}

TEST(JsonWriter, EscapesLikeJsonStringifyAndRepairsInvalidUtf8) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c/", "\"a\\\"b\\\\c/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"孔（B板安装孔）−…", "\"孔（B板安装孔）−…\""},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xE4\xB8", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        std::string out;
        json::appendString(out, c.text);
        EXPECT_EQ(out, c.written);
        // Whatever went in, what comes out is valid JSON.
        const auto back = json::parse(out);
        ASSERT_TRUE(back.document) << back.error;
    }
}

TEST(JsonWriter, NumbersInShortestFormAndNullWhereJsonHasNone) {
    std::string out;
    for (double v : {0.2, 8.3, -1.0, 1e21, 1e-7, -0.0, 0.1 + 0.2}) {
        json::appendNumber(out, v);
        out.push_back(' ');
    }
    json::appendNumber(out, std::numeric_limits<double>::infinity());
    out.push_back(' ');
    json::appendNumber(out, std::optional<double>());
    EXPECT_EQ(out, "0.2 8.3 -1 1e+21 1e-7 0 0.30000000000000004 null null");
}

}  // namespace
}  // namespace zelkora
