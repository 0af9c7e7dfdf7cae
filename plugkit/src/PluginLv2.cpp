// SPDX-License-Identifier: BSL-1.0
// The plug-in's run-time face towards an LV2 host: discovery, instantiation
// with feature and block-length negotiation, the per-block run cycle with
// control-port change detection, the host's time position, and the options
// interface.
#include "Diagnostics.hpp"
#include "Lv2TimePosition.hpp"
#include "PluginExporter.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

namespace PlugKit {
namespace {

// Used when the host names no usable block length.
constexpr uint32_t kFallbackBufferSize = 2048;

// Control values closer than this to the last forwarded one are not passed on,
// so hosts that rewrite unchanged ports every block cost nothing.
constexpr float kControlChangeThreshold = 1.1920929e-07f;
static_assert(kControlChangeThreshold == std::numeric_limits<float>::epsilon(),
              "the change threshold is the single-precision epsilon, 2^-23");

struct PluginUrids {
    LV2_URID atomFloat;
    LV2_URID atomInt;
};

struct HostFeatures {
    const LV2_Options_Option* options = nullptr;
    const LV2_URID_Map* uridMap = nullptr;
};

struct BlockLength {
    uint32_t bufferSize = 0;
    bool usingNominal = false;
};

LV2_URID mapUri(const LV2_URID_Map& map, const char* uri) noexcept {
    return map.map(map.handle, uri);
}

// 0, the URID of nothing, where the host gives no map.
LV2_URID mapUriIfMapped(const LV2_URID_Map* map, const char* uri) noexcept {
    return map != nullptr ? mapUri(*map, uri) : 0;
}

uint32_t readBlockLength(const LV2_Options_Option& option) noexcept {
    return static_cast<uint32_t>(*static_cast<const int32_t*>(option.value));
}

double readSampleRate(const LV2_Options_Option& option) noexcept {
    return static_cast<double>(*static_cast<const float*>(option.value));
}

// A null array is taken as an empty one: some hosts pass null when they offer
// nothing, and that must end in the missing-feature message, not a crash.
HostFeatures scanFeatures(const LV2_Feature* const* features) noexcept {
    HostFeatures found;
    for (; features != nullptr && *features != nullptr; ++features) {
        const LV2_Feature& feature = **features;
        if (std::strcmp(feature.URI, LV2_OPTIONS__options) == 0)
            found.options = static_cast<const LV2_Options_Option*>(feature.data);
        else if (std::strcmp(feature.URI, LV2_URID__map) == 0)
            found.uridMap = static_cast<const LV2_URID_Map*>(feature.data);
    }
    return found;
}

bool hasRequiredFeatures(const HostFeatures& features) noexcept {
    if (!getPluginInfo().needsHostFeatures)
        return true;
    if (features.options == nullptr) {
        d_printError("Options feature missing, cannot continue!");
        return false;
    }
    if (features.uridMap == nullptr) {
        d_printError("URID Map feature missing, cannot continue!");
        return false;
    }
    return true;
}

// A nominal length ends the walk; a maximum only holds until a nominal one
// turns up later in the list.
BlockLength negotiateBlockLength(const LV2_Options_Option* options,
                                 const LV2_URID_Map& map) noexcept {
    BlockLength result;
    for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
        if (option->key == mapUri(map, LV2_BUF_SIZE__nominalBlockLength)) {
            result.usingNominal = option->type == mapUri(map, LV2_ATOM__Int);
            if (result.usingNominal)
                result.bufferSize = readBlockLength(*option);
            else
                d_printError("Host provides nominalBlockLength but has wrong value type");
            break;
        }
        if (option->key == mapUri(map, LV2_BUF_SIZE__maxBlockLength)) {
            if (option->type == mapUri(map, LV2_ATOM__Int))
                result.bufferSize = readBlockLength(*option);
            else
                d_printError("Host provides maxBlockLength but has wrong value type");
        }
    }
    if (result.bufferSize == 0) {
        d_printError("Host does not provide nominalBlockLength or maxBlockLength options");
        result.bufferSize = kFallbackBufferSize;
    }
    return result;
}

// A plug-in that needs no host feature takes any block length: without both
// features it cannot read the host's options and assumes the fallback length.
BlockLength hostBlockLength(const HostFeatures& host) noexcept {
    if (host.options == nullptr || host.uridMap == nullptr)
        return BlockLength{kFallbackBufferSize, false};
    return negotiateBlockLength(host.options, *host.uridMap);
}

// Where a position report stamped with frame takes effect in a block of
// frames whose first from frames are processed already: reports out of
// order or outside the block count as soon as possible and as late as the
// block's end.
uint32_t reportFrame(int64_t frame, uint32_t from, uint32_t frames) noexcept {
    if (frame <= static_cast<int64_t>(from))
        return from;
    if (frame >= static_cast<int64_t>(frames))
        return frames;
    return static_cast<uint32_t>(frame);
}

// A report that took effect at the end of a block, which the plug-in sees at
// the first frame of the next.
struct CarriedReport {
    bool pending = false;
    TimePosition position;
};

// The reports of one block for a plug-in that takes it whole, at the frames
// where a split block would start its slices (see processAtPositionReports).
class BlockReports final : public TimePositionReports {
public:
    BlockReports(const Lv2TimeUrids& urids, const LV2_Atom_Sequence* sequence, uint32_t frames,
                 CarriedReport& carried) noexcept
        : fReader(urids, sequence), fFrames(frames), fCarried(carried) {
        fHasAhead = carried.pending;
        fAhead = carried.position;
        carried.pending = false;
    }
    ~BlockReports() = default;
    BlockReports(const BlockReports&) = delete;
    BlockReports& operator=(const BlockReports&) = delete;

