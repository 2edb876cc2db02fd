// Room a measure needs above and below its staves, the vibrato signature and the extents cache.
#include "gui_test_main.h"
#include "view_score_builder.h"

#include "view/effect_lines.h"
#include "view/glyph_shapes.h"
#include "view/measure_room.h"
#include "view/stems.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesk::engraving {
namespace {

using testing::played;
using testing::rested;
using testing::tab;
using testing::tied;
using testing::TrackBuilder;

// Heights in these tests run downward from the staff's top line at 0, so 4 * s is its bottom line
// and room above the staff is negative.
constexpr double s = layoutStaffSpace;

// Gives each test a fresh settings object in which only the music font is filled in. A test
// changes its own copy, so no option leaks from one case into the next.
MeasureRoomSettings settings()
{
    MeasureRoomSettings result;
    result.musicFont = testing::musicFamily();
    return result;
}

// A box with a column for every beat start.
MeasureBox boxFor(const Measure& bar)
{
    // x is raised before it is stored, so the first beat stands at 40, the second at 60 and so on.
    // The column must exist under the beat's own start, the key by which positions are stored.
    MeasureBox box;
    double x = 20;
    for (const Beat& beat : bar.beats)
        box.positions.emplace(beat.start, x += 20);
    return box;
}

// The keys of flags are addresses of beats inside track, so the two belong together. In a copy the
// track would have new beats while the flags still named those of the source, and its vibrato
// would no longer be found.
struct Built {
    Track track;
    VibratoFlags flags;
};

// Measures the first bar only, as a bar that does not end its row, with no struck ties and no
// trill carried over from another bar. Tests that need any of these call measureExtents
// themselves.
MeasureExtents roomOf(const Built& built, const MeasureRoomSettings& with)
{
    const Measure& bar = built.track.measures[0];
    return measureExtents(built.track, bar, boxFor(bar), false, built.flags, {}, with);
}

Built oneBeat(Beat beat, std::uint16_t vibrato = 0)
{
    Built built{TrackBuilder().bar().beat(std::move(beat)).build(), {}};
    // The flag can be set only now: its key is the address of the beat stored in the built track,
    // not of the parameter, which has been moved from.
    built.flags[&built.track.measures[0].beats[0]] = vibrato;
    return built;
}

// Takes the beat by value and returns the changed one, so a shared beat such as `low` can be the
// start of several cases without one case altering another.
Beat with(Beat beat, const std::function<void(Beat&)>& change)
{
    change(beat);
    return beat;
}

// Each case reads a single field of the extents. The expected sums are left written out in their
// parts, so a failure can be traced to the part that changed: 18 where the stack starts, 39 for a
// bend of 4, 12 for the vibrato line over it, together 69.
TEST(MeasureRoom, EffectRowAndLabelHeights)
{
    const Beat low = played(4, {tab(4, 2)});
    struct Case {
        const char* name;
        Built built;
        std::function<double(const MeasureExtents&)> field;
        double expected;
        bool showTab = true;
    };
    // The second number of a point is the height of the bend. A bend of 4 takes 15 + 6 * 4 = 39
    // over the start of the stack.
    const auto bend4 = [](Beat& b) { b.notes[0].bend = {BendPoint{0, 0}, BendPoint{30, 4}}; };
    const Case cases[] = {
        {"two finger numbers on one note and one on another",
         oneBeat(with(played(4, {tab(1, 0), tab(2, 1)}), [](Beat& b) {
             // A right-hand finger of 0 is a finger like the others and takes its place, which is
             // why this note counts as having two numbers.
             b.notes[0].leftHandFinger = 1;
             b.notes[0].rightHandFinger = 0;
             b.notes[1].leftHandFinger = 4;
         })),
         [](const MeasureExtents& e) { return e.fingering; }, 40},
        {"a bend of 4 over a shown tablature", oneBeat(with(low, bend4)),
         [](const MeasureExtents& e) { return e.effectRowHeight; }, 18 + 39},
        {"a bend of 4 with note vibrato", oneBeat(with(low, bend4), noteVibratoFlag),
         [](const MeasureExtents& e) { return e.effectRowHeight; }, 18 + 39 + 12},
        {"vibrato over a bend of 4", oneBeat(with(low, bend4), noteVibratoFlag),
         [](const MeasureExtents& e) { return e.vibratoOverBend; }, 24 + 19},
        {"two bent notes without tablature stack", oneBeat(with(played(4, {tab(1, 1), tab(2, 1)}), [](Beat& b) {
             // The two bends differ, 4 and 2, yet the room expected is 18 + 2 * 39 = 96: the lower
             // bend is given the height of the higher one, not the 15 + 12 = 27 it would take by
             // itself.
             b.notes[0].bend = {BendPoint{0, 4}};
             b.notes[1].bend = {BendPoint{0, 2}};
         })),
         [](const MeasureExtents& e) { return e.effectRowHeight; }, 18 + 2 * 39, false},
        {"note and beat vibrato rows", oneBeat(low, noteVibratoFlag | beatVibratoFlag),
         [](const MeasureExtents& e) { return e.vibratoRow; }, 26},
        {"two tapped harmonics", oneBeat(with(played(4, {tab(1, 0), tab(2, 0)}), [](Beat& b) {
             b.notes[0].harmonicType = 3;
             b.notes[1].harmonicType = 3;
         })),
         [](const MeasureExtents& e) { return e.tappedHarmonic; }, 28},
        {"a tremolo dip on the lowest string", oneBeat(with(played(4, {tab(6, 3)}), [](Beat& b) {
             b.tremoloBar = {BendPoint{0, 0}, BendPoint{30, -4}};
         })),
         [](const MeasureExtents& e) { return e.tremoloDip; }, 19},
        {"a tremolo dip from a higher string is shallower", oneBeat(with(played(4, {tab(5, 3)}), [](Beat& b) {
             // The same dip as on string 6, but starting one string higher, so 9.07 of the 19 is
             // already covered by the tablature and about 9.93 is left to reach under it.
             b.tremoloBar = {BendPoint{0, 0}, BendPoint{30, -4}};
         })),
         [](const MeasureExtents& e) { return e.tremoloDip; }, 19 - 9.070866584777832},
        {"two lines of beat text", oneBeat(with(low, [](Beat& b) { b.text = "a\nb"; })),
         [](const MeasureExtents& e) { return e.beatText; }, 2 * 11.225196743011475},
        {"a chord name needs nothing without diagrams", oneBeat(with(low, [](Beat& b) { b.chordName = "Am"; })),
         [](const MeasureExtents& e) { return e.chord; }, 0},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, since one of them hides the tablature and the next must
        // see it again.
        MeasureRoomSettings shown = settings();
        shown.showTab = c.showTab;
        EXPECT_NEAR(c.field(roomOf(c.built, shown)), c.expected, 1e-9) << c.name;
    }
}

// A trill is one line at one height over the tie that holds its note into the next bar: each of the two bars takes
// the room of the line over the higher of them, and its own labels over that.
TEST(MeasureRoom, BothBarsOfATrillsLineTakeTheRoomOfItsHighestPart)
{
    const std::vector<BendPoint> bend4{BendPoint{0, 0}, BendPoint{30, 4}};
    const std::vector<BendPoint> bend8{BendPoint{0, 0}, BendPoint{30, 8}};
    struct Case {
        const char* name;
        std::vector<BendPoint> trilledBend;
        std::vector<BendPoint> tieBend;
        int tiePickStroke;
        double sign;  // the room of the bar with the sign
        double tie;   // of the bar the tie holds it on in
    };
    // A bend of 4 needs 15 + 24 over the 18 of the stack's start, one of 8 15 + 48; the trill 20, a stroke 12.
    const Case cases[] = {
        {"the trilled note bent", bend4, {}, 0, 18 + 39 + 20, 18 + 39 + 20},
        {"the tie bent higher", bend4, bend8, 0, 18 + 63 + 20, 18 + 63 + 20},
        {"a stroke over the tie's trill", bend4, {}, 1, 18 + 39 + 20, 18 + 39 + 20 + 12},
    };
    for (const Case& c : cases) {
        // The trill sits on the first bar's note only. The tie in the second bar carries no trill
        // fret of its own, so any trill room found there has come over the tie.
        Note trilled = tab(1, 5);
        trilled.trillFret = 7;
        trilled.bend = c.trilledBend;
        Note tie = tied(tab(1, 5));
        tie.bend = c.tieBend;
        Beat held = played(1, {tie});
        held.pickStroke = c.tiePickStroke;
        TrackBuilder builder;
        builder.bar().beat(played(1, {trilled}));
        // Only the index is set through last(); the builder stays on this second bar, so the held
        // beat added next goes into it.
        builder.bar().last().headerIndex = 1;
        builder.beat(held);
        const Track track = builder.build();
        TieTrills trills;
        // struckTies fills trills as it walks the track, so it must run before any room is
        // measured. Exactly one carried trill is required first: without it the two bars would be
        // measured independently and the heights below would mean nothing.
        const StruckTies struck = struckTies(track, nullptr, &trills);
        ASSERT_EQ(trills.carried.size(), 1u) << c.name;
        // Both calls get the ties and trills of the whole track, which is how one bar learns of a
        // higher bend in the other. With the tie bent by 8 both bars come to 18 + 63 + 20 = 101,
        // though the first bar's own bend would need only 77.
        const auto room = [&](int bar) {
            const Measure& measure = track.measures[static_cast<std::size_t>(bar)];
            return measureExtents(track, measure, boxFor(measure), false, {}, struck, settings(), &trills)
                .effectRowHeight;
        };
        EXPECT_NEAR(room(0), c.sign, 1e-9) << c.name;
        // The stroke belongs to the tie's beat, so it raises the second bar alone: 77 + 12 = 89,
        // while the first stays at 77.
        EXPECT_NEAR(room(1), c.tie, 1e-9) << c.name;
    }
}

// A trill stands over the marks set right over its staff that are no part of its beat's stack: "P.M." with its
// baseline 10 over the tablature (40 where a vibrato sounds, over the vibrato line), its letters 7 high; without the
// notation "let ring" there too; without the tablature an 8va line on the height the labels start from, reaching
// 4.3 over it. Where it would meet one, its label stands 1.5 clear over it plus the reach of its sign under its
// label, and the room takes 2 more under the label over the tablature (18 from where labels start over the staff)
// and the trill's 20 over it.
TEST(MeasureRoom, ATrillTakesRoomToStandOverTheMarksUnderIt)
{
    // Read from the font's own glyph rather than written as a number, so the expected heights
    // follow the sign's real outline.
    const double below = trillShape(testing::musicFamily(), 0, -9, 0).glyphs.front().bounds().bottom();
    const auto trilled = [](Note note) {
        note.trillFret = note.fret + 2;
        return note;
    };
    const auto palmMuted = [](Note note) {
        note.palmMute = true;
        return note;
    };
    struct Case {
        const char* name;
        Built built;
        double expected;
        bool showNotation = true;
        bool showTab = true;
    };
    // One note serves two cases that differ only in whether the notation is shown. With it shown,
    // "let ring" is not over the tablature and the trill stays at 18 + 20 = 38.
    Note ringing = trilled(tab(1, 5));
    ringing.letRing = true;
    // A trill with nothing under it ends at 38. Over "P.M." the letters end at 10 + 7 = 17, and
    // the sum is 40.5 plus the sign's reach under its label. The palm mute without a trill is the
    // control: its letters add nothing to the 18.
    const Case cases[] = {
        {"a trilled note", oneBeat(played(1, {trilled(tab(1, 5))})), 18 + 20},
        {"a palm-muted note, no trill", oneBeat(played(1, {palmMuted(tab(1, 5))})), 18},
        {"a trilled palm-muted note", oneBeat(played(1, {palmMuted(trilled(tab(1, 5)))})), 17 + 1.5 + below + 2 + 20},
        // With the note vibrato the label starts 12 higher, under the "P.M." now 40 over: clear of it.
        {"a trilled palm-muted note with a vibrato", oneBeat(played(1, {palmMuted(trilled(tab(1, 5)))}), noteVibratoFlag),
         18 + 12 + 20},
        {"a trilled note let ring without the notation", oneBeat(played(1, {ringing})), 17 + 1.5 + below + 2 + 20,
         false},
        {"a trilled note let ring with the notation", oneBeat(played(1, {ringing})), 18 + 20},
        {"a trilled note under an 8va without the tablature",
         oneBeat(with(played(1, {trilled(tab(3, 2))}), [](Beat& b) { b.octave = 1; })), 18 + 4.3 + 1.5 + below + 20,
         true, false},
    };
    for (const Case& c : cases) {
        MeasureRoomSettings shown = settings();
        shown.showNotation = c.showNotation;
        shown.showTab = c.showTab;
        EXPECT_NEAR(roomOf(c.built, shown).effectRowHeight, c.expected, 1e-9) << c.name;
    }
}

TEST(MeasureRoom, ChordNamesAndDiagrams)
{
    const Built named = oneBeat(with(played(4, {tab(1, 0)}), [](Beat& b) {
        b.chordName = "Am";
        b.chord = Json{{"newFormat", true}, {"strings", Json::array({0, 1, 2, 2, 0, -1})}};
    }));
    // With the diagrams below, the name still takes 14 over the staff. With neither diagram
    // setting on, the same name takes nothing, as the table of effect rows above checks.
    MeasureRoomSettings below = settings();
    below.diagramsAreBelow = true;
    EXPECT_NEAR(roomOf(named, below).chord, 14, 1e-9) << "the name alone";
    MeasureRoomSettings inScore = settings();
    inScore.diagramsInScore = true;
    EXPECT_NEAR(roomOf(named, inScore).chord, 13.039370078740156 + 4.535433070866142 + 28.346456692913385 + 16, 1e-9)
        << "a diagram in the score";
    // Only the first part of the sum follows the font: 20 points are 26.67 pixels at 96 to the
    // inch, times a line height of 1.15 is 30.67. The other three parts stay, so the room grows
    // from about 61.92 to 79.55.
    inScore.scoreTextPointSize = 20;
    EXPECT_NEAR(roomOf(named, inScore).chord, 20 * 96.0 / 72 * 1.15 + 4.535433070866142 + 28.346456692913385 + 16,
                1e-9)
        << "a larger score-text font";
}

TEST(MeasureRoom, FlagsOfTheMeasure)
{
    struct Case {
        const char* name;
        std::function<void(Beat&)> change;
        std::function<bool(const MeasureExtents&)> flag;
    };
    // The octave cases also require the opposite flag to be off. The plain beat is the control for
    // the effect row: without it the palm mute and pick stroke cases would pass even if the flag
    // were set for every beat.
    const Case cases[] = {
        {"8va", [](Beat& b) { b.octave = 1; }, [](const MeasureExtents& e) { return e.octaveUp && !e.octaveDown; }},
        {"15mb", [](Beat& b) { b.octave = 4; }, [](const MeasureExtents& e) { return e.octaveDown && !e.octaveUp; }},
        {"accent", [](Beat& b) { b.notes[0].heavyAccentuatedNote = true; }, [](const MeasureExtents& e) { return e.accent; }},
        {"let ring", [](Beat& b) { b.notes[0].letRing = true; }, [](const MeasureExtents& e) { return e.letRing; }},
        {"palm mute needs the effect row", [](Beat& b) { b.notes[0].palmMute = true; },
         [](const MeasureExtents& e) { return e.effectRow; }},
        {"a pick stroke needs the effect row", [](Beat& b) { b.pickStroke = 1; },
         [](const MeasureExtents& e) { return e.effectRow; }},
        {"a plain beat needs no effect row", [](Beat&) {}, [](const MeasureExtents& e) { return !e.effectRow; }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.flag(roomOf(oneBeat(with(played(4, {tab(1, 0)}), c.change)), settings()))) << c.name;
}

TEST(MeasureRoom, NotesStemsTiesAndRestsAroundTheStaff)
{
    const double L = baseStemLength;
    struct Case {
        const char* name;
        Built built;
        double top;
        double bottom;
    };
    // String 1, fret 1 is written on the top line and string 4, fret 2 on the bottom line, so a
    // stem's length counts in full from 0 or from 4 * s. The low open string is written seven
    // steps under the bottom line, 3.5 spaces, giving 7.5 * s: the note's place counts, not the
    // lower edge of its head. A bar that needs less than the staff still reports 0 and 4 * s.
    const Case cases[] = {
        {"an upward stem reaches above", oneBeat(with(played(4, {tab(1, 1)}), [](Beat& b) { b.beamDirection = 1; })),
         -L, 4 * s},
        {"a downward stem reaches below", oneBeat(with(played(4, {tab(4, 2)}), [](Beat& b) { b.beamDirection = 2; })),
         0, 4 * s + L},
        {"a short stem inside the staff needs nothing", oneBeat(played(4, {tab(4, 2)})), 0, 4 * s},
        {"a tuplet stem needs 14 more",
         oneBeat(with(testing::tuplet(played(8, {tab(1, 1)}), 3, 2), [](Beat& b) { b.beamDirection = 1; })),
         -L - 14, 4 * s},
        {"a tied note under a downward stem needs room above", oneBeat(played(1, {tied(tab(1, 1))})), -13.25, 4 * s},
        // G4 on the second line from the bottom, its stem and ties turned up: the grace's tie still curves below.
        {"a grace tied into its note needs room below, away from the grace's stem",
         oneBeat(with(played(1, {tied(tab(3, 0))}),
                      [](Beat& b) {
                          b.beamDirection = 2;
                          b.notes[0].grace = GraceEffect{0, 95, 32, 0, false, false};
                      })),
         0, 3 * s + 13.25},
        {"a whole note has no stem", oneBeat(played(1, {tab(1, 1)})), 0, 4 * s},
        {"a low ledger note", oneBeat(played(1, {tab(6, 0)})), 0, 7.5 * s},
        {"a tapped note", oneBeat(with(played(1, {tab(1, 1)}), [](Beat& b) { b.slapEffect = 1; })), -8 - 4, 4 * s},
    };
    for (const Case& c : cases) {
        const MeasureExtents room = roomOf(c.built, settings());
        EXPECT_NEAR(room.top, c.top, 1e-9) << c.name;
        EXPECT_NEAR(room.bottom, c.bottom, 1e-9) << c.name;
    }

    // The same string and fret needs 7.5 * s when the notation is shown; with it hidden the
    // extents must fall back to the bare staff.
    MeasureRoomSettings tabOnly = settings();
    tabOnly.showNotation = false;
    const MeasureExtents hidden = roomOf(oneBeat(played(4, {tab(6, 0)})), tabOnly);
    EXPECT_EQ(hidden.top, 0);
    EXPECT_NEAR(hidden.bottom, 4 * s, 1e-9) << "notes count only on a shown notation staff";
}

TEST(MeasureRoom, ASecondVoiceRestSitsTwoSpacesLowerUnderAPlayingFirstVoice)
{
    // The rest's own outline gives the expected bottom, and 4 * s is the least a bar reports, so
    // the rest counts only where it reaches under the staff.
    const QRectF rest = restGlyph(testing::musicFamily(), 64, s).boundingRect();
    for (const bool firstPlays : {false, true}) {
        // When the first voice does not play it still gets an empty beat, so the two runs differ
        // only in whether there is a note to make way for.
        TrackBuilder b;
        // The first voice's note stands above the staff, so two spaces clear it.
        b.bar().beat(firstPlays ? played(1, {tab(1, 12)}) : Beat{}).voice(1).beat(rested(64));
        const Built built{b.build(), {}};
        const MeasureExtents room = roomOf(built, settings());
        EXPECT_NEAR(room.bottom, std::max(4 * s, rest.bottom() + (firstPlays ? 2 * s : 0)), 1e-9) << firstPlays;
    }
}

TEST(MeasureRoom, ATieFromTheNextRowNeedsRoomOnlyAtTheRowEnd)
{
    const Track track =
        TrackBuilder().bar().beat(played(1, {tab(1, 1)})).bar().beat(played(1, {tied(tab(1, 1))})).build();
    const Measure& bar = track.measures[0];
    // The tied note is in the second bar, so measureExtents has to look past the bar it measures.
    // At a row's end the start of the tie is drawn there and needs 13.25 over the note on the top
    // line; inside a row this bar needs nothing for it.
    EXPECT_NEAR(measureExtents(track, bar, boxFor(bar), true, {}, {}, settings()).top, -13.25, 1e-9);
    EXPECT_NEAR(measureExtents(track, bar, boxFor(bar), false, {}, {}, settings()).top, 0, 1e-9);
}

TEST(MeasureRoom, VibratoSignatureHasOneBytePerBeat)
{
    const Track track = TrackBuilder().bar().beats(4, played(4, {tab(1, 0)})).build();
    const auto& beats = track.measures[0].beats;
    // The fourth beat has no entry on purpose: a beat missing from the flags must still give a
    // byte, 0, or the bytes would no longer line up with the beats.
    const VibratoFlags flags{{&beats[0], noteVibratoFlag}, {&beats[1], beatVibratoFlag},
                             {&beats[2], noteVibratoFlag | beatVibratoFlag}};
    EXPECT_EQ(vibratoSignature(track.measures[0], flags), (std::vector<std::uint8_t>{1, 2, 3, 0}));
}

// The beat text is changed behind the cache's back, so the text height tells whether an answer was
// kept or computed anew: an outdated height means kept, a current one means computed. The order of
// the steps matters, as each relies on what the one before left in the cache.
TEST(MeasureRoom, CacheReusesExtentsWhileColumnsRowEndAndVibratoStay)
{
    Track track = TrackBuilder().bar().beats(2, played(4, {tab(1, 0)})).bar().build();
    // A reference into the track, not a copy: the text edits below change this very bar, while its
    // address and those of its beats, used as keys, stay the same.
    const Measure& bar = track.measures[0];
    const MeasureBox box = boxFor(bar);
    VibratoFlags flags{{&bar.beats[0], 0}, {&bar.beats[1], 0}};
    MeasureRoomCache cache;
    const MeasureRoomSettings with = settings();
    EXPECT_EQ(cache.get(track, bar, box, false, flags, {}, 1, with).beatText, 0);

    track.measures[0].beats[0].text = "changed";  // seen only when the extents are computed anew
    EXPECT_EQ(cache.get(track, bar, box, false, flags, {}, 1, with).beatText, 0) << "same build";
    EXPECT_EQ(cache.get(track, bar, box, false, flags, {}, 2, with).beatText, 0) << "new build, same vibrato";
    EXPECT_GT(cache.get(track, bar, box, true, flags, {}, 2, with).beatText, 0) << "now ends its row";

    // The text is cleared first because the entry now holds a height over 0. Only a new
    // computation can give 0, so the check proves that moving one column by 1 is enough to renew
    // the extents.
    track.measures[0].beats[0].text.clear();
    MeasureBox moved = box;
    moved.positions.begin()->second += 1;
    EXPECT_EQ(cache.get(track, bar, moved, true, flags, {}, 2, with).beatText, 0) << "columns moved";

    track.measures[0].beats[0].text = "again";
    // The changed flag comes with a new build number, 3. Build 2 showed that a new number alone
    // renews nothing, so it is the changed vibrato that does.
    flags[&bar.beats[1]] = noteVibratoFlag;
    EXPECT_GT(cache.get(track, bar, moved, true, flags, {}, 3, with).beatText, 0) << "vibrato changed";
    // Every renewal replaced the entry of this one bar instead of adding another. The track's
    // second bar was never asked for and has none.
    EXPECT_EQ(cache.size(), 1u);
    cache.drop(&bar);
    EXPECT_EQ(cache.size(), 0u);
}

}
}
