// SPDX-License-Identifier: BSL-1.0
// The phaser library's own description files, written by lv2_generate_ttl
// through dlopen as the build tool does, against the hand-written files.
#include "TtlTestPaths.hpp"
#include "TtlTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using TtlTest::readFile;

namespace fs = std::filesystem;

// Has the phaser library write its manifest and description under various base names and compares
// them with the expected files byte for byte. The fixture pairs a scratch directory with the
// loaded library; its tests call generate(), or generateReportingOutput() when the progress text
// matters too, and then read the results by relative name. Two tests do without the fixture: one
// inspects the bundle the build left behind, the other runs the build tool as a shell command.
class PhaserDescriptionFiles : public testing::Test {
protected:
    TtlTest::ScratchDirectory fDirectory;
    TtlTest::GeneratorLibrary fLibrary{TtlTest::kPhaserLibrary};
};

// The expected manifest for another base name than the bundle's.
std::string expectedManifestFor(const std::string& basename) {
    // The search text takes in the opening bracket and the dot, so that only file references
    // match: for "sub/x", "<orvel-phaser-ext." becomes "<sub/x.", and for an empty name it becomes
    // "<.".
    return TtlTest::replaced(readFile(TtlTest::kExpectedManifest),
                             std::string("<") + TtlTest::kBundleName + ".", "<" + basename + ".");
}

TEST_F(PhaserDescriptionFiles, MatchTheHandWrittenFilesByteForByte) {
    fLibrary.generate(TtlTest::kBundleName);
    EXPECT_EQ(readFile("manifest.ttl"), readFile(TtlTest::kExpectedManifest));
    EXPECT_EQ(readFile(std::string(TtlTest::kBundleName) + ".ttl"),
              readFile(TtlTest::kExpectedDescription));
}

TEST_F(PhaserDescriptionFiles, ReportTwoProgressLinesOnStandardOutput) {
    EXPECT_EQ(fLibrary.generateReportingOutput(TtlTest::kBundleName),
              "Writing manifest.ttl... done!\n"
              "Writing orvel-phaser-ext.ttl... done!\n");
}

// Nothing is generated here: the test reads what the build has already put in the bundle
// directory.
TEST(BuildTreeBundle, HoldsTheGeneratedFilesBesideTheLibrary) {
    const fs::path bundle = TtlTest::kBundleDirectory;
    EXPECT_TRUE(fs::is_regular_file(bundle / (std::string(TtlTest::kBundleName) + ".so")));
    EXPECT_EQ(readFile(bundle / "manifest.ttl"), readFile(TtlTest::kExpectedManifest));
    EXPECT_EQ(readFile(bundle / (std::string(TtlTest::kBundleName) + ".ttl")),
              readFile(TtlTest::kExpectedDescription));
}

// An entry left from an earlier build that swallows every write, as /dev/full
// does, must not pass for the files of this build.
TEST(BuildTool, ReplacesEarlierFilesInsteadOfWritingThroughThem) {
    const TtlTest::ScratchDirectory directory;
    const std::string description = std::string(TtlTest::kBundleName) + ".ttl";
    for (const char* name : {"manifest.ttl", description.c_str()})
        fs::create_symlink("/dev/full", name);
    // The single quotes keep a path with spaces in one argument, and the tool's progress lines are
    // discarded.
    const std::string command = std::string("'") + TtlTest::kBuildTool + "' '" +
                                TtlTest::kPhaserLibrary + "' . '" + TtlTest::kBundleName +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"manifest.ttl", description.c_str()}) {
        SCOPED_TRACE(name);
        // symlink_status looks at the entry itself instead of following a link. The assertion must
        // come before the reads below, because reading /dev/full through a surviving link yields
        // null bytes without end.
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
    }
    EXPECT_EQ(readFile("manifest.ttl"), readFile(TtlTest::kExpectedManifest));
    EXPECT_EQ(readFile(description), readFile(TtlTest::kExpectedDescription));
}

TEST_F(PhaserDescriptionFiles, EmptyAndNullBaseNamesNameTheFilesByTheirExtensionAlone) {
    // The cast gives both list elements the type const char*; a bare nullptr would keep the list's
    // type from being deduced.
    for (const char* basename : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(basename == nullptr ? "null" : "empty");
        // Neither file of the previous run may stand in for this run's.
        fs::remove("manifest.ttl");
        fs::remove(".ttl");
        EXPECT_EQ(fLibrary.generateReportingOutput(basename),
                  "Writing manifest.ttl... done!\nWriting .ttl... done!\n");
        EXPECT_EQ(readFile("manifest.ttl"), expectedManifestFor(""));
        // The description is compared with the unaltered expected file, since the base name shows
        // up only in the manifest.
        EXPECT_EQ(readFile(".ttl"), readFile(TtlTest::kExpectedDescription));
    }
}

// No directory "sub" exists, so x.ttl cannot be opened. The progress line still says done, and the
// last check shows that the directory was not created on the way.
TEST_F(PhaserDescriptionFiles, BaseNameWithAMissingDirectoryWritesTheManifestOnly) {
    EXPECT_EQ(fLibrary.generateReportingOutput("sub/x"),
              "Writing manifest.ttl... done!\nWriting sub/x.ttl... done!\n");
    EXPECT_EQ(readFile("manifest.ttl"), expectedManifestFor("sub/x"));
    EXPECT_FALSE(fs::exists("sub"));
}

TEST_F(PhaserDescriptionFiles, BaseNameWithAnExistingDirectoryWritesIntoIt) {
    fs::create_directory("sub");
    fLibrary.generate("sub/x");
    EXPECT_EQ(readFile("manifest.ttl"), expectedManifestFor("sub/x"));
    EXPECT_EQ(readFile("sub/x.ttl"), readFile(TtlTest::kExpectedDescription));
}

TEST_F(PhaserDescriptionFiles, ReplaceLongerExistingFiles) {
    // If the files were opened without truncation, the end of this filler would remain after the
    // new text and the comparison would fail.
    const std::string longer(20000, '#');
    TtlTest::writeFile("manifest.ttl", longer);
    TtlTest::writeFile("orvel-phaser-ext.ttl", longer);
    fLibrary.generate(TtlTest::kBundleName);
    EXPECT_EQ(readFile("manifest.ttl"), readFile(TtlTest::kExpectedManifest));
    EXPECT_EQ(readFile("orvel-phaser-ext.ttl"), readFile(TtlTest::kExpectedDescription));
}

// Directories in the files' places cannot be opened as files: nothing is
// written, and the progress lines read as usual.
TEST_F(PhaserDescriptionFiles, UnwritableFilesStillReportDone) {
    fs::create_directory("manifest.ttl");
    fs::create_directory("orvel-phaser-ext.ttl");
    EXPECT_EQ(fLibrary.generateReportingOutput(TtlTest::kBundleName),
              "Writing manifest.ttl... done!\n"
              "Writing orvel-phaser-ext.ttl... done!\n");
    EXPECT_TRUE(fs::is_empty("manifest.ttl"));
    EXPECT_TRUE(fs::is_empty("orvel-phaser-ext.ttl"));
}

} // namespace
