#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <vector>

#include "core/i18n/translate.hpp"
#include "text_script.hpp"

namespace zelkora {
namespace {

std::set<std::string> keysOf(const StringCatalogue& catalogue) {
    std::set<std::string> keys;
    for (const auto& [key, text] : catalogue) keys.insert(key);
    return keys;
}

std::multiset<std::string> placeholdersOf(const std::string& text) {
    static const std::regex placeholder(R"(\{[A-Za-z0-9_]+\})");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
         ++it)
        found.insert(it->str());
    return found;
}

TEST(Catalogues, HoldTheSameKeysWithTheSamePlaceholders) {
    const StringCatalogue& en = englishCatalogue();
    const StringCatalogue& zh = chineseCatalogue();
    EXPECT_EQ(en.size(), 461u);
    EXPECT_EQ(zh.size(), 461u);
    EXPECT_EQ(keysOf(en), keysOf(zh));
    for (const auto& [key, text] : en) {
        ASSERT_TRUE(zh.count(key)) << key;
        EXPECT_EQ(placeholdersOf(text), placeholdersOf(zh.at(key))) << key;
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_FALSE(zh.at(key).empty()) << key;
    }
}

TEST(Catalogues, UseTheTypographicCharactersNotAsciiLookalikes) {
    for (const StringCatalogue* catalogue : {&englishCatalogue(), &chineseCatalogue()}) {
        for (const auto& [key, text] : *catalogue) {
            EXPECT_EQ(text.find("..."), std::string::npos) << key;
            EXPECT_EQ(text.find("(-1)"), std::string::npos) << key;
        }
    }
}

// Every message a user meets, failures included, is a catalogue text in the interface's language,
// so no English text may hold Chinese and no Chinese text may be English. A Chinese text without a
// Chinese character is an abbreviation or a symbol (Cp, LL, RSS (3σ), n), or a name.
TEST(Catalogues, EachLanguageHoldsNoTextOfTheOther) {
    for (const auto& [key, text] : englishCatalogue())
        EXPECT_FALSE(test::holdsChinese(text)) << key << ": " << text;
    const std::set<std::string> names{"locale.enUS", "preview.method.bender"};
    static const std::regex word("[A-Za-z]{4,}");
    for (const auto& [key, text] : chineseCatalogue()) {
        if (test::holdsHan(text) || names.count(key)) continue;
        static const std::regex placeholder(R"(\{[A-Za-z0-9_]+\})");
        EXPECT_FALSE(std::regex_search(std::regex_replace(text, placeholder, ""), word))
            << key << ": " << text;
    }
}

TEST(Catalogues, CatalogueForKnowsOnlyTheTwoLocales) {
    EXPECT_EQ(catalogueFor("en-US"), &englishCatalogue());
    EXPECT_EQ(catalogueFor("zh-CN"), &chineseCatalogue());
    for (const char* other : {"", "en", "zh", "en-us", "zh-TW", "fr-FR"})
        EXPECT_EQ(catalogueFor(other), nullptr) << other;
    // Any id asking for Chinese reads the Chinese catalogue; the others read their own (or English).
    for (const auto& [id, catalogue] :
         {std::pair{"zh", "zh-CN"}, {"zh-CN", "zh-CN"}, {"en-US", "en-US"}, {"fr-FR", "fr-FR"}, {"", ""}})
        EXPECT_EQ(catalogueLocale(id), catalogue) << id;
}

TEST(Translate, ExactTextsWithTheirSpecialCharacters) {
    struct Case {
        const char* locale;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"en-US", "menu.save", "Save"},
        {"zh-CN", "menu.save", "保存"},
        {"zh", "menu.save", "保存"},  // the short id reads the Chinese catalogue too
        {"en-US", "menu.open", "Open\u2026"},
        {"zh-CN", "menu.saveAs", "另存为\u2026"},
        {"en-US", "menu.printProjectBusy", "Generating project report\u2026"},
        {"en-US", "chain.directionNegative", "Negative (\u22121)"},
        {"zh-CN", "chain.directionNegativeToggle", "负向 (\u22121)，点击切换"},
        {"en-US", "preview.unpaired", " · Unpaired, excluded from calculation"},
        {"zh-CN", "preview.unpaired", " · 未成对，不参与计算"},
        {"zh-CN", "topMenu.saveFailed",
         "保存失败。请通过「另存为」选择保存位置，或确认应用具有写入该文件的权限。"},
        {"zh-CN", "update.upToDate", "当前已是最新版本（{version}）。"},
        {"zh-CN", "seed.row.3.holeDescription", "孔（B板安装孔）"},
        {"en-US", "preview.rss", "RSS Statistical Tolerance (total sigma)"},
        {"zh-CN", "preview.rss", "RSS 统计公差 (σ 总)"},
        {"en-US", "objective.gasketTolerance", "Gasket Tolerance (±)"},
        {"zh-CN", "locale.enUS", "English"},
        {"en-US", "common.unnamedProject", "Untitled Project"},
        {"zh-CN", "common.unnamedProject", "未命名项目"},
    };
    for (const Case& c : cases) EXPECT_EQ(translate(c.locale, c.key), c.text) << c.locale << " " << c.key;
}

