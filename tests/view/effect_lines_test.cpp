// Vibrato carried through ties.
#include "view_score_builder.h"

#include "view/effect_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::tied;
using testing::TrackBuilder;

// Works on its own copy and returns it, so it can be wrapped around tab() or tied() while a beat
// is being written.
Note vibrato(Note note)
{
    note.vibrato = true;
    return note;
}

TEST(EffectLines, VibratoContinuesThroughTiesUntilARestOrAnUntiedNote)
{
    struct Case {
        const char* name;
        std::function<Track()> make;
        // The low byte tells of a note's vibrato (1), the high byte of a beat's (0x100). A beat
        // without either is expected as 0 and not as missing, because the lookup below throws for
        // an absent beat.
        std::vector<std::uint16_t> flags;  // per beat of the first bar, voice 0 first
    };
    // A tied note takes over the vibrato last heard on its own string, as long as its fret is the
    // same and no rest in its voice came between. A tie at another fret is struck again and starts
    // afresh: it inherits nothing, but a vibrato written on it is handed on, which gives {1, 1,
    // 1}. In the last case the third flag belongs to the rest in voice 1, listed after the two
    // beats of voice 0.
    const Case cases[] = {
        {"a vibrato note tied over two further notes", [] {
             return TrackBuilder()
                 .bar()
                 .beat(played(4, {vibrato(tab(1, 5))}))
                 .beats(2, played(4, {tied(tab(1, 5))}))
                 .beat(played(4, {tab(1, 5)}))
                 .build();
         }, {1, 1, 1, 0}},
        {"a rest in the voice stops it", [] {
             return TrackBuilder()
                 .bar()
                 .beat(played(4, {vibrato(tab(1, 5))}))
                 .beat(rested(4))
                 .beat(played(4, {tied(tab(1, 5))}))
                 .build();
         }, {1, 0, 0}},
        {"a tie on another string inherits nothing", [] {
             return TrackBuilder().bar().beat(played(4, {vibrato(tab(1, 5))})).beat(played(4, {tied(tab(2, 5))})).build();
         }, {1, 0}},
        {"a beat vibrato is carried in the high byte", [] {
             TrackBuilder b;
             b.bar().beat(played(4, {tab(1, 5)}));
             b.lastBeat().vibrato = true;
             b.beat(played(4, {tied(tab(1, 5))}));
             return b.build();
         }, {0x100, 0x100}},
        {"a tie at another fret is struck again and carries nothing", [] {
             return TrackBuilder().bar().beat(played(4, {vibrato(tab(1, 5))})).beat(played(4, {tied(tab(1, 3))})).build();
         }, {1, 0}},
        {"a tie struck again vibrates where it writes a vibrato itself", [] {
             return TrackBuilder()
                 .bar()
                 .beat(played(4, {vibrato(tab(1, 5))}))
                 .beat(played(4, {vibrato(tied(tab(1, 3)))}))
                 .beat(played(4, {tied(tab(1, 3))}))
                 .build();
         }, {1, 1, 1}},
        {"a beat vibrato stops before a struck tie too", [] {
             TrackBuilder b;
             b.bar().beat(played(4, {tab(1, 5)}));
             b.lastBeat().vibrato = true;
             b.beat(played(4, {tied(tab(1, 7))}));
             return b.build();
         }, {0x100, 0}},
        {"a rest in the other voice does not stop it", [] {
             TrackBuilder b;
             b.bar().beat(played(2, {vibrato(tab(1, 5))})).beat(played(2, {tied(tab(1, 5))}));
             b.voice(1).beat(rested(1));
             return b.build();
         }, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        const Track track = c.make();
        // struckTies has to run first, as its result tells the continuation which ties are struck
        // again and so end what is carried.
        const VibratoFlags flags = vibratoContinuation(track, struckTies(track));
        // The flags are looked up by the address of each beat, so the track must not be copied or
        // changed between building them and reading them.
        const auto& beats = track.measures[0].beats;
        ASSERT_EQ(beats.size(), c.flags.size()) << c.name;
        for (std::size_t i = 0; i < beats.size(); ++i)
            EXPECT_EQ(flags.at(&beats[i]), c.flags[i]) << c.name << ", beat " << i;
    }
}

TEST(EffectLines, VibratoCrossesBarLines)
{
    const Track track =
        TrackBuilder().bar().beat(played(1, {vibrato(tab(3, 2))})).bar().beat(played(1, {tied(tab(3, 2))})).build();
    // What a string carries outlives the bar it began in: the second bar has no vibrato of its
    // own, yet gets the flag.
    EXPECT_EQ(vibratoContinuation(track, struckTies(track)).at(&track.measures[1].beats[0]), noteVibratoFlag);
}

// A one-bar edit redoes its bar and the bars its ties reach; the result must be what a build from scratch gives.
TEST(EffectLines, AReplacedBarLeavesTheFlagsOfAFreshBuild)
{
    struct Case {
        const char* name;
        int bar;
        std::function<void(Measure&)> edit;
        int laterBars; // bars after the edited one whose flags changed
    };
    // Bars 0 to 3 tie one note on string 3; bars 4 and 5 play string 2 only, so what string 3
    // carries lasts through them to the end. Removing the vibrato in bar 0 thus counts bars 1 to
    // 5, breaking the chain in bar 2 counts 3 to 5, and a beat vibrato in bar 3 counts 4 and 5. A
    // vibrato added where one is carried already changes nothing further on and gives 0. In the
    // edits, note type 1 is untied and 2 is tied.
    const Case cases[] = {
        {"the vibrato at the start of a tie chain removed", 0,
         [](Measure& m) { m.beats[0].notes[0].vibrato = false; }, 5},
        {"a vibrato added inside the chain", 2, [](Measure& m) { m.beats[0].notes[0].vibrato = true; }, 0},
        {"the chain broken by an untied note", 2, [](Measure& m) { m.beats[0].notes[0].type = 1; }, 3},
        {"a rest in place of a tied note", 1, [](Measure& m) { m.beats[0] = rested(1); }, 4},
        {"a beat vibrato carried on past other strings", 3, [](Measure& m) { m.beats[0].vibrato = true; }, 2},
        {"a fret changed after the chain", 4, [](Measure& m) { m.beats[0].notes[0].fret = 7; }, 0},
        {"the note after the chain tied into it", 4, [](Measure& m) {
             m.beats[0].notes[0].type = 2;
             m.beats[0].notes[0].string = 3;
             m.beats[0].notes[0].fret = 5;
         }, 0},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the edit ends up in the track.
        Track track = TrackBuilder()
                          .bar().beat(played(1, {vibrato(tab(3, 5))}))
                          .bar().beat(played(1, {tied(tab(3, 5))}))
                          .bar().beat(played(1, {tied(tab(3, 5))}))
                          .bar().beat(played(1, {tied(tab(3, 5))}))
                          .bar().beat(played(1, {tab(2, 1)}))
                          .bar().beat(played(1, {tab(2, 3)}))
                          .build();
        // What is carried at the bars is kept beside the flags, for ties and vibrato separately,
        // so that redoing one bar need not begin at the start of the track.
        std::vector<TieChain> tieCarries;
        StruckTies struck = struckTies(track, &tieCarries);
        std::vector<VibratoCarry> carries;
        VibratoFlags flags = vibratoContinuation(track, struck, &carries);
        // A copy, so that the edit leaves the track's own bar as it was until both replace calls
        // have run.
        Measure replacement = track.measures[static_cast<std::size_t>(c.bar)];
        c.edit(replacement);
        // The edit path's order: the bar is redone while the track still holds the old record, then moved in.
        replaceTieBar(track, c.bar, replacement, struck, tieCarries);
        // Needs the struck ties already brought up to date by the call above, because a changed
        // fret or a broken tie decides where the vibrato stops.
        EXPECT_EQ(replaceVibratoBar(track, c.bar, replacement, flags, carries, struck), c.laterBars) << c.name;
        // Moved and not copied: the flags are keyed by the addresses of the replacement's beats,
        // and these must become the track's beats for the comparison with a fresh build to hold.
        track.measures[static_cast<std::size_t>(c.bar)] = std::move(replacement);
        std::vector<VibratoCarry> freshCarries;
        EXPECT_EQ(flags, vibratoContinuation(track, struckTies(track), &freshCarries)) << c.name;
        // The carries must match too, since the next edit would start from them even if the flags
        // were right.
        EXPECT_EQ(carries, freshCarries) << c.name;
    }
    Track track = TrackBuilder().bar().beat(played(1, {tab(1, 0)})).build();
    std::vector<VibratoCarry> none;
    VibratoFlags flags;
    // The empty carries don't fit a track of one bar, and -1 reports that instead of a number of
    // bars.
    EXPECT_EQ(replaceVibratoBar(track, 0, track.measures[0], flags, none, {}), -1) << "carries of another track";
}

}
}

