// SPDX-License-Identifier: BSL-1.0
// Writes the bundle's two Turtle files from a live plug-in instance, so that
// what a host reads before loading the library is what the library does once
// loaded: the same ports in the same order, the same ranges and defaults.
#include "Lv2TtlGenerator.hpp"

#include "Diagnostics.hpp"
#include "PluginExporter.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <limits>

namespace PlugKit {

namespace {

// Namespaces of the vocabularies that have no LV2 header.
constexpr char kDoapNamespace[] = "http://usefulinc.com/ns/doap#";
constexpr char kFoafNamespace[] = "http://xmlns.com/foaf/0.1/";
constexpr char kModNamespace[] = "http://moddevices.com/ns/mod#";
constexpr char kRdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr char kRdfsNamespace[] = "http://www.w3.org/2000/01/rdf-schema#";
constexpr char kNonAutomableUri[] = "http://kxstudio.sf.net/ns/lv2ext/props#NonAutomable";

// Prefix names are padded so that every namespace URI starts in one column.
struct Prefix {
    const char* paddedName;
    const char* uri;
};

// Which plug-ins a prefix is declared for.
enum class PrefixUse { kAlways, kWithEvents, kWithPresets, kWithStereoGroups };

struct ConditionalPrefix {
    Prefix prefix;
    PrefixUse use;
};

constexpr ConditionalPrefix kConditionalPrefixes[] = {
    {{"lv2:  ", LV2_CORE_PREFIX}, PrefixUse::kAlways},
    {{"pset: ", LV2_PRESETS_PREFIX}, PrefixUse::kWithPresets},
    {{"rdfs: ", kRdfsNamespace}, PrefixUse::kAlways},
};

// In alphabetical order; atom: and time: only where a plug-in has the event
// input that uses them, pset: where it has presets, pg: where its audio ports
// are stereo groups.
constexpr ConditionalPrefix kDescriptionPrefixes[] = {
    {{"atom: ", LV2_ATOM_PREFIX}, PrefixUse::kWithEvents},
    {{"doap: ", kDoapNamespace}, PrefixUse::kAlways},
    {{"foaf: ", kFoafNamespace}, PrefixUse::kAlways},
    {{"lv2:  ", LV2_CORE_PREFIX}, PrefixUse::kAlways},
    {{"mod:  ", kModNamespace}, PrefixUse::kAlways},
    {{"opts: ", LV2_OPTIONS_PREFIX}, PrefixUse::kAlways},
    {{"pg:   ", LV2_PORT_GROUPS_PREFIX}, PrefixUse::kWithStereoGroups},
    {{"pset: ", LV2_PRESETS_PREFIX}, PrefixUse::kWithPresets},
    {{"rdf:  ", kRdfNamespace}, PrefixUse::kAlways},
    {{"rdfs: ", kRdfsNamespace}, PrefixUse::kAlways},
    {{"time: ", LV2_TIME_PREFIX}, PrefixUse::kWithEvents},
    {{"unit: ", LV2_UNITS_PREFIX}, PrefixUse::kAlways},
};

constexpr const char* kOptionalFeatures[] = {LV2_CORE__hardRTCapable,
                                             LV2_BUF_SIZE__boundedBlockLength, nullptr};
// opts:options stays a prefixed name: the description declares opts:.
constexpr const char* kRequiredFeatures[] = {"opts:options", LV2_URID__map, nullptr};
// For a plug-in that needs nothing of the host: it takes any block length,
// so a host need not cut its cycles at automation points either.
constexpr const char* kAllOptionalFeatures[] = {LV2_CORE__hardRTCapable,
                                                LV2_BUF_SIZE__boundedBlockLength,
                                                LV2_BUF_SIZE__coarseBlockLength,
                                                "opts:options",
                                                LV2_URID__map,
                                                nullptr};
constexpr const char* kSupportedOptions[] = {LV2_BUF_SIZE__nominalBlockLength,
                                             LV2_BUF_SIZE__maxBlockLength,
                                             LV2_PARAMETERS__sampleRate, nullptr};

struct EntryList {
    const char* keyword;
    const char* const* entries;
};

constexpr EntryList kEntryLists[] = {
    {"lv2:optionalFeature", kOptionalFeatures},
    {"lv2:requiredFeature", kRequiredFeatures},
    {"opts:supportedOption", kSupportedOptions},
};

constexpr EntryList kFeatureFreeEntryLists[] = {
    {"lv2:optionalFeature", kAllOptionalFeatures},
    {"opts:supportedOption", kSupportedOptions},
};

// How a bracketed node list opens, separates its nodes and closes.
struct NodeList {
    const char* opening;
    const char* separator;
    const char* closing;
};

constexpr NodeList kPortNodes = {"    lv2:port [\n", "    ] ,\n    [\n", "    ] ;\n\n"};
constexpr NodeList kScalePointNodes = {"        lv2:scalePoint [\n", "        ] ,\n        [\n",
                                       "        ] ;\n\n"};

// Units the LV2 units vocabulary names; the texts are matched exactly.
struct UnitLine {
    const char* unit;
    const char* line;
};

constexpr UnitLine kUnitLines[] = {
    {"db", "        unit:unit unit:db ;\n"},   {"dB", "        unit:unit unit:db ;\n"},
    {"hz", "        unit:unit unit:hz ;\n"},   {"Hz", "        unit:unit unit:hz ;\n"},
    {"khz", "        unit:unit unit:khz ;\n"}, {"kHz", "        unit:unit unit:khz ;\n"},
    {"mhz", "        unit:unit unit:mhz ;\n"}, {"mHz", "        unit:unit unit:mhz ;\n"},
    {"ms", "        unit:unit unit:ms ;\n"},   {"s", "        unit:unit unit:s ;\n"},
    {"%", "        unit:unit unit:pc ;\n"},    {"°", "        unit:unit unit:degree ;\n"},
};

// Hosts show the bypass as the inverted lv2:enabled control (1 = processing);
// the run time inverts between that port and the bypass parameter.
constexpr char kEnabledPortLines[] = "        lv2:name \"Enabled\" ;\n"
                                     "        lv2:symbol \"lv2_enabled\" ;\n"
                                     "        lv2:default 1 ;\n"
                                     "        lv2:minimum 0 ;\n"
                                     "        lv2:maximum 1 ;\n"
                                     "        lv2:portProperty lv2:toggled , lv2:integer ;\n"
                                     "        lv2:designation lv2:enabled ;\n";

constexpr char kPortPropertyLead[] = "        lv2:portProperty ";

// The one atom input of a plug-in that wants the host's transport; its index
// line comes before these.
constexpr char kEventPortLines[] = "        lv2:symbol \"lv2_events_in\" ;\n"
                                   "        lv2:name \"Events Input\" ;\n"
                                   "        atom:bufferType atom:Sequence ;\n"
                                   "        atom:supports time:Position ;\n"
                                   "        lv2:designation lv2:control ;\n";
// For a plug-in that runs without the transport.
constexpr char kOptionalConnectionLine[] = "        lv2:portProperty lv2:connectionOptional ;\n";

constexpr double kCreationSampleRate = 44100.0;
constexpr uint32_t kCreationBufferSize = 512;

template <typename... Texts>
void append(String& ttl, const Texts&... texts) noexcept {
    ((ttl += texts), ...);
}

void appendSpaces(String& ttl, size_t count) noexcept {
    for (size_t i = 0; i < count; ++i)
        ttl += " ";
}

template <typename AppendNode>
void appendNodes(String& ttl, const NodeList& list, uint32_t count, AppendNode appendNode) {
    if (count == 0)
        return;
    ttl += list.opening;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            ttl += list.separator;
        appendNode(i);
    }
    ttl += list.closing;
}

void appendPrefix(String& ttl, const Prefix& prefix) noexcept {
    append(ttl, "@prefix ", prefix.paddedName, "<", prefix.uri, "> .\n");
}

bool hasPresets(const PluginInfo& info) noexcept {
    return info.presets != nullptr && info.presets->count != 0;
}

bool hasStereoGroups(const PluginInfo& info) noexcept {
    return info.stereoGroups && info.audioInputCount == 2 && info.audioOutputCount == 2;
}

bool isPrefixUsed(PrefixUse use, const PluginInfo& info) noexcept {
    switch (use) {
    case PrefixUse::kWithEvents:
        return info.wantsTimePosition;
    case PrefixUse::kWithPresets:
        return hasPresets(info);
    case PrefixUse::kWithStereoGroups:
        return hasStereoGroups(info);
    case PrefixUse::kAlways:
        break;
    }
    return true;
}

template <size_t kCount>
void appendPrefixes(String& ttl, const ConditionalPrefix (&prefixes)[kCount],
                    const PluginInfo& info) noexcept {
    for (const ConditionalPrefix& entry : prefixes)
        if (isPrefixUsed(entry.use, info))
            appendPrefix(ttl, entry.prefix);
    ttl += "\n";
}

// Optional texts of the product's record: null or "" leave their line out.
bool isGiven(const char* text) noexcept {
    return text != nullptr && text[0] != '\0';
}

bool isUri(const char* text) noexcept {
    return std::strstr(text, "://") != nullptr;
}

bool isUriEntry(const char* entry) noexcept {
    return isUri(entry) || std::strncmp(entry, "urn:", 4) == 0;
}

void appendPresetUri(String& ttl, const PluginInfo& info, const PluginPreset& preset) {
    append(ttl, "<", info.uri, "#", preset.name, ">\n");
}

// Hosts find presets through the manifest; their values are in the description.
void appendManifestPresets(String& ttl, const PluginInfo& info, const String& descriptionName) {
    if (!hasPresets(info))
        return;
    for (uint32_t i = 0; i < info.presets->count; ++i) {
        appendPresetUri(ttl, info, info.presets->entries[i]);
        ttl += "    a pset:Preset ;\n";
        append(ttl, "    lv2:appliesTo <", info.uri, "> ;\n");
        append(ttl, "    rdfs:seeAlso <", descriptionName, "> .\n\n");
    }
}

void appendManifest(String& ttl, const String& libraryName, const String& descriptionName) {
    const PluginInfo& info = getPluginInfo();
    appendPrefixes(ttl, kConditionalPrefixes, info);
    append(ttl, "<", info.uri, ">\n");
    ttl += "    a lv2:Plugin ;\n";
    append(ttl, "    lv2:binary <", libraryName, ".so> ;\n");
    append(ttl, "    rdfs:seeAlso <", descriptionName, "> .\n");
    ttl += "\n";
    appendManifestPresets(ttl, info, descriptionName);
}

// The stereo groups' subjects: <uri#in> and <uri#out>.
const char* groupName(bool input) noexcept {
    return input ? "in" : "out";
}

void appendGroupMembership(String& ttl, bool input, uint32_t channel) {
    append(ttl, "        pg:group <", getPluginInfo().uri, "#", groupName(input), "> ;\n");
    append(ttl, "        lv2:designation ", channel == 0 ? "pg:left" : "pg:right", " ;\n");
}

// The output is the processed input.
void appendStereoGroups(String& ttl, const PluginInfo& info) {
    if (!hasStereoGroups(info))
        return;
    for (const bool input : {true, false}) {
        append(ttl, "\n<", info.uri, "#", groupName(input), ">\n");
        append(ttl, "    a pg:StereoGroup, ", input ? "pg:InputGroup" : "pg:OutputGroup", " ;\n");
        append(ttl, "    lv2:symbol \"", groupName(input), "\" ;\n");
        append(ttl, "    rdfs:label \"", input ? "Input" : "Output", "\"");
        if (!input)
            append(ttl, " ;\n    pg:source <", info.uri, "#", groupName(true), ">");
        ttl += " .\n";
    }
}

void appendAudioPort(String& ttl, const AudioPort& port, bool input, uint32_t index) {
    const char* const kind = (port.hints & kAudioPortIsCV) != 0 ? "lv2:CVPort" : "lv2:AudioPort";
    append(ttl, input ? "        a lv2:InputPort, " : "        a lv2:OutputPort, ", kind, " ;\n");
    append(ttl, "        lv2:index ", String(index), " ;\n");
    append(ttl, "        lv2:symbol \"lv2_", port.symbol, "\" ;\n");
    append(ttl, "        lv2:name \"", port.name, "\" ;\n");
    if ((port.hints & kAudioPortIsSidechain) != 0)
        ttl += "        lv2:portProperty lv2:isSideChain;\n";
}

// The inputs form one group, the outputs a second; a group without ports is
// left out.
void appendAudioPorts(String& ttl, const PluginExporter& exporter) {
    const uint32_t inputs = exporter.getAudioInputCount();
    const bool grouped = hasStereoGroups(getPluginInfo());
    appendNodes(ttl, kPortNodes, inputs, [&](uint32_t i) {
        appendAudioPort(ttl, exporter.getAudioPort(true, i), true, i);
        if (grouped)
            appendGroupMembership(ttl, true, i);
    });
    appendNodes(ttl, kPortNodes, exporter.getAudioOutputCount(), [&](uint32_t i) {
        appendAudioPort(ttl, exporter.getAudioPort(false, i), false, inputs + i);
        if (grouped)
            appendGroupMembership(ttl, false, i);
    });
}

void appendEventPort(String& ttl, const PluginInfo& info) {
    if (!info.wantsTimePosition)
        return;
    append(ttl, kPortNodes.opening, "        a lv2:InputPort, atom:AtomPort ;\n");
    append(ttl, "        lv2:index ", String(info.eventInputPort()), " ;\n");
    ttl += kEventPortLines;
    if (!info.needsHostFeatures)
        ttl += kOptionalConnectionLine;
    ttl += kPortNodes.closing;
}

// Truncation toward zero; NaN and values beyond the 32-bit range, whose
// conversion C++ leaves undefined, become 0 and the nearest limit.
int32_t truncateToInt32(float value) noexcept {
    constexpr float kTwoTo31 = 2147483648.0f;
    if (std::isnan(value))
        return 0;
    if (value >= kTwoTo31)
        return std::numeric_limits<int32_t>::max();
    if (value <= -kTwoTo31)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

void appendRange(String& ttl, const char* keyword, float value, bool integer) {
    append(ttl, "        lv2:", keyword, " ",
           integer ? String(truncateToInt32(value)) : String(value), " ;\n");
}

void appendNames(String& ttl, const PluginExporter& exporter, uint32_t index, uint32_t port) {
    append(ttl, "        lv2:name \"\"\"", exporter.getParameterName(index), "\"\"\" ;\n");
    const String& symbol = exporter.getParameterSymbol(index);
    append(ttl, "        lv2:symbol \"", symbol.isEmpty() ? "lv2_port_" + String(port - 1) : symbol,
           "\" ;\n");
    const String& shortName = exporter.getParameterShortName(index);
    if (!shortName.isEmpty())
        append(ttl, "        lv2:shortName \"\"\"", shortName, "\"\"\" ;\n");
}

void appendRanges(String& ttl, const PluginExporter& exporter, uint32_t index, uint32_t hints,
                  bool output) {
    const bool integer = (hints & kParameterIsInteger) != 0;
    const ParameterRanges& ranges = exporter.getParameterRanges(index);
    // The default is the value of the just-created plug-in, not the record's.
    if (!output)
        appendRange(ttl, "default", exporter.getParameterValue(index), integer);
    appendRange(ttl, "minimum", ranges.minimum, integer);
    appendRange(ttl, "maximum", ranges.maximum, integer);
}

void appendScalePoints(String& ttl, const ParameterEnumeration& enumeration) {
    if (enumeration.count == 0)
        return;
    if (enumeration.count >= 2 && enumeration.restricted)
        ttl += "        lv2:portProperty lv2:enumeration ;\n";
    appendNodes(ttl, kScalePointNodes, enumeration.count, [&](uint32_t i) {
        const ParameterScalePoint& point = enumeration.points[i];
        append(ttl, "            rdfs:label  \"\"\"", point.label, "\"\"\" ;\n");
        append(ttl, "            rdf:value ", String(point.value), " ;\n");
    });
}

void appendUnit(String& ttl, const String& unit) {
    if (unit.isEmpty())
        return;
    for (const UnitLine& known : kUnitLines) {
        if (unit == known.unit) {
            ttl += known.line;
            return;
        }
    }
    // "%f " is the render pattern of the units vocabulary, not a number.
    append(ttl, "        unit:unit [\n", "            a unit:Unit ;\n");
    append(ttl, "            rdfs:label  \"", unit, "\" ;\n");
    append(ttl, "            unit:symbol \"", unit, "\" ;\n");
    append(ttl, "            unit:render \"%f ", unit, "\" ;\n");
    ttl += "        ] ;\n";
}

void appendPortProperties(String& ttl, uint32_t hints, bool output) {
    if ((hints & kParameterIsBoolean) != 0) {
        if ((hints & kParameterIsTrigger) == kParameterIsTrigger)
            append(ttl, kPortPropertyLead, "<" LV2_PORT_PROPS__trigger "> ;\n");
        append(ttl, kPortPropertyLead, "lv2:toggled ;\n");
    }
    if ((hints & kParameterIsInteger) != 0)
        append(ttl, kPortPropertyLead, "lv2:integer ;\n");
    if ((hints & kParameterIsLogarithmic) != 0)
        append(ttl, kPortPropertyLead, "<" LV2_PORT_PROPS__logarithmic "> ;\n");
    if ((hints & kParameterIsAutomatable) == 0 && !output) {
        append(ttl, kPortPropertyLead, "<" LV2_PORT_PROPS__expensive "> ,\n");
        appendSpaces(ttl, sizeof(kPortPropertyLead) - 1);
        append(ttl, "<", kNonAutomableUri, "> ;\n");
    }
}

void appendControlPort(String& ttl, const PluginExporter& exporter, uint32_t index) {
    const uint32_t port = getPluginInfo().firstParameterPort() + index;
    const bool output = exporter.isParameterOutput(index);
    ttl += output ? "        a lv2:OutputPort, lv2:ControlPort ;\n"
                  : "        a lv2:InputPort, lv2:ControlPort ;\n";
    append(ttl, "        lv2:index ", String(port), " ;\n");
    if (!output && exporter.getParameterDesignation(index) == kParameterDesignationBypass) {
        ttl += kEnabledPortLines;
        return;
    }
    const uint32_t hints = exporter.getParameterHints(index);
    appendNames(ttl, exporter, index, port);
    appendRanges(ttl, exporter, index, hints, output);
    appendScalePoints(ttl, exporter.getParameterEnumeration(index));
    appendUnit(ttl, exporter.getParameterUnit(index));
    const String& description = exporter.getParameterDescription(index);
    if (!description.isEmpty())
        append(ttl, "        rdfs:comment \"\"\"", description, "\"\"\" ;\n");
    appendPortProperties(ttl, hints, output);
}

void appendControlPorts(String& ttl, const PluginExporter& exporter) {
    appendNodes(ttl, kPortNodes, exporter.getParameterCount(),
                [&](uint32_t i) { appendControlPort(ttl, exporter, i); });
}

// LV2 versions have no major number. The fields are those d_packVersion
// packs; lv2:microVersion is the minor field, and lv2:minorVersion the micro
// field, lifted by two when the major field is not 0.
void appendVersion(String& ttl, uint32_t version) {
    const uint32_t major = (version >> 16) & 0xFF;
    const uint32_t minor = (version >> 8) & 0xFF;
    const uint32_t micro = (version & 0xFF) + (major != 0 ? 2 : 0);
    append(ttl, "    lv2:microVersion ", String(minor), " ;\n");
    append(ttl, "    lv2:minorVersion ", String(micro), " .\n");
}

// Brand and label are the product's, not the instance's: they are written the
// same when the plug-in cannot be created.
void appendModLines(String& ttl, const PluginInfo& info) {
    const bool brand = isGiven(info.modBrand);
    const bool label = isGiven(info.modLabel);
    if (brand)
        append(ttl, "    mod:brand \"", info.modBrand, "\" ;\n");
    if (label)
        append(ttl, "    mod:label \"", info.modLabel, "\" ;\n");
    if (brand || label)
        ttl += "\n";
}

void appendMetadata(String& ttl, const PluginExporter& exporter) {
    // Read in this order, so that a missing plug-in reports its checks so.
    const String description(exporter.getDescription());
    const String name(exporter.getName());
    const String license(exporter.getLicense());
    const String homePage(exporter.getHomePage());
    const String maker(exporter.getMaker());
    const uint32_t version = exporter.getVersion();

    if (!description.isEmpty())
        append(ttl, "    rdfs:comment \"\"\"", description, "\"\"\" ;\n\n");
    appendModLines(ttl, getPluginInfo());
    append(ttl, "    doap:name \"\"\"", name, "\"\"\" ;\n");
    if (isUri(license.buffer()))
        append(ttl, "    doap:license <", license, "> ;\n\n");
    else
        append(ttl, "    doap:license \"\"\"", license, "\"\"\" ;\n\n");
    append(ttl, "    doap:maintainer [\n", "        foaf:name \"\"\"", maker, "\"\"\" ;\n");
    if (!homePage.isEmpty())
        append(ttl, "        foaf:homepage <", homePage, "> ;\n");
    ttl += "    ] ;\n\n";
    appendVersion(ttl, version);
}

void appendSubject(String& ttl, const PluginInfo& info) {
    append(ttl, "<", info.uri, ">\n");
    if (isGiven(info.lv2Class))
        append(ttl, "    a ", info.lv2Class, ", lv2:Plugin ;\n\n");
    else
        ttl += "    a lv2:Plugin ;\n\n";
}

void appendEntryLists(String& ttl, const PluginInfo& info) {
    if (info.needsHostFeatures) {
        for (const EntryList& list : kEntryLists)
            appendTtlEntryList(ttl, list.keyword, list.entries);
    } else {
        for (const EntryList& list : kFeatureFreeEntryLists)
            appendTtlEntryList(ttl, list.keyword, list.entries);
    }
}

// One node per input control port but the bypass, which a preset leaves as it is.
void appendPresetValues(String& ttl, const PluginExporter& exporter, const float* values) {
    bool first = true;
    for (uint32_t i = 0; i < exporter.getParameterCount(); ++i) {
        if (exporter.isParameterOutput(i) ||
            exporter.getParameterDesignation(i) == kParameterDesignationBypass)
            continue;
        ttl += first ? "    lv2:port [\n" : " , [\n";
        first = false;
        append(ttl, "        lv2:symbol \"", exporter.getParameterSymbol(i), "\" ;\n");
        append(ttl, "        pset:value ", String(values[i]), "\n    ]");
    }
    ttl += " .\n";
}

void appendPresets(String& ttl, const PluginExporter& exporter, const PluginInfo& info) {
    if (!hasPresets(info))
        return;
    for (uint32_t i = 0; i < info.presets->count; ++i) {
        const PluginPreset& preset = info.presets->entries[i];
        ttl += "\n";
        appendPresetUri(ttl, info, preset);
        ttl += "    a pset:Preset ;\n";
        append(ttl, "    lv2:appliesTo <", info.uri, "> ;\n");
        append(ttl, "    rdfs:label \"\"\"", preset.label, "\"\"\" ;\n");
        appendPresetValues(ttl, exporter, preset.values);
    }
}

void appendDescription(String& ttl, const PluginExporter& exporter) {
    const PluginInfo& info = getPluginInfo();
    appendPrefixes(ttl, kDescriptionPrefixes, info);
    appendSubject(ttl, info);
    ttl += "    lv2:extensionData opts:interface ;\n\n";
    appendEntryLists(ttl, info);
    appendAudioPorts(ttl, exporter);
    appendEventPort(ttl, info);
    appendControlPorts(ttl, exporter);
    appendMetadata(ttl, exporter);
    appendStereoGroups(ttl, info);
    appendPresets(ttl, exporter, info);
}

// Announces the file, builds its text and writes it. Failures to open, write
// or close are deliberately not checked: the progress line still ends with
// " done!", and a missing or short file is what the caller sees.
template <typename BuildText>
void writeTtlFile(const char* fileName, BuildText buildText) {
    std::cout << "Writing " << fileName << "..." << std::flush;
    std::ofstream file(fileName, std::ios::out);
    String ttl;
    buildText(ttl);
    file << ttl.buffer() << std::endl;
    file.close();
    std::cout << " done!" << std::endl;
}

// The generator's creation values hold only while its exporter is built,
// even when that throws.
PluginExporter createExporter() {
    const CreationScope creation(kCreationBufferSize, kCreationSampleRate);
    return PluginExporter();
}

void generateTtl(const char* basename) {
    const PluginExporter exporter = createExporter();
    const String libraryName(basename);
    const String descriptionName = libraryName + ".ttl";
    writeTtlFile("manifest.ttl",
                 [&](String& ttl) { appendManifest(ttl, libraryName, descriptionName); });
    writeTtlFile(descriptionName.buffer(), [&](String& ttl) { appendDescription(ttl, exporter); });
}

} // namespace

void appendTtlEntryList(String& ttl, const char* keyword, const char* const* entries) noexcept {
    const size_t keywordLength = std::strlen(keyword);
    for (size_t k = 0; entries[k] != nullptr; ++k) {
        ttl += "    ";
        if (k == 0)
            ttl += keyword;
        else
            appendSpaces(ttl, keywordLength);
        ttl += " ";
        const char* const entry = entries[k];
        if (isUriEntry(entry))
            append(ttl, "<", entry, ">");
        else
            ttl += entry;
        ttl += entries[k + 1] != nullptr ? " ,\n" : " ;\n\n";
    }
}

} // namespace PlugKit

// Discovery class: a build tool calls it once, outside any host; not
// real-time safe (it creates a plug-in, allocates and writes files). C linkage
// comes with LV2_SYMBOL_EXPORT.
LV2_SYMBOL_EXPORT void lv2_generate_ttl(const char* basename) {
    // No exception may cross into the C caller; everything the call owns is
    // released on the way out, and the caller learns of it on standard error.
    try {
        PlugKit::generateTtl(basename != nullptr ? basename : "");
    } catch (const std::exception& error) {
        PlugKit::d_printError("lv2_generate_ttl: %s", error.what());
    } catch (...) {
        PlugKit::d_printError("lv2_generate_ttl: unknown exception");
    }
}
