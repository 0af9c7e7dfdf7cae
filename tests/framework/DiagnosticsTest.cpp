// SPDX-License-Identifier: BSL-1.0
#include "Diagnostics.hpp"
#include "DiagnosticsCapture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace PlugKit;
using FrameworkTest::capturedStderr;

namespace {

// Checks the exact bytes that the diagnostics write to standard error, and the results they hand
// back. The printing tests run a call under capturedStderr and compare the whole text, so a stray
// byte fails them. The last test needs no capture and walks a table of edge values.
TEST(DiagnosticsTest, FailedCheckPrintsOneRedLineAndTheProgramGoesOn) {
    bool passed = true;
    int line = 0;
    const std::string printed = capturedStderr([&] {
        // Must stay directly above the check, since __LINE__ + 1 stands for the next line.
        line = __LINE__ + 1;
        passed = PLUGKIT_CHECK(1 + 1 == 3);
    });
    EXPECT_FALSE(passed);
    EXPECT_EQ(printed, "\x1b[31massertion failure: \"1 + 1 == 3\" in file " +
                           std::string(__FILE__) + ", line " + std::to_string(line) + "\x1b[0m\n");
}

TEST(DiagnosticsTest, PassedCheckPrintsNothing) {
    bool passed = false;
    EXPECT_EQ(capturedStderr([&] { passed = PLUGKIT_CHECK(2 > 1); }), "");
    EXPECT_TRUE(passed);
}

TEST(DiagnosticsTest, CheckEvaluatesItsConditionOnce) {
    int evaluations = 0;
    // The first evaluation gives 1 == 0, so the check fails and its printing path is covered too.
    capturedStderr([&] { PLUGKIT_CHECK(++evaluations == 0); });
    EXPECT_EQ(evaluations, 1);
}

TEST(DiagnosticsTest, PrintErrorWritesPlainTextAndLineFeed) {
    EXPECT_EQ(capturedStderr([] { d_printError("missing %s (%d)", "feature", 2); }),
              "missing feature (2)\n");
}

TEST(DiagnosticsTest, PrintErrorRedSurroundsTextWithColourCodes) {
    EXPECT_EQ(capturedStderr([] { d_printErrorRed("value %u", 42u); }),
              "\x1b[31mvalue 42\x1b[0m\n");
}

// The epsilon itself, about 2.22e-16, already counts as not zero in either sign, while 1e-16 does
// not.
TEST(DiagnosticsTest, IsNotZeroRejectsValuesBelowTheDoubleEpsilonAndNaN) {
    const struct {
        double value;
        bool notZero;
    } cases[] = {
        {0.0, false},
        {-0.0, false},
        {1e-16, false},
        {-1e-16, false},
        {std::nan(""), false},
        {2.220446049250313e-16, true},
        {-2.220446049250313e-16, true},
        {-1.0, true},
        {std::numeric_limits<double>::infinity(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(d_isNotZero(c.value), c.notZero);
    }
}

} // namespace
