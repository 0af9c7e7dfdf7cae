// SPDX-License-Identifier: BSL-1.0
#include "Lv2Host.hpp"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <serd/serd.h>
#pragma GCC diagnostic pop

namespace OrvelHost {

namespace {

// lilv nodes are owned by whoever asked for them; this releases them.
struct NodeDeleter {
    // unique_ptr skips its deleter for a null pointer, so the result of a lookup that found
    // nothing can be wrapped in a Node without a check.
    void operator()(LilvNode* node) const { lilv_node_free(node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// Turtle writes 10 as an integer and 10.0 as a decimal, and lilv keeps the two apart, so both are
// tried: a maximum given as 10 comes back as 10.0f. A missing node, or one that is no number,
// gives the fallback.
float nodeFloat(const LilvNode* node, float fallback) {
    return node != nullptr && lilv_node_is_float(node) ? lilv_node_as_float(node)
           : node != nullptr && lilv_node_is_int(node) ? static_cast<float>(lilv_node_as_int(node))
                                                       : fallback;
}

// The texts of a node list that the caller owned, which is freed.
std::vector<std::string> texts(LilvNodes* owned) {
    std::vector<std::string> result;
    LILV_FOREACH(nodes, i, owned)
    result.emplace_back(lilv_node_as_string(lilv_nodes_get(owned, i)));
    // Freed last, because the texts lilv hands out belong to the nodes in the list; result holds
    // copies by now.
    lilv_nodes_free(owned);
    return result;
}

// The first of them, or an empty text when there is none.
std::string firstText(LilvNodes* owned) {
    // texts() frees the list, so the caller must not touch it after this call either.
    const std::vector<std::string> all = texts(owned);
    return all.empty() ? "" : all.front();
}

// Turns what the user typed into a full path with links resolved and a slash at the end.
// loadBundle appends file names straight to it, and lilv wants a bundle's URI to end in a slash.
// Every failure becomes a HostError that quotes the directory as it was given.
std::string absoluteDirectory(const std::string& directory) {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0) {
        throw HostError("cannot open bundle '" + directory + "': " + std::strerror(errno));
    }
    // Tested apart from stat's failure because errno says nothing here: the path exists but is,
    // for instance, a plain file.
    if (!S_ISDIR(info.st_mode)) {
        throw HostError("bundle '" + directory + "' is not a directory");
    }
    // realpath writes up to PATH_MAX bytes, the ending zero included, into a buffer it is given.
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr) {
        throw HostError("cannot open bundle '" + directory + "': " + std::strerror(errno));
    }
    return std::string(resolved) + "/";
}

// The first syntax error a reader reports, as "line L, column C: what".
struct SyntaxError {
    // Empty as long as nothing has been reported; recordSyntaxError relies on that to tell the
    // first error from later ones.
    std::string text;
};

// serd calls this for each error, with the SyntaxError of checkTurtleFile as the handle. Later
// errors are dropped, as they often just follow from the first.
SerdStatus recordSyntaxError(void* handle, const SerdError* error) {
    auto& first = *static_cast<SyntaxError*>(handle);
    if (first.text.empty()) {
        char what[512];
        va_list arguments;
        // Formatting uses up an argument list, and this one belongs to serd, so a copy is read and
        // the original stays as it was.
        va_copy(arguments, *error->args);
        std::vsnprintf(what, sizeof what, error->fmt, arguments);
        va_end(arguments);
        std::string message = what;
        // The text ends up inside a longer message, so line ends and full stops go: "bad verb.\n"
        // becomes "bad verb".
        while (!message.empty() && (message.back() == '\n' || message.back() == '.')) {
            message.pop_back();
        }
        first.text = "line " + std::to_string(error->line) + ", column " +
                     std::to_string(error->col) + ": " + message;
    }
    return SERD_SUCCESS;
}

// Parses one Turtle file; throws HostError with the first error in it.
void checkTurtleFile(const LilvNode* fileUri) {
    char* path = lilv_file_uri_parse(lilv_node_as_uri(fileUri), nullptr);
    // Copied before the path is freed. A URI that is no file URI gives no path, and then the URI
    // itself is shown.
    const std::string shown = path != nullptr ? path : lilv_node_as_uri(fileUri);
    lilv_free(path);
    SyntaxError error;
    // Without callbacks for prefixes or statements the reader keeps nothing of what it parses, so
    // this pass checks the syntax and leaves the lilv world untouched.
    SerdReader* reader =
        serd_reader_new(SERD_TURTLE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    serd_reader_set_error_sink(reader, recordSyntaxError, &error);
    const SerdStatus status =
        serd_reader_read_file(reader, reinterpret_cast<const uint8_t*>(lilv_node_as_uri(fileUri)));
    serd_reader_free(reader);
    // Either sign is enough. A file that cannot be opened may yield just a status, which
    // serd_strerror puts into words; a recorded error is preferred because it names the place.
    if (status != SERD_SUCCESS || !error.text.empty()) {
        throw HostError("cannot read the bundle's description '" + shown + "': " +
                        (error.text.empty() ? reinterpret_cast<const char*>(serd_strerror(status))
                                            : error.text));
    }
}

// Where a preset's port values go as lilv hands them over, with their types.
struct PresetValues {
    // Borrowed from presets(), whose PresetInfo must stay in place until lilv has handed over the
    // last value.
    PresetInfo* preset;
    LV2_URID floatType;
    LV2_URID intType;
};

// lilv calls this once per port value. Floats are taken as they are and 32-bit integers converted,
// so an integer 3 is stored as 3.0f. A value of another type, or whose size does not match its
// type, is left out of the preset without an error.
void addPresetValue(const char* symbol, void* data, const void* value, uint32_t size,
                    uint32_t type) {
    const PresetValues& values = *static_cast<const PresetValues*>(data);
    float number = 0.0f;
    if (type == values.floatType && size == sizeof(float))
        std::memcpy(&number, value, sizeof number);
    else if (type == values.intType && size == sizeof(int32_t))
        number = static_cast<float>(*static_cast<const int32_t*>(value));
    else
        return;
    values.preset->values.emplace_back(symbol, number);
}

} // namespace

// The URIs that describePort and presets ask lilv about, made once by the constructor instead of
// per query. The header just declares this type, so World's destructor has to be defined below it,
// where unique_ptr can see the whole type.
struct World::Nodes {
    Node preset;
    Node label;
    Node audioPort;
    Node cvPort;
    Node controlPort;
    Node inputPort;
    Node outputPort;
    Node toggled;
    Node integer;
    Node logarithmic;
    Node designation;
    Node bufferType;
    Node supports;
};

// fWorld is declared before fNodes and therefore set first; each node below is created in it.
World::World() : fWorld(lilv_world_new()), fNodes(std::make_unique<Nodes>()) {
    fNodes->preset.reset(lilv_new_uri(fWorld, LV2_PRESETS__Preset));
    fNodes->label.reset(lilv_new_uri(fWorld, LILV_NS_RDFS "label"));
    fNodes->audioPort.reset(lilv_new_uri(fWorld, LV2_CORE__AudioPort));
    fNodes->cvPort.reset(lilv_new_uri(fWorld, LV2_CORE__CVPort));
    fNodes->controlPort.reset(lilv_new_uri(fWorld, LV2_CORE__ControlPort));
    fNodes->inputPort.reset(lilv_new_uri(fWorld, LV2_CORE__InputPort));
    fNodes->outputPort.reset(lilv_new_uri(fWorld, LV2_CORE__OutputPort));
    fNodes->toggled.reset(lilv_new_uri(fWorld, LV2_CORE__toggled));
    fNodes->integer.reset(lilv_new_uri(fWorld, LV2_CORE__integer));
    fNodes->logarithmic.reset(lilv_new_uri(fWorld, LV2_PORT_PROPS__logarithmic));
    fNodes->designation.reset(lilv_new_uri(fWorld, LV2_CORE__designation));
    fNodes->bufferType.reset(lilv_new_uri(fWorld, LV2_ATOM__bufferType));
    fNodes->supports.reset(lilv_new_uri(fWorld, LV2_ATOM__supports));
}

World::~World() {
    // The nodes belong to the world and must go before it. Left to the member's own destructor,
    // they would be freed after lilv_world_free.
    fNodes.reset();
    lilv_world_free(fWorld);
}

void World::loadInstalled() {
    lilv_world_load_all(fWorld);
}

// Checks what it can before lilv reads anything, so a wrong directory, a missing manifest or a
// syntax error in it throws here. The plug-in's other description files are not looked at until
// checkDescription is called with the plug-in.
void World::loadBundle(const std::string& directory) {
    const std::string path = absoluteDirectory(directory);
    struct stat info {};
    if (stat((path + "manifest.ttl").c_str(), &info) != 0) {
        throw HostError("no LV2 bundle in '" + directory + "' (manifest.ttl missing)");
    }
    const Node manifest(lilv_new_file_uri(fWorld, nullptr, (path + "manifest.ttl").c_str()));
    checkTurtleFile(manifest.get());
    // The specifications come first and the classes last: the class tree is built from what is
    // loaded by then, which has to include both the standard classes and those of this bundle.
    lilv_world_load_specifications(fWorld);
    const Node uri(lilv_new_file_uri(fWorld, nullptr, path.c_str()));
    lilv_world_load_bundle(fWorld, uri.get());
    lilv_world_load_plugin_classes(fWorld);
}

// The plug-in returned belongs to the world and must not be used after it; the node made for the
// search is freed on return.
const LilvPlugin* World::findPlugin(const std::string& uri) const {
    const Node node(lilv_new_uri(fWorld, uri.c_str()));
    return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(fWorld), node.get());
}

void World::checkDescription(const LilvPlugin* plugin) const {
    // This list belongs to the plug-in and is not freed here, so an exception from checkTurtleFile
    // can leave the loop at once.
    const LilvNodes* files = lilv_plugin_get_data_uris(plugin);
    LILV_FOREACH(nodes, i, files) {
        checkTurtleFile(lilv_nodes_get(files, i));
    }
}

// Ports are added in index order, so result[i] describes port i, the number Instance::connect
// takes.
std::vector<PortInfo> World::ports(const LilvPlugin* plugin) const {
    std::vector<PortInfo> result;
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    for (uint32_t index = 0; index < count; ++index) {
        result.push_back(describePort(plugin, index));
    }
    return result;
}

std::vector<std::string> World::requiredFeatures(const LilvPlugin* plugin) const {
    return texts(lilv_plugin_get_required_features(plugin));
}

PluginDescription World::describe(const LilvPlugin* plugin) const {
    PluginDescription description;
    const Node name(lilv_plugin_get_name(plugin));
    description.name = name ? lilv_node_as_string(name.get()) : "";
    // None for a description without lv2:binary, which complete reports.
    const LilvNode* library = lilv_plugin_get_library_uri(plugin);
    // The library's URI is the plug-in's own node and is just read, whereas the name above is a
    // new node that has to be released.
    description.libraryUri = library ? lilv_node_as_uri(library) : "";
    description.classUri =
        lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin)));
    description.requiredFeatures = requiredFeatures(plugin);
    description.optionalFeatures = texts(lilv_plugin_get_optional_features(plugin));
    description.extensionData = texts(lilv_plugin_get_extension_data(plugin));
    description.complete = lilv_plugin_verify(plugin);
    return description;
}

