#include "editing/header_commit.h"

#include "common/error_text.h"
#include "edit_host_fixture.h"
#include "editing/json_footprint.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;

Json headerOf(const RecordingHost& host, int bar)
{
    return host.score->document["song"]["measureHeaders"][static_cast<std::size_t>(bar)];
}

TEST(CommitHeaders, HeadersEqualToTheLiveOnesAreLeftOutOfTheStep)
{
    RecordingHost host(quarterScore(4, 3));
    Json repeat = headerOf(host, 2);
    repeat["repeatClose"] = 2;
    tesk::editing::commitHeaders(host, QStringLiteral("Repeat close"), {{1, headerOf(host, 1)}, {2, repeat}});
    ASSERT_EQ(host.stack.entries.size(), 1u);
    RecordingHost alone(quarterScore(4, 3));
    tesk::editing::commitHeaders(alone, QStringLiteral("Repeat close"), {{2, repeat}});
    EXPECT_EQ(host.stack.entries[0].cost, alone.stack.entries[0].cost) << "only bar 3 is counted";
    for (const tesk::Track& track : host.score->tracks) {
        EXPECT_EQ(track.measures[2].repeatClose, 2);
        EXPECT_EQ(track.measures[1].repeatClose, -1);
    }
    EXPECT_TRUE(host.saw("header 2"));
    EXPECT_FALSE(host.saw("header 1"));
    EXPECT_TRUE(host.saw("markers"));

    host.stack.undo();
    for (const tesk::Track& track : host.score->tracks)
        EXPECT_EQ(track.measures[2].repeatClose, -1);
    EXPECT_EQ(headerOf(host, 2)["repeatClose"], -1);

    tesk::editing::commitHeaders(host, QStringLiteral("Nothing"), {{0, headerOf(host, 0)}});
    EXPECT_EQ(host.stack.entries.size(), 1u) << "nothing left to record";
}

TEST(CommitHeaders, RemovingAMarkerClearsItInEveryTrack)
{
    Json document = quarterScore(3, 2);
    document["song"]["measureHeaders"][1]["marker"] = {{"$type", "Marker"}, {"title", "Chorus"}, {"color", nullptr}};
    RecordingHost host(std::move(document));
    ASSERT_TRUE(host.score->tracks[1].measures[1].hasMarker);
    Json cleared = headerOf(host, 1);
    cleared["marker"] = nullptr;
    tesk::editing::commitHeaders(host, QStringLiteral("Delete section marker"), {{1, cleared}});
    for (const tesk::Track& track : host.score->tracks) {
        EXPECT_FALSE(track.measures[1].hasMarker);
        EXPECT_EQ(track.measures[1].markerTitle, "");
    }
    host.stack.undo();
    EXPECT_EQ(host.score->tracks[1].measures[1].markerTitle, "Chorus");
}

TEST(CommitHeaders, RefusesHeadersTheScoreCannotHoldBeforeAnythingChanged)
{
    struct Case {
        const char* name;
        int bar;
        std::function<void(Json&)> edit;
        const char* message;
    } const cases[] = {
        {"bar past the end", 3, [](Json& h) { h["hasDoubleBar"] = true; }, "Invalid bar header."},
        {"negative bar", -1, [](Json& h) { h["hasDoubleBar"] = true; }, "Invalid bar header."},
        {"repeat close above 255", 0, [](Json& h) { h["repeatClose"] = 300; }, "Invalid bar header."},
        {"repeat close below -1", 0, [](Json& h) { h["repeatClose"] = -2; }, "Invalid bar header."},
        {"alternate mask above 255", 0, [](Json& h) { h["repeatAlternative"] = 256; }, "Invalid bar header."},
        {"double bar not a boolean", 0, [](Json& h) { h["hasDoubleBar"] = "yes"; }, "Invalid bar header."},
        {"repeat open missing", 0, [](Json& h) { h.erase("isRepeatOpen"); }, "Invalid bar header."},
        {"marker without a title", 0, [](Json& h) { h["marker"] = {{"color", nullptr}}; }, "Invalid bar header."},
        {"marker title not a text", 0, [](Json& h) { h["marker"] = {{"title", 4}}; }, "Invalid bar header."},
        {"time signature the score cannot hold", 0, [](Json& h) { h["timeSignature"]["numerator"] = 0; },
         "Score value out of bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host(quarterScore(3, 2));
        const Json before = host.score->document;
        Json header = headerOf(host, 0);
        c.edit(header);
        EXPECT_EQ(errorOf([&] { tesk::editing::commitHeaders(host, QStringLiteral("Bar"), {{c.bar, header}}); }),
                  c.message);
        EXPECT_EQ(host.score->document, before);
        EXPECT_EQ(host.stack.entries.size(), 0u);
    }
}

TEST(CommitStartingTempo, RecordsTheTempoAndRestoresItWithTheScoresTempo)
{
    RecordingHost host(quarterScore(2));
    const Json song = host.score->document["song"];
    const Json same = {{"tempo", song["tempo"]}, {"tempoName", song["tempoName"]}, {"hideTempo", song["hideTempo"]}};
    host.take();
    tesk::editing::commitStartingTempo(host, same);
    EXPECT_EQ(host.stack.entries.size(), 0u);
    EXPECT_FALSE(host.saw("focus"));

    tesk::editing::commitStartingTempo(host, {{"tempo", 87}, {"tempoName", "Slow"}, {"hideTempo", true}});
    EXPECT_EQ(host.score->tempo, 87);
    EXPECT_EQ(host.score->document["song"]["tempoName"], "Slow");
    EXPECT_EQ(host.stack.entries[0].command->text(), QStringLiteral("Tempo"));
    host.stack.undo();
    EXPECT_EQ(host.score->tempo, song["tempo"].get<int>());
    EXPECT_EQ(host.score->document["song"], song);
}

TEST(CommitStartingTempo, RefusesTempoValuesTheScoreCannotHold)
{
    const Json refused[] = {
        {{"tempo", 0}, {"tempoName", ""}, {"hideTempo", false}},
        {{"tempo", 1001}, {"tempoName", ""}, {"hideTempo", false}},
        {{"tempo", 120.5}, {"tempoName", ""}, {"hideTempo", false}},
        {{"tempo", "fast"}, {"tempoName", ""}, {"hideTempo", false}},
        {{"tempo", 120}, {"tempoName", 3}, {"hideTempo", false}},
        {{"tempo", 120}, {"tempoName", ""}, {"hideTempo", 1}},
        {{"tempo", 120}, {"tempoName", ""}},
    };
    for (const Json& tempo : refused) {
        SCOPED_TRACE(tempo.dump());
        RecordingHost host(quarterScore(2));
        const Json before = host.score->document;
        EXPECT_EQ(errorOf([&] { tesk::editing::commitStartingTempo(host, tempo); }), "Invalid tempo.");
        EXPECT_EQ(host.score->document, before);
    }
}

}
