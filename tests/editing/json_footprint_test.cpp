#include "editing/json_footprint.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tesk::Json;

TEST(JsonFootprint, PricesEveryKindOfValue)
{
    const struct {
        const char* name;
        Json value;
        std::uint64_t bytes;
    } cases[] = {
        {"null", nullptr, 16},
        {"boolean", true, 16},
        {"integer", 3, 16},
        {"unsigned", 3u, 16},
        {"real", 2.5, 16},
        {"byte array", Json::binary({1, 2, 3}), 16},
        {"discarded", Json(Json::value_t::discarded), 16},
        {"short string", "abc", 39},
        {"empty string", "", 39},
        {"longest short string", std::string(15, 'x'), 39},
        {"string with a heap buffer", std::string(16, 'x'), 16 + 1 + 16},
        {"long string", std::string(100, 'x'), 100 + 1 + 16},
        {"empty array", Json::array(), 16},
        {"array of two numbers", Json::array({1, 2}), 80},
        {"empty object", Json::object(), 16},
        {"object of one number", Json::object({{"a", 1}}), 90},
        {"nested", Json::object({{"ab", Json::array({nullptr, "x"})}}), 16 + 56 + (16 + 32 + 16 + 39) + 2 + 1},
        {"long key", Json::object({{std::string(40, 'k'), 1}}), 16 + 56 + 16 + 40 + 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::jsonFootprint(c.value), c.bytes) << c.name;
}

TEST(JsonFootprint, DeeplyNestedValuesDoNotExhaustTheStack)
{
    constexpr int depth = 200000;
    Json value = nullptr;
    for (int i = 0; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    EXPECT_EQ(tesk::jsonFootprint(value), 32ull * depth + 16);
}

}
