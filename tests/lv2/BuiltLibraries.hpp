// SPDX-License-Identifier: BSL-1.0
// Every plug-in library the build makes, from ORVEL_LV2_LIBRARIES (their
// paths, separated by colons).
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace Lv2TestHost {

inline std::vector<std::string> builtLibraries() {
    std::vector<std::string> paths;
    std::istringstream list(ORVEL_LV2_LIBRARIES);
    for (std::string path; std::getline(list, path, ':');)
        if (!path.empty())
            paths.push_back(path);
    return paths;
}

} // namespace Lv2TestHost
