/*
 * Checks the words placeInBeats() gives for a tick: the beat, counted from one in the signature's
 * note value, then any remainder as a note value or a fraction of the beat.
 */
#include "model/place_in_beats.h"

#include <gtest/gtest.h>

namespace {

using tesk::Json;

// Places as a musician counts them, in the note value of the time signature.
TEST(PlaceInBeats, APlaceInTheBarIsNamedInBeats)
{
    const auto header = [](int numerator, int denominator) {
        return Json{{"start", 0}, {"timeSignature", {{"numerator", numerator}, {"denominator", {{"value", denominator}}}}}};
    };
    // A quarter lasts 960 ticks, so an eighth beat lasts 480. In 7/8, tick 3360 is seven beats in,
    // the end of the bar, and reads as beat 8.
    const struct {
        int numerator, denominator;
        std::int64_t tick;
        const char* place;
    } cases[] = {
        {4, 4, 0, "beat 1"},
        {4, 4, 2880, "beat 4"},
        {4, 4, 3360, "an eighth after beat 4"},
        {4, 4, 1920 + 720, "a dotted eighth after beat 3"},
        {4, 4, 1920 + 528, "11/20 of a quarter after beat 3"},
        {7, 8, 3360, "beat 8"},
        {6, 8, 720, "a sixteenth after beat 2"},
        {6, 8, 480 + 160, "1/3 of an eighth after beat 2"},
        {2, 2, 2880, "a quarter after beat 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::placeInBeats(c.tick, header(c.numerator, c.denominator)).toStdString(), c.place)
            << c.numerator << "/" << c.denominator << " at " << c.tick;
}

}
