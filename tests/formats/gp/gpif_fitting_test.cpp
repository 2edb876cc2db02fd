/*
 * Checks the two steps that make imported notes playable: fitGpifStrings, which finds a string for
 * notes with negative frets or sharing a string, and mergeGpifWorkingTracks, which joins the
 * staves of an instrument into one track with two voices. The helpers build small working tracks
 * straight from templates, with no XML involved. Both steps may change strings and frets, so
 * results are mostly compared by sounding pitch, which must survive.
 */
#include "formats/gp/gpif_convert.h"
#include "model/bar_list.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::gp;

namespace {

// Strings count from 1. The fret may be negative, which stands for a note below the nut: fret -2
// on the low E string, 40, sounds as 38.
Json fretNote(int string, int fret)
{
    Json n = gpifTemplate("Note");
    n["string"] = string;
    n["value"] = fret;
    return n;
}

// An empty list makes a rest: status 2 and an empty notes array. The default start is the first
// tick of bar 1.
Json slotBeat(std::vector<Json> notes, int start = 960)
{
    Json b = gpifTemplate("Beat");
    b["start"] = start;
    b["notes"] = notes;
    b["status"]["value"] = notes.empty() ? 2 : 1;
    return b;
}

// A working track of one bar whose two voice slots hold the given beats.
Json track(std::vector<int> tuning, std::vector<Json> slot0, std::vector<Json> slot1 = {}, int capo = 0)
{
    Json t = gpifTemplate("Track");
    t["strings"] = Json::array();
    for (const int pitch : tuning)
        t["strings"].push_back({{"$type", "RivareString"}, {"number", t["strings"].size() + 1}, {"value", pitch}});
    t["offset"] = capo;
    Json measure = gpifTemplate("Measure");
    measure["headerIndex"] = 0;
    measure["voices"][0]["beats"] = slot0;
    measure["voices"][1]["beats"] = slot1;
    t["measures"] = Json::array({measure});
    return t;
}

// String 1 first, as MIDI pitches, so index i holds string i + 1.
const std::vector<int> sixStrings = {64, 59, 55, 50, 45, 40};

// Adds string pitch, fret and capo for the notes of one voice in the first bar, in stored order.
// Strings count from 1, hence the - 1: string 6, fret 3, no capo gives 40 + 3 + 0 = 43.
std::vector<int> pitches(const Json& t, std::size_t slot)
{
    std::vector<int> result;
    for (const Json& b : t["measures"][0]["voices"][slot]["beats"])
        for (const Json& n : b["notes"])
            result.push_back(t["strings"][n["string"].get<std::size_t>() - 1]["value"].get<int>() + n["value"].get<int>() +
                             t["offset"].get<int>());
    return result;
}

std::vector<int> tuningOf(const Json& t)
{
    std::vector<int> tuning;
    for (const Json& string : t["strings"])
        tuning.push_back(string["value"].get<int>());
    return tuning;
}

}

