// Reading one project file for the command-line tool, with an English reason on failure.
#pragma once

#include <optional>
#include <string>

#include "core/model/records.hpp"

namespace zelkora::cli {

struct ProjectRead {
    std::optional<Project> project;
    std::string error;  // set when project is empty
};

ProjectRead readProject(const std::string& path);

}  // namespace zelkora::cli
