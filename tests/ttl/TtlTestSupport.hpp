// SPDX-License-Identifier: BSL-1.0
// What the description-file tests share: the tests' scratch files (from
// tests/support), text replacement, shell commands' output, and a plug-in
// library loaded as a host or build tool loads it.
#pragma once

#include "PluginLibrary.hpp"
#include "ScratchFiles.hpp"

#include <filesystem>
#include <string>

namespace TtlTest {

using TestSupport::readFile;
using TestSupport::ScratchDirectory;
using TestSupport::writeFile;

// The text with every occurrence of from replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to);

// What a shell command writes on standard output; fails the calling test
// when it cannot be started.
std::string outputOf(const std::string& command);

// A plug-in library opened with dlopen, and its description generator.
class GeneratorLibrary {
public:
    explicit GeneratorLibrary(const char* path);

    bool isLoaded() const noexcept { return fLibrary.generator() != nullptr; }
    void generate(const char* basename) const;
    // Standard output of one generate call.
    std::string generateReportingOutput(const char* basename) const;

private:
    TestSupport::PluginLibrary fLibrary;
};

} // namespace TtlTest
