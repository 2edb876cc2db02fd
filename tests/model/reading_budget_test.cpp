// The budget of a reading: what a file of a given size may take, without overflow for any size.
#include "model/reading_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(ReadingBudget, AFloorPlusABoundedMultipleOfTheFileSize)
{
    struct Case {
        const char* name;
        std::int64_t fileBytes;
        std::int64_t expected;
    };
    const std::int64_t floor = std::int64_t(256) << 20;
    const Case cases[] = {
        {"empty file", 0, floor},
        {"negative size", -5, floor},
        {"one kilobyte", 1024, floor + 128 * 1024},
        {"the largest score file", std::int64_t(128) << 20, floor + (std::int64_t(128) << 27)},
        {"a size past any file", std::numeric_limits<std::int64_t>::max(), floor + (std::numeric_limits<std::int64_t>::max() - floor) / 128 * 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::readingBudgetFor(c.fileBytes), c.expected) << c.name;
}

}
