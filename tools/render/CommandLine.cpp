// SPDX-License-Identifier: BSL-1.0
#include "CommandLine.hpp"

#include "LfoPhaseDsp.hpp"
#include "Plugins.hpp"
#include "RenderError.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace OrvelRender {

namespace {

using Apply = void (*)(CommandLine&, const std::string& value);

// One row of the options table: what --help shows and how the value applies.
struct OptionRow {
    const char* name;
    char shortName;       // 0: none
    const char* argument; // nullptr: a flag
    const char* help;     // lines after the first are indented under the first
    // Called once per occurrence of the option, in command-line order, so a handler that assigns
    // keeps the last value given. Flags get an empty string, which their handlers ignore.
    Apply apply;
};

// Accepts text only when strtod consumes all of it: "12abc" leaves end at 'a' and is refused.
// expected completes the message "... expects ..., got '...'", so callers pass a noun phrase.
double parseNumber(const std::string& option, const std::string& text, const char* expected) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would otherwise refuse a good number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // Empty text needs its own test because end then points at the terminator, just as after a
    // full parse. ERANGE catches values such as 1e999, and isfinite catches "inf" and "nan", which
    // strtod accepts as words.
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        throw UsageError(option + " expects " + expected + ", got '" + text + "'");
    }
    return value;
}

// Both bounds are inclusive. A NaN would pass the two comparisons below, so this relies on
// parseNumber having refused it.
double parseInRange(const std::string& option, const std::string& text, double low, double high,
                    const char* expected) {
    const double value = parseNumber(option, text, expected);
    if (value < low || value > high) {
        throw UsageError(option + " expects " + expected + ", got '" + text + "'");
    }
    return value;
}

// Each wording is shared by two checks, so their messages stay alike: the phase text by
// --lfo-phase and --phase-offset, the tempo text by both tests of --bpm.
constexpr const char kPhaseExpected[] = "a phase from 0 to 1";
constexpr const char kTempoExpected[] = "a finite tempo above 0 BPM";

// Splits at the first '=': "rate=0.5" gives the symbol "rate" and the value 0.5. Requests are
// appended without looking for duplicates; controlValues applies them in this order, so the last
// one for a symbol wins. Whether the symbol exists and the value fits is also decided there, once
// the ports are known.
void applyControl(CommandLine& line, const std::string& text) {
    const size_t equals = text.find('=');
    // An '=' at position 0 means an empty symbol. An empty value, as in "rate=", passes here and
    // is refused by parseNumber.
    if (equals == std::string::npos || equals == 0) {
        throw UsageError("--set expects SYMBOL=VALUE, got '" + text + "'");
    }
    const std::string symbol = text.substr(0, equals);
    const double value = parseNumber("--set " + symbol, text.substr(equals + 1), "a number");
    line.settings.controls.push_back({symbol, static_cast<float>(value)});
}

// An unknown name yields an empty optional and becomes a usage error listing the accepted names,
// so settings.plugin changes only for a known plug-in.
void applyPlugin(CommandLine& line, const std::string& text) {
    const std::optional<PluginChoice> plugin = pluginNamed(text);
    if (!plugin) {
        throw UsageError("--plugin expects " + pluginNames() + ", got '" + text + "'");
    }
    line.settings.plugin = *plugin;
}

// The limit comes from kMaxBlockLength but both messages spell out 65536, as does the help row, so
// a change to the constant has to reach all of them.
void applyBlock(CommandLine& line, const std::string& text) {
    const double value = parseInRange("--block", text, 1.0, kMaxBlockLength,
                                      "a whole number of frames from 1 to 65536");
    // The range test alone would let 512.5 through, and the cast below would cut it to 512 without
    // a word.
    if (value != std::floor(value)) {
        throw UsageError("--block expects a whole number of frames from 1 to 65536, got '" + text +
                         "'");
    }
    line.settings.blockLength = static_cast<uint32_t>(value);
}

