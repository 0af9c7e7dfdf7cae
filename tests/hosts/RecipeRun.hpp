// SPDX-License-Identifier: BSL-1.0
// A README recipe run as a user on a machine without a desktop session would
// paste it into a shell: bash, in a scratch folder of its own that is also
// its home and temporary folder, with no D-Bus session bus, no runtime folder
// and no sound server of the user's, and the build tree's bundles on the LV2
// path. Every process the recipe starts is ended when it has run, however it
// ends; one still running then is a recipe that does not stop what it
// starts, and is reported. What its JACK server leaves in /dev/shm is
// removed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace ReadmeTest {

struct RecipeResult {
    int exitCode = -1; // 128 + N when stopped by signal N
    bool timedOut = false;
    std::string log; // what it printed, with bash's trace of every command
    // The processes it left running when it ended, as "pid command line".
    std::vector<std::string> leftRunning;
};

// The scratch folder, removed with everything in it on destruction.
class RecipeFolder {
public:
    RecipeFolder();
    ~RecipeFolder();
    RecipeFolder(const RecipeFolder&) = delete;
    RecipeFolder& operator=(const RecipeFolder&) = delete;

    std::string path(const std::string& name) const { return fDir + "/" + name; }
    // The JACK server name the recipe's programs use by default
    // (JACK_DEFAULT_SERVER), of this build tree's runs alone.
    const std::string& jackServer() const { return fJackServer; }

    // Runs script under `bash -eux` in the folder (errors stop it, unset
    // variables are errors), for at most limit.
    RecipeResult run(const std::string& script, std::chrono::seconds limit) const;

private:
    void removeJackLeftovers() const;

    std::string fDir;
    std::string fJackServer;
    std::string fRunMark; // an environment entry only the recipe's processes carry
};

} // namespace ReadmeTest
