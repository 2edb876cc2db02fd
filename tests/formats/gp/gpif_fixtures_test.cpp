// Whole-score behaviours that a walk over real files cannot pin, each from one small hand-written GPIF file.
#include "formats/gp/modern_import.h"

#include "formats/gp/modern_test_fixtures.h"
#include "model/score.h"

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp;
using namespace tesk::gp::test;

namespace {

// Packs the fixture into an archive first, so each test runs the whole import and not just the
// GPIF conversion.
Json importFixture(const char* name)
{
    return decodeModern(archiveOf(gpifFixture(QString::fromLatin1(name))));
}

// Returns a reference into the document, so the caller has to keep the document in a variable
// while using the beats; a temporary would leave the reference dangling.
const Json& beatsOf(const Json& document, std::size_t track, std::size_t bar, std::size_t voice)
{
    return document["song"]["tracks"][track]["measures"][bar]["voices"][voice]["beats"];
}

// Leaves out the track's offset: the result is the pitch of the string plus the fret.
int pitchOf(const Json& track, const Json& note)
{
    return track["strings"][note["string"].get<std::size_t>() - 1]["value"].get<int>() + note["value"].get<int>();
}

}

TEST(GpifFixtures, EveryFixtureBuildsAValidScore)
{
    for (const char* name : {"tuplets.gpif", "grace.gpif", "staves.gpif", "drums.gpif", "bends.gpif", "tempo.gpif",
                             "version8.gpif"}) {
        SCOPED_TRACE(name);
        // The import runs inside the checked expression, so an exception from decoding fails the
        // test just as one from the Score constructor does.
        EXPECT_NO_THROW(Score{importFixture(name)});
    }
}

TEST(GpifFixtures, TupletsAreBroughtToTheirNormalTimes)
{
    const Json document = importFixture("tuplets.gpif");
    const Json& beats = beatsOf(document, 0, 0, 0);
    ASSERT_EQ(beats.size(), 11u);
    // Checks the first and last beat of each group, as a wrong length adds up towards the end.
    // Quarters at 3:2 last 640, so the third starts at 960 + 2 * 640 = 2240; sixteenths at 5:4
    // last 192, so the fifth starts at 2880 + 4 * 192 = 3648; eighths at 3:2 last 320, so the last
    // one starts at 3840 + 2 * 320 = 4480 and ends the bar at 4800.
    struct Expected {
        std::size_t beat;
        int value, enters, times, start;
    } cases[] = {{0, 4, 3, 2, 960},  {2, 4, 3, 2, 2240},  {3, 16, 5, 4, 2880},
                 {7, 16, 5, 4, 3648}, {8, 8, 3, 2, 3840}, {10, 8, 3, 2, 4480}};
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.beat);
        const Json& beat = beats[e.beat];
        EXPECT_EQ(beat["duration"]["value"], e.value);
        EXPECT_EQ(beat["duration"]["tuplet"]["enters"], e.enters);
        EXPECT_EQ(beat["duration"]["tuplet"]["times"], e.times);
        EXPECT_EQ(beat["duration"]["isDotted"], false);
        EXPECT_EQ(beat["start"], e.start);
    }
}

TEST(GpifFixtures, GraceBeatFoldsIntoTheNoteOnItsString)
{
    const Json document = importFixture("grace.gpif");
    const Json& beats = beatsOf(document, 0, 0, 0);
    // The grace beat is gone from the list and takes no time: the beats around it stay a quarter
    // apart, at 1920 and 2880.
    ASSERT_EQ(beats.size(), 3u);
    EXPECT_EQ(beats[1]["start"], 1920);
    EXPECT_EQ(beats[2]["start"], 2880);
    EXPECT_EQ(beats[2]["status"]["value"], 2);
    const Json& note = beats[1]["notes"][0];
    EXPECT_EQ(note["string"], 3);
    EXPECT_EQ(note["value"], 9);
    EXPECT_EQ(note["velocity"], 79);
    const Json& grace = note["effect"]["grace"];
    // Stops here if no grace was made, because reading a key from a null value would throw and
    // hide the real cause.
    ASSERT_TRUE(grace.is_object());
    EXPECT_EQ(grace["fret"], 7);
    // The grace note keeps its own velocity, 111, apart from the 79 of the note it leads into.
    EXPECT_EQ(grace["velocity"], 111);
    EXPECT_EQ(grace["duration"], 32);
    EXPECT_EQ(grace["isOnBeat"], true);
    EXPECT_EQ(grace["isDead"], false);
    // The grace belongs to the note that follows, so the beat before it must stay without one.
    EXPECT_TRUE(beats[0]["notes"][0]["effect"]["grace"].is_null());
}

