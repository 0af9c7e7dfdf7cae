// SPDX-License-Identifier: BSL-1.0
#include "PluginExporter.hpp"

#include "Diagnostics.hpp"

#include <cmath>
#include <limits>

namespace PlugKit {

namespace {

// What a failed check hands out instead of a record: read-only, process-wide.
const String kNeutralText;
const AudioPort kNeutralAudioPort;
const ParameterRanges kNeutralRanges;
// Its count is 0 and its points are null, so a caller that loops over count entries visits nothing
// and never touches the null array.
const ParameterEnumeration kNeutralEnumeration;

// One function serves the text, range and enumeration getters, because the pointer to member picks
// the field. It hands out a reference, so neutral must outlive the call: pass the namespace-scope
// constants, never a temporary.
template <typename Field>
const Field& fieldOr(const Parameter* parameter, Field Parameter::*field,
                     const Field& neutral) noexcept {
    // Both branches are const lvalues of the same type, so the result refers to the record itself
    // and nothing is copied.
    return parameter != nullptr ? parameter->*field : neutral;
}

} // namespace

// The initialisers rely on fPlugin being declared before fData. Where createPlugin gives null,
// fData is null too, and the checks of the later calls catch both. fData is only borrowed: the
// plug-in owns the records.
PluginExporter::PluginExporter()
    : fPlugin(createPlugin()), fData(fPlugin != nullptr ? fPlugin->fData.get() : nullptr),
      fIsActive(false) {
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return;
    if (!PLUGKIT_CHECK(fData != nullptr))
        return;
    const PluginInfo& info = getPluginInfo();
    // The init calls are virtual, so they wait until the plug-in is fully constructed; made from
    // the Plugin constructor, they would not reach the subclass.
    for (uint32_t i = 0; i < info.audioInputCount; ++i)
        fPlugin->initAudioPort(true, i, fData->audioPorts[i]);
    for (uint32_t i = 0; i < info.audioOutputCount; ++i)
        fPlugin->initAudioPort(false, i, fData->audioPorts[info.audioInputCount + i]);
    for (uint32_t i = 0; i < fData->parameterCount; ++i)
        fPlugin->initParameter(i, fData->parameters[i]);
}

// An active plug-in is not deactivated first: destruction alone tears it down.
PluginExporter::~PluginExporter() {
    // This also frees the records behind fData, so references obtained from the getters end here.
    // Without a plug-in, deleting null does nothing.
    delete fPlugin;
}

// Calling through the pointer to member still dispatches virtually, so a subclass's override
// supplies the text.
const char* PluginExporter::pluginText(const char* (Plugin::*getter)() const) const noexcept {
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return "";
    return (fPlugin->*getter)();
}

const char* PluginExporter::getName() const noexcept {
    return pluginText(&Plugin::getName);
}

const char* PluginExporter::getDescription() const noexcept {
    return pluginText(&Plugin::getDescription);
}

const char* PluginExporter::getMaker() const noexcept {
    return pluginText(&Plugin::getMaker);
}

const char* PluginExporter::getHomePage() const noexcept {
    return pluginText(&Plugin::getHomePage);
}

const char* PluginExporter::getLicense() const noexcept {
    return pluginText(&Plugin::getLicense);
}

uint32_t PluginExporter::getVersion() const noexcept {
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return 0;
    return fPlugin->getVersion();
}

uint32_t PluginExporter::getAudioInputCount() const noexcept {
    return getPluginInfo().audioInputCount;
}

uint32_t PluginExporter::getAudioOutputCount() const noexcept {
    return getPluginInfo().audioOutputCount;
}

const AudioPort& PluginExporter::getAudioPort(bool input, uint32_t index) const noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return kNeutralAudioPort;
    // Outputs are stored behind the inputs, as the constructor filled them: with 2 inputs, output
    // 1 is record 3.
    return fData->audioPorts[input ? index : getPluginInfo().audioInputCount + index];
}

// The LV2 binding also calls this for its side effect: without a plug-in, the failed check reports
// that on each block.
uint32_t PluginExporter::getParameterCount() const noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return 0;
    return fData->parameterCount;
}

// Inline: every parameter access passes here, on the audio thread too.
inline const Parameter* PluginExporter::checkedParameter(uint32_t index) const noexcept {
    // The null test must come first, since the second half reads through fData. With 3 parameters,
    // indexes 0 to 2 pass and 3 fails.
    if (!PLUGKIT_CHECK(fData != nullptr && index < fData->parameterCount))
        return nullptr;
    return &fData->parameters[index];
}

uint32_t PluginExporter::getParameterHints(uint32_t index) const noexcept {
    const Parameter* const parameter = checkedParameter(index);
    return parameter != nullptr ? parameter->hints : 0;
}

bool PluginExporter::isParameterOutput(uint32_t index) const noexcept {
    // Hints of 0x11 (automatable output) give true; a trigger's 0x22 gives false, as does a
    // refused index, whose hints read as 0.
    return (getParameterHints(index) & kParameterIsOutput) != 0;
}

