// SPDX-License-Identifier: BSL-1.0
// Preloaded into the renderer by the tests to fail what a test cannot make
// fail for real. ORVEL_FAULT names the fault: "lose-writes" (a device that
// loses writes without an error) and "fsync" affect only the renderer's
// temporary output (a name with ".tmp-"), "fsync-folder" only folders;
// "short-write" has libsndfile write half of each block and report no error;
// "non-finite-samples" reads samples of 0.5 and above as infinity and those
// of -0.5 and below as NaN, which no PCM file can hold.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <sndfile.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Writes past the first block of the file vanish.
constexpr off_t kKeptBytes = 4096;

bool isFault(const char* name) {
    const char* fault = std::getenv("ORVEL_FAULT");
    return fault != nullptr && std::strcmp(fault, name) == 0;
}

bool isTemporaryOutput(int fd) {
    char link[64];
    char target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    return length > 0 &&
           std::string(target, static_cast<size_t>(length)).find(".tmp-") != std::string::npos;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

ssize_t writeOrLose(const char* name, int fd, const void* data, size_t count, off_t offset) {
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    const Pwrite write = next<Pwrite>(name);
    if (!isFault("lose-writes") || offset + static_cast<off_t>(count) <= kKeptBytes ||
        !isTemporaryOutput(fd)) {
        return write(fd, data, count, offset);
    }
    // The part below kKeptBytes reaches the file; the rest is reported
    // written and is lost.
    const size_t kept = offset < kKeptBytes ? static_cast<size_t>(kKeptBytes - offset) : 0;
    if (kept > 0 && write(fd, data, kept, offset) != static_cast<ssize_t>(kept)) {
        return -1;
    }
    return static_cast<ssize_t>(count);
}

} // namespace

extern "C" {

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    return writeOrLose("pwrite", fd, data, count, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    return writeOrLose("pwrite64", fd, data, count, offset);
}

sf_count_t sf_writef_float(SNDFILE* file, const float* data, sf_count_t frames) {
    using Write = sf_count_t (*)(SNDFILE*, const float*, sf_count_t);
    return next<Write>("sf_writef_float")(file, data, isFault("short-write") ? frames / 2 : frames);
}

sf_count_t sf_readf_float(SNDFILE* file, float* data, sf_count_t frames) {
    using Read = sf_count_t (*)(SNDFILE*, float*, sf_count_t);
    const sf_count_t got = next<Read>("sf_readf_float")(file, data, frames);
    SF_INFO info{};
    if (got > 0 && isFault("non-finite-samples") &&
        sf_command(file, SFC_GET_CURRENT_SF_INFO, &info, sizeof info) == 0) {
        for (sf_count_t i = 0; i < got * info.channels; ++i) {
            data[i] = data[i] >= 0.5f    ? std::numeric_limits<float>::infinity()
                      : data[i] <= -0.5f ? std::numeric_limits<float>::quiet_NaN()
                                         : data[i];
        }
    }
    return got;
}

int fsync(int fd) {
    struct stat info {};
    const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if ((isFault("fsync") && isTemporaryOutput(fd)) || (isFault("fsync-folder") && folder)) {
        errno = EIO;
        return -1;
    }
    return next<int (*)(int)>("fsync")(fd);
}

} // extern "C"
