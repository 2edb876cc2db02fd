#include "tests/window/failing_allocator.h"

#include "tests/common/sanitizers.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> armed{false};
std::atomic<std::int64_t> counted{0};
std::atomic<std::int64_t> failingOrdinal{0};
std::atomic<std::size_t> countedSize{0};
std::atomic<bool> otherThreadsOnly{false};
std::atomic<std::thread::id> armingThread{};
std::atomic<bool> failed{false};

void* allocate(std::size_t size)
{
    if (armed.load(std::memory_order_relaxed) && size >= countedSize.load(std::memory_order_relaxed)
        && (!otherThreadsOnly.load(std::memory_order_relaxed) || std::this_thread::get_id() != armingThread.load())) {
        if (counted.fetch_add(1) + 1 == failingOrdinal.load()) {
            failed = true;
            throw std::bad_alloc();
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

}

namespace tesk::testing {

void failAllocation(std::int64_t ordinal, std::size_t minimumSize, FailingThreads threads)
{
    armed = false;
    counted = 0;
    failed = false;
    failingOrdinal = ordinal;
    countedSize = minimumSize;
    otherThreadsOnly = threads == FailingThreads::OtherThanArming;
    armingThread = std::this_thread::get_id();
    armed = true;
}

std::int64_t stopFailingAllocations()
{
    armed = false;
    return counted.load();
}

bool allocationFailed()
{
    return failed.load();
}

bool allocationsCanFail()
{
    return !TESK_THREAD_SANITIZER;
}

}

#if !TESK_THREAD_SANITIZER
// Every form of new and delete goes to malloc and free, so that memory from one form released by another (and the
// sanitizers' checks of such pairs) stays consistent.
void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

// Callers of the forms that cannot throw have a way around a failure (a sort without its buffer), so they are
// neither counted nor failed.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

#endif
