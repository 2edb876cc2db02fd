/*
 * Checks the tick arithmetic of the MIDI import: rounding a tick to a grid, moving whole notes
 * onto grids, and writing a length as a row of note values. Lengths are compared through short
 * names, which split builds by passing each value durations returns to valueName, so a table row
 * shows both the values and their order. Refused input is checked by its error text, caught with
 * errorOf.
 */
#include "formats/midi/import_quantize.h"

#include "model/ticks.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

using tesk::Json;
using tesk::midiImport::durations;
using tesk::midiImport::Note;
using tesk::midiImport::quantizeNotes;
using tesk::midiImport::quantizeTick;

namespace {

const char* const unsupportedGrids =
    "The selected quantization grids create unsupported durations. Use matching straight or triplet grids.";

// A written value as the tests name it: 4 a quarter, "4." dotted, "4t" a triplet.
std::string valueName(const Json& duration)
{
    std::string name = std::to_string(duration.at("value").get<int>());
    if (duration.at("isDotted").get<bool>())
        name += ".";
    // A plain value carries the tuplet 1:1 and a triplet 3:2; any other ratio gets a "?", which
    // matches no name in the tables and so fails the comparison.
    const Json& tuplet = duration.at("tuplet");
    if (tuplet.at("enters") == 3 && tuplet.at("times") == 2)
        name += "t";
    else if (tuplet.at("enters") != 1 || tuplet.at("times") != 1)
        name += "?";
    return name;
}

std::vector<std::string> split(int ticks)
{
    std::vector<std::string> names;
    for (const Json& duration : durations(ticks))
        names.push_back(valueName(duration));
    return names;
}

}

TEST(ImportQuantize, SplitsLengthsIntoTheFewestValuesLongestFirst)
{
    struct Case {
        int ticks;
        std::vector<std::string> values;
    };
    // A quarter is 960 ticks, so 1800 is a dotted quarter (1440) plus a dotted sixteenth (360),
    // and 3520 is a dotted half (2880) plus a quarter triplet (640).
    const Case cases[] = {
        {0, {}},
        {40, {"64t"}},
        {60, {"64"}},
        {100, {"64", "64t"}},
        {200, {"16t", "64t"}},
        {320, {"8t"}},
        {1200, {"4", "16"}},
        {1800, {"4.", "16."}},
        {2400, {"2", "8"}},
        {3520, {"2.", "4t"}},
        {3840, {"1"}},
        {4800, {"1", "4"}},
        {7680, {"1.", "2"}},
        {11520, {"1.", "1."}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(split(test.ticks), test.values) << test.ticks << " ticks";
}

TEST(ImportQuantize, EveryWritableLengthAddsUpExactly)
{
    // The shortest values are 40 ticks (64t) and 60 (64), and their sums give every multiple of 20
    // from 40 up.
    for (int ticks = 40; ticks <= 7680; ticks += 20) {
        std::int64_t sum = 0;
        for (const Json& duration : durations(ticks)) {
            EXPECT_EQ(duration.at("$type"), "Duration");
            sum += tesk::editing::durationTicks(duration);
        }
        EXPECT_EQ(sum, ticks) << ticks << " ticks";
    }
    // 20 is shorter than any value, 30, 50 and 7690 are no multiples of 20, and -40 is negative.
    for (int ticks : {20, 30, 50, 7690, -40})
        EXPECT_EQ(errorOf([&] { durations(ticks); }), unsupportedGrids) << ticks << " ticks";
}

TEST(ImportQuantize, RoundsTicksToTheGridHalvesUp)
{
    struct Case {
        std::int64_t tick;
        int grid;
        std::int64_t expected;
    };
    const Case cases[] = {
        {239, 480, 0}, {240, 480, 480}, {720, 960, 960}, {0, 160, 0}, {79, 160, 0}, {80, 160, 160},
        // Near the last tick a score holds the rounding goes past 32 bits without wrapping.
        {2147483645, 240, 2147483760},
    };
    for (const Case& test : cases)
        EXPECT_EQ(quantizeTick(test.tick, test.grid), test.expected) << test.tick << " on " << test.grid;
}

TEST(ImportQuantize, QuantizesNotesFromTheirLengthAsRead)
{
    struct Case {
        const char* name;
        Note note;
        int positionGrid;
        int lengthGrid;
        int octave;
        Note expected;
    };
    // Third case: start 250 rounds to 480 and length 450 to 480, giving end 960. Rounding the end
    // 700 by itself would give 480, a note of no length.
    const Case cases[] = {
        {"a short note lasts one step", {100, 130, 60, 90, 0, 3}, 240, 480, 0, {0, 480, 60, 90, 0, 3}},
        {"a length rounds to the nearest step", {0, 1000, 60, 90, 0, 0}, 480, 480, 1, {0, 960, 72, 90, 0, 0}},
        {"the length does not follow the moved start", {250, 700, 60, 90, 0, 0}, 480, 480, -2, {480, 960, 36, 90, 0, 0}},
        {"triplet grids", {330, 500, 40, 1, 9, 7}, 320, 160, 0, {320, 480, 40, 1, 9, 7}},
    };
    for (const Case& test : cases) {
        std::vector<Note> notes{test.note};
        quantizeNotes(notes, test.positionGrid, test.lengthGrid, test.octave);
        const Note& got = notes.at(0);
        EXPECT_EQ(got.start, test.expected.start) << test.name;
        EXPECT_EQ(got.end, test.expected.end) << test.name;
        EXPECT_EQ(got.pitch, test.expected.pitch) << test.name;
        EXPECT_EQ(got.velocity, test.expected.velocity) << test.name;
        EXPECT_EQ(got.channel, test.expected.channel) << test.name;
        EXPECT_EQ(got.id, test.expected.id) << test.name;
    }

    // The start rounds to 2147483520, which still fits 32 bits, but the minimum length of one 960
    // step puts the end at 2147484480, past the limit of 2147483647.
    std::vector<Note> late{{2147483500, 2147483640, 60, 90, 0, 0}};
    EXPECT_EQ(errorOf([&] { quantizeNotes(late, 960, 960, 0); }), "Score timeline exceeds its supported length.");
}
