/*
 * Checks commands that act on selected piano-roll notes: switching effects, asking whether an
 * effect is allowed, and moving notes by string or semitone. The tests share a two-bar score whose
 * main note is tied through three beats and over the bar line. A selection is a list of edits that
 * only point at notes; the commands change the host's document and record undo steps, while the
 * permission query just reads a score.
 */
#include "pianoroll/apply/selection_commands.h"

#include "apply_fixture.h"
#include "editing/edit_host_fixture.h"
#include "view/beep.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace pr = tesk::pianoRoll;

// Fills in only the indexes that locate the note. Tick, pitch and length stay at their defaults,
// so these tests rely on the commands finding notes by bar, beat and note index.
PianoRollEdit selectedAt(int bar, int beat, int note)
{
    PianoRollEdit edit;
    edit.kind = PianoRollEdit::Move;
    edit.sourceMeasure = edit.targetMeasure = bar;
    edit.sourceBeat = beat;
    edit.sourceNote = note;
    return edit;
}

// The chain is string 2, fret 1, struck in the first beat and tied through the second and into the
// next bar. The first beat also holds string 3, fret 2, which gives the effects a second note and
// blocks the way down for the chain.
Json twoBars()
{
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(2), {note(2, 1), note(3, 2)}))
        .beat(beat(duration(2), {typed(note(2, 1), 2)}));
    builder.bar().beat(beat(duration(1), {typed(note(2, 1), 2)}));
    return builder.take();
}

// Reads voice 0 and returns a reference into the host's document, so fetch it again after each
// command instead of keeping it.
const Json& noteIn(const RecordingHost& host, int bar, int beat, int note)
{
    return host.score->document["song"]["tracks"][0]["measures"][static_cast<std::size_t>(bar)]["voices"][0]["beats"]
        [static_cast<std::size_t>(beat)]["notes"][static_cast<std::size_t>(note)];
}

// The velocity goes from 95 to 111 with the accent, to 127 when the heavy accent replaces it, and
// back to 95 when that is switched off. A boost left behind by either switch would show in the
// last value.
TEST(PianoRollEffects, AccentsTakeBackTheirBoostWhenSwitched)
{
    RecordingHost host(twoBars());
    const QList<PianoRollEdit> selected{selectedAt(0, 0, 0)};
    // The rows are successive steps on one host, not separate cases: each starts from the state
    // the row before left, so their order matters.
    const struct {
        const char* id;
        int velocity;
        bool accent;
        bool heavy;
    } steps[] = {
        {"NoteEffect_Accent", 111, true, false},
        {"NoteEffect_HeavyAccent", 127, false, true},
        {"NoteEffect_HeavyAccent", 95, false, false},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(pr::toggleEffect(host, QString::fromLatin1(step.id), selected)) << step.id;
        const Json& note = noteIn(host, 0, 0, 0);
        EXPECT_EQ(note["velocity"], step.velocity) << step.id;
        EXPECT_EQ(note["effect"]["accentuatedNote"], step.accent) << step.id;
        EXPECT_EQ(note["effect"]["heavyAccentuatedNote"], step.heavy) << step.id;
        EXPECT_EQ(host.stack.entries.back().command->text(), QStringLiteral("Piano roll: note effects"));
    }
    // Each switch is its own undo step, including the one that replaces an accent with a heavy
    // accent.
    EXPECT_EQ(host.stack.index, 3);
}

// Starts from a mixed selection: only the second note has palm mute, so switching both must set it
// on the first without taking it from the second. Once both carry it, the same command removes it.
TEST(PianoRollEffects, AnEffectAllCarryIsTakenFromAllElseSetOnAll)
{
    RecordingHost host(twoBars());
    const std::string before = host.score->document.dump();
    const QList<PianoRollEdit> both{selectedAt(0, 0, 0), selectedAt(0, 0, 1)};
    ASSERT_TRUE(pr::toggleEffect(host, QStringLiteral("NoteEffect_PalmMute"), {selectedAt(0, 0, 1)}));
    ASSERT_TRUE(pr::toggleEffect(host, QStringLiteral("NoteEffect_PalmMute"), both));
    EXPECT_EQ(noteIn(host, 0, 0, 0)["effect"]["palmMute"], true);
    EXPECT_EQ(noteIn(host, 0, 0, 1)["effect"]["palmMute"], true);
    ASSERT_TRUE(pr::toggleEffect(host, QStringLiteral("NoteEffect_PalmMute"), both));
    EXPECT_EQ(noteIn(host, 0, 0, 0)["effect"]["palmMute"], false);
    // One undo for each of the three switches must lead back to the exact starting document.
    host.stack.undo();
    host.stack.undo();
    host.stack.undo();
    EXPECT_TRUE(host.score->document.dump() == before);
}

