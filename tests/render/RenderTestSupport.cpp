// SPDX-License-Identifier: BSL-1.0
#include "RenderTestSupport.hpp"

#include "Noise.hpp"
#include "PluginDrivenPhaser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Supports render tests by running a renderer program as a child process and by making, storing
// and comparing the audio it works on. A command becomes null-terminated argument and environment
// arrays, the child's output goes to temporary files or a pseudo-terminal, and the exit code is
// collected together with the captured text. Audio is held as interleaved float samples that pass
// through libsndfile to and from disk. Signal and phase generators provide inputs, and a
// block-by-block run of the DSP inside the test process provides samples to compare with. The
// environment of the test process is the base for each child's environment.
extern char** environ;

namespace RenderTest {

namespace {

// The result points into texts, so texts must outlive it and stay unmodified while it is in use.
// The closing null pointer is the end marker that posix_spawnp expects in both argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // The comparison includes the equals sign, so an inherited PATH is dropped for an extra
        // "PATH=/x" but kept for an extra "PATHS=/x".
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return e.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) {
            result.push_back(text);
        }
    }
    // Extras go in after the inherited entries they replace have been left out, so a child doesn't
    // see both the old and the new value of a variable.
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// The renderer with its arguments, behind launcher (a command that runs it)
// when given.
std::vector<std::string> rendererCommand(const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> command = launcher;
    command.push_back(ORVEL_RENDER_PROGRAM);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Starts command with the given file actions.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnvironment,
            posix_spawn_file_actions_t* actions) {
    // The strings in env and argv own the text behind the pointer arrays, so they have to stay
    // alive until posix_spawnp returns.
    std::vector<std::string> env = environmentWith(extraEnvironment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);
    pid_t pid = 0;
    // The command needs at least one element, as the first names the program. A name without a
    // slash is looked up on PATH. Failure is reported through the return value, not through errno.
    if (posix_spawnp(&pid, argvPointers[0], actions, nullptr, argvPointers.data(),
                     envPointers.data()) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    return pid;
}

// Folds both kinds of ending into one number, as shells do: a normal exit gives its own code, and
// death by signal gives 128 plus the signal number, so SIGKILL (9) gives 137.
int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Spawns the renderer with the given file actions; closes the parent's copy
// of parentCloses after the spawn, then reads drain until its end while the
// child runs, and waits for the child.
int spawnAndWait(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& extraEnvironment,
                 posix_spawn_file_actions_t* actions, int parentCloses, int drain,
                 std::string* received) {
    const pid_t pid = spawn(rendererCommand(arguments), extraEnvironment, actions);
    // While the parent holds its own copy of the child's terminal side open, reading the other
    // side would not end when the child exits. A negative descriptor skips this step.
    if (parentCloses >= 0) {
        close(parentCloses);
    }
    char buffer[4096];
    ssize_t got = 0;
    // A negative drain skips reading. Otherwise the loop stops on end of file (0) and on an error
    // (-1) alike, and only then is the child waited for.
    while (drain >= 0 && (got = read(drain, buffer, sizeof buffer)) > 0) {
        received->append(buffer, static_cast<size_t>(got));
    }
    return waitForExit(pid);
}

// The process id keeps test processes that run in parallel from using each other's files.
std::string temporaryPath(const char* name) {
    return testing::TempDir() + "render-" + std::to_string(getpid()) + "-" + name;
}

} // namespace

RunningProcess::RunningProcess(const std::vector<std::string>& command,
                               const std::vector<std::string>& extraEnvironment)
    : fOutPath(temporaryPath("stdout")), fErrPath(temporaryPath("stderr")) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating clears leftovers from an earlier run under the same name, so finish() reads only
    // what this child wrote.
    posix_spawn_file_actions_addopen(&actions, 1, fOutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, fErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    try {
        fPid = spawn(command, extraEnvironment, &actions);
    } catch (...) {
        posix_spawn_file_actions_destroy(&actions);
        throw;
    }
    posix_spawn_file_actions_destroy(&actions);
}

