/*
 * Tests how new bar headers and a new starting tempo reach a score as undoable steps. A typical
 * case builds a small score in a recording host, copies a live header, edits the copy and commits
 * it. It then compares three things that must agree: the JSON document, the compiled tracks and
 * the undo stack. Undo has to bring the old state back, and a refused commit has to leave both
 * document and stack as they were.
 */
#include "editing/header_commit.h"

#include "common/error_text.h"
#include "edit_host_fixture.h"
#include "editing/json_footprint.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Returns a copy, so a test can edit the header freely and the live document changes only through
// the commit. Bars count from 0.
Json headerOf(const RecordingHost& host, int bar)
{
    return host.score->document["song"]["measureHeaders"][static_cast<std::size_t>(bar)];
}

TEST(CommitHeaders, HeadersEqualToTheLiveOnesAreLeftOutOfTheStep)
{
    RecordingHost host(quarterScore(4, 3));
    Json repeat = headerOf(host, 2);
    repeat["repeatClose"] = 2;
    // Bar index 1 is passed exactly as it stands in the document, and index 2 carries the one real
    // difference.
    tesk::editing::commitHeaders(host, QStringLiteral("Repeat close"), {{1, headerOf(host, 1)}, {2, repeat}});
    ASSERT_EQ(host.stack.entries.size(), 1u);
    // A second host commits the changed header alone. Equal costs then show that the unchanged
    // header added nothing to the first host's step.
    RecordingHost alone(quarterScore(4, 3));
    tesk::editing::commitHeaders(alone, QStringLiteral("Repeat close"), {{2, repeat}});
    EXPECT_EQ(host.stack.entries[0].cost, alone.stack.entries[0].cost) << "only bar 3 is counted";
    for (const tesk::Track& track : host.score->tracks) {
        EXPECT_EQ(track.measures[2].repeatClose, 2);
        EXPECT_EQ(track.measures[1].repeatClose, -1);
    }
    // The host is told about changed bars by index from 0, so the skipped header must not be
    // announced either.
    EXPECT_TRUE(host.saw("header 2"));
    EXPECT_FALSE(host.saw("header 1"));
    EXPECT_TRUE(host.saw("markers"));

    host.stack.undo();
    for (const tesk::Track& track : host.score->tracks)
        EXPECT_EQ(track.measures[2].repeatClose, -1);
    EXPECT_EQ(headerOf(host, 2)["repeatClose"], -1);

    // After the undo the live header of bar index 0 equals the one passed, so the list is empty
    // once equal headers are dropped. The undone step still counts in the entries, hence 1 and not
    // 0.
    tesk::editing::commitHeaders(host, QStringLiteral("Nothing"), {{0, headerOf(host, 0)}});
    EXPECT_EQ(host.stack.entries.size(), 1u) << "nothing left to record";
}

TEST(CommitHeaders, RemovingAMarkerClearsItInEveryTrack)
{
    Json document = quarterScore(3, 2);
    document["song"]["measureHeaders"][1]["marker"] = {{"$type", "Marker"}, {"title", "Chorus"}, {"color", nullptr}};
    RecordingHost host(std::move(document));
    // Without this precondition the checks after the commit would pass even if the marker had
    // never reached the second track.
    ASSERT_TRUE(host.score->tracks[1].measures[1].hasMarker);
    Json cleared = headerOf(host, 1);
    // The member stays in the header with a null value, which stands for no marker; it is not
    // erased.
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
    // The message belongs to the case because a zero numerator is refused with a different text
    // from the other headers.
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
        // Each case gets its own score, so a change that slipped through in one cannot affect the
        // next.
        RecordingHost host(quarterScore(3, 2));
        const Json before = host.score->document;
        // The header comes from the first bar even when the case names bar 3 or -1. Those indexes
        // go to the commit alone, since headerOf would use them to index the array.
        Json header = headerOf(host, 0);
        c.edit(header);
        EXPECT_EQ(errorOf([&] { tesk::editing::commitHeaders(host, QStringLiteral("Bar"), {{c.bar, header}}); }),
                  c.message);
        EXPECT_EQ(host.score->document, before);
        EXPECT_EQ(host.stack.entries.size(), 0u);
    }
}

