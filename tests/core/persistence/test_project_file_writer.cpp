// Writing project files: the exact text, the round trip through the reader, and the compact
// building blocks the remembered state splices.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/model/chain_factory.hpp"
#include "core/persistence/project_file.hpp"
#include "json_view.hpp"
#include "temp_folder.hpp"

namespace zelkora {
namespace {

std::string readFixture(const std::string& name) {
    return testing::readBytes(std::string(ZELKORA_FIXTURES) + "/" + name);
}

Project smallProject() {
    ToleranceChain c;
    c.id = "c-1";
    c.header.projectName = "";
    c.header.date = "2026-01-02";
    c.header.calculatedInterface = "Cover \"A\" gap";
    c.header.interfaceId = "1";
    c.header.notes = "line 1\nline 2";
    c.specification.upperLimit = LimitValue::na();
    c.specification.gasketTolerance = 0.2;

    ChainRow linear;
    linear.id = "r-1";
    linear.no = 1;
    linear.description = "底座B边到孔";
    linear.nominalDim = 8.3;
    linear.dimTolerance = 0.05;
    linear.direction = -1;
    linear.cp = std::nullopt;

    ChainRow fit;
    fit.id = "r-2";
    fit.itemType = ItemType::ShaftHole;
    fit.no = std::nullopt;
    fit.holeNominal = 3.4;
    fit.holeTolerance = 0.05;
    fit.shaftNominal = 3;
    fit.shaftTolerance = 1e-7;
    fit.shaftCp = 1.33;
    fit.shaftHoleAlign = ShaftHoleAlign::Center;
    fit.shaftHoleOrder = ShaftHoleOrder::ShaftFirst;
    c.chainRows = {linear, fit};

    ToleranceChain empty;
    empty.id = "c-2";
    empty.header.date = "2026-01-02";
    empty.header.interfaceId = "2";
    empty.specification.targetCpkFirst = true;
    empty.specification.objectiveType = ObjectiveType::GasketCompression;
    empty.specification.targetCpk = std::nullopt;

    Project p;
    p.version = 3;
    p.projectName = "Rack A";
    p.createdAt = "2026-01-02T03:04:05.006Z";
    p.updatedAt = "2026-01-02T03:04:05.006Z";
    p.chains = {std::make_shared<const ToleranceChain>(c), std::make_shared<const ToleranceChain>(empty)};
    return p;
}

constexpr std::string_view SMALL_PROJECT_TEXT = R"({
  "version": 6,
  "projectName": "Rack A",
  "createdAt": "2026-01-02T03:04:05.006Z",
  "updatedAt": "2026-05-06T07:08:09.010Z",
  "chains": [
    {
      "id": "c-1",
      "header": {
        "projectName": "",
        "responsibleDesigners": "",
        "date": "2026-01-02",
        "calculatedInterface": "Cover \"A\" gap",
        "axis": "Z",
        "interfaceId": "1",
        "documentCode": "",
        "version": "1.0",
        "notes": "line 1\nline 2"
      },
      "specification": {
        "lowerLimit": -1,
        "upperLimit": "NA",
        "gasketNominalGap": null,
        "gasketTolerance": 0.2,
        "stackUpVariation": null,
        "gasketMinCompressionPct": null,
        "gasketMaxCompressionPct": null,
        "objectiveType": "limits",
        "targetCpk": 1.5
      },
      "chainRows": [
        {
          "id": "r-1",
          "itemType": "linear",
          "no": 1,
          "partCode": "",
          "description": "底座B边到孔",
          "shaftPartCode": "",
          "shaftDescription": "",
          "nominalDim": 8.3,
          "dimTolerance": 0.05,
          "direction": -1,
          "cp": null,
          "holeNominal": null,
          "holeTolerance": null,
          "holeCp": 1,
          "shaftNominal": null,
          "shaftTolerance": null,
          "shaftCp": 1
        },
        {
          "id": "r-2",
          "itemType": "shaft-hole",
          "no": null,
          "partCode": "",
          "description": "",
          "shaftPartCode": "",
          "shaftDescription": "",
          "nominalDim": null,
          "dimTolerance": null,
          "direction": 1,
          "cp": 1,
          "holeNominal": 3.4,
          "holeTolerance": 0.05,
          "holeCp": 1,
          "shaftNominal": 3,
          "shaftTolerance": 1e-7,
          "shaftCp": 1.33,
          "shaftHoleAlign": "center",
          "shaftHoleOrder": "shaft-first"
        }
      ]
    },
    {
      "id": "c-2",
      "header": {
        "projectName": "",
        "responsibleDesigners": "",
        "date": "2026-01-02",
        "calculatedInterface": "",
        "axis": "Z",
        "interfaceId": "2",
        "documentCode": "",
        "version": "1.0",
        "notes": ""
      },
      "specification": {
        "lowerLimit": -1,
        "upperLimit": 1,
        "gasketNominalGap": null,
        "gasketTolerance": null,
        "stackUpVariation": null,
        "gasketMinCompressionPct": null,
        "gasketMaxCompressionPct": null,
        "targetCpk": null,
        "objectiveType": "gasket-compression"
      },
      "chainRows": []
    }
  ]
})";

