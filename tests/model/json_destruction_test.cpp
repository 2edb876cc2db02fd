// Freeing a document never allocates and never recurses: a reader that ran out of memory halfway can free
// what it built, however deep, while every further allocation fails.
#include "model/json.h"
#include "tests/common/sanitizers.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <string>

namespace {

// While set on a thread, every operator new there fails, and is counted.
thread_local bool allocationsFail = false;
std::atomic<int> failedAllocations{0};

}

#if !TESK_THREAD_SANITIZER
void* operator new(std::size_t size)
{
    if (allocationsFail) {
        failedAllocations.fetch_add(1);
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Every other form, so that no block taken by one allocator is given to the other (as the sanitizers check).
void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
#endif

namespace {

using tesk::Json;

// Nested containers, alternately objects and arrays, each beside a long string shared with keep.
Json deepDocument(int depth, const Json& keep)
{
    Json root = Json::object();
    Json* innermost = &root;
    for (int level = 0; level < depth; ++level) {
        Json& text = (*innermost)["text"];
        text = keep;
        Json& next = (*innermost)["next"];
        next = level % 2 == 0 ? Json::array() : Json::object();
        if (next.is_array()) {
            next.push_back(keep);
            next.push_back(Json::object());
            innermost = &next[1];
        } else {
            innermost = &next;
        }
    }
    return root;
}

// A comb: at every level an array whose first element goes deeper and whose other elements are small objects
// holding keep, so that a walk going deep first has many containers waiting beside its path.
Json combDocument(int depth, int width, const Json& keep)
{
    Json root = Json::array();
    Json* innermost = &root;
    for (int level = 0; level < depth; ++level) {
        innermost->push_back(Json::array());
        for (int i = 1; i < width; ++i)
            innermost->push_back(Json::object({{"text", keep}, {"level", level}, {"list", Json::array({i})}}));
        innermost = &(*innermost)[0];
    }
    return root;
}

// Many siblings, as a score's beats are: each an object holding strings of its own, empty containers and an
// array of small objects, so that the walk has far more containers waiting than it frees at once.
Json wideDocument(int beats, const Json& keep)
{
    Json root = Json::object();
    Json& list = root["beats"];
    list = Json::array();
    for (int beat = 0; beat < beats; ++beat) {
        Json notes = Json::array();
        for (int note = 0; note < 1 + beat % 3; ++note)
            notes.push_back(Json::object({{"fret", note}, {"name", "note " + std::to_string(beat) + std::string(40, 'n')},
                                          {"shared", keep}, {"effects", Json::object()}}));
        list.push_back(Json::object({{"notes", std::move(notes)}, {"text", "beat " + std::to_string(beat)},
                                     {"empty", Json::array()}, {"chord", Json::object({{"name", keep}})}}));
    }
    return root;
}

struct FailingAllocations {
    FailingAllocations() { allocationsFail = true; }
    ~FailingAllocations() { allocationsFail = false; }
};

TEST(JsonDestruction, ADeepDocumentIsFreedWhileEveryAllocationFails)
{
    const Json keep = std::string(100, 'k');
    const std::int64_t before = tesk::json::pooledBytesInUse();
    {
        Json document = deepDocument(200000, keep);
        failedAllocations = 0;
        const FailingAllocations failing;
        {
            // Also the way the library empties a value before it takes another.
            Json moved = std::move(document["next"]);
            document = nullptr;
        }
    }
    EXPECT_EQ(failedAllocations.load(), 0);
    EXPECT_EQ(keep, std::string(100, 'k'));
    EXPECT_EQ(tesk::json::pooledBytesInUse(), before);
}

struct FreedWholeCase {
    const char* name;
    std::function<Json(const Json& keep)> build;
    std::int64_t leastBytes;  // what the document must at least take from the pool
};

TEST(JsonDestruction, DocumentsAreFreedWholeWhileEveryAllocationFails)
{
    const FreedWholeCase cases[] = {
        {"wide and deep", [](const Json& keep) { return combDocument(2000, 12, keep); }, 2000},
        {"wide beats with strings of their own", [](const Json& keep) { return wideDocument(20000, keep); },
         20000 * 200},
        // More containers side by side than the freeing walk keeps waiting: the rest are freed deep first.
        {"wider than the list of containers waiting to be freed",
         [](const Json& keep) {
             Json root = Json::array();
             for (int i = 0; i < 300000; ++i)
                 root.push_back(Json::object({{"list", Json::array({i, Json::object({{"text", keep}})})}}));
             return root;
         },
         300000 * 64},
    };
    for (const FreedWholeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Json keep = std::string(100, 'k');
        const std::int64_t before = tesk::json::pooledBytesInUse();
        {
            Json document = c.build(keep);
            ASSERT_GT(tesk::json::pooledBytesInUse(), before + c.leastBytes);
            failedAllocations = 0;
            const FailingAllocations failing;
            document = nullptr;
        }
        EXPECT_EQ(failedAllocations.load(), 0);
        EXPECT_EQ(keep, std::string(100, 'k'));
        EXPECT_EQ(tesk::json::pooledBytesInUse(), before);
    }
}

// The address space the process has mapped, in bytes.
std::uint64_t mappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * std::uint64_t(::sysconf(_SC_PAGESIZE));
}

// Freeing a wide document keeps its waiting containers in memory taken from the system; without any, it still frees
// the whole document, deep first where its own small list is full.
TEST(JsonDestructionDeathTest, AWideDocumentIsFreedWholeWhenTheSystemGivesNoMemory)
{
    if (TESK_ADDRESS_SANITIZER || TESK_THREAD_SANITIZER)
        GTEST_SKIP() << "the sanitizers map more than a limit on the address space would allow";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const Json keep = std::string(100, 'k');
            const std::int64_t before = tesk::json::pooledBytesInUse();
            Json document = wideDocument(20000, keep);
            const bool built = tesk::json::pooledBytesInUse() > before + 20000 * 200;
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = mappedBytes();
            ::setrlimit(RLIMIT_AS, &limit);
            void* probe =
                ::mmap(nullptr, std::size_t(2) << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            const bool refused = probe == MAP_FAILED;
            {
                const FailingAllocations failing;
                document = nullptr;
            }
            const bool whole = tesk::json::pooledBytesInUse() == before && keep == std::string(100, 'k');
            std::_Exit(built && refused && whole ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(JsonDestruction, TheFailingAllocatorReallyFails)
{
    if (TESK_THREAD_SANITIZER)
        GTEST_SKIP() << "operator new is the thread sanitizer's here";
    const FailingAllocations failing;
    EXPECT_THROW((void)std::string(100, 'x'), std::bad_alloc);
}

}
