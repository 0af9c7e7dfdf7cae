// SPDX-License-Identifier: BSL-1.0
// What a host finds in the library before it creates an instance.
#include "Lv2TestHost.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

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

std::set<std::string> definedDynamicSymbols(const char* library) {
    const std::string command = std::string(ORVEL_NM) + " -D --defined-only '" + library + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::set<std::string> names;
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    return names;
}

// Everything else, standard-library instances included, stays inside.
TEST(Discovery, LibraryExportsExactlyTheTwoEntryPoints) {
    const std::set<std::string> expected = {"lv2_descriptor", "lv2_generate_ttl"};
    EXPECT_EQ(definedDynamicSymbols(ORVEL_LV2_MODULE_PATH), expected);
}

} // namespace
} // namespace Lv2TestHost
