// SPDX-License-Identifier: BSL-1.0
#include "Lv2TestHost.hpp"

#include "PluginLibrary.hpp"

#include <iterator>
#include <memory>
#include <mutex>

namespace Lv2TestHost {

namespace {

using DescriptorFunction = TestSupport::PluginLibrary::Discover;

// A test fails where its library does not load or has no discovery function.
class Library {
public:
    // ADD_FAILURE records the failure without leaving the constructor, so the object still exists
    // and library() can return it. Each module is constructed once, so the message lands in the
    // test that uses it first.
    explicit Library(const char* path) : fLibrary(path) {
        if (!fLibrary.isLoaded())
            ADD_FAILURE() << "cannot load " << path << ": " << fLibrary.error();
        else if (fLibrary.discover() == nullptr)
            ADD_FAILURE() << "no lv2_descriptor in " << path;
    }

    DescriptorFunction discover() const { return fLibrary.discover(); }

private:
    TestSupport::PluginLibrary fLibrary;
};

// Each loaded once, on first use; in the order of Module.
const Library& library(Module module) {
    // The enumerator's value indexes this table, so a path in the wrong place loads another
    // module's library.
    static const char* const kPaths[] = {ORVEL_LV2_MODULE_PATH,
                                         ORVEL_LV2_OUTPUT_PROBE_PATH,
                                         ORVEL_LV2_INTERLEAVED_PROBE_PATH,
                                         ORVEL_LV2_TIME_PROBE_PATH,
                                         ORVEL_LV2_WHOLE_TIME_PROBE_PATH,
                                         ORVEL_LV2_MISSING_PROBE_PATH,
                                         ORVEL_LV2_PHASER_LFO_PATH,
                                         ORVEL_LV2_PHASER_LFO_STEREO_PATH};
    // Catches a missing or surplus path, but not two swapped ones, and relies on PhaserLfoStereo
    // staying the last enumerator.
    static_assert(std::size(kPaths) == static_cast<size_t>(Module::PhaserLfoStereo) + 1);
    // Static, so a library stays loaded between tests and the descriptor references that instances
    // hold remain valid.
    static std::unique_ptr<const Library> loaded[std::size(kPaths)];
    static std::once_flag loading[std::size(kPaths)];
    const size_t index = static_cast<size_t>(module);
    // One flag for each module, so asking for one library does not load the others.
    std::call_once(loading[index],
                   [index] { loaded[index] = std::make_unique<const Library>(kPaths[index]); });
    return *loaded[index];
}

} // namespace

const LV2_Descriptor* discover(uint32_t index, Module module) {
    const DescriptorFunction function = library(module).discover();
    return function == nullptr ? nullptr : function(index);
}

const LV2_Descriptor& descriptor(Module module) {
    // Static because the caller receives a reference that must outlive this call.
    static const LV2_Descriptor kNone{};
    const LV2_Descriptor* found = discover(0, module);
    if (found == nullptr) {
        ADD_FAILURE() << "lv2_descriptor(0) gave no descriptor";
        return kNone;
    }
    return *found;
}

// fDescriptor is declared before fHandle and so is initialized first, which the instantiate call
// depends on. A null handle is kept without recording a failure; tests ask valid().
Instance::Instance(double sampleRate, const LV2_Feature* const* features, Module module)
    : fDescriptor(descriptor(module)),
      fHandle(fDescriptor.instantiate(&fDescriptor, sampleRate, "/nonexistent/", features)) {}

Instance::~Instance() {
    // A failed instantiate left nothing to clean up.
    if (fHandle != nullptr)
        fDescriptor.cleanup(fHandle);
}

// The plug-in keeps the pointer for later runs, so the caller's buffer must outlive them.
void Instance::connect(uint32_t port, void* data) {
    fDescriptor.connect_port(fHandle, port, data);
}

void Instance::activate() {
    fDescriptor.activate(fHandle);
}

void Instance::deactivate() {
    fDescriptor.deactivate(fHandle);
}

void Instance::run(uint32_t frames) {
    fDescriptor.run(fHandle, frames);
}

uint32_t Instance::setOptions(const OptionList& options) {
    return optionsInterface().set(fHandle, options.records());
}

// The answers are written into the caller's own records, which must end with a zeroed one as LV2
// requires.
uint32_t Instance::getOptions(LV2_Options_Option* options) {
    return optionsInterface().get(fHandle, options);
}

const LV2_Options_Interface& Instance::optionsInterface() const {
    static const LV2_Options_Interface kNone{};
    const void* found = fDescriptor.extension_data(LV2_OPTIONS__interface);
    if (found == nullptr) {
        ADD_FAILURE() << "the plug-in offers no options interface";
        return kNone;
    }
    return *static_cast<const LV2_Options_Interface*>(found);
}

Message plain(const char* text) {
    // The null source file is what makes matches() compare the whole line as plain text.
    return {text, nullptr};
}

Message failedCheck(const char* condition, const char* sourceFile) {
    return {condition, sourceFile};
}

// Compared character for character with the path in the printed message, so PLUGKIT_SOURCE_DIR
// must be spelled as the framework's build spells it.
const char* const kExporterSource = PLUGKIT_SOURCE_DIR "/src/PluginExporter.cpp";
const char* const kPluginSource = PLUGKIT_SOURCE_DIR "/src/Plugin.cpp";

std::string stderrOf(const std::function<void()>& action) {
    // GoogleTest allows one stderr capture at a time, so action must not call stderrOf itself.
    // Failed expectations inside action go to standard output and do not mix with the text.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

namespace {

bool isDecimal(const std::string& text) {
    // The empty case needs its own test, since find_first_not_of also gives npos for an empty
    // string.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The line number is the one part of a failed-check line not known here.
bool matches(const std::string& line, const Message& expected) {
    // Lines keep their newline, so a last line printed without one does not match.
    if (expected.sourceFile == nullptr)
        return line == expected.text + "\n";
    const std::string head = "\x1b[31massertion failure: \"" + expected.text + "\" in file " +
                             expected.sourceFile + ", line ";
    const std::string tail = "\x1b[0m\n";
    // The length check comes first: it keeps the subtractions here and below from wrapping around,
    // and head and tail from overlapping.
    if (line.size() < head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    return isDecimal(line.substr(head.size(), line.size() - head.size() - tail.size()));
}

// Each piece keeps its newline: "a\n\nb" gives "a\n", "\n" and "b". Empty text gives no lines, so
// an empty expectation means that nothing at all was printed.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

} // namespace

testing::AssertionResult printsExactly(const std::string& text,
                                       const std::vector<Message>& expected) {
    const std::vector<std::string> lines = splitLines(text);
    bool same = lines.size() == expected.size();
    // Runs only when the counts agree, which keeps expected[i] in range, and stops at the first
    // mismatch.
    for (size_t i = 0; same && i < lines.size(); ++i)
        same = matches(lines[i], expected[i]);
    if (same)
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "standard error held:\n" << text << "expected " << expected.size() << " line(s):";
    for (const Message& message : expected)
        failure << "\n  " << (message.sourceFile ? "failed check " : "") << message.text;
    return failure;
}

} // namespace Lv2TestHost