TEST(Translate, FallsBackToEnglishThenToTheKey) {
    EXPECT_EQ(translate("fr-FR", "menu.save"), "Save");
    EXPECT_EQ(translate("", "chain.hole"), "Hole");
    EXPECT_EQ(translate("zh-cn", "menu.save"), "Save");  // ids are compared exactly
    EXPECT_EQ(translate("en-US", "no.such.key"), "no.such.key");
    EXPECT_EQ(translate("zh-CN", "no.such.key"), "no.such.key");
    EXPECT_EQ(translate("zh-CN", "Menu.Save"), "Menu.Save");  // keys too
    EXPECT_EQ(translate("zh-CN", ""), "");
    // Params are applied to the fallback texts as well.
    EXPECT_EQ(translate("de-DE", "chart.cpk", {{"value", std::string("1.33")}}), "Cpk 1.33");
    EXPECT_EQ(translate("en-US", "x {a} y", {{"a", std::string("1")}}), "x 1 y");
}

TEST(Translate, WithoutParamsPlaceholdersStayVisible) {
    EXPECT_EQ(translate("en-US", "update.upToDate"), "You are up to date ({version}).");
    EXPECT_EQ(translate("zh-CN", "chain.alignMenuAria"), "孔轴对齐：{label}");
}

TEST(Translate, SubstitutesPlaceholdersInOnePass) {
    using S = std::string;
    EXPECT_EQ(translate("en-US", "update.description", {{"current", S("1.2.0")}}),
              "You are on 1.2.0. The latest version is {latest}.");
    EXPECT_EQ(translate("zh-CN", "update.description", {{"current", S("1.2.0")}, {"latest", S("1.3.0")}}),
              "当前版本 1.2.0，最新版本 1.3.0。");
    EXPECT_EQ(
        translate("en-US", "projectSummary.counts", {{"total", 3.0}, {"ok", 2.0}, {"nok", 0.0}, {"na", 1.0}}),
        "Total 3 chains · OK 2 · NOK 0 · NA 1");
    EXPECT_EQ(
        translate("zh-CN", "projectSummary.counts", {{"total", 3.0}, {"ok", 2.0}, {"nok", 0.0}, {"na", 1.0}}),
        "共 3 条公差链 · OK 2 · NOK 0 · NA 1");
    // A value holding braces is inserted literally, never rescanned.
    EXPECT_EQ(translate("en-US", "chart.cpk", {{"value", S("{value}")}}), "Cpk {value}");
    EXPECT_EQ(translate("en-US", "update.description", {{"current", S("{latest}")}, {"latest", S("2")}}),
              "You are on {latest}. The latest version is 2.");
    // An empty text is a value too.
    EXPECT_EQ(translate("en-US", "chart.cpk", {{"value", S("")}}), "Cpk ");
}

TEST(Translate, LeavesBracesThatAreNotPlaceholders) {
    const TranslateParams params{{"a", std::string("A")}, {"b_2", std::string("B")}, {"", std::string("E")}};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"{}", "{}"}, {"{ a}", "{ a}"}, {"{a }", "{a }"},         {"{a-b}", "{a-b}"}, {"{a", "{a"},
        {"a}", "a}"}, {"{{a}}", "{A}"}, {"{a}{b_2}{c}", "AB{c}"}, {"{A}", "{A}"},  // names are case-sensitive
        {"{", "{"},   {"}{", "}{"},
    };
    for (const Case& c : cases) EXPECT_EQ(translate("en-US", c.text, params), c.expected) << c.text;
}

TEST(Translate, WritesNumbersInTheirShortestDecimalForm) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {{0.0, "Cpk 0"},
                          {-0.0, "Cpk 0"},
                          {2.0, "Cpk 2"},
                          {1.5, "Cpk 1.5"},
                          {0.1 + 0.2, "Cpk 0.30000000000000004"},
                          {-1.25, "Cpk -1.25"},
                          {1e21, "Cpk 1e+21"},
                          {1e-7, "Cpk 1e-7"}};
    for (const Case& c : cases)
        EXPECT_EQ(translate("en-US", "chart.cpk", {{"value", c.value}}), c.expected) << c.value;
}

}  // namespace
}  // namespace zelkora