std::vector<PresetInfo> World::presets(const LilvPlugin* plugin) const {
    std::vector<PresetInfo> result;
    // Lives until the function returns, so it outlasts each state that lilv creates with it below.
    UridMap urids;
    LilvNodes* related = lilv_plugin_get_related(plugin, fNodes->preset.get());
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // A bundle's manifest often does no more than point to the file with the preset's label
        // and values; without this step neither would be found.
        lilv_world_load_resource(fWorld, preset);
        PresetInfo info;
        info.uri = lilv_node_as_uri(preset);
        const Node label(lilv_world_get(fWorld, preset, fNodes->label.get(), nullptr));
        info.label = label ? lilv_node_as_string(label.get()) : "";
        // A preset whose state lilv cannot read is not one a host could load.
        LilvState* state = lilv_state_new_from_world(fWorld, urids.mapFeature(), preset);
        if (state == nullptr)
            continue;
        // URIDs mean something within one map alone, so both types come from the map the state was
        // created with. Mapping the same URI again gives the number lilv got.
        PresetValues values{&info, urids.map(LV2_ATOM__Float), urids.map(LV2_ATOM__Int)};
        lilv_state_emit_port_values(state, addPresetValue, &values);
        lilv_state_free(state);
        result.push_back(std::move(info));
    }
    // Not earlier, as each preset in the loop is a node of this list.
    lilv_nodes_free(related);
    return result;
}

