#include "model/document_memory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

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

// The number of heaps glibc's allocator keeps, from its own report.
int heapCount()
{
    char* text = nullptr;
    std::size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    if (report == nullptr)
        return -1;
    malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, size);
    std::free(text);
    int count = 0;
    for (auto at = xml.find("<heap nr="); at != std::string::npos; at = xml.find("<heap nr=", at + 1))
        ++count;
    return count;
}

// A score read on a pool thread lands in the main heap instead of a heap of the thread's own. Checked in a
// fresh process, where no thread has made a heap before the set-up.
TEST(DocumentMemoryDeathTest, ReadingThreadsShareTheMainHeap)
{
    if (sanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator keeps no glibc heap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            tesk::setUpDocumentMemory();
            std::vector<std::unique_ptr<char[]>> blocks;
            std::thread reader([&blocks] {
                for (int i = 0; i < 1000; ++i)
                    blocks.push_back(std::make_unique<char[]>(200));
            });
            reader.join();
            const int heaps = heapCount();
            std::exit(heaps == 1 ? 0 : 10 + heaps);
        },
        ::testing::ExitedWithCode(0), "");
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
