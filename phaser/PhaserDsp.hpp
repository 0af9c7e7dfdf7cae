// SPDX-License-Identifier: BSL-1.0
// The phaser's signal processing: four allpass sections swept by an external
// LFO phase, feedback through a high-pass, equal-power mix and bypass fade.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace OrvelPhaserDsp {

// Input parameters 0 to 4; the bypass meter (output) follows at index 5.
constexpr uint32_t NumActives = 5;

class BasicDsp {
public:
    virtual ~BasicDsp() = default;
};

class PhaserDsp {
public:
    PhaserDsp();
    ~PhaserDsp();

    PhaserDsp(const PhaserDsp&) = delete;
    PhaserDsp& operator=(const PhaserDsp&) = delete;

    void init(float sampleRate);
    void clear();
    // output may be the same buffer as input or lfo.
    void process(const float* input, const float* lfo, float* output, uint32_t frames);

    float getParameter(uint32_t index) const;
    void setParameter(uint32_t index, float value);
    float getBypass() const;
    float getBypassMeter() const;

    // The fifteen signal-state fields in declaration order; for tests that
    // look for non-finite or subnormal state.
    std::array<float, 15> getState() const;

private:
    std::unique_ptr<BasicDsp> fDsp;
};

} // namespace OrvelPhaserDsp