TEST(GpifFixtures, TwoStavesMergeIntoOneTrackKeepingEveryPitch)
{
    const Json document = importFixture("staves.gpif");
    const Json& tracks = document["song"]["tracks"];
    ASSERT_EQ(tracks.size(), 1u);
    const Json& track = tracks[0];
    EXPECT_EQ(track["name"], "Piano");
    EXPECT_EQ(track["number"], 1);
    EXPECT_EQ(track["channel"]["channel"], 2);
    std::vector<int> tuning;
    for (const Json& string : track["strings"])
        tuning.push_back(string["value"].get<int>());
    // Two guitar strings and the four bass strings make up the six. The low guitar strings are
    // gone, so a guitar note of pitch 43 has to sit on one of the remaining strings and still
    // sound the same.
    EXPECT_EQ(tuning, (std::vector<int>{64, 59, 43, 38, 33, 28}));
    const Json& guitar = beatsOf(document, 0, 0, 0);
    const Json& bass = beatsOf(document, 0, 0, 1);
    ASSERT_EQ(guitar.size(), 1u);
    ASSERT_EQ(bass.size(), 1u);
    EXPECT_EQ(pitchOf(track, guitar[0]["notes"][0]), 43);
    EXPECT_EQ(pitchOf(track, bass[0]["notes"][0]), 28);
}

TEST(GpifFixtures, DrumHitsBeyondSixAreReducedToTheLowestSounds)
{
    const Json document = importFixture("drums.gpif");
    EXPECT_EQ(document["importNotices"],
              Json::array({"Simultaneous drum hits beyond six were reduced by removing the highest-numbered sounds."}));
    std::vector<int> sounds;
    std::set<int> lines;
    // The limit of six holds for both voices together, so the sounds and lines are gathered over
    // the two before they are counted.
    for (std::size_t voice = 0; voice < 2; ++voice) {
        for (const Json& beat : beatsOf(document, 0, 0, voice)) {
            // Strings start at 1, so 0 lets the first note pass. The strictly rising check also
            // rules out two hits on one string within a beat.
            int previous = 0;
            for (const Json& note : beat["notes"]) {
                sounds.push_back(note["value"].get<int>());
                lines.insert(note["string"].get<int>());
                EXPECT_GT(note["string"].get<int>(), previous);
                previous = note["string"].get<int>();
                // The working mark used while choosing which hits to remove must not remain in the
                // finished document.
                EXPECT_FALSE(note.contains("_drop"));
            }
        }
    }
    std::sort(sounds.begin(), sounds.end());
    EXPECT_EQ(sounds, (std::vector<int>{36, 38, 42, 45, 46, 49}));
    // Six hits on six different lines: no line is shared, not even between the two voices.
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(document["song"]["tracks"][0]["channel"]["channel"], 9);
}

