#include "cli/analyze_output.hpp"

#include <cmath>

#include "cli/json_figure.hpp"
#include "core/format/number_format.hpp"
#include "core/model/chain_label.hpp"
#include "core/persistence/json_writer.hpp"

namespace zelkora::cli {

namespace {

struct Figure {
    const char* key;
    NumberOrNA (*of)(const ChainAnalysis&);
};

// The per-chain figures, in the order both forms write them; the outcome sits after targetCpk.
constexpr Figure LEADING_FIGURES[] = {
    {"nominalGap", [](const ChainAnalysis& a) { return NumberOrNA(a.nominalGap); }},
    {"worstCaseTolerance", [](const ChainAnalysis& a) { return NumberOrNA(a.worstCaseTolerance); }},
    {"rssTolerance", [](const ChainAnalysis& a) { return NumberOrNA(a.rssTolerance); }},
    {"cp", [](const ChainAnalysis& a) { return a.cp; }},
    {"cpk", [](const ChainAnalysis& a) { return a.cpk; }},
    {"targetCpk", [](const ChainAnalysis& a) { return NumberOrNA(a.targetCpk); }},
};
constexpr Figure GASKET_FIGURES[] = {
    {"gasketCompressionMinPct", [](const ChainAnalysis& a) { return a.gasketCompressionMinPct; }},
    {"gasketCompressionMidPct", [](const ChainAnalysis& a) { return a.gasketCompressionMidPct; }},
    {"gasketCompressionMaxPct", [](const ChainAnalysis& a) { return a.gasketCompressionMaxPct; }},
};
constexpr Figure DEFECT_FIGURES[] = {
    {"ppmBelow", [](const ChainAnalysis& a) { return a.ppmBelow; }},
    {"ppmAbove", [](const ChainAnalysis& a) { return a.ppmAbove; }},
    {"ppmTotal", [](const ChainAnalysis& a) { return a.ppmTotal; }},
};

void appendRowMetrics(std::string& out, const ToleranceChain& chain, const ChainAnalysis& a) {
    out.push_back('[');
    for (std::size_t i = 0; i < a.rowMetrics.size(); ++i) {
        const RowMetrics& m = a.rowMetrics[i];
        if (i > 0) out.push_back(',');
        json::ObjectWriter row(out);
        row.text("id", chain.chainRows[i].id);
        jsonFigure(row, "variance", m.variance);
        jsonFigure(row, "stdDeviation", m.stdDeviation);
        jsonFigure(row, "effectOnTotal", m.effectOnTotal);
        row.close();
    }
    out.push_back(']');
}

// The classical alternatives to plain RSS, kept after the established fields.
void appendMethods(json::ObjectWriter& o, const StackMethods& m) {
    jsonFigure(o, "rss3SigmaTolerance", m.rss3Sigma);
    jsonFigure(o, "mrssTolerance", m.mrss);
    jsonFigure(o, "benderTolerance", m.bender);
    jsonFigure(o, "sigmaLevel", m.sigmaLevel);
    jsonFigure(o, "ppmTotalLongTerm", m.ppmTotalLongTerm);
}

void appendChain(std::string& out, const ToleranceChain& chain, const ChainAnalysis& a, const StackMethods& m,
                 const ChainSimulation* simulation) {
    json::ObjectWriter o(out);
    o.text("id", chain.id);
    o.text("label", formatChainLabel(chain, LOCALE_EN_US));
    for (const Figure& f : LEADING_FIGURES) jsonFigure(o, f.key, f.of(a));
    o.text("analysisOutcome", toText(a.analysisOutcome));
    for (const Figure& f : GASKET_FIGURES) jsonFigure(o, f.key, f.of(a));
    appendRowMetrics(o.member("rowMetrics"), chain, a);
    for (const Figure& f : DEFECT_FIGURES) jsonFigure(o, f.key, f.of(a));
    appendMethods(o, m);
    if (simulation) appendSimulationJson(o, chain, *simulation);
    o.close();
}

// A figure as the JSON writes it, without the quotes of its texts.
std::string csvFigure(const NumberOrNA& v) {
    return v.isNA() ? std::string("NA") : formatShortest(v.number());
}

// RFC 4180: a cell with a comma, a quote or a line break is quoted, its quotes doubled.
void appendCsvCell(std::string& line, std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(cell);
        return;
    }
    line.push_back('"');
    for (char c : cell) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

void appendCsvLine(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out.push_back(',');
        appendCsvCell(out, cells[i]);
    }
    out.append("\r\n");
}

}  // namespace

std::string analyzeJson(const std::vector<FileReport>& reports) {
    std::string out;
    json::ObjectWriter document(out);
    std::string& files = document.member("files");
    files.push_back('[');
    for (std::size_t f = 0; f < reports.size(); ++f) {
        const FileReport& r = reports[f];
        if (f > 0) out.push_back(',');
        json::ObjectWriter file(out);
        file.text("path", r.path);
        if (!r.error.empty()) {
            file.text("error", r.error);
        } else {
            file.text("projectName", r.project.projectName);
            std::string& chains = file.member("chains");
            chains.push_back('[');
            for (std::size_t c = 0; c < r.project.chains.size(); ++c) {
                if (c > 0) out.push_back(',');
                appendChain(out, *r.project.chains[c], r.analyses[c], r.methods[c],
                            r.simulations.empty() ? nullptr : &r.simulations[c]);
            }
            chains.push_back(']');
        }
        file.close();
    }
    files.push_back(']');
    document.close();
    out.push_back('\n');
    return out;
}

std::string csvTextCell(std::string_view text) {
    std::string cell;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        cell.push_back('\'');
    cell.append(text);
    return cell;
}

std::string analyzeCsv(const std::vector<FileReport>& reports) {
    std::vector<std::string> head = {"path", "projectName", "id", "label"};
    for (const Figure& f : LEADING_FIGURES) head.emplace_back(f.key);
    head.emplace_back("analysisOutcome");
    for (const Figure& f : GASKET_FIGURES) head.emplace_back(f.key);
    for (const Figure& f : DEFECT_FIGURES) head.emplace_back(f.key);
    std::string out;
    appendCsvLine(out, head);
    for (const FileReport& r : reports) {
        if (!r.error.empty()) continue;  // reported on standard error, and in the exit status
        for (std::size_t c = 0; c < r.project.chains.size(); ++c) {
            const ToleranceChain& chain = *r.project.chains[c];
            const ChainAnalysis& a = r.analyses[c];
            std::vector<std::string> cells = {csvTextCell(r.path), csvTextCell(r.project.projectName),
                                              csvTextCell(chain.id),
                                              csvTextCell(formatChainLabel(chain, LOCALE_EN_US))};
            for (const Figure& f : LEADING_FIGURES) cells.push_back(csvFigure(f.of(a)));
            cells.emplace_back(toText(a.analysisOutcome));
            for (const Figure& f : GASKET_FIGURES) cells.push_back(csvFigure(f.of(a)));
            for (const Figure& f : DEFECT_FIGURES) cells.push_back(csvFigure(f.of(a)));
            appendCsvLine(out, cells);
        }
    }
    return out;
}

}  // namespace zelkora::cli
