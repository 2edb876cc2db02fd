// Whole bars copied, pasted in each placement, cut and cleared as document edits: the bars land in order with
// their headers, the score's limits hold before anything changes, lyrics stay on their bars and ties without their
// note are mended.
#include "editing/clipboard/bar_clipboard.h"

#include "clipboard_fixture.h"
#include "common/error_text.h"
#include "document_fixture.h"
#include "edit_host_fixture.h"
#include "editing/bar_structure.h"
#include "editing/lyrics_shift.h"
#include "model/score.h"
#include "playback/mix_automation.h"
#include "tests/common/direction_signs.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::BarPlacement;

// The fret of the first note of each bar of a track, -1 for a bar without one.
std::vector<int> leadingFrets(const Json& document, int track)
{
    std::vector<int> frets;
    for (const Json& measure : document["song"]["tracks"][static_cast<std::size_t>(track)]["measures"]) {
        const Json& beats = measure["voices"][0]["beats"];
        frets.push_back(beats.empty() || beats[0]["notes"].empty() ? -1 : beats[0]["notes"][0]["value"].get<int>());
    }
    return frets;
}

std::vector<int> barNumerators(const Json& document)
{
    std::vector<int> values;
    for (const Json& header : document["song"]["measureHeaders"])
        values.push_back(header["timeSignature"]["numerator"]);
    return values;
}

// quarterScore's bars with bar 10 in 3/4 (its four quarters then overfill it, which no paste minds).
Json tenBarsLastInThree()
{
    Json document = quarterScore(10);
    document["song"]["measureHeaders"][9]["timeSignature"]["numerator"] = 3;
    tesk::editing::stampTimeline(document);
    return document;
}

TEST(PasteBars, EachPlacementPutsTheBarsInOrder)
{
    struct Case {
        const char* name;
        bool allTracks;
        int at;
        int count;
        BarPlacement placement;
        std::vector<int> lead;
        std::vector<int> rest;  // track 2: -1 for a bar with its rest, -2 for a bar without beats
        std::vector<int> numerators;
    } const cases[] = {
        {"three bars twice at the end", true, 0, 2, BarPlacement::AtEnd,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 0, 1, 2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 4, 4, 4, 4, 4, 4}},
        {"one track over the selection near the end", false, 8, 1, BarPlacement::AtSelection,
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -2},
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3}},
        {"all tracks over the selection near the end", true, 8, 1, BarPlacement::AtSelection,
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
        {"one track before the selection", false, 1, 1, BarPlacement::BeforeSelection,
         {0, 0, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {-1, -2, -2, -2, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = tenBarsLastInThree();
        const Json payload = tesk::editing::copyBars(document, 0, 0, 2, c.allTracks);
        const int start = tesk::editing::pasteBars(document, 0, c.at, c.count, c.placement, payload);
        EXPECT_EQ(start, c.placement == BarPlacement::AtEnd ? 10 : c.at);
        EXPECT_EQ(leadingFrets(document, 0), c.lead);
        // Track 2 rests in every bar of quarterScore; a bar the paste added to it holds no beat at all.
        std::vector<int> rest;
        for (const Json& measure : document["song"]["tracks"][1]["measures"])
            rest.push_back(measure["voices"][0]["beats"].empty() ? -2 : -1);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(barNumerators(document), c.numerators);
        ASSERT_NO_THROW(tesk::Score(Json(document))) << "stamped and consistent";
    }
}

TEST(PasteBars, TheScoreLimitsHoldBeforeAnythingChanges)
{
    // Bars of only what pasting and stamping read, so that a hundred thousand of them stay small.
    const auto barsOf = [](int bars) {
        Json document = quarterScore(1, 1);
        const Json header = {{"timeSignature", {{"numerator", 4}, {"denominator", {{"value", 4}}}}},
                             {"keySignature", 0}, {"tripletFeel", 0}};
        const Json measure = {{"voices", Json::array({{{"beats", Json::array()}}})}};
        document["song"]["measureHeaders"] = Json(static_cast<std::size_t>(bars), header);
        document["song"]["tracks"][0]["measures"] = Json(static_cast<std::size_t>(bars), measure);
        tesk::editing::stampTimeline(document);
        return document;
    };
    Json fifty = barsOf(50000);
    Json payload = tesk::editing::copyBars(fifty, 0, 0, 49999, true);
    Json more = payload;
    more["headers"].push_back(more["headers"][0]);
    more["measures"][0].push_back(more["measures"][0][0]);
    const Json before = fifty;
    EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(fifty, 0, 0, 1, BarPlacement::AtEnd, more); }),
              "That paste exceeds the score's supported bar count.");
    EXPECT_TRUE(fifty == before);
    EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(fifty, 0, 0, 1, BarPlacement::AtSelection, more); }),
              "That paste exceeds the score's supported bar count.")
        << "bars pasted over existing ones count as added";
    EXPECT_EQ(tesk::editing::pasteBars(fifty, 0, 0, 1, BarPlacement::AtEnd, payload), 50000);
    EXPECT_EQ(fifty["song"]["measureHeaders"].size(), 100000u);

    Json small = quarterScore(2, 1);
    const Json two = tesk::editing::copyBars(small, 0, 0, 1, true);
    EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(small, 0, 0, 50001, BarPlacement::AtEnd, two); }),
              "That paste exceeds the score's supported bar count.")
        << "the copies alone pass the limit";
}

