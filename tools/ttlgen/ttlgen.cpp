// SPDX-License-Identifier: BSL-1.0
// Build step that completes an LV2 bundle: loads the freshly built plug-in
// library the way a host would and lets it write its own Turtle files into
// the bundle directory, so nothing in the bundle is written by hand.
//
//   ttlgen <library> <bundle directory> <basename> [<library> <basename>]...
//
// A bundle of several plug-ins has one library each; every library writes
// its own description, and the bundle's manifest lists them all, in the
// order given.
//
// The C locale of a starting program is kept (setlocale is never called), so
// real numbers in the files always use a decimal point.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using GenerateTtl = void (*)(const char* basename);

struct LibraryCloser {
    void operator()(void* library) const noexcept { dlclose(library); }
};

using Library = std::unique_ptr<void, LibraryCloser>;

int fail(const char* what, const char* detail) {
    std::fprintf(stderr, "ttlgen: %s: %s\n", what, detail);
    return 1;
}

// The generator reports no file errors of its own; the build step must.
bool exists(const char* path) {
    return access(path, F_OK) == 0;
}

// Files of an earlier build would otherwise pass for freshly written ones.
bool removeStale(const char* path) {
    return unlink(path) == 0 || errno == ENOENT;
}

std::string fileText(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A manifest's prefix lines, and its body: what follows them and the blank
// line after them.
struct Manifest {
    std::set<std::string> prefixes;
    std::string body;
};

void addManifest(Manifest& manifest, const std::string& text) {
    std::istringstream lines(text);
    bool inPrefixes = true;
    for (std::string line; std::getline(lines, line);) {
        if (inPrefixes && line.rfind("@prefix", 0) == 0) {
            manifest.prefixes.insert(line);
            continue;
        }
        if (inPrefixes && line.empty())
            continue;
        inPrefixes = false;
        manifest.body += line + "\n";
    }
}

// Every library's prefixes once, in alphabetical order as each library
// writes its own, then every library's entries.
bool writeManifest(const Manifest& manifest) {
    std::ofstream file("manifest.ttl");
    for (const std::string& prefix : manifest.prefixes)
        file << prefix << "\n";
    file << "\n" << manifest.body;
    file.close();
    return static_cast<bool>(file);
}

// Has the library write its two files; manifest receives the manifest it wrote.
int generateFrom(const char* libraryPath, const char* basename, std::string& manifest) {
    const Library library(dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL));
    if (!library)
        return fail("cannot load", dlerror());
    const auto generate = reinterpret_cast<GenerateTtl>(dlsym(library.get(), "lv2_generate_ttl"));
    if (generate == nullptr)
        return fail("no lv2_generate_ttl in", libraryPath);
    const std::string description = std::string(basename) + ".ttl";
    if (!removeStale("manifest.ttl") || !removeStale(description.c_str()))
        return fail("cannot remove the earlier description files of", basename);
    generate(basename);
    if (!exists("manifest.ttl") || !exists(description.c_str()))
        return fail("description files not written for", basename);
    manifest = fileText("manifest.ttl");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: ttlgen <library> <bundle directory> <basename> "
                             "[<library> <basename>]...\n");
        return 2;
    }
    struct Plugin {
        std::string library; // absolute: found before the bundle directory is entered
        const char* basename;
    };
    std::vector<Plugin> plugins = {{std::filesystem::absolute(argv[1]).string(), argv[3]}};
    for (int i = 4; i + 1 < argc; i += 2)
        plugins.push_back({std::filesystem::absolute(argv[i]).string(), argv[i + 1]});
    if (chdir(argv[2]) != 0)
        return fail("cannot enter", argv[2]);
    Manifest manifest;
    for (const Plugin& plugin : plugins) {
        std::string text;
        if (const int status = generateFrom(plugin.library.c_str(), plugin.basename, text))
            return status;
        addManifest(manifest, text);
    }
    if (plugins.size() > 1 && !writeManifest(manifest))
        return fail("cannot write", "manifest.ttl");
    return 0;
}
