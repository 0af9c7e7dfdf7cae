// SPDX-License-Identifier: BSL-1.0
// Run under ThreadSanitizer, the binding linked in: LV2 lets a host
// instantiate different instances at the same time, and the description
// generator may run beside them. Every instance must get its own sample rate,
// which its output shows, and the generator must write what it writes alone.
#include "HostFeatures.hpp"
#include "ScratchFiles.hpp"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/core/lv2.h>
#pragma GCC diagnostic pop

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);
extern "C" void lv2_generate_ttl(const char* basename);

namespace {

constexpr double kRates[] = {22050.0, 32000.0, 44100.0,  48000.0,
                             88200.0, 96000.0, 176400.0, 192000.0};
constexpr size_t kRateCount = std::size(kRates);
constexpr int kThreads = 8;
constexpr int kInstancesPerThread = 8;
constexpr uint32_t kFrames = 64;
constexpr uint32_t kFirstControlPort = 3;
constexpr uint32_t kControlPorts = 6;

// One host per thread: its own URID map, so the map needs no lock.
struct ThreadHost : TestSupport::StandardHost {
    ThreadHost() : StandardHost({{LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, kFrames}}) {}
};

// A signal that excites every rate-dependent part: audio with a DC step and
// an LFO ramp at a fixed number of cycles per block.
struct Stimulus {
    std::array<float, kFrames> audio;
    std::array<float, kFrames> lfo;

    Stimulus() {
        for (uint32_t n = 0; n < kFrames; ++n) {
            audio[n] = 0.25f + 0.5f * std::sin(0.3f * static_cast<float>(n));
            lfo[n] = static_cast<float>(n) / kFrames;
        }
    }
};

using Output = std::array<float, kFrames>;

class RunningInstance {
public:
    RunningInstance(double rate, const ThreadHost& host)
        : fDescriptor(*lv2_descriptor(0)),
          fHandle(fDescriptor.instantiate(&fDescriptor, rate, "", host.features.array())) {}
    ~RunningInstance() {
        if (fHandle != nullptr)
            fDescriptor.cleanup(fHandle);
    }
    RunningInstance(const RunningInstance&) = delete;
    RunningInstance& operator=(const RunningInstance&) = delete;

    bool valid() const { return fHandle != nullptr; }

    // Controls at their defaults except full mix, so the effect is all heard.
    Output run(const Stimulus& stimulus) {
        std::array<float, kControlPorts> controls = {1.0f, 1.0f, 75.0f, 500.0f, 100.0f, 0.0f};
        Output output{};
        fDescriptor.connect_port(fHandle, 0, const_cast<float*>(stimulus.audio.data()));
        fDescriptor.connect_port(fHandle, 1, const_cast<float*>(stimulus.lfo.data()));
        fDescriptor.connect_port(fHandle, 2, output.data());
        for (uint32_t i = 0; i < kControlPorts; ++i)
            fDescriptor.connect_port(fHandle, kFirstControlPort + i, &controls[i]);
        fDescriptor.activate(fHandle);
        fDescriptor.run(fHandle, kFrames);
        fDescriptor.deactivate(fHandle);
        return output;
    }

private:
    const LV2_Descriptor& fDescriptor;
    LV2_Handle fHandle;
};

Output outputAtRate(double rate) {
    const ThreadHost host;
    RunningInstance instance(rate, host);
    return instance.valid() ? instance.run(Stimulus()) : Output{};
}

// Generates the description and returns it, manifest first.
std::string generatedDescription() {
    lv2_generate_ttl("threads");
    return TestSupport::readFile("manifest.ttl") + TestSupport::readFile("threads.ttl");
}

TEST(ConcurrentInstantiation, EveryInstanceKeepsItsOwnRate) {
    // The generator writes into the working directory: a fresh one for the test.
    const TestSupport::ScratchDirectory directory;
    std::array<Output, kRateCount> expected;
    for (size_t r = 0; r < kRateCount; ++r)
        expected[r] = outputAtRate(kRates[r]);
    // Otherwise a wrong rate could go unseen.
    for (size_t r = 0; r < kRateCount; ++r) {
        for (size_t other = r + 1; other < kRateCount; ++other)
            ASSERT_NE(expected[r], expected[other]) << kRates[r] << " Hz, " << kRates[other];
    }
    const std::string description = generatedDescription();
    ASSERT_FALSE(description.empty());

    std::atomic<int> waiting{kThreads + 1};
    const auto startTogether = [&waiting] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
            std::this_thread::yield();
    };
    std::array<int, kThreads> wrongRates{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const ThreadHost host;
            const Stimulus stimulus;
            startTogether();
            std::vector<std::unique_ptr<RunningInstance>> instances;
            for (int k = 0; k < kInstancesPerThread; ++k)
                instances.push_back(
                    std::make_unique<RunningInstance>(kRates[(t + k) % kRateCount], host));
            for (int k = 0; k < kInstancesPerThread; ++k) {
                const bool valid = instances[k]->valid();
                if (!valid || instances[k]->run(stimulus) != expected[(t + k) % kRateCount])
                    ++wrongRates[t];
            }
        });
    }
    std::string generatedBeside;
    std::thread generator([&] {
        startTogether();
        generatedBeside = generatedDescription();
    });
    for (std::thread& thread : threads)
        thread.join();
    generator.join();

    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrongRates[t], 0) << "thread " << t;
    EXPECT_EQ(generatedBeside, description);
}

} // namespace
