// SPDX-License-Identifier: BSL-1.0
// The writer's rules that the phaser does not reach, on probe plug-ins: each
// probe's description file is compared whole with hand-written sections.
#include "TtlTestPaths.hpp"
#include "TtlTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using TtlTest::readFile;

// The probes' own identities.
constexpr char kProbeUris[] = "https://probe.example/lv2/";

// Filled by brace lists in the tests. {"units", "lv2:Plugin"} leaves withEvents at false, and a
// third value of true turns the two extra prefixes on.
struct Subject {
    const char* probe;       // the last part of its URI
    const char* classes;     // the class line's classes
    bool withEvents = false; // the atom: and time: prefixes
};

// Everything before the audio ports is fixed but for the prefixes of the
// event input, the probe's URI and its classes.
std::string descriptionHead(const Subject& subject) {
    // The empty string stands for a line that is not written, so the concatenation below has the
    // same shape in both cases.
    const char* const atom =
        subject.withEvents ? "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n" : "";
    // Kept apart from atom because the prefix lines are expected in alphabetical order: atom:
    // comes before doap:, while time: falls between rdfs: and unit:.
    const char* const time =
        subject.withEvents ? "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n" : "";
    // The first operand has to be a std::string, since two plain character pointers cannot be
    // added. The text stops after the blank line that follows the supported options, with the
    // plug-in's statement still open, so a port section can be appended directly.
    return std::string(atom) +
           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix mod:  <http://moddevices.com/ns/mod#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n" +
           time +
           "@prefix unit: <http://lv2plug.in/ns/extensions/units#> .\n"
           "\n<" +
           kProbeUris + subject.probe + ">\n    a " + subject.classes +
           " ;\n"
           "\n"
           "    lv2:extensionData opts:interface ;\n"
           "\n"
           "    lv2:optionalFeature <http://lv2plug.in/ns/lv2core#hardRTCapable> ,\n"
           "                        <http://lv2plug.in/ns/ext/buf-size#boundedBlockLength> ;\n"
           "\n"
           "    lv2:requiredFeature opts:options ,\n"
           "                        <http://lv2plug.in/ns/ext/urid#map> ;\n"
           "\n"
           "    opts:supportedOption <http://lv2plug.in/ns/ext/buf-size#nominalBlockLength> ,\n"
           "                         <http://lv2plug.in/ns/ext/buf-size#maxBlockLength> ,\n"
           "                         <http://lv2plug.in/ns/ext/parameters#sampleRate> ;\n"
           "\n";
}

// An audio port without hints, its symbol (without "lv2_") and name given.
std::string plainAudioPort(int index, const char* symbol, const char* name, bool input) {
    // The "lv2_" prefix is added here whatever the symbol: "audio_in_1" becomes "lv2_audio_in_1",
    // and an empty symbol becomes "lv2_" alone. The node's opening and closing brackets are left
    // to the caller, because the separator between nodes depends on the position in the group.
    return std::string("        a lv2:") + (input ? "InputPort" : "OutputPort") +
           ", lv2:AudioPort ;\n        lv2:index " + std::to_string(index) +
           " ;\n        lv2:symbol \"lv2_" + symbol + "\" ;\n        lv2:name \"" + name + "\" ;\n";
}

// Two inputs in one group, then one output in a second.
std::string plainAudioPorts(const char* const (&symbols)[3], const char* const (&names)[3]) {
    // Indices run on across the groups: the inputs get 0 and 1, the output gets 2. Nodes of one
    // group are joined by "] ,", and "] ;" with a blank line ends a group. The output therefore
    // needs an lv2:port of its own.
    return "    lv2:port [\n" + plainAudioPort(0, symbols[0], names[0], true) + "    ] ,\n    [\n" +
           plainAudioPort(1, symbols[1], names[1], true) + "    ] ;\n\n    lv2:port [\n" +
           plainAudioPort(2, symbols[2], names[2], false) + "    ] ;\n\n";
}

// The default names of the framework's three audio ports.
std::string defaultAudioPorts() {
    // These take indices 0 to 2, so the first control port after them is expected at index 3.
    return plainAudioPorts({"audio_in_1", "audio_in_2", "audio_out_1"},
                           {"Audio Input 1", "Audio Input 2", "Audio Output 1"});
}

