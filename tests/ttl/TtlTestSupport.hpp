// SPDX-License-Identifier: BSL-1.0
// What the description-file tests share: a scratch working directory, file
// reading, and a plug-in library loaded as a host or build tool loads it.
#pragma once

#include "PluginLibrary.hpp"

#include <filesystem>
#include <string>

namespace TtlTest {

// A fresh directory that is also the working directory while the object
// lives; removed with everything in it afterwards.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const noexcept { return fPath; }

private:
    std::filesystem::path fPrevious;
    std::filesystem::path fPath;
};

// The whole file; fails the calling test (and returns "") when it cannot be read.
std::string readFile(const std::filesystem::path& path);

void writeFile(const std::filesystem::path& path, const std::string& text);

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
