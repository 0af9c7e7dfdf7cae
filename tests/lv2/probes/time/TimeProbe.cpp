// SPDX-License-Identifier: BSL-1.0
// A plug-in that wants the host's transport, with one audio input and three
// outputs, so that a host can watch what the binding does with position
// reports. Per frame, output 0 is the input, output 1 the number of run calls
// so far (where the block was split) and output 2 the beat of a report that
// is new in this run call (-1 in any other call). Its output parameters are
// the position record as the last run call saw it.
//
// Built a second time with TIME_PROBE_WHOLE_BLOCKS, it takes the host's
// blocks whole and writes the same from the reports it reads at their frames:
// each report starts what would have been a run call of its own.
#include "PluginEntry.hpp"
#include "TimeProbePorts.hpp"

namespace {

using namespace PlugKit;

using namespace TimeProbe;

// The record's validity flags as bits; playing is known exactly when the speed is.
uint32_t validBits(const TimePosition::Valid& valid) noexcept {
    const struct {
        bool flag;
        Control field;
    } flags[] = {
        {valid.speed, kPlaying},     {valid.frame, kFrame},
        {valid.bar, kBar},           {valid.beat, kBeat},
        {valid.barBeat, kBarBeat},   {valid.beatsPerBar, kBeatsPerBar},
        {valid.beatUnit, kBeatUnit}, {valid.beatsPerMinute, kBeatsPerMinute},
        {valid.speed, kSpeed},
    };
    uint32_t bits = 0;
    for (const auto& entry : flags)
        bits |= entry.flag ? bitOf(entry.field) : 0u;
    return bits;
}

class TimeProbePlugin final : public Plugin {
public:
    TimeProbePlugin() : Plugin(kControlCount, 0, 0) {}

    const char* getLabel() const override { return "time-probe"; }
    const char* getMaker() const override { return "Probe Maker"; }
    const char* getLicense() const override { return "BSL-1.0"; }
    uint32_t getVersion() const override { return 0; }
    int64_t getUniqueId() const override { return 0; }

    void initParameter(uint32_t, Parameter& parameter) override {
        parameter.hints = kParameterIsOutput;
    }

    float getParameterValue(uint32_t index) const override { return fValues[index]; }
    void setParameterValue(uint32_t, float) override {}

    void run(const float** inputs, float** outputs, uint32_t frames) override {
        if (getPluginInfo().wholeBlocks) {
            runWhole(inputs, outputs, frames);
            return;
        }
        ++fRuns;
        const TimePosition& position = getTimePosition();
        const float newBeat = position.updated ? static_cast<float>(position.beat) : kNoNewReport;
        write(inputs, outputs, 0, frames, newBeat);
        record(position);
    }

private:
    void runWhole(const float** inputs, float** outputs, uint32_t frames) {
        ++fRuns;
        uint32_t start = 0;
        float newBeat = kNoNewReport;
        uint32_t frame = 0;
        TimePosition position;
        while (getTimePositionReports().next(frame, position)) {
            if (frame > start) {
                write(inputs, outputs, start, frame, newBeat);
                ++fRuns;
                start = frame;
            }
            newBeat = static_cast<float>(position.beat);
            fLast = position;
        }
        write(inputs, outputs, start, frames, newBeat);
        record(fLast);
    }

    void write(const float** inputs, float** outputs, uint32_t from, uint32_t to, float newBeat) {
        for (uint32_t i = from; i < to; ++i) {
            outputs[0][i] = inputs[0][i];
            outputs[1][i] = static_cast<float>(fRuns);
            outputs[2][i] = newBeat;
        }
    }

    void record(const TimePosition& position) noexcept {
        fValues[kValid] = static_cast<float>(validBits(position.valid));
        fValues[kPlaying] = position.playing() ? 1.0f : 0.0f;
        fValues[kFrame] = static_cast<float>(position.frame);
        fValues[kBar] = static_cast<float>(position.bar);
        fValues[kBeat] = static_cast<float>(position.beat);
        fValues[kBarBeat] = static_cast<float>(position.barBeat);
        fValues[kBeatsPerBar] = static_cast<float>(position.beatsPerBar);
        fValues[kBeatUnit] = static_cast<float>(position.beatUnit);
        fValues[kBeatsPerMinute] = static_cast<float>(position.beatsPerMinute);
        fValues[kSpeed] = static_cast<float>(position.speed);
    }

    uint32_t fRuns = 0;
    float fValues[kControlCount] = {};
    TimePosition fLast; // with blocks taken whole: the last report read
};

} // namespace

#ifdef TIME_PROBE_WHOLE_BLOCKS
constexpr bool kWholeBlocks = true;
#else
constexpr bool kWholeBlocks = false;
#endif

constexpr PlugKit::PluginInfo kInfo = {
    "urn:plugkit:test:time-probe", "Time Probe", "", "", "", 1, 3, true, true, kWholeBlocks,
};

PLUGKIT_PLUGIN_ENTRY(kInfo, new TimeProbePlugin())
