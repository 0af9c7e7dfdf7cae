// SPDX-License-Identifier: BSL-1.0
// The renderer tests' own folder per test and the arguments every render
// shares.
#pragma once

#include "RenderTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace RenderTest {

inline const std::string kPrefix = "orvel-phaser-render: ";
inline const std::vector<std::string> kBundle{"--bundle", ORVEL_BUNDLE_DIR};

class RenderFixture : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "orvel-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fDir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(fDir); }

    std::string path(const std::string& name) const { return fDir + "/" + name; }

    // Renders with the build tree's bundle (the phaser's, unless another is
    // given) and expects silent success.
    Audio renderOk(std::vector<std::string> arguments, const std::string& output,
                   const std::vector<std::string>& bundle = kBundle) {
        arguments.insert(arguments.begin(), bundle.begin(), bundle.end());
        const ProcessResult result = runRenderer(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, "");
        return readAudio(output);
    }

    std::string fDir;
};

} // namespace RenderTest
