/*
 * Checks how a JSON document becomes a compiled Score: which documents are accepted, which are
 * refused and with what message, and what the compiled fields hold. The limit tests are tables of
 * ScoreCase, where each change is applied to a fresh one-note document that runCases then hands to
 * the constructor. The remaining Score tests compile a document and look at its fields, its light
 * copy, or builds running in parallel. ElementCounter is tested directly with hand-made bars,
 * because its limits are in the millions.
 */
#include "model/score.h"

#include "model/element_counter.h"
#include "model/outcome.h"
#include "model/score_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace {

using tesk::Json;
using namespace tesk::testing;

// Shared by the range checks of tempo, capo, channel, program, clef transposition, open strings
// and note velocity, so the message alone does not tell which field was refused; the case name
// does.
const char* const valueOutOfBounds = "Score value out of bounds";

// One bar of 4/4 on one six-string track, with one quarter note.
Json oneQuarterDocument()
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {note(1, 0)}));
    return builder.document();
}

// Returns a reference into the document, so assignments through it edit the document. Being the
// non-const operator[], it would also add a missing "song" as null.
Json& songOf(Json& document)
{
    return document["song"];
}

Json& trackOf(Json& document)
{
    return document["song"]["tracks"][0];
}

// One row of a limit table: the change made to an otherwise valid document, and what the
// constructor must then do.
struct ScoreCase {
    const char* name;
    std::function<void(Json&)> change;
    Outcome outcome;
};

// The closure copies the value but only the pointer of the key, so the key must outlive it; the
// string literals used in the tables do.
template<typename Value>
std::function<void(Json&)> setTrack(const char* key, Value value)
{
    return [=](Json& d) { trackOf(d)[key] = value; };
}

template<typename Value>
std::function<void(Json&)> setChannel(const char* key, Value value)
{
    return [=](Json& d) { trackOf(d)["channel"][key] = value; };
}

// Replaces the tuning with one string for each value. The number comes from the array size before
// the push, so {64, 128} gives string 1 at 64 and string 2 at 128; an empty list leaves a track
// without strings.
std::function<void(Json&)> setStrings(std::vector<Json> values)
{
    return [=](Json& d) {
        Json& strings = trackOf(d)["strings"];
        strings = Json::array();
        for (const Json& value : values)
            strings.push_back({{"$type", "RivareString"}, {"number", strings.size() + 1}, {"value", value}});
    };
}

// Headers are only read through the measures of tracks, so a trackless song can hold placeholders.
std::function<void(Json&)> trackless(std::size_t headers)
{
    return [=](Json& d) {
        songOf(d)["tracks"] = Json::array();
        // A vector of default Json values is an array of nulls, so 100,000 bars cost little to set
        // up.
        songOf(d)["measureHeaders"] = Json(std::vector<Json>(headers));
    };
}

// The track is copied out before the array that holds it is replaced. All copies keep the single
// measure that matches the single header, so the bar counts still agree and only the track limit
// is tested.
std::function<void(Json&)> copiesOfTrack(std::size_t count)
{
    return [=](Json& d) {
        const Json track = trackOf(d);
        songOf(d)["tracks"] = Json(std::vector<Json>(count, track));
    };
}

// A new document for each row keeps changes from adding up. The callable moves that document into
// the score, so it can build only once.
void runCases(const std::vector<ScoreCase>& cases)
{
    for (const auto& c : cases) {
        Json document = oneQuarterDocument();
        c.change(document);
        expectOutcome(c.outcome, c.name, [&] { tesk::Score score(std::move(document)); });
    }
}

// The first row has two faults, an unsupported version and a tempo of 0, and expects the schema
// message, which pins the order of the checks. The libraryError rows expect text from the JSON
// library's own exceptions.
TEST(Score, SchemaIsCheckedBeforeAnythingElse)
{
    runCases({
        {"schema version 3 with a bad tempo",
            [](Json& d) {
                d["schemaVersion"] = 3;
                songOf(d)["tempo"] = 0;
            },
            refused("Unsupported score schema")},
        {"another schema", [](Json& d) { d["schema"] = "tesk.clipboard"; }, refused("Unsupported score schema")},
        {"schema version 2.0 matches 2", [](Json& d) { d["schemaVersion"] = 2.0; }, accepted()},
        {"schema version as text", [](Json& d) { d["schemaVersion"] = "2"; }, refused("Unsupported score schema")},
        {"no schema", [](Json& d) { d.erase("schema"); }, libraryError("key 'schema' not found")},
        {"no song", [](Json& d) { d.erase("song"); }, libraryError("key 'song' not found")},
        {"not an object", [](Json& d) { d = Json::array(); }, libraryError("with array")},
    });
}

