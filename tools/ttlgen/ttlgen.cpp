// SPDX-License-Identifier: BSL-1.0
// Build step that completes an LV2 bundle: loads the freshly built plug-in
// library the way a host would and lets it write its own Turtle files into
// the bundle directory, so nothing in the bundle is written by hand.
//
//   ttlgen <library> <bundle directory> <basename>
//
// The C locale of a starting program is kept (setlocale is never called), so
// real numbers in the files always use a decimal point.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ttlgen <library> <bundle directory> <basename>\n");
        return 2;
    }
    const Library library(dlopen(argv[1], RTLD_NOW | RTLD_LOCAL));
    if (!library)
        return fail("cannot load", dlerror());
    const auto generate = reinterpret_cast<GenerateTtl>(dlsym(library.get(), "lv2_generate_ttl"));
    if (generate == nullptr)
        return fail("no lv2_generate_ttl in", argv[1]);
    if (chdir(argv[2]) != 0)
        return fail("cannot enter", argv[2]);
    const std::string description = std::string(argv[3]) + ".ttl";
    if (!removeStale("manifest.ttl") || !removeStale(description.c_str()))
        return fail("cannot remove the earlier description files in", argv[2]);
    generate(argv[3]);
    if (!exists("manifest.ttl") || !exists(description.c_str()))
        return fail("description files not written in", argv[2]);
    return 0;
}
