// A MIDI chord written into a bar: strings by channel or by automatic fingering, frets from tuning and capo,
// velocities in steps, the merge into the beat at the cursor, the rejections with their texts, and whether the
// chord completes the bar.
#include <gtest/gtest.h>

#include "model/defaults.h"
#include "playback/input/midi_chord_entry.h"
#include "tests/playback/test_score.h"

namespace {

using tesk::Json;
using tesk::midiEntry::Anchor;
using tesk::midiEntry::buildChordEdit;
using tesk::midiEntry::ChordEdit;
using tesk::midiEntry::MidiInputNote;
using tesk::midiEntry::StringAssignment;
using tesk::testing::TestScore;

// Owns its copy of the document, so a test can alter the bar before playing a chord into it. The
// bar's start is kept because anchors hold score ticks, not ticks within the bar.
struct ChordBar {
    Json document;
    int barCount = 0;
    std::int64_t barStart = 0;
};

// One bar of the blank six-string guitar, its voice 0 filled by the builder.
ChordBar chordBar(const std::function<void(TestScore&)>& fill)
{
    // The score is built once so that the bar's start is read from the parsed result instead of
    // being assumed.
    TestScore score(1, 1);
    fill(score);
    const tesk::Score built = score.build();
    return {built.document, built.barCount, built.tracks[0].measures[0].start};
}

// Four quarter beats of status 2, the value a beat has until a chord turns it into 1. With 960
// ticks to a quarter they start at 0, 960, 1920 and 2880 within the bar.
ChordBar fourRests()
{
    return chordBar([](TestScore& score) { score.beats(0, 0, 0, 4, 4, 2); });
}

// Starts from the default duration so that its other fields are present, and sets only the value.
// This is the length an appended beat gets.
Json quarter()
{
    Json duration = tesk::editing::defaults().at("Duration");
    duration["value"] = 4;
    return duration;
}

// Takes the tick relative to the bar and adds the bar's start. Beat index and tick must agree:
// beat 3 of quarters goes with 2880.
Anchor anchorAt(const ChordBar& bar, int beat, std::int64_t tick)
{
    return Anchor{0, 0, 0, beat, 1, bar.barStart + tick};
}

// Puts the overflow flag last, unlike buildChordEdit, because few cases set it.
ChordEdit play(const ChordBar& bar, const Anchor& anchor, std::vector<MidiInputNote> notes,
               StringAssignment assignment = StringAssignment::Automatic, bool overflow = false)
{
    return buildChordEdit(bar.document, bar.barCount, anchor, std::move(notes), overflow, assignment, quarter());
}

// Reads voice 0, the one the builder fills. The reference points into the measure passed in, so
// the edit must outlive it; a beat that is not there throws instead of being created.
const Json& beatOf(const Json& measure, int beat)
{
    return measure.at("voices").at(0).at("beats").at(std::size_t(beat));
}

// (string, fret) of every note of the beat, in order.
std::vector<std::pair<int, int>> frets(const Json& beat)
{
    // The order is kept as stored, so comparisons also check where the merge puts each note.
    std::vector<std::pair<int, int>> list;
    for (const Json& note : beat.at("notes"))
        list.emplace_back(note.at("string").get<int>(), note.at("value").get<int>());
    return list;
}

using Frets = std::vector<std::pair<int, int>>;

TEST(MidiChordEntry, ChordsAreWrittenOnTheirStringsAndFrets)
{
    // Open strings 1 to 6 sound 64, 59, 55, 50, 45 and 40, and a fret is the key minus the open
    // string: 67, 64 and 60 become frets 3, 5 and 5 on strings 1 to 3. In the channel modes
    // channel 0 means string 1 or string 6, depending on the end counted from.
    const struct {
        const char* name;
        std::vector<MidiInputNote> notes;
        StringAssignment assignment;
        int capo;
        Frets expected;
    } cases[] = {
        {"C major by automatic fingering", {{60, 100, 0}, {64, 100, 0}, {67, 100, 0}}, StringAssignment::Automatic, 0,
         {{1, 3}, {2, 5}, {3, 5}}},
        {"the same key twice is one note in automatic fingering", {{64, 100, 0}, {64, 90, 3}},
         StringAssignment::Automatic, 0, {{1, 0}}},
        {"one key on two channels gives two strings", {{64, 100, 0}, {64, 100, 1}},
         StringAssignment::FirstChannelHighest, 0, {{1, 0}, {2, 5}}},
        {"first channel for the lowest string", {{45, 100, 0}}, StringAssignment::FirstChannelLowest, 0, {{6, 5}}},
        {"two keys on one channel: the lower one, merged last, stays", {{67, 100, 0}, {65, 100, 0}},
         StringAssignment::FirstChannelHighest, 0, {{1, 1}}},
        {"a capo under the fret keeps the fret that sounds the key", {{67, 100, 0}}, StringAssignment::FirstChannelHighest,
         2, {{1, 3}}},
        {"automatic fingering does not place a key under the capo", {{64, 100, 0}}, StringAssignment::Automatic, 2,
         {{2, 5}}},
    };
    for (const auto& c : cases) {
        ChordBar bar = fourRests();
        // The capo does not shift the written fret: key 67 on string 1 stays at 67 - 64 = 3 with a
        // capo at 2. Automatic fingering avoids frets below the capo, so key 64 leaves fret 0 of
        // string 1 for fret 5 of string 2.
        bar.document["song"]["tracks"][0]["offset"] = c.capo;
        const ChordEdit edit = play(bar, anchorAt(bar, 0, 0), c.notes, c.assignment);
        ASSERT_TRUE(edit.edited) << c.name << ": " << edit.status.toStdString();
        EXPECT_TRUE(edit.status.isEmpty()) << c.name;
        EXPECT_EQ(frets(beatOf(edit.after, 0)), c.expected) << c.name;
        EXPECT_EQ(beatOf(edit.after, 0).at("status").at("value"), 1) << c.name;
        // The edit carries the measure from both sides of the change, and the earlier one must
        // still show the untouched beat.
        EXPECT_EQ(beatOf(edit.before, 0).at("status").at("value"), 2) << c.name;
        EXPECT_FALSE(edit.completesBar) << c.name;
    }
}

TEST(MidiChordEntry, RejectedChordsSayWhyAndChangeNothing)
{
    // One key more than the six strings can take, so the count alone is enough to reject the
    // chord.
    std::vector<MidiInputNote> seven;
    for (const int key : {70, 67, 64, 60, 55, 52, 45})
        seven.push_back({key, 100, 0});
    // Key 39 is one below the lowest open string, 40, and key 100 would need fret 36 on string 1.
    // In a channel mode a key below its string (50 - 64 = -14) or a channel without a string is
    // refused with an empty status, so callers must test the edited flag and not the text.
    const struct {
        const char* name;
        std::vector<MidiInputNote> notes;
        StringAssignment assignment;
        bool overflow;
        const char* status;
    } cases[] = {
        {"a 17th note-on", {{60, 100, 0}}, StringAssignment::Automatic, true,
         "MIDI chord rejected: too many simultaneous note-on messages."},
        {"more notes than strings", seven, StringAssignment::Automatic, false,
         "MIDI chord rejected: 7 notes exceed 6 available strings."},
        {"a key below the lowest open string", {{39, 100, 0}}, StringAssignment::Automatic, false,
         "MIDI chord cannot fit these pitches onto distinct strings."},
        {"a fret above the track's last", {{100, 100, 0}}, StringAssignment::FirstChannelHighest, false,
         "MIDI note is outside the track's fret range."},
        {"a key below the string in a channel mode", {{50, 100, 0}}, StringAssignment::FirstChannelHighest, false, ""},
        {"a channel beyond the strings", {{60, 100, 9}}, StringAssignment::FirstChannelHighest, false, ""},
    };
    for (const auto& c : cases) {
        const ChordBar bar = fourRests();
        const ChordEdit edit = play(bar, anchorAt(bar, 0, 0), c.notes, c.assignment, c.overflow);
        EXPECT_FALSE(edit.edited) << c.name;
        EXPECT_EQ(edit.status.toStdString(), c.status) << c.name;
    }
}

TEST(MidiChordEntry, ABeatHoldingMoreNotesThanStringsAfterTheMergeIsFull)
{
    ChordBar bar = fourRests();
    Json& beat = bar.document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0];
    beat["status"]["value"] = 1;
    // Six notes on five strings: the second note on string 5 brings the beat to the limit while
    // string 6 stays free. Key 45 then goes to string 6 at fret 5, replaces nothing, and would be
    // the seventh note.
    for (const int string : {1, 2, 3, 4, 5, 5})
        beat["notes"].push_back(TestScore::note(string, 2));
    const ChordEdit edit = play(bar, anchorAt(bar, 0, 0), {{45, 100, 0}}, StringAssignment::FirstChannelLowest);
    EXPECT_FALSE(edit.edited);
    EXPECT_EQ(edit.status, QStringLiteral("MIDI chord rejected: the destination beat is full."));
}