// Fractions are cut before the range check: 1000.9 becomes 1000 and passes, while 1001 is refused.
// A song needs at least one header but may have no tracks.
TEST(Score, SongLimitsHoldAtTheBoundaryAndRefuseOnePast)
{
    runCases({
        {"tempo 1", [](Json& d) { songOf(d)["tempo"] = 1; }, accepted()},
        {"tempo 1000", [](Json& d) { songOf(d)["tempo"] = 1000; }, accepted()},
        {"tempo 0", [](Json& d) { songOf(d)["tempo"] = 0; }, refused(valueOutOfBounds)},
        {"tempo 1001", [](Json& d) { songOf(d)["tempo"] = 1001; }, refused(valueOutOfBounds)},
        {"tempo 1000.9 truncates", [](Json& d) { songOf(d)["tempo"] = 1000.9; }, accepted()},
        {"no measure headers", trackless(0), refused("Score count limit exceeded")},
        {"100,000 bars", trackless(100000), accepted()},
        {"100,001 bars", trackless(100001), refused("Score count limit exceeded")},
        {"no tracks", trackless(1), accepted()},
        {"256 tracks", copiesOfTrack(256), accepted()},
        {"257 tracks", copiesOfTrack(257), refused("Score count limit exceeded")},
        {"title as number", [](Json& d) { songOf(d)["title"] = 7; }, libraryError("type must be string, but is number")},
        {"no artist", [](Json& d) { songOf(d).erase("artist"); }, libraryError("key 'artist' not found")},
    });
}

// Each limit is tried on its last good value and one step beyond. Program -1 is accepted although
// channel -1 is not, and 127.9 as an open string is cut to 127. Wrong JSON types fail with a
// library error and not with a bounds refusal.
TEST(Score, TrackLimitsHoldAtTheBoundaryAndRefuseOnePast)
{
    runCases({
        {"capo 36", setTrack("offset", 36), accepted()},
        {"capo 37", setTrack("offset", 37), refused(valueOutOfBounds)},
        {"capo -1", setTrack("offset", -1), refused(valueOutOfBounds)},
        {"channel 255", setChannel("channel", 255), accepted()},
        {"channel 256", setChannel("channel", 256), refused(valueOutOfBounds)},
        {"channel -1", setChannel("channel", -1), refused(valueOutOfBounds)},
        {"effect channel 256", setChannel("effectChannel", 256), refused(valueOutOfBounds)},
        {"program -1", setChannel("instrument", -1), accepted()},
        {"program 127", setChannel("instrument", 127), accepted()},
        {"program 128", setChannel("instrument", 128), refused(valueOutOfBounds)},
        {"program -2", setChannel("instrument", -2), refused(valueOutOfBounds)},
        {"clef transposition 48", setTrack("clefTranspose", 48), accepted()},
        {"clef transposition -48", setTrack("clefTranspose", -48), accepted()},
        {"clef transposition 49", setTrack("clefTranspose", 49), refused(valueOutOfBounds)},
        {"clef transposition -49", setTrack("clefTranspose", -49), refused(valueOutOfBounds)},
        {"one string", setStrings({40}), accepted()},
        {"16 strings", setStrings(std::vector<Json>(16, 40)), accepted()},
        {"17 strings", setStrings(std::vector<Json>(17, 40)), refused("Unsupported string count")},
        {"no strings", setStrings({}), refused("Unsupported string count")},
        {"open string 0 and 127", setStrings({0, 127}), accepted()},
        {"open string 128", setStrings({64, 128}), refused(valueOutOfBounds)},
        {"open string -1", setStrings({-1}), refused(valueOutOfBounds)},
        {"open string 127.9 truncates", setStrings({127.9}), accepted()},
        {"open string as text", setStrings({"E"}), libraryError("type must be number, but is string")},
        {"one measure fewer than headers",
            [](Json& d) {
                songOf(d)["measureHeaders"].push_back(songOf(d)["measureHeaders"][0]);
                // The second header follows a 4/4 bar that starts at 960 and lasts 3840 ticks, so
                // it starts at 4800. The track still has one measure for two headers, which is the
                // mismatch under test.
                songOf(d)["measureHeaders"][1]["start"] = 4800;
            },
            refused("Inconsistent bar count")},
        {"name as number", setTrack("name", 1), libraryError("type must be string, but is number")},
        {"percussion flag as number", setTrack("isPercussionTrack", 0), libraryError("type must be boolean")},
        {"12-string flag as text", setTrack("is12StringedRivareTrack", "no"), libraryError("type must be boolean")},
        {"no channel", [](Json& d) { trackOf(d).erase("channel"); }, libraryError("key 'channel' not found")},
        {"a bar's own refusal fails the score", [](Json& d) { trackOf(d)["measures"][0]["voices"][0]["beats"][0]["notes"][0]["velocity"] = 128; },
            refused(valueOutOfBounds)},
    });
}

