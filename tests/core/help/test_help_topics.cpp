#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/help/help_documents.hpp"
#include "core/help/help_topics.hpp"
#include "core/help/markdown.hpp"

namespace zelkora {
namespace {

TEST(HelpLanguage, FollowsTheSystemTag) {
    const struct {
        const char* tag;
        const char* lang;
    } cases[] = {
        {"zh-TW", "zh"}, {"ZH-Hans", "zh"}, {"zh", "zh"},  {"  zh-CN ", "zh"}, {"fr-FR", "en"},
        {"en-US", "en"}, {"", "en"},        {"   ", "en"}, {"z", "en"},        {"cmn-Hans", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(detectHelpLanguage(c.tag), c.lang) << '"' << c.tag << '"';
    EXPECT_EQ(detectHelpLanguage({}), "en");  // a missing tag
}

TEST(HelpTopics, SixTopicsInOrderWithBothLanguages) {
    const std::array<const char*, 6> ids = {"user-guide", "linear-dimensions", "shaft-hole",
                                            "statistics", "gasket-tim",        "simulation"};
    ASSERT_EQ(HELP_TOPICS.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(HELP_TOPICS[i].id, ids[i]);
    const auto en = localizeHelpTopics("en");
    const auto zh = localizeHelpTopics("zh");
    EXPECT_EQ(en[2].title, "Shaft/Hole Tolerance");
    EXPECT_EQ(zh[2].title, "孔轴公差");
    EXPECT_EQ(zh[4].description, "垫片压缩率计算");
    EXPECT_EQ(en[5].description, "Part distributions, Monte Carlo and the exact defect rate");
    EXPECT_EQ(helpHeading("zh"), "帮助文档");
    EXPECT_EQ(helpSubheading("en"), "Methods and operation notes");
    EXPECT_TRUE(en[0].content.starts_with("# Zelkora User Guide\n"));
    EXPECT_TRUE(zh[0].content.starts_with("# Zelkora 使用指南\n"));
}

TEST(HelpTopics, EmptyDocumentFallsBackToEnglish) {
    const std::array<HelpTopic, 1> topics = {HelpTopic{"statistics", "book-open", {"", "# Doc"}}};
    const auto zh = localizeHelpTopics(topics, "zh");
    ASSERT_EQ(zh.size(), 1u);
    EXPECT_EQ(zh[0].title, "统计学与过程能力");
    EXPECT_EQ(zh[0].content, "# Doc");
}

TEST(HelpTopics, UnknownIdGivesTheUserGuide) {
    EXPECT_EQ(findHelpTopic("statistics", "zh").title, "统计学与过程能力");
    EXPECT_EQ(findHelpTopic("no-such-topic", "en").id, "user-guide");
    EXPECT_EQ(findHelpTopic("", "zh").title, "使用指南");
}

// The headings of every document, level 1 and 2, in order; the figure is the language's variant.
std::vector<std::string> headings(const MdNode& root, int maxLevel) {
    std::vector<std::string> out;
    for (const MdNode& n : root.children)
        if (n.kind == MdKind::Heading && n.level <= maxLevel) out.push_back(plainText(n));
    return out;
}

const MdNode* firstImage(const MdNode& n) {
    if (n.kind == MdKind::Image) return &n;
    for (const MdNode& c : n.children)
        if (const MdNode* found = firstImage(c)) return found;
    return nullptr;
}

TEST(HelpDocuments, HeadingsAndFiguresFollowTheOutline) {
    const struct {
        const char* id;
        const char* lang;
        std::vector<std::string> headings;
        const char* figure;
        const char* caption;
    } cases[] = {
        {"user-guide",
         "en",
         {"Zelkora User Guide", "1. Feature Overview", "2. Workspace Areas", "3. Common Operations",
          "4. Help Index", "5. Notes"},
         "/help/images/app-layout.en.svg",
         "Application layout"},
        {"user-guide",
         "zh",
         {"Zelkora 使用指南", "1. 功能概览", "2. 界面区域", "3. 通用操作", "4. 帮助文档索引", "5. 说明"},
         "/help/images/app-layout.svg",
         "软件界面布局"},
        {"linear-dimensions",
         "en",
         {"Unified Stack Calculation", "1. Item Types", "2. Tolerances as Drawn", "3. Nominal Gap",
          "4. Worst-Case and RSS", "5. Pass/Fail Logic", "6. Steps"},
         "/help/images/linear-stack.en.svg",
         "Stack calculation diagram"},
        {"linear-dimensions",
         "zh",
         {"统一尺寸链叠算", "1. 尺寸项类型", "2. 按图样输入公差", "3. 名义间隙", "4. 极值与 RSS",
          "5. 合格判定", "6. 操作步骤"},
         "/help/images/linear-stack.svg",
         "尺寸链叠算示意"},
        {"shaft-hole",
         "en",
         {"Shaft/Hole Tolerance", "1. What a Shaft/Hole Item Is", "2. Input Fields",
          "3. Pairing Rule and Display", "4. Hole/Shaft Order", "5. Alignment", "6. The ½ Sensitivity",
          "7. Nominal Gap Contribution", "8. Worst Case (WC) and RSS", "9. Reading the Chain Diagram",
          "10. Steps"},
         "/help/images/shaft-hole-clearance.en.svg",
         "Shaft-hole clearance"},
        {"shaft-hole",
         "zh",
         {"孔轴公差", "1. 什么是孔轴公差项", "2. 输入字段", "3. 成对约束与显示", "4. 孔轴顺序（先后）",
          "5. 对齐方式（对齐）", "6. ½ 灵敏度系数", "7. 名义间隙贡献", "8. 极值（WC）与 RSS",
          "9. 在尺寸链图示中的阅读", "10. 操作步骤"},
         "/help/images/shaft-hole-clearance.svg",
         "孔轴间隙"},
        {"statistics",
         "en",
         {"Statistics and Process Capability", "1. Cp", "2. Cpk and Acceptance", "3. Objective Range",
          "4. Distribution Chart", "5. Predicted ppm and Yield", "6. Relation to the Chain Rows",
          "7. What Cp = 1 Means", "8. Tips", "9. Contributions Chart", "10. Suggestions", "11. Other Methods",
          "12. Inch Projects"},
         "/help/images/cp-formula.en.svg",
         "Cp formula"},
        {"statistics",
         "zh",
         {"统计学与过程能力", "1. Cp", "2. Cpk 与合格判据", "3. 目标范围", "4. 分布对比图",
          "5. 预测 ppm 与良率", "6. 与尺寸链各行的关系", "7. Cp = 1 的含义", "8. 操作提示", "9. 贡献度图",
          "10. 建议", "11. 其他统计方法", "12. 英寸项目"},
         "/help/images/cp-formula.svg",
         "Cp 公式"},
        {"gasket-tim",
         "en",
         {"Gasket / TIM Compression (as Objective)", "1. Use Case", "2. Enable Mode",
          "3. Compression to Limits", "4. Capability Relation", "5. Example"},
         "/help/images/gasket-compression.en.svg",
         "Gasket compression"},
        {"gasket-tim",
         "zh",
         {"垫片 / TIM 压缩（作为规格）", "1. 适用场景", "2. 启用方式", "3. 由压缩率推导规格上下限",
          "4. 与过程能力的关系", "5. 示例"},
         "/help/images/gasket-compression.svg",
         "垫片压缩示意"},
        {"simulation",
         "en",
         {"Distributions and Simulation", "1. Kinds and When to Use Them", "2. The Shift",
          "3. Measured Values", "4. The Simulation", "5. The Exact Defect Rate", "6. Reading the Interval",
          "7. Where the Figures Appear"},
         "/help/images/distribution-kinds.en.svg",
         "Distribution kinds"},
        {"simulation",
         "zh",
         {"分布与模拟", "1. 分布类型及适用场合", "2. 偏移", "3. 实测值", "4. 模拟", "5. 精确不良率",
          "6. 如何阅读区间", "7. 数字出现在哪里"},
         "/help/images/distribution-kinds.svg",
         "分布类型"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + "." + c.lang);
        const MdParseResult doc = parseMarkdown(helpDocument(c.id, c.lang));
        ASSERT_TRUE(doc.ok()) << doc.error;
        EXPECT_EQ(headings(doc.root, 2), c.headings);
        const MdNode* image = firstImage(doc.root);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->url, c.figure);
        EXPECT_EQ(plainText(*image), c.caption);
    }
}

// What the book holds of each kind, counted through the whole tree.
struct Outline {
    int headings = 0, tables = 0, displayFormulas = 0, images = 0, listItems = 0;
    std::vector<std::string> links;
    friend bool operator==(const Outline&, const Outline&) = default;
};

void outline(const MdNode& n, Outline& o) {
    o.headings += n.kind == MdKind::Heading;
    o.tables += n.kind == MdKind::Table;
    o.images += n.kind == MdKind::Image;
    o.listItems += n.kind == MdKind::ListItem;
    if (n.kind == MdKind::Link) o.links.push_back(n.url);
    for (const MdNode& c : n.children) outline(c, o);
}

// Both languages tell the same: the same sections, tables, display formulas, figures, list items
// and links between topics, in the same order; every link to a topic names one.
TEST(HelpDocuments, BothLanguagesHoldTheSameContentAndLinksNameTopics) {
    for (const HelpTopic& topic : HELP_TOPICS) {
        SCOPED_TRACE(std::string(topic.id));
        Outline en;
        Outline zh;
        const MdParseResult enDoc = parseMarkdown(helpDocument(topic.id, "en"));
        const MdParseResult zhDoc = parseMarkdown(helpDocument(topic.id, "zh"));
        outline(enDoc.root, en);
        outline(zhDoc.root, zh);
        for (const MdParseResult* doc : {&enDoc, &zhDoc})
            for (const MdFormula& f : collectFormulas(doc->root))
                (doc == &enDoc ? en : zh).displayFormulas += f.display;
        EXPECT_EQ(en, zh);
        for (const std::string& url : en.links) {
            if (!url.starts_with("#")) continue;
            const std::string id = url.substr(1);
            EXPECT_TRUE(std::any_of(HELP_TOPICS.begin(), HELP_TOPICS.end(), [&](const HelpTopic& t) {
                return t.id == id;
            })) << url;
        }
    }
}

TEST(HelpDocuments, TheHardFormulasStandAsWritten) {
    const auto has = [](std::string_view id, std::string_view lang, const std::string& tex) {
        for (const MdFormula& f : collectFormulas(parseMarkdown(helpDocument(id, lang)).root))
            if (f.display && f.tex == tex) return true;
        return false;
    };
    EXPECT_TRUE(has("statistics", "en",
                    R"(C_{pk} = \min\!\left(\frac{USL - \mu}{3\sigma},\ \frac{\mu - LSL}{3\sigma}\right))"));
    EXPECT_TRUE(has("shaft-hole", "zh",
                    // The lines of a display block reach the typesetter joined by spaces.
                    R"(\Delta_i = \begin{cases} 0, & \text{中心对齐} \\[4pt] )"
                    R"(\tfrac{1}{2}(\text{孔尺寸} - \text{轴尺寸}), & \text{左边对齐} \\[4pt] )"
                    R"(\tfrac{1}{2}(\text{轴尺寸} - \text{孔尺寸}), & \text{右边对齐} \end{cases})"));
}

TEST(Markdown, ReadsTheElementsTheHelpUses) {
    const MdParseResult doc = parseMarkdown(
        "# Title\n\nText with `code`, **bold**, [a link](https://x.test) and $a^2$.\n\n"
        "$$\nx = 1\n$$\n\n| A | B |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n\n> quote\n\n---\n\n"
        "![](/help/images/none.svg)\n\n<b>html</b>\n");
    ASSERT_TRUE(doc.ok());
    std::vector<MdKind> kinds;
    for (const MdNode& n : doc.root.children) kinds.push_back(n.kind);
    EXPECT_EQ(kinds, (std::vector<MdKind>{MdKind::Heading, MdKind::Paragraph, MdKind::Paragraph,
                                          MdKind::Table, MdKind::BulletList, MdKind::Quote, MdKind::Rule,
                                          MdKind::Paragraph, MdKind::Paragraph}));
    const auto formulas = collectFormulas(doc.root);
    ASSERT_EQ(formulas.size(), 2u);
    EXPECT_EQ(formulas[0].tex, "a^2");
    EXPECT_FALSE(formulas[0].display);
    EXPECT_EQ(formulas[1].tex, "x = 1");
    EXPECT_TRUE(formulas[1].display);
    // Raw HTML is never interpreted: it stays text.
    EXPECT_EQ(plainText(doc.root.children.back()), "<b>html</b>");
}

TEST(Markdown, RefusesAbsurdNesting) {
    const MdParseResult doc = parseMarkdown(std::string(500, '>') + " deep\n");
    EXPECT_FALSE(doc.ok());
    EXPECT_TRUE(doc.root.children.empty());
}

TEST(Markdown, FormulaKeysTellDisplayFromInline) {
    EXPECT_EQ(mathFormulaKey("x", true), mathFormulaKey("x", true));
    EXPECT_NE(mathFormulaKey("x", true), mathFormulaKey("x", false));
    EXPECT_EQ(mathFormulaKey("x", false).size(), 16u);
}

}  // namespace
}  // namespace zelkora
