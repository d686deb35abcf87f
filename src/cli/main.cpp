// zelkora-cli: stack-up figures and PDF reports of project files for scripts and build pipelines,
// conversion of older project files to the current model, and the update check for administrators.
//
// Every command is one table of CLI11 options, built by its own add* function, which returns the
// function that runs it once the arguments are parsed. A new command is one more add* function and
// one more entry in commandsOf(); a new option is one more line in its command's table.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/analyze_command.hpp"
#include "cli/check_update_command.hpp"
#include "cli/convert_command.hpp"
#include "cli/fit_command.hpp"
#include "cli/report_command.hpp"
#include "cli/solve_command.hpp"
#include "core/update/product_info.hpp"

namespace {

using zelkora::cli::AnalyzeFormat;

struct Command {
    CLI::App* app = nullptr;
    std::string usage;  // its line of the usage, without "zelkora-cli "
    std::function<int()> run;
};

constexpr const char* EXIT_2 = "2 for a usage error (with the usage on standard error)";

// analyze's --simulate [N] and --seed S, taken out of the arguments before CLI11 reads them: N is
// optional, and only an argument of digits after --simulate is taken as N, not a FILE.
zelkora::cli::SimulationRequest& analyzeSimulation() {
    static zelkora::cli::SimulationRequest request;
    return request;
}

// Returns a problem, or ""; `kept` gets the other arguments.
std::string takeSimulationOptions(int argc, char** argv, std::vector<char*>& kept) {
    using zelkora::cli::readUnsigned64;
    zelkora::cli::SimulationRequest& request = analyzeSimulation();
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const bool analyze = argc > 1 && std::string_view(argv[1]) == "analyze";
        if (a == "--" || !analyze || i < 2) {
            if (a == "--" && analyze) {
                kept.insert(kept.end(), argv + i, argv + argc);
                break;
            }
            kept.push_back(argv[i]);
            continue;
        }
        std::optional<std::string> value;
        if (a.rfind("--simulate=", 0) == 0 || a.rfind("--seed=", 0) == 0) value = a.substr(a.find('=') + 1);
        const std::string name = a.substr(0, a.find('='));
        if (name == "--simulate") {
            request.enabled = true;
            if (!value && i + 1 < argc && readUnsigned64(argv[i + 1])) value = argv[++i];
            if (value) {
                const auto n = readUnsigned64(*value);
                if (!n || *n < zelkora::MIN_SIMULATION_SAMPLES || *n > zelkora::MAX_SIMULATION_SAMPLES)
                    return "--simulate takes a number of samples from 1000 to 100000000";
                request.samples = n;
            }
        } else if (name == "--seed") {
            if (!value && i + 1 < argc) value = argv[++i];
            const auto seed = value ? readUnsigned64(*value) : std::nullopt;
            if (!seed) return "--seed takes an unsigned 64-bit integer";
            request.enabled = true;
            request.seed = seed;
        } else {
            kept.push_back(argv[i]);
        }
    }
    return "";
}

