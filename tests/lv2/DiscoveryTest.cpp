// SPDX-License-Identifier: BSL-1.0
// What a host finds in the library before it creates an instance.
#include "BuiltLibraries.hpp"
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Lv2TestHost {
namespace {

TEST(Discovery, IndexZeroIsThePluginWithEveryCallback) {
    const LV2_Descriptor* found = discover(0);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->URI, ORVEL_PLUGIN_URI);
    EXPECT_NE(found->instantiate, nullptr);
    EXPECT_NE(found->connect_port, nullptr);
    EXPECT_NE(found->activate, nullptr);
    EXPECT_NE(found->run, nullptr);
    EXPECT_NE(found->deactivate, nullptr);
    EXPECT_NE(found->cleanup, nullptr);
    EXPECT_NE(found->extension_data, nullptr);
    EXPECT_EQ(discover(0), found) << "one constant descriptor";
}

TEST(Discovery, EveryOtherIndexHasNoPlugin) {
    for (const uint32_t index : {1u, 2u, 0x80000000u, 0xffffffffu}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(discover(index), nullptr);
    }
}

TEST(Discovery, ExtensionDataOffersOnlyTheOptionsInterface) {
    const auto* options = static_cast<const LV2_Options_Interface*>(
        descriptor().extension_data(LV2_OPTIONS__interface));
    ASSERT_NE(options, nullptr);
    EXPECT_NE(options->get, nullptr);
    EXPECT_NE(options->set, nullptr);
    for (const char* uri : {LV2_OPTIONS__options, LV2_OPTIONS_PREFIX, LV2_OPTIONS__interface "x",
                            "http://lv2plug.in/ns/ext/state#interface",
                            "http://lv2plug.in/ns/ext/worker#interface", ""}) {
        SCOPED_TRACE(uri);
        EXPECT_EQ(descriptor().extension_data(uri), nullptr);
    }
}

// What a binutils command prints about a library, line by line.
std::vector<std::string> outputLines(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> lines;
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return lines;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
        lines.emplace_back(line);
    return lines;
}

std::set<std::string> definedDynamicSymbols(const char* library) {
    std::set<std::string> names;
    for (const std::string& line :
         outputLines(std::string(ORVEL_NM) + " -D --defined-only '" + library + "'")) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

// The DT_NEEDED entries: " 0x... (NEEDED)  Shared library: [libc.so.6]".
std::set<std::string> neededLibraries(const char* library) {
    std::set<std::string> names;
    const std::string marker = "Shared library: [";
    for (const std::string& line :
         outputLines(std::string(ORVEL_READELF) + " -d '" + library + "'")) {
        const size_t start = line.find(marker);
        const size_t end = line.find(']', start);
        if (start != std::string::npos && end != std::string::npos)
            names.insert(line.substr(start + marker.size(), end - start - marker.size()));
    }
    return names;
}

// Everything else, standard-library instances included, stays inside; the
// same for every plug-in library of the build.
TEST(Discovery, LibraryExportsExactlyTheTwoEntryPoints) {
    const std::set<std::string> expected = {"lv2_descriptor", "lv2_generate_ttl"};
    EXPECT_EQ(definedDynamicSymbols(ORVEL_LV2_MODULE_PATH), expected);
    for (const std::string& library : builtLibraries())
        EXPECT_EQ(definedDynamicSymbols(library.c_str()), expected) << library;
}

// Thread-local data of the initial-exec kind takes room from the loader's
// small static reserve, which fragments as hosts load and unload plug-ins
// until a load fails.
TEST(Discovery, NoLibraryAsksForStaticThreadLocalRoom) {
    for (const std::string& library : builtLibraries()) {
        const std::vector<std::string> lines =
            outputLines(std::string(ORVEL_READELF) + " -d '" + library + "'");
        ASSERT_FALSE(lines.empty()) << library;
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("STATIC_TLS"), std::string::npos) << library << ": " << line;
    }
}

// A host built against another C++ runtime loads the library: it needs the C
// library alone (its maths included), the C++ runtime is linked in.
// Instrumented builds need the sanitizer runtimes as well.
TEST(Discovery, LibraryNeedsNothingButTheCLibrary) {
#ifdef ORVEL_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer build's libraries need the sanitizer and C++ runtimes";
#endif
    const std::set<std::string> cLibrary = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2",
                                            "ld-linux-aarch64.so.1"};
    std::vector<std::string> libraries = builtLibraries();
    libraries.push_back(ORVEL_LV2_TIME_PROBE_PATH);
    for (const std::string& library : libraries) {
        SCOPED_TRACE(library);
        const std::set<std::string> needed = neededLibraries(library.c_str());
        EXPECT_EQ(needed.count("libc.so.6"), 1u);
        for (const std::string& name : needed)
            EXPECT_EQ(cLibrary.count(name), 1u) << "needs " << name;
    }
}

} // namespace
} // namespace Lv2TestHost
