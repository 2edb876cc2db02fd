#include "model/json_blocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>

namespace tesk::json {

namespace {

constexpr std::size_t blockStep = 8;
constexpr std::size_t blockClasses = largestPooledBlock / blockStep;
// Fresh blocks are cut from regions of this size, taken from the system and kept for the process's life.
constexpr std::size_t regionBytes = std::size_t(4) << 20;
constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
// A thread's count of taken-minus-freed bytes reaches the shared count in steps of at most this much.
constexpr std::int64_t countStep = 256 << 10;

struct FreeBlock {
    FreeBlock* next;
};

// The first block of a whole batch in the shared pool also links to the next batch, so that a thread takes
// or hands over a batch without walking its blocks (which, freed long ago, are rarely in the cache).
struct BatchHead {
    FreeBlock* next;
    BatchHead* nextBatch;
};

constexpr std::size_t classOf(std::size_t bytes)
{
    return (std::max<std::size_t>(bytes, 1) + blockStep - 1) / blockStep - 1;
}

constexpr std::size_t classBytes(std::size_t blockClass)
{
    return (blockClass + 1) * blockStep;
}

// Blocks a thread takes from or hands to the shared pool at once: about 8 KiB, 8 to 256 blocks.
constexpr std::uint32_t batchOf(std::size_t blockClass)
{
    return std::uint32_t(std::clamp<std::size_t>(8192 / classBytes(blockClass), 8, 256));
}

// Shared by every thread and never destroyed: documents in static storage are freed after everything else.
struct SharedPool {
    std::mutex lock;
    // Whole batches of the class, for classes large enough to hold a BatchHead.
    std::array<BatchHead*, blockClasses> batches{};
    // Single blocks, and the blocks of a thread that ended.
    std::array<FreeBlock*, blockClasses> free{};
    char* regionNext = nullptr;
    char* regionEnd = nullptr;
    std::atomic<std::int64_t> bytesInUse{0};
};

SharedPool& sharedPool()
{
    static SharedPool* const pool = new SharedPool();
    return *pool;
}

// Plain data, so it stays usable while the thread ends, after its retirement below has run.
struct ThreadCache {
    FreeBlock* free[blockClasses];
    std::uint32_t freeCount[blockClasses];
    char* cutNext[blockClasses];
    char* cutEnd[blockClasses];
    std::int64_t unreported;
    std::int64_t threadBytes;
    bool registered;
    bool retired;
};

thread_local ThreadCache cache{};

// A fresh region from the system, aligned to the huge page size and marked for huge pages: a large score takes
// a gigabyte of blocks, and touching that one small page at a time cost more than building the score. Where
// the system has no huge pages the advice is ignored and the region is ordinary memory.
char* takeRegion()
{
    void* mapped = ::mmap(nullptr, regionBytes + hugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                          -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePageBytes - 1) & ~std::uintptr_t(hugePageBytes - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + regionBytes + hugePageBytes - (aligned + regionBytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + regionBytes), tail);
    auto* region = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(region, regionBytes, MADV_HUGEPAGE);
#endif
    return region;
}

// Called with the shared pool locked: a fresh stretch of memory for count blocks of the class.
char* cutFromRegion(SharedPool& pool, std::size_t bytes)
{
    if (std::size_t(pool.regionEnd - pool.regionNext) < bytes) {
        char* region = takeRegion();
        if (region == nullptr)
            return nullptr;
        // The rest of the old region is too small for this stretch; it stays unused.
        pool.regionNext = region;
        pool.regionEnd = pool.regionNext + regionBytes;
    }
    char* stretch = pool.regionNext;
    pool.regionNext += bytes;
    return stretch;
}

void reportBytes(ThreadCache& thread)
{
    if (thread.unreported != 0) {
        sharedPool().bytesInUse.fetch_add(thread.unreported, std::memory_order_relaxed);
        thread.unreported = 0;
    }
}

void countBytes(ThreadCache& thread, std::int64_t bytes)
{
    thread.threadBytes += bytes;
    thread.unreported += bytes;
    if (thread.unreported > countStep || thread.unreported < -countStep)
        reportBytes(thread);
}

// Called with the shared pool locked.
void pushShared(SharedPool& pool, std::size_t blockClass, FreeBlock* first, FreeBlock* last)
{
    last->next = pool.free[blockClass];
    pool.free[blockClass] = first;
}

constexpr bool batchesLinked(std::size_t blockClass)
{
    return classBytes(blockClass) >= sizeof(BatchHead);
}

// Every cached block and the uncut rest of every stretch goes back to the shared pool.
void returnAll(ThreadCache& thread) noexcept
{
    SharedPool& pool = sharedPool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    for (std::size_t blockClass = 0; blockClass < blockClasses; ++blockClass) {
        const std::size_t bytes = classBytes(blockClass);
        for (char* cut = thread.cutNext[blockClass]; cut != nullptr && cut + bytes <= thread.cutEnd[blockClass];
             cut += bytes) {
            auto* block = reinterpret_cast<FreeBlock*>(cut);
            block->next = thread.free[blockClass];
            thread.free[blockClass] = block;
        }
        thread.cutNext[blockClass] = thread.cutEnd[blockClass] = nullptr;
        FreeBlock* last = nullptr;
        for (FreeBlock* block = thread.free[blockClass]; block != nullptr; block = block->next)
            last = block;
        if (last != nullptr)
            pushShared(pool, blockClass, thread.free[blockClass], last);
        thread.free[blockClass] = nullptr;
        thread.freeCount[blockClass] = 0;
    }
    reportBytes(thread);
}

struct Retirement {
    bool armed = false;
    ~Retirement()
    {
        cache.retired = true;
        cache.registered = false;
        returnAll(cache);
    }
};

thread_local Retirement retirement;

// The first block a thread takes or frees arms its retirement; a thread that has ended its cache works on
// the shared pool directly (documents in static storage, freed at exit).
bool useThreadCache(ThreadCache& thread)
{
    if (thread.retired)
        return false;
    if (!thread.registered) {
        retirement.armed = true;
        thread.registered = true;
    }
    return true;
}

void* takeShared(std::size_t blockClass)
{
    SharedPool& pool = sharedPool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    if (FreeBlock* block = pool.free[blockClass]) {
        pool.free[blockClass] = block->next;
        return block;
    }
    if (BatchHead* batch = pool.batches[blockClass]) {
        pool.batches[blockClass] = batch->nextBatch;
        // The rest of the batch becomes single blocks.
        if (batch->next != nullptr) {
            FreeBlock* last = batch->next;
            while (last->next != nullptr)
                last = last->next;
            pushShared(pool, blockClass, batch->next, last);
        }
        return batch;
    }
    return cutFromRegion(pool, classBytes(blockClass));
}

void* refill(ThreadCache& thread, std::size_t blockClass)
{
    if (!useThreadCache(thread)) {
        void* block = takeShared(blockClass);
        if (block == nullptr)
            throw std::bad_alloc();
        sharedPool().bytesInUse.fetch_add(std::int64_t(classBytes(blockClass)), std::memory_order_relaxed);
        return block;
    }
    const std::size_t bytes = classBytes(blockClass);
    const std::uint32_t batch = batchOf(blockClass);
    SharedPool& pool = sharedPool();
    {
        const std::lock_guard<std::mutex> locked(pool.lock);
        if (BatchHead* whole = pool.batches[blockClass]) {
            pool.batches[blockClass] = whole->nextBatch;
            thread.free[blockClass] = reinterpret_cast<FreeBlock*>(whole);
            thread.freeCount[blockClass] = batch;
        } else if (FreeBlock* first = pool.free[blockClass]) {
            FreeBlock* last = first;
            std::uint32_t count = 1;
            while (count < batch && last->next != nullptr) {
                last = last->next;
                ++count;
            }
            pool.free[blockClass] = last->next;
            last->next = nullptr;
            thread.free[blockClass] = first;
            thread.freeCount[blockClass] = count;
        } else {
            char* stretch = cutFromRegion(pool, bytes * batch);
            if (stretch == nullptr)
                throw std::bad_alloc();
            thread.cutNext[blockClass] = stretch;
            thread.cutEnd[blockClass] = stretch + bytes * batch;
        }
    }
    FreeBlock* block = thread.free[blockClass];
    if (block != nullptr) {
        thread.free[blockClass] = block->next;
        --thread.freeCount[blockClass];
    } else {
        block = reinterpret_cast<FreeBlock*>(thread.cutNext[blockClass]);
        thread.cutNext[blockClass] += bytes;
    }
    countBytes(thread, std::int64_t(bytes));
    return block;
}

// Hands one batch of the thread's cached blocks of the class to the shared pool.
void spill(ThreadCache& thread, std::size_t blockClass) noexcept
{
    const std::uint32_t batch = batchOf(blockClass);
    FreeBlock* first = thread.free[blockClass];
    FreeBlock* last = first;
    for (std::uint32_t i = 1; i < batch; ++i)
        last = last->next;
    thread.free[blockClass] = last->next;
    thread.freeCount[blockClass] -= batch;
    last->next = nullptr;
    SharedPool& pool = sharedPool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    if (batchesLinked(blockClass)) {
        auto* head = reinterpret_cast<BatchHead*>(first);
        head->nextBatch = pool.batches[blockClass];
        pool.batches[blockClass] = head;
    } else {
        pushShared(pool, blockClass, first, last);
    }
}

}

void* allocateBlock(std::size_t bytes)
{
    ThreadCache& thread = cache;
    if (bytes > largestPooledBlock) {
        void* block = ::operator new(bytes);
        thread.threadBytes += std::int64_t(bytes);
        return block;
    }
    const std::size_t blockClass = classOf(bytes);
    if (FreeBlock* block = thread.free[blockClass]) {
        // The next free block is read when it is taken; fetching it now hides most of that wait.
        FreeBlock* next = block->next;
        __builtin_prefetch(next, 1);
        thread.free[blockClass] = next;
        --thread.freeCount[blockClass];
        countBytes(thread, std::int64_t(classBytes(blockClass)));
        return block;
    }
    const std::size_t exact = classBytes(blockClass);
    if (thread.cutNext[blockClass] != nullptr && thread.cutNext[blockClass] + exact <= thread.cutEnd[blockClass]) {
        char* block = thread.cutNext[blockClass];
        thread.cutNext[blockClass] += exact;
        countBytes(thread, std::int64_t(exact));
        return block;
    }
    return refill(thread, blockClass);
}

void freeBlock(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    ThreadCache& thread = cache;
    if (bytes > largestPooledBlock) {
        ::operator delete(block);
        thread.threadBytes -= std::int64_t(bytes);
        return;
    }
    const std::size_t blockClass = classOf(bytes);
    if (!thread.registered && !useThreadCache(thread)) {
        SharedPool& pool = sharedPool();
        auto* freed = static_cast<FreeBlock*>(block);
        {
            const std::lock_guard<std::mutex> locked(pool.lock);
            pushShared(pool, blockClass, freed, freed);
        }
        pool.bytesInUse.fetch_sub(std::int64_t(classBytes(blockClass)), std::memory_order_relaxed);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = thread.free[blockClass];
    thread.free[blockClass] = freed;
    countBytes(thread, -std::int64_t(classBytes(blockClass)));
    if (++thread.freeCount[blockClass] > 2 * batchOf(blockClass))
        spill(thread, blockClass);
}

std::int64_t pooledBytesInUse()
{
    reportBytes(cache);
    return sharedPool().bytesInUse.load(std::memory_order_relaxed);
}

std::int64_t threadBlockBytes()
{
    return cache.threadBytes;
}

void returnThreadBlocks() noexcept
{
    if (cache.registered && !cache.retired)
        returnAll(cache);
}

static_assert(sizeof(StringRecord) == 40 && offsetof(StringRecord, text) == StringRecord::textOffset);

namespace {

// The calling thread's string that destroy() left to its other holders, so the deallocate() that follows
// leaves its record alone.
thread_local const std::string* keptForOthers = nullptr;

}

void freeString(std::string* text) noexcept
{
    text->~basic_string();
    freeBlock(StringRecord::of(text), sizeof(StringRecord));
}

std::string* sharedEmptyString() noexcept
{
    alignas(StringRecord) static unsigned char storage[sizeof(StringRecord)];
    static std::string* const text = [] {
        auto* record = ::new (storage) StringRecord{};
        record->holders.store(everlastingHolders, std::memory_order_relaxed);
        return ::new (record->text) std::string();
    }();
    return text;
}

std::string* Allocator<std::string>::allocate(std::size_t count)
{
    if (count != 1)
        throw std::bad_alloc();
    auto* record = static_cast<StringRecord*>(allocateBlock(sizeof(StringRecord)));
    ::new (&record->holders) std::atomic<std::uint32_t>(1);
    return reinterpret_cast<std::string*>(record->text);
}

void Allocator<std::string>::destroy(std::string* text) noexcept
{
    if (!dropHolder(StringRecord::of(text)->holders)) {
        keptForOthers = text;
        return;
    }
    text->~basic_string();
}

void Allocator<std::string>::deallocate(std::string* text, std::size_t) noexcept
{
    if (keptForOthers == text) {
        keptForOthers = nullptr;
        return;
    }
    freeBlock(StringRecord::of(text), sizeof(StringRecord));
}

}
