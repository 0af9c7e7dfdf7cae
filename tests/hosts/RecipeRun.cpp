// SPDX-License-Identifier: BSL-1.0
#include "RecipeRun.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ReadmeTest {

namespace {

using Clock = std::chrono::steady_clock;

// What would tie the recipe to the user's own session or servers, or to
// another run: it must make its own.
const char* const kSessionVariables[] = {"HOME",
                                         "TMPDIR",
                                         "LV2_PATH",
                                         "XDG_RUNTIME_DIR",
                                         "XDG_CONFIG_HOME",
                                         "XDG_DATA_HOME",
                                         "XDG_STATE_HOME",
                                         "XDG_CACHE_HOME",
                                         "DBUS_SESSION_BUS_ADDRESS",
                                         "PIPEWIRE_REMOTE",
                                         "PIPEWIRE_RUNTIME_DIR",
                                         "JACK_DEFAULT_SERVER",
                                         "JACK_NO_START_SERVER",
                                         "DISPLAY",
                                         "WAYLAND_DISPLAY"};

// How long the recipe's processes may take to end on their own once the
// script has ended, and after the SIGTERMs before SIGKILL; how long one is
// given after its SIGTERM before the next is sent its own.
constexpr auto kGrace = std::chrono::seconds(3);
constexpr auto kTermWait = std::chrono::seconds(1);
constexpr auto kPoll = std::chrono::milliseconds(50);

std::string readFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

std::vector<std::string> recipeEnvironment(const std::vector<std::string>& own) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::none_of(std::begin(kSessionVariables), std::end(kSessionVariables),
                         [&](const char* session) { return name == session; })) {
            result.push_back(text);
        }
    }
    result.insert(result.end(), own.begin(), own.end());
    return result;
}

// The null-terminated array of C strings that exec takes.
std::vector<char*> cStrings(std::vector<std::string>& texts) {
    std::vector<char*> result(texts.size() + 1, nullptr);
    std::transform(texts.begin(), texts.end(), result.begin(),
                   [](std::string& text) { return text.data(); });
    return result;
}

// The processes whose environment holds entry: those the recipe started,
// and theirs, even after they left its process group or session (a forking
// daemon, a client started through D-Bus).
std::vector<pid_t> processesMarked(const std::string& entry) {
    std::vector<pid_t> result;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return result;
    }
    while (const dirent* item = readdir(proc)) {
        const std::string name = item->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string environment = readFile("/proc/" + name + "/environ");
        std::istringstream entries(environment);
        for (std::string text; std::getline(entries, text, '\0');) {
            if (text == entry) {
                result.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    closedir(proc);
    return result;
}

std::string commandLine(pid_t pid) {
    std::string text = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(text.begin(), text.end(), '\0', ' ');
    return std::to_string(pid) + " " + text;
}

// A recipe's process whose parent has ended is re-parented to the test
// process (a child subreaper, set in run), which reaps it here.
void reapOrphans() {
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Waits until no process carries entry, up to limit; returns those left.
std::vector<pid_t> awaitEnd(const std::string& entry, Clock::duration limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::vector<pid_t> left = processesMarked(entry);
    while (!left.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
        reapOrphans();
        left = processesMarked(entry);
    }
    return left;
}

void signalAll(const std::vector<pid_t>& pids, int signal) {
    for (const pid_t pid : pids) {
        kill(pid, signal);
    }
}

// The fields of a process's stat line after its command name (which is in
// parentheses and may hold spaces): [0] is its state, [19] when it started,
// in clock ticks since boot. Empty once it has gone.
std::vector<std::string> statFields(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');
    std::vector<std::string> fields;
    if (nameEnd != std::string::npos) {
        std::istringstream stream(stat.substr(nameEnd + 1));
        for (std::string field; stream >> field;) {
            fields.push_back(field);
        }
    }
    return fields;
}

unsigned long long startTime(pid_t pid) {
    const std::vector<std::string> fields = statFields(pid);
    return fields.size() > 19 ? std::stoull(fields[19]) : 0;
}

bool running(pid_t pid) {
    reapOrphans();
    const std::vector<std::string> fields = statFields(pid);
    return !fields.empty() && fields[0] != "Z";
}

// Ends every process carrying entry, each by its id, the last started first,
// as a user stops clients before their server (a JACK server stopped under
// its clients can hang, and one that has to be killed keeps its place in
// JACK's table of servers): SIGTERM, then SIGKILL for those that do not end
// in time. Returns the command lines of those that were still running.
std::vector<std::string> endAll(const std::string& entry) {
    std::vector<pid_t> left = awaitEnd(entry, kGrace);
    std::vector<std::string> commands;
    std::transform(left.begin(), left.end(), std::back_inserter(commands), commandLine);
    std::sort(left.begin(), left.end(),
              [](pid_t a, pid_t b) { return startTime(a) > startTime(b); });
    for (const pid_t pid : left) {
        kill(pid, SIGTERM);
        const Clock::time_point deadline = Clock::now() + kTermWait;
        while (running(pid) && Clock::now() < deadline) {
            std::this_thread::sleep_for(kPoll);
        }
    }
    signalAll(awaitEnd(entry, kGrace), SIGKILL);
    awaitEnd(entry, kGrace);
    return commands;
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

RecipeFolder::RecipeFolder() {
    static std::atomic<int> count{0};
    std::string pattern = std::filesystem::temp_directory_path().string() + "/orvel-readme-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the recipe");
    }
    fDir = pattern;
    std::filesystem::create_directory(path("tmp"));
    const std::string id = std::to_string(getpid()) + "-" + std::to_string(count++);
    fRunMark = "ORVEL_README_RUN=" + id;
    // The same for every run on this build tree: JACK keeps a table of at
    // most 8 servers per user, and reclaims the place of one that died only
    // for a server of the same name.
    std::ostringstream name;
    name << "orvel-readme-" << std::hex << std::hash<std::string>{}(ORVEL_BUILD_DIR);
    fJackServer = name.str();
}

RecipeFolder::~RecipeFolder() {
    std::filesystem::remove_all(fDir);
}

RecipeResult RecipeFolder::run(const std::string& script, std::chrono::seconds limit) const {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string scriptPath = path("recipe.sh");
    const std::string logPath = path("recipe.log");
    std::ofstream(scriptPath) << script;

    std::vector<std::string> argv{"bash", "-eux", scriptPath};
    std::vector<std::string> env = recipeEnvironment({
        "HOME=" + fDir,
        "TMPDIR=" + path("tmp"),
        "LV2_PATH=" ORVEL_LV2_PATH,
        "JACK_DEFAULT_SERVER=" + fJackServer,
        // A JACK client started before the recipe's server is up fails
        // instead of starting a server of its own.
        "JACK_NO_START_SERVER=1",
        fRunMark,
    });
    std::vector<char*> argvPointers = cStrings(argv);
    std::vector<char*> envPointers = cStrings(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, fDir.c_str());
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, "/bin/bash", &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start bash");
    }

    RecipeResult result;
    const Clock::time_point deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    result.exitCode = exitCodeOf(status);
    result.leftRunning = endAll(fRunMark);
    removeJackLeftovers();
    result.log = readFile(logPath);
    return result;
}

// A JACK server stopped under its clients leaves their semaphores behind.
void RecipeFolder::removeJackLeftovers() const {
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
        if (entry.path().filename().string().find("_" + fJackServer + "_") != std::string::npos) {
            std::filesystem::remove(entry.path());
        }
    }
}

} // namespace ReadmeTest