// Metadata of a probe with the maker "Probe Maker", the licence BSL-1.0 and
// neither description, home page, brand nor label.
std::string sparseMetadata(const char* name, const char* micro, const char* minor) {
    // micro comes before minor in the parameters, as in the text, and both are strings, so
    // swapping them compiles and shows up just as a failed comparison. The final full stop closes
    // the plug-in's statement, which is why this section has to be the last one appended.
    return std::string("    doap:name \"\"\"") + name +
           "\"\"\" ;\n"
           "    doap:license \"\"\"BSL-1.0\"\"\" ;\n"
           "\n"
           "    doap:maintainer [\n"
           "        foaf:name \"\"\"Probe Maker\"\"\" ;\n"
           "    ] ;\n"
           "\n"
           "    lv2:microVersion " +
           micro + " ;\n    lv2:minorVersion " + minor + " .\n\n";
}

// The description file that a probe library writes in a scratch directory.
std::string descriptionOf(const char* library) {
    // The directory has to exist before the generator runs, because the files are written relative
    // to the working directory. It is declared first and so destroyed last, after the library has
    // been released.
    const TtlTest::ScratchDirectory directory;
    const TtlTest::GeneratorLibrary generator(library);
    // If the library did not load, this call returns with a failure recorded. The read below then
    // finds no file in the fresh directory and gives "", so the caller's comparison fails as well
    // instead of the test crashing.
    generator.generate("probe");
    // The text is returned by value, so it outlives the directory, which is removed as this
    // function returns.
    return readFile("probe.ttl");
}

// Two numberings meet here. lv2:index runs on from 0 to 4 over inputs and outputs, while the
// number in a symbol restarts for each direction and counts audio and CV ports together. The CV
// port in second place is therefore "lv2_cv_in_2" although it is the one CV input, and the audio
// output at index 4 is "lv2_audio_out_2".
TEST(ProbeDescription, ThreeInputsTwoOutputsCvAndSideChainWithoutParametersAndSparseMetadata) {
    // Spacing counts, as the comparison is of whole strings: the isSideChain lines have no space
    // before their semicolon, unlike the lines around them. The blank line at the end belongs to
    // the section and separates it from the metadata.
    const std::string audioPorts = R"(    lv2:port [
        a lv2:InputPort, lv2:AudioPort ;
        lv2:index 0 ;
        lv2:symbol "lv2_audio_in_1" ;
        lv2:name "Audio Input 1" ;
        lv2:portProperty lv2:isSideChain;
    ] ,
    [
        a lv2:InputPort, lv2:CVPort ;
        lv2:index 1 ;
        lv2:symbol "lv2_cv_in_2" ;
        lv2:name "CV Input 2" ;
        lv2:portProperty lv2:isSideChain;
    ] ,
    [
        a lv2:InputPort, lv2:AudioPort ;
        lv2:index 2 ;
        lv2:symbol "lv2_audio_in_3" ;
        lv2:name "Audio Input 3" ;
    ] ;

    lv2:port [
        a lv2:OutputPort, lv2:CVPort ;
        lv2:index 3 ;
        lv2:symbol "lv2_cv_out_1" ;
        lv2:name "CV Output 1" ;
    ] ,
    [
        a lv2:OutputPort, lv2:AudioPort ;
        lv2:index 4 ;
        lv2:symbol "lv2_audio_out_2" ;
        lv2:name "Audio Output 2" ;
    ] ;

)";
    // With no parameters, the metadata follows the audio ports directly. The probe's micro version
    // is 2 and its minor version 5, two different values, so writing one in place of the other
    // would fail here.
    EXPECT_EQ(descriptionOf(TtlTest::kAudioPortsProbe),
              descriptionHead({"audio-ports", "lv2:Plugin"}) + audioPorts +
                  sparseMetadata("Rule Probe", "2", "5"));
}

