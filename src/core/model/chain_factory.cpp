#include "core/model/chain_factory.hpp"

#include <memory>

#include "core/format/trim.hpp"
#include "core/i18n/translate.hpp"
#include "core/model/ids.hpp"

namespace zelkora {

ChainHeader defaultChainHeader(std::string interfaceId) {
    ChainHeader header;
    header.date = todayUtcDate();
    header.interfaceId = std::move(interfaceId);
    return header;
}

Specification defaultSpecification() { return Specification{}; }

ChainRow createBlankRow(double no) {
    ChainRow row;
    row.id = newId();
    row.no = no;
    return row;
}

std::vector<ChainRow> createSeedRows(std::string_view locale) {
    std::vector<ChainRow> rows;
    rows.reserve(3);

    ChainRow a = createBlankRow(1);
    a.partCode = "A";
    a.description = translate(locale, "seed.row.1.description");
    a.nominalDim = 8.0;
    a.dimTolerance = 0.2;
    a.direction = 1;
    rows.push_back(std::move(a));

    ChainRow b = createBlankRow(2);
    b.partCode = "B";
    b.description = translate(locale, "seed.row.2.description");
    b.nominalDim = 8.3;
    b.dimTolerance = 0.05;
    b.direction = -1;
    rows.push_back(std::move(b));

    ChainRow fit = createBlankRow(3);
    fit.itemType = ItemType::ShaftHole;
    fit.partCode = "D";
    fit.description = translate(locale, "seed.row.3.holeDescription");
    fit.shaftPartCode = "d";
    fit.shaftDescription = translate(locale, "seed.row.3.shaftDescription");
    fit.holeNominal = 3.4;
    fit.holeTolerance = 0.05;
    fit.shaftNominal = 3.0;
    fit.shaftTolerance = 0.05;
    fit.shaftHoleAlign = ShaftHoleAlign::Center;
    fit.shaftHoleOrder = ShaftHoleOrder::HoleFirst;
    rows.push_back(std::move(fit));
    return rows;
}

ToleranceChain createChain(std::string interfaceId, bool withSeedRows, std::string_view locale) {
    ToleranceChain chain;
    chain.id = newId();
    chain.header = defaultChainHeader(std::move(interfaceId));
    chain.specification = defaultSpecification();
    if (withSeedRows) chain.chainRows = createSeedRows(locale);
    return chain;
}

Project createProject(std::string_view name, bool withSeedRows, std::string_view locale) {
    Project project;
    project.version = CURRENT_MODEL_VERSION;
    const std::string_view trimmed = trimWhitespace(name);
    project.projectName = trimmed.empty() ? translate(locale, "common.unnamedProject") : std::string(trimmed);
    project.createdAt = nowTimestamp();
    project.updatedAt = project.createdAt;
    project.chains.push_back(std::make_shared<const ToleranceChain>(createChain("1", withSeedRows, locale)));
    return project;
}

}  // namespace zelkora
