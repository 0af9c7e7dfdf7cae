// SPDX-License-Identifier: BSL-1.0
#include "StopSignals.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace OrvelRender {

namespace {

// The temporary file the handler removes; changed only with the stop signals
// held, so the handler never sees half a name.
char gTemporaryPath[PATH_MAX];
volatile std::sig_atomic_t gHaveTemporary = 0;

constexpr char kStopMessage[] = "orvel-phaser-render: interrupted; no output written\n";

// Every signal whose default action ends the process, minus the faults.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                             SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT}) {
        sigaddset(&set, signal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaddset(&set, signal);
    }
    return set;
}

// Async-signal-safe throughout. SA_RESETHAND has restored the default
// action and the signal is held until the handler returns, so raising it
// again ends the process the way the signal itself would have.
void onStopSignal(int signal) {
    if (gHaveTemporary != 0) {
        unlink(gTemporaryPath);
    }
    const ssize_t ignored = write(STDERR_FILENO, kStopMessage, sizeof kStopMessage - 1);
    static_cast<void>(ignored);
    raise(signal);
}

// Holds the stop signals for its lifetime.
class HeldSignals {
public:
    HeldSignals() {
        const sigset_t set = stopSignals();
        sigprocmask(SIG_BLOCK, &set, &fPrevious);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &fPrevious, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t fPrevious;
};

} // namespace

void installStopHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    action.sa_mask = stopSignals();
    action.sa_flags = SA_RESETHAND;
    for (int signal = 1; signal <= SIGRTMAX; ++signal) {
        struct sigaction previous {};
        if (sigismember(&action.sa_mask, signal) == 1 &&
            sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
}

TemporaryFile::~TemporaryFile() {
    close();
    if (!fName.empty()) {
        const HeldSignals held;
        unlink(fName.c_str());
        gHaveTemporary = 0;
    }
}

bool TemporaryFile::create(const std::string& nameTemplate) {
    if (nameTemplate.size() >= sizeof gTemporaryPath) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::string name = nameTemplate;
    const HeldSignals held;
    fFd = mkostemp(name.data(), O_CLOEXEC);
    if (fFd < 0) {
        return false;
    }
    fName = name;
    std::memcpy(gTemporaryPath, fName.c_str(), fName.size() + 1);
    gHaveTemporary = 1;
    return true;
}

int TemporaryFile::close() {
    const int fd = fFd;
    fFd = -1;
    return fd >= 0 ? ::close(fd) : 0;
}

int TemporaryFile::publish(const std::string& final) {
    const HeldSignals held;
    const int result = std::rename(fName.c_str(), final.c_str());
    const int error = errno;
    if (result == 0) {
        fName.clear();
        gHaveTemporary = 0;
    }
    errno = error;
    return result;
}

} // namespace OrvelRender
