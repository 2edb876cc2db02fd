/*
 * Checks pitch curves at chosen ticks: the offset in semitones from a span's own pitch, the ticks
 * at which slides change it, and the bend messages made from a slide. The tests build a NoteSpan
 * by hand, with 960 ticks to a quarter note, and compare named points through expectOffsets. A
 * span's end is exclusive, so a slide out reaches its full depth at end - 1, and several
 * expectations sit one tick short of the end for that reason.
 */
#include "playback/pitch_curve.h"

#include "tests/playback/sequence_events.h"

#include <gtest/gtest.h>

namespace {

using tesk::NoteSpan;

NoteSpan spanOver(std::int64_t start, std::int64_t end, int pitch = 60)
{
    NoteSpan span;
    span.start = start;
    span.end = end;
    span.pitch = pitch;
    return span;
}

struct OffsetCase {
    const char* name;
    std::int64_t tick;
    double offset;
};

// The case name is added to the failure text, because the loop would otherwise not show which tick
// was off.
void expectOffsets(const NoteSpan& span, std::initializer_list<OffsetCase> cases)
{
    for (const OffsetCase& c : cases)
        EXPECT_NEAR(tesk::notePitchOffset(span, c.tick), c.offset, 1e-9) << c.name;
}

}

TEST(PitchCurve, BendPointsAreInterpolatedAlongTheNote)
{
    NoteSpan held = spanOver(0, 960);
    // Point values count half semitones, so 4 gives an offset of 2.0, and a single point holds for
    // the whole note.
    held.bendPoints = {{0, 4, false}};
    expectOffsets(held, {{"held whole tone at the start", 0, 2.0}, {"and at the end", 959, 2.0}});

    NoteSpan rising = spanOver(1000, 1960);
    // Positions are twelfths of the span: point 6 of 960 ticks lies 480 ticks in, at 1480. Tick
    // 1240 is half way to it, hence 1.0.
    rising.bendPoints = {{0, 0, false}, {6, 4, false}};
    expectOffsets(rising, {{"start", 1000, 0.0}, {"a quarter of the way", 1240, 1.0}, {"half way", 1480, 2.0},
                           {"held after the last point", 1900, 2.0}});

    NoteSpan bar = spanOver(0, 960);
    bar.tremoloBarPoints = {{0, 0, false}, {12, -8, false}};
    expectOffsets(bar, {{"tremolo bar half way down", 480, -2.0}});
}

TEST(PitchCurve, VibratoGrowsOverHalfABeatToItsDepth)
{
    NoteSpan plain = spanOver(0, 3840);
    plain.vibrato = true;
    NoteSpan wide = spanOver(0, 3840);
    wide.wideVibrato = true;
    // The plain wave has a period of 480 ticks and its depth grows over the first 480. At 120 the
    // sine peaks while the depth is 120/480 of 0.25; 600 and 840 are the next peak and trough,
    // after the growth has ended.
    expectOffsets(plain, {{"plain, a quarter period in, at a quarter depth", 120, 0.25 * 0.25},
                          {"plain at full depth", 600, 0.25},
                          {"plain trough", 840, -0.25}});
    // The wide wave is twice as fast and four times as deep: with a period of 240, tick 540 is 60
    // into the third period and 660 is 180 into it.
    expectOffsets(wide, {{"wide peak at full depth", 540, 1.0}, {"wide trough", 660, -1.0}});
}

TEST(PitchCurve, TrillSoundsItsSecondPitchOnEveryOtherStep)
{
    NoteSpan span = spanOver(0, 960);
    span.trillPitch = 62;
    // A duration of 16 makes each step a sixteenth, 3840 / 16 = 240 ticks, so the pitch changes
    // exactly at 240, 480 and 720.
    span.trillDuration = 16;
    expectOffsets(span, {{"first step", 239, 0.0}, {"second step", 240, 2.0}, {"end of second", 479, 2.0},
                         {"third step", 480, 0.0}, {"fourth step", 720, 2.0}});
}

