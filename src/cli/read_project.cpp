#include "cli/read_project.hpp"

#include <new>

#include "core/files/bounded_read.hpp"
#include "core/persistence/project_file.hpp"

namespace zelkora::cli {

ProjectRead readProject(const std::string& path) {
    ProjectRead r;
    try {
        auto read = files::readRegularFile(path);
        if (!read.bytes) {
            r.error = read.error;
            return r;
        }
        auto parsed = parseProjectFile(*read.bytes);
        if (parsed.project) {
            r.project = std::move(*parsed.project);
        } else {
            r.error = std::move(parsed.error);
        }
    } catch (const std::bad_alloc&) {
        r.project.reset();
        r.error = "not enough memory to read the file";
    }
    return r;
}

}  // namespace zelkora::cli
