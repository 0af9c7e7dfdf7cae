// SPDX-License-Identifier: BSL-1.0
#include "ScratchFiles.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace TestSupport {

namespace {

// Each call gets a directory of its own, so tests running side by side do not see each other's
// files.
std::filesystem::path makeScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters inside pattern itself, so the same string then names
    // the created directory.
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a scratch directory from " << pattern;
    return pattern;
}

} // namespace

ScratchDirectory::ScratchDirectory()
    : fPrevious(std::filesystem::current_path()), fPath(makeScratchDirectory()) {
    std::filesystem::current_path(fPath);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // Leaves the directory before removing it; the error_code overloads keep a failed cleanup from
    // throwing out of the destructor.
    std::filesystem::current_path(fPrevious, ignored);
    std::filesystem::remove_all(fPath, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path;
        return "";
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A failed open leaves the stream failed through the insertion, so one check covers both.
    if (!file)
        ADD_FAILURE() << "cannot write " << path;
}

} // namespace TestSupport
