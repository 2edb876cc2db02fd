#pragma once
// The blocks a score document is built from: a pool of small fixed-size blocks with a cache per thread, and
// the allocator the document's JSON type takes them through. A large score is millions of blocks of a few
// dozen bytes that live and die together; the pool keeps no header beside a block, and a block freed on one
// thread is reused by any other. Blocks are cut in order from spans of one block size; a span whose blocks
// have all come back is cut afresh, for blocks of any size.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace tesk::json {

// Blocks up to this size come from the pool, in steps of 8 bytes; larger ones from operator new.
inline constexpr std::size_t largestPooledBlock = 512;

// A block of at least one byte, aligned to 8; throws std::bad_alloc.
void* allocateBlock(std::size_t bytes);

// Gives back a block taken with allocateBlock(bytes). A pooled block may be given back in pieces, each freed
// with its own size (a shrinking array frees its tail); every piece must be a whole number of 8 bytes, since
// the pool counts a span's bytes back in steps of 8 and starts it afresh when all have come. Never allocates.
void freeBlock(void* block, std::size_t bytes) noexcept;

// Bytes of pooled blocks in use in the whole process, counting each block at its pooled size.
std::int64_t pooledBytesInUse();

// The most bytes of pooled blocks in use at once since startPooledBytesPeak(), as pooledBytesInUse() counts
// them: each thread's part reaches the count in steps of up to 256 KiB.
std::int64_t mostPooledBytesInUse();
void startPooledBytesPeak();

// Bytes the pool has taken from the system for its blocks; it keeps them for the process's life.
std::int64_t pooledBytesReserved();

// Bytes the calling thread has taken minus those it has given back, pooled and large blocks alike: what a
// reader on this thread has built so far.
std::int64_t threadBlockBytes();

// Hands the calling thread's cached blocks to the shared pool now rather than when the thread ends.
void returnThreadBlocks() noexcept;

// How many values hold a shared string or key list. A count at or past everlastingHolders never changes: the
// default documents live as long as the program, and the copies every reader makes of them share their
// strings and key lists without counting. Counts stop far below that, so that threads adding holders to one
// record at once cannot carry it past.
inline constexpr std::uint32_t everlastingHolders = 1u << 31;
inline constexpr std::uint32_t mostHolders = 1u << 30;

// Adds a holder; false when there are too many to count, and the caller should make a copy instead.
inline bool addHolder(std::atomic<std::uint32_t>& holders) noexcept
{
    const std::uint32_t now = holders.load(std::memory_order_relaxed);
    if (now >= everlastingHolders)
        return true;
    if (now >= mostHolders)
        return false;
    holders.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Drops a holder; true when it was the last.
inline bool dropHolder(std::atomic<std::uint32_t>& holders) noexcept
{
    if (holders.load(std::memory_order_relaxed) >= everlastingHolders)
        return false;
    return holders.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// The shared text of a string value: a count of the values holding it, in front of the string itself.
// Copies of a document share their strings; a value about to be changed in place gets a copy of its own.
struct StringRecord {
    std::atomic<std::uint32_t> holders;
    std::uint32_t unused;
    alignas(std::string) unsigned char text[sizeof(std::string)];

    static StringRecord* of(const std::string* text) noexcept
    {
        return reinterpret_cast<StringRecord*>(const_cast<char*>(reinterpret_cast<const char*>(text)) - textOffset);
    }
    static constexpr std::size_t textOffset = 8;
};

// Adds a holder, or returns false when the string has so many that the caller should copy it.
inline bool retainString(std::string* text) noexcept
{
    return addHolder(StringRecord::of(text)->holders);
}
void freeString(std::string* text) noexcept;
inline void releaseString(std::string* text) noexcept
{
    if (dropHolder(StringRecord::of(text)->holders))
        freeString(text);
}
inline bool stringIsShared(const std::string* text) noexcept
{
    return StringRecord::of(text)->holders.load(std::memory_order_acquire) > 1;
}
inline void keepStringForever(std::string* text) noexcept
{
    StringRecord::of(text)->holders.store(everlastingHolders, std::memory_order_relaxed);
}
// An empty string that is never freed, for a shared string cleared where nothing may be allocated.
std::string* sharedEmptyString() noexcept;

// The allocator of the document's JSON type. For std::string it makes the shared string records above, one
// per allocation, and its destroy() drops one holder, so the library's own destroy-and-deallocate pairs
// leave a string that other values still hold untouched. It serves the document's values only.
template<typename T>
struct Allocator {
    using value_type = T;

    Allocator() noexcept = default;
    template<typename U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocateBlock(count * sizeof(T)));
    }

    void deallocate(T* block, std::size_t count) noexcept { freeBlock(block, count * sizeof(T)); }

    template<typename U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

template<>
struct Allocator<std::string> {
    using value_type = std::string;

    Allocator() noexcept = default;
    template<typename U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    std::string* allocate(std::size_t count);
    void deallocate(std::string* text, std::size_t count) noexcept;
    void destroy(std::string* text) noexcept;

    template<typename U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

}