TEST(PasteBars, RefusesAnotherTrackCountAndMissingStrings)
{
    Json twoTracks = quarterScore(2);
    Json oneTrack = quarterScore(2, 1);
    const Json every = tesk::editing::copyBars(oneTrack, 0, 0, 0, true);
    EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(twoTracks, 0, 0, 1, BarPlacement::AtEnd, every); }),
              "The copied track count differs from this score. Copy one track to paste between scores.");
    const Json one = tesk::editing::copyBars(oneTrack, 0, 0, 1, false);
    EXPECT_EQ(tesk::editing::pasteBars(twoTracks, 1, 0, 1, BarPlacement::AtEnd, one), 2)
        << "one track pastes into any track";

    ScoreBuilder sevenStrings;
    sevenStrings.track(7).bar().onTrack(1).beat(beat(duration(1), {note(7, 0)}));
    const Json low = tesk::editing::copyBars(sevenStrings.document(), 1, 0, 0, false);
    Json target = quarterScore(1, 1);
    const Json before = target;
    EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(target, 0, 0, 1, BarPlacement::AtEnd, low); }),
              "The destination track has fewer strings than the notes copied from bar\u00a01.")
        << "keeping the fingerings";
    EXPECT_TRUE(target == before);
    // Keeping the notes, the low E of the seventh string (open 40) is the sixth string's open E here.
    tesk::editing::pasteBars(target, 0, 0, 1, BarPlacement::AtEnd, low, true);
    EXPECT_EQ(voiceText(measureOf(target, 0, 1), 0), "1:6/0@4800");
}

// A guitar (track 1, standard tuning, the capo given) whose bar 1 holds a C3-G3-E4 chord, a G4 tied over into the
// next beat and a low E, and whose bar 2 holds a B4; a four-string bass (track 2: 43, 38, 33, 28, 24 frets) with two
// empty bars.
Json guitarAndBass(int capo)
{
    ScoreBuilder builder;
    builder.track(4);
    builder.song()["tracks"][0]["offset"] = capo;
    int number = 1;
    for (Json& string : builder.song()["tracks"][1]["strings"])
        string["value"] = 43 - 5 * (number++ - 1);
    Json tie = note(1, 3);
    tie["type"]["value"] = 2;
    builder.bar()
        .onTrack(0)
        .beat(beat(duration(4), {note(1, 0), note(3, 0), note(5, 3)}))
        .beat(beat(duration(4), {note(1, 3)}))
        .beat(beat(duration(4), {tie}))
        .beat(beat(duration(4), {note(6, 0)}));
    builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 7)}));
    return builder.take();
}

