// Any bytes through the project-file reader; whatever it accepts must write and read back to the
// same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/persistence/project_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto first = zelkora::parseProjectFile(text);
    if (!first.ok()) {
        // A failure must say why, in words and as a reason the interface can word in its language.
        if (first.error.empty() || first.problem == zelkora::ProjectFileProblem::None) std::abort();
        return 0;
    }
    const std::string written = zelkora::serializeProject(*first.project, "2026-01-01T00:00:00.000Z");
    const auto second = zelkora::parseProjectFile(written);
    if (!second.ok()) std::abort();
    zelkora::Project expected = *first.project;
    expected.version = zelkora::CURRENT_MODEL_VERSION;
    expected.updatedAt = "2026-01-01T00:00:00.000Z";
    if (!zelkora::sameProject(expected, *second.project)) std::abort();
    if (zelkora::serializeProject(*second.project, "2026-01-01T00:00:00.000Z") != written) std::abort();
    return 0;
}
