// SPDX-License-Identifier: BSL-1.0
#include "DiagnosticsCapture.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace FrameworkTest {

// Turns what an action prints on standard error into a list of condition and file pairs.
// failuresOf chains the two halves: capturedStderr runs the action and collects its text, then
// parseFailures matches that text line by line. The line number must be present but is dropped, so
// expected failures hold when framework source lines move.
void PrintTo(const ReportedFailure& failure, std::ostream* stream) {
    *stream << '"' << failure.condition << "\" in " << failure.file;
}

std::string capturedStderr(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

std::vector<ReportedFailure> parseFailures(const std::string& text) {
    // The condition group is greedy, so a condition that contains quotes itself is still captured
    // whole.
    static const std::regex kLine(
        "\x1b\\[31massertion failure: \"(.*)\" in file (.*), line [1-9][0-9]*\x1b\\[0m");
    std::vector<ReportedFailure> failures;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a closing line feed the rest is reported and dropped, never parsed.
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated text on standard error: " << text.substr(start);
            break;
        }
        const std::string line = text.substr(start, end - start);
        std::smatch match;
        if (std::regex_match(line, match, kLine))
            failures.push_back({match[1], match[2]});
        else
            ADD_FAILURE() << "not a failed-check line: " << line;
        start = end + 1;
    }
    return failures;
}

std::vector<ReportedFailure> failuresOf(const std::function<void()>& action) {
    return parseFailures(capturedStderr(action));
}

ReportedFailure failureIn(const char* unit, const char* condition) {
    return {condition, std::string(PLUGKIT_SOURCE_DIR) + "/" + unit};
}

} // namespace FrameworkTest
