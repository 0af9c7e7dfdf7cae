// SPDX-License-Identifier: BSL-1.0
// Stopping by signal: whatever the renderer is doing when a terminating
// signal arrives, the temporary output goes and the process ends with the
// signal's own status (128 + signal in a shell).
#pragma once

#include <string>

namespace OrvelRender {

// Installs the handler for every catchable signal whose default is to end
// the process, except those already ignored (nohup) and the program faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS), which keep their
// default so that core dumps and sanitizer reports stay intact.
void installStopHandlers();

// The one temporary output of a render: a stop signal removes it from the
// moment it exists until it is published under its final name; destroyed
// unpublished, it is closed and removed as well.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file from a mkstemp template (which becomes its name).
    // Returns false with errno set.
    bool create(const std::string& nameTemplate);
    int fd() const { return fFd; }
    // Closes the descriptor; returns close's result, errno set on failure.
    int close();
    // Renames the closed file to its final name; returns rename's result,
    // errno set on failure.
    int publish(const std::string& final);

private:
    std::string fName; // empty when there is no file to remove
    int fFd = -1;
};

} // namespace OrvelRender
