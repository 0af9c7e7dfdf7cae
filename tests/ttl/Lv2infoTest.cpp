// SPDX-License-Identifier: BSL-1.0
// lv2info, the LV2 command-line browser, finds both bundles from the build
// tree and from an installed copy, with nothing but LV2_PATH pointing at them.
#include "PhaserSettings.hpp"
#include "TtlTestPaths.hpp"
#include "TtlTestSupport.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Runs the lv2info tool through a shell and searches its printed text for names, library paths and
// port symbols. Each test only picks a folder; one shared check queries both plug-in URIs there,
// with LV2_PATH set to that folder alone. The second test first installs into a staging directory
// under the temporary directory, then repeats the check on that copy.
std::string lv2info(const std::string& folder, const char* uri) {
    return TtlTest::outputOf("LV2_PATH='" + folder + "' '" + TtlTest::kLv2info + "' '" + uri +
                             "' 2>&1");
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void expectBothListed(const std::string& folder) {
    SCOPED_TRACE(folder);
    const std::string lfo = lv2info(folder, TtlTest::kLfoPhaseUri);
    EXPECT_TRUE(holds(lfo, "Name:              Orvel LFO phase")) << lfo;
    EXPECT_TRUE(holds(lfo, "/orvel-lfo-phase.lv2/orvel-lfo-phase.so")) << lfo;
    // The trailing newline makes each symbol match to its end, so "rate" is not satisfied by a
    // longer symbol that starts with it.
    for (const char* symbol : {"lv2_audio_in_1", "lv2_audio_out_1", "lv2_audio_out_2",
                               "lv2_events_in", "rate", "sync", "beats", "offset"})
        EXPECT_TRUE(holds(lfo, std::string("Symbol:      ") + symbol + "\n")) << symbol;
    const std::string phaser = lv2info(folder, PhaserSettings::kUri);
    EXPECT_TRUE(holds(phaser, "Name:              Orvel phaser Ext")) << phaser;
    EXPECT_TRUE(holds(phaser, "/orvel-phaser-ext.lv2/orvel-phaser-ext.so")) << phaser;
    for (const char* symbol : {"lv2_audio_in_1", "lv2_audio_in_2", "lv2_audio_out_1", "lv2_enabled",
                               "color", "feedback_depth", "feedback_hpf_cutoff", "mix"})
        EXPECT_TRUE(holds(phaser, std::string("Symbol:      ") + symbol + "\n")) << symbol;
}

TEST(Lv2info, ListsBothBundlesOfTheBuildTree) {
    expectBothListed(TtlTest::kLv2BuildDirectory);
}

TEST(Lv2info, ListsBothBundlesAfterInstall) {
    const std::filesystem::path stage =
        std::filesystem::temp_directory_path() / ("orvel-lv2info-" + std::to_string(getpid()));
    const std::string prefix = "/opt/orvel-install-check";
    // DESTDIR puts the stage in front of the install paths. The word "installed" is printed only
    // if cmake succeeds, and its own output is discarded.
    const std::string install = "DESTDIR='" + stage.string() + "' '" + TtlTest::kCmake +
                                "' --install '" + TtlTest::kBuildDirectory + "' --prefix " +
                                prefix + " >/dev/null 2>&1 && echo installed";
    ASSERT_EQ(TtlTest::outputOf(install), "installed\n");
    // The install folder is relative to the prefix, or absolute.
    const std::filesystem::path folder = TtlTest::kLv2InstallDirectory;
    // A relative "lib/lv2" gives stage + "/opt/orvel-install-check/lib/lv2"; an absolute
    // "/usr/lib/lv2" gives stage + "/usr/lib/lv2".
    expectBothListed(stage.string() + (folder.is_absolute() ? "" : prefix + "/") + folder.string());
    std::filesystem::remove_all(stage);
}

} // namespace
