// SPDX-License-Identifier: BSL-1.0
// Diagnostics on standard error and the framework's non-fatal internal check.
#pragma once

namespace PlugKit {

// Formats like vfprintf to standard error, then a line feed. Never throws.
void d_printError(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// As d_printError, with the text between the red and reset colour codes.
void d_printErrorRed(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// True when |value| is at least the double epsilon; a NaN counts as zero.
bool d_isNotZero(double value) noexcept;

// Prints the assertion-failure line of a failed check and returns false, so
// that the caller decides the failure action (carry on, return, or return a
// neutral value). Out of line and cold: checks sit on the audio thread's
// path, where a passing one must cost no more than its compare and branch.
[[gnu::cold, gnu::noinline]] bool d_checkFailed(const char* condition, const char* file,
                                                int line) noexcept;

} // namespace PlugKit

// Evaluates to the condition's truth; on failure prints it by its source text.
//   PLUGKIT_CHECK(x != 0);                          carry on
//   if (!PLUGKIT_CHECK(fData != nullptr)) return 0; return a neutral value
#define PLUGKIT_CHECK(condition)                                                                   \
    (__builtin_expect(static_cast<bool>(condition), 1)                                             \
         ? true                                                                                    \
         : ::PlugKit::d_checkFailed(#condition, __FILE__, __LINE__))