// No input group, the atom input after the output and the control ports
// after it, with the atom: and time: prefixes.
TEST(ProbeDescription, EventInputSitsBetweenAudioAndControlPorts) {
    // Three lv2:port statements share one run of indices: audio output 0, event input 1, controls
    // 2 and 3. Sync is toggled but not an integer port, so its values still have six decimals,
    // "1.000000" rather than "1".
    const std::string ports = R"(    lv2:port [
        a lv2:OutputPort, lv2:AudioPort ;
        lv2:index 0 ;
        lv2:symbol "lv2_audio_out_1" ;
        lv2:name "Audio Output 1" ;
    ] ;

    lv2:port [
        a lv2:InputPort, atom:AtomPort ;
        lv2:index 1 ;
        lv2:symbol "lv2_events_in" ;
        lv2:name "Events Input" ;
        atom:bufferType atom:Sequence ;
        atom:supports time:Position ;
        lv2:designation lv2:control ;
    ] ;

    lv2:port [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 2 ;
        lv2:name """Rate""" ;
        lv2:symbol "rate" ;
        lv2:default 0.500000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 2.000000 ;
        unit:unit unit:hz ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 3 ;
        lv2:name """Sync""" ;
        lv2:symbol "sync" ;
        lv2:default 1.000000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 1.000000 ;
        lv2:portProperty lv2:toggled ;
    ] ;

)";
    // The third value, true, adds the atom: and time: prefixes that the event port's lines rely
    // on.
    EXPECT_EQ(descriptionOf(TtlTest::kEventsProbe),
              descriptionHead({"events", "lv2:OscillatorPlugin, lv2:Plugin", true}) + ports +
                  sparseMetadata("Events Probe", "0", "0"));
}