TEST(MidiChordEntry, NotesOnOtherStringsOfTheBeatStayAndThoseOnTheChordsStringsAreReplaced)
{
    ChordBar bar = fourRests();
    Json& beat = bar.document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0];
    beat["status"]["value"] = 1;
    beat["notes"].push_back(TestScore::note(1, 7));
    beat["notes"].push_back(TestScore::note(4, 2));
    const ChordEdit edit = play(bar, anchorAt(bar, 0, 0), {{60, 100, 0}, {64, 100, 0}, {67, 100, 0}});
    ASSERT_TRUE(edit.edited) << edit.status.toStdString();
    // The note on string 1 is replaced in its old place, fret 7 becoming 3, and string 4 keeps its
    // note; strings 2 and 3 are new and follow at the end.
    EXPECT_EQ(frets(beatOf(edit.after, 0)), (Frets{{1, 3}, {4, 2}, {2, 5}, {3, 5}}));
}

TEST(MidiChordEntry, WhereTheChordLandsDecidesWhetherItCompletesTheBar)
{
    const ChordBar rests = fourRests();
    const ChordBar half = chordBar([](TestScore& score) { score.beats(0, 0, 0, 4, 2, 2); });
    const ChordBar threeQuarters = chordBar([](TestScore& score) { score.beats(0, 0, 0, 4, 3, 2); });
    // The bar is complete when the chord's beat ends where the bar does: 2880 + 960 = 3840.
    // Appending a third quarter reaches only 2880, so that bar stays open.
    const struct {
        const char* name;
        const ChordBar& bar;
        int beat;
        int tick;
        int beats;
        bool completes;
    } cases[] = {
        {"first of four", rests, 0, 0, 4, false},
        {"last of four", rests, 3, 2880, 4, true},
        {"after the last of two: a quarter appended", half, 2, 1920, 3, false},
        {"after the last of three: the appended quarter fills the bar", threeQuarters, 3, 2880, 4, true},
    };
    for (const auto& c : cases) {
        const ChordEdit edit = play(c.bar, anchorAt(c.bar, c.beat, c.tick), {{64, 100, 0}});
        ASSERT_TRUE(edit.edited) << c.name << ": " << edit.status.toStdString();
        const Json& beats = edit.after.at("voices").at(0).at("beats");
        EXPECT_EQ(int(beats.size()), c.beats) << c.name;
        EXPECT_EQ(beats.at(std::size_t(c.beat)).at("start"), c.bar.barStart + c.tick) << c.name;
        EXPECT_EQ(beats.at(std::size_t(c.beat)).at("duration").at("value"), 4) << c.name;
        EXPECT_EQ(frets(beats.at(std::size_t(c.beat))), (Frets{{1, 0}})) << c.name;
        EXPECT_EQ(edit.completesBar, c.completes) << c.name;
    }
    // With two beats present, index 2 is the one place where a beat can be appended; index 3 would
    // leave a gap.
    EXPECT_FALSE(play(half, anchorAt(half, 3, 2880), {{64, 100, 0}}).edited) << "a beat beyond the appended place";
}

