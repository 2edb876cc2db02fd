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
// Blocks are cut from spans of this size, each holding blocks of one size behind a header. A span whose
// blocks have all come back starts afresh, to be cut in order from its start again, for blocks of any size:
// a score freed whole leaves whole spans, and the next score read is laid out in the order it is built,
// not in the order the last one's blocks happened to come back. Freeing, or reading, a score whose blocks
// lie scattered waits on memory at every block: freeing a large score took three times as long once the
// pool had handed its blocks around a few times.
constexpr std::size_t spanBytes = std::size_t(64) << 10;
constexpr std::size_t spanHeaderBytes = 64;
// Spans are cut from regions of this size, taken from the system and kept for the process's life.
constexpr std::size_t regionBytes = std::size_t(4) << 20;
constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
// A thread's count of taken-minus-freed bytes reaches the shared count in steps of at most this much.
constexpr std::int64_t countStep = 256 << 10;

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t classOf(std::size_t bytes)
{
    return (std::max<std::size_t>(bytes, 1) + blockStep - 1) / blockStep - 1;
}

constexpr std::size_t classBytes(std::size_t blockClass)
{
    return (blockClass + 1) * blockStep;
}

// Blocks a thread hands to the shared pool at once, and about how many it takes: about 8 KiB, 8 to 256.
constexpr std::uint32_t batchOf(std::size_t blockClass)
{
    return std::uint32_t(std::clamp<std::size_t>(8192 / classBytes(blockClass), 8, 256));
}

// The header at the start of every span, changed only with the shared pool locked.
struct Span {
    // Neighbours on the list of spans of the class that have blocks to hand out again; for an empty span,
    // next is the next empty span.
    Span* previous;
    Span* next;
    // Whole blocks given back; lastFree is the last of them while firstFree is not null.
    FreeBlock* firstFree;
    FreeBlock* lastFree;
    // Bytes of the span handed to threads (to use, to cut or to cache) and not given back yet.
    std::int64_t live;
    std::uint32_t freeCount;
    std::uint32_t blockClass;
    bool listed;
};
static_assert(sizeof(Span) <= spanHeaderBytes && regionBytes % spanBytes == 0 && hugePageBytes % spanBytes == 0);
static_assert(largestPooledBlock <= spanBytes - spanHeaderBytes);

Span* spanOf(const void* block)
{
    return reinterpret_cast<Span*>(reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(spanBytes - 1));
}

// Plain data, so it stays usable while the thread ends, after its retirement below has run.
struct ThreadCache {
    // Blocks the thread gave back, newest first: handed out again first, while they are still in the cache.
    FreeBlock* freed[blockClasses];
    std::uint32_t freedCount[blockClasses];
    // Blocks taken from the spans' lists of blocks given back.
    FreeBlock* taken[blockClasses];
    // The uncut rest of the span the thread cuts blocks of the class from.
    char* cutNext[blockClasses];
    char* cutEnd[blockClasses];
    std::int64_t unreported;
    std::int64_t threadBytes;
    bool registered;
    bool retired;
};

// Shared by every thread and never destroyed: documents in static storage are freed after everything else.
struct SharedPool {
    std::mutex lock;
    // Spans of each class with blocks given back, to be handed out before a fresh span is cut.
    std::array<Span*, blockClasses> withFreeBlocks{};
    Span* emptySpans = nullptr;
    char* regionNext = nullptr;
    char* regionEnd = nullptr;
    std::int64_t bytesReserved = 0;
    std::atomic<std::int64_t> bytesInUse{0};
    std::atomic<std::int64_t> mostBytesInUse{0};
    // The cache of threads that have ended (documents in static storage are freed at exit), used locked.
    ThreadCache orphans{};
};

SharedPool& sharedPool()
{
    static SharedPool* const pool = new SharedPool();
    return *pool;
}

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

// The functions below up to takeCached are called with the shared pool locked.

void unlist(SharedPool& pool, Span* span)
{
    if (span->previous != nullptr)
        span->previous->next = span->next;
    else
        pool.withFreeBlocks[span->blockClass] = span->next;
    if (span->next != nullptr)
        span->next->previous = span->previous;
    span->previous = span->next = nullptr;
    span->listed = false;
}

void list(SharedPool& pool, Span* span)
{
    Span*& first = pool.withFreeBlocks[span->blockClass];
    span->previous = nullptr;
    span->next = first;
    if (first != nullptr)
        first->previous = span;
    first = span;
    span->listed = true;
}

