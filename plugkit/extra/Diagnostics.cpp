// SPDX-License-Identifier: BSL-1.0
#include "Diagnostics.hpp"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace PlugKit {

namespace {

constexpr char kRedCode[] = "\x1b[31m";
constexpr char kResetCodeAndLineFeed[] = "\x1b[0m\n";
static_assert(sizeof kRedCode - 1 == 5 && sizeof kResetCodeAndLineFeed - 1 == 5,
              "terminals expect exactly these escape sequences");

// stderr is fetched at each write: a host may have replaced the stream since.
void writeRaw(const char* bytes, size_t count) noexcept {
    std::fwrite(bytes, 1, count, stderr);
}

void writeFormatted(const char* format, va_list args) noexcept {
    std::vfprintf(stderr, format, args);
}

} // namespace

// Output errors are ignored and nothing escapes: a failed check may be reported
// from the audio thread, where the only sane reaction is to carry on.
void d_printError(const char* format, ...) noexcept {
    try {
        va_list args;
        va_start(args, format);
        writeFormatted(format, args);
        va_end(args);
        std::fputc('\n', stderr);
    } catch (...) {
    }
}

void d_printErrorRed(const char* format, ...) noexcept {
    try {
        writeRaw(kRedCode, sizeof kRedCode - 1);
        va_list args;
        va_start(args, format);
        writeFormatted(format, args);
        va_end(args);
        writeRaw(kResetCodeAndLineFeed, sizeof kResetCodeAndLineFeed - 1);
    } catch (...) {
    }
}

bool d_isNotZero(double value) noexcept {
    // A NaN fails the comparison and therefore counts as zero.
    return std::fabs(value) >= std::numeric_limits<double>::epsilon();
}

bool d_checkFailed(const char* condition, const char* file, int line) noexcept {
    d_printErrorRed("assertion failure: \"%s\" in file %s, line %i", condition, file, line);
    return false;
}

} // namespace PlugKit
