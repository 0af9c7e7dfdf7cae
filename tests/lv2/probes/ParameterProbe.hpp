// SPDX-License-Identifier: BSL-1.0
// The part the parameter probes share: a plug-in that keeps every parameter
// value it is given (output parameters too, so that a value forwarded from an
// output port shows), counts them in its last parameter, passes audio input 0
// to output 0, and after each block sets its outputs from its inputs.
#pragma once

#include "Plugin.hpp"

#include <array>
#include <cstdint>
#include <cstring>

template <uint32_t Count>
class ParameterProbe : public PlugKit::Plugin {
public:
    using Values = std::array<float, Count>;

    ParameterProbe(const char* label, const Values& start)
        : Plugin(Count, 0, 0), fLabel(label), fValues(start) {}

    const char* getLabel() const override { return fLabel; }
    const char* getMaker() const override { return "Probe Maker"; }
    const char* getLicense() const override { return "BSL-1.0"; }
    uint32_t getVersion() const override { return 0; }
    int64_t getUniqueId() const override { return 0; }

    float getParameterValue(uint32_t index) const override { return fValues[index]; }

    void setParameterValue(uint32_t index, float value) override {
        fValues[index] = value;
        fValues[Count - 1] += 1.0f;
    }

    void run(const float** inputs, float** outputs, uint32_t frames) override {
        std::memmove(outputs[0], inputs[0], sizeof(float) * frames);
        followInputs(fValues);
    }

private:
    virtual void followInputs(Values& values) = 0;

    const char* fLabel;
    Values fValues;
};
