/*
 * Pins down the exact arithmetic of musical time and what is built on it. Fraction comes first:
 * its normal form, its ordering and its exception on overflow. The later tests compare their
 * results as Fractions, so a fault there can show up in them as well. They go from the length of a
 * beat and its written form to the length of a measure, the reading of positions and the search
 * for a beat at a position. Lengths and positions are fractions of a whole note.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "model/defaults.h"
#include "online/songsterr_rhythm.h"

namespace {

using songsterrNative::Fraction;
using songsterrNative::FractionOverflow;
using tesk::Json;

// The two ends of the 64-bit range, where a sum, a product or a change of sign no longer fits.
constexpr std::int64_t wideMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t wideMin = std::numeric_limits<std::int64_t>::min();

// The sign is kept in the numerator, zero is stored as 0/1 and a denominator of 0 is replaced by
// 1.
TEST(SongsterrFraction, NormalisesSignZeroAndCommonDivisors)
{
    EXPECT_EQ(Fraction(2, -4), Fraction(-1, 2));
    // The parts are read directly, because an equality that compared by cross products would also
    // hold for fractions that were never reduced.
    EXPECT_EQ(Fraction(2, -4).numerator, -1);
    EXPECT_EQ(Fraction(2, -4).denominator, 2);
    EXPECT_EQ(Fraction(0, -7), Fraction());
    EXPECT_EQ(Fraction(0, -7).denominator, 1);
    EXPECT_EQ(Fraction(3, 0), Fraction(3, 1));
    EXPECT_EQ(Fraction(1, 3) + Fraction(1, 6), Fraction(1, 2));
    EXPECT_EQ(Fraction(2, 3) * Fraction(9, 4), Fraction(3, 2));
}

// Comparing means multiplying crosswise, and these products reach about 2^126, so 64-bit
// arithmetic would wrap.
TEST(SongsterrFraction, ComparesExactlyBeyondSixtyFourBitProducts)
{
    EXPECT_LT(Fraction(wideMax - 1, wideMax), Fraction(wideMax, wideMax - 1));
    // wideMax leaves a remainder of 1 when divided by 3, so the right side is just below a third.
    // The cross products differ by 1, which a comparison in floating point would lose.
    EXPECT_GT(Fraction(1, 3), Fraction(wideMax / 3, wideMax));
    EXPECT_LT(Fraction(wideMin, 1), Fraction(wideMin + 1, 1));
}

TEST(SongsterrFraction, ResultsBeyondSixtyFourBitsThrowInsteadOfWrapping)
{
    // Moving the sign to the numerator would need 2^63, one more than the largest value.
    EXPECT_THROW(Fraction(wideMin, -1), FractionOverflow);
    EXPECT_THROW(Fraction(wideMax, 1) + Fraction(1, 1), FractionOverflow);
    EXPECT_THROW(Fraction(1, wideMax) * Fraction(1, 3), FractionOverflow);
    // The product before reduction is too large, but the result is 1. Overflow is a matter of the
    // reduced fraction and not of the steps on the way.
    EXPECT_EQ(Fraction(wideMax, 2) * Fraction(2, wideMax), Fraction(1, 1));
}

// The second number is how many normal notes the n notes replace. The powers of two give 1, as do
// 14, 0 and negative numbers, which means that such a tuplet has no usual ratio.
TEST(SongsterrRhythm, TupletTimes)
{
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 1}, {5, 4}, {7, 4}, {8, 1},
                                         {9, 8}, {13, 8}, {14, 1}, {0, 1}, {-3, 1}};
    for (const auto& [n, times] : cases)
        EXPECT_EQ(songsterrNative::tupletTimes(n), times) << n;
}

// The length is 1/value, times 2 - 1/2^dots, times times/enters. For 16, 1, 5, 4 that is 1/16 *
// 3/2 * 4/5 = 3/40.
TEST(SongsterrRhythm, DurationFractionOfValuesDotsAndTuplets)
{
    struct Case {
        int value, dots, enters, times;
        Fraction expected;
    };
    // Out of range input is neutral: value 0 counts as 1, 16 or -1 dots count as none, and 0
    // enters leaves the length alone.
    const Case cases[] = {
        {4, 0, 1, 1, {1, 4}},  {4, 1, 1, 1, {3, 8}},   {4, 2, 1, 1, {7, 16}}, {4, 3, 1, 1, {15, 32}},
        {8, 0, 3, 2, {1, 12}}, {0, 0, 1, 1, {1, 1}},   {4, 16, 1, 1, {1, 4}}, {4, -1, 1, 1, {1, 4}},
        {4, 0, 0, 1, {1, 4}},  {16, 1, 5, 4, {3, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(songsterrNative::durationFraction(c.value, c.dots, c.enters, c.times), c.expected)
            << c.value << " " << c.dots << " " << c.enters << ":" << c.times;
    // 15 is the largest number of dots that still counts. The denominator here is above 2^62
    // before the dots add 2^15 more, and nothing cancels.
    EXPECT_THROW(songsterrNative::durationFraction(2147483647, 15, 2147483647, 1), FractionOverflow);
}

// The model's form has one dot at most and a tuplet ratio, so a beat may have to be rewritten. A
// duplet eighth without a duration lasts 1/8 * 1/2 = 1/16 and is written as a plain sixteenth;
// with the duration 1/12 it becomes an eighth triplet.
TEST(SongsterrRhythm, DurationWritesEachBeatInTheModelsForm)
{
    struct Case {
        const char* name;
        Json beat;
        int value;
        bool dotted;
        int enters;
        int times;
    };
    // A beat that cannot be written falls back to a quarter and does not throw, even when its
    // length or its duration pair overflows. That fallback still keeps the dot, as "length beyond
    // 64 bits" shows. When "dots" is present it decides alone, so 0 dots cancel a true "dotted".
    const Case cases[] = {
        {"exact eighth triplet", {{"type", 8}, {"tuplet", 3}}, 8, false, 3, 2},
        {"exact sextuplet", {{"type", 4}, {"tuplet", 6}}, 4, false, 6, 4},
        {"duplet without duration", {{"type", 8}, {"tuplet", 2}}, 16, false, 1, 1},
        {"duplet with duration", {{"type", 8}, {"tuplet", 2}, {"duration", {1, 12}}}, 8, false, 3, 2},
        {"first of equal candidates", {{"type", 1}, {"tuplet", 2}, {"duration", {1, 1}}}, 1, false, 1, 1},
        {"type 3 with duration", {{"type", 3}, {"duration", {1, 12}}}, 8, false, 3, 2},
        {"no written form", {{"type", 128}}, 4, false, 1, 1},
        {"double dot", {{"type", 4}, {"dots", 2}}, 4, true, 1, 1},
        {"sixteen dots add nothing", {{"type", 4}, {"dots", 16}}, 4, false, 1, 1},
        {"dotted flag", {{"type", 2}, {"dotted", true}}, 2, true, 1, 1},
        {"dots replace dotted", {{"type", 2}, {"dotted", true}, {"dots", 0}}, 2, false, 1, 1},
        {"type as text is missing", {{"type", "8"}}, 4, false, 1, 1},
        {"huge type saturates", {{"type", 1e300}}, 4, false, 1, 1},
        {"float type truncated", {{"type", 8.9}}, 8, false, 1, 1},
        {"dotted half from duration", {{"type", 5}, {"duration", {3, 4}}}, 2, true, 1, 1},
        {"length beyond 64 bits", {{"type", 2147483647}, {"dots", 15}, {"tuplet", 2147483647}}, 4, true, 1, 1},
        {"duration pair beyond 64 bits", {{"type", 5}, {"duration", {std::numeric_limits<std::int64_t>::min(), -1}}},
         4, false, 1, 1},
        {"negative duration", {{"type", 5}, {"duration", {-1, 4}}}, 4, false, 1, 1},
    };
    for (const Case& c : cases) {
        const Json duration = songsterrNative::duration(c.beat);
        EXPECT_EQ(duration["$type"], "Duration") << c.name;
        EXPECT_EQ(duration["value"], c.value) << c.name;
        EXPECT_EQ(duration["isDotted"], c.dotted) << c.name;
        EXPECT_EQ(duration["tuplet"]["enters"], c.enters) << c.name;
        EXPECT_EQ(duration["tuplet"]["times"], c.times) << c.name;
    }
}

TEST(SongsterrRhythm, MeasureLengthIsTheLongestVoiceWithoutGraceBeats)
{
    // The first voice lasts 1/4 + 1/2 = 3/4 without its grace beat and the second 1, so the second
    // sets the length.
    const Json measure = Json::parse(R"({"voices": [
        {"beats": [{"type": 4}, {"type": 4, "graceNote": true}, {"type": 2}]},
        {"beats": [{"type": 1}]}]})");
    EXPECT_EQ(songsterrNative::measureLength(measure), Fraction(1, 1));
    // An empty text still marks a grace beat, while false and null do not: 1/4 + 1/8 + 1/8 = 1/2.
    const Json graceText = Json::parse(R"({"voices": [{"beats": [{"type": 4}, {"type": 2, "graceNote": ""},
        {"type": 8, "graceNote": false}, {"type": 8, "graceNote": null}]}]})");
    EXPECT_EQ(songsterrNative::measureLength(graceText), Fraction(1, 2));
    EXPECT_EQ(songsterrNative::measureLength(Json::object()), Fraction());
    EXPECT_EQ(songsterrNative::measureLength(Json::parse(R"({"voices": "none"})")), Fraction());
    const Json absurd = Json::parse(R"({"voices": [{"beats": [{"type": 2147483647, "dots": 15, "tuplet": 2147483647}]}]})");
    // Unlike duration, this lets the overflow out, so a caller has to be ready for the exception.
    EXPECT_THROW(songsterrNative::measureLength(absurd), FractionOverflow);
}

// An integer is read as whole notes or as ticks, depending on the flag, with 3840 ticks to a whole
// note: 960 / 3840 = 1/4. A float means whole notes either way and is rounded to a tick: 0.00052 *
// 3840 is about 2, and 2/3840 = 1/1920.
TEST(SongsterrRhythm, PositionsAsWholeNotesTicksOrPairs)
{
    struct Case {
        const char* name;
        Json object;
        bool ticks;
        Fraction expected;
    };
    // Input of another shape gives 0. That includes a pair with denominator 0, although
    // Fraction(3, 0) itself would be 3.
    const Case cases[] = {
        {"integer whole notes", {{"position", 960}}, false, {960, 1}},
        {"integer ticks", {{"position", 960}}, true, {1, 4}},
        {"float", {{"position", 0.25}}, false, {1, 4}},
        {"float with ticks", {{"position", 0.25}}, true, {1, 4}},
        {"float rounded to a tick", {{"position", 0.00052}}, false, {1, 1920}},
        {"pair", {{"position", {3, 6}}}, false, {1, 2}},
        {"pair with zero denominator", {{"position", {3, 0}}}, false, {0, 1}},
        {"pair of floats", {{"position", {1.0, 2.0}}}, false, {0, 1}},
        {"text", {{"position", "1"}}, true, {0, 1}},
        {"missing", Json::object(), true, {0, 1}},
        {"not an object", Json::array(), true, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(songsterrNative::fraction(c.object, "position", c.ticks), c.expected) << c.name;
    // Numbers of the right shape that do not fit are an error and do not become 0.
    EXPECT_THROW(songsterrNative::fraction(Json{{"position", 1e300}}, "position", false), FractionOverflow);
    EXPECT_THROW(songsterrNative::fraction(Json{{"position", {std::numeric_limits<std::int64_t>::min(), -1}}},
                                           "position", false),
                 FractionOverflow);
}

// The beats of 1/4, 1/4 and 1/2 start at 0, 1/4 and 1/2. Position 1/8 therefore gives the second
// beat and 3/8 the third; it is not the beat sounding at that moment that is returned.
TEST(SongsterrRhythm, BeatAtFindsTheFirstBeatStartingAtOrAfterThePosition)
{
    Json measure = tesk::editing::defaults().at("Measure");
    for (const int value : {4, 4, 2}) {
        Json beat = tesk::editing::defaults().at("Beat");
        beat["duration"]["value"] = value;
        beat["text"] = std::to_string(value);
        measure["voices"][0]["beats"].push_back(beat);
    }
    // Taken after the last push_back, since growing the array may move its elements. The checks
    // compare addresses, so the result must point into this measure and not to a copy.
    Json& beats = measure["voices"][0]["beats"];
    EXPECT_EQ(songsterrNative::beatAt(measure, 0, 1), &beats[0]);
    EXPECT_EQ(songsterrNative::beatAt(measure, 1, 4), &beats[1]);
    EXPECT_EQ(songsterrNative::beatAt(measure, 1, 8), &beats[1]);
    EXPECT_EQ(songsterrNative::beatAt(measure, 3, 8), &beats[2]);
    EXPECT_EQ(songsterrNative::beatAt(measure, 3, 4), &beats[2]) << "past the last start: the last beat";
    // A position before the measure gives the first beat.
    EXPECT_EQ(songsterrNative::beatAt(measure, -5, 1), &beats[0]);
    Json empty = tesk::editing::defaults().at("Measure");
    // Falling back to the last beat needs a beat to exist, so callers must expect null for an
    // empty voice.
    EXPECT_EQ(songsterrNative::beatAt(empty, 0, 1), nullptr);
}

}