TEST(Score, BlankScoreCompilesIntoOneEmptyBarOfSixStrings)
{
    const tesk::Score score(tesk::editing::blankScore());
    EXPECT_EQ(score.title, "Untitled");
    EXPECT_EQ(score.artist, "");
    EXPECT_EQ(score.tempo, 120);
    EXPECT_EQ(score.barCount, 1);
    ASSERT_EQ(score.tracks.size(), 1u);
    const tesk::Track& track = score.tracks[0];
    EXPECT_EQ(track.name, "Rivare");
    EXPECT_EQ(track.stringCount, 6);
    EXPECT_EQ(track.tuning, (std::vector<int>{64, 59, 55, 50, 45, 40}));
    EXPECT_EQ(track.instrument, 30);
    ASSERT_EQ(track.measures.size(), 1u);
    // Ticks begin at 960, one quarter note, and not at 0; the length of 3840 is four quarters.
    EXPECT_EQ(track.measures[0].start, 960);
    EXPECT_EQ(track.measures[0].length, 3840);
    EXPECT_EQ(track.measures[0].numerator, 4);
    EXPECT_TRUE(track.measures[0].beats.empty());
}

// The light copy has its own compiled bars, but its document is cut down to the song, with track
// objects that keep settings such as isSolo and channel and lose their measures.
TEST(Score, ALightCopyKeepsTheCompiledBarsAndTheTrackObjectsWithoutTheirMeasures)
{
    Json document = tesk::editing::blankScore();
    document["song"]["title"] = "Copied";
    document["song"]["tracks"][0]["isSolo"] = true;
    const tesk::Score score(std::move(document));
    tesk::Score copy = tesk::Score::lightCopy(score);
    EXPECT_EQ(copy.title, "Copied");
    EXPECT_EQ(copy.tempo, 120);
    EXPECT_EQ(copy.barCount, 1);
    ASSERT_EQ(copy.tracks.size(), 1u);
    EXPECT_EQ(copy.tracks[0].measures.size(), 1u);
    EXPECT_EQ(copy.document.size(), 1u) << "only the song";
    const Json& track = copy.document.at("song").at("tracks").at(0);
    EXPECT_FALSE(track.contains("measures"));
    EXPECT_EQ(track.at("isSolo"), true);
    EXPECT_EQ(track.at("channel"), score.document["song"]["tracks"][0]["channel"]);

    // Changing a bar in the copy shows that the two scores do not share their measures.
    copy.tracks[0].measures[0].length = 1;
    EXPECT_EQ(score.tracks[0].measures[0].length, 3840) << "the copy is the copy's own";
}