// Tunings string 1 first; pitches as MIDI numbers (E2 40, G4 67, A4 69).
TEST(GpifFitting, TuningsStayAsWrittenAndOnlyNotesBelowEveryStringLowerOne)
{
    // Re-entrant tuning: the lowest string is string 3 with 60, not the last one, so code that
    // takes the last string for the lowest fails here.
    const std::vector<int> ukulele = {69, 64, 60, 67};
    const std::vector<int> fiveStringBass = {55, 50, 45, 40, 35};
    const std::string moved = "Notes of track 2 (\"Uke\") that the file places below the nut or two to a string were "
                              "moved to other strings, sounding as written (bar\u00A01).";
    // A note is moved if another string can hold its pitch: 40 - 2 = 38 on the bass fits the B
    // string, 35, at fret 3, and 45 - 2 = 43 on the guitar fits the low E at fret 3. A string is
    // lowered just when the pitch lies under the whole tuning, as 60 - 1 = 59 on the ukulele, and
    // then by no more than the note needs.
    struct Case {
        const char* name;
        std::vector<int> tuning;
        std::vector<Json> notes;
        std::vector<int> keptTuning;
        std::vector<int> pitches;
        std::vector<std::string> notices;
    } cases[] = {
        {"playable notes on a guitar", sixStrings, {fretNote(1, 0), fretNote(6, 3)}, sixStrings, {43, 64}, {}},
        // The high fourth string G4 sounds above the third, C4; the C sharp on the third string lies above no string.
        {"re-entrant ukulele", ukulele, {fretNote(4, 1), fretNote(3, 1)}, ukulele, {61, 68}, {}},
        {"ukulele note below its lowest string, C4", ukulele, {fretNote(3, -1)}, {69, 64, 59, 67}, {59},
         {"String 3 of track 2 (\"Uke\") was lowered from C4 to B3 for notes below the tuning the file gives it (bar\u00A01)."}},
        {"guitar note below the low E", sixStrings, {fretNote(6, -2)}, {64, 59, 55, 50, 45, 38}, {38},
         {"String 6 of track 2 (\"Uke\") was lowered from E2 to D2 for notes below the tuning the file gives it (bar\u00A01)."}},
        // The low B string is used by no note: the D below the nut of the E string goes there, the B stays.
        {"bass note below the nut above an unused low string", fiveStringBass, {fretNote(4, -2)}, fiveStringBass, {38},
         {moved}},
        {"negative fret above the low E", sixStrings, {fretNote(5, -2)}, sixStrings, {43}, {moved}},
        {"two notes on one string", sixStrings, {fretNote(3, 2), fretNote(3, 5)}, sixStrings, {57, 60}, {moved}},
    };
    for (const Case& c : cases) {
        // A new context for each case, since notices collect in it and would otherwise carry over
        // to the next one.
        GpifContext context;
        context.trackNumber = 2;
        context.trackName = "Uke";
        Json t = track(c.tuning, {slotBeat(c.notes)});
        // A full copy, taken before fitting, so that cases without notices can show that the track
        // was left exactly as it was, strings and frets included.
        const Json before = t;
        fitGpifStrings(context, t);
        std::vector<int> sounding = pitches(t, 0);
        // Moving notes may change their order within the beat, so pitches are compared in
        // ascending order.
        std::sort(sounding.begin(), sounding.end());
        EXPECT_EQ(tuningOf(t), c.keptTuning) << c.name;
        EXPECT_EQ(sounding, c.pitches) << c.name;
        EXPECT_TRUE(context.notices.empty()) << c.name;
        std::vector<std::string> notices;
        // Each sentence is stored once with the bars it applies to; the bar list is added here to
        // get the text a reader would see.
        for (const auto& [sentence, bars] : context.barNotices)
            notices.push_back((sentence + " (" + tesk::barList(bars) + ").").toStdString());
        EXPECT_EQ(notices, c.notices) << c.name;
        if (c.notices.empty()) {
            EXPECT_EQ(t, before) << c.name;
        }
    }
    GpifContext context;
    // 40 - 41 = -1 is under the lowest MIDI pitch, 0, so no lowering of the string can help and
    // the fit must refuse.
    Json below = track(sixStrings, {slotBeat({fretNote(6, -41)})});
    EXPECT_EQ(errorOf([&] { fitGpifStrings(context, below); }), "GPIF note is below the MIDI pitch range");
}

TEST(GpifMerge, StavesMergeIntoTwoVoicesKeepingPitchesAndTheFirstTracksSettings)
{
    GpifContext context;
    Json song = gpifTemplate("Song");
    Json first = track(sixStrings, {slotBeat({fretNote(6, 3)})});
    first["name"] = "Piano \u2014 Staff 1";
    first["channel"]["channel"] = 5;
    // Four bass strings with a capo at 2, so the open string 4 sounds as 28 + 2 = 30.
    Json second = track({43, 38, 33, 28}, {slotBeat({fretNote(4, 0)})}, {}, 2);
    song["tracks"] = Json::array({first, second});
    GpifNode element;
    GpifNode name;
    name.name = "Name";
    // The spaces around the name must be trimmed; the result then replaces the first track's own
    // name with its staff suffix.
    name.text = " Piano ";
    element.children.push_back(name);
    mergeGpifWorkingTracks(context, song, 0, element);
    ASSERT_EQ(song["tracks"].size(), 1u);
    const Json& merged = song["tracks"][0];
    EXPECT_EQ(merged["name"], "Piano");
    EXPECT_EQ(merged["channel"]["channel"], 5);
    EXPECT_EQ(merged["strings"].size(), 6u);
    // The second staff's capo is folded into its string pitches, 28 + 2 = 30 and 43 + 2 = 45,
    // because the merged track keeps the first staff's capo of 0.
    EXPECT_EQ(merged["strings"][5]["value"], 30);
    EXPECT_EQ(merged["strings"][2]["value"], 45);
    EXPECT_EQ(pitches(merged, 0), std::vector<int>{43});
    EXPECT_EQ(pitches(merged, 1), std::vector<int>{30});
}