Command addAnalyze(CLI::App& tool) {
    struct Args {
        std::vector<std::string> files;
        std::string format = "text";
        bool json = false;
    };
    auto a = std::make_shared<Args>();
    CLI::App* cmd = tool.add_subcommand("analyze", "Stack-up figures of every chain of project files");
    cmd->add_option("FILE", a->files, "Project files (*.zelkora.json)")->required()->type_name("FILE");
    auto* format = cmd->add_option("--format", a->format, "Output: text tables (default), json or csv")
                       ->check(CLI::IsMember({"text", "json", "csv"}))
                       ->type_name("FORMAT");
    cmd->add_flag("--json", a->json, "Same as --format json")->excludes(format);
    cmd->footer(
        std::string(
            "Reads each project file and analyses every chain: nominal gap, worst-case and RSS\n"
            "tolerance, Cp, Cpk, target Cpk, the verdict (OK, NOT OK or NA), the predicted parts\n"
            "per million outside the limits and the yield; one table per file.\n"
            "json: {\"files\":[{\"path\",\"projectName\",\"chains\":[{\"id\",\"label\",\"nominalGap\",\n"
            "  \"worstCaseTolerance\",\"rssTolerance\",\"cp\",\"cpk\",\"targetCpk\",\"analysisOutcome\",\n"
            "  \"gasketCompressionMinPct\",\"gasketCompressionMidPct\",\"gasketCompressionMaxPct\",\n"
            "  \"rowMetrics\":[{\"id\",\"variance\",\"stdDeviation\",\"effectOnTotal\"}],\n"
            "  \"ppmBelow\",\"ppmAbove\",\"ppmTotal\",\"rss3SigmaTolerance\",\"mrssTolerance\",\n"
            "  \"benderTolerance\",\"sigmaLevel\",\"ppmTotalLongTerm\"}]}]}; figures that are not\n"
            "  available are \"NA\";\n"
            "  a file that cannot be read is {\"path\",\"error\"}.\n"
            "--simulate [N], --seed S: also each chain's seeded Monte Carlo (N samples, 1000 to\n"
            "  100000000, and seed S, an unsigned 64-bit integer; else the chain's own) and its exact\n"
            "  defect rate: the table gains the simulated ppm, its 95 % interval and the exact ppm;\n"
            "  json adds after each chain's fields \"simulation\":{\"samples\",\"seed\",\"mean\",\n"
            "  \"stdDeviation\",\"pp\",\"ppk\",\"p00135\",\"p50\",\"p99865\",\"ppmBelow\",\"ppmAbove\",\n"
            "  \"ppmTotal\",\"ppmTotalLow\",\"ppmTotalHigh\",\"interferencePpm\":{rowId:ppm}},\n"
            "  \"exactPpmBelow\",\"exactPpmAbove\",\"exactPpmTotal\" (\"NA\" where there is none).\n"
            "csv: a head line, then one line per chain with the same figures (no row metrics);\n"
            "  text cells that begin with = + - @ tab or CR get a leading ' (no formulas).\n"
            "Exit status: 2 when a file could not be read or the output could not be written,\n"
            "else 1 when a chain is NOT OK, else 0; ") +
        EXIT_2 + ".");
    auto run = [a] {
        AnalyzeFormat f = AnalyzeFormat::Text;
        if (a->json || a->format == "json") f = AnalyzeFormat::Json;
        if (a->format == "csv") f = AnalyzeFormat::Csv;
        return zelkora::cli::runAnalyze(a->files, f, std::cout, std::cerr, analyzeSimulation());
    };
    return {cmd, "analyze [--format text|json|csv] [--json] FILE...", run};
}

Command addConvert(CLI::App& tool) {
    struct Args {
        std::string in;
        std::string out;
    };
    auto a = std::make_shared<Args>();
    CLI::App* cmd = tool.add_subcommand("convert", "Writes a project file in the current model");
    cmd->add_option("IN", a->in, "Project file of any model version")->required()->type_name("FILE");
    cmd->add_option("OUT", a->out, "File to write, or - for standard output")->required()->type_name("FILE");
    cmd->footer(std::string("Reads a project file of any model version and writes it in the current model\n"
                            "(version 6) to OUT, replacing OUT in one step. OUT must be a regular file or\n"
                            "not exist yet (a folder, device or FIFO is refused); a replaced file keeps its\n"
                            "permissions (less setuid/setgid) and, where allowed, its owner.\n"
                            "Exit status: 0, or 2 when IN cannot be read or OUT cannot be written; ") +
                EXIT_2 + ".");
    return {cmd, "convert IN OUT",
            [a] { return zelkora::cli::runConvert(a->in, a->out, std::cout, std::cerr); }};
}

// en and zh are accepted for the two locales the reports are written in.
std::string reportLocale(std::string value) {
    if (value == "en-US" || value == "en") return "en-US";
    if (value == "zh-CN" || value == "zh") return "zh-CN";
    throw CLI::ValidationError("unknown locale '" + value + "' (en-US or zh-CN)");
}

Command addReport(CLI::App& tool) {
    struct Args {
        zelkora::cli::ReportRequest request;
        std::string chain;
    };
    auto a = std::make_shared<Args>();
    zelkora::cli::ReportRequest* r = &a->request;
    CLI::App* cmd = tool.add_subcommand("report", "Writes the PDF report of a project file");
    cmd->add_option("FILE", r->file, "Project file")->required()->type_name("FILE");
    cmd->add_option("-o,--output", r->out, "PDF file to write")
        ->required()
        ->type_name("OUT.pdf")
        ->check([](const std::string& v) {
            return v.empty() ? std::string("needs a file name") : std::string();
        });
    CLI::Option* chain =
        cmd->add_option("--chain", a->chain, "Report only the chain with this ID (interfaceId) or id")
            ->type_name("ID");
    cmd->add_option("--locale", r->locale, "Language: en-US (default) or zh-CN; en and zh also")
        ->transform(reportLocale)
        ->type_name("en-US|zh-CN");
    cmd->footer(std::string("Writes the A4 PDF project report (a summary page, then every chain), or with\n"
                            "--chain the report of that chain (the first when several share an ID).\n"
                            "Needs no display. OUT is replaced in one step; on any failure nothing is\n"
                            "written.\n"
                            "Exit status: 0, or 2 when FILE cannot be read, has no such chain, or OUT\n"
                            "cannot be written; ") +
                EXIT_2 + ".");
    return {cmd, "report FILE -o OUT.pdf [--chain ID] [--locale en-US|zh-CN]", [a, chain] {
                if (chain->count() > 0) a->request.chain = a->chain;
                return zelkora::cli::runReport(a->request, std::cerr);
            }};
}

