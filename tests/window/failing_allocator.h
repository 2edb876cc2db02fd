#pragma once
// The window tests' global allocator, which a test arms to make one chosen allocation fail with std::bad_alloc, as
// a machine out of memory would; unarmed it passes every request to malloc.
#include <cstddef>
#include <cstdint>

namespace tesk::testing {

enum class FailingThreads { Any, OtherThanArming };

// Counts, from now on, the allocations of at least `minimumSize` bytes made on the chosen threads, and makes the
// `ordinal`-th of them (from 1) throw std::bad_alloc; the ones after it succeed again. An ordinal of 0 only counts.
void failAllocation(std::int64_t ordinal, std::size_t minimumSize, FailingThreads threads = FailingThreads::Any);

// Stops counting and failing; returns how many allocations were counted since the last failAllocation.
std::int64_t stopFailingAllocations();

// Whether the armed allocation has failed since the last failAllocation.
bool allocationFailed();

// False where operator new is not ours to replace (the thread sanitizer's build); the tests that need a
// failing allocation skip there.
bool allocationsCanFail();

}