TEST(GpifMerge, UnfilledSlotIsEmptyNeverASecondCopy)
{
    // The first staff's notes are all in its second voice: they move to slot 0 and slot 1 stays empty.
    GpifContext context;
    Json song = gpifTemplate("Song");
    song["tracks"] = Json::array({track(sixStrings, {slotBeat({})}, {slotBeat({fretNote(1, 0)})}), track(sixStrings, {slotBeat({})})});
    // An empty node is enough here: the element supplies the name, which this test does not check.
    mergeGpifWorkingTracks(context, song, 0, GpifNode{});
    const Json& voices = song["tracks"][0]["measures"][0]["voices"];
    EXPECT_EQ(pitches(song["tracks"][0], 0), std::vector<int>{64});
    // One voice with notes fills one slot. The other must have no beats at all, or the same notes
    // would play twice.
    EXPECT_TRUE(voices[1]["beats"].empty());
}

TEST(GpifMerge, MoreThanTwoVoicesWithNotesAreRefused)
{
    GpifContext context;
    Json song = gpifTemplate("Song");
    // Two voices with notes on the first staff and one on the second make three in the same bar,
    // one more than the slots can take.
    song["tracks"] = Json::array({track(sixStrings, {slotBeat({fretNote(1, 0)})}, {slotBeat({fretNote(2, 0)})}),
                                  track(sixStrings, {slotBeat({fretNote(3, 0)})})});
    EXPECT_EQ(errorOf([&] { mergeGpifWorkingTracks(context, song, 0, GpifNode{}); }),
              "More than two voices play at once on one staff in track 1, bar\u00A01; a staff in this program holds at most "
              "two.");
}

// Voices 1 and 2 play in bar 1, voices 1 and 3 in bar 2: voice 3 takes the second voice in the bar where voice 2
// rests, and no bar holds more than two.
TEST(GpifMerge, AThirdVoiceTakesTheVoiceThatRestsInItsBar)
{
    // Appends the first bar of the second track to a copy of the first. The header index and the
    // beat starts must move along with it: a bar of 4/4 is 3840 ticks, so bar 2 starts at 960 +
    // 3840 = 4800.
    const auto twoBars = [](Json first, const Json& second) {
        Json measure = second["measures"][0];
        measure["headerIndex"] = 1;
        for (Json& voice : measure["voices"])
            for (Json& beat : voice["beats"])
                beat["start"] = 4800;
        first["measures"].push_back(std::move(measure));
        return first;
    };
    GpifContext context;
    Json song = gpifTemplate("Song");
    const Json voices12 = twoBars(track(sixStrings, {slotBeat({fretNote(1, 0)})}, {slotBeat({fretNote(2, 1)})}),
                                  track(sixStrings, {slotBeat({fretNote(1, 3)})}, {slotBeat({})}));
    const Json voice3 = twoBars(track(sixStrings, {slotBeat({})}), track(sixStrings, {slotBeat({fretNote(3, 2)})}));
    song["tracks"] = Json::array({voices12, voice3});
    mergeGpifWorkingTracks(context, song, 0, GpifNode{});
    ASSERT_EQ(song["tracks"].size(), 1u);
    const Json& merged = song["tracks"][0];
    // Like pitches(), but for any bar, and without the capo, which is 0 on both staves here.
    const auto pitchesOf = [&](std::size_t bar, std::size_t voice) {
        std::vector<int> result;
        for (const Json& beat : merged["measures"][bar]["voices"][voice]["beats"])
            for (const Json& note : beat["notes"])
                result.push_back(merged["strings"][note["string"].get<std::size_t>() - 1]["value"].get<int>() +
                                 note["value"].get<int>());
        return result;
    };
    // E4, C4; G4 and the A3 of voice 3.
    EXPECT_EQ(pitchesOf(0, 0), std::vector<int>{64});
    EXPECT_EQ(pitchesOf(0, 1), std::vector<int>{60});
    // In bar 2 voice 1 plays 64 + 3 = 67 and voice 2 rests, so voice 3, with 55 + 2 = 57, gets
    // slot 1. The slot is chosen per bar, not once for the whole track.
    EXPECT_EQ(pitchesOf(1, 0), std::vector<int>{67});
    EXPECT_EQ(pitchesOf(1, 1), std::vector<int>{57});
}