// Returns early by port type: audio and CV ports get no range, ports that are neither these nor
// controls get their atom details, and controls alone go on to range and properties. Fields passed
// over keep PortInfo's defaults.
PortInfo World::describePort(const LilvPlugin* plugin, uint32_t index) const {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
    PortInfo info;
    info.index = index;
    info.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
    const Node name(lilv_port_get_name(plugin, port));
    info.name = name ? lilv_node_as_string(name.get()) : "";
    info.designation = firstText(lilv_port_get_value(plugin, port, fNodes->designation.get()));
    const bool input = lilv_port_is_a(plugin, port, fNodes->inputPort.get());
    const bool output = lilv_port_is_a(plugin, port, fNodes->outputPort.get());
    info.input = input;
    // CV counts as audio because its buffers have the same form, one float per frame. A port that
    // is neither input nor output stays Other.
    if (lilv_port_is_a(plugin, port, fNodes->audioPort.get()) ||
        lilv_port_is_a(plugin, port, fNodes->cvPort.get())) {
        info.kind = input ? PortKind::AudioInput : output ? PortKind::AudioOutput : PortKind::Other;
        return info;
    }
    // Atom ports end up here with their kind still Other, so a caller tells them apart by
    // bufferType, supports and input.
    if (!lilv_port_is_a(plugin, port, fNodes->controlPort.get())) {
        info.bufferType = firstText(lilv_port_get_value(plugin, port, fNodes->bufferType.get()));
        info.supports = texts(lilv_port_get_value(plugin, port, fNodes->supports.get()));
        return info;
    }
    info.kind = input ? PortKind::ControlInput : PortKind::ControlOutput;
    LilvNode* defaultNode = nullptr;
    LilvNode* minimumNode = nullptr;
    LilvNode* maximumNode = nullptr;
    lilv_port_get_range(plugin, port, &defaultNode, &minimumNode, &maximumNode);
    // lilv_port_get_range hands its nodes over to the caller; wrapping them releases them on
    // return. A value the description leaves out stays null and meets nodeFloat's fallback.
    const Node defaultValue(defaultNode), minimum(minimumNode), maximum(maximumNode);
    info.minimum = nodeFloat(minimum.get(), 0.0f);
    info.maximum = nodeFloat(maximum.get(), 1.0f);
    // Needs the minimum from above: a port that states a minimum of 20 and no default starts at
    // 20, one that states nothing gets 0 in a range of 0 to 1.
    info.defaultValue = nodeFloat(defaultValue.get(), info.minimum);
    info.toggled = lilv_port_has_property(plugin, port, fNodes->toggled.get());
    info.integer = lilv_port_has_property(plugin, port, fNodes->integer.get());
    info.logarithmic = lilv_port_has_property(plugin, port, fNodes->logarithmic.get());
    return info;
}

