/*
 * Runs the tuplet bracket, beam, accidental and stem commands on small scores built in code and
 * reads back the flags they write. A test sets up a desk, places the cursor or a range, runs the
 * command and compares the flags of a whole bar, so that changes to neighbouring beats show up
 * too. Edits that should make one step are also taken through undo and redo, and commands that
 * should do nothing must leave the bytes or the step count as they were.
 */
#include "editing/effects/engraving_marks.h"

#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Bar 0: a triplet of eighths (string 1), then three quarters. Bar 1: another triplet of eighths, then three
// quarters.
Json tupletScore(bool firstForced = false)
{
    // Three eighths in the time of two: each lasts 480 * 2 / 3 = 320 ticks, so the triplet fills
    // 960 and the three quarters bring the bar to 3840.
    const Json triplet = duration(8, false, 3, 2);
    ScoreBuilder builder;
    for (int bar = 0; bar < 2; ++bar)
        builder.bar().beats(3, beat(triplet, {note(1, 3)})).beats(3, beat(duration(4), {note(2, 1)}));
    // Forces only the first beat of the first triplet, to give a bracket that is partly forced.
    if (firstForced)
        builder.song()["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["display"]["forceBracket"] = true;
    return builder.document();
}

// Reads six beats, the three of the triplet and the three quarters, so it fits only bars of
// tupletScore.
std::vector<bool> forced(const EffectDesk& desk, int bar)
{
    std::vector<bool> flags;
    for (int b = 0; b < 6; ++b)
        flags.push_back(desk.beatAt(bar, b)["display"]["forceBracket"].get<bool>());
    return flags;
}

using Flags = std::vector<bool>;

TEST(TupletBrackets, TheHitBracketIsForcedWholeThenReleased)
{
    EffectDesk desk(tupletScore());
    // The cursor is on the middle beat, so the command has to reach both backwards and forwards to
    // cover the triplet.
    desk.cursorTo(0, 1, 1);
    const std::string before = desk.bytes();
    tesk::editing::forceTupletBracketCommand(desk.host);
    EXPECT_EQ(forced(desk, 0), (Flags{true, true, true, false, false, false}));
    // This has to come before the second command, as it demands exactly one step in the history.
    // It ends with a redo, so the bracket is forced again when the next call releases it.
    desk.expectOneUndoStep(before, "force");
    tesk::editing::forceTupletBracketCommand(desk.host);
    EXPECT_EQ(forced(desk, 0), (Flags{false, false, false, false, false, false}));

    // A mixed group counts as not yet forced: true, false, false becomes all true instead of being
    // cleared.
    EffectDesk partly(tupletScore(true));
    partly.cursorTo(0, 2, 1);
    tesk::editing::forceTupletBracketCommand(partly.host);
    EXPECT_EQ(forced(partly, 0), (Flags{true, true, true, false, false, false})) << "one forced: all are forced";
}

TEST(TupletBrackets, OnlyTheCursorBarAndOnlyTuplets)
{
    EffectDesk desk(tupletScore());
    desk.cursorTo(0, 0, 1);
    // The range reaches through bar 1, while the cursor stays in bar 0 and decides which bar is
    // changed.
    desk.select(0, 0, 1, 3840);
    tesk::editing::forceTupletBracketCommand(desk.host);
    EXPECT_EQ(forced(desk, 0), (Flags{true, true, true, false, false, false}));
    EXPECT_EQ(forced(desk, 1), (Flags{false, false, false, false, false, false})) << "another bar of the range";

    EffectDesk plain(tupletScore());
    // Beat 4 is one of the plain quarters, so there is no bracket to force and no undo step.
    plain.cursorTo(0, 4, 1);
    const std::string before = plain.bytes();
    tesk::editing::forceTupletBracketCommand(plain.host);
    EXPECT_EQ(plain.bytes(), before);
    EXPECT_EQ(plain.steps(), 0U);
}

// One bar of 4/4 from duration values, each a note on string 1; a negative value is a rest of that duration.
Json beamScore(const std::vector<int>& values)
{
    ScoreBuilder builder;
    builder.bar();
    for (const int value : values)
        builder.beat(value < 0 ? rest(duration(-value)) : beat(duration(value), {note(1, 3)}));
    return builder.document();
}

struct BeamView {
    bool breakBeam;
    bool forceBeam;
    int breakSecondary;
};

std::vector<BeamView> beamView(const EffectDesk& desk, int count)
{
    std::vector<BeamView> view;
    for (int b = 0; b < count; ++b) {
        const Json& display = desk.beatAt(0, b)["display"];
        view.push_back({display["breakBeam"].get<bool>(), display["forceBeam"].get<bool>(),
                        display["breakSecondary"].get<int>()});
    }
    return view;
}

// Writes three characters and a space for each beat, so a broken beam with no secondary break
// reads "B-0 ". The trailing space belongs to the expected strings.
std::string describe(const std::vector<BeamView>& view)
{
    std::string text;
    for (const BeamView& b : view)
        text += std::string(b.breakBeam ? "B" : "-") + (b.forceBeam ? "F" : "-") + std::to_string(b.breakSecondary) + " ";
    return text;
}

TEST(Beams, PairsOfShortNotesChangeTheLaterBeat)
{
    // A pair's link is kept on its later beat, so the first beat of a run stays "--0". The last
    // offset is inclusive: 1440 is the start of the fourth eighth (3 * 480). In the case with
    // quarters the beats start at 0, 480, 1440, 1920, 2400 and 3360, and only the eighths at 1440
    // and 1920 are neighbours, which marks beat 3. Two calls bring sixteenths back to 0 but
    // thirty-seconds to 2, as these share one more secondary beam.
    struct Case {
        const char* name;
        std::vector<int> values;
        std::int64_t lastOffset;       // the range runs from the bar start to this offset
        std::vector<const char*> ids;  // run in order
        const char* expected;          // per beat: B break, F force, secondary break count
    } const cases[] = {
        {"break over four eighths", {8, 8, 8, 8, 2}, 1440, {"Note_BreakLink"}, "--0 B-0 B-0 B-0 --0 "},
        {"force over four eighths", {8, 8, 8, 8, 2}, 1440, {"Note_ForceLink"}, "--0 -F0 -F0 -F0 --0 "},
        {"auto after break", {8, 8, 8, 8, 2}, 1440, {"Note_BreakLink", "Note_AutoLink"}, "--0 --0 --0 --0 --0 "},
        {"a quarter between eighths is skipped", {8, 4, 8, 8, 4, 8}, 2400, {"Note_BreakLink"}, "--0 --0 --0 B-0 --0 --0 "},
        {"a rest separates its neighbours", {8, -8, 8, 8, 2}, 1440, {"Note_BreakLink"}, "--0 --0 --0 B-0 --0 "},
        {"secondary break on two sixteenths", {16, 16, 8, 4, 2}, 240, {"Note_BreakSecondaryBeam"},
         "--0 --1 --0 --0 --0 "},
        {"secondary break twice", {16, 16, 8, 4, 2}, 240, {"Note_BreakSecondaryBeam", "Note_BreakSecondaryBeam"},
         "--0 --0 --0 --0 --0 "},
        {"thirty-seconds cycle through three", {32, 32, 16, 8, 4, 2}, 120,
         {"Note_BreakSecondaryBeam", "Note_BreakSecondaryBeam"}, "--0 --2 --0 --0 --0 --0 "},
    };
    for (const Case& c : cases) {
        EffectDesk desk(beamScore(c.values));
        desk.cursorTo(0, 0, 1);
        desk.select(0, 0, 0, c.lastOffset);
        const std::string before = desk.bytes();
        for (const char* id : c.ids)
            tesk::editing::beamCommand(desk.host, QLatin1String(id));
        // All beats of the bar are described, including those after the range, which must keep
        // "--0".
        EXPECT_EQ(describe(beamView(desk, static_cast<int>(c.values.size()))), c.expected) << c.name;
        // Cases with two commands are left out, because the undo check demands exactly one step.
        if (c.ids.size() == 1)
            desk.expectOneUndoStep(before, c.name);
    }
}

TEST(Beams, NothingWithoutARangeOrWithoutSharedSecondaryBeams)
{
    // With only a cursor there is no pair of beats to act on, even in the middle of a beamed run.
    EffectDesk cursorOnly(beamScore({8, 8, 8, 8, 2}));
    cursorOnly.cursorTo(0, 1, 1);
    const std::string before = cursorOnly.bytes();
    tesk::editing::beamCommand(cursorOnly.host, QStringLiteral("Note_BreakLink"));
    EXPECT_EQ(cursorOnly.bytes(), before);

    EffectDesk mixed(beamScore({8, 16, 16, 4, 2}));
    // Offset 480 is the start of the first sixteenth, so the range holds just the eighth and that
    // note. The second sixteenth, at 720, stays outside; with it there would be a pair sharing a
    // secondary beam.
    mixed.select(0, 0, 0, 480);
    const std::string mixedBefore = mixed.bytes();
    tesk::editing::beamCommand(mixed.host, QStringLiteral("Note_BreakSecondaryBeam"));
    EXPECT_EQ(mixed.bytes(), mixedBefore) << "an eighth and a sixteenth share one beam";
    EXPECT_EQ(mixed.steps(), 0U);
}

TEST(Accidentals, SwapFlipsEachNormalNote)
{
    ScoreBuilder builder;
    // One note of the chord starts swapped and the other does not, so a flip can be told from a
    // command that merely sets the flag.
    builder.bar()
        .beat(beat(duration(4), {with(note(1, 1), [](Json& n) { n["swapAccidentals"] = true; }), note(2, 2)}))
        .beat(beat(duration(4), {tieNoteOn(2, 2)}))
        .beat(rest(duration(2)));
    const Json document = builder.document();

    EffectDesk range(document);
    // Offset 960 is the start of the second beat, which puts the tie note inside the range.
    range.select(0, 0, 0, 960);
    const std::string before = range.bytes();
    tesk::editing::notationCommand(range.host, QStringLiteral("Note_ChangeAccidental"));
    EXPECT_FALSE(range.noteAt(0, 0, 0)["swapAccidentals"]);
    EXPECT_TRUE(range.noteAt(0, 0, 1)["swapAccidentals"]);
    EXPECT_FALSE(range.noteAt(0, 1, 0)["swapAccidentals"]) << "a tie note keeps its spelling";
    range.expectOneUndoStep(before, "range");

    EffectDesk cursor(document);
    cursor.cursorTo(0, 0, 2);
    tesk::editing::notationCommand(cursor.host, QStringLiteral("Note_ChangeAccidental"));
    EXPECT_TRUE(cursor.noteAt(0, 0, 1)["swapAccidentals"]);
    EXPECT_TRUE(cursor.noteAt(0, 0, 0)["swapAccidentals"]) << "another string";
    // The bytes taken from the first desk serve here too, since both desks are built from the same
    // document.
    cursor.expectOneUndoStep(before, "cursor");

    EffectDesk tie(document);
    // The only note at this cursor is the tie note, so nothing is left to flip and no step is
    // made.
    tie.cursorTo(0, 1, 2);
    tesk::editing::notationCommand(tie.host, QStringLiteral("Note_ChangeAccidental"));
    EXPECT_EQ(tie.steps(), 0U);

    Json drums = document;
    // The track is made percussion both by its flag and by its channel; 9, counted from 0, is the
    // drum channel of General MIDI.
    drums["song"]["tracks"][0]["isPercussionTrack"] = true;
    drums["song"]["tracks"][0]["channel"]["channel"] = 9;
    EffectDesk percussion(drums);
    percussion.cursorTo(0, 0, 1);
    tesk::editing::notationCommand(percussion.host, QStringLiteral("Note_ChangeAccidental"));
    // The same command again, now over a range; the one step count below covers both calls.
    percussion.select(0, 0, 0, 960);
    tesk::editing::notationCommand(percussion.host, QStringLiteral("Note_ChangeAccidental"));
    EXPECT_EQ(percussion.steps(), 0U);
}

// Bar 0, beamed in half bars: four eighths high on the staff (string 1 fret 12), then four low ones (string 6
// open). Bar 1 a whole note, bar 2 a whole rest.
Json stemScore()
{
    ScoreBuilder builder;
    builder.bar().beats(4, beat(duration(8), {note(1, 12)})).beats(4, beat(duration(8), {note(6, 0)}));
    // Changes the header of the bar just added, so it has to stand before the next bar is begun.
    // The two fours group the eight eighths as beats 0 to 3 and 4 to 7.
    builder.lastHeader()["timeSignature"]["beams"] = Json::array({4, 4, 0, 0});
    builder.bar().beat(beat(duration(1), {note(3, 2)}));
    builder.bar().beat(rest(duration(1)));
    return builder.document();
}

std::vector<int> directions(const EffectDesk& desk, int bar, int count)
{
    std::vector<int> values;
    for (int b = 0; b < count; ++b)
        values.push_back(desk.beatAt(bar, b)["display"]["beamDirection"]["value"].get<int>());
    return values;
}

TEST(Stems, InvertWritesTheOppositeOnTheWholeBeamGroup)
{
    EffectDesk desk(stemScore());
    desk.cursorTo(0, 0, 1);
    // The range is a single tick and holds only the first beat. The other three change because
    // beats under one beam share their stem direction.
    desk.select(0, 0, 0, 0);
    const std::string before = desk.bytes();
    tesk::editing::notationCommand(desk.host, QStringLiteral("Note_InvertDirection"));
    // High notes are drawn with stems down, so they are turned up (1), beats outside the range included.
    EXPECT_EQ(directions(desk, 0, 8), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    desk.expectOneUndoStep(before, "invert high");

    EffectDesk low(stemScore());
    // Beat 5 lies inside the second group. Its low notes have stems up, so inverting writes 2,
    // down, on beats 4 to 7, and the automatic direction then puts 0 back on all four.
    low.cursorTo(0, 5, 6);
    tesk::editing::notationCommand(low.host, QStringLiteral("Note_InvertDirection"));
    EXPECT_EQ(directions(low, 0, 8), (std::vector<int>{0, 0, 0, 0, 2, 2, 2, 2}));
    tesk::editing::notationCommand(low.host, QStringLiteral("Note_AutoDirection"));
    EXPECT_EQ(directions(low, 0, 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Stems, WholeNotesAndRestsKeepTheirDirection)
{
    // Bar 1 holds a whole note, which has no stem, and bar 2 a rest, so neither gives the command
    // a direction to invert.
    for (const int bar : {1, 2}) {
        EffectDesk desk(stemScore());
        desk.cursorTo(bar, 0, 3);
        tesk::editing::notationCommand(desk.host, QStringLiteral("Note_InvertDirection"));
        EXPECT_EQ(desk.steps(), 0U) << bar;
    }
}

}