TEST(ProjectFileWriter, WritesTheExactText) {
    EXPECT_EQ(serializeProject(smallProject(), "2026-05-06T07:08:09.010Z"), SMALL_PROJECT_TEXT);
    // The same layout as JSON.stringify(value, null, 2) gives for the same values.
    EXPECT_EQ(testing::JsonView::parse(SMALL_PROJECT_TEXT).indented(2), SMALL_PROJECT_TEXT);
}

TEST(ProjectFileWriter, SetsVersionAndUpdatedAtInTheTextOnly) {
    const Project p = smallProject();
    const std::string text = serializeProject(p);
    EXPECT_EQ(p.version, 3);
    EXPECT_EQ(p.updatedAt, "2026-01-02T03:04:05.006Z");
    const auto doc = testing::JsonView::parse(text);
    EXPECT_EQ(doc["version"].number(), 6);
    EXPECT_NE(doc["updatedAt"].text(), "2026-01-02T03:04:05.006Z");
    EXPECT_EQ(doc["updatedAt"].text().size(), 24u);
    EXPECT_NE(text.back(), '\n');
}

TEST(ProjectFileWriter, CompactAndIndentedChainsAgreeWithTheFile) {
    const Project p = smallProject();
    const std::string compact = serializeChainJson(*p.chains[0]);
    EXPECT_EQ(compact.find('\n'), std::string::npos);
    EXPECT_EQ(compact.find("\": "), std::string::npos);
    EXPECT_EQ(compact.find(", "), std::string::npos);
    const std::string chainInFile = testing::JsonView::parse(SMALL_PROJECT_TEXT)["chains"].at(0).compact();
    EXPECT_EQ(testing::JsonView::parse(compact).compact(), chainInFile);
    EXPECT_EQ(testing::JsonView::parse(serializeChainJson(*p.chains[0], 2, 2)).compact(), chainInFile);
}

TEST(ProjectFileRoundTrip, ReadingWhatWasWrittenGivesTheSameRecords) {
    for (const char* name : {"example.zelkora.json", "chinese.zelkora.json", "gasket.zelkora.json",
                             "legacy_v3.zelkora.json", "tight_limits.zelkora.json"}) {
        const auto first = parseProjectFile(readFixture(name));
        ASSERT_TRUE(first.ok()) << name << ": " << first.error;
        const std::string text = serializeProject(*first.project, "2026-05-06T07:08:09.010Z");
        const auto second = parseProjectFile(text);
        ASSERT_TRUE(second.ok()) << name << ": " << second.error;
        Project expected = *first.project;
        expected.version = 6;
        expected.updatedAt = "2026-05-06T07:08:09.010Z";
        EXPECT_TRUE(sameProject(expected, *second.project)) << name;
        // Writing is stable: the second text equals the first.
        EXPECT_EQ(serializeProject(*second.project, "2026-05-06T07:08:09.010Z"), text) << name;
    }
}

TEST(ProjectFileRoundTrip, NullsComeBackWithTheirDefaults) {
    const Project p = smallProject();
    const auto back = parseProjectFile(serializeProject(p));
    ASSERT_TRUE(back.ok()) << back.error;
    const ToleranceChain& c = *back.project->chains[0];
    EXPECT_EQ(c.chainRows[0].cp, 1.0);  // a null cp reads back as 1
    EXPECT_EQ(c.chainRows[1].no, 2.0);  // a null no reads back as the position
    EXPECT_TRUE(c.specification.upperLimit.isNA());
    EXPECT_TRUE(c.specification.targetCpkFirst);
    EXPECT_EQ(back.project->chains[1]->specification.targetCpk, 1.5);  // a null targetCpk reads back as 1.5
    EXPECT_EQ(back.project->version, 6);
}

TEST(ProjectFileWriter, NewChainsWriteTheObjectiveFirstAndReadOnesTheTargetFirst) {
    const Project fresh = createProject("P");
    const std::string text = serializeProject(fresh);
    EXPECT_LT(text.find("\"objectiveType\""), text.find("\"targetCpk\""));
    const std::string again = serializeProject(*parseProjectFile(text).project);
    EXPECT_GT(again.find("\"objectiveType\""), again.find("\"targetCpk\""));
}

TEST(DefaultProjectFileName, UsesTheNameAsItStandsOrTheUnnamedText) {
    Project p;
    p.projectName = "Rack A";
    EXPECT_EQ(defaultProjectFileName(p, "en-US"), "Rack A.zelkora.json");
    p.projectName = " a/b ";
    EXPECT_EQ(defaultProjectFileName(p, "en-US"), " a/b .zelkora.json");
    p.projectName = "";
    EXPECT_EQ(defaultProjectFileName(p, "en-US"), "Untitled Project.zelkora.json");
    EXPECT_EQ(defaultProjectFileName(p, "zh-CN"), "未命名项目.zelkora.json");
    EXPECT_EQ(PROJECT_FILE_EXTENSION, ".zelkora.json");
}

}  // namespace
}  // namespace zelkora
