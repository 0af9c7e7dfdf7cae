// SPDX-License-Identifier: BSL-1.0
// A minimal LV2 host on lilv: finds plug-ins, describes their ports from the
// bundle's own description and runs instances with the features a host
// normally supplies (URID map, options with block length and sample rate).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

namespace OrvelHost {

// Everything that stops the host from doing what it was asked; the message is
// meant for the user as it stands.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PortKind { AudioInput, AudioOutput, ControlInput, ControlOutput, Other };

struct PortInfo {
    uint32_t index = 0;
    PortKind kind = PortKind::Other;
    bool input = false; // of any kind, the event ports too
    std::string symbol;
    std::string name;
    // What the port is for (lv2:enabled, lv2:control, ...); empty when unsaid.
    std::string designation;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    bool toggled = false;
    bool integer = false;
    bool logarithmic = false;
    // An atom port's buffer type and the event types it takes, by which hosts
    // choose where to send their transport.
    std::string bufferType;
    std::vector<std::string> supports;
};

// What the description says of a plug-in as a whole, URIs as texts.
struct PluginDescription {
    std::string name;
    std::string libraryUri;
    // lv2:Plugin unless a loaded bundle's class tree knows the plug-in's class.
    std::string classUri;
    std::vector<std::string> requiredFeatures;
    std::vector<std::string> optionalFeatures;
    std::vector<std::string> extensionData;
    // lilv found all a plug-in needs: a name, a type, a library and sound ports.
    bool complete = false;
};

// A preset as the bundle describes it: its label and a value per port symbol.
struct PresetInfo {
    std::string uri;
    std::string label;
    std::vector<std::pair<std::string, float>> values;
};

// Owns the lilv world and the nodes it keeps asking about.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The default LV2 locations, or LV2_PATH when it is set.
    void loadInstalled();
    // Only this bundle directory (besides the LV2 specifications), with the
    // plug-in classes it defines.
    void loadBundle(const std::string& directory);

    // nullptr when no loaded plug-in has this URI.
    const LilvPlugin* findPlugin(const std::string& uri) const;
    // Reads each of the plug-in's description files before lilv does (lilv
    // only warns about a broken file and leaves the plug-in half described);
    // throws HostError naming the first file that cannot be read.
    void checkDescription(const LilvPlugin* plugin) const;
    std::vector<PortInfo> ports(const LilvPlugin* plugin) const;
    // The features the plug-in's description requires of a host.
    std::vector<std::string> requiredFeatures(const LilvPlugin* plugin) const;
    PluginDescription describe(const LilvPlugin* plugin) const;
    // The plug-in's presets that lilv can read, as hosts list them, in
    // lilv's order.
    std::vector<PresetInfo> presets(const LilvPlugin* plugin) const;

private:
    PortInfo describePort(const LilvPlugin* plugin, uint32_t index) const;

    LilvWorld* fWorld;
    struct Nodes;
    std::unique_ptr<Nodes> fNodes;
};

// Hands out stable URIDs for the lifetime of the host.
class UridMap {
public:
    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &fMap; }
    LV2_URID_Unmap* unmapFeature() { return &fUnmap; }

private:
    // A deque keeps each text where it is, so unmap's pointers stay valid.
    std::deque<std::string> fUris;
    LV2_URID_Map fMap;
    LV2_URID_Unmap fUnmap;
};

// What an instance is given: what a host normally supplies, or what hosts
// that supply less give (no options; an empty feature list).
enum class Features { kUsual, kNoOptions, kEmpty };

// One running plug-in instance. Ports are connected by the caller; the
// buffers must outlive the instance or be reconnected.
class Instance {
public:
    Instance(const LilvPlugin* plugin, double sampleRate, uint32_t maxBlockLength,
             Features features = Features::kUsual);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void connect(uint32_t port, void* data);
    void activate();
    // Audio class, real-time safe as far as the plug-in's own run is.
    void run(uint32_t frames) { lilv_instance_run(fInstance, frames); }
    // The map the instance was given, for URIDs the host writes to its ports.
    UridMap& urids() { return fUrids; }

private:
    UridMap fUrids;
    int32_t fBlockLength;
    float fSampleRate;
    std::vector<LV2_Options_Option> fOptions;
    LV2_Feature fMapFeature;
    LV2_Feature fUnmapFeature;
    LV2_Feature fOptionsFeature;
    LV2_Feature fBoundedFeature;
    LilvInstance* fInstance = nullptr;
    bool fActive = false;
};

} // namespace OrvelHost