UridMap::UridMap() {
    // The C callbacks find their map through this pointer, so a UridMap must stay at its address
    // while a plug-in or lilv holds one of the features; that is why it cannot be copied.
    fMap.handle = this;
    // Instantiation class (the plug-in maps while it is being created); not
    // real-time safe: it may allocate.
    fMap.map = [](LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UridMap*>(handle)->map(uri);
    };
    fUnmap.handle = this;
    // Instantiation class, not real-time safe (only ever used to debug).
    fUnmap.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<const UridMap*>(handle)->unmap(urid);
    };
}

// A URID is the text's place in the list plus one, because LV2 reserves 0 for "no URID". The first
// URI gets 1, the second 2, and the first asked for again gets 1. Entries are not removed or
// reordered, which keeps the numbers stable.
LV2_URID UridMap::map(const char* uri) {
    for (size_t i = 0; i < fUris.size(); ++i) {
        if (fUris[i] == uri) {
            return static_cast<LV2_URID>(i + 1);
        }
    }
    fUris.emplace_back(uri);
    return static_cast<LV2_URID>(fUris.size());
}

const char* UridMap::unmap(LV2_URID urid) const {
    // The test for 0 comes first, since urid - 1 would wrap around; numbers not handed out yet
    // give nullptr too.
    return urid >= 1 && urid <= fUris.size() ? fUris[urid - 1].c_str() : nullptr;
}