TEST(GpifFixtures, BendAndWhammyBecomeBendPoints)
{
    const Json document = importFixture("bends.gpif");
    const Json& beats = beatsOf(document, 0, 0, 0);
    const Json& bend = beats[0]["notes"][0]["effect"]["bend"];
    EXPECT_EQ(bend["type"]["value"], 1);
    std::vector<std::pair<int, int>> points;
    for (const Json& point : bend["points"])
        points.emplace_back(point["position"].get<int>(), point["value"].get<int>());
    // Each pair is a position and a value. Positions run from 0 at the start to 12 at the end, so
    // this bend rises to 4, holds until 7 and returns to 0.
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {4, 4}, {7, 4}, {12, 0}}));
    EXPECT_TRUE(beats[0]["effect"]["tremoloBar"].is_null());

    // The whammy bar as "WhammyBar" properties, as the attributes of a "Whammy" element, and both: the
    // properties win.
    struct Case {
        const char* name;
        std::size_t beat;
        std::vector<std::pair<int, int>> points;
    } cases[] = {
        {"properties", 1, {{0, 0}, {12, -2}}},
        {"element", 2, {{0, 0}, {4, -2}, {9, -4}}},
        {"both", 3, {{0, 0}, {12, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json& whammy = beats[c.beat]["effect"]["tremoloBar"];
        // A beat without a whammy curve has null here, as beat 0 does, so the object is checked
        // before its keys are read.
        ASSERT_TRUE(whammy.is_object());
        EXPECT_EQ(whammy["type"]["value"], 6);
        EXPECT_EQ(whammy["value"], 0);
        std::vector<std::pair<int, int>> curve;
        for (const Json& point : whammy["points"])
            curve.emplace_back(point["position"].get<int>(), point["value"].get<int>());
        EXPECT_EQ(curve, c.points);
    }
}

TEST(GpifFixtures, TempoChangeInsideABeatKeepsItsOffset)
{
    const Json document = importFixture("tempo.gpif");
    const Json& song = document["song"];
    EXPECT_EQ(song["tempo"], 90);
    EXPECT_EQ(song["tempoName"], "Slow");
    EXPECT_EQ(song["hideTempo"], false);
    // Bar index 1 is the second bar. The change comes a quarter into its first beat, so that beat
    // carries it with an offset of 960 ticks and the next beat gets none.
    const Json& beats = beatsOf(document, 0, 1, 0);
    ASSERT_EQ(beats.size(), 2u);
    const Json& change = beats[0]["effect"]["mixTableChange"];
    ASSERT_TRUE(change.is_object());
    EXPECT_EQ(change["tempo"]["value"], 140);
    EXPECT_EQ(change["_gpifOffset"], 960);
    EXPECT_EQ(change["tempoName"], "Faster");
    EXPECT_EQ(change["hideTempo"], true);
    // The change sets just the tempo; -1 says that it carries no wah setting.
    EXPECT_EQ(change["wah"]["value"], -1);
    EXPECT_TRUE(beats[1]["effect"]["mixTableChange"].is_null());
    // The opening tempo is held by the song itself, so the first beat of the score has no change
    // of its own.
    EXPECT_TRUE(beatsOf(document, 0, 0, 0)[0]["effect"]["mixTableChange"].is_null());
}

TEST(GpifFixtures, VersionEightRaisesVolumesAndQuietVelocities)
{
    const Json document = importFixture("version8.gpif");
    const Json& tracks = document["song"]["tracks"];
    EXPECT_EQ(document["sourceVersion"], "Rivare Pro 8.1.3");
    // Volume is raised for version 8 alone: this track gets 104 here and 96 when the same score is
    // read as version 7 below.
    EXPECT_EQ(tracks[0]["channel"]["volume"], 104);
    EXPECT_EQ(tracks[1]["channel"]["volume"], 72);
    EXPECT_EQ(tracks[0]["channel"]["balance"], 64);
    EXPECT_EQ(beatsOf(document, 0, 0, 0)[0]["notes"][0]["velocity"], 95);
    EXPECT_EQ(beatsOf(document, 1, 0, 0)[0]["notes"][0]["velocity"], 95);

    // The same score as version 7 keeps what was converted.
    QByteArray older = gpifFixture("version8.gpif");
    // Works on the raw bytes before packing. A replace that finds nothing changes nothing without
    // an error, but the score would then still count as version 8 and fail the volume check with
    // 104.
    older.replace(" 8.1.3 ", "7.6.0");
    const Json seven = decodeModern(archiveOf(older));
    EXPECT_EQ(seven["song"]["tracks"][0]["channel"]["volume"], 96);
    EXPECT_EQ(beatsOf(seven, 0, 0, 0)[0]["notes"][0]["velocity"], 95);
}