    bool next(uint32_t& frame, TimePosition& position) noexcept override {
        if (!fHasAhead && !readAhead())
            return false;
        // Of the reports at one frame, the last replaces the others.
        do {
            frame = fAheadFrame;
            position = fAhead;
            fHasAhead = false;
        } while (readAhead() && fAheadFrame == frame);
        if (frame < fFrames)
            return true;
        fCarried = {true, position};
        return false;
    }

    // What run left unread: dropped, but for the last report at the end.
    void finish() noexcept {
        uint32_t frame;
        TimePosition position;
        while (next(frame, position)) {
        }
    }

private:
    bool readAhead() noexcept {
        int64_t stamp = 0;
        if (!fReader.next(stamp, fAhead))
            return false;
        fAheadFrame = reportFrame(stamp, fAheadFrame, fFrames);
        fHasAhead = true;
        return true;
    }

    Lv2TimePositionReader fReader;
    uint32_t fFrames;
    CarriedReport& fCarried;
    bool fHasAhead;
    uint32_t fAheadFrame = 0;
    TimePosition fAhead;
};

// A parameter's control port as the run cycle visits it. The records are
// made at instantiation, the inputs in index order and then the outputs, so
// that run walks each kind alone and asks the exporter nothing but values.
// There are records only where the exporter has a plug-in (its count is 0
// without one), each for an index below its count: run passes the values
// without the exporter's checks.
struct ControlPort {
    // The host's buffer; while the host has connected none, the record's own
    // portValue, so that reading it finds no change and writing it reaches no
    // host.
    float* buffer;
    // For an input: the port's value when the run cycle last read it, a NaN
    // before the first read. The change rule finds that value unchanged (a
    // NaN always; a value read, because it was then either forwarded or
    // within the threshold of the last forwarded one, which has not moved
    // since), so a port that still holds the same bits needs only a compare.
    float portValue;
    float lastValue; // for an input: the last value forwarded, after inversion
    uint32_t index;  // the parameter's index
    // Shown to hosts as the lv2:enabled port: 1 there means on, while 1 in
    // the bypass parameter means off.
    bool isBypass;
};

// The mapping is its own inverse, so it serves both directions.
float invertIfBypass(const ControlPort& control, float value) noexcept {
    return control.isBypass ? 1.0f - value : value;
}

// A float's bits: two values with the same bits are the very same value.
uint32_t bitsAt(const float* value) noexcept {
    uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return bits;
}

// Releases what std::malloc or std::calloc gave.
struct FreeDeleter {
    void operator()(void* memory) const noexcept { std::free(memory); }
};

template <typename Entry>
using CArray = std::unique_ptr<Entry[], FreeDeleter>;

// count entries set to zero (null pointers); never null itself, so that a
// count of 0 is not taken for an exhausted heap.
template <typename Entry>
CArray<Entry> allocateZeroed(uint32_t count) noexcept {
    return CArray<Entry>(static_cast<Entry*>(std::calloc(count != 0 ? count : 1, sizeof(Entry))));
}

class PluginLv2 {
public:
    // Null when memory runs out; the plug-in itself may still be missing, which
    // the exporter then reports on every call.
    static PluginLv2* create(bool usingNominal, const LV2_URID_Map* uridMap) noexcept {
        std::unique_ptr<PluginLv2> instance(new (std::nothrow) PluginLv2(usingNominal, uridMap));
        if (instance == nullptr || !instance->allocateAudioArrays() ||
            !instance->allocateParameterArrays())
            return nullptr;
        return instance.release();
    }

