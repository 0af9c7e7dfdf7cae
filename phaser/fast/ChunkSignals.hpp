// SPDX-License-Identifier: BSL-1.0
// The fast path works chunk by chunk: each block runs over up to 32 frames
// at a time, its values for every frame in an array of its own, so that the
// steps around the feedback loop run as vector operations.
#pragma once

namespace OrvelPhaserDsp {

constexpr int kChunk = 32;

// One signal of a chunk, aligned for the vector loads and stores; the value
// before the chunk is carried in the blocks' state.
struct Signal {
    alignas(16) float values[kChunk];

    float* frames() { return values; }
    const float* frames() const { return values; }
};

// A signal that holds one value over the whole chunk, read like the array of
// a signal that moves: the same steps compute the same values from either.
struct Held {
    float value;
    float operator[](int) const { return value; }
};

// The smoothed signals of a chunk that the later steps read.
struct SmoothedSignals {
    Signal cut;
    Signal low;
    Signal high;
    Signal fb;
    Signal dry;
    Signal wet;
    Signal e;
};

} // namespace OrvelPhaserDsp