// Bar 2 of four turned to 3/4 moves bars 3 and 4 a quarter earlier, in the document and in every compiled bar. A
// stamped document is restamped in place; one whose stored starts stray is stamped and built anew. Either way
// the undo gives the bytes back.
TEST(CommitHeaders, ALengthChangeMovesTheBarsAfterItAndItsUndoGivesTheBytesBack)
{
    struct Case {
        const char* name;
        bool stamped;
    } const cases[] = {{"stamped document", true}, {"document with a stray beat start", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(4, 2);
        // The second beat of the last bar should start at 960 + 3 * 3840 + 960 = 13440, so this
        // value disagrees with the timeline.
        if (!c.stamped)
            document["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"][1]["start"] = 123456;
        RecordingHost host(std::move(document));
        // Kept for its address only. The commit may replace the score object, so this pointer must
        // not be dereferenced afterwards.
        const tesk::Score* original = host.score.get();
        // Text is stricter than comparing Json values, where 3 and 3.0 are equal; the dump tells
        // them apart.
        const std::string before = host.score->document.dump();
        Json header = headerOf(host, 1);
        header["timeSignature"]["numerator"] = 3;
        tesk::editing::commitHeaders(host, QStringLiteral("Change time signature"), {{1, header}});
        ASSERT_EQ(host.stack.entries.size(), 1u);
        EXPECT_EQ(host.score.get() == original, c.stamped) << "restamped in place only when the starts agree";
        const Json& headers = host.score->document["song"]["measureHeaders"];
        // The song starts at 960, bar 1 lasts 3840 and bar 2 now 3 * 960 = 2880, so bar 3 starts
        // at 7680 instead of 8640.
        EXPECT_EQ(headers[2]["start"], 960 + 3840 + 2880);
        EXPECT_EQ(headers[3]["start"], 960 + 3840 + 2880 + 3840);
        // Both cases end at 12480 here: the stray value is overwritten by the stamping, not
        // shifted by a quarter.
        EXPECT_EQ(host.score->document["song"]["tracks"][0]["measures"][3]["voices"][0]["beats"][1]["start"],
                  11520 + 960);
        for (const tesk::Track& track : host.score->tracks) {
            EXPECT_EQ(track.measures[1].length, 2880);
            EXPECT_EQ(track.measures[3].start, 11520);
            EXPECT_EQ(track.measures[3].beats[0].start, 11520);
        }
        EXPECT_TRUE(host.score->tracks[0].measures[1].durationMismatch) << "four quarters in a 3/4 bar";
        EXPECT_EQ(host.score->tracks[0].measures[2].beats[3].start, 7680 + 3 * 960);

        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), before);
        EXPECT_EQ(host.score->tracks[1].measures[3].start, 960 + 3 * 3840);
        EXPECT_FALSE(host.score->tracks[0].measures[1].durationMismatch);
        // Redo has to work from the restored document too, including the case where the score was
        // built anew.
        host.stack.redo();
        EXPECT_EQ(host.score->document["song"]["measureHeaders"][3]["start"], 11520);
    }
}