    // Straight from the C heap: the standard nothrow new throws and catches
    // internally, and in a library loaded by dlopen the first exception of a
    // thread needs thread-local memory, which an exhausted heap cannot give.
    static void* operator new(size_t size, const std::nothrow_t&) noexcept {
        return std::malloc(size);
    }
    static void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
    static void operator delete(void* memory) noexcept { std::free(memory); }

    // Hosts may connect the audio buffers before every block: those few
    // instructions come first, the rest is out of line.
    void connectPort(uint32_t port, void* data) noexcept {
        if (port < fInfo.audioInputCount) {
            fPortAudioIns[port] = static_cast<const float*>(data);
            return;
        }
        if (port < fInfo.audioPortCount()) {
            fPortAudioOuts[port - fInfo.audioInputCount] = static_cast<float*>(data);
            return;
        }
        connectOtherPort(port, data);
    }

    void activate() noexcept { fExporter.activate(); }

    void deactivate() noexcept { fExporter.deactivate(); }

    void run(uint32_t sampleCount) noexcept {
        if (__builtin_expect(!fHasPlugin, 0)) {
            runWithoutPlugin(sampleCount);
            return;
        }
        forwardInputParameters();
        processBlock(sampleCount, true);
        publishOutputParameters();
    }

    void setOptions(const LV2_Options_Option* options) noexcept {
        // Without a map no key can be recognised.
        if (fUridMap == nullptr)
            return;
        for (const LV2_Options_Option* option = options; option->key != 0; ++option)
            setOption(*option);
    }

private:
    PluginLv2(bool usingNominal, const LV2_URID_Map* uridMap)
        : fExporter(), fUsingNominal(usingNominal), fPortAudioIns(),
          fPortAudioOuts(), fURIDs{mapUriIfMapped(uridMap, LV2_ATOM__Float),
                                   mapUriIfMapped(uridMap, LV2_ATOM__Int)},
          fUridMap(uridMap) {
        // Only a plug-in that wants the transport makes the host map its URIs;
        // without a map the table stays unmapped, and gives no reports.
        if (fInfo.wantsTimePosition && uridMap != nullptr)
            fTimeUrids = mapTimeUrids(*uridMap);
    }