TEST(MidiChordEntry, PercussionKeysTakeTheNextFreeStringAndKeepTheirKey)
{
    ChordBar bar = fourRests();
    bar.document["song"]["tracks"][0]["isPercussionTrack"] = true;
    // The highest key takes string 1 and the key itself is stored where a fret would be. Without
    // the percussion flag, 36 would lie below the lowest open string. The shared channel 9 plays
    // no part in automatic placement.
    const ChordEdit edit = play(bar, anchorAt(bar, 0, 0), {{36, 100, 9}, {38, 100, 9}, {42, 100, 9}});
    ASSERT_TRUE(edit.edited) << edit.status.toStdString();
    EXPECT_EQ(frets(beatOf(edit.after, 0)), (Frets{{1, 42}, {2, 38}, {3, 36}}));
}

TEST(MidiChordEntry, VelocitiesAreWrittenInSteps)
{
    // Steps lie 16 apart from 15 to 127. The nearest one is taken and a tie goes up: 23 is midway
    // between 15 and 31 and becomes 31, while 100 is nearer to 95 than to 111.
    const struct {
        int midi;
        int written;
    } cases[] = {{1, 15}, {22, 15}, {23, 31}, {38, 31}, {39, 47}, {100, 95}, {103, 111}, {118, 111}, {119, 127}, {127, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::midiEntry::noteVelocity(c.midi), c.written) << "MIDI velocity " << c.midi;
    // Checks that a chord's notes really pass through the same rounding.
    const ChordBar bar = fourRests();
    const ChordEdit edit = play(bar, anchorAt(bar, 0, 0), {{64, 100, 0}});
    ASSERT_TRUE(edit.edited);
    EXPECT_EQ(beatOf(edit.after, 0).at("notes").at(0).at("velocity"), 95);
}

TEST(MidiChordEntry, GatheringTakesNoteOnsAndTheAnchorOfTheFirst)
{
    tesk::midiEntry::GatheredChord chord;
    int anchors = 0;
    // Counts its calls, because the cursor may move while a chord is being gathered and only its
    // position at the first accepted note may be used.
    const auto anchorNow = [&] {
        ++anchors;
        return Anchor{0, 2, 1, 3, 4, 5000};
    };
    // A message holds the status in its lowest byte, then the key, then the velocity. Refused
    // messages must leave the chord idle and take no anchor.
    EXPECT_FALSE(tesk::midiEntry::gatherNote(chord, 0x80u | 60u << 8 | 64u << 16, anchorNow)) << "note-off";
    EXPECT_FALSE(tesk::midiEntry::gatherNote(chord, 0x90u | 60u << 8, anchorNow)) << "note-on of velocity 0";
    EXPECT_FALSE(tesk::midiEntry::gatherNote(chord, 0xB0u | 7u << 8 | 100u << 16, anchorNow)) << "controller";
    EXPECT_TRUE(chord.idle());
    // Fills the chord to its limit of 16 with keys 40 to 55; the low half of status 0x93 gives
    // channel 3.
    for (int key = 0; key < 16; ++key)
        EXPECT_TRUE(tesk::midiEntry::gatherNote(chord, 0x93u | std::uint32_t(40 + key) << 8 | 90u << 16, anchorNow));
    EXPECT_EQ(anchors, 1);
    EXPECT_EQ(chord.anchor.bar, 2);
    ASSERT_EQ(chord.notes.size(), 16u);
    EXPECT_EQ(chord.notes[0].key, 40);
    EXPECT_EQ(chord.notes[0].channel, 3);
    EXPECT_EQ(chord.notes[0].velocity, 90);
    EXPECT_FALSE(chord.overflow);
    // The 17th note-on is still accepted as a message but not stored; it raises the flag that
    // makes buildChordEdit reject the whole chord.
    EXPECT_TRUE(tesk::midiEntry::gatherNote(chord, 0x90u | 70u << 8 | 90u << 16, anchorNow));
    EXPECT_TRUE(chord.overflow);
    EXPECT_EQ(chord.notes.size(), 16u);
}

}
