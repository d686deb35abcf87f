#include "cli/convert_command.hpp"

#include <ostream>

#include "cli/file_io.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora::cli {

int runConvert(const std::string& in, const std::string& outPath, std::ostream& out, std::ostream& err) {
    auto read = readFileBytes(in);
    if (!read.bytes) {
        err << "zelkora-cli: " << in << ": " << read.error << '\n';
        return 2;
    }
    const auto parsed = parseProjectFile(*read.bytes);
    if (!parsed.project) {
        err << "zelkora-cli: " << in << ": " << parsed.error << '\n';
        return 2;
    }
    const std::string text = serializeProject(*parsed.project);
    if (outPath == "-") {
        out << text;
        out.flush();
        if (!out) {
            err << "zelkora-cli: -: cannot write to standard output\n";
            return 2;
        }
        return 0;
    }
    if (auto failure = writeFileAtomically(outPath, text)) {
        err << "zelkora-cli: " << outPath << ": " << *failure << '\n';
        return 2;
    }
    return 0;
}

}  // namespace zelkora::cli