Command addCheckUpdate(CLI::App& tool) {
    struct Args {
        zelkora::ProductInfo product;
        bool json = false;
    };
    auto a = std::make_shared<Args>();
    CLI::App* cmd = tool.add_subcommand("check-update", "Asks whether a newer version has been released");
    cmd->add_flag("--json", a->json, "Print the result as JSON");
    cmd->add_option("--manifest-url", a->product.releaseManifestUrl,
                    "Ask this http(s) address for the manifest")
        ->type_name("URL");
    cmd->add_option("--api-url", a->product.releaseApiUrl, "Ask this http(s) address when the manifest fails")
        ->type_name("URL");
    cmd->footer(
        std::string("Asks the release manifest for a newer version, as the program's Check for\n"
                    "Updates does (without its one-hour cache), and prints one line.\n"
                    "json: {\"status\":\"update-available\",\"currentVersion\",\"remoteVersion\",\n"
                    "  \"releasedAt\",\"downloadUrl\",\"downloadLabel\"}, {\"status\":\"up-to-date\",\n"
                    "  \"currentVersion\",\"remoteVersion\"} or {\"status\":\"error\",\"message\"}.\n"
                    "Built-in addresses: " ZELKORA_RELEASE_MANIFEST_URL "\n"
                    "                    " ZELKORA_RELEASE_API_URL "\n"
                    "HTTPS_PROXY, HTTP_PROXY and ALL_PROXY (either case) are honoured; each request\n"
                    "gives up after 30 seconds.\n"
                    "Exit status: 0 up to date, 1 an update is available, 2 the check failed; ") +
        EXIT_2 + ".");
    return {cmd, "check-update [--json] [--manifest-url URL] [--api-url URL]",
            [a] { return zelkora::cli::runCheckUpdate(a->product, a->json, std::cout); }};
}

Command addFit(CLI::App& tool) {
    struct Args {
        std::string size;
        std::string toleranceClass;
        bool json = false;
    };
    auto a = std::make_shared<Args>();
    CLI::App* cmd = tool.add_subcommand("fit", "ISO 286 limit deviations of a tolerance class");
    cmd->add_option("SIZE", a->size, "Nominal size in mm (above 0 up to 3150)")
        ->required()
        ->type_name("SIZE");
    cmd->add_option("CLASS", a->toleranceClass, "Tolerance class: H7, g6, js5 ...")
        ->required()
        ->type_name("CLASS");
    cmd->add_flag("--json", a->json,
                  "Print {\"size\",\"class\",\"upperDeviation\",\"lowerDeviation\",\"itGrade\"}");
    cmd->footer(std::string("Prints the upper and lower deviation in mm and the IT grade.\n"
                            "Exit status: 0, or 2 for an unknown class or a size the standard does not\n"
                            "cover; ") +
                EXIT_2 + ".");
    return {cmd, "fit SIZE CLASS [--json]",
            [a] { return zelkora::cli::runFit(a->size, a->toleranceClass, a->json, std::cout, std::cerr); }};
}

