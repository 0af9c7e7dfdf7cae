// SPDX-License-Identifier: BSL-1.0
// Flush-to-zero floating-point mode for the lifetime of a scope. Recursive
// filters that decay towards silence pass through subnormal numbers, which
// many processors compute far more slowly; flushing them keeps the cost of a
// block independent of the signal.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace PlugKit {

// Saves the calling thread's floating-point control register, sets the
// flush-to-zero bits and writes the saved value back on destruction, status
// flags and every other mode bit included, so the caller's mode is left as it
// was. Register access only: no system call, safe on an audio thread. On a
// processor not listed below the guard does nothing.
// Most hosts run their audio threads with flush-to-zero already set; then the
// register is not written on entry. Where the register also holds the status
// flags (x86), the processing changes it all the same, so the exit writes the
// saved value back without reading the register first: a read waits for every
// floating-point operation still in flight (a few nanoseconds at the end of a
// short block), the write does not. Where it holds modes alone (AArch64), it
// is written back only when the entry wrote it.
class ScopedFlushToZero {
public:
    ScopedFlushToZero() noexcept
        : fSaved(readControl()), fWritten((fSaved & kFlushBits) != kFlushBits) {
        if (fWritten)
            writeControl(fSaved | kFlushBits);
    }
    ~ScopedFlushToZero() {
        if (fWritten || kHoldsStatusFlags)
            writeControl(fSaved);
    }

    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

private:
#if defined(__x86_64__)
    using Control = unsigned int;
    // MXCSR: FTZ (bit 15) flushes subnormal results, DAZ (bit 6) reads
    // subnormal operands as zero; both are needed to keep SSE code off the
    // slow path.
    static constexpr Control kFlushBits = (1u << 15) | (1u << 6);
    // Bits 0 to 5 record the exceptions raised.
    static constexpr bool kHoldsStatusFlags = true;

    static Control readControl() noexcept {
        return _mm_getcsr();
    }
    static void writeControl(Control value) noexcept {
        _mm_setcsr(value);
    }
#elif defined(__aarch64__)
    using Control = uint64_t;
    // FPCR: FZ (bit 24) flushes subnormal operands and results alike.
    static constexpr Control kFlushBits = Control{1} << 24;
    // The exceptions raised are recorded in FPSR.
    static constexpr bool kHoldsStatusFlags = false;

    static Control readControl() noexcept {
        Control value;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(value) : : "memory");
        return value;
    }
    static void writeControl(Control value) noexcept {
        __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory");
    }
#else
    using Control = unsigned int;
    static constexpr Control kFlushBits = 0;
    static constexpr bool kHoldsStatusFlags = false;

    static Control readControl() noexcept {
        return 0;
    }
    static void writeControl(Control) noexcept {}
#endif

    Control fSaved;
    bool fWritten;
};

} // namespace PlugKit
