#include "model/document_memory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace {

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

}