Command addSolve(CLI::App& tool) {
    struct Args {
        std::string file;
        std::string chain;
        bool json = false;
    };
    auto a = std::make_shared<Args>();
    CLI::App* cmd = tool.add_subcommand("solve", "What to change in chains that miss their target Cpk");
    cmd->add_option("FILE", a->file, "Project file")->required()->type_name("FILE");
    CLI::Option* chain =
        cmd->add_option("--chain", a->chain, "Only the chain with this ID (interfaceId) or id")
            ->type_name("ID");
    cmd->add_flag("--json", a->json, "Print the suggestions as JSON");
    cmd->footer(
        std::string(
            "For every chain: the shift that centres the mean between the limits, the one factor on\n"
            "every tolerance that makes Cpk the target, and per row part the largest symmetric\n"
            "tolerance that reaches the target Cpk, or with which the worst case stays inside the\n"
            "limits, the other parts unchanged.\n"
            "json: "
            "{\"files\":[{\"path\",\"chains\":[{\"id\",\"label\",\"cpk\",\"targetCpk\",\"centreShift\",\n"
            "  "
            "\"scaleFactor\",\"rows\":[{\"id\",\"part\",\"toleranceForTarget\",\"toleranceForWorstCase\"}]}]}"
            "]};\n"
            "  \"NA\" where no figure exists.\n"
            "Exit status: 0 when every chain reaches its target, 1 when one does not, 2 when FILE\n"
            "cannot be read or has no such chain; ") +
        EXIT_2 + ".");
    return {cmd, "solve FILE [--chain ID] [--json]", [a, chain] {
                const std::optional<std::string> only =
                    chain->count() > 0 ? std::optional<std::string>(a->chain) : std::nullopt;
                return zelkora::cli::runSolve(a->file, only, a->json, std::cout, std::cerr);
            }};
}

std::vector<Command> commandsOf(CLI::App& tool) {
    return {addAnalyze(tool),     addConvert(tool), addReport(tool),
            addCheckUpdate(tool), addFit(tool),     addSolve(tool)};
}

std::string usageOf(const std::vector<Command>& commands, const CLI::App* only) {
    std::string usage;
    for (const Command& c : commands) {
        if (only && c.app != only) continue;
        usage += (usage.empty() ? "usage: zelkora-cli " : "       zelkora-cli ") + c.usage + '\n';
    }
    if (!only) usage += "       zelkora-cli [COMMAND] --help\n       zelkora-cli --version\n";
    return usage;
}

int usageError(const std::vector<Command>& commands, const CLI::App* command, std::string_view problem) {
    std::cerr << "zelkora-cli: " << (command ? command->get_name() + ": " : std::string()) << problem << '\n'
              << usageOf(commands, command);
    return 2;
}

int run(int argc, char** argv) {
    CLI::App tool("zelkora-cli - tolerance stack-ups of Zelkora project files (*.zelkora.json)",
                  "zelkora-cli");
    tool.set_version_flag("--version", std::string("zelkora-cli ") + zelkora::CURRENT_VERSION,
                          "Print the version and exit");
    tool.require_subcommand(1);
    tool.footer(
        "Only regular files are read, of at most 256 MiB, 100,000 chains and 250,000 rows.\n"
        "Errors are reported on standard error as: zelkora-cli: FILE: reason\n"
        "`--` ends the options: what follows is an operand even where it begins with '-'.");
    const std::vector<Command> commands = commandsOf(tool);

    // CLI11 would call an unknown command, or none, a missing one.
    if (argc < 2) return usageError(commands, nullptr, "no command given");
    const auto named = [&](const Command& c) { return c.app->get_name() == argv[1]; };
    const std::string_view first = argv[1];
    if (!first.starts_with('-') && std::none_of(commands.begin(), commands.end(), named))
        return usageError(commands, nullptr, "unknown command '" + std::string(first) + "'");
    if (first.starts_with('-') && first != "-h" && first != "--help" && first != "--version")
        return usageError(commands, nullptr, "unknown option '" + std::string(first) + "'");
    std::vector<char*> kept;
    if (const std::string problem = takeSimulationOptions(argc, argv, kept); !problem.empty())
        return usageError(commands, nullptr, problem);
    try {
        tool.parse(static_cast<int>(kept.size()), kept.data());
    } catch (const CLI::CallForHelp&) {
        std::cout << tool.help();  // the help of the command given, or of the tool
        return 0;
    } catch (const CLI::CallForVersion& e) {
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        const auto given = tool.get_subcommands();
        return usageError(commands, given.empty() ? nullptr : given.front(), e.what());
    }
    for (const Command& c : commands) {
        if (c.app->parsed()) return c.run();
    }
    return usageError(commands, nullptr, "no command given");
}

// Output that did not reach its destination (a full disk, a closed pipe) is a failure, not success.
// The stream keeps no reason, so the message gives none.
int finishOutput(int status) {
    std::cout.flush();
    if (std::cout && std::fclose(stdout) == 0) return status;
    std::cerr << "zelkora-cli: cannot write to standard output\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    int status = 2;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "zelkora-cli: not enough memory\n";
        status = 2;
    }
    return finishOutput(status);
}
