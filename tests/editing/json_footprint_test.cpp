#include "editing/json_footprint.h"

#include "formats/gp/read_score.h"
#include "model/json_blocks.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tesk::Json;

// The figures follow the document's storage: a value's slot is 16 bytes; an object adds its map (16), a slot per
// member and, built member by member, a key list of its own (16 + 40 per name it has room for); an array adds its
// vector (24) and a slot per element it has room for; a string its record (40) and a buffer past 15 characters.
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
        {"discarded", Json(Json::value_t::discarded), 16},
        {"byte array: its container of 40 and three bytes", Json::binary({1, 2, 3}), 16 + 40 + 3},
        {"short string", "abc", 16 + 40},
        {"empty string", "", 16 + 40},
        {"longest short string", std::string(15, 'x'), 16 + 40},
        {"string with a buffer", std::string(16, 'x'), 16 + 40 + 17},
        {"long string", std::string(100, 'x'), 16 + 40 + 101},
        {"empty array", Json::array(), 16 + 24},
        {"array of two numbers", Json::array({1, 2}), 16 + 24 + 32},
        {"empty object", Json::object(), 16 + 16},
        {"object of one number", Json::object({{"a", 1}}), 16 + 16 + 16 + (16 + 40)},
        {"object of two numbers: its key list grew to room for two", Json::object({{"a", 1}, {"b", 2}}),
         16 + 16 + 32 + (16 + 80)},
        {"nested", Json::object({{"ab", Json::array({nullptr, "x"})}}), 16 + 16 + 16 + (16 + 40) + (24 + 32 + 40)},
        {"long key", Json::object({{std::string(40, 'k'), 1}}), 16 + 16 + 16 + (16 + 40 + 41)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::jsonFootprint(c.value), c.bytes) << c.name;
}

TEST(JsonFootprint, WhatACopySharesCountsForNeitherHolder)
{
    const Json original = Json::object({{"name", std::string(30, 'n')}, {"value", 1}});
    const Json copy = original;
    // Two slots beside the map; the key list and the string belong to both.
    EXPECT_EQ(tesk::jsonFootprint(copy), 16u + 16 + 32);
    EXPECT_EQ(tesk::jsonFootprint(original), 16u + 16 + 32);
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
    EXPECT_EQ(tesk::jsonFootprint(value), 40ull * depth + 16);
}

// The pool that gives the document its blocks counts what it gave: a copy of a real score is priced at exactly
// that, beside its own slot.
TEST(JsonFootprint, ACopyOfARealScoreIsPricedAtTheBlocksItTook)
{
    for (const char* file : {"gp5/canon.gp5", "gp4/fade-to-black.gp4", "gpx/serenade.gpx"}) {
        SCOPED_TRACE(file);
        const Json document = tesk::gp::readFile(corpusFolder() + QLatin1Char('/') + QLatin1String(file));
        const std::int64_t before = tesk::json::threadBlockBytes();
        const Json copy = document;
        const std::int64_t taken = tesk::json::threadBlockBytes() - before;
        ASSERT_GT(taken, 100000);
        EXPECT_EQ(tesk::jsonFootprint(copy), std::uint64_t(taken) + 16);
    }
}

}