TEST(PitchCurve, ASlideInStartsTheNoteAndASlideOutLeavesItInItsLastEighth)
{
    NoteSpan in = spanOver(0, 960);
    in.slides = {-1};
    expectOffsets(in, {{"starts two below", 0, -2.0}, {"one below from 240", 240, -1.0}, {"at pitch from 480", 480, 0.0}});
    tesk::TickSet ticks;
    tesk::addSlideInOutTicks(ticks, 0, 960, in.slides);
    EXPECT_EQ(ticks, (tesk::TickSet{0, 240, 480}));

    // The length 1201 puts the last tick at 1200, so the 480-tick slide starts at 720 and the
    // numbers stay round.
    NoteSpan out = spanOver(0, 1201);
    out.slides = {4};
    expectOffsets(out, {{"out upwards: none at first", 0, 0.0}, {"held to the last eighth", 720, 0.0},
                        {"half way up its slide", 960, 6.0}, {"an octave up on the last tick", 1200, 12.0}});
    ticks.clear();
    tesk::addSlideInOutTicks(ticks, 0, 1201, out.slides);
    // Twelve semitones over 480 ticks give one step each 40 ticks. The first is listed at 760,
    // when a whole semitone has been covered, not at 720 where the slide begins.
    EXPECT_EQ(ticks, (tesk::TickSet{0, 760, 800, 840, 880, 920, 960, 1000, 1040, 1080, 1120, 1160, 1200}));

    NoteSpan sixteenth = spanOver(0, 240);
    // At 240 ticks the slide takes half the note, 120 ticks, instead of 480. It runs from 119 to
    // 239, and 179 is half way.
    sixteenth.slides = {3};
    expectOffsets(sixteenth, {{"a short note holds its first half", 119, 0.0}, {"and dives in its second", 179, -6.0},
                              {"an octave down on its last tick", 239, -12.0}});

    // A half note tied on with a bend on the tie (pieces at one pitch) slides out in its last eighth, as the half
    // note struck whole does.
    NoteSpan tied = spanOver(0, 1920);
    tied.pieces = {spanOver(0, 960), spanOver(960, 1920)};
    tied.pieces[1].bendPoints = {{0, 4, false}};
    // The slide adds to the bend: at 1679 it has covered 240 of 480 ticks, so 2 - 6 = -4.
    tied.pieces[1].slides = {3};
    expectOffsets(tied, {{"the tie's bend held", 1439, 2.0}, {"then the slide from it", 1679, -4.0},
                         {"down an octave from the bend", 1919, -10.0}});

    // A legato run ending in a sixteenth slides out of the sixteenth, in its second half.
    NoteSpan run = spanOver(0, 1200);
    // Offsets are measured from the outer span's pitch 60, so the piece at 62 starts from +2 and
    // ends at 2 - 12 = -10.
    run.pieces = {spanOver(0, 960), spanOver(960, 1200, 62)};
    run.pieces[1].slides = {3};
    expectOffsets(run, {{"arrived", 1079, 2.0}, {"half way out", 1139, -4.0}, {"last tick", 1199, -10.0}});
}

TEST(PitchCurve, ShiftAndLegatoSlidesHoldThenStepToTheTarget)
{
    NoteSpan five = spanOver(0, 960);
    five.slideTarget = 65;
    five.transition = 5;
    five.slideEnd = 960;
    // Five semitones share the last quarter of the note: steps fall at 720, 780, 840, 900 and 960,
    // each 60 ticks apart.
    expectOffsets(five, {{"holds", 719, 0.0}, {"first step at three quarters", 720, 1.0},
                         {"second a sixteenth later", 780, 2.0}, {"arrives at the end", 960, 5.0}});
    tesk::TickSet ticks;
    tesk::addSlideStepTicks(ticks, five, five);
    // The fifth step would fall on 960, outside the note, so it is listed on the last tick inside
    // it, 959.
    EXPECT_EQ(ticks, (tesk::TickSet{720, 780, 840, 900, 959}));

    NoteSpan down = spanOver(0, 1000);
    down.slideTarget = 59;
    down.transition = 4;
    down.slideEnd = 1000;
    expectOffsets(down, {{"one semitone holds to 80 %", 799, 0.0}, {"and steps there", 800, -1.0}});

    NoteSpan glide = spanOver(0, 960);
    glide.slideTarget = 63;
    // This transition has no hold: three semitones spread over 960 ticks give 1.0 at tick 320. No
    // slideEnd is set here.
    glide.transition = 2;
    expectOffsets(glide, {{"a grace bend glides linearly", 320, 1.0}});
}

TEST(PitchCurve, PiecesOfALegatoRunTakeTheirOwnPitch)
{
    NoteSpan run = spanOver(0, 1920, 60);
    NoteSpan first = spanOver(0, 960, 60);
    first.slideTarget = 62;
    first.transition = 5;
    first.slideEnd = 960;
    // The second piece gives 62 - 60 = 2 over the run's pitch. A tick ahead of the first piece
    // falls back to no offset.
    run.pieces = {first, spanOver(960, 1920, 62)};
    expectOffsets(run, {{"first piece", 100, 0.0}, {"second piece", 1000, 2.0}, {"before every piece", -50, 0.0}});
}

TEST(PitchCurve, SlideOutBendsStepDownAndReturnToCentre)
{
    PlaybackSequence sequence;
    tesk::appendSlideInOutBends(sequence, 3, 0, 1201, {3});
    const auto bends = tesk::testing::messagesOf(sequence, 0xE0, 3);
    // Fourteen messages are one centring bend at the start, twelve semitone steps and one centring
    // bend at the end.
    ASSERT_EQ(bends.size(), 14u);
    EXPECT_EQ(bends.front().tick, 0);
    EXPECT_EQ(tesk::testing::bendValue(bends.front()), 8192);
    EXPECT_EQ(bends[1].tick, 760) << "the first fret down in the note's last eighth";
    EXPECT_EQ(bends[12].tick, 1200);
    EXPECT_EQ(tesk::testing::bendValue(bends[12]), 0) << "a full octave down is the lowest bend";
    EXPECT_EQ(bends.back().tick, 1201);
    // Order 0 sorts the return to centre ahead of higher orders at the same tick, so a note
    // starting at 1201 is not struck while the channel is still bent.
    EXPECT_EQ(bends.back().order, 0);
    EXPECT_EQ(tesk::testing::bendValue(bends.back()), 8192);
}
