// SPDX-License-Identifier: BSL-1.0
// The two ways orvel-phaser-render fails, each with its own exit status.
#pragma once

#include <stdexcept>

namespace OrvelRender {

// A mistake in the arguments themselves; the tool exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A problem with the files, the plug-in or the values; exit status 1.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace OrvelRender