    bool allocateAudioArrays() noexcept {
        fPortAudioIns = allocateZeroed<const float*>(fInfo.audioInputCount);
        fPortAudioOuts = allocateZeroed<float*>(fInfo.audioOutputCount);
        if (fInfo.wantsTimePosition) {
            fSliceIns = allocateZeroed<const float*>(fInfo.audioInputCount);
            fSliceOuts = allocateZeroed<float*>(fInfo.audioOutputCount);
            if (fSliceIns == nullptr || fSliceOuts == nullptr)
                return false;
        }
        return fPortAudioIns != nullptr && fPortAudioOuts != nullptr;
    }

    // The inputs' records first, then the outputs', each kind in index order.
    bool allocateParameterArrays() noexcept {
        fHasPlugin = fExporter.hasPlugin();
        const uint32_t count = fExporter.getParameterCount();
        if (count == 0)
            return true;
        fControls = allocateZeroed<ControlPort>(count);
        fControlOf = allocateZeroed<ControlPort*>(count);
        if (fControls == nullptr || fControlOf == nullptr)
            return false;
        ControlPort* next = fControls.get();
        for (const bool outputs : {false, true}) {
            for (uint32_t i = 0; i < count; ++i) {
                if (fExporter.isParameterOutput(i) != outputs)
                    continue;
                *next = {&next->portValue, std::numeric_limits<float>::quiet_NaN(),
                         fExporter.getParameterValue(i), i,
                         fExporter.getParameterDesignation(i) == kParameterDesignationBypass};
                fControlOf[i] = next++;
            }
            if (!outputs)
                fInputsEnd = next;
        }
        fOutputsEnd = next;
        return true;
    }

    [[gnu::noinline]] void connectOtherPort(uint32_t port, void* data) noexcept {
        if (fInfo.wantsTimePosition && port == fInfo.eventInputPort()) {
            fPortEvents = static_cast<const LV2_Atom_Sequence*>(data);
            return;
        }
        const uint32_t index = port - fInfo.firstParameterPort();
        // Without a plug-in the exporter's count, 0, which it reports.
        const uint32_t count = fHasPlugin ? controlCount() : fExporter.getParameterCount();
        if (index >= count)
            return;
        ControlPort& control = *fControlOf[index];
        control.buffer = data != nullptr ? static_cast<float*>(data) : &control.portValue;
    }

    uint32_t controlCount() const noexcept {
        return static_cast<uint32_t>(fOutputsEnd - fControls.get());
    }

    // Without a plug-in the lists are empty, and the exporter is asked for the
    // count where the run cycle walks them, before the block and after it,
    // so that it reports the missing plug-in every time, as it does for the
    // block.
    [[gnu::cold, gnu::noinline]] void runWithoutPlugin(uint32_t sampleCount) noexcept {
        static_cast<void>(fExporter.getParameterCount());
        processBlock(sampleCount, false);
        static_cast<void>(fExporter.getParameterCount());
    }

    // The block through the exporter; knownPlugin: the binding found the
    // plug-in there, so that a plain block runs without the check for it.
    void processBlock(uint32_t sampleCount, bool knownPlugin) noexcept {
        if (fInfo.wantsTimePosition && fInfo.wholeBlocks)
            processWholeBlock(sampleCount);
        else if (fInfo.wantsTimePosition)
            processAtPositionReports(sampleCount);
        else if (sampleCount != 0 && knownPlugin)
            fExporter.runKnown(fPortAudioIns.get(), fPortAudioOuts.get(), sampleCount);
        else if (sampleCount != 0)
            fExporter.run(fPortAudioIns.get(), fPortAudioOuts.get(), sampleCount);
    }

    void forwardInputParameters() noexcept {
        ControlPort* const end = fInputsEnd;
        for (ControlPort* control = fControls.get(); control != end; ++control) {
            if (bitsAt(control->buffer) == bitsAt(&control->portValue))
                continue;
            const float port = *control->buffer;
            control->portValue = port;
            const float value = invertIfBypass(*control, port);
            // Written so that a NaN difference counts as unchanged.
            if (!(std::fabs(control->lastValue - value) >= kControlChangeThreshold))
                continue;
            control->lastValue = value;
            fExporter.setKnownParameterValue(control->index, value);
        }
    }

