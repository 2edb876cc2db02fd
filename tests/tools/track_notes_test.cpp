/*
 * Checks the functions that count a track's notes, refit them after a change of tuning and find
 * those beyond the neck. The tracks are built from the inside out: trackNotesNote makes a note,
 * trackNotesBeat wraps notes in a beat, and trackWith arranges beats into measures of two voices.
 * The retuning test passes the old track along with a copy whose strings are already changed, and
 * that copy is edited in place. The other functions are given a single track and judged by what
 * they return or throw.
 */
#include "tools/track_notes.h"

#include <gtest/gtest.h>

using namespace tesk;

namespace {

Json trackNotesBeat(std::vector<Json> notes)
{
    // A beat without notes gets status 2 and one with notes status 1; the retuning test expects
    // the same 2 on beats it empties. Every beat starts at 960, so a test that needs beats in
    // sequence must set the start itself.
    return Json{{"start", 960}, {"notes", notes}, {"status", {{"$enum", "BeatStatus"}, {"value", notes.empty() ? 2 : 1}}}};
}

Json trackNotesNote(int string, int fret)
{
    return Json{{"string", string}, {"value", fret}, {"type", {{"$enum", "NoteType"}, {"value", 1}}}};
}

// Each pair is one measure, holding the beats of the first voice and then those of the second.
// Strings run from the highest, number 1 at pitch 64, down to number 6 at pitch 40.
Json trackWith(std::vector<std::pair<std::vector<Json>, std::vector<Json>>> measures)
{
    Json track = {{"strings", Json::array()}, {"offset", 0}, {"measures", Json::array()}};
    for (int value : {64, 59, 55, 50, 45, 40})
        track["strings"].push_back({{"number", int(track["strings"].size()) + 1}, {"value", value}});
    for (auto& [voice0, voice1] : measures)
        track["measures"].push_back({{"voices", Json::array({Json{{"beats", voice0}}, Json{{"beats", voice1}}})}});
    return track;
}

}

TEST(TrackNotes, FindsNotesWhereverTheyAreAndReadsMissingListsAsEmpty)
{
    struct Case {
        const char* name;
        Json track;
        bool has;
        long long count;
    };
    const Json empty = trackNotesBeat({});
    Json nullNotes = empty;
    nullNotes["notes"] = nullptr;
    Json noNotesKey = empty;
    noNotesKey.erase("notes");
    // The lone note sits in the last beat of the last voice, so a search that stops at the first
    // bar or voice would miss it. In the last case the chord counts as two notes, which with the
    // single one makes 3.
    const Case cases[] = {
        {"no measures at all", trackWith({}), false, 0},
        {"measures key missing", Json{{"strings", Json::array()}}, false, 0},
        {"only empty beats", trackWith({{{empty, empty}, {empty}}, {{empty}, {}}}), false, 0},
        {"null and missing notes", trackWith({{{nullNotes, noNotesKey}, {}}}), false, 0},
        {"measure without voices", Json{{"measures", Json::array({Json::object()})}}, false, 0},
        {"one note in the second voice of the last bar",
         trackWith({{{empty}, {empty}}, {{empty}, {empty, trackNotesBeat({trackNotesNote(2, 3)})}}}), true, 1},
        {"a chord and a single note",
         trackWith({{{trackNotesBeat({trackNotesNote(1, 0), trackNotesNote(2, 1)})}, {trackNotesBeat({trackNotesNote(6, 3)})}}}),
         true, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editing::hasNotes(c.track), c.has) << c.name;
        EXPECT_EQ(editing::noteCount(c.track), c.count) << c.name;
    }
}

TEST(TrackNotes, AListOfTheWrongKindIsAnErrorNotAnEmptyTrack)
{
    struct Case {
        const char* name;
        const char* pointer;
        Json value;
    };
    const Case cases[] = {
        {"measures a string", "/measures", "x"},
        {"voices a number", "/measures/0/voices", 3},
        {"beats an object", "/measures/0/voices/0/beats", Json::object()},
        {"notes a string", "/measures/0/voices/0/beats/0/notes", "C"},
        {"a beat that is a number", "/measures/0/voices/0/beats/0", 7},
    };
    for (const Case& c : cases) {
        // The only beat has no notes, so hasNotes cannot answer early and has to walk down to the
        // broken part. Each case needs a new track because the assignment below overwrites a piece
        // of it.
        Json track = trackWith({{{trackNotesBeat({})}, {}}});
        track[Json::json_pointer(c.pointer)] = c.value;
        // The JSON library's own exceptions do not derive from std::runtime_error, so an error
        // that merely escapes from it would fail here.
        EXPECT_THROW(editing::hasNotes(track), std::runtime_error) << c.name;
        EXPECT_THROW(editing::noteCount(track), std::runtime_error) << c.name;
    }
}