// Drives both parsing and --help: a new row is recognised by findLong and printed by helpText with
// no other change. Rows appear in the help in this order. Names and short letters must be unique,
// since the lookups return the first match. The lambdas capture nothing, which lets them convert
// to the plain Apply pointer.
constexpr OptionRow kOptions[] = {
    {"plugin", 0, "NAME",
     "the plug-in to render through (see above):\n"
     "orvel-phaser-ext or orvel-phaser\n"
     "(default: orvel-phaser-ext)",
     applyPlugin},
    {"bundle", 0, "DIR",
     "load the plug-in from this bundle directory\n"
     "(default: search LV2_PATH or the standard LV2 path)",
     [](CommandLine& line, const std::string& value) { line.settings.bundle = value; }},
    {"preset", 0, "LABEL",
     "start from the plug-in's factory preset of this\n"
     "label (see --list-presets); --set applies after it\n"
     "(default: none)",
     [](CommandLine& line, const std::string& value) { line.settings.preset = value; }},
    {"set", 0, "SYMBOL=VALUE",
     "set a control port by its symbol, within the range\n"
     "the bundle declares; repeatable\n"
     "(default: the bundle's defaults, see --list-controls)",
     applyControl},
    {"lfo-rate", 0, "HZ",
     "frequency of the generated LFO phase ramp (0 to 1\n"
     "per cycle), 0 to half the sample rate\n"
     "(default: 0.5; orvel-phaser-ext only)",
     [](CommandLine& line, const std::string& value) {
         // The upper limit waits for the sample rate (see LfoSource).
         line.settings.lfoRate =
             parseInRange("--lfo-rate", value, 0.0, HUGE_VAL,
                          "a finite frequency from 0 Hz to half the sample rate");
     }},
    {"lfo-phase", 0, "P",
     "phase of the generated ramp at the first frame,\n"
     "0 to 1 (default: 0; orvel-phaser-ext only)",
     [](CommandLine& line, const std::string& value) {
         // Storing even the default value matters: "--lfo-phase 0" counts as given when
         // refuseRampOptions and checkOperands test for conflicts.
         line.settings.lfoPhase = parseInRange("--lfo-phase", value, 0.0, 1.0, kPhaseExpected);
     }},
    {"bpm", 0, "BPM",
     "tempo of a tempo-locked ramp instead of --lfo-rate:\n"
     "the phase at a frame is the beats elapsed since\n"
     "the first frame / N (see --beats) + --lfo-phase,\n"
     "wrapped, as the Orvel LFO phase plug-in makes it\n"
     "when synced to a playing host. orvel-phaser gets\n"
     "a host's transport instead, playing from beat 0 at\n"
     "this tempo, which its LFO follows while its sync\n"
     "control is on (default: off; orvel-phaser runs\n"
     "free at its rate control)",
     [](CommandLine& line, const std::string& value) {
         // parseInRange does not fit here because its lower bound is inclusive and a tempo of 0
         // has to be refused. The number is stored before the test, but the exception discards the
         // whole CommandLine being built.
         line.settings.bpm = parseNumber("--bpm", value, kTempoExpected);
         if (*line.settings.bpm <= 0.0) {
             throw UsageError(std::string("--bpm expects ") + kTempoExpected + ", got '" + value +
                              "'");
         }
     }},
    {"beats", 0, "N",
     "beats per LFO cycle with --bpm, 0.25 to 64; for\n"
     "orvel-phaser its beats control (default: 4, one\n"
     "bar of 4/4)",
     [](CommandLine& line, const std::string& value) {
         // The bounds come from the LFO phase DSP header while the message and the help spell out
         // 0.25 and 64, so the texts must follow if kBeatsRange changes.
         line.settings.beats =
             parseInRange("--beats", value, OrvelLfoPhase::kBeatsRange.minimum,
                          OrvelLfoPhase::kBeatsRange.maximum, "a number of beats from 0.25 to 64");
     }},
    {"lfo", 0, "FILE",
     "read the LFO phase from the first channel of FILE,\n"
     "at the input's sample rate and at least as long\n"
     "(default: the generated ramp; orvel-phaser-ext\n"
     "only)",
     [](CommandLine& line, const std::string& value) { line.settings.lfoFile = value; }},
    {"phase-offset", 0, "P",
     "LFO phase offset per channel for a stereo sweep:\n"
     "channel k (from 0) is fed the phase plus k*P,\n"
     "wrapped into 0 to 1 (default: 0, all alike;\n"
     "orvel-phaser-ext only)",
     [](CommandLine& line, const std::string& value) {
         // Takes the same inclusive 0 to 1 as --lfo-phase. With P = 0.25, channel 0 gets the phase
         // unshifted, channel 1 gets it plus 0.25 and channel 2 plus 0.5.
         line.settings.phaseOffset =
             parseInRange("--phase-offset", value, 0.0, 1.0, kPhaseExpected);
     }},
    {"block", 0, "N",
     "frames per plug-in run call, 1 to 65536\n"
     "(default: 512)",
     applyBlock},
    {"demo", 0, nullptr,
     "render a synthesised test signal (8 s, 48 kHz: a\n"
     "sawtooth chord with noise bursts) instead of an\n"
     "input file; give OUTPUT only (default: off)",
     [](CommandLine& line, const std::string&) { line.settings.demo = true; }},
    {"quiet", 'q', nullptr,
     "no progress bar and no warnings (default: a\n"
     "progress bar when standard error is a terminal,\n"
     "none otherwise; warnings shown)",
     [](CommandLine& line, const std::string&) { line.settings.quiet = true; }},
    {"list-controls", 0, nullptr,
     "print the plug-in's control ports with their\n"
     "ranges and defaults, and exit",
     [](CommandLine& line, const std::string&) { line.command = Command::ListControls; }},
    {"list-presets", 0, nullptr,
     "print the plug-in's factory presets with their\n"
     "values, and exit",
     [](CommandLine& line, const std::string&) { line.command = Command::ListPresets; }},
    {"help", 'h', nullptr, "print this help and exit",
     [](CommandLine& line, const std::string&) { line.command = Command::Help; }},
    {"version", 0, nullptr, "print the version and exit",
     [](CommandLine& line, const std::string&) { line.command = Command::Version; }},
};