#include "gui_test_main.h"
#include "view/music_outline.h"

namespace tesk::engraving {
namespace {

// The width of the drawn outline and not the font's advance, so it can be compared with the bounds
// of finished paths.
double glyphWidth(char16_t code, double size)
{
    return musicOutline(testing::musicFamily(), QString(QChar(code)), size).boundingRect().width();
}

TEST(EffectLineShapes, WavyLineRepeatsItsGlyphAtNineTenthsAndDrawsAtLeastOne)
{
    const QString family = testing::musicFamily();
    for (const bool wide : {false, true}) {
        const double w = glyphWidth(u'Z', wide ? 40 : 24);
        // A font that didn't load would give a width of 0 and make the comparisons below
        // meaningless.
        ASSERT_GT(w, 0);
        const QRectF one = wavyLinePath(family, wide, 10, 10 + w / 2, 50).boundingRect();
        EXPECT_NEAR(one.left(), 10, 1e-6) << "a short span still shows one glyph";
        EXPECT_NEAR(one.width(), w, 1e-6);
        EXPECT_NEAR(one.center().y(), 50, 1e-6);
        // The first glyph takes w and each further one adds 0.9 w, as neighbours overlap by a
        // tenth. A span of 3.7 w is therefore filled by exactly four.
        const QRectF four = wavyLinePath(family, wide, 10, 10 + w + 3 * 0.9 * w, 50).boundingRect();
        EXPECT_NEAR(four.width(), w + 3 * 0.9 * w, 1e-6) << "copies at 0.9 of a glyph";
    }
}

TEST(EffectLineShapes, TrillStartsAtItsSignAndStaysInsideItsClip)
{
    const TrillShape trill = trillShape(testing::musicFamily(), 20, 40, 120);
    // The clip runs from x0 to x1, so 20 to 120, and starts 2 above y = 40.
    EXPECT_EQ(trill.clip, QRectF(20, 38, 100, 15));
    const QRectF drawn = musicTextsBounds(trill.glyphs);
    EXPECT_NEAR(drawn.left(), 20, 1e-6);
    EXPECT_NEAR(drawn.top(), 40, 2.5) << "the sign's top at y, the wave 2 below";
    EXPECT_GT(drawn.right(), 100) << "the wave reaches toward x1";
    // Here x1 lies left of x0. The clip keeps a width of 1 and doesn't turn negative.
    EXPECT_EQ(trillShape(testing::musicFamily(), 20, 40, 10).clip.width(), 1);
}

// "(tr)": where a system takes a trill on, its sign stands where it stands at the trill's start, in parentheses as
// tall as it and a little more, and the wave follows the closing one; nothing is clipped away.
TEST(EffectLineShapes, AResumedTrillStandsInParenthesesAroundItsSign)
{
    const TrillShape trill = trillShape(testing::musicFamily(), 20, 40, 120, TrillStart::Resumed);
    // The order is sign, opening parenthesis, closing parenthesis and then the waves, so four
    // glyphs mean that at least one wave is there.
    ASSERT_GE(trill.glyphs.size(), 4u);
    const QRectF sign = trill.glyphs[0].bounds();
    const QRectF open = trill.glyphs[1].bounds();
    const QRectF close = trill.glyphs[2].bounds();
    // The sign keeps its place at x0 and the opening parenthesis goes to its left, so the clip has
    // to begin before x0 as well.
    EXPECT_NEAR(sign.left(), 20, 1e-6);
    EXPECT_LT(open.right(), sign.left());
    EXPECT_GT(close.left(), sign.right());
    for (const QRectF& paren : {open, close}) {
        EXPECT_LT(paren.top(), sign.top());
        EXPECT_GT(paren.bottom(), sign.bottom());
        EXPECT_TRUE(trill.clip.contains(paren));
    }
    EXPECT_GT(trill.glyphs[3].bounds().left(), close.right()) << "the wave follows the closing parenthesis";
    EXPECT_TRUE(trill.clip.contains(sign));
}

// After "(tr)" the wave goes on only where a whole one fits before x1; a scrap of one would read as a hook on the
// closing parenthesis. "(tr)" alone stays whole inside its clip.
TEST(EffectLineShapes, AResumedTrillShowsItsWaveOnlyWhereAWholeOneFits)
{
    const QString family = testing::musicFamily();
    const double w = glyphWidth(u'Z', 24);
    // Taken from a trill with ample room; where the closing parenthesis stands doesn't depend on
    // how far the trill runs.
    const QRectF close = trillShape(family, 20, 40, 120, TrillStart::Resumed).glyphs[2].bounds();
    // The wave would start half a unit after the closing parenthesis.
    const double waveStart = close.right() + 0.5;
    // The first two rooms lie 0.1 to either side of one wave's width. With -3 the end falls 2.5
    // left of the closing parenthesis' right edge, and the three glyphs must still be whole.
    for (const auto& [room, wave] : {std::pair{w + 0.1, true}, std::pair{w - 0.1, false}, std::pair{-3.0, false}}) {
        SCOPED_TRACE(room);
        const TrillShape trill = trillShape(family, 20, 40, waveStart + room, TrillStart::Resumed);
        ASSERT_GE(trill.glyphs.size(), 3u);
        EXPECT_EQ(trill.glyphs.size() > 3, wave);
        // Only the first three glyphs are held to the clip; a wave after them may run past its
        // end.
        EXPECT_TRUE(trill.clip.contains(musicTextsBounds({trill.glyphs.begin(), trill.glyphs.begin() + 3})))
            << "\"(tr)\" whole";
    }
}

// A trill lifted clear of marks under it: where its sign or a wave meets one, or comes nearer to it than `gap`, it
// goes up until the lowest glyph over that mark ends `gap` above the mark's top; marks farther beside it, or below
// with room to spare, leave it where it is; a mark it meets once lifted lifts it again.
TEST(EffectLineShapes, ATrillClearsTheMarksUnderIt)
{
    const QString family = testing::musicFamily();
    const double gap = 1.5;
    // The marks are placed relative to the glyphs of this trill, so the expected lifts hold
    // whatever the font's glyph sizes are.
    const TrillShape at50 = trillShape(family, 20, 50, 120);
    const QRectF sign = at50.glyphs.front().bounds();
    const QRectF wave = at50.glyphs[3].bounds();
    struct Case {
        const char* name;
        std::vector<QRectF> marks;
        double lift; // how far the trill at y = 50 goes up
    };
    // A label 2 away stays outside the gap of 1.5, but the hook's right edge at 19.35 is only 0.65
    // from the sign at 20 and lifts it over the hook's top. A label 2 into the sign lifts it by 2
    // + 1.5 = 3.5, to y = 46.5. In the last case that would leave the sign on the second label,
    // whose top is 8.5 higher than the first one's, so the whole lift is 2 + 1.5 + 7 + 1.5 = 12,
    // to y = 38.
    const Case cases[] = {
        {"nothing under it", {}, 0},
        {"a label under the sign, well clear", {QRectF(18, sign.bottom() + 2, 20, 7)}, 0},
        {"a label 2 left of the sign", {QRectF(0, sign.top(), 18, 7)}, 0},
        {"a hook 1 left of the sign, down to its foot", {QRectF(18.65, sign.top(), 0.7, sign.height())},
         sign.height() + gap},
        {"a label under the sign, 2 into it", {QRectF(18, sign.bottom() - 2, 20, 7)}, 2 + gap},
        {"a line under the waves, 1 into them", {QRectF(wave.left(), wave.bottom() - 1, 30, 0.7)}, 1 + gap},
        {"a label met once lifted over the first",
         {QRectF(18, sign.bottom() - 2, 20, 7), QRectF(18, sign.bottom() - 2 - gap - 7, 10, 6)},
         2 + gap + 7 + gap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(trillClearAbove(family, 20, 50, 120, TrillStart::Sign, c.marks, gap), 50 - c.lift, 1e-9);
    }
}

TEST(EffectLineShapes, OttavaLinesHookTowardTheStaff)
{
    struct Case {
        int kind;
        int glyph;
        // The line is at y = 50 and y grows downward, so 55 is a hook pointing down and 45 one
        // pointing up.
        double hookEnd;
    };
    // Kinds 1 and 2 hook downward, 3 and 4 upward. The unlisted kind 9 comes out like 4.
    for (const Case c : {Case{1, 'u', 55}, Case{2, 'w', 55}, Case{3, 'v', 45}, Case{4, 'x', 45}, Case{9, 'x', 45}}) {
        EXPECT_EQ(ottavaGlyph(c.kind), c.glyph);
        const OctaveLineShape line = octaveLineShape(testing::musicFamily(), c.kind, 100, 300, 50);
        const QRectF box = line.glyph.outline().boundingRect();
        // The glyph starts 3 left of the run's first column, and the dash begins 4 after the
        // glyph's right edge.
        EXPECT_NEAR(box.left(), 97, 1e-6) << c.kind;
        EXPECT_NEAR(box.center().y(), 50, 1e-6) << c.kind;
        EXPECT_NEAR(line.dash.x1(), box.right() + 4, 1e-6) << c.kind;
        EXPECT_EQ(line.dash.x2(), 300) << c.kind;
        EXPECT_EQ(line.hook.y2(), c.hookEnd) << c.kind;
    }
    // Start and end are the same column, so there is no length to draw from the run itself and the
    // least length applies.
    const OctaveLineShape short_ = octaveLineShape(testing::musicFamily(), 1, 100, 100, 50);
    EXPECT_NEAR(short_.dash.length(), 7, 1e-6) << "a one-beat run still has a 7-unit dash";
}

TEST(EffectLineShapes, PalmMuteAndLetRingLabels)
{
    // The text starts 3 left of the first column and 10 above the 200 it was given as the upper
    // edge.
    const RunLabelShape single = palmMuteShape(100, 100, 1, false, true, 200, 300, 20);
    EXPECT_EQ(single.textOrigin, QPointF(97, 190));
    EXPECT_FALSE(single.dash) << "one column shows the text alone";
    EXPECT_FALSE(single.hook);

    const RunLabelShape run = palmMuteShape(100, 180, 4, true, true, 200, 300, 20);
    // Over a vibrato the text goes 40 above the edge in place of 10: 200 - 40 = 160. The dash lies
    // 3 higher, at 157, runs to 4 past the last column at 180 and ends in a hook 4 tall.
    EXPECT_EQ(run.textOrigin, QPointF(97, 160)) << "higher over a vibrato";
    ASSERT_TRUE(run.dash);
    EXPECT_EQ(*run.dash, QLineF(121, 157, 184, 157));
    EXPECT_EQ(*run.hook, QLineF(184, 157, 184, 153));
    // With the fifth argument false the label is placed from the lower edge instead, at 300 - 8 =
    // 292.
    EXPECT_EQ(palmMuteShape(100, 180, 4, false, false, 200, 300, 20).textOrigin, QPointF(97, 292));

    const RunLabelShape ring = letRingShape(100, 110, 80, 30);
    EXPECT_FALSE(ring.dash);
    ASSERT_TRUE(ring.hook) << "a let-ring run always ends with its hook";
    // The label is 30 wide from 100, so a run ending at 110 would close inside it. The hook moves
    // to 100 + 30 + 2 = 132 and no dash is drawn.
    EXPECT_EQ(*ring.hook, QLineF(132, 77, 132, 73)) << "a run shorter than its label closes after it";
    EXPECT_EQ(*letRingShape(100, 200, 80, 30).hook, QLineF(200, 77, 200, 73));
    // A run to 200 passes the label, so the dash fills the space from 135 to the last column, and
    // the hook stands exactly there.
    EXPECT_EQ(*letRingShape(100, 200, 80, 30).dash, QLineF(135, 77, 200, 77));
}

}
}