    // The block runs in slices that each start where a position report takes
    // effect, so the plug-in sees every report at the first frame of a run.
    // Out of line: its frame keeps the plain run cycle's small.
    [[gnu::noinline]] void processAtPositionReports(uint32_t sampleCount) noexcept {
        Lv2TimePositionReader reader(fTimeUrids, fPortEvents);
        uint32_t processed = 0;
        int64_t stamp = 0;
        TimePosition position;
        while (reader.next(stamp, position)) {
            const uint32_t frame = reportFrame(stamp, processed, sampleCount);
            if (frame > processed) {
                processSlice(processed, frame, sampleCount);
                processed = frame;
            }
            fExporter.setTimePosition(position);
        }
        if (processed < sampleCount)
            processSlice(processed, sampleCount, sampleCount);
    }

    // The block in one call, its reports read by the plug-in as it goes.
    [[gnu::noinline]] void processWholeBlock(uint32_t sampleCount) noexcept {
        BlockReports reports(fTimeUrids, fPortEvents, sampleCount, fCarriedReport);
        if (sampleCount != 0) {
            fExporter.setTimePositionReports(reports);
            fExporter.run(fPortAudioIns.get(), fPortAudioOuts.get(), sampleCount);
            fExporter.setTimePositionReports(d_noTimePositionReports());
        }
        reports.finish();
    }

    void processSlice(uint32_t from, uint32_t to, uint32_t sampleCount) noexcept {
        if (from == 0 && to == sampleCount) {
            fExporter.run(fPortAudioIns.get(), fPortAudioOuts.get(), sampleCount);
            return;
        }
        // Unconnected buffers stay null rather than becoming offsets from null.
        for (uint32_t i = 0; i < fInfo.audioInputCount; ++i)
            fSliceIns[i] = fPortAudioIns[i] != nullptr ? fPortAudioIns[i] + from : nullptr;
        for (uint32_t i = 0; i < fInfo.audioOutputCount; ++i)
            fSliceOuts[i] = fPortAudioOuts[i] != nullptr ? fPortAudioOuts[i] + from : nullptr;
        fExporter.run(fSliceIns.get(), fSliceOuts.get(), to - from);
    }

    void publishOutputParameters() noexcept {
        ControlPort* const end = fOutputsEnd;
        for (ControlPort* control = fInputsEnd; control != end; ++control) {
            const float value = fExporter.getKnownParameterValue(control->index);
            *control->buffer = invertIfBypass(*control, value);
        }
    }

    void setOption(const LV2_Options_Option& option) noexcept {
        if (option.key == mapUri(*fUridMap, LV2_BUF_SIZE__nominalBlockLength)) {
            setBlockLength(option, "Host changed nominalBlockLength but with wrong value type");
            return;
        }
        // Once the host has named a nominal length, its maximum says nothing new.
        if (option.key == mapUri(*fUridMap, LV2_BUF_SIZE__maxBlockLength) && !fUsingNominal) {
            setBlockLength(option, "Host changed maxBlockLength but with wrong value type");
            return;
        }
        if (option.key == mapUri(*fUridMap, LV2_PARAMETERS__sampleRate)) {
            if (option.type == fURIDs.atomFloat)
                fExporter.setSampleRate(readSampleRate(option));
            else
                d_printError("Host changed sampleRate but with wrong value type");
        }
    }

    void setBlockLength(const LV2_Options_Option& option, const char* wrongTypeMessage) noexcept {
        if (option.type == fURIDs.atomInt)
            fExporter.setBufferSize(readBlockLength(option));
        else
            d_printError("%s", wrongTypeMessage);
    }