// A positive fPid means finish() has not run yet. The child is then killed, and finish() reaps it
// and removes its files, so an abandoned test leaves neither a process nor output behind.
RunningProcess::~RunningProcess() {
    if (fPid > 0) {
        kill(fPid, SIGKILL);
        finish();
    }
}

// Blocks until the child exits, and reads the files only then, so its output is complete. Call it
// at most once: afterwards fPid is -1, which tells the destructor to do nothing but which waitpid
// would take to mean any child.
ProcessResult RunningProcess::finish() {
    ProcessResult result;
    result.exitCode = waitForExit(fPid);
    fPid = -1;
    result.out = readFile(fOutPath);
    result.err = readFile(fErrPath);
    unlink(fOutPath.c_str());
    unlink(fErrPath.c_str());
    return result;
}

RunningRenderer::RunningRenderer(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraEnvironment,
                                 const std::vector<std::string>& launcher)
    : RunningProcess(rendererCommand(arguments, launcher), extraEnvironment) {}

ProcessResult runRenderer(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extraEnvironment) {
    return RunningRenderer(arguments, extraEnvironment).finish();
}

ProcessResult runProgram(const std::vector<std::string>& command,
                         const std::vector<std::string>& extraEnvironment) {
    return RunningProcess(command, extraEnvironment).finish();
}

// Gives the child a terminal for standard error only; standard output still goes to a file, so the
// two can be checked separately.
ProcessResult runRendererOnTerminal(const std::vector<std::string>& arguments) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    const std::string outPath = temporaryPath("stdout");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order they were added. The terminal must be duplicated onto
    // descriptor 2 before the original is closed, and closing both originals leaves the child with
    // just that copy.
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    posix_spawn_file_actions_addclose(&actions, slave);
    // Drained while the renderer runs, so that a full terminal buffer cannot
    // stall it; reading ends (EIO) once the child's side is closed.
    ProcessResult result;
    result.exitCode = spawnAndWait(arguments, {}, &actions, slave, master, &result.err);
    posix_spawn_file_actions_destroy(&actions);
    close(master);
    result.out = readFile(outPath);
    unlink(outPath.c_str());
    return result;
}

// Picks every channels-th sample, starting at index: for stereo, index 1 takes samples 1, 3, 5 and
// so on. The index must lie from 0 to channels - 1.
std::vector<float> Audio::channel(int index) const {
    std::vector<float> result;
    for (size_t n = static_cast<size_t>(index); n < samples.size();
         n += static_cast<size_t>(channels)) {
        result.push_back(samples[n]);
    }
    return result;
}

void writeAudio(const std::string& path, const Audio& audio, int format) {
    SF_INFO info{};
    info.channels = audio.channels;
    info.samplerate = audio.sampleRate;
    // A format of 0 selects 32-bit float WAV, which stores the samples without quantizing them.
    info.format = format != 0 ? format : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // No file handle exists after a failed open, so the null argument asks libsndfile for the
        // error of that open.
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    sf_writef_float(file, audio.samples.data(), audio.frames());
    sf_close(file);
}

Audio readAudio(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    Audio audio;
    audio.channels = info.channels;
    audio.sampleRate = info.samplerate;
    audio.format = info.format;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // The buffer is first sized from the header, then cut to what was really read. If a stereo
    // header promises 1000 frames but 900 arrive, it goes from 2000 samples to 1800.
    audio.samples.resize(
        static_cast<size_t>(sf_readf_float(file, audio.samples.data(), info.frames)) *
        static_cast<size_t>(info.channels));
    sf_close(file);
    return audio;
}

