// SPDX-License-Identifier: BSL-1.0
#include "AllocationCounter.hpp"

#include <cstdlib>

namespace {

// Tallies heap calls per thread, fed by sanitizer hooks or by replacements for the C allocation
// functions that forward to glibc. The tallies rise only while the thread has an AllocationCounter
// alive, and each counter reports the difference from the values it saw at construction.
// FailingAllocations raises a separate count that makes the replacements return null. Since this
// state is thread-local, both kinds of object must be destroyed on the thread that created them.
thread_local size_t tAllocations = 0;
thread_local size_t tReleases = 0;
// A depth rather than a flag, so that destroying an inner counter leaves an outer one counting.
thread_local int tCounters = 0;
thread_local int tFailing = 0;

// Runs inside malloc itself, so it must not allocate, or it would recurse.
void noteAllocation() noexcept {
    if (tCounters > 0)
        ++tAllocations;
}

void noteRelease(const void* pointer) noexcept {
    if (tCounters > 0 && pointer != nullptr)
        ++tReleases;
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizer owns malloc; it reports every allocation through its hooks.
// Declared here: GCC ships the sanitizer runtime without its interface headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void onMalloc(const volatile void*, size_t) {
    noteAllocation();
}
void onFree(const volatile void* pointer) {
    noteRelease(const_cast<const void*>(pointer));
}

const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);

} // namespace

namespace TestSupport {
bool canFailAllocations() noexcept {
    static_cast<void>(kHooksInstalled);
    return false;
}
} // namespace TestSupport

#else

// Interpose the C allocator; operator new, strdup and code in dlopen'ed
// libraries all end up here.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) {
    noteAllocation();
    // The attempt has already been counted, so a refused call still shows up in allocations().
    return tFailing > 0 ? nullptr : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    noteAllocation();
    return tFailing > 0 ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    noteAllocation();
    // On null the old block stays valid and still belongs to the caller. A successful call counts
    // as one allocation and no release, even if the block moves.
    return tFailing > 0 ? nullptr : __libc_realloc(pointer, size);
}

void free(void* pointer) {
    noteRelease(pointer);
    __libc_free(pointer);
}
}

namespace TestSupport {
bool canFailAllocations() noexcept {
    return true;
}
} // namespace TestSupport

#endif

namespace TestSupport {

AllocationCounter::AllocationCounter() noexcept
    : fAllocationsAtStart(tAllocations), fReleasesAtStart(tReleases) {
    ++tCounters;
}

AllocationCounter::~AllocationCounter() {
    --tCounters;
}

size_t AllocationCounter::allocations() const noexcept {
    return tAllocations - fAllocationsAtStart;
}

size_t AllocationCounter::releases() const noexcept {
    return tReleases - fReleasesAtStart;
}

FailingAllocations::FailingAllocations() noexcept {
    ++tFailing;
}

FailingAllocations::~FailingAllocations() {
    --tFailing;
}

} // namespace TestSupport