    // Destroyed in reverse order: the per-parameter arrays go before the
    // exporter and, with it, the plug-in.
    PluginExporter fExporter;
    bool fUsingNominal;
    CArray<const float*> fPortAudioIns; // audioInputCount entries
    CArray<float*> fPortAudioOuts;      // audioOutputCount entries
    // One record per parameter, and each parameter's record by its index.
    CArray<ControlPort> fControls;
    CArray<ControlPort*> fControlOf;
    ControlPort* fInputsEnd = nullptr;
    ControlPort* fOutputsEnd = nullptr;
    // Whether the exporter has a plug-in, asked once at instantiation.
    bool fHasPlugin = false;
    PluginUrids fURIDs;
    const LV2_URID_Map* fUridMap;
    // The product's layout, the same for every instance; a copy, one load
    // away on the audio thread.
    const PluginInfo fInfo = getPluginInfo();
    // With the time position wanted: the event port, its URIDs, and the
    // buffers of one slice of a block.
    const LV2_Atom_Sequence* fPortEvents = nullptr;
    Lv2TimeUrids fTimeUrids;
    CArray<const float*> fSliceIns;
    CArray<float*> fSliceOuts;
    // With blocks taken whole: a report from the end of the last block.
    CarriedReport fCarriedReport;
};

PluginLv2& instanceOf(LV2_Handle handle) noexcept {
    return *static_cast<PluginLv2*>(handle);
}

// Instantiation class; not real-time safe (allocates, creates the plug-in).
// Calls on different threads may overlap: each creation holds the creation
// values for itself.
LV2_Handle lv2Instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                          const LV2_Feature* const* features) noexcept {
    const HostFeatures host = scanFeatures(features);
    if (!hasRequiredFeatures(host))
        return nullptr;
    const BlockLength blockLength = hostBlockLength(host);
    const CreationScope creation(blockLength.bufferSize, sampleRate);
    return PluginLv2::create(blockLength.usingNominal, host.uridMap);
}

// Audio class; real-time safe.
void lv2ConnectPort(LV2_Handle handle, uint32_t port, void* data) noexcept {
    instanceOf(handle).connectPort(port, data);
}

// Instantiation class; real-time safe as far as the plug-in's activate is.
void lv2Activate(LV2_Handle handle) noexcept {
    instanceOf(handle).activate();
}

// Audio class; real-time safe: allocates and locks nothing, and prints only
// failed checks.
void lv2Run(LV2_Handle handle, uint32_t sampleCount) noexcept {
    instanceOf(handle).run(sampleCount);
}

// Instantiation class; real-time safe as far as the plug-in's deactivate is.
void lv2Deactivate(LV2_Handle handle) noexcept {
    instanceOf(handle).deactivate();
}

// Instantiation class; not real-time safe (frees memory).
void lv2Cleanup(LV2_Handle handle) noexcept {
    delete static_cast<PluginLv2*>(handle);
}

// Instantiation class; real-time safe. Nothing can be read back.
uint32_t lv2GetOptions(LV2_Handle, LV2_Options_Option*) noexcept {
    return LV2_OPTIONS_ERR_UNKNOWN;
}

// Instantiation class; allocates and locks nothing, but prints its problems on
// standard error.
uint32_t lv2SetOptions(LV2_Handle handle, const LV2_Options_Option* options) noexcept {
    instanceOf(handle).setOptions(options);
    return LV2_OPTIONS_SUCCESS;
}

constexpr LV2_Options_Interface kOptionsInterface = {lv2GetOptions, lv2SetOptions};

// Discovery class; real-time safe.
const void* lv2ExtensionData(const char* uri) noexcept {
    if (std::strcmp(uri, LV2_OPTIONS__interface) == 0)
        return &kOptionsInterface;
    return nullptr;
}

// Built when the library is loaded, from the product's URI.
const LV2_Descriptor kDescriptor = {
    getPluginInfo().uri, lv2Instantiate, lv2ConnectPort,   lv2Activate, lv2Run,
    lv2Deactivate,       lv2Cleanup,     lv2ExtensionData,
};

} // namespace
} // namespace PlugKit

// Discovery class; real-time safe.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &PlugKit::kDescriptor : nullptr;
}
