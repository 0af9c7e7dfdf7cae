// SPDX-License-Identifier: BSL-1.0
// A third-party host run as a user runs it from the build tree: the build's
// bundles first on the LV2 path, nothing on its input, everything it prints
// gathered in one text.
#pragma once

#include "RenderTestSupport.hpp"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace RenderTest {

// text as one word for the shell.
inline std::string shellQuoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs the program and its arguments with the extra environment entries
// ("NAME=value"); returns its exit code (128 + N where signal N ended it)
// and all it printed, standard error included, in out.
inline ProcessResult runWithBuildBundles(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment = {}) {
    std::string command = "LV2_PATH=" + shellQuoted(ORVEL_LV2_PATH);
    for (const std::string& entry : environment) {
        const size_t equals = entry.find('=');
        command += " " + entry.substr(0, equals + 1) + shellQuoted(entry.substr(equals + 1));
    }
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    command += " </dev/null 2>&1";
    ProcessResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.out.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace RenderTest