// A plug-in that needs nothing of the host: every feature optional, the
// event input's connection too; its stereo ports in port groups, and its
// presets in the manifest (where hosts find them) and the description (their
// values, the bypass left out).
TEST(ProbeDescription, FeatureFreeStereoPluginWithPresets) {
    // Both generated files are checked, so the directory is held by the test itself; descriptionOf
    // would have removed it, and the manifest with it, before returning.
    const TtlTest::ScratchDirectory directory;
    const TtlTest::GeneratorLibrary generator(TtlTest::kFeatureFreeProbe);
    generator.generate("probe");
    // The manifest gives each preset a URI, the plug-in it applies to and the file to read, but
    // neither label nor values. Each entry ends in a blank line and the file adds one more, hence
    // the two empty lines at the end.
    EXPECT_EQ(readFile("manifest.ttl"), R"(@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<https://probe.example/lv2/feature-free>
    a lv2:Plugin ;
    lv2:binary <probe.so> ;
    rdfs:seeAlso <probe.ttl> .

<https://probe.example/lv2/feature-free#slow>
    a pset:Preset ;
    lv2:appliesTo <https://probe.example/lv2/feature-free> ;
    rdfs:seeAlso <probe.ttl> .

<https://probe.example/lv2/feature-free#fast>
    a pset:Preset ;
    lv2:appliesTo <https://probe.example/lv2/feature-free> ;
    rdfs:seeAlso <probe.ttl> .


)");
    // Written out in full rather than built with descriptionHead, because the prefixes include pg:
    // and pset: and the optional features are more. Indices run 0 and 1 for the inputs, 2 and 3
    // for the outputs, 4 for events, 5 for Enabled and 6 for Angle. The groups and presets are
    // subjects of their own, so they come after the full stop that ends the plug-in's statement,
    // and the output group names the input group as its source.
    EXPECT_EQ(readFile("probe.ttl"), R"(@prefix atom: <http://lv2plug.in/ns/ext/atom#> .
@prefix doap: <http://usefulinc.com/ns/doap#> .
@prefix foaf: <http://xmlns.com/foaf/0.1/> .
@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .
@prefix mod:  <http://moddevices.com/ns/mod#> .
@prefix opts: <http://lv2plug.in/ns/ext/options#> .
@prefix pg:   <http://lv2plug.in/ns/ext/port-groups#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdf:  <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .
@prefix time: <http://lv2plug.in/ns/ext/time#> .
@prefix unit: <http://lv2plug.in/ns/extensions/units#> .

<https://probe.example/lv2/feature-free>
    a lv2:Plugin ;

    lv2:extensionData opts:interface ;

    lv2:optionalFeature <http://lv2plug.in/ns/lv2core#hardRTCapable> ,
                        <http://lv2plug.in/ns/ext/buf-size#boundedBlockLength> ,
                        <http://lv2plug.in/ns/ext/buf-size#coarseBlockLength> ,
                        opts:options ,
                        <http://lv2plug.in/ns/ext/urid#map> ;

    opts:supportedOption <http://lv2plug.in/ns/ext/buf-size#nominalBlockLength> ,
                         <http://lv2plug.in/ns/ext/buf-size#maxBlockLength> ,
                         <http://lv2plug.in/ns/ext/parameters#sampleRate> ;

    lv2:port [
        a lv2:InputPort, lv2:AudioPort ;
        lv2:index 0 ;
        lv2:symbol "lv2_audio_in_1" ;
        lv2:name "Audio Input 1" ;
        pg:group <https://probe.example/lv2/feature-free#in> ;
        lv2:designation pg:left ;
    ] ,
    [
        a lv2:InputPort, lv2:AudioPort ;
        lv2:index 1 ;
        lv2:symbol "lv2_audio_in_2" ;
        lv2:name "Audio Input 2" ;
        pg:group <https://probe.example/lv2/feature-free#in> ;
        lv2:designation pg:right ;
    ] ;

    lv2:port [
        a lv2:OutputPort, lv2:AudioPort ;
        lv2:index 2 ;
        lv2:symbol "lv2_audio_out_1" ;
        lv2:name "Audio Output 1" ;
        pg:group <https://probe.example/lv2/feature-free#out> ;
        lv2:designation pg:left ;
    ] ,
    [
        a lv2:OutputPort, lv2:AudioPort ;
        lv2:index 3 ;
        lv2:symbol "lv2_audio_out_2" ;
        lv2:name "Audio Output 2" ;
        pg:group <https://probe.example/lv2/feature-free#out> ;
        lv2:designation pg:right ;
    ] ;

    lv2:port [
        a lv2:InputPort, atom:AtomPort ;
        lv2:index 4 ;
        lv2:symbol "lv2_events_in" ;
        lv2:name "Events Input" ;
        atom:bufferType atom:Sequence ;
        atom:supports time:Position ;
        lv2:designation lv2:control ;
        lv2:portProperty lv2:connectionOptional ;
    ] ;

    lv2:port [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 5 ;
        lv2:name "Enabled" ;
        lv2:symbol "lv2_enabled" ;
        lv2:default 1 ;
        lv2:minimum 0 ;
        lv2:maximum 1 ;
        lv2:portProperty lv2:toggled , lv2:integer ;
        lv2:designation lv2:enabled ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 6 ;
        lv2:name """Angle""" ;
        lv2:symbol "angle" ;
        lv2:default 90.000000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 360.000000 ;
        unit:unit unit:degree ;
    ] ;

    doap:name """Feature-free Probe""" ;
    doap:license """BSL-1.0""" ;

    doap:maintainer [
        foaf:name """Probe Maker""" ;
    ] ;

    lv2:microVersion 0 ;
    lv2:minorVersion 0 .

<https://probe.example/lv2/feature-free#in>
    a pg:StereoGroup, pg:InputGroup ;
    lv2:symbol "in" ;
    rdfs:label "Input" .

<https://probe.example/lv2/feature-free#out>
    a pg:StereoGroup, pg:OutputGroup ;
    lv2:symbol "out" ;
    rdfs:label "Output" ;
    pg:source <https://probe.example/lv2/feature-free#in> .

<https://probe.example/lv2/feature-free#slow>
    a pset:Preset ;
    lv2:appliesTo <https://probe.example/lv2/feature-free> ;
    rdfs:label """Slow turn""" ;
    lv2:port [
        lv2:symbol "angle" ;
        pset:value 30.000000
    ] .

<https://probe.example/lv2/feature-free#fast>
    a pset:Preset ;
    lv2:appliesTo <https://probe.example/lv2/feature-free> ;
    rdfs:label """Fast turn""" ;
    lv2:port [
        lv2:symbol "angle" ;
        pset:value 270.500000
    ] .

)");
}