TEST(PasteBars, KeepingTheNotesOnAnotherTuningKeepsEveryPitchAStringHolds)
{
    struct Case {
        const char* name;
        int capo;
        std::vector<std::string> beats;
    } const cases[] = {
        // On the bass E4 is only fret 21 of the G string, and G4 its fret 24. The chord takes the narrowest
        // shape, frets 20 to 22 with the G3 on its own string number, strings in the order of the pitches; the tie
        // stays on the note it holds; the low E goes to the low string, nearest its own.
        {"without a capo", 0, {"64@1/21 55@3/22 48@4/20", "67@1/24", "~67@1/24", "40@4/12"}},
        // A capo at fret 2 raises the open strings: the chord sounds F#4, A3 and C3, the low string F#2.
        {"with a capo at fret 2", 2, {"66@1/23 57@3/24 48@4/20", "67@1/24", "~67@1/24", "42@4/14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = guitarAndBass(c.capo);
        const Json payload = tesk::editing::copyBars(document, 0, 0, 0, false);
        ASSERT_TRUE(tesk::editing::pasteChangesTuning(document, 1, payload));
        EXPECT_EQ(tesk::editing::pasteBars(document, 1, 1, 1, BarPlacement::AtSelection, payload, true), 1);
        EXPECT_EQ(soundingBeats(document, 1, 1), c.beats);
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

TEST(PasteBars, KeepingTheNotesAsksWhereNoStringHoldsSomeAndPastesNothingWhenCancelled)
{
    Json document = guitarAndBass(0);
    const Json payload = tesk::editing::copyBars(document, 0, 0, 1, false);
    // Without a question the paste is refused, naming the bar where the B4 lands: past the bass's last fret.
    Json refused = document;
    EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(refused, 1, 0, 1, BarPlacement::AtEnd, payload, true); }),
              "Some pasted notes fit no string of their track within its frets, in bar\u00a04.");

    // The question is handed the pasted notes at their pitches, the tracks' bars before the run empty.
    std::vector<int> askedTracks;
    std::vector<int> barsHanded;
    const tesk::editing::KeptNotesPlacement cancel = [&](const Json&, const Json& moved, const std::vector<int>& tracks,
                                                         const tesk::editing::StruckTiesByTrack&) {
        askedTracks = tracks;
        for (const Json& measure : moved["tracks"][1]["measures"])
            barsHanded.push_back(measure.contains("voices") ? 1 : 0);
        return std::optional<Json>();
    };
    Json cancelled = document;
    EXPECT_EQ(tesk::editing::pasteBars(cancelled, 1, 0, 1, BarPlacement::AtEnd, payload, true, cancel), -1);
    EXPECT_EQ(askedTracks, std::vector<int>{1});
    EXPECT_EQ(barsHanded, (std::vector<int>{0, 0, 1, 1}));
}

TEST(PasteBars, DrumBarsGoOnlyToDrumTracksAndInstrumentBarsOnlyToInstrumentTracks)
{
    // Track 1 a guitar, track 2 drums, each with a note in bar 1.
    ScoreBuilder builder;
    builder.track(6);
    builder.song()["tracks"][1]["isPercussionTrack"] = true;
    builder.bar().onTrack(0).beat(beat(duration(1), {note(2, 5)})).onTrack(1).beat(beat(duration(1), {note(1, 36)}));
    builder.bar();
    const Json document = builder.take();
    Json swapped = document;
    std::swap(swapped["song"]["tracks"][0], swapped["song"]["tracks"][1]);
    const std::string refusal = "Copy instrument notes to an instrument track, or drum notes to a drum track.";
    struct Case {
        const char* name;
        int from;
        bool allTracks;
        int to;
        const Json* into;
        std::string error;
    } const cases[] = {
        {"drums onto the guitar", 1, false, 0, &document, refusal},
        {"the guitar onto the drums", 0, false, 1, &document, refusal},
        {"every track onto a score whose drums are its first track", 0, true, 0, &swapped, refusal},
        {"drums onto drums", 1, false, 1, &document, "no error"},
        {"every track onto the same score", 0, true, 0, &document, "no error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json payload = tesk::editing::copyBars(document, c.from, 0, 0, c.allTracks);
        Json target = *c.into;
        EXPECT_EQ(errorOf([&] { tesk::editing::pasteBars(target, c.to, 1, 1, BarPlacement::AtSelection, payload, true); }),
                  c.error);
        if (c.error != "no error") {
            EXPECT_TRUE(target == *c.into) << "nothing changed";
        }
    }
    // A copy made before the bars said which kind of track they came from pastes as it always did.
    Json older = tesk::editing::copyBars(document, 1, 0, 0, false);
    older.erase("sourceTracks");
    Json target = document;
    EXPECT_EQ(tesk::editing::pasteBars(target, 0, 1, 1, BarPlacement::AtSelection, older), 1);
}

TEST(PasteBars, ADirectionSignTheScoreCarriesAlreadyIsLeftOutOfThePastedBars)
{
    // Five bars: a Segno on bar 2, a Da Capo after bar 3; bars 2 and 3 copied.
    Json document = quarterScore(5);
    document["song"]["measureHeaders"][1]["direction"] = {{"$type", "DirectionSign"}, {"name", "Segno"}};
    document["song"]["measureHeaders"][2]["fromDirection"] = {{"$type", "DirectionSign"}, {"name", "Da Capo"}};
    const Json payload = tesk::editing::copyBars(document, 0, 1, 2, true);
    using Signs = std::map<int, std::vector<std::string>>;
    struct Case {
        const char* name;
        int at;
        int count;
        BarPlacement placement;
        Signs signs;
        std::vector<std::string> leftOut;  // "name in bar (kept in bar)", bars from 1
    } const cases[] = {
        // Over bars 1 and 2 the Segno of bar 2 is replaced by the pasted one on bar 1; the Da Capo stays on bar 3.
        {"over the first bars", 0, 1, BarPlacement::AtSelection, {{1, {"Segno"}}, {3, {"Da Capo"}}},
         {"Da Capo 2 (3)"}},
        {"before bar 3", 2, 1, BarPlacement::BeforeSelection, {{2, {"Segno"}}, {5, {"Da Capo"}}},
         {"Segno 3 (2)", "Da Capo 4 (5)"}},
        {"at the end", 0, 1, BarPlacement::AtEnd, {{2, {"Segno"}}, {3, {"Da Capo"}}},
         {"Segno 6 (2)", "Da Capo 7 (3)"}},
        // Pasted twice over the bars that carried them, the first copy keeps them.
        {"twice over bars 2 to 5", 1, 2, BarPlacement::AtSelection, {{2, {"Segno"}}, {3, {"Da Capo"}}},
         {"Segno 4 (2)", "Da Capo 5 (3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json pasted = document;
        tesk::editing::DirectionChanges directions;
        tesk::editing::pasteBars(pasted, 0, c.at, c.count, c.placement, payload, false, {}, &directions);
        const auto& leftOut = directions.leftOut;
        EXPECT_EQ(signsByBar(pasted), c.signs);
        std::vector<std::string> told;
        for (const auto& each : leftOut)
            told.push_back(each.name + " " + std::to_string(each.bar + 1) + " (" + std::to_string(each.keptAt + 1) + ")");
        EXPECT_EQ(told, c.leftOut);
    }
}

// Bars laid over others, cut or deleted take their direction signs with them: the edit names each sign the score
// holds no more (with the bar it stood on), and each jump that found its sign before and finds none now (with the bar
// it stands on after the edit). Eight bars: Segno on bar 2, Coda on 3, Fine on 4, Da Segno al Coda after 6, Da Coda
// after 7; bars 1, 5 and 8 carry none.
TEST(BarEdits, TheSignsOfBarsPastedOverCutOrDeletedAndTheJumpsLeftWithoutThemAreNamed)
{
    const Json document = withDirectionSigns(
        quarterScore(8), {{2, "Segno"}, {3, "Coda"}, {4, "Fine"}, {6, "Da Segno al Coda"}, {7, "Da Coda"}});
    using Signs = std::map<int, std::vector<std::string>>;
    using Named = std::vector<std::string>;  // "name bar", bars from 1
    enum class Edit { Paste, Cut, Delete };
    struct Case {
        const char* name;
        Edit edit;
        int first;  // the copied, cut or deleted bars, from 1
        int last;
        bool allTracks;
        int at;  // from 1
        int count;
        BarPlacement placement;
        Signs signs;
        Named removed;
        Named stranded;
        Named leftOut;
    } const cases[] = {
        {"a plain bar over the Coda", Edit::Paste, 8, 8, true, 3, 1, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {"Coda 3"}, {"Da Coda 7"}, {}},
        {"a plain bar twice over the Segno and the Coda", Edit::Paste, 1, 1, true, 2, 2, BarPlacement::AtSelection,
         {{4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {"Segno 2", "Coda 3"},
         {"Da Segno al Coda 6", "Da Coda 7"}, {}},
        // The Fine is where a jump ends, not where it goes.
        {"a plain bar over the Fine", Edit::Paste, 1, 1, true, 4, 1, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Coda"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {"Fine 4"}, {}, {}},
        // The Coda pasted over the Segno is left out beside the score's own on bar 3.
        {"the Coda's bar over the Segno", Edit::Paste, 3, 3, true, 2, 1, BarPlacement::AtSelection,
         {{3, {"Coda"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {"Segno 2"},
         {"Da Segno al Coda 6"}, {"Coda 2"}},
        // The Segno the pasted bars bring again moves to bar 1, where the page shows it.
        {"the Segno's and the Coda's bars a bar earlier", Edit::Paste, 2, 3, true, 1, 1, BarPlacement::AtSelection,
         {{1, {"Segno"}}, {3, {"Coda"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {}, {},
         {"Coda 2"}},
        {"bars over the bars they came from", Edit::Paste, 2, 4, true, 2, 1, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Coda"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {}, {}, {}},
        // The Da Coda goes with bar 7, and with it the jump that the Coda's loss would leave.
        {"plain bars over the Coda's jump and the end", Edit::Paste, 1, 1, true, 7, 3, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Coda"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}}, {"Da Coda 7"}, {}, {}},
        // One track's bars leave the bars' headers, and their signs, as they were; so does a paste that replaces
        // no bar.
        {"one track's bar over the Coda", Edit::Paste, 8, 8, false, 3, 1, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Coda"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {}, {}, {}},
        {"a plain bar before the Coda", Edit::Paste, 8, 8, true, 3, 1, BarPlacement::BeforeSelection,
         {{2, {"Segno"}}, {4, {"Coda"}}, {5, {"Fine"}}, {7, {"Da Segno al Coda"}}, {8, {"Da Coda"}}}, {}, {}, {}},
        {"the Coda's bar cut", Edit::Cut, 3, 3, true, 0, 0, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Fine"}}, {5, {"Da Segno al Coda"}}, {6, {"Da Coda"}}}, {"Coda 3"}, {"Da Coda 6"}, {}},
        {"the Coda's bar deleted", Edit::Delete, 3, 3, true, 0, 0, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Fine"}}, {5, {"Da Segno al Coda"}}, {6, {"Da Coda"}}}, {"Coda 3"}, {"Da Coda 6"}, {}},
        {"the Segno, the Coda and the Fine cut", Edit::Cut, 2, 4, true, 0, 0, BarPlacement::AtSelection,
         {{3, {"Da Segno al Coda"}}, {4, {"Da Coda"}}}, {"Segno 2", "Coda 3", "Fine 4"},
         {"Da Segno al Coda 3", "Da Coda 4"}, {}},
        {"the jumps cut", Edit::Cut, 6, 7, true, 0, 0, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Coda"}}, {4, {"Fine"}}}, {"Da Segno al Coda 6", "Da Coda 7"}, {}, {}},
        {"a bar without a sign deleted", Edit::Delete, 8, 8, true, 0, 0, BarPlacement::AtSelection,
         {{2, {"Segno"}}, {3, {"Coda"}}, {4, {"Fine"}}, {6, {"Da Segno al Coda"}}, {7, {"Da Coda"}}}, {}, {}, {}},
        // The first bar stays, emptied, with its header.
        {"every bar cut", Edit::Cut, 1, 8, true, 0, 0, BarPlacement::AtSelection, {},
         {"Segno 2", "Coda 3", "Fine 4", "Da Segno al Coda 6", "Da Coda 7"}, {}, {}},
    };
    const auto named = [](const auto& signs) {
        Named names;
        for (const auto& each : signs)
            names.push_back(each.name + " " + std::to_string(each.bar + 1));
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json edited = document;
        tesk::editing::DirectionChanges told;
        if (c.edit == Edit::Paste) {
            const Json payload = tesk::editing::copyBars(document, 0, c.first - 1, c.last - 1, c.allTracks);
            tesk::editing::pasteBars(edited, 0, c.at - 1, c.count, c.placement, payload, false, {}, &told);
        } else {
            if (c.edit == Edit::Delete)
                tesk::editing::deleteBar(edited, c.first - 1, true);
            else
                tesk::editing::cutBars(edited, c.first - 1, c.last - 1);
            told = tesk::editing::directionsTakenOut(document["song"]["measureHeaders"], edited["song"]["measureHeaders"],
                                                     c.first - 1, c.last - 1);
        }
        EXPECT_EQ(signsByBar(edited), c.signs);
        EXPECT_EQ(named(told.removed), c.removed);
        EXPECT_EQ(named(told.stranded), c.stranded);
        EXPECT_EQ(named(told.leftOut), c.leftOut);
        ASSERT_NO_THROW(tesk::Score(Json(edited)));
    }
}

// Two lyrics lines with text starting on bars 2 and 9, one without on bar 5.
Json withLyricsLines(Json document)
{
    Json& lines = document["song"]["lyrics"]["lines"];
    lines = Json::array();
    for (const auto& [start, text] : std::vector<std::pair<int, const char*>>{{2, "verse"}, {5, ""}, {9, "chorus"}})
        lines.push_back({{"$type", "LyricLine"}, {"startingMeasure", start}, {"lyrics", text}});
    return document;
}

std::vector<int> lyricsStarts(const Json& document)
{
    std::vector<int> starts;
    for (const Json& line : document["song"]["lyrics"]["lines"])
        starts.push_back(line["startingMeasure"]);
    return starts;
}

TEST(CutBars, RemovesTheRangeOrEmptiesTheLastBar)
{
    Json document = withLyricsLines(quarterScore(10));
    tesk::editing::cutBars(document, 1, 7);
    EXPECT_EQ(leadingFrets(document, 0), (std::vector<int>{0, 8, 9}));
    EXPECT_EQ(lyricsStarts(document), (std::vector<int>{2, 5, 2})) << "a line on a cut bar moves to the bar after";
    ASSERT_NO_THROW(tesk::Score(Json(document)));

    Json all = quarterScore(4);
    tesk::editing::cutBars(all, 0, 3);
    ASSERT_EQ(all["song"]["measureHeaders"].size(), 1u);
    for (const Json& track : all["song"]["tracks"])
        for (const Json& voice : track["measures"][0]["voices"])
            EXPECT_TRUE(voice["beats"].empty());
    ASSERT_NO_THROW(tesk::Score(Json(all)));
}

// A tie in the bar after cut bars that held a cut note is struck at its fret, as the page and playback play it; one
// that the bar before the cut still holds keeps its tie. quarterScore(4) plays fret n - 1 in bar n; bar 3 opens with
// a tie on fret 1 that holds bar 2's last note, and bar 2 is cut.
TEST(CutBars, ATieInTheBarAfterThatHeldACutNoteIsStruck)
{
    struct Case {
        const char* name;
        int before;  // the fret of bar 1's last note
        int type;    // of the tie's note afterwards: 2 still tied, 1 struck
    } const cases[] = {
        {"after fret 0", 0, 1},
        {"after the fret 1 it holds", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(4);
        measureOf(document, 0, 0)["voices"][0]["beats"][3]["notes"][0]["value"] = c.before;
        Json& tie = measureOf(document, 0, 2)["voices"][0]["beats"][0]["notes"][0];
        tie["value"] = 1;
        tie["type"]["value"] = 2;
        tesk::editing::cutBars(document, 1, 1);
        const Json& first = measureOf(document, 0, 1)["voices"][0]["beats"][0]["notes"][0];
        EXPECT_EQ(first["value"], 1) << "the fret stays";
        EXPECT_EQ(first["type"]["value"], c.type);
    }
}

TEST(PasteBars, LyricsStayOnTheirBarsWhenBarsGoInBefore)
{
    Json document = withLyricsLines(quarterScore(10));
    const Json payload = tesk::editing::copyBars(document, 0, 0, 2, true);
    tesk::editing::pasteBars(document, 0, 4, 2, BarPlacement::BeforeSelection, payload);
    EXPECT_EQ(lyricsStarts(document), (std::vector<int>{2, 5, 15}));
}

TEST(ShiftLyricsLines, ARunOfBarsMovesLinesAsThatManySingleBarsWould)
{
    for (const bool inserted : {true, false}) {
        for (int bar = 0; bar < 6; ++bar) {
            for (int count = 1; count <= 4; ++count) {
                const int before = 10;
                if (!inserted && bar + count > before)
                    continue;
                SCOPED_TRACE(std::to_string(bar) + (inserted ? " +" : " -") + std::to_string(count));
                Json lines = Json::array();
                for (int start = 1; start <= before; ++start)
                    lines.push_back({{"startingMeasure", start}, {"lyrics", "la"}});
                Json one = {{"measureHeaders", Json::array()}, {"lyrics", {{"lines", lines}}},
                            {"clipboard", {{"startMeasure", 3}, {"stopMeasure", 9}}}};
                one["measureHeaders"] = Json(static_cast<std::size_t>(before), Json::object());
                Json run = one;
                for (int i = 0; i < count; ++i) {
                    auto& headers = one["measureHeaders"];
                    if (inserted)
                        headers.push_back(Json::object());
                    else
                        headers.erase(headers.size() - 1);
                    tesk::editing::shiftLyricsLines(one, inserted ? bar + i : bar + count - 1 - i, inserted);
                }
                run["measureHeaders"] = one["measureHeaders"];
                tesk::editing::shiftLyricsLines(run, bar, count, inserted);
                EXPECT_EQ(run["lyrics"], one["lyrics"]);
                EXPECT_EQ(run["clipboard"], one["clipboard"]);
            }
        }
    }
}

TEST(ClearBars, EmptiesTheBarsAndMendsTheTiesLeftBehind)
{
    Json document = quarterScore(4);
    // The first note of bar 4 continues the last note of bar 3, on the same fret.
    Json& lastOfThree = measureOf(document, 0, 2)["voices"][0]["beats"][3]["notes"][0];
    Json& tie = measureOf(document, 0, 3)["voices"][0]["beats"][0]["notes"][0];
    tie["value"] = lastOfThree["value"];
    tie["type"]["value"] = 2;
    const Json other = document["song"]["tracks"][1];
    tesk::editing::clearBars(document, 0, false, 1, 2);
    EXPECT_EQ(leadingFrets(document, 0), (std::vector<int>{0, -1, -1, 2}));
    for (const Json& voice : measureOf(document, 0, 1)["voices"])
        EXPECT_TRUE(voice["beats"].empty());
    EXPECT_EQ(measureOf(document, 0, 3)["voices"][0]["beats"][0]["notes"][0]["type"]["value"], 1)
        << "the tie lost its note";
    EXPECT_EQ(document["song"]["tracks"][1], other) << "the other track is untouched";

    tesk::editing::clearBars(document, 0, true, 3, 3);
    EXPECT_TRUE(measureOf(document, 1, 3)["voices"][0]["beats"].empty()) << "every track";
    ASSERT_NO_THROW(tesk::Score(Json(document)));
}

// Every tempo change of the score as "bar:track/beat=bpm", bars and tracks counted from 1, beats from 0.
std::vector<std::string> tempoMarks(const Json& document)
{
    std::vector<std::string> marks;
    const Json& tracks = document["song"]["tracks"];
    for (std::size_t bar = 0; bar < document["song"]["measureHeaders"].size(); ++bar)
        for (std::size_t t = 0; t < tracks.size(); ++t)
            for (const Json& voice : tracks[t]["measures"][bar]["voices"])
                for (std::size_t b = 0; b < voice["beats"].size(); ++b) {
                    const Json& change = voice["beats"][b]["effect"]["mixTableChange"];
                    if (change.is_object() && change["tempo"].is_object())
                        marks.push_back(std::to_string(bar + 1) + ":" + std::to_string(t + 1) + "/" + std::to_string(b)
                                        + "=" + std::to_string(change["tempo"]["value"].get<int>()));
                }
    return marks;
}

// Clearing notes leaves the song's tempo where it was: a tempo on beat 3 of the first bar (quarterScore: four
// quarters on track 1, a whole rest on track 2).
TEST(ClearBars, TheSongsTempoStaysAtItsTimeOnAnotherTrackOrOnTheClearedRests)
{
    struct Case {
        const char* name;
        int tracks;
        int cleared;  // the track, from 0, or -1 for every track
        std::vector<std::string> marks;
        std::vector<std::string> firstBar;  // the first voice of bar 1 of each track afterwards
    } const cases[] = {
        {"one track cleared: the other track's rest is cut on beat 3", 2, 0, {"1:2/1=150"}, {"", "r2 r2"}},
        {"every track cleared: the cleared track keeps rests up to its tempo", 2, -1, {"1:1/1=150"}, {"r2 r2", ""}},
        {"the only track cleared keeps rests up to its tempo", 1, 0, {"1:1/1=150"}, {"r2 r2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(2, c.tracks);
        measureOf(document, 0, 0)["voices"][0]["beats"][2]["effect"]["mixTableChange"] = tempoChange(150);
        const std::set<int> lost = tesk::editing::clearBars(document, std::max(c.cleared, 0), c.cleared < 0, 0, 0);
        EXPECT_TRUE(lost.empty());
        EXPECT_EQ(tempoMarks(document), c.marks);
        std::vector<std::string> firstBar;
        for (int t = 0; t < c.tracks; ++t)
            firstBar.push_back(beatsText(measureOf(document, t, 0), 0));
        EXPECT_EQ(firstBar, c.firstBar);
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

// What a cleared beat set for its own track stays in force from its time on, on the rests left there; quarterScore's
// track 1 plays quarters from 960 in bar 1, track 2 rests; both tracks start at instrument 30 and volume 104 (x8).
TEST(ClearBars, WhatAClearedBeatSetForItsOwnTrackStaysInForceAtItsTime)
{
    struct Lanes {
        std::int64_t tick;
        std::vector<int> instruments;  // of each track at the tick
        std::vector<int> volumes;
        std::vector<int> balances;
    };
    struct Case {
        const char* name;
        std::function<void(Json&)> setUp;
        bool allTracks;
        std::vector<std::string> firstBar;  // the first voice of bar 1 of each track afterwards
        std::vector<Lanes> lanes;
    } const cases[] = {
        {"an instrument on beat 3 stays on the rest cut there",
         [](Json& d) {
             Json change = kind("MixTableChange");
             change["instrument"] = mixItem(40);
             measureOf(d, 0, 0)["voices"][0]["beats"][2]["effect"]["mixTableChange"] = change;
         },
         false, {"r2 r2", "r1"}, {{2879, {30, 30}, {104, 104}, {64, 64}}, {2880, {40, 30}, {104, 104}, {64, 64}},
                                  {4800, {40, 30}, {104, 104}, {64, 64}}}},
        {"a volume and a pan stay on the track while the tempo beside them goes to the other track",
         [](Json& d) {
             Json change = tempoChange(150);
             change["volume"] = mixItem(12);
             change["balance"] = mixItem(3);
             measureOf(d, 0, 0)["voices"][0]["beats"][1]["effect"]["mixTableChange"] = change;
         },
         false, {"r4 r2.", "r4 r2."}, {{1920, {30, 30}, {96, 104}, {24, 64}}, {4800, {30, 30}, {96, 104}, {24, 64}}}},
        {"every track cleared: each keeps its own instrument and the level for all tracks stays",
         [](Json& d) {
             Json own = kind("MixTableChange");
             own["instrument"] = mixItem(40);
             own["balance"] = mixItem(12, true);
             measureOf(d, 0, 0)["voices"][0]["beats"][3]["effect"]["mixTableChange"] = own;
             Json other = kind("MixTableChange");
             other["instrument"] = mixItem(50);
             measureOf(d, 1, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"] = other;
         },
         true, {"r2. r4", "r1"}, {{960, {30, 50}, {104, 104}, {64, 64}}, {3840, {40, 50}, {104, 104}, {96, 96}},
                                    {4800, {40, 50}, {104, 104}, {96, 96}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(2);
        c.setUp(document);
        EXPECT_TRUE(tesk::editing::clearBars(document, 0, c.allTracks, 0, 0).empty());
        std::vector<std::string> firstBar;
        for (int t = 0; t < 2; ++t)
            firstBar.push_back(beatsText(measureOf(document, t, 0), 0));
        EXPECT_EQ(firstBar, c.firstBar);
        const tesk::Score score{Json(document)};
        const tesk::mixing::Automation automation = tesk::buildMixAutomation(score);
        for (const Lanes& expected : c.lanes) {
            SCOPED_TRACE(expected.tick);
            Lanes heard{expected.tick, {}, {}, {}};
            for (const tesk::mixing::TrackLanes& lanes : automation.tracks) {
                heard.instruments.push_back(int(lanes[tesk::mixing::LaneKey::Instrument].valueAt(expected.tick)));
                heard.volumes.push_back(int(lanes[tesk::mixing::LaneKey::Volume].valueAt(expected.tick)));
                heard.balances.push_back(int(lanes[tesk::mixing::LaneKey::Balance].valueAt(expected.tick)));
            }
            EXPECT_EQ(heard.instruments, expected.instruments);
            EXPECT_EQ(heard.volumes, expected.volumes);
            EXPECT_EQ(heard.balances, expected.balances);
        }
    }
}

// A pasted tie that holds nothing where it lands is struck at its fret; one that follows its note keeps its tie.
// quarterScore(4) plays fret n - 1 in bar n, bar 2 opening with a tie on fret 0 that holds bar 1's last note.
TEST(PasteBars, APastedTieThatHoldsNothingWhereItLandsIsStruck)
{
    struct Case {
        const char* name;
        bool allTracks;
        int at;
        BarPlacement placement;
        int pasted;  // where the pasted bar stands, from 0
        int type;    // of its first note: 2 still tied, 1 struck
    } const cases[] = {
        {"over bar 4, after fret 2", false, 3, BarPlacement::AtSelection, 3, 1},
        {"over bar 4, all tracks", true, 3, BarPlacement::AtSelection, 3, 1},
        {"before bar 1, with nothing before it", false, 0, BarPlacement::BeforeSelection, 0, 1},
        {"at the end, after fret 3", false, 0, BarPlacement::AtEnd, 4, 1},
        {"before bar 2, after the fret 0 it holds", false, 1, BarPlacement::BeforeSelection, 1, 2},
        {"over bar 2 itself", false, 1, BarPlacement::AtSelection, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(4);
        Json& tie = measureOf(document, 0, 1)["voices"][0]["beats"][0]["notes"][0];
        tie["value"] = 0;
        tie["type"]["value"] = 2;
        const Json payload = tesk::editing::copyBars(document, 0, 1, 1, c.allTracks);
        tesk::editing::pasteBars(document, 0, c.at, 1, c.placement, payload);
        const Json& first = measureOf(document, 0, c.pasted)["voices"][0]["beats"][0]["notes"][0];
        EXPECT_EQ(first["value"], 0) << "the fret stays";
        EXPECT_EQ(first["type"]["value"], c.type);
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}

// quarterScore's four bars at the song's 120, with 150 from bar 2 and 100 from bar 3, both on track 1's first beat.
TEST(PasteBars, TheBarsAfterPastedOnesKeepTheTempoTheyPlayedAt)
{
    struct Case {
        const char* name;
        int copied;  // the bar copied, from 0, on every track
        int at;
        BarPlacement placement;
        std::vector<std::string> marks;
    } const cases[] = {
        {"a bar at 150 inserted before bar 4 gives back the 100 of bar 4", 1, 3, BarPlacement::BeforeSelection,
         {"2:1/0=150", "3:1/0=100", "4:1/0=150", "5:1/0=100"}},
        {"inserted before bar 3, whose own 100 goes on with it", 1, 2, BarPlacement::BeforeSelection,
         {"2:1/0=150", "3:1/0=150", "4:1/0=100"}},
        {"a bar without a tempo changes nothing", 3, 3, BarPlacement::BeforeSelection, {"2:1/0=150", "3:1/0=100"}},
        {"inserted before bar 1, the song's own 120 comes back", 1, 0, BarPlacement::BeforeSelection,
         {"1:1/0=150", "2:1/0=120", "3:1/0=150", "4:1/0=100"}},
        {"laid over bar 3, bar 4 gets back the 100 it played at", 1, 2, BarPlacement::AtSelection,
         {"2:1/0=150", "3:1/0=150", "4:1/0=100"}},
        {"laid over bar 2, bar 3 keeps its own 100", 0, 1, BarPlacement::AtSelection, {"3:1/0=100"}},
        {"appended at the end, nothing follows", 1, 0, BarPlacement::AtEnd, {"2:1/0=150", "3:1/0=100", "5:1/0=150"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = quarterScore(4);
        document["song"]["tempo"] = 120;
        measureOf(document, 0, 1)["voices"][0]["beats"][0]["effect"]["mixTableChange"] = tempoChange(150);
        measureOf(document, 0, 2)["voices"][0]["beats"][0]["effect"]["mixTableChange"] = tempoChange(100);
        const Json payload = tesk::editing::copyBars(document, 0, c.copied, c.copied, true);
        tesk::editing::pasteBars(document, 0, c.at, 1, c.placement, payload);
        EXPECT_EQ(tempoMarks(document), c.marks);
    }
}

}

// Bars pasted in before the selection between two bars of an alternate ending join it, as an inserted empty bar
// does; a tie in the bar after them that held the note before them on becomes a normal note, unless the pasted bars
// end on that note; so does one after bars pasted over the selection. twoEndings (bar n on fret n - 1), with bar 4
// opening on fret 2 tied from bar 3.
TEST(PasteBars, BarsPutInsideAnEndingJoinItAndTheTieAfterThemIsStruck)
{
    struct Case {
        const char* name;
        bool allTracks;
        int copied; // the bar copied, from 0
        int at;     // pasted before or over this bar, from 0
        BarPlacement placement;
        std::vector<int> endings;
        int closingBar; // from 0
        int tiedBar;    // where the bar that opened with the tie stands now, from 0
        int tieType;    // its first note's type now: 2 tied, 1 struck again
    } const cases[] = {
        {"one track, between the ending's two bars", false, 0, 3, BarPlacement::BeforeSelection,
         {0, 0, 1, 1, 1, 2, 0}, 4, 4, 1},
        {"all tracks, between the ending's two bars", true, 0, 3, BarPlacement::BeforeSelection,
         {0, 0, 1, 1, 1, 2, 0}, 4, 4, 1},
        {"a bar ending on the tied fret keeps the tie", false, 2, 3, BarPlacement::BeforeSelection,
         {0, 0, 1, 1, 1, 2, 0}, 4, 4, 2},
        {"before the ending's first bar", false, 0, 2, BarPlacement::BeforeSelection, {0, 0, 0, 1, 1, 2, 0}, 4, 4, 2},
        {"between the closing bar and the second ending", false, 0, 4, BarPlacement::BeforeSelection,
         {0, 0, 1, 1, 0, 2, 0}, 3, 3, 2},
        {"over the bar the tie held on from", false, 0, 2, BarPlacement::AtSelection, {0, 0, 1, 1, 2, 0}, 3, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = twoEndings();
        Json& tie = measureOf(document, 0, 3)["voices"][0]["beats"][0]["notes"][0];
        tie["value"] = 2;
        tie["type"]["value"] = 2;
        const Json payload = tesk::editing::copyBars(document, 0, c.copied, c.copied, c.allTracks);
        tesk::editing::pasteBars(document, 0, c.at, 1, c.placement, payload);

        const Json& headers = document["song"]["measureHeaders"];
        std::vector<int> endings;
        int closing = -1;
        for (std::size_t bar = 0; bar < headers.size(); ++bar) {
            endings.push_back(headers[bar]["repeatAlternative"].get<int>());
            if (headers[bar]["repeatClose"].get<int>() >= 0)
                closing = static_cast<int>(bar);
        }
        EXPECT_EQ(endings, c.endings);
        EXPECT_EQ(closing, c.closingBar);
        const Json& tied = measureOf(document, 0, c.tiedBar)["voices"][0]["beats"][0]["notes"][0];
        EXPECT_EQ(tied["value"], 2) << "the note that was tied";
        EXPECT_EQ(tied["type"]["value"], c.tieType);
        ASSERT_NO_THROW(tesk::Score(Json(document)));
    }
}
