// `zelkora-cli analyze [--json] FILE...`: every chain of every project file, as tables or as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zelkora::cli {

// Exit status: 2 when a file could not be read, else 1 when a chain is "NOT OK", else 0.
int runAnalyze(const std::vector<std::string>& files, bool asJson, std::ostream& out, std::ostream& err);

}  // namespace zelkora::cli