// An empty span, or null without memory; its header is the caller's to set.
Span* takeEmptySpan(SharedPool& pool)
{
    if (Span* span = pool.emptySpans) {
        pool.emptySpans = span->next;
        return span;
    }
    if (pool.regionNext == pool.regionEnd) {
        char* region = takeRegion();
        if (region == nullptr)
            return nullptr;
        pool.regionNext = region;
        pool.regionEnd = region + regionBytes;
        pool.bytesReserved += std::int64_t(regionBytes);
    }
    auto* span = reinterpret_cast<Span*>(pool.regionNext);
    pool.regionNext += spanBytes;
    return span;
}

// Takes back bytes of the span; once all have come back, its list of blocks is forgotten and the whole span
// is free for blocks of any size.
void takeBackBytes(SharedPool& pool, Span* span, std::int64_t bytes)
{
    span->live -= bytes;
    if (span->live != 0)
        return;
    if (span->listed)
        unlist(pool, span);
    span->firstFree = span->lastFree = nullptr;
    span->freeCount = 0;
    span->next = pool.emptySpans;
    pool.emptySpans = span;
}

void giveBack(SharedPool& pool, void* block, std::size_t blockClass)
{
    Span* span = spanOf(block);
    // A block of a smaller size than its span's is a piece of a larger block given back in parts: it stays
    // unused until every block of the span has come back.
    if (span->blockClass == blockClass) {
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = span->firstFree;
        if (span->firstFree == nullptr)
            span->lastFree = freed;
        span->firstFree = freed;
        ++span->freeCount;
        if (!span->listed)
            list(pool, span);
    }
    takeBackBytes(pool, span, std::int64_t(classBytes(blockClass)));
}

// Gives back up to count blocks of the class linked from first; returns the block after the last one given.
FreeBlock* giveBackBlocks(SharedPool& pool, FreeBlock* first, std::uint32_t count, std::size_t blockClass)
{
    for (; first != nullptr && count > 0; --count) {
        FreeBlock* next = first->next;
        giveBack(pool, first, blockClass);
        first = next;
    }
    return first;
}

// Blocks of the class for the cache, whose lists for the class are empty: about a batch of blocks given back
// to spans, else a fresh span to cut. False without memory.
bool refillLocked(SharedPool& pool, ThreadCache& thread, std::size_t blockClass)
{
    const std::size_t bytes = classBytes(blockClass);
    FreeBlock* first = nullptr;
    FreeBlock* last = nullptr;
    std::uint32_t count = 0;
    while (count < batchOf(blockClass)) {
        Span* span = pool.withFreeBlocks[blockClass];
        if (span == nullptr)
            break;
        unlist(pool, span);
        span->live += std::int64_t(span->freeCount * bytes);
        if (last != nullptr)
            last->next = span->firstFree;
        else
            first = span->firstFree;
        last = span->lastFree;
        count += span->freeCount;
        span->firstFree = span->lastFree = nullptr;
        span->freeCount = 0;
    }
    if (first != nullptr) {
        thread.taken[blockClass] = first;
        return true;
    }
    Span* span = takeEmptySpan(pool);
    if (span == nullptr)
        return false;
    const std::size_t blocks = (spanBytes - spanHeaderBytes) / bytes;
    ::new (span) Span{nullptr, nullptr, nullptr, nullptr, std::int64_t(blocks * bytes), 0, std::uint32_t(blockClass),
                      false};
    thread.cutNext[blockClass] = reinterpret_cast<char*>(span) + spanHeaderBytes;
    thread.cutEnd[blockClass] = thread.cutNext[blockClass] + blocks * bytes;
    return true;
}

// The first block of a list that is not empty, unlinked.
inline FreeBlock* unlinkFirst(FreeBlock*& list)
{
    FreeBlock* block = list;
    // The next free block is read when it is taken; fetching it now hides most of that wait.
    __builtin_prefetch(block->next, 1);
    list = block->next;
    return block;
}

// A cached block of the class, or null when the cache has none.
inline void* takeCached(ThreadCache& thread, std::size_t blockClass)
{
    if (thread.freed[blockClass] != nullptr) {
        --thread.freedCount[blockClass];
        return unlinkFirst(thread.freed[blockClass]);
    }
    if (thread.taken[blockClass] != nullptr)
        return unlinkFirst(thread.taken[blockClass]);
    const std::size_t bytes = classBytes(blockClass);
    if (thread.cutNext[blockClass] != nullptr && thread.cutNext[blockClass] + bytes <= thread.cutEnd[blockClass]) {
        char* block = thread.cutNext[blockClass];
        thread.cutNext[blockClass] += bytes;
        return block;
    }
    return nullptr;
}

