// SPDX-License-Identifier: BSL-1.0
// The command blocks of README.md that the host recipes' tests run, found by
// the marker comment in front of each (ReadmeRecipesTest.cpp describes it).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace ReadmeTest {

struct CommandBlock {
    int line = 0;     // the README line of the block's first command
    std::string text; // its lines without the four spaces of indentation
};

// Every marked block by recipe name, each recipe's blocks in the README's
// order. Throws std::runtime_error naming the line of a marker that no
// indented block follows, or that names no recipe.
std::map<std::string, std::vector<CommandBlock>> markedBlocks(const std::string& markdown);

} // namespace ReadmeTest