// Compares the whole name, without its dashes, so an abbreviation such as "pre" for "preset" finds
// nothing. The returned row lives in the constant table and needs no release.
const OptionRow* findLong(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// Rows without a short form hold 0, which the first test keeps from matching.
const OptionRow* findShort(char name) {
    for (const OptionRow& row : kOptions) {
        if (row.shortName != 0 && row.shortName == name) {
            return &row;
        }
    }
    return nullptr;
}

// Reads one option (with its value, from "--name=value" or the next argument)
// and returns the index of the last argument it used.
int applyOption(CommandLine& line, int argc, const char* const* argv, int index) {
    // The caller guarantees at least two characters, a leading '-' and a word other than "--", so
    // the substr calls below stay within the word.
    const std::string_view word = argv[index];
    const bool isLong = word.size() > 2 && word[1] == '-';
    // The first '=' ends the name, so "--set=rate=2" gives the name "set" and the value "rate=2",
    // which applyControl splits again. Short options have no "=value" form.
    const size_t equals = isLong ? word.find('=') : std::string_view::npos;
    // Without an '=', equals is npos; npos - 2 is still far longer than the word, and substr stops
    // at its end.
    const std::string_view name = isLong ? word.substr(2, equals - 2) : word.substr(1);
    const OptionRow* row =
        isLong ? findLong(name) : (name.size() == 1 ? findShort(name[0]) : nullptr);
    // Short flags cannot be bundled: "-qh" has a two-character name, finds no row and ends up
    // here. So does "--=x", whose name is empty.
    if (row == nullptr) {
        throw UsageError("unknown option '" + std::string(word) + "' (see --help)");
    }
    // Messages use the long name even when the user typed the short one.
    const std::string shown = std::string("--") + row->name;
    if (row->argument == nullptr) {
        if (equals != std::string_view::npos) {
            throw UsageError(shown + " takes no value");
        }
        row->apply(line, {});
        return index;
    }
    // An attached value may be empty: "--set=" hands "" to the handler, which judges it, and the
    // next argument is not touched.
    if (equals != std::string_view::npos) {
        row->apply(line, std::string(word.substr(equals + 1)));
        return index;
    }
    // argc is the first index past the arguments, so an option in last place has no value to take.
    if (index + 1 >= argc) {
        throw UsageError(shown + " needs a value: " + shown + " " + row->argument);
    }
    // The next argument is taken whatever it looks like, dash included, so "--lfo-phase -1"
    // reaches the range check and gets its message instead of "unknown option '-1'".
    row->apply(line, argv[index + 1]);
    return index + 1;
}

// An option that shapes the renderer's own LFO ramp, and what Orvel phaser,
// which makes its LFO itself, takes instead.
struct RampOption {
    // Written with its dashes because it goes into the message as it stands, unlike
    // OptionRow::name.
    const char* name;
    // Tests whether the option was given, not its value, so one set to its default is refused too.
    bool (*given)(const RenderSettings&);
    // Ends the message after the plug-in's name and a colon, so it reads as a clause with no
    // capital or full stop.
    const char* instead;
};

// --bpm and --beats are left out because Orvel phaser takes both: the tempo as a host's transport,
// the beats as its beats control.
constexpr RampOption kRampOptions[] = {
    {"--lfo-rate", [](const RenderSettings& s) { return s.lfoRate.has_value(); },
     "its LFO runs at --set rate=HZ"},
    {"--lfo-phase", [](const RenderSettings& s) { return s.lfoPhase.has_value(); },
     "its LFO starts at --set offset=DEGREES"},
    {"--lfo", [](const RenderSettings& s) { return !s.lfoFile.empty(); },
     "it makes its LFO phase itself"},
    {"--phase-offset", [](const RenderSettings& s) { return s.phaseOffset.has_value(); },
     "its stereo edition's right channel runs --set stereo_phase=DEGREES ahead"},
};

// Stops at the first option given in table order, so a user with several sees one message at a
// time. With --lfo-rate the message ends in "its LFO runs at --set rate=HZ".
void refuseRampOptions(const RenderSettings& settings) {
    if (settings.plugin != PluginChoice::kPhaser) {
        return;
    }
    for (const RampOption& option : kRampOptions) {
        if (option.given(settings)) {
            throw UsageError(std::string(option.name) + " applies to --plugin " +
                             pluginName(PluginChoice::kPhaserExt) + " only; " +
                             pluginName(PluginChoice::kPhaser) + ": " + option.instead);
        }
    }
}

// Runs after all arguments are read, because options may come in any order: --beats is fine before
// --bpm. The first rule broken decides the message, and the operand count it enforces is what
// parseCommandLine relies on when it indexes operands.
void checkOperands(const CommandLine& line, const std::vector<std::string>& operands) {
    const RenderSettings& settings = line.settings;
    refuseRampOptions(settings);
    if (settings.demo && operands.size() != 1) {
        throw UsageError("--demo expects OUTPUT only (see --help)");
    }
    if (!settings.demo && operands.size() != 2) {
        throw UsageError("expected INPUT and OUTPUT (see --help)");
    }
    // A file supplies the whole phase curve, so a generated ramp's rate or start would have
    // nothing to act on. Presence counts, so "--lfo-rate 0" conflicts too.
    if (!settings.lfoFile.empty() && (settings.lfoRate || settings.lfoPhase)) {
        throw UsageError("--lfo cannot be combined with --lfo-rate or --lfo-phase");
    }
    if (!settings.lfoFile.empty() && settings.bpm) {
        throw UsageError("--lfo cannot be combined with --bpm");
    }
    // Both set the ramp's speed. --lfo-phase stays allowed with --bpm, as it only shifts the
    // start.
    if (settings.bpm && settings.lfoRate) {
        throw UsageError("--bpm cannot be combined with --lfo-rate");
    }
    // N divides the elapsed beats, which exist only with a tempo.
    if (settings.beats && !settings.bpm) {
        throw UsageError("--beats needs --bpm");
    }
}

} // namespace

