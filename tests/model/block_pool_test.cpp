// The pool the document's blocks come from: blocks never overlap, whichever thread frees them and in however
// many pieces; a run of blocks freed whole is handed out again in order; memory freed for one block size
// serves another; the peak of bytes in use is kept.
#include "model/json_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using tesk::json::allocateBlock;
using tesk::json::freeBlock;

struct Block {
    std::uint64_t* words;
    std::size_t bytes;
    std::uint64_t tag;
};

Block takeBlock(std::size_t bytes, std::uint64_t tag)
{
    auto* words = static_cast<std::uint64_t*>(allocateBlock(bytes));
    std::fill_n(words, bytes / 8, tag);
    return {words, bytes, tag};
}

// True when nothing else wrote into the block while it was held.
bool intact(const Block& block)
{
    return std::all_of(block.words, block.words + block.bytes / 8, [&](std::uint64_t word) { return word == block.tag; });
}

// Whole, or in two or three pieces as a shrinking array or a map splitting from its values gives it back.
void giveBack(const Block& block, std::mt19937& random)
{
    const std::size_t words = block.bytes / 8;
    if (words < 2 || random() % 2 == 0) {
        freeBlock(block.words, block.bytes);
        return;
    }
    const std::size_t cut = 1 + random() % (words - 1);
    freeBlock(block.words, cut * 8);
    if (words - cut >= 2 && random() % 2 == 0) {
        const std::size_t second = 1 + random() % (words - cut - 1);
        freeBlock(block.words + cut, second * 8);
        freeBlock(block.words + cut + second, (words - cut - second) * 8);
        return;
    }
    freeBlock(block.words + cut, (words - cut) * 8);
}

TEST(BlockPool, BlocksFreedOnAnyThreadAndInPiecesNeverOverlapLiveOnes)
{
    const std::int64_t before = tesk::json::pooledBytesInUse();
    std::mutex handOverLock;
    std::vector<Block> handedOver;
    std::vector<int> damaged(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random(std::uint32_t(t + 1));
            std::vector<Block> held;
            std::uint64_t serial = 0;
            const auto check = [&](const Block& block) {
                if (!intact(block))
                    ++damaged[std::size_t(t)];
            };
            for (int step = 0; step < 150000; ++step) {
                const unsigned choice = random() % 16;
                if (choice < 8 || held.empty()) {
                    // Mostly the small sizes a document is made of, sometimes the largest pooled ones.
                    const std::size_t bytes = 8 * (1 + (random() % 4 == 0 ? random() % 64 : random() % 8));
                    held.push_back(takeBlock(bytes, (std::uint64_t(t) << 56) | ++serial));
                } else if (choice < 14) {
                    const std::size_t at = random() % held.size();
                    check(held[at]);
                    giveBack(held[at], random);
                    held[at] = held.back();
                    held.pop_back();
                } else if (choice == 14) {
                    const std::lock_guard<std::mutex> locked(handOverLock);
                    handedOver.push_back(held.back());
                    held.pop_back();
                } else {
                    Block other{};
                    {
                        const std::lock_guard<std::mutex> locked(handOverLock);
                        if (handedOver.empty())
                            continue;
                        other = handedOver.back();
                        handedOver.pop_back();
                    }
                    check(other);
                    giveBack(other, random);
                }
            }
            for (const Block& block : held) {
                check(block);
                giveBack(block, random);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::mt19937 random(99);
    for (const Block& block : handedOver) {
        EXPECT_TRUE(intact(block));
        giveBack(block, random);
    }
    EXPECT_EQ(damaged, std::vector<int>(4, 0));
    EXPECT_EQ(tesk::json::pooledBytesInUse(), before);
}

// A score freed whole and the next one read: the blocks come back in the order they are asked for, one after
// another in memory, whatever order they were freed in.
TEST(BlockPool, ARunOfBlocksFreedWholeIsHandedOutAgainInOrder)
{
    constexpr std::size_t bytes = 456;
    constexpr int count = 3000;
    std::vector<void*> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back(allocateBlock(bytes));
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(5));
    for (void* block : blocks)
        freeBlock(block, bytes);
    tesk::json::returnThreadBlocks();

    blocks.clear();
    for (int i = 0; i < count; ++i)
        blocks.push_back(allocateBlock(bytes));
    int adjacent = 0;
    for (int i = 1; i < count; ++i)
        adjacent += static_cast<char*>(blocks[std::size_t(i)]) == static_cast<char*>(blocks[std::size_t(i) - 1]) + bytes;
    for (void* block : blocks)
        freeBlock(block, bytes);
    EXPECT_GT(adjacent, count * 95 / 100);
}

// Memory freed as blocks of one size serves blocks of another instead of the pool growing.
TEST(BlockPool, MemoryFreedForOneSizeServesAnother)
{
    const auto takeAndFree = [](std::size_t bytes, int count) {
        std::vector<void*> blocks;
        for (int i = 0; i < count; ++i)
            blocks.push_back(allocateBlock(bytes));
        for (void* block : blocks)
            freeBlock(block, bytes);
        tesk::json::returnThreadBlocks();
    };
    takeAndFree(16, 400000);
    const std::int64_t reserved = tesk::json::pooledBytesReserved();
    takeAndFree(48, 100000);
    takeAndFree(200, 25000);
    EXPECT_EQ(tesk::json::pooledBytesReserved(), reserved);
}

// The peak the save benchmark reports: the most bytes in use at once, not what is in use at the end.
TEST(BlockPool, ThePeakOfBytesInUseOutlivesTheBlocks)
{
    constexpr std::int64_t blocks = 131072;
    constexpr std::size_t bytes = 64;
    tesk::json::startPooledBytesPeak();
    const std::int64_t start = tesk::json::pooledBytesInUse();
    std::vector<void*> taken;
    for (std::int64_t i = 0; i < blocks; ++i)
        taken.push_back(allocateBlock(bytes));
    for (void* block : taken)
        freeBlock(block, bytes);
    const std::int64_t most = tesk::json::mostPooledBytesInUse() - start;
    // Each thread's count reaches the shared one in steps of up to 256 KiB.
    EXPECT_GT(most, blocks * std::int64_t(bytes) - (256 << 10));
    EXPECT_LT(most, blocks * std::int64_t(bytes) + (256 << 10));
    EXPECT_EQ(tesk::json::pooledBytesInUse(), start);
}

}
