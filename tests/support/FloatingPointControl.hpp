// SPDX-License-Identifier: BSL-1.0
// The calling thread's floating-point control register, read and written by
// the tests independently of the plug-in's own flush-to-zero guard, with the
// starting values a host may leave in it.
#pragma once

#include <cstdint>
#include <ostream>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace TestSupport {

// A value of the register with the name a test case shows.
template <typename Value>
struct NamedControl {
    const char* name;
    Value value;
};

template <typename Value>
void PrintTo(const NamedControl<Value>& control, std::ostream* stream) {
    *stream << control.name;
}

#if defined(__x86_64__)
constexpr bool kHasFlushMode = true;
// MXCSR.
using FpControl = unsigned int;
constexpr FpControl kFlushResults = 1u << 15; // FTZ
constexpr FpControl kFlushOperands = 1u << 6; // DAZ
// Bits 0 to 5 record the exceptions raised so far; the rest are modes.
constexpr FpControl kStatusFlags = 0x3f;
constexpr FpControl kDefaultControl = 0x1f80;
// Default, each flush bit and both, the three other rounding modes, and
// status flags already raised (some, and all of them).
constexpr NamedControl<FpControl> kStartControls[] = {
    {"Default", kDefaultControl},
    {"OnlyFlushToZero", kDefaultControl | kFlushResults},
    {"OnlyDenormalsAreZero", kDefaultControl | kFlushOperands},
    {"FlushToZeroAlreadySet", kDefaultControl | kFlushResults | kFlushOperands},
    {"RoundDown", kDefaultControl | 0x2000},
    {"RoundUp", kDefaultControl | 0x4000},
    {"RoundTowardZero", kDefaultControl | 0x6000},
    {"SomeFlagsRaised", kDefaultControl | 0x23},
    {"EveryFlagRaised", kDefaultControl | kStatusFlags},
    {"FlushBitsAndEveryFlag", kDefaultControl | kFlushResults | kFlushOperands | kStatusFlags},
};

inline FpControl readControl() noexcept {
    return _mm_getcsr();
}
inline void writeControl(FpControl value) noexcept {
    _mm_setcsr(value);
}
#elif defined(__aarch64__)
constexpr bool kHasFlushMode = true;
// FPCR; the exception flags live in FPSR, so the control register holds
// modes only.
using FpControl = uint64_t;
constexpr FpControl kFlushResults = FpControl{1} << 24; // FZ, operands too
constexpr FpControl kFlushOperands = 0;
constexpr FpControl kStatusFlags = 0;
constexpr FpControl kDefaultControl = 0;
constexpr FpControl kDefaultNan = FpControl{1} << 25; // DN
// Default, FZ, the three other rounding modes, default NaN, and a mix.
constexpr NamedControl<FpControl> kStartControls[] = {
    {"Default", kDefaultControl},
    {"FlushToZeroAlreadySet", kFlushResults},
    {"RoundUp", FpControl{1} << 22},
    {"RoundDown", FpControl{2} << 22},
    {"RoundTowardZero", FpControl{3} << 22},
    {"DefaultNan", kDefaultNan},
    {"FlushDefaultNanRoundDown", kDefaultNan | kFlushResults | (FpControl{2} << 22)},
};

inline FpControl readControl() noexcept {
    FpControl value;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(value) : : "memory");
    return value;
}
inline void writeControl(FpControl value) noexcept {
    __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory");
}
#else
constexpr bool kHasFlushMode = false;
using FpControl = unsigned int;
constexpr FpControl kFlushResults = 0;
constexpr FpControl kFlushOperands = 0;
constexpr FpControl kStatusFlags = 0;
constexpr FpControl kDefaultControl = 0;
constexpr NamedControl<FpControl> kStartControls[] = {{"Default", kDefaultControl}};

inline FpControl readControl() noexcept {
    return 0;
}
inline void writeControl(FpControl) noexcept {}
#endif

constexpr FpControl kAnyFlush = kFlushResults | kFlushOperands;

} // namespace TestSupport