// 4,369 bars of 128/1 after a 1/1 bar end just inside the tick limit; bar 1 at 128/1 would push the last one past.
TEST(CommitHeaders, ALengthThatPushesABarPastTheTickLimitIsRefusedBeforeAnythingChanged)
{
    // A 1/1 bar lasts 3840 ticks and a 128/1 bar 491520. From 960 the last bar ends at
    // 2,147,455,680; the edit adds 487,680 and gives 2,147,943,360. The largest signed 32-bit
    // value, 2,147,483,647, lies between the two.
    tesk::testing::ScoreBuilder builder;
    builder.bar(1, 1);
    for (int bar = 0; bar < 4369; ++bar)
        builder.bar(128, 1);
    RecordingHost host(builder.document());
    const Json before = host.score->document;
    Json header = headerOf(host, 0);
    header["timeSignature"]["numerator"] = 128;
    EXPECT_EQ(errorOf([&] { tesk::editing::commitHeaders(host, QStringLiteral("Bar"), {{0, header}}); }),
              "Score timeline exceeds its supported length.");
    EXPECT_EQ(host.score->document, before);
    EXPECT_EQ(host.stack.entries.size(), 0u);
}

// The song's key goes with the headers into the same step; a member equal to the live one is left out.
TEST(CommitHeaders, SongMembersChangeAndComeBackWithTheHeaders)
{
    RecordingHost host(quarterScore(3, 2));
    const std::string before = host.score->document.dump();
    Json header = headerOf(host, 0);
    // The first number of the pair is what the compiled bars show as keyAccidentals.
    header["keySignature"]["value"] = Json::array({3, 0});
    const Json key = {{"$enum", "KeySignature"}, {"value", Json::array({3, 0})}};
    tesk::editing::commitHeaders(host, QStringLiteral("Key signature"), {{0, header}}, {{"key", key}});
    EXPECT_EQ(host.score->document["song"]["key"], key);
    for (const tesk::Track& track : host.score->tracks)
        EXPECT_EQ(track.measures[0].keyAccidentals, 3);
    // Bar 2 keeps the key of its own header, although the song's key changed in the same step.
    EXPECT_EQ(host.score->tracks[0].measures[1].keyAccidentals, 0);
    host.stack.undo();
    EXPECT_EQ(host.score->document.dump(), before);
    EXPECT_EQ(host.score->tracks[1].measures[0].keyAccidentals, 0);

    // With no headers and a song member equal to the live one, the count stays at the one step
    // already undone.
    tesk::editing::commitHeaders(host, QStringLiteral("Key signature"), {},
                                 {{"key", host.score->document["song"]["key"]}});
    EXPECT_EQ(host.stack.entries.size(), 1u) << "an unchanged song member records nothing";
}

TEST(CommitStartingTempo, RecordsTheTempoAndRestoresItWithTheScoresTempo)
{
    RecordingHost host(quarterScore(2));
    // A copy taken before any commit, used both to build the unchanged tempo and to check the undo
    // at the end.
    const Json song = host.score->document["song"];
    const Json same = {{"tempo", song["tempo"]}, {"tempoName", song["tempoName"]}, {"hideTempo", song["hideTempo"]}};
    host.take();
    tesk::editing::commitStartingTempo(host, same);
    EXPECT_EQ(host.stack.entries.size(), 0u);
    // A tempo equal to the live one ends without moving the focus, besides leaving the stack
    // empty.
    EXPECT_FALSE(host.saw("focus"));

    tesk::editing::commitStartingTempo(host, {{"tempo", 87}, {"tempoName", "Slow"}, {"hideTempo", true}});
    EXPECT_EQ(host.score->tempo, 87);
    EXPECT_EQ(host.score->document["song"]["tempoName"], "Slow");
    // The caller passes no label here, unlike with commitHeaders; the step names itself.
    EXPECT_EQ(host.stack.entries[0].command->text(), QStringLiteral("Tempo"));
    host.stack.undo();
    EXPECT_EQ(host.score->tempo, song["tempo"].get<int>());
    // Comparing the whole song covers the name and the hide flag as well as the number.
    EXPECT_EQ(host.score->document["song"], song);
}

TEST(CommitStartingTempo, RefusesTempoValuesTheScoreCannotHold)
{
    // Each row breaks one rule: a number out of range, a fraction, a wrong type, or a missing
    // member. A plain conversion to int would turn 120.5 into 120, and 1 is a number, not a
    // boolean, so the types themselves must be checked.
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