void noteBytesInUse(SharedPool& pool, std::int64_t now)
{
    std::int64_t most = pool.mostBytesInUse.load(std::memory_order_relaxed);
    while (now > most && !pool.mostBytesInUse.compare_exchange_weak(most, now, std::memory_order_relaxed)) {
    }
}

void reportBytes(ThreadCache& thread)
{
    if (thread.unreported != 0) {
        SharedPool& pool = sharedPool();
        const std::int64_t now = pool.bytesInUse.fetch_add(thread.unreported, std::memory_order_relaxed) + thread.unreported;
        noteBytesInUse(pool, now);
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

// Every cached block and the uncut rest of every span the thread cuts goes back to the spans.
void returnAll(ThreadCache& thread) noexcept
{
    SharedPool& pool = sharedPool();
    {
        const std::lock_guard<std::mutex> locked(pool.lock);
        for (std::size_t blockClass = 0; blockClass < blockClasses; ++blockClass) {
            giveBackBlocks(pool, thread.freed[blockClass], std::uint32_t(-1), blockClass);
            giveBackBlocks(pool, thread.taken[blockClass], std::uint32_t(-1), blockClass);
            thread.freed[blockClass] = thread.taken[blockClass] = nullptr;
            thread.freedCount[blockClass] = 0;
            // The uncut rest is never handed out again before the span starts afresh.
            char*& cut = thread.cutNext[blockClass];
            if (cut != nullptr && cut < thread.cutEnd[blockClass])
                takeBackBytes(pool, spanOf(cut), std::int64_t(thread.cutEnd[blockClass] - cut));
            cut = thread.cutEnd[blockClass] = nullptr;
        }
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

void* refill(ThreadCache& thread, std::size_t blockClass)
{
    SharedPool& pool = sharedPool();
    const std::int64_t bytes = std::int64_t(classBytes(blockClass));
    if (!useThreadCache(thread)) {
        void* block = nullptr;
        {
            const std::lock_guard<std::mutex> locked(pool.lock);
            block = takeCached(pool.orphans, blockClass);
            if (block == nullptr) {
                if (!refillLocked(pool, pool.orphans, blockClass))
                    throw std::bad_alloc();
                block = takeCached(pool.orphans, blockClass);
            }
        }
        noteBytesInUse(pool, pool.bytesInUse.fetch_add(bytes, std::memory_order_relaxed) + bytes);
        return block;
    }
    {
        const std::lock_guard<std::mutex> locked(pool.lock);
        if (!refillLocked(pool, thread, blockClass))
            throw std::bad_alloc();
    }
    void* block = takeCached(thread, blockClass);
    countBytes(thread, bytes);
    return block;
}

// Hands the newest batch of the thread's freed blocks of the class back to their spans.
void spill(ThreadCache& thread, std::size_t blockClass) noexcept
{
    const std::uint32_t batch = batchOf(blockClass);
    SharedPool& pool = sharedPool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    thread.freed[blockClass] = giveBackBlocks(pool, thread.freed[blockClass], batch, blockClass);
    thread.freedCount[blockClass] -= batch;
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
    if (void* block = takeCached(thread, blockClass)) {
        countBytes(thread, std::int64_t(classBytes(blockClass)));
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
        {
            const std::lock_guard<std::mutex> locked(pool.lock);
            giveBack(pool, block, blockClass);
        }
        pool.bytesInUse.fetch_sub(std::int64_t(classBytes(blockClass)), std::memory_order_relaxed);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = thread.freed[blockClass];
    thread.freed[blockClass] = freed;
    countBytes(thread, -std::int64_t(classBytes(blockClass)));
    if (++thread.freedCount[blockClass] > 2 * batchOf(blockClass))
        spill(thread, blockClass);
}

std::int64_t pooledBytesInUse()
{
    reportBytes(cache);
    return sharedPool().bytesInUse.load(std::memory_order_relaxed);
}

std::int64_t mostPooledBytesInUse()
{
    reportBytes(cache);
    return sharedPool().mostBytesInUse.load(std::memory_order_relaxed);
}

void startPooledBytesPeak()
{
    SharedPool& pool = sharedPool();
    reportBytes(cache);
    pool.mostBytesInUse.store(pool.bytesInUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

std::int64_t pooledBytesReserved()
{
    SharedPool& pool = sharedPool();
    const std::lock_guard<std::mutex> locked(pool.lock);
    return pool.bytesReserved;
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
