// SPDX-License-Identifier: BSL-1.0
#include "TtlTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace TtlTest {

std::string outputOf(const std::string& command) {
    // unique_ptr skips its deleter for a null pointer, so a failed popen never reaches pclose.
    struct PipeCloser {
        void operator()(FILE* pipe) const { pclose(pipe); }
    };
    const std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    std::string output;
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    // Appends by the count read, so zero bytes in the output survive; a count of 0 ends the loop.
    for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, read);
    return output;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so replacing "a" with "aa" does not find its own
    // result again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

GeneratorLibrary::GeneratorLibrary(const char* path) : fLibrary(path) {
    if (!fLibrary.isLoaded())
        ADD_FAILURE() << "cannot load " << path << ": " << fLibrary.error();
    else if (fLibrary.generator() == nullptr)
        ADD_FAILURE() << path << " does not export lv2_generate_ttl";
}

void GeneratorLibrary::generate(const char* basename) const {
    // The constructor's failure does not stop the test, so this check returns before a null
    // generator could be called.
    ASSERT_TRUE(isLoaded());
    fLibrary.generator()(basename);
}

std::string GeneratorLibrary::generateReportingOutput(const char* basename) const {
    // A failed assertion inside generate returns just from generate, so the capture is still ended
    // below.
    testing::internal::CaptureStdout();
    generate(basename);
    return testing::internal::GetCapturedStdout();
}

} // namespace TtlTest
