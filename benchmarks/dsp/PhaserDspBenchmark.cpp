// SPDX-License-Identifier: BSL-1.0
// Nanoseconds per frame of PhaserDsp::process over block sizes, colour on and
// off, beside the feedback recurrence alone: the recurrence is sequential by
// nature, so it is the floor that the whole processing is measured against.
// The processing is timed twice: with the parameters held (after the
// smoothers have settled, as most of a stream is) and with parameters that
// change on every call, so that the smoothers never settle.
#include "FlushToZero.hpp"
#include "Noise.hpp"
#include "PhaserDsp.hpp"
#include "fast/FastPath.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float kSampleRate = 48000.0f;
constexpr int kSignalFrames = 1 << 16;
constexpr int kChunk = 32;

struct Signals {
    std::vector<float> audio;
    std::vector<float> phase;

    Signals() : audio(kSignalFrames), phase(kSignalFrames) {
        TestSupport::Noise noiseSource(1);
        for (int n = 0; n < kSignalFrames; ++n) {
            const float noise = noiseSource.nextFloat();
            audio[n] = 0.3f * noise + 0.5f * std::sin(0.0576f * static_cast<float>(n));
            phase[n] = std::fmod(static_cast<float>(n) * 1.25e-5f, 1.0f);
        }
    }
};

const Signals& signals() {
    static const Signals kSignals;
    return kSignals;
}

// Reports the cost per frame (the inverted rate of frames) beside the time
// per block.
void countFrames(benchmark::State& state, int64_t framesPerIteration) {
    state.SetItemsProcessed(state.iterations() * framesPerIteration);
    state.counters["time/frame"] = benchmark::Counter(
        static_cast<double>(framesPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs the processor over the signal in blocks of the given size; before each
// block, vary(call) may change parameters.
template <typename Vary>
void processBlocks(benchmark::State& state, OrvelPhaserDsp::PhaserDsp& dsp, Vary vary) {
    const int block = static_cast<int>(state.range(0));
    const Signals& in = signals();
    std::vector<float> out(block);
    int position = 0;
    uint32_t call = 0;
    for (auto _ : state) {
        vary(call++);
        dsp.process(in.audio.data() + position, in.phase.data() + position, out.data(),
                    static_cast<uint32_t>(block));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        position = (position + block) % (kSignalFrames - block + 1);
    }
    countFrames(state, block);
}

void prepare(benchmark::State& state, OrvelPhaserDsp::PhaserDsp& dsp) {
    dsp.init(kSampleRate);
    dsp.setParameter(OrvelPhaserDsp::kColor, static_cast<float>(state.range(1)));
}

// The plug-in runs the DSP with flush-to-zero set; so does each benchmark,
// through the plug-in's own guard, which restores the mode afterwards.

// Parameters held: the smoothers are first given several seconds to settle.
void processSteady(benchmark::State& state) {
    const PlugKit::ScopedFlushToZero flushToZero;
    OrvelPhaserDsp::PhaserDsp dsp;
    prepare(state, dsp);
    const Signals& in = signals();
    std::vector<float> out(kSignalFrames);
    for (int pass = 0; pass < 5; ++pass)
        dsp.process(in.audio.data(), in.phase.data(), out.data(), kSignalFrames);
    processBlocks(state, dsp, [](uint32_t) {});
}

// Mix, feedback depth and bass cut change on every call, as under automation.
void processMoving(benchmark::State& state) {
    const PlugKit::ScopedFlushToZero flushToZero;
    OrvelPhaserDsp::PhaserDsp dsp;
    prepare(state, dsp);
    processBlocks(state, dsp, [&dsp](uint32_t call) {
        const float step = static_cast<float>(call % 64);
        dsp.setParameter(OrvelPhaserDsp::kFeedbackDepth, 40.0f + step);
        dsp.setParameter(OrvelPhaserDsp::kFeedbackHpfCutoff, 300.0f + 4.0f * step);
        dsp.setParameter(OrvelPhaserDsp::kMix, 70.0f - 0.5f * step);
    });
}

// The recurrence over the same blocks, in the chunks the processing uses, fed
// with values from the range it sees at 48 kHz.
void feedbackLoopBlocks(benchmark::State& state) {
    const PlugKit::ScopedFlushToZero flushToZero;
    const int block = static_cast<int>(state.range(0));
    const Signals& in = signals();
    std::vector<float> pole(kSignalFrames, 0.937f);
    std::vector<float> loopGain(kSignalFrames, 0.726f);
    std::vector<float> coefficient(kSignalFrames);
    for (int n = 0; n < kSignalFrames; ++n)
        coefficient[n] = -0.99f + 0.2f * in.phase[n];
    std::vector<float> out(block);
    OrvelPhaserDsp::FeedbackState loop{};
    int position = 0;
    for (auto _ : state) {
        for (int start = 0; start < block; start += kChunk) {
            const int at = position + start;
            OrvelPhaserDsp::runFeedbackLoop(loop,
                                            {pole.data() + at, loopGain.data() + at,
                                             in.audio.data() + at, coefficient.data() + at},
                                            out.data() + start, std::min(kChunk, block - start));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        position = (position + block) % (kSignalFrames - block + 1);
    }
    countFrames(state, block);
}

// A host's smallest calls, a split cycle's, live rigs', and large blocks.
constexpr int64_t kBlockSizes[] = {1, 8, 32, 64, 512, 4096};

void blockSizes(benchmark::internal::Benchmark* bench) {
    for (const int64_t block : kBlockSizes)
        bench->Arg(block);
}

void blockSizesAndColor(benchmark::internal::Benchmark* bench) {
    for (const int64_t color : {1, 0}) {
        for (const int64_t block : kBlockSizes)
            bench->Args({block, color});
    }
}

} // namespace

BENCHMARK(processSteady)->ArgNames({"block", "color"})->Apply(blockSizesAndColor);
BENCHMARK(processMoving)->ArgNames({"block", "color"})->Apply(blockSizesAndColor);
BENCHMARK(feedbackLoopBlocks)->ArgName("block")->Apply(blockSizes);