// Handles arguments strictly left to right. When several of --help, --version and the list flags
// are given, the last one wins, but a bad option anywhere still throws, since the command is acted
// on after parsing.
CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view word = argv[index];
        // A lone "-" and an empty argument are operands, as is everything after "--", which is how
        // a file name starting with a dash can be given.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            operands.emplace_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else {
            // applyOption returns the last index it used, and the loop's increment then steps past
            // it: "--block 64" at index 1 returns 2, and reading resumes at 3.
            index = applyOption(line, argc, argv, index);
        }
    }
    // Other commands skip the operand and conflict checks, so "--list-controls" works without file
    // names and ignores any that are given.
    if (line.command == Command::Render) {
        checkOperands(line, operands);
        // checkOperands has left exactly one operand with --demo and two without, so operands[0]
        // and back() exist; with --demo, back() is the single OUTPUT.
        line.settings.input = line.settings.demo ? std::string() : operands[0];
        line.settings.output = operands.back();
    }
    return line;
}

// The introduction and exit statuses are fixed text; the option list between them is built from
// kOptions.
std::string helpText() {
    std::string text = "Usage: orvel-phaser-render [options] INPUT OUTPUT\n"
                       "       orvel-phaser-render [options] --demo OUTPUT\n"
                       "\n"
                       "Renders an audio file through an Orvel phaser LV2 plug-in, as an LV2 host\n"
                       "would:\n"
                       "- --plugin orvel-phaser-ext (the default): Orvel phaser Ext. Each channel\n"
                       "  runs through its own instance, fed an LFO phase ramp that the renderer\n"
                       "  makes (--lfo-rate, --lfo-phase, --bpm) or reads (--lfo), the same on\n"
                       "  every channel unless --phase-offset shifts it.\n"
                       "- --plugin orvel-phaser: Orvel phaser, its LFO built in and set by its\n"
                       "  controls (--set, --preset). A mono file runs through its mono edition,\n"
                       "  a stereo file through its stereo edition; other channel counts are\n"
                       "  refused. Without --bpm it gets no transport: its LFO runs free at its\n"
                       "  rate control from the first frame.\n"
                       "INPUT: any file libsndfile reads (WAV, FLAC, AIFF, Ogg, ...).\n"
                       "OUTPUT: the format its extension names (.wav, .flac, .aiff, .aif, .ogg,\n"
                       ".oga), at the input's sample rate and, where that format allows, in its\n"
                       "sample encoding. It is written under a temporary name in OUTPUT's folder,\n"
                       "read back and renamed over OUTPUT only on success, so a failed or stopped\n"
                       "run leaves an existing OUTPUT as it was. An existing OUTPUT keeps its\n"
                       "permission bits; a symbolic link is followed and its target replaced.\n"
                       "Integer encodings clip samples beyond full scale (a warning gives the\n"
                       "count and the peak). NaN and infinite samples are written as 0 in\n"
                       "every format (a warning gives the count and the first one's frame).\n"
                       "Any sample rate works; above 192000 Hz the plug-in keeps its 192000 Hz\n"
                       "constants, so its sweep and filters move up by rate/192000 (a warning\n"
                       "says so).\n"
                       "\n"
                       "Options:\n";
    constexpr size_t kHelpColumn = 26;
    for (const OptionRow& row : kOptions) {
        std::string head = "  ";
        head += row.shortName != 0 ? std::string("-") + row.shortName + ", " : "";
        head += std::string("--") + row.name;
        head += row.argument != nullptr ? std::string(" ") + row.argument : "";
        // Pads to the help column but keeps at least two spaces: "  --beats N" (11 characters)
        // grows to 26, while a 25-character head would grow to 27 and push only its own first line
        // to the right.
        head.resize(std::max(head.size() + 2, kHelpColumn), ' ');
        std::string_view help = row.help;
        // Emits each help line that ends in a newline. After the first, head becomes 26 spaces, so
        // later lines align under it.
        for (size_t lineEnd; (lineEnd = help.find('\n')) != std::string_view::npos;) {
            text += head + std::string(help.substr(0, lineEnd)) + "\n";
            head.assign(kHelpColumn, ' ');
            help.remove_prefix(lineEnd + 1);
        }
        // Prints what follows the last newline, or the whole text of a one-line help, for which
        // the loop above does not run. Help strings therefore carry no trailing newline.
        text += head + std::string(help) + "\n";
    }
    text += "\nExit status: 0 on success, 1 when a file or the plug-in is at fault, 2 when\n"
            "the arguments are (an unknown control or a value outside its range, and\n"
            "OUTPUT naming the input or the LFO file, included), 128 + N when signal N\n"
            "stopped the render (its temporary file removed).\n";
    return text;
}

} // namespace OrvelRender
