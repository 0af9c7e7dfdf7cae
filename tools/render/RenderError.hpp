// SPDX-License-Identifier: BSL-1.0
// The two ways orvel-phaser-render fails, each with its own exit status, and
// how its messages show numbers.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace OrvelRender {

// A mistake in the arguments themselves (a control value outside the range
// the bundle declares included); the tool exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A problem with the files or the plug-in; exit status 1.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number as every message shows it, in the shortest of %g's forms
// (24000, 0.25, 1e+10).
inline std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace OrvelRender
