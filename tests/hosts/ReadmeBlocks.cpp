// SPDX-License-Identifier: BSL-1.0
#include "ReadmeBlocks.hpp"

#include <regex>
#include <sstream>
#include <stdexcept>

namespace ReadmeTest {

namespace {

// The line must start with the marker, so an indented one is not recognised. The captured names
// keep their surrounding spaces, which words() drops.
const std::regex kMarker(R"(^<!--\s*readme-test:([^>]*)-->\s*$)");
const std::string kIndent = "    ";

bool blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

bool indented(const std::string& line) {
    // A line shorter than four characters compares unequal rather than throwing; a tab does not
    // count as indentation.
    return line.compare(0, kIndent.size(), kIndent) == 0;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> result;
    for (std::string word; stream >> word;) {
        result.push_back(word);
    }
    return result;
}

// The indented block starting at or after lines[from], past blank lines;
// blank lines inside it belong to it, those after it do not.
CommandBlock blockAfter(const std::vector<std::string>& lines, size_t from) {
    size_t first = from;
    while (first < lines.size() && blank(lines[first])) {
        ++first;
    }
    CommandBlock block;
    block.line = static_cast<int>(first) + 1;
    std::string pendingBlanks;
    for (size_t n = first; n < lines.size(); ++n) {
        // Tested before the indentation, so a line of only four spaces counts as blank, not as a
        // command.
        if (blank(lines[n])) {
            // Held back until another indented line follows: "    a", "", "    b", "", "text"
            // gives "a\n\nb\n".
            pendingBlanks += "\n";
            continue;
        }
        if (!indented(lines[n])) {
            break;
        }
        block.text += pendingBlanks + lines[n].substr(kIndent.size()) + "\n";
        pendingBlanks.clear();
    }
    return block;
}

} // namespace

std::map<std::string, std::vector<CommandBlock>> markedBlocks(const std::string& markdown) {
    std::vector<std::string> lines;
    std::istringstream stream(markdown);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    std::map<std::string, std::vector<CommandBlock>> blocks;
    std::smatch match;
    for (size_t n = 0; n < lines.size(); ++n) {
        if (!std::regex_match(lines[n], match, kMarker)) {
            continue;
        }
        const std::string where = "README.md line " + std::to_string(n + 1);
        const std::vector<std::string> names = words(match[1].str());
        if (names.empty()) {
            throw std::runtime_error(where + ": the marker names no recipe");
        }
        // As an index, n + 1 is the line after the marker. A second marker there is not indented,
        // ends the search with empty text and so throws: recipes sharing a block must share one
        // marker.
        const CommandBlock block = blockAfter(lines, n + 1);
        if (block.text.empty()) {
            throw std::runtime_error(where + ": no indented command block follows the marker");
        }
        for (const std::string& name : names) {
            // A name repeated within one marker gets the block twice, and scriptOf() would then
            // put it in the script twice.
            blocks[name].push_back(block);
        }
    }
    return blocks;
}

} // namespace ReadmeTest
