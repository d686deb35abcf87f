// `zelkora-cli convert IN OUT`: a project file of any model version written in the current model.
#pragma once

#include <iosfwd>
#include <string>

namespace zelkora::cli {

// OUT "-" is standard output. Exit status 0, or 2 with the reason on err when IN cannot be read
// or OUT cannot be written (nothing is written then).
int runConvert(const std::string& in, const std::string& outPath, std::ostream& out, std::ostream& err);

}  // namespace zelkora::cli
