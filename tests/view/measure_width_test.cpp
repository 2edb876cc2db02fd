// Fixed room at the start and end of a bar: clef, time and key signatures, repeats, end marks and jump texts.
#include "view_score_builder.h"

#include "view/measure_width.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesk::engraving {
namespace {

using testing::TrackBuilder;

// Short name for the width of one accidental, so the expected values below read as a count of
// signs times their room.
constexpr double key = keyAccidentalRoom;

// Both arguments are signed counts, sharps positive and flats negative. Within one kind the larger
// count wins, because naturals stand where signs drop out: three sharps to one is one sharp and
// two naturals, so 3. When the kind changes, only the new signs take room: two sharps to one flat
// gives 1. A change to C major leaves just the naturals, four after four flats.
TEST(MeasureWidth, KeySignatureRoomCountsCancellingNaturals)
{
    struct Case {
        const char* name;
        // The key of the bar before; 9 in the last case lies outside the seven signs a signature
        // can hold and counts as 7.
        int previous;
        int current;
        double accidentals;
    };
    const Case cases[] = {
        {"three sharps to one sharp", 3, 1, 3},
        {"two sharps to one flat", 2, -1, 1},
        {"four flats to C major", -4, 0, 4},
        {"one flat to three flats", -1, -3, 3},
        {"C major to two sharps", 0, 2, 2},
        {"beyond seven is clamped", 9, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(keySignatureRoom(c.previous, c.current), c.accidentals * key, 1e-9) << c.name;
}

// startRoom returns two widths: contentStart, where the first beat may stand, and fixedWidth,
// which adds the room kept at the end of the bar. The two are equal when nothing is reserved at
// the end, as in a later bar without changes.
TEST(MeasureWidth, StartRoomFollowsClefTimeKeyAndRepeats)
{
    struct Case {
        const char* name;
        // A function rather than a finished track, so that each case builds its own inside the
        // loop and can set fields on the bar it has just added.
        std::function<Track()> make;
        int bar;
        bool notation;
        double contentStart;
        double fixedWidth;
    };
    // What a first bar needs before its beats when there is no key signature; the percussion and
    // opening-repeat cases build on it.
    const double first = clefRoom + timeSignatureRoom + barStartRoom;
    const Case cases[] = {
        {"first bar in G major starts after clef, time and one sharp",
         [] {
             // The one case with its start written out as a number, so it also notices a changed
             // room constant, which the sums of constants in the other cases would follow
             // silently.
             TrackBuilder b;
             b.bar();
             b.last().keyAccidentals = 1;
             return b.build();
         },
         0, true, 68.22047244094489, 68.22047244094489 + firstBarEndRoom},
        {"tablature alone has no clef or key room",
         [] {
             // Same bar and key as the case above, but without notation the clef and the sharp
             // drop out while the time signature keeps its room.
             TrackBuilder b;
             b.bar();
             b.last().keyAccidentals = 1;
             return b.build();
         },
         0, false, timeSignatureRoom + barStartRoom, timeSignatureRoom + barStartRoom + firstBarEndRoom},
        {"a later bar without changes has only the bar-start room",
         [] { return TrackBuilder().bar().bar().build(); }, 1, true, barStartRoom, barStartRoom},
        {"a new time signature takes its room again",
         [] { return TrackBuilder().bar(4, 4).bar(3, 4).build(); }, 1, true, timeSignatureRoom + barStartRoom,
         timeSignatureRoom + barStartRoom},
        {"a key change from three sharps to one shows three accidentals",
         [] {
             // The change is measured against the bar before: one sharp stays and two naturals
             // cancel the others, which makes three signs although the new key has one.
             TrackBuilder b;
             b.bar();
             b.last().keyAccidentals = 3;
             b.bar();
             b.last().keyAccidentals = 1;
             return b.build();
         },
         1, true, 3 * key + barStartRoom, 3 * key + barStartRoom},
        {"a percussion track shows no key signature",
         [] {
             // The two sharps are set on purpose: the expected width has no room for them, so the
             // percussion flag must outweigh the key.
             TrackBuilder b;
             b.percussion().bar();
             b.last().keyAccidentals = 2;
             return b.build();
         },
         0, true, first, first + firstBarEndRoom},
        {"an opening repeat on the first bar replaces the first-bar end room",
         [] {
             // The repeat's room goes in front of the beats and firstBarEndRoom is left out, so
             // here contentStart and fixedWidth are the same.
             TrackBuilder b;
             b.bar();
             b.last().isRepeatOpen = true;
             return b.build();
         },
         0, true, first + firstRepeatOpenRoom, first + firstRepeatOpenRoom},
        {"an opening repeat later and a closing repeat",
         [] {
             // Both repeats sit on the second bar. The opening one moves the beats right and so
             // counts in both widths; the closing one stands behind them and counts in fixedWidth
             // alone.
             TrackBuilder b;
             b.bar().bar();
             b.last().isRepeatOpen = true;
             b.last().repeatClose = 2;
             return b.build();
         },
         1, true, barStartRoom + repeatOpenRoom, barStartRoom + repeatOpenRoom + repeatCloseRoom},
    };
    for (const Case& c : cases) {
        const Track track = c.make();
        const StartRoom room = startRoom(track, c.bar, c.notation);
        EXPECT_NEAR(room.contentStart, c.contentStart, 1e-9) << c.name;
        EXPECT_NEAR(room.fixedWidth, c.fixedWidth, 1e-9) << c.name;
    }
}

// systemStartRoom is what a bar gains when it opens a line, on top of the room it already has from
// startRoom. It repeats the key in force, so signs that the bar itself introduces must not be
// counted a second time.
TEST(MeasureWidth, ALineAfterTheFirstOpensWithClefAndTheKeyInForce)
{
    struct Case {
        const char* name;
        int previousKey;
        int key;
        // An opening repeat within a line already has repeatOpenRoom. At the start of a line it
        // needs firstRepeatOpenRoom instead, so only the difference between the two is added.
        bool repeatOpens;
        bool notation;
        bool percussion;
        double room;
    };
    const Case cases[] = {
        {"F major: the clef and one flat", -1, -1, false, true, false, clefRoom + key},
        {"D major: the clef and two sharps", 2, 2, false, true, false, clefRoom + 2 * key},
        {"C major: the clef alone", 0, 0, false, true, false, clefRoom},
        {"a key change on the line's first bar already has its room", 0, 3, false, true, false, clefRoom},
        {"a repeat opening the line follows clef and key as on the first bar", -2, -2, true, true, false,
         clefRoom + 2 * key + firstRepeatOpenRoom - repeatOpenRoom},
        {"tablature alone: room for the TAB clef only", 2, 2, false, false, false, clefRoom},
        {"a drum staff has no key signature", 2, 2, false, true, true, clefRoom},
    };
    for (const Case& c : cases) {
        // Bar 0 holds the key in force and bar 1 is the one that opens the line. With keys 0 and 3
        // the result is the clef alone, because the three sharps are a change on bar 1.
        TrackBuilder b;
        if (c.percussion)
            b.percussion();
        b.bar();
        b.last().keyAccidentals = c.previousKey;
        b.bar();
        b.last().keyAccidentals = c.key;
        b.last().isRepeatOpen = c.repeatOpens;
        const Track track = b.build();
        EXPECT_NEAR(systemStartRoom(track, 1, c.notation), c.room, 1e-9) << c.name;
        EXPECT_EQ(systemStartRoom(track, 0, c.notation), 0.0) << c.name << ": the first line has its own room";
    }
}

// The room belongs to the bar before the change, so each call compares a bar with the one after
// it. Bar 1 gets it because bar 2 turns to 3/4; bar 3 has no successor to compare with.
TEST(MeasureWidth, CourtesyTimeSignatureOnlyBeforeAChange)
{
    const Track track = TrackBuilder().bar(4, 4).bar(4, 4).bar(3, 4).bar(6, 8).build();
    EXPECT_EQ(courtesyRoom(track, 0), 0.0) << "same time next";
    EXPECT_EQ(courtesyRoom(track, 1), timeSignatureRoom) << "4/4 to 3/4";
    EXPECT_EQ(courtesyRoom(track, 2), timeSignatureRoom) << "3/4 to 6/8";
    EXPECT_EQ(courtesyRoom(track, 3), 0.0) << "the last bar";
}

// A bar needs end room for its own double bar, or for a marker, marker title, key or mode change
// that the next bar opens with.
TEST(MeasureWidth, EndRoomForDoubleBarsAndWhatTheNextBarOpensWith)
{
    struct Case {
        const char* name;
        // Edits the two built bars in place; bar is the one asked about and next the one after it.
        std::function<void(Measure& bar, Measure& next)> change;
        bool room;
    };
    const Case cases[] = {
        {"plain bars", [](Measure&, Measure&) {}, false},
        {"double bar", [](Measure& bar, Measure&) { bar.hasDoubleBar = true; }, true},
        {"next bar has a marker", [](Measure&, Measure& next) { next.hasMarker = true; }, true},
        {"next bar has a marker title", [](Measure&, Measure& next) { next.markerTitle = "Verse"; }, true},
        {"next bar changes key", [](Measure&, Measure& next) { next.keyAccidentals = -2; }, true},
        {"next bar changes mode", [](Measure&, Measure& next) { next.keyMode = 1; }, true},
    };
    for (const Case& c : cases) {
        // Two fresh plain bars for each case, so one change cannot leak into the next.
        TrackBuilder b;
        b.bar().bar();
        Track track = b.build();
        c.change(track.measures[0], track.measures[1]);
        EXPECT_EQ(needsEndRoom(track, 0), c.room) << c.name;
        // In most cases the change sits on this second bar itself. It still counts only for the
        // bar before it, so the last bar asks for no room.
        EXPECT_FALSE(needsEndRoom(track, 1)) << c.name << ": the last bar has no next bar";
    }
}

// The width is 24 plus 7 for each byte of the label as shown, less the second argument. Counting
// the stored direction would be too wide: "Da Capo al Fine" has 15 bytes and would give 79, while
// the 12 of its short form give 58.
TEST(MeasureWidth, JumpTextWidthCountsTheBytesOfTheAbbreviatedLabel)
{
    Measure bar;
    // Without a jump text the result is 0, not the 24 - 50 = -26 that the formula would give for
    // an empty label.
    EXPECT_EQ(jumpTextWidth(bar, 50), 0.0);
    bar.fromDirection = "Da Capo al Fine";  // shown as "D.C. al Fine", 12 bytes
    EXPECT_DOUBLE_EQ(jumpTextWidth(bar, 50), 24 + 7 * 12 - 50);
    bar.fromDirection = "Da Coda";  // "To Coda"
    EXPECT_DOUBLE_EQ(jumpTextWidth(bar, 10), 24 + 7 * 7 - 10);
}

}
}
