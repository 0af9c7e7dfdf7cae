// SPDX-License-Identifier: BSL-1.0
#include "LiveRecording.hpp"

#include "PluginDrivenPhaser.hpp"

#include <algorithm>

namespace ReadmeTest {

namespace {

// Enough frames to tell every span from its neighbours: the controls'
// glide and the sweep both change the output at every frame.
constexpr int64_t kProbeFrames = 256;
constexpr uint32_t kBlock = 4096;

// Whether the phaser, activated silentFrames before input, gives heard's
// first frames with phase. Its phase input during the silence is 0: on
// silent audio its signal state stays clear whatever the phase, and only the
// controls' glide moves.
bool matches(const std::vector<float>& input, const std::vector<float>& heard,
             const std::vector<float>& phase, int sampleRate, int64_t silentFrames) {
    TestSupport::PluginDrivenPhaser phaser(sampleRate);
    phaser.activate();
    const std::vector<float> silence(kBlock, 0.0f);
    std::vector<float> output(kBlock);
    for (int64_t done = 0; done < silentFrames; done += kBlock) {
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(kBlock, silentFrames - done));
        phaser.run(silence.data(), silence.data(), output.data(), frames);
    }
    const auto frames = static_cast<uint32_t>(phase.size());
    phaser.run(input.data(), phase.data(), output.data(), frames);
    return std::equal(output.begin(), output.begin() + frames, heard.begin());
}

} // namespace

int64_t firstSoundingFrame(const std::vector<float>& samples) {
    const auto sounding =
        std::find_if(samples.begin(), samples.end(), [](float sample) { return sample != 0.0f; });
    return sounding - samples.begin();
}

std::optional<int64_t> silentSpanBefore(const std::vector<float>& input,
                                        const std::vector<float>& heard, const RampAfter& rampAfter,
                                        int sampleRate, int64_t step, int64_t limit) {
    const int64_t frames = std::min(
        {kProbeFrames, static_cast<int64_t>(input.size()), static_cast<int64_t>(heard.size())});
    for (int64_t span = 0; span <= limit; span += step) {
        if (matches(input, heard, rampAfter(span, frames), sampleRate, span)) {
            return span;
        }
    }
    return std::nullopt;
}

} // namespace ReadmeTest