Instance::Instance(const LilvPlugin* plugin, double sampleRate, uint32_t maxBlockLength,
                   Features features)
    : fBlockLength(static_cast<int32_t>(maxBlockLength)),
      fSampleRate(static_cast<float>(sampleRate)) {
    // Mapped in the instance's own map, the one the plug-in receives, so both sides read the same
    // number for a type.
    const LV2_URID intType = fUrids.map(LV2_ATOM__Int);
    const LV2_URID floatType = fUrids.map(LV2_ATOM__Float);
    const auto option = [](LV2_URID key, LV2_URID type, uint32_t size, const void* value) {
        return LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, key, size, type, value};
    };
    // The options hold the addresses of fBlockLength and fSampleRate, which are members so that
    // these stay valid as long as the plug-in. Nominal and maximum length share one value, and the
    // all-zero entry ends the list.
    fOptions = {
        option(fUrids.map(LV2_BUF_SIZE__nominalBlockLength), intType, sizeof(int32_t),
               &fBlockLength),
        option(fUrids.map(LV2_BUF_SIZE__maxBlockLength), intType, sizeof(int32_t), &fBlockLength),
        option(fUrids.map(LV2_PARAMETERS__sampleRate), floatType, sizeof(float), &fSampleRate),
        option(0, 0, 0, nullptr),
    };
    fMapFeature = {LV2_URID__map, fUrids.mapFeature()};
    fUnmapFeature = {LV2_URID__unmap, fUrids.unmapFeature()};
    // Taken once fOptions is filled; adding an option after this could move the array and leave
    // the feature pointing at the old one.
    fOptionsFeature = {LV2_OPTIONS__options, fOptions.data()};
    // Every block is at most maxBlockLength frames long.
    fBoundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* usual[] = {&fMapFeature, &fUnmapFeature, &fOptionsFeature, &fBoundedFeature,
                                  nullptr};
    // Leaves out the bounded block length as well as the options, so the plug-in learns nothing
    // about block sizes.
    const LV2_Feature* withoutOptions[] = {&fMapFeature, &fUnmapFeature, nullptr};
    const LV2_Feature* empty[] = {nullptr};
    // Indexed by the value of Features: kUsual is 0, kNoOptions 1 and kEmpty 2. A new enumerator
    // needs its list at the same position.
    const LV2_Feature* const* given[] = {usual, withoutOptions, empty};
    fInstance = lilv_plugin_instantiate(plugin, sampleRate, given[static_cast<int>(features)]);
    // Throwing from a constructor skips the destructor, which suits this case, as there is no
    // instance to deactivate or free.
    if (fInstance == nullptr) {
        throw HostError(std::string("cannot instantiate plug-in '") +
                        lilv_node_as_uri(lilv_plugin_get_uri(plugin)) + "' at " +
                        std::to_string(static_cast<long>(sampleRate)) + " Hz");
    }
}

Instance::~Instance() {
    // LV2 pairs each deactivate with an activate, so an instance that was created but not
    // activated is just freed.
    if (fActive) {
        lilv_instance_deactivate(fInstance);
    }
    lilv_instance_free(fInstance);
}

void Instance::connect(uint32_t port, void* data) {
    lilv_instance_connect_port(fInstance, port, data);
}

// Call this before the first run(), and once per instance: LV2 does not allow a second activate
// without a deactivate between, and the destructor does the one deactivate.
void Instance::activate() {
    lilv_instance_activate(fInstance);
    fActive = true;
}

} // namespace OrvelHost
