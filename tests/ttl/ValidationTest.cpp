// SPDX-License-Identifier: BSL-1.0
// The build tree's description files against every installed LV2 schema
// (lv2_validate), with the few host-vocabulary terms they use declared in a
// vocabulary file of the tests' own.
#include "PhaserSettings.hpp"
#include "TtlTestPaths.hpp"
#include "TtlTestSupport.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Finding {
    std::string message;
    std::string subject;
    std::string predicate;
    std::string object;

    bool operator==(const Finding& other) const {
        return message == other.message && subject == other.subject &&
               predicate == other.predicate && object == other.object;
    }
};

void PrintTo(const Finding& finding, std::ostream* stream) {
    *stream << finding.message << " [" << finding.subject << " " << finding.predicate << " "
            << finding.object << "]";
}

struct Report {
    std::vector<Finding> findings;
    std::vector<std::string> otherLines;
    std::string summary;
};

bool startsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

// sord_validate prints each finding as "error: " or "warning: " and its
// message, then the statement's subject, predicate and object on indented
// lines. A schema file missing from this installation is only skipped.
Report parse(const std::string& output) {
    Report report;
    std::istringstream lines(output);
    const std::string indent = "       ";
    for (std::string line; std::getline(lines, line);) {
        if (startsWith(line, "error: ") || startsWith(line, "warning: ")) {
            Finding finding{line, "", "", ""};
            for (std::string* part : {&finding.subject, &finding.predicate, &finding.object}) {
                if (std::getline(lines, *part) && startsWith(*part, indent.c_str()))
                    part->erase(0, indent.size());
            }
            report.findings.push_back(finding);
        } else if (startsWith(line, "Found ")) {
            report.summary = line;
        } else if (!startsWith(line, "Skipping file /usr/lib/lv2/")) {
            report.otherLines.push_back(line);
        }
    }
    return report;
}

Report validate(const std::vector<std::string>& files) {
    std::string command =
        std::string(TtlTest::kLv2Validate) + " '" + TtlTest::kHostVocabulary + "'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    return parse(TtlTest::outputOf(command + " 2>&1"));
}

// The installed schemas do not make an lv2:Plugin a doap:Project, so the
// maintainer's domain is the one finding a sound description gets: one for
// each plug-in described.
void expectOnlyTheMaintainerDomain(const Report& report, const std::vector<std::string>& uris) {
    ASSERT_EQ(report.findings.size(), uris.size()) << report.summary;
    for (size_t i = 0; i < uris.size(); ++i) {
        const Finding maintainerDomain{
            "error: Subject not in domain <http://usefulinc.com/ns/doap#Project>", uris[i],
            "http://usefulinc.com/ns/doap#maintainer", ""};
        Finding finding = report.findings[i];
        finding.object = ""; // a blank node, whose label the validator invents
        EXPECT_EQ(finding, maintainerDomain);
    }
    const std::string summary = "Found " + std::to_string(uris.size()) + " errors among ";
    EXPECT_TRUE(startsWith(report.summary, summary.c_str())) << report.summary;
    EXPECT_EQ(report.otherLines, std::vector<std::string>{});
}

void expectOnlyTheMaintainerDomain(const Report& report, const std::string& uri) {
    expectOnlyTheMaintainerDomain(report, std::vector<std::string>{uri});
}

TEST(BundleValidation, BuildTreeFilesGetOnlyTheMaintainerDomainFinding) {
    const std::string bundle = TtlTest::kBundleDirectory;
    expectOnlyTheMaintainerDomain(
        validate({bundle + "/manifest.ttl", bundle + "/" + TtlTest::kBundleName + ".ttl"}),
        PhaserSettings::kUri);
}

TEST(BundleValidation, LfoPhaseBuildTreeFilesGetOnlyTheMaintainerDomainFinding) {
    const std::string bundle = TtlTest::kLfoPhaseBundleDirectory;
    expectOnlyTheMaintainerDomain(
        validate({bundle + "/manifest.ttl", bundle + "/orvel-lfo-phase.ttl"}),
        TtlTest::kLfoPhaseUri);
}

// Both editions, their presets included.
TEST(BundleValidation, PhaserLfoBuildTreeFilesGetOnlyTheMaintainerDomainFindings) {
    const std::string bundle = TtlTest::kPhaserLfoBundleDirectory;
    expectOnlyTheMaintainerDomain(
        validate({bundle + "/manifest.ttl", bundle + "/orvel-phaser.ttl",
                  bundle + "/orvel-phaser-stereo.ttl"}),
        std::vector<std::string>{TtlTest::kPhaserLfoUri, TtlTest::kPhaserLfoStereoUri});
}

struct ProbeLibrary {
    const char* path;
    const char* uri;
};

// The writer's other rules (other port counts, CV ports, the event input,
// scale points, custom units, the non-automatable property, neutral values)
// give valid files as well.
TEST(BundleValidation, ProbeFilesGetOnlyTheMaintainerDomainFinding) {
    const ProbeLibrary probes[] = {
        {TtlTest::kAudioPortsProbe, "https://probe.example/lv2/audio-ports"},
        {TtlTest::kControlPortsProbe, "https://probe.example/lv2/control-ports"},
        {TtlTest::kUnitsProbe, "https://probe.example/lv2/units"},
        {TtlTest::kSinglePortProbe, "https://probe.example/lv2/single-port"},
        {TtlTest::kEventsProbe, "https://probe.example/lv2/events"},
        {TtlTest::kFeatureFreeProbe, "https://probe.example/lv2/feature-free"},
        {TtlTest::kMissingPluginProbe, "https://probe.example/lv2/missing-plugin"},
    };
    for (const ProbeLibrary& probe : probes) {
        const char* const library = probe.path;
        SCOPED_TRACE(library);
        const TtlTest::ScratchDirectory directory;
        const TtlTest::GeneratorLibrary generator(library);
        testing::internal::CaptureStderr(); // the missing plug-in's failed checks
        generator.generateReportingOutput("probe");
        testing::internal::GetCapturedStderr();
        expectOnlyTheMaintainerDomain(validate({(directory.path() / "manifest.ttl").string(),
                                                (directory.path() / "probe.ttl").string()}),
                                      probe.uri);
    }
}

} // namespace