// Beat 1 of bar 0 holds a tied note: it takes palm mute but not let ring or ghost note, and one
// such note in a selection is enough to refuse. An unknown id, an empty selection and a beat index
// the bar does not have also give false, not an error.
TEST(PianoRollEffects, AllowedOnlyWhereEveryNoteTakesIt)
{
    const tesk::Score pitched(twoBars());
    const struct {
        const char* id;
        QList<PianoRollEdit> selected;
        bool allowed;
    } cases[] = {
        {"NoteEffect_LetRing", {selectedAt(0, 0, 0)}, true},
        {"NoteEffect_LetRing", {selectedAt(0, 0, 0), selectedAt(0, 1, 0)}, false},
        {"NoteEffect_PalmMute", {selectedAt(0, 1, 0)}, true},
        {"NoteEffect_GhostNote", {selectedAt(0, 1, 0)}, false},
        {"BeatEffect_Tapping", {selectedAt(1, 0, 0)}, true},
        {"NoteEffect_TremoloPicking_2", {selectedAt(0, 0, 1)}, true},
        {"NoteEffect_Unknown", {selectedAt(0, 0, 0)}, false},
        {"NoteEffect_PalmMute", {selectedAt(0, 5, 0)}, false},
        {"NoteEffect_PalmMute", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pr::effectAllowed(pitched, QString::fromLatin1(c.id), c.selected), c.allowed) << c.id;
    // The same notes are refused on a percussion track, though palm mute is allowed for pitched
    // ones.
    Json drums = twoBars();
    drums["song"]["tracks"][0]["isPercussionTrack"] = true;
    EXPECT_FALSE(pr::effectAllowed(tesk::Score(std::move(drums)), QStringLiteral("NoteEffect_PalmMute"), {selectedAt(0, 0, 0)}));
}

// The selection names only the chain's first note, yet all three notes must move together, as a
// tied note on another string or fret would no longer continue it.
TEST(PianoRollPositions, MovesWholeTieChainsOrBeepsAndChangesNothing)
{
    const struct {
        const char* name;
        const char* id;
        QList<PianoRollEdit> selected;
        bool moved;
        int string;  // of the chain's notes afterwards
        // A negative fret marks a place that does not exist. Pitch 60 on the first string, tuned
        // to 64, would need 60 - 64 = -4.
        int fret;
    } cases[] = {
        {"a semitone up moves the chain", "Note_TransposeUpSemitone", {selectedAt(0, 0, 0)}, true, 2, 2},
        {"a string down keeps the pitch", "Note_MoveDown", {selectedAt(0, 0, 0)}, false, 2, 1},
        {"a string up onto the first string", "Note_MoveUp", {selectedAt(0, 0, 0)}, true, 1, -4},
    };
    for (const auto& c : cases) {
        RecordingHost host(twoBars());
        const int beeps = tesk::beepCount();
        pr::positionCommand(host, QString::fromLatin1(c.id), c.selected, QStringLiteral("label"));
        if (!c.moved) {
            // Down is string 3, which the chord's other note holds at that moment.
            EXPECT_EQ(tesk::beepCount() - beeps, 1) << c.name;
            EXPECT_TRUE(host.stack.entries.empty()) << c.name;
            continue;
        }
        // With no such fret to go to, the command must beep once and record nothing, so there is
        // no new position to check.
        if (c.fret < 0) {
            EXPECT_EQ(tesk::beepCount() - beeps, 1) << c.name;
            EXPECT_TRUE(host.stack.entries.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(host.stack.entries.size(), 1U) << c.name;
        // The head, its continuation in the same bar and the one after the bar line. All three
        // change within the single undo step checked above.
        for (const auto& [bar, beat, note] : {std::tuple{0, 0, 0}, std::tuple{0, 1, 0}, std::tuple{1, 0, 0}}) {
            EXPECT_EQ(noteIn(host, bar, beat, note)["string"], c.string) << c.name;
            EXPECT_EQ(noteIn(host, bar, beat, note)["value"], c.fret) << c.name;
        }
    }
}

}
