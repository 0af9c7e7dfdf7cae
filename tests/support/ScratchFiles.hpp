// SPDX-License-Identifier: BSL-1.0
// Files for the tests that write them, as the description generator does: a
// scratch working directory, and whole files read and written, each failing
// the calling test when it cannot do its work.
#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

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

} // namespace TestSupport
