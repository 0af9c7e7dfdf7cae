// SPDX-License-Identifier: BSL-1.0
// What the renderer tests share: running the built renderer as a process,
// audio files through libsndfile, and the phaser driven directly as the
// plug-in drives it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace RenderTest {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the renderer with these arguments; extraEnvironment entries ("NAME=value")
// are added to (or replace) the test's own environment.
ProcessResult runRenderer(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment = {});

// Runs any program as runRenderer runs the renderer: command is the program
// (looked up in PATH when it has no slash) and its arguments.
ProcessResult runProgram(const std::vector<std::string>& command,
                         const std::vector<std::string>& extraEnvironment = {});

// A program started in the background; its standard output and error go to
// files that finish reads. Destroyed unfinished, it is killed.
class RunningProcess {
public:
    RunningProcess(const std::vector<std::string>& command,
                   const std::vector<std::string>& extraEnvironment);
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    pid_t pid() const { return fPid; }
    // Waits for the end; the exit code of a signalled program is 128 + signal.
    ProcessResult finish();

private:
    std::string fOutPath;
    std::string fErrPath;
    pid_t fPid = -1;
};

// The renderer started in the background (behind launcher, a command that
// runs it, e.g. one that changes the user, when given).
class RunningRenderer : public RunningProcess {
public:
    explicit RunningRenderer(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& extraEnvironment = {},
                             const std::vector<std::string>& launcher = {});
};

// Runs it with standard error on a pseudo-terminal and returns what the
// terminal received.
ProcessResult runRendererOnTerminal(const std::vector<std::string>& arguments);

struct Audio {
    int channels = 1;
    int sampleRate = 48000;
    int format = 0;             // libsndfile format of a file read back
    std::vector<float> samples; // interleaved

    int64_t frames() const { return static_cast<int64_t>(samples.size()) / channels; }
    std::vector<float> channel(int index) const;
};

// 32-bit float WAV unless another libsndfile format is given.
void writeAudio(const std::string& path, const Audio& audio, int format = 0);
Audio readAudio(const std::string& path);

// A sawtooth plus noise per channel, different on every channel.
Audio testSignal(int channels, int sampleRate, int64_t frames);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
std::vector<std::string> directoryEntries(const std::string& directory);

// The 0-to-1 ramp the renderer documents: frac(start + rate * n / sampleRate),
// in double precision.
std::vector<float> ramp(double start, double rate, double sampleRate, int64_t frames);

// The tempo-locked ramp of --bpm and --beats, as the LFO phase plug-in makes
// it synced: frac(start + beat(n) / beats) with beat(n) = bpm / 60 / rate * n,
// a phase that rounds to 1 being 0.
std::vector<float> tempoRamp(double start, double bpm, double beats, double sampleRate,
                             int64_t frames);

// Fails the test unless both hold the same samples, naming the first frame
// that differs and how many do.
void expectSameSamples(const std::vector<float>& actual, const std::vector<float>& expected);

// One channel through the phaser DSP driven as the plug-in drives it
// (TestSupport::PluginDrivenPhaser) with the effect enabled: created at the
// rate, activated, the port values of "controls" (symbol → value) applied
// before the first block.
std::vector<float> referenceRender(const std::vector<float>& input, const std::vector<float>& lfo,
                                   int sampleRate, uint32_t blockLength,
                                   const std::map<std::string, float>& controls);

} // namespace RenderTest
