// SPDX-License-Identifier: BSL-1.0
// Counts heap allocations made by the calling thread, and can make them fail,
// so tests can show that real-time paths allocate nothing and that texts
// survive an exhausted heap. Works for code in dlopen'ed libraries too.
#pragma once

#include <cstddef>

namespace TestSupport {

// Counts malloc/calloc/realloc/operator new calls of this thread while alive.
class AllocationCounter {
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    size_t allocations() const noexcept;
    size_t releases() const noexcept; // free() calls with a non-null pointer

private:
    size_t fAllocationsAtStart;
    size_t fReleasesAtStart;
};

// False in sanitizer builds, whose allocator cannot be made to fail on demand.
bool canFailAllocations() noexcept;

// While alive, every allocation of this thread returns null.
class FailingAllocations {
public:
    FailingAllocations() noexcept;
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

} // namespace TestSupport