TEST(TrackNotes, RetuningAfterTheChoiceCountsTheNotesItRemoved)
{
    // An open low E and a dead note on string 6, and a tie continuing the open E, in a tuning whose lowest string
    // rises to F#: octave shifting moves the E up (and its tie with it); the dead note keeps its string.
    Json tied = trackNotesNote(6, 0);
    tied["type"]["value"] = 2;
    Json dead = trackNotesNote(6, 5);
    dead["type"]["value"] = 3;
    Json oldTrack = trackWith({{{trackNotesBeat({trackNotesNote(6, 0)}), trackNotesBeat({tied})}, {trackNotesBeat({dead})}},
                              {{trackNotesBeat({trackNotesNote(1, 3)})}, {}}});
    // Moves the tied beat behind the first one; both would otherwise start at 960 and sound
    // together.
    oldTrack["measures"][0]["voices"][0]["beats"][1]["start"] = 1920;
    // Only the tuning differs: the frets are still the old ones, and the pitches they stood for
    // can be worked out only from oldTrack.
    Json raised = oldTrack;
    raised["strings"][5]["value"] = 42;

    Json shifted = raised;
    EXPECT_EQ(editing::retuneRemovingUnplayable(oldTrack, shifted, true), 0);
    // The open E is pitch 40, below the new lowest string at 42. An octave up it is 52, which is
    // fret 10 on that string.
    EXPECT_EQ(shifted["measures"][0]["voices"][0]["beats"][0]["notes"][0]["value"], 10);
    EXPECT_EQ(shifted["measures"][0]["voices"][0]["beats"][1]["notes"][0]["value"], 10);

    Json deleted = raised;
    // The E and its tie are the two removed. Of the four notes, the dead note and the one on
    // string 1 remain, which is the count checked below.
    EXPECT_EQ(editing::retuneRemovingUnplayable(oldTrack, deleted, false), 2);
    EXPECT_EQ(deleted["measures"][0]["voices"][0]["beats"][0]["status"]["value"], 2);
    EXPECT_EQ(deleted["measures"][0]["voices"][0]["beats"][1]["status"]["value"], 2);
    EXPECT_EQ(editing::noteCount(deleted), 2);

    // Dropping string 6 leaves the dead note nowhere to go, in either mode.
    Json fiveStrings = oldTrack;
    fiveStrings["strings"].erase(5);
    Json fiveShifted = fiveStrings;
    // The E and its tie still find a place an octave up, at pitch 52 on the remaining strings, so
    // the single removal is the dead note.
    EXPECT_EQ(editing::retuneRemovingUnplayable(oldTrack, fiveShifted, true), 1);
}

TEST(TrackNotes, NamesTheBarsWhoseNotesLieBeyondTheNeck)
{
    struct Case {
        const char* name;
        Json track;
        std::set<int> bars;
        int highestFret;
    };
    const auto at = [](int string, int fret) { return trackNotesBeat({trackNotesNote(string, fret)}); };
    const auto withFrets = [](Json track, int frets) {
        track["fretCount"] = frets;
        return track;
    };
    // Bar 1: frets 3 and 12; bar 2: fret 13 in voice 2; bar 3: fret 5 with a grace note from fret 14; bar 4: fret 7
    // trilled with fret 15; bar 5: fret 19 and 12 in one chord.
    Json graced = at(2, 5);
    // The note's own fret 5 fits a 12-fret neck, so this bar is reported only if the grace note's
    // fret is looked at too. The trill below does the same with frets 7 and 15.
    graced["notes"][0]["effect"] = {{"grace", {{"fret", 14}}}};
    Json trilled = at(3, 7);
    trilled["notes"][0]["effect"] = {{"trill", {{"fret", 15}}}};
    const Json neck = trackWith({{{at(1, 3), at(1, 12)}, {}},
                                 {{at(2, 2)}, {at(4, 13)}},
                                 {{graced}, {}},
                                 {{trilled}, {}},
                                 {{trackNotesBeat({trackNotesNote(1, 19), trackNotesNote(2, 12)})}, {}}});
    // The same notes on 12 frets give four bars in the second case, so an empty result here can
    // come only from the percussion flag.
    Json drums = withFrets(neck, 12);
    drums["isPercussionTrack"] = true;
    // Bar numbers in the results count from 0, so {4} is bar 5. A fret equal to the fret count is
    // still on the neck, and highestFret is 0 when nothing lies beyond it, even though the track
    // reaches fret 19.
    const Case cases[] = {
        {"24 frets when the track does not say", neck, {}, 0},
        {"12 frets: fret 12 is on the neck, 13 and up are not", withFrets(neck, 12), {1, 2, 3, 4}, 19},
        {"15 frets: the trill to 15 fits, the 19 does not", withFrets(neck, 15), {4}, 19},
        {"19 frets hold every note", withFrets(neck, 19), {}, 0},
        {"4 frets: every bar, the first for its fret 12", withFrets(neck, 4), {0, 1, 2, 3, 4}, 19},
        {"a drum track's frets are drum keys", drums, {}, 0},
    };
    for (const Case& c : cases) {
        const editing::NotesBeyondNeck beyond = editing::notesBeyondNeck(c.track);
        EXPECT_EQ(beyond.bars, c.bars) << c.name;
        EXPECT_EQ(beyond.highestFret, c.highestFret) << c.name;
    }
}
