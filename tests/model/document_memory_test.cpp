// The allocator settings hold: a thread reading a score allocates in the main heap, not a heap of its own, and
// what a freed score leaves in the heap stays there for the next one.
#include "model/document_memory.h"
#include "tests/common/sanitizers.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr bool sanitizerAllocator = TESK_ADDRESS_SANITIZER || TESK_THREAD_SANITIZER;

// The number of heaps the C library's allocator keeps, from its own report.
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

// Checked in a fresh process, where no thread has made a heap before the set-up; without it the reading
// thread gets a second heap.
TEST(DocumentMemoryDeathTest, ReadingThreadsShareTheMainHeap)
{
    if (sanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator keeps no C library heap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool setUp : {true, false}) {
        EXPECT_EXIT(
            {
                if (setUp)
                    tesk::setUpDocumentMemory();
                std::vector<std::unique_ptr<char[]>> blocks;
                std::thread reader([&blocks] {
                    for (int i = 0; i < 1000; ++i)
                        blocks.push_back(std::make_unique<char[]>(200));
                });
                reader.join();
                std::exit(heapCount());
            },
            ::testing::ExitedWithCode(setUp ? 1 : 2), "")
            << (setUp ? "set up" : "as the C library starts");
    }
}

// A score's compiled bars freed, the heap keeps their memory; a track's large vector of bars comes from the
// heap too, not from pages of its own that go back to the system when it is freed.
TEST(DocumentMemoryDeathTest, FreedBarsStayInTheHeapForTheNextScore)
{
    if (sanitizerAllocator)
        GTEST_SKIP() << "the sanitizer's allocator keeps no C library heap";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool setUp : {true, false}) {
        EXPECT_EXIT(
            {
                if (setUp)
                    tesk::setUpDocumentMemory();
                {
                    std::vector<std::unique_ptr<char[]>> records;
                    for (int i = 0; i < 100000; ++i)
                        records.push_back(std::make_unique<char[]>(640));
                }
                const bool kept = mallinfo2().arena >= std::size_t(60) << 20;
                const auto bars = std::make_unique<char[]>(std::size_t(8) << 20);
                const bool inHeap = mallinfo2().hblks == 0;
                std::exit((kept ? 1 : 0) + (inHeap ? 2 : 0));
            },
            ::testing::ExitedWithCode(setUp ? 3 : 0), "")
            << (setUp ? "set up" : "as the C library starts");
    }
}

}
