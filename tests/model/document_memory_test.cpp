#include "model/document_memory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitizerAllocator = true;
#else
constexpr bool sanitizerAllocator = false;
#endif
#else
constexpr bool sanitizerAllocator = false;
#endif

// Small blocks freed beyond what the per-thread cache holds are merged at once instead of waiting in
// fast bins for a consolidation pass.
TEST(DocumentMemory, FreedSmallBlocksWaitInNoFastBin)
{
    tesk::setUpDocumentMemory();
    for (const std::size_t size : {16, 48, 80, 112}) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 1000; ++i)
            blocks.push_back(std::make_unique<char[]>(size));
        blocks.clear();
        EXPECT_EQ(mallinfo2().smblks, 0u) << size << "-byte blocks";
    }
}

// A score read on another thread lands in the main heap, which mallinfo2 describes: its in-use bytes grow by
// what the thread allocated.
TEST(DocumentMemory, OtherThreadsAllocateFromTheMainHeap)
{
    if (sanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap";
    tesk::setUpDocumentMemory();
    std::vector<std::unique_ptr<char[]>> blocks;
    const std::size_t before = mallinfo2().uordblks;
    std::thread reader([&blocks] {
        for (int i = 0; i < 10000; ++i)
            blocks.push_back(std::make_unique<char[]>(200));
    });
    reader.join();
    EXPECT_GE(mallinfo2().uordblks, before + 10000 * 200);
}

TEST(DocumentMemory, RestartsOnlyWhenNoTunablesAreSet)
{
    const struct {
        const char* startedWith;
        std::optional<std::string> expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=1", std::nullopt},
        {"glibc.malloc.hugetlb=0", std::nullopt},
        {"glibc.malloc.tcache_count=0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::documentAllocatorTunables(c.startedWith), c.expected)
            << (c.startedWith == nullptr ? "(unset)" : c.startedWith);
}

}