// One probe carries many parameters, each with another mix of hints, units, scale points and
// comments, so both the choice of lines and their order within a node are checked. A change in the
// writer's line order fails here even where the RDF meaning stays the same.
TEST(ProbeDescription, ControlPortsFollowEveryWriterRule) {
    // Integer ports have whole numbers, and Offset spans the full 32-bit signed range, whose upper
    // end a float could not hold exactly. Scale point values keep six decimals even in integer
    // ports, as in Mode. Scale points alone do not make an enumeration: Shape and Curve have that
    // property, Mode and Drive do not. The output port Activity has a range but no default. The
    // number in "lv2_port_2" is one below that port's index 3.
    const std::string controlPorts = R"(    lv2:port [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 3 ;
        lv2:name """Steps""" ;
        lv2:symbol "lv2_port_2" ;
        lv2:default 2 ;
        lv2:minimum -3 ;
        lv2:maximum 7 ;
        lv2:portProperty lv2:integer ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 4 ;
        lv2:name """Offset""" ;
        lv2:symbol "offset" ;
        lv2:default 0 ;
        lv2:minimum -2147483648 ;
        lv2:maximum 2147483647 ;
        rdfs:comment """Steps of <one> & more""" ;
        lv2:portProperty lv2:integer ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 5 ;
        lv2:name """Width""" ;
        lv2:symbol "width" ;
        lv2:shortName """Wd""" ;
        lv2:default 0.250000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 2.500000 ;
        unit:unit [
            a unit:Unit ;
            rdfs:label  "oct" ;
            unit:symbol "oct" ;
            unit:render "%f oct" ;
        ] ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 6 ;
        lv2:name """Mode""" ;
        lv2:symbol "mode" ;
        lv2:default 1 ;
        lv2:minimum 0 ;
        lv2:maximum 1 ;
        lv2:scalePoint [
            rdfs:label  """Only""" ;
            rdf:value 1.000000 ;
        ] ;

        lv2:portProperty lv2:integer ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 7 ;
        lv2:name """Shape""" ;
        lv2:symbol "shape" ;
        lv2:default 2 ;
        lv2:minimum 0 ;
        lv2:maximum 2 ;
        lv2:portProperty lv2:enumeration ;
        lv2:scalePoint [
            rdfs:label  """Sine""" ;
            rdf:value 0.000000 ;
        ] ,
        [
            rdfs:label  """Triangle""" ;
            rdf:value 1.000000 ;
        ] ,
        [
            rdfs:label  """Square""" ;
            rdf:value 2.000000 ;
        ] ;

        lv2:portProperty lv2:integer ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 8 ;
        lv2:name """Drive""" ;
        lv2:symbol "drive" ;
        lv2:default 0.500000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 1.000000 ;
        lv2:scalePoint [
            rdfs:label  """Clean""" ;
            rdf:value 0.000000 ;
        ] ,
        [
            rdfs:label  """Hot""" ;
            rdf:value 1.000000 ;
        ] ;

        unit:unit unit:db ;
    ] ,
    [
        a lv2:OutputPort, lv2:ControlPort ;
        lv2:index 9 ;
        lv2:name """Activity""" ;
        lv2:symbol "activity" ;
        lv2:minimum 0 ;
        lv2:maximum 1 ;
        unit:unit unit:pc ;
        lv2:portProperty lv2:toggled ;
        lv2:portProperty lv2:integer ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 10 ;
        lv2:name """Reset""" ;
        lv2:symbol "reset" ;
        lv2:default 0.000000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 1.000000 ;
        lv2:portProperty <http://lv2plug.in/ns/ext/port-props#trigger> ;
        lv2:portProperty lv2:toggled ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 11 ;
        lv2:name """Pulse""" ;
        lv2:symbol "pulse" ;
        lv2:default 0.000000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 1.000000 ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 12 ;
        lv2:name """Cutoff""" ;
        lv2:symbol "cutoff" ;
        lv2:default 1000.000000 ;
        lv2:minimum 20.000000 ;
        lv2:maximum 20000.000000 ;
        unit:unit unit:hz ;
        lv2:portProperty <http://lv2plug.in/ns/ext/port-props#logarithmic> ;
        lv2:portProperty <http://lv2plug.in/ns/ext/port-props#expensive> ,
                         <http://kxstudio.sf.net/ns/lv2ext/props#NonAutomable> ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 13 ;
        lv2:name """Tone""" ;
        lv2:symbol "tone" ;
        lv2:default 440.000000 ;
        lv2:minimum 20.000000 ;
        lv2:maximum 20000.000000 ;
        unit:unit unit:hz ;
        rdfs:comment """Centre of the tone""" ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 14 ;
        lv2:name """Taps""" ;
        lv2:symbol "taps" ;
        lv2:default 8 ;
        lv2:minimum 1 ;
        lv2:maximum 64 ;
        unit:unit [
            a unit:Unit ;
            rdfs:label  "taps" ;
            unit:symbol "taps" ;
            unit:render "%f taps" ;
        ] ;
        rdfs:comment """Number of taps""" ;
        lv2:portProperty lv2:integer ;
        lv2:portProperty <http://lv2plug.in/ns/ext/port-props#logarithmic> ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 15 ;
        lv2:name """Curve""" ;
        lv2:symbol "curve" ;
        lv2:default 0.500000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 1.000000 ;
        lv2:portProperty lv2:enumeration ;
        lv2:scalePoint [
            rdfs:label  """Linear""" ;
            rdf:value 0.000000 ;
        ] ,
        [
            rdfs:label  """Steep""" ;
            rdf:value 1.000000 ;
        ] ;

        unit:unit unit:ms ;
        rdfs:comment """Shape of the ramp""" ;
    ] ,
    [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 16 ;
        lv2:name "Enabled" ;
        lv2:symbol "lv2_enabled" ;
        lv2:default 1 ;
        lv2:minimum 0 ;
        lv2:maximum 1 ;
        lv2:portProperty lv2:toggled , lv2:integer ;
        lv2:designation lv2:enabled ;
    ] ;

)";
    // This probe fills the fields that sparseMetadata leaves out. Its licence is a URI and so
    // stands in angle brackets, where the other probes' "BSL-1.0" is a quoted string. The comment,
    // brand and label come before the name.
    const std::string metadata = R"(    rdfs:comment """Probe for the port rules""" ;

    mod:brand "Probe Brand" ;
    mod:label "Ports" ;

    doap:name """Port Probe""" ;
    doap:license <https://probe.example/licence> ;

    doap:maintainer [
        foaf:name """Probe Maker""" ;
        foaf:homepage <https://probe.example/home> ;
    ] ;

    lv2:microVersion 0 ;
    lv2:minorVersion 0 .

)";
    // The default audio ports take indices 0 to 2, which is why the control port text starts at 3.
    EXPECT_EQ(descriptionOf(TtlTest::kControlPortsProbe),
              descriptionHead({"control-ports", "lv2:UtilityPlugin, lv2:Plugin"}) +
                  defaultAudioPorts() + controlPorts + metadata);
}

// The one unit line, or the custom-unit block, each unit text gets.
struct UnitCase {
    // The unit exactly as the custom block repeats it, with its case and spaces kept.
    const char* unit;
    // Chooses between the two forms in unitLines: true for the one line, false for the block.
    bool inTable;
    // The term after "unit:", which can differ from the text, as "pc" does for "%". Empty and not
    // read when inTable is false.
    const char* name;
};

// The order matters: row i describes the control port at index 3 + i, so a row added or moved here
// has to match the probe's parameters. The first eleven rows are known spellings, and the other
// nine are near misses that get a custom block: another case ("KHz"), an extra space ("Hz "), a
// doubled sign ("%%") and the vocabulary's own term ("pc").
constexpr UnitCase kUnitCases[] = {
    {"db", true, "db"},   {"dB", true, "db"},   {"hz", true, "hz"},   {"Hz", true, "hz"},
    {"khz", true, "khz"}, {"kHz", true, "khz"}, {"mhz", true, "mhz"}, {"mHz", true, "mhz"},
    {"ms", true, "ms"},   {"s", true, "s"},     {"%", true, "pc"},    {"DB", false, ""},
    {"HZ", false, ""},    {"KHz", false, ""},   {"MS", false, ""},    {"S", false, ""},
    {"Hz ", false, ""},   {"%%", false, ""},    {" %", false, ""},    {"pc", false, ""},
};

// Both forms start with the port node's indentation and end with a newline, so either can close a
// node's text without further handling.
std::string unitLines(const UnitCase& unitCase) {
    const std::string unit = unitCase.unit;
    // For "kHz" this gives "unit:unit unit:khz ;", and for "%" it gives "unit:unit unit:pc ;".
    if (unitCase.inTable)
        return std::string("        unit:unit unit:") + unitCase.name + " ;\n";
    // The text goes unchanged into label, symbol and render. "DB" gives the render string "%f DB",
    // and "Hz " keeps its trailing space before the closing quote.
    return "        unit:unit [\n"
           "            a unit:Unit ;\n"
           "            rdfs:label  \"" +
           unit + "\" ;\n            unit:symbol \"" + unit +
           "\" ;\n            unit:render \"%f " + unit + "\" ;\n        ] ;\n";
}

// The nodes differ just in index, symbol and unit lines, so they are built in a loop from the
// table instead of being written out twenty times.
TEST(ProbeDescription, UnitTextsMatchTheTableExactly) {
    std::string controlPorts = "    lv2:port [\n";
    for (uint32_t i = 0; i < std::size(kUnitCases); ++i) {
        // Closes the previous node and opens the next within the same lv2:port list. The first
        // node was opened before the loop, so it gets no separator.
        if (i > 0)
            controlPorts += "    ] ,\n    [\n";
        // Control ports follow the three audio ports, so the first row has index 3 and the last of
        // the twenty, i = 19, has index 22.
        const std::string port = std::to_string(3 + i);
        // The number in the symbol stays one below the index: "lv2_port_2" at index 3, up to
        // "lv2_port_21" at index 22.
        const std::string symbol = "lv2_port_" + std::to_string(2 + i);
        controlPorts += "        a lv2:InputPort, lv2:ControlPort ;\n"
                        "        lv2:index " +
                        port +
                        " ;\n"
                        "        lv2:name \"\"\"Value\"\"\" ;\n"
                        "        lv2:symbol \"" +
                        symbol +
                        "\" ;\n"
                        "        lv2:default 0.000000 ;\n"
                        "        lv2:minimum 0.000000 ;\n"
                        "        lv2:maximum 1.000000 ;\n" +
                        unitLines(kUnitCases[i]);
    }
    // The last node ends the list with a semicolon instead of a comma, and the blank line
    // separates it from the metadata.
    controlPorts += "    ] ;\n\n";
    // One comparison covers the twenty units, so a single wrong unit fails the whole text; the
    // difference shown then tells which port it was.
    EXPECT_EQ(descriptionOf(TtlTest::kUnitsProbe), descriptionHead({"units", "lv2:Plugin"}) +
                                                       defaultAudioPorts() + controlPorts +
                                                       sparseMetadata("Unit Probe", "0", "0"));
}

// The smallest list: the one node is both first and last, so it opens with "lv2:port [" and closes
// with "] ;", with no "] ," in between.
TEST(ProbeDescription, OneParameterGivesOneControlPortNode) {
    // This port has neither unit, comment nor property, which leaves the lines from type to
    // maximum as the minimum a float control port gets.
    const std::string controlPorts = R"(    lv2:port [
        a lv2:InputPort, lv2:ControlPort ;
        lv2:index 3 ;
        lv2:name """Gain""" ;
        lv2:symbol "gain" ;
        lv2:default 0.500000 ;
        lv2:minimum 0.000000 ;
        lv2:maximum 1.000000 ;
    ] ;

)";
    // Here the minor version is 2 and the micro version 0, so a writer that mixed up the two would
    // be noticed.
    EXPECT_EQ(descriptionOf(TtlTest::kSinglePortProbe),
              descriptionHead({"single-port", "lv2:Plugin"}) + defaultAudioPorts() + controlPorts +
                  sparseMetadata("Single Probe", "0", "2"));
}

// The conditions of the failed-check lines in text, in order, each line
// whole: red, the condition, the exporter's source file and a line number.
std::vector<std::string> exporterFailures(const std::string& text) {
    // Static, so the expression is compiled on the first call and reused. \x1b is the escape
    // character: "[31m" after it switches a terminal to red and "[0m" switches back. The one
    // capture group is the text between the quotes. The directory and the line number may vary, so
    // the expectation does not depend on where the tree lies or on edits to the exporter.
    static const std::regex line("\x1b\\[31massertion failure: \"([^\"]*)\" in file "
                                 "[^\n]*/plugkit/src/PluginExporter\\.cpp, line [0-9]+\x1b\\[0m\n");
    std::vector<std::string> conditions;
    // A copy that shrinks from the front as lines are recognised; what is left at the end is the
    // text that was not.
    std::string rest = text;
    std::smatch match;
    // match_continuous ties each match to the start of rest. Without it the search would skip over
    // foreign text between two failure lines, and the check after the loop would miss it.
    while (std::regex_search(rest, match, line, std::regex_constants::match_continuous)) {
        // Taken out before rest changes, because match refers to positions inside rest and is
        // invalid once rest is assigned.
        conditions.push_back(match[1]);
        rest = match.suffix();
    }
    // Reports leftover text without stopping, so the caller still compares the conditions found up
    // to that point.
    EXPECT_EQ(rest, "") << "stderr holds more than failed checks";
    return conditions;
}

// Generation has to go on after failed checks: both files are still written, with empty strings
// and zeros where the values would stand. The test looks at the progress output, the failed checks
// and the two files.
TEST(ProbeDescription, MissingPluginStillGivesBothFilesFromNeutralValues) {
    const TtlTest::ScratchDirectory directory;
    const TtlTest::GeneratorLibrary generator(TtlTest::kMissingPluginProbe);
    // Starts after the library is loaded, so a loading failure is not swallowed. Standard output
    // is captured separately inside the next call, which keeps the two streams apart.
    testing::internal::CaptureStderr();
    const std::string output = generator.generateReportingOutput("probe");
    const std::string errors = testing::internal::GetCapturedStderr();

    // Also fixes the order of writing: the manifest first, then the description.
    EXPECT_EQ(output, "Writing manifest.ttl... done!\nWriting probe.ttl... done!\n");
    // Eleven failures in the order they are expected: one at creation, three for the audio ports,
    // one for the parameter count and six for the metadata. An added, dropped or reordered check
    // in the exporter changes this list.
    const std::vector<std::string> expectedFailures = {
        "fPlugin != nullptr",                                           // creation
        "fData != nullptr",   "fData != nullptr",   "fData != nullptr", // audio ports
        "fData != nullptr",                                             // parameter count
        "fPlugin != nullptr", "fPlugin != nullptr", "fPlugin != nullptr",
        "fPlugin != nullptr", "fPlugin != nullptr", "fPlugin != nullptr", // metadata
    };
    // exporterFailures also fails the test if standard error holds anything besides such lines.
    EXPECT_EQ(exporterFailures(errors), expectedFailures);

    // Six quotes in a row are an empty string between triple quotes. Brand and label still have
    // their text here, while name, licence and maker are empty and both versions are 0.
    const std::string neutralMetadata = R"(    mod:brand "Probe Brand" ;
    mod:label "Missing" ;

    doap:name """""" ;
    doap:license """""" ;

    doap:maintainer [
        foaf:name """""" ;
    ] ;

    lv2:microVersion 0 ;
    lv2:minorVersion 0 .

)";
    // Empty symbols leave each of the three ports with "lv2_" and an empty name, but types and
    // indices 0 to 2 are still written. There is no control port section between the audio ports
    // and the metadata.
    EXPECT_EQ(readFile("probe.ttl"), descriptionHead({"missing-plugin", "lv2:Plugin"}) +
                                         plainAudioPorts({"", "", ""}, {"", "", ""}) +
                                         neutralMetadata);
    // The manifest has the same form as for a working plug-in without presets: the URI, the
    // library and the description file are all there.
    EXPECT_EQ(readFile("manifest.ttl"),
              std::string("@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                          "\n<") +
                  kProbeUris + "missing-plugin" +
                  ">\n"
                  "    a lv2:Plugin ;\n"
                  "    lv2:binary <probe.so> ;\n"
                  "    rdfs:seeAlso <probe.ttl> .\n"
                  "\n\n");
}

} // namespace
