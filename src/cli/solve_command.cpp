#include "cli/solve_command.hpp"

#include <cmath>
#include <ostream>
#include <vector>

#include "cli/cli_output.hpp"
#include "cli/json_figure.hpp"
#include "cli/read_project.hpp"
#include "core/format/number_format.hpp"
#include "core/format/printable_text.hpp"
#include "core/model/analyze_chain.hpp"
#include "core/model/chain_label.hpp"
#include "core/model/format_input.hpp"
#include "core/persistence/json_writer.hpp"
#include "core/solve/suggestions.hpp"

namespace zelkora::cli {

namespace {

struct ChainSolve {
    const ToleranceChain* chain = nullptr;
    ChainSuggestions suggestions;
    bool missesTarget = false;
};

const char* partName(RowPart part) {
    switch (part) {
        case RowPart::Hole:
            return "hole";
        case RowPart::Shaft:
            return "shaft";
        case RowPart::Linear:
            break;
    }
    return "linear";
}

const char* reasonText(SolveReason reason) {
    switch (reason) {
        case SolveReason::None:
            return "";
        case SolveReason::MissingLimit:
            return "a limit is missing";
        case SolveReason::MeanOutside:
            return "the mean is on or outside a limit: centre it first";
        case SolveReason::OthersTooWide:
            return "the other parts alone are too wide";
        case SolveReason::NoSpread:
            return "no tolerance to scale";
        case SolveReason::UnboundedSpread:
            return "a toleranced part has a Cp of 0";
        case SolveReason::ClearanceTooWide:
            return "a floating fit's clearance alone is too wide";
        case SolveReason::InvalidCp:
            return "the part's Cp is 0";
        case SolveReason::CannotShift:
            return "the part does not move the mean";
    }
    return "";
}

void appendChainJson(std::string& out, const ChainSolve& c) {
    const ChainSuggestions& s = c.suggestions;
    json::ObjectWriter o(out);
    o.text("id", c.chain->id);
    o.text("label", formatChainLabel(*c.chain, LOCALE_EN_US));
    jsonFigure(o, "cpk", s.cpk);
    jsonFigure(o, "targetCpk", s.targetCpk);
    jsonFigure(o, "centreShift", s.centreShift.value);
    jsonFigure(o, "scaleFactor", s.scaleFactor.value);
    std::string& rows = o.member("rows");
    rows.push_back('[');
    bool first = true;
    for (const PartSuggestion& p : s.parts) {
        if (!first) out.push_back(',');
        first = false;
        json::ObjectWriter row(out);
        row.text("id", c.chain->chainRows[p.figures.rowIndex].id);
        row.text("part", partName(p.figures.part));
        jsonFigure(row, "toleranceForTarget", p.toleranceForTarget.value);
        jsonFigure(row, "toleranceForWorstCase", p.toleranceForWorstCase.value);
        row.close();
    }
    out.push_back(']');
    o.close();
}

std::string figure(const NumberOrNA& v, int decimals = 4) {
    return formatResultNumber(formatInputOf(v), decimals);
}

// A figure, or its reason in parentheses.
std::string solvedText(const Solved& s) {
    if (s.has()) return figure(s.value);
    return "NA (" + std::string(reasonText(s.reason)) + ")";
}

std::string partLabel(const ChainRow& row, RowPart part) {
    const std::string& code = part == RowPart::Shaft ? row.shaftPartCode : row.partCode;
    const std::string& text = part == RowPart::Shaft ? row.shaftDescription : row.description;
    std::string label = code.empty() ? "-" : code;
    if (!text.empty()) label += " " + text;
    return printableText(label);
}

void writeChainText(std::ostream& out, const ChainSolve& c, const std::string& unit) {
    const ChainSuggestions& s = c.suggestions;
    const std::string suffix = unit.empty() ? "" : " " + unit;
    out << "  " << printableText(formatChainLabel(*c.chain, LOCALE_EN_US)) << ": Cpk " << figure(s.cpk, 2)
        << ", target " << figure(s.targetCpk, 2) << (c.missesTarget ? " (misses it)" : " (reached)") << '\n';
    out << "    Centre: shift the mean by " << solvedText(s.centreShift)
        << (s.centreShift.has() ? suffix : "");
    if (s.centreShift.has() && s.centredCpk.isNumber()) out << ", Cpk then " << figure(s.centredCpk, 2);
    out << '\n';
    out << "    Scale every tolerance by " << solvedText(s.scaleFactor)
        << (s.scaleFactor.has() && s.scaleFactor.value.number() >= 1 ? " (headroom: no change needed)" : "")
        << '\n';
    if (s.parts.empty()) return;
    const std::string inUnit = unit.empty() ? "" : " (" + unit + ")";
    const std::vector<std::string> head = {"Row part", "Kind", "Tolerance" + inUnit, "For target" + inUnit,
                                           "For worst case" + inUnit};
    std::vector<std::vector<std::string>> rows;
    for (const PartSuggestion& p : s.parts) {
        const ChainRow& row = c.chain->chainRows[p.figures.rowIndex];
        rows.push_back({partLabel(row, p.figures.part), partName(p.figures.part), figure(p.figures.tolerance),
                        solvedText(p.toleranceForTarget), solvedText(p.toleranceForWorstCase)});
    }
    writeColumns(out, head, rows);
}

}  // namespace

int runSolve(const std::string& file, const std::optional<std::string>& chainId, bool asJson,
             std::ostream& out, std::ostream& err) {
    auto read = readProject(file);
    if (!read.project) {
        err << "zelkora-cli: " << printableText(file) << ": " << read.error << '\n';
        return 2;
    }
    const Project& project = *read.project;
    std::vector<ChainSolve> solves;
    for (const ChainPtr& chain : project.chains) {
        // The interface id is what people see; the id is unique. Either names the chain.
        if (chainId && chain->header.interfaceId != *chainId && chain->id != *chainId) continue;
        ChainSolve c;
        c.chain = chain.get();
        const ChainAnalysis analysis = analyzeChain(*chain);
        c.suggestions = suggestChain(chain->specification, chain->chainRows, analysis);
        c.missesTarget = analysis.analysisOutcome == AnalysisOutcome::NotOK;
        solves.push_back(std::move(c));
        if (chainId) break;
    }
    if (chainId && solves.empty()) {
        err << "zelkora-cli: " << printableText(file) << ": no chain with the ID '" << printableText(*chainId)
            << "'\n";
        return 2;
    }
    if (asJson) {
        std::string doc;
        json::ObjectWriter document(doc);
        std::string& files = document.member("files");
        files.push_back('[');
        json::ObjectWriter entry(doc);
        entry.text("path", file);
        std::string& chains = entry.member("chains");
        chains.push_back('[');
        for (std::size_t i = 0; i < solves.size(); ++i) {
            if (i > 0) doc.push_back(',');
            appendChainJson(doc, solves[i]);
        }
        doc.push_back(']');
        entry.close();
        doc.push_back(']');
        document.close();
        doc.push_back('\n');
        out << doc;
    } else {
        out << printableText(shownProjectName(project, LOCALE_EN_US)) << " (" << printableText(file) << ")\n";
        for (const ChainSolve& c : solves) writeChainText(out, c, unitSymbol(project.lengthUnit));
    }
    out.flush();
    bool anyMiss = false;
    for (const ChainSolve& c : solves) anyMiss = anyMiss || c.missesTarget;
    return anyMiss ? 1 : 0;
}

}  // namespace zelkora::cli
