// SPDX-License-Identifier: BSL-1.0
// Reads the framework's failed-check lines back from standard error, so tests
// can compare them whole.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace FrameworkTest {

struct ReportedFailure {
    std::string condition;
    std::string file;

    bool operator==(const ReportedFailure& other) const {
        return condition == other.condition && file == other.file;
    }
};

void PrintTo(const ReportedFailure& failure, std::ostream* stream);

// Runs action with standard error captured and returns all it wrote.
std::string capturedStderr(const std::function<void()>& action);

// Splits text into failed-check lines. Any byte that is not part of such a
// line (colour codes, quotes and the closing line feed included) fails the
// calling test.
std::vector<ReportedFailure> parseFailures(const std::string& text);

// The failed-check lines that action prints.
std::vector<ReportedFailure> failuresOf(const std::function<void()>& action);

// A failure expected from the framework source at unit (e.g. "src/Plugin.cpp").
ReportedFailure failureIn(const char* unit, const char* condition);

} // namespace FrameworkTest