Audio testSignal(int channels, int sampleRate, int64_t frames) {
    Audio audio;
    audio.channels = channels;
    audio.sampleRate = sampleRate;
    audio.samples.resize(static_cast<size_t>(frames * channels));
    TestSupport::Noise noise;
    for (int64_t n = 0; n < frames; ++n) {
        for (int c = 0; c < channels; ++c) {
            // Each channel gets its own pitch, 110 Hz for the first and 220 Hz for the second, so
            // swapped or mixed channels show up. The period is in frames and need not be whole: at
            // 48000 Hz, channel 0 has about 436.36.
            const double period = sampleRate / (110.0 * (c + 1));
            const double saw = 2.0 * std::fmod(static_cast<double>(n), period) / period - 1.0;
            audio.samples[static_cast<size_t>(n * channels + c)] =
                static_cast<float>(0.3 * saw + 0.1 * noise.nextBipolar());
        }
    }
    return audio;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the function returns.
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> directoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        // A directory that cannot be opened looks the same to the caller as an empty one.
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    // readdir promises no order, so sorting makes the list comparable with a fixed expectation.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<float> ramp(double start, double rate, double sampleRate, int64_t frames) {
    std::vector<float> phases(static_cast<size_t>(frames));
    for (int64_t n = 0; n < frames; ++n) {
        // Each phase is computed from the frame number instead of being accumulated, so rounding
        // errors do not build up. Subtracting the floor also wraps negative rates: -0.25 becomes
        // 0.75.
        const double phase = start + rate * static_cast<double>(n) / sampleRate;
        phases[static_cast<size_t>(n)] = static_cast<float>(phase - std::floor(phase));
    }
    return phases;
}

std::vector<float> tempoRamp(double start, double bpm, double beats, double sampleRate,
                             int64_t frames) {
    // At 120 bpm and 48000 Hz this is 1/24000 beat per frame, so a cycle of 4 beats lasts 96000
    // frames and frame 24000 has advanced by 0.25.
    const double beatsPerFrame = bpm / 60.0 / sampleRate;
    std::vector<float> phases(static_cast<size_t>(frames));
    for (int64_t n = 0; n < frames; ++n) {
        const double phase = start + beatsPerFrame * static_cast<double>(n) / beats;
        const float wrapped = static_cast<float>(phase - std::floor(phase));
        // A double just below 1 can round up to 1.0f in the cast; it is turned into 0 so that
        // phases stay below 1.
        phases[static_cast<size_t>(n)] = wrapped < 1.0f ? wrapped : 0.0f;
    }
    return phases;
}

void expectSameSamples(const std::vector<float>& actual, const std::vector<float>& expected) {
    // A length mismatch ends this function at once, which keeps the loop inside both vectors; the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    size_t differing = 0;
    size_t first = actual.size();
    for (size_t n = 0; n < actual.size(); ++n) {
        // The comparison is exact, with no tolerance, and a NaN counts as different even from
        // another NaN. Differences are counted and reported once, not once per sample.
        if (actual[n] != expected[n]) {
            first = std::min(first, n);
            ++differing;
        }
    }
    EXPECT_EQ(differing, 0u) << "first difference at frame " << first;
}

std::vector<float> referenceRender(const std::vector<float>& input, const std::vector<float>& lfo,
                                   int sampleRate, uint32_t blockLength,
                                   const std::map<std::string, float>& controls) {
    // DSP parameter index of each port symbol. The enabled port is left out:
    // with the bypass on, the plug-in copies instead of running the DSP.
    const std::map<std::string, uint32_t> parameterOf{
        {"color", OrvelPhaserDsp::kColor},
        {"feedback_depth", OrvelPhaserDsp::kFeedbackDepth},
        {"feedback_hpf_cutoff", OrvelPhaserDsp::kFeedbackHpfCutoff},
        {"mix", OrvelPhaserDsp::kMix}};
    TestSupport::PluginDrivenPhaser phaser(sampleRate);
    phaser.activate();
    for (const auto& [symbol, value] : controls) {
        // A symbol missing from the table, the enabled port included, makes at() throw. All values
        // are set before the first block runs.
        phaser.setParameter(parameterOf.at(symbol), value);
    }
    std::vector<float> output(input.size());
    // The blockLength must be above zero for start to advance, and lfo needs at least as many
    // values as input. The last block takes the remainder: 1000 samples in blocks of 256 run as
    // 256, 256, 256 and 232.
    for (size_t start = 0; start < input.size(); start += blockLength) {
        const auto frames =
            static_cast<uint32_t>(std::min<size_t>(blockLength, input.size() - start));
        phaser.run(input.data() + start, lfo.data() + start, output.data() + start, frames);
    }
    return output;
}

} // namespace RenderTest