uint32_t PluginExporter::getParameterDesignation(uint32_t index) const noexcept {
    const Parameter* const parameter = checkedParameter(index);
    return parameter != nullptr ? parameter->designation : kParameterDesignationNull;
}

const String& PluginExporter::getParameterName(uint32_t index) const noexcept {
    return fieldOr(checkedParameter(index), &Parameter::name, kNeutralText);
}

const String& PluginExporter::getParameterShortName(uint32_t index) const noexcept {
    return fieldOr(checkedParameter(index), &Parameter::shortName, kNeutralText);
}

const String& PluginExporter::getParameterSymbol(uint32_t index) const noexcept {
    return fieldOr(checkedParameter(index), &Parameter::symbol, kNeutralText);
}

const String& PluginExporter::getParameterUnit(uint32_t index) const noexcept {
    return fieldOr(checkedParameter(index), &Parameter::unit, kNeutralText);
}

const String& PluginExporter::getParameterDescription(uint32_t index) const noexcept {
    return fieldOr(checkedParameter(index), &Parameter::description, kNeutralText);
}

const ParameterRanges& PluginExporter::getParameterRanges(uint32_t index) const noexcept {
    return fieldOr(checkedParameter(index), &Parameter::ranges, kNeutralRanges);
}

const ParameterEnumeration& PluginExporter::getParameterEnumeration(uint32_t index) const noexcept {
    // ParameterEnumeration can be moved but not copied, so it has to be returned by reference.
    return fieldOr(checkedParameter(index), &Parameter::enumeration, kNeutralEnumeration);
}

void PluginExporter::reportUnreachableParameter(uint32_t index) const noexcept {
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return;
    // Called only for the message it prints; the record is not needed.
    static_cast<void>(checkedParameter(index));
}

// The flag changes first, so it is already right while the plug-in's own
// activate or deactivate runs.
void PluginExporter::activate() noexcept {
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return;
    // The condition is printed by its source text, spacing included.
    // clang-format off
    if (!PLUGKIT_CHECK(! fIsActive))
        return;
    // clang-format on
    fIsActive = true;
    // After run has activated the plug-in by itself, a later explicit activate stops at the check
    // above, so the plug-in is not activated twice in a row.
    fPlugin->activate();
}

void PluginExporter::deactivate() noexcept {
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return;
    if (!PLUGKIT_CHECK(fIsActive))
        return;
    // With the flag cleared, a further run call activates the plug-in again through
    // activateForRun.
    fIsActive = false;
    fPlugin->deactivate();
}

void PluginExporter::setTimePosition(const TimePosition& position) noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return;
    fData->timePosition = position;
    // Must follow the copy, which overwrites updated with the caller's value. Of several positions
    // set before one run, the last wins.
    fData->timePosition.updated = true;
}

void PluginExporter::setTimePositionReports(TimePositionReports& reports) noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return;
    // Only the address is kept, so the caller must point this elsewhere before reports is
    // destroyed, as the LV2 binding does after each whole block.
    fData->timePositionReports = &reports;
}

void PluginExporter::reportMissingPluginForRun() const noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return;
    PLUGKIT_CHECK(fPlugin != nullptr);
}

// Checks nothing itself: runKnown calls it after finding the flag clear, with the plug-in known to
// exist. It runs on the audio thread, so the plug-in's activate must be real-time safe.
void PluginExporter::activateForRun() noexcept {
    fIsActive = true;
    fPlugin->activate();
}

// The plug-in is not told about either change: it keeps what it set up at
// creation, and the new value lives in PrivateData only.
void PluginExporter::setBufferSize(uint32_t bufferSize) noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return;
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return;
    // This check only reports: a length of 1 is printed and still stored.
    PLUGKIT_CHECK(bufferSize >= 2);
    if (fData->bufferSize != bufferSize)
        fData->bufferSize = bufferSize;
}

void PluginExporter::setSampleRate(double sampleRate) noexcept {
    if (!PLUGKIT_CHECK(fData != nullptr))
        return;
    if (!PLUGKIT_CHECK(fPlugin != nullptr))
        return;
    PLUGKIT_CHECK(sampleRate > 0.0);
    // Not d_isNotZero: a NaN difference must count as a change and be stored.
    if (std::fabs(fData->sampleRate - sampleRate) < std::numeric_limits<double>::epsilon())
        return;
    // Neighbouring doubles near 48000 lie further apart than epsilon, so at audio rates only an
    // equal value returns early; 44100 to 48000 is stored.
    fData->sampleRate = sampleRate;
}

// Prints nothing when the plug-in is missing, unlike the checked calls, so a binding can ask once
// and then choose the unchecked accessors.
bool PluginExporter::hasPlugin() const noexcept {
    return fPlugin != nullptr && fData != nullptr;
}

uint32_t PluginExporter::getBufferSize() const noexcept {
    return fData != nullptr ? fData->bufferSize : 0;
}

double PluginExporter::getSampleRate() const noexcept {
    return fData != nullptr ? fData->sampleRate : 0.0;
}

} // namespace PlugKit
