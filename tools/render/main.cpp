// SPDX-License-Identifier: BSL-1.0
// orvel-phaser-render: applies the Orvel phaser LV2 plug-ins to audio files.
#include "CommandLine.hpp"
#include "Render.hpp"
#include "RenderError.hpp"
#include "StopSignals.hpp"

#include <cstdio>
#include <exception>
#include <new>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Hands the status back unchanged, so a catch block can print the message and end main in one
// statement.
int fail(const char* message, int status) {
    std::fprintf(stderr, "orvel-phaser-render: %s\n", message);
    return status;
}

// Failures leave as exceptions, so each return 0 is reached only after its call has finished
// normally.
int dispatch(const OrvelRender::CommandLine& line) {
    switch (line.command) {
    case OrvelRender::Command::Help:
        std::fputs(OrvelRender::helpText().c_str(), stdout);
        return 0;
    case OrvelRender::Command::Version:
        // ORVEL_VERSION must expand to a string literal, since it is joined to the text before it
        // at compile time.
        std::puts("orvel-phaser-render " ORVEL_VERSION);
        return 0;
    case OrvelRender::Command::ListControls:
        std::fputs(OrvelRender::listControls(line.settings).c_str(), stdout);
        return 0;
    case OrvelRender::Command::ListPresets:
        std::fputs(OrvelRender::listPresets(line.settings).c_str(), stdout);
        return 0;
    case OrvelRender::Command::Render:
        OrvelRender::render(line.settings);
        return 0;
    }
    // Reached only if command holds a value none of the cases names.
    return kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    // Comes before dispatch so that the handlers are in place before a render can create its
    // temporary file.
    OrvelRender::installStopHandlers();
    try {
        return dispatch(OrvelRender::parseCommandLine(argc, argv));
    } catch (const OrvelRender::UsageError& error) {
        // Must be caught ahead of std::exception, its base through runtime_error, or a usage
        // mistake would exit with 1 instead of 2.
        return fail(error.what(), kExitUsage);
    } catch (const std::bad_alloc&) {
        return fail("out of memory", kExitFailure);
    } catch (const std::exception& error) {
        return fail(error.what(), kExitFailure);
    }
}
