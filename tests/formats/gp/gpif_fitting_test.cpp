#include "formats/gp/gpif_convert.h"
#include "tests/common/error_text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tesk;
using namespace tesk::gp;

namespace {

Json fretNote(int string, int fret)
{
    Json n = gpifTemplate("Note");
    n["string"] = string;
    n["value"] = fret;
    return n;
}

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

const std::vector<int> sixStrings = {64, 59, 55, 50, 45, 40};

std::vector<int> pitches(const Json& t, std::size_t slot)
{
    std::vector<int> result;
    for (const Json& b : t["measures"][0]["voices"][slot]["beats"])
        for (const Json& n : b["notes"])
            result.push_back(t["strings"][n["string"].get<std::size_t>() - 1]["value"].get<int>() + n["value"].get<int>() +
                             t["offset"].get<int>());
    return result;
}

const QString lowered = "The lowest string was lowered to preserve notes below the source tuning.";
const QString moved = "Notes with negative source frets were moved to playable strings without changing their pitches.";

}

TEST(GpifFitting, PlayableTrackIsLeftAlone)
{
    GpifContext context;
    Json t = track(sixStrings, {slotBeat({fretNote(1, 0), fretNote(6, 3)})});
    const Json before = t;
    fitGpifStrings(context, t);
    EXPECT_EQ(t, before);
    EXPECT_TRUE(context.notices.empty());
}

TEST(GpifFitting, NotesBelowTheTuningLowerTheLastString)
{
    GpifContext context;
    Json t = track(sixStrings, {slotBeat({fretNote(6, -2)})});
    fitGpifStrings(context, t);
    EXPECT_EQ(t["strings"][5]["value"], 38);
    EXPECT_EQ(pitches(t, 0), std::vector<int>{38});
    EXPECT_EQ(context.notices, std::set<QString>{lowered});
}

TEST(GpifFitting, NegativeFretsAndSharedStringsAreRefrettedWithTheSecondNotice)
{
    struct Case {
        const char* name;
        std::vector<Json> notes;
        std::vector<int> pitches;
    } cases[] = {
        {"negative fret above the last string", {fretNote(5, -2)}, {43}},
        {"two notes on one string", {fretNote(3, 2), fretNote(3, 5)}, {57, 60}},
    };
    for (const Case& c : cases) {
        GpifContext context;
        Json t = track(sixStrings, {slotBeat(c.notes)});
        fitGpifStrings(context, t);
        std::vector<int> sounding = pitches(t, 0);
        std::sort(sounding.begin(), sounding.end());
        EXPECT_EQ(sounding, c.pitches) << c.name;
        EXPECT_EQ(t["strings"][5]["value"], 40) << c.name;
        EXPECT_EQ(context.notices, std::set<QString>{moved}) << c.name;
    }
    GpifContext context;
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
    Json second = track({43, 38, 33, 28}, {slotBeat({fretNote(4, 0)})}, {}, 2);
    song["tracks"] = Json::array({first, second});
    GpifNode element;
    GpifNode name;
    name.name = "Name";
    name.text = " Piano ";
    element.children.push_back(name);
    mergeGpifWorkingTracks(context, song, 0, element);
    ASSERT_EQ(song["tracks"].size(), 1u);
    const Json& merged = song["tracks"][0];
    EXPECT_EQ(merged["name"], "Piano");
    EXPECT_EQ(merged["channel"]["channel"], 5);
    EXPECT_EQ(merged["strings"].size(), 6u);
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
    mergeGpifWorkingTracks(context, song, 0, GpifNode{});
    const Json& voices = song["tracks"][0]["measures"][0]["voices"];
    EXPECT_EQ(pitches(song["tracks"][0], 0), std::vector<int>{64});
    EXPECT_TRUE(voices[1]["beats"].empty());
}

TEST(GpifMerge, MoreThanTwoVoicesWithNotesAreRefused)
{
    GpifContext context;
    Json song = gpifTemplate("Song");
    song["tracks"] = Json::array({track(sixStrings, {slotBeat({fretNote(1, 0)})}, {slotBeat({fretNote(2, 0)})}),
                                  track(sixStrings, {slotBeat({fretNote(3, 0)})})});
    EXPECT_EQ(errorOf([&] { mergeGpifWorkingTracks(context, song, 0, GpifNode{}); }),
              "This GPIF instrument requires more than two independent voices");
}