// The first track leaves out or nulls optional keys to reach the defaults; the second starts as a
// copy of it and sets some of them, so both outcomes are seen in one score.
TEST(Score, TrackFieldsAndTheirAbsentDefaults)
{
    Json document = oneQuarterDocument();
    Json& track = trackOf(document);
    track["name"] = "Bass";
    track["offset"] = 3;
    track["isPercussionTrack"] = true;
    track["channel"]["channel"] = 9;
    track["channel"].erase("effectChannel");
    track["channel"]["instrument"] = 33;
    track["clefTranspose"] = nullptr;
    track.erase("is12StringedRivareTrack");
    track.erase("isBanjoTrack");
    track["settings"]["forceChannels"] = true;
    Json second = track;
    // With the whole settings object gone, the loop at the end still expects forceChannels to be
    // false, so loading has to supply it.
    second.erase("settings");
    second["clefTranspose"] = -12;
    second["channel"]["effectChannel"] = 10;
    second["isBanjoTrack"] = true;
    // The push may move the array's elements, so the reference `track` must not be used after it.
    songOf(document)["tracks"].push_back(second);

    const tesk::Score score(std::move(document));
    ASSERT_EQ(score.tracks.size(), 2u);
    const tesk::Track& bass = score.tracks[0];
    EXPECT_EQ(bass.name, "Bass");
    EXPECT_EQ(bass.offset, 3);
    EXPECT_TRUE(bass.isPercussionTrack);
    EXPECT_EQ(bass.channel, 9);
    EXPECT_EQ(bass.effectChannel, 9) << "an absent effect channel is the channel";
    EXPECT_EQ(bass.instrument, 33);
    EXPECT_EQ(bass.clefTranspose, 0) << "a null clef transposition is 0";
    EXPECT_FALSE(bass.is12StringedRivareTrack);
    EXPECT_FALSE(bass.isBanjoTrack);
    EXPECT_EQ(bass.transposition, 0);
    EXPECT_EQ(score.tracks[1].clefTranspose, -12);
    EXPECT_EQ(score.tracks[1].effectChannel, 10);
    EXPECT_TRUE(score.tracks[1].isBanjoTrack);
    ASSERT_EQ(bass.measures.size(), 1u);
    EXPECT_EQ(bass.measures[0].beats.size(), 1u);

    for (const Json& each : score.document["song"]["tracks"])
        EXPECT_EQ(each["settings"]["forceChannels"], false) << "channels are never forced after loading";
}

// Four builds run at once, each from its own copy of the document. Each result is 50 bars of the
// first track plus the single beat in the last bar of the second, so 51.
TEST(Score, BuildsOnWorkerThreadsAtTheSameTime)
{
    ScoreBuilder builder;
    builder.track(4);
    for (int bar = 0; bar < 50; ++bar)
        builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 5)})).onTrack(1).beat(beat(duration(1), {note(4, 0)}));
    const Json document = builder.document();
    std::vector<std::future<std::size_t>> results;
    for (int i = 0; i < 4; ++i)
        results.push_back(std::async(std::launch::async, [document] {
            const tesk::Score score{Json(document)};
            return score.tracks[0].measures.size() + score.tracks[1].measures.back().beats.size();
        }));
    for (auto& result : results)
        EXPECT_EQ(result.get(), 51u);
}

TEST(ElementCounter, BeatAndNoteLimitsHoldAtTheBoundaryAndRefuseOnePast)
{
    struct Case {
        const char* name;
        int beatsPerBar;
        int notesPerBeat;
        std::size_t bars;
        Outcome outcome;
    };
    // The totals run over every bar given, whichever track it came from.
    const std::vector<Case> cases = {
        {"2,000,000 beats", 8000, 0, 250, accepted()},
        {"2,000,001 beats", 8000, 0, 251, refused("Beat limit exceeded")},
        {"4,000,000 notes", 8000, 16, 31, accepted()},
        {"4,000,001 notes", 8000, 16, 31, refused("Note limit exceeded")},
    };
    // One bar is built for each case and counted repeatedly, so the totals reach millions while
    // memory holds only that bar.
    for (const auto& c : cases) {
        tesk::Measure bar;
        bar.beats.resize(static_cast<std::size_t>(c.beatsPerBar));
        for (tesk::Beat& each : bar.beats)
            each.notes.resize(static_cast<std::size_t>(c.notesPerBeat));
        tesk::ElementCounter counter;
        expectOutcome(c.outcome, c.name, [&] {
            // In the note cases the loop counts 8000 x 16 x 31 = 3,968,000 notes, and 32,000 are
            // left for the extra beat below; that beat gets one more where a refusal is expected.
            for (std::size_t i = 0; i < c.bars; ++i)
                counter.add(bar);
            // Top the note count up to exactly the limit, or one past it.
            tesk::Measure rest;
            if (c.notesPerBeat > 0) {
                const std::size_t remaining = tesk::maxScoreNotes - counter.notes();
                rest.beats.resize(1);
                rest.beats[0].notes.resize(c.outcome.kind == Outcome::accepted ? remaining : remaining + 1);
                counter.add(rest);
            }
        });
    }
}

}
