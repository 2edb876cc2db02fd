// Copy, cut and paste at the cursor of a score page, with the dialogs answered by the test: notes within one bar
// and whole bars, each edit one undo step whose undo gives the document's bytes back, the tuning question asked
// only between tunings, and a damaged clipboard refused before anything changed.
#include "editing/clipboard/clipboard_command.h"

#include "clipboard_fixture.h"
#include "common/error_text.h"
#include "document_fixture.h"
#include "edit_host_fixture.h"
#include "editing/clipboard/shared_clipboard.h"
#include "tests/common/direction_signs.h"
#include "tests/common/exported_midi.h"
#include "tests/common/mido_reader.h"
#include "tools/pitch_scope.h"
#include "view/score_page.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::BarPlacement;
using tesk::editing::BarRangeAnswer;
using tesk::editing::BarRangeRequest;

// The page, the window's clipboard memory and scripted answers to the two questions.
struct ClipboardDesk {
    RecordingHost host;
    Json notes;
    Json bars;
    std::optional<BarRangeAnswer> rangeAnswer;
    std::optional<bool> keepNotesAnswer;
    std::vector<BarRangeRequest> rangeRequests;
    int tuningQuestions = 0;
    // How the notes kept at their pitch are placed, of bars and of part of a bar; none for the placement without a
    // question.
    tesk::editing::KeptNotesPlacement placement;
    tesk::editing::KeptNotesPlacement notesPlacement;

    explicit ClipboardDesk(Json document) : host(std::move(document)) {}

    tesk::editing::ClipboardQuestions questions()
    {
        tesk::editing::ClipboardQuestions ask;
        ask.barRange = [this](const BarRangeRequest& request) {
            rangeRequests.push_back(request);
            return rangeAnswer;
        };
        ask.keepNotes = [this] {
            ++tuningQuestions;
            return keepNotesAnswer;
        };
        ask.placeKeptNotes = placement;
        ask.placePastedNotes = notesPlacement;
        return ask;
    }

    void run(const char* id) { tesk::editing::clipboardCommand(host, QLatin1String(id), notes, bars, questions()); }

    void cursorTo(int track, int bar, int beat = 0, int voice = 0)
    {
        host.page().selectionActive = false;
        tesk::editing::setPageCursor(host.page(), {track, bar, voice, beat, 1});
        host.page().rememberedTick = -1;
    }

    // A range selection from one tick to another (absolute).
    void select(int firstBar, std::int64_t firstTick, int lastBar, std::int64_t lastTick, bool wholeBars = false)
    {
        ScorePage& page = host.page();
        page.selectionActive = true;
        page.wholeBarSelection = wholeBars;
        page.selectionAnchor = {lastBar, lastTick};
        page.selectionEnd = {firstBar, firstTick};
    }

    std::int64_t barStart(int bar) const { return host.score->tracks[0].measures[static_cast<std::size_t>(bar)].start; }
    std::string bytes() const { return host.score->document.dump(); }
    const Json& measure(int track, int bar) const
    {
        return host.score->document["song"]["tracks"][static_cast<std::size_t>(track)]["measures"][static_cast<std::size_t>(bar)];
    }
    std::size_t steps() const { return host.stack.entries.size(); }
    QString lastLabel() const { return host.stack.entries.back().command->text(); }
};

void clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

TEST(ClipboardCommand, NotesCopiedFromPartOfABarPasteAtTheCursorAsOneStep)
{
    ClipboardDesk desk(quarterScore(4));
    desk.cursorTo(0, 1, 1);
    desk.select(1, desk.barStart(1) + 960, 1, desk.barStart(1) + 1920);
    desk.run("Edit_Copy");
    EXPECT_TRUE(desk.host.saw("message Selected notes copied"));
    EXPECT_EQ(tesk::sharedClipboard::availableKind(), "notes");
    EXPECT_EQ(desk.notes["length"], 1920);
    EXPECT_TRUE(desk.bars.is_null());
    EXPECT_EQ(desk.steps(), 0u) << "a copy edits nothing";

    desk.cursorTo(0, 3, 2);
    const std::string before = desk.bytes();
    desk.run("Edit_Paste");
    ASSERT_EQ(desk.steps(), 1u);
    EXPECT_EQ(desk.lastLabel(), "Paste notes");
    EXPECT_EQ(voiceText(desk.measure(0, 3), 0), "4:1/3@12480 4:1/3@13440 4:1/1@14400 4:1/1@15360 4:1/3@16320 4:1/3@17280");
    EXPECT_EQ(desk.host.page().cursorBeat, 2) << "on the first pasted beat";
    EXPECT_EQ(desk.tuningQuestions, 0) << "same tuning, nothing asked";
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
    desk.host.stack.redo();
    EXPECT_EQ(voiceText(desk.measure(0, 3), 0).substr(0, 11), "4:1/3@12480");
    expectConsistent(*desk.host.score);
}

TEST(ClipboardCommand, APasteOverASelectionReplacesItsBeatsAndACutRemovesThem)
{
    ClipboardDesk desk(quarterScore(4));
    desk.cursorTo(0, 0);
    desk.select(0, desk.barStart(0), 0, desk.barStart(0));
    desk.run("Edit_Cut");
    ASSERT_EQ(desk.steps(), 1u);
    EXPECT_EQ(desk.lastLabel(), "Cut notes");
    EXPECT_EQ(voiceText(desk.measure(0, 0), 0), "4:1/0@960 4:1/0@1920 4:1/0@2880");
    EXPECT_FALSE(desk.host.page().selectionActive);

    desk.cursorTo(0, 2);
    desk.select(2, desk.barStart(2) + 960, 2, desk.barStart(2) + 2880);
    desk.run("Edit_Paste");
    EXPECT_EQ(desk.lastLabel(), "Replace selected notes");
    EXPECT_EQ(voiceText(desk.measure(0, 2), 0), "4:1/2@8640 4:1/0@9600");
    EXPECT_FALSE(desk.host.page().selectionActive);
    expectConsistent(*desk.host.score);
}

TEST(ClipboardCommand, CopyingOnlyEmptyBeatsWritesNothing)
{
    ScoreBuilder builder;
    builder.bar().beat(emptyBeat());
    ClipboardDesk desk(builder.document());
    tesk::sharedClipboard::setPacket("bars", Json{{"allTracks", true}});
    desk.cursorTo(0, 0);
    desk.select(0, 960, 0, 960);
    desk.run("Edit_Copy");
    EXPECT_EQ(tesk::sharedClipboard::availableKind(), "bars") << "the clipboard is kept";
    EXPECT_TRUE(desk.notes.is_null());
    EXPECT_FALSE(desk.host.saw("message Selected notes copied"));
}

TEST(ClipboardCommand, NotesFromAnotherTuningAskHowToPlaceThem)
{
    // Strings 65, 60, 55, 50, 45, 40 beside the standard tuning.
    ScoreBuilder builder;
    builder.track(6);
    builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 0)}));
    ClipboardDesk desk(builder.document());
    desk.cursorTo(0, 0);
    desk.select(0, 960, 0, 960);
    desk.run("Edit_Copy");
    desk.cursorTo(1, 0);
    const std::string before = desk.bytes();

    desk.keepNotesAnswer = std::nullopt;
    desk.run("Edit_Paste");
    EXPECT_EQ(desk.tuningQuestions, 1);
    EXPECT_EQ(desk.bytes(), before) << "cancelled";
    EXPECT_EQ(desk.steps(), 0u);

    desk.keepNotesAnswer = true;
    desk.run("Edit_Paste");
    // The open E (64) is below string 1 (65): string 2 (60) at fret 4 sounds it.
    EXPECT_EQ(voiceText(desk.measure(1, 0), 0), "1:2/4@960");
    desk.host.stack.undo();
    desk.keepNotesAnswer = false;
    desk.run("Edit_Paste");
    EXPECT_EQ(voiceText(desk.measure(1, 0), 0), "1:1/0@960") << "the fingering kept";
    EXPECT_EQ(desk.tuningQuestions, 3);
}

// Bars pasted onto another tuning ask the same question: Keep Notes keeps each pitch, Keep Fingerings the strings
// and frets, and a track without the strings refuses them naming the bars.
TEST(ClipboardCommand, BarsFromAnotherTuningAskHowToPlaceThem)
{
    // Track 2 tuned 65, 60, 55, 50, 45, 40 and track 3 a four-string 55, 50, 45, 40 beside the standard tuning;
    // bar 1 of track 1 holds the open high E, bar 2 the G on the low E string.
    ScoreBuilder builder;
    builder.track(6).track(4);
    builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 0)}));
    builder.bar().onTrack(0).beat(beat(duration(1), {note(6, 3)}));
    ClipboardDesk desk(builder.document());
    desk.cursorTo(0, 0);
    desk.rangeAnswer = BarRangeAnswer{0, 1, 1, false, BarPlacement::AtSelection};
    desk.run("Edit_Copy");
    EXPECT_EQ(desk.tuningQuestions, 0);

    desk.cursorTo(1, 0);
    const std::string before = desk.bytes();
    desk.rangeAnswer = BarRangeAnswer{0, 0, 1, false, BarPlacement::AtSelection};
    desk.keepNotesAnswer = std::nullopt;
    desk.run("Edit_Paste");
    EXPECT_EQ(desk.tuningQuestions, 1);
    EXPECT_EQ(desk.bytes(), before) << "cancelled";

    struct Case {
        const char* name;
        int track;
        bool keepNotes;
        std::vector<std::string> bars;  // the first voice of bars 1 and 2 afterwards
    } const cases[] = {
        // E4 (64) is fret 4 on the 60 string, G2 (43) fret 3 on the 40 string.
        {"Keep Notes on the track a semitone apart", 1, true, {"1:2/4@960", "1:6/3@4800"}},
        {"Keep Fingerings on the track a semitone apart", 1, false, {"1:1/0@960", "1:6/3@4800"}},
        // On the four strings E4 is fret 9 of the 55 string, G2 fret 3 of the 40 string.
        {"Keep Notes on the four-string track", 2, true, {"1:1/9@960", "1:4/3@4800"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk.cursorTo(c.track, 0);
        desk.keepNotesAnswer = c.keepNotes;
        desk.run("Edit_Paste");
        EXPECT_EQ(voiceText(desk.measure(c.track, 0), 0), c.bars[0]);
        EXPECT_EQ(voiceText(desk.measure(c.track, 1), 0), c.bars[1]);
        desk.host.stack.undo();
    }
    desk.cursorTo(2, 0);
    desk.keepNotesAnswer = false;
    EXPECT_EQ(errorOf([&] { desk.run("Edit_Paste"); }),
              "The destination track has fewer strings than the notes copied from bar\u00a02.");
    EXPECT_EQ(desk.bytes(), before);
    EXPECT_EQ(desk.tuningQuestions, 5);
}

TEST(ClipboardCommand, ADamagedClipboardIsRefusedBeforeAnythingChanges)
{
    struct Case {
        const char* name;
        const char* kind;
        Json payload;
        const char* message;
    } const cases[] = {
        {"notes with a start past their length", "notes",
         payloadOf({{startingAt(beat(duration(4), {note(1, 1)}), 5000)}}, 960),
         "The notes on the clipboard are damaged and cannot be pasted."},
        {"notes without voices", "notes", Json{{"length", 960}, {"sourceVoice", 0}, {"percussion", false}},
         "The notes on the clipboard are damaged and cannot be pasted."},
        {"bars whose measures miss a bar", "bars",
         Json{{"allTracks", true}, {"headers", Json::array({kind("MeasureHeader")})}, {"measures", Json::array({Json::array()})}},
         "The bars on the clipboard are damaged and cannot be pasted."},
        {"a table", "bars", Json::array({1, 2, 3}), "The bars on the clipboard are damaged and cannot be pasted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardDesk desk(quarterScore(3));
        desk.rangeAnswer = BarRangeAnswer{0, 0, 1, true, BarPlacement::AtEnd};
        tesk::sharedClipboard::setPacket(c.kind, c.payload);
        const std::string before = desk.bytes();
        EXPECT_EQ(errorOf([&] { desk.run("Edit_Paste"); }), c.message);
        EXPECT_EQ(desk.bytes(), before);
        EXPECT_EQ(desk.steps(), 0u);
        EXPECT_TRUE(desk.rangeRequests.empty()) << "no dialog for a damaged clipboard";
        EXPECT_TRUE(desk.notes.is_null());
        EXPECT_TRUE(desk.bars.is_null());
    }
}

TEST(ClipboardCommand, BarsPastedTwiceAtTheEndComeInOrderAndUndoGivesTheBytesBack)
{
    ClipboardDesk desk(quarterScore(10));
    desk.cursorTo(0, 4);
    desk.select(0, 960, 2, 960 + 2 * 3840);
    desk.rangeAnswer = BarRangeAnswer{0, 2, 1, true, BarPlacement::AtSelection};
    desk.run("Edit_Copy");
    ASSERT_EQ(desk.rangeRequests.size(), 1u);
    EXPECT_EQ(desk.rangeRequests[0].mode, "Copy");
    EXPECT_EQ(desk.rangeRequests[0].range, std::make_pair(0, 2)) << "the selection's bars";
    EXPECT_TRUE(desk.host.saw("message Bars copied"));
    EXPECT_EQ(tesk::sharedClipboard::availableKind(), "bars");

    desk.cursorTo(0, 4);
    const std::string before = desk.bytes();
    desk.rangeAnswer = BarRangeAnswer{4, 4, 2, false, BarPlacement::AtEnd};
    desk.run("Edit_Paste");
    ASSERT_EQ(desk.rangeRequests.size(), 2u);
    EXPECT_EQ(desk.rangeRequests[1].mode, "Paste");
    EXPECT_TRUE(desk.rangeRequests[1].hasBars);
    EXPECT_EQ(desk.rangeRequests[1].pasteBarCount, 3);
    EXPECT_TRUE(desk.rangeRequests[1].pasteAllTracks);
    ASSERT_EQ(desk.host.score->barCount, 16);
    std::vector<int> frets;
    for (int bar = 10; bar < 16; ++bar)
        frets.push_back(desk.measure(0, bar)["voices"][0]["beats"][0]["notes"][0]["value"]);
    EXPECT_EQ(frets, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(desk.lastLabel(), "Paste bars");
    EXPECT_EQ(desk.host.page().cursorBar, 10);
    expectConsistent(*desk.host.score);
    ASSERT_EQ(desk.steps(), 1u);
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
}

TEST(ClipboardCommand, CuttingEveryBarLeavesOneEmptyBar)
{
    ClipboardDesk desk(quarterScore(5));
    desk.cursorTo(1, 3);
    const std::string before = desk.bytes();
    desk.rangeAnswer = BarRangeAnswer{0, 4, 1, false, BarPlacement::AtSelection};
    desk.run("Edit_Cut");
    EXPECT_TRUE(desk.bars["allTracks"].get<bool>()) << "a cut copies every track";
    EXPECT_EQ(desk.bars["headers"].size(), 5u);
    ASSERT_EQ(desk.host.score->barCount, 1);
    EXPECT_TRUE(desk.measure(0, 0)["voices"][0]["beats"].empty());
    EXPECT_EQ(desk.host.page().cursorBar, 0);
    EXPECT_EQ(desk.lastLabel(), "Cut bars");
    expectConsistent(*desk.host.score);
    const std::string cut = desk.bytes();
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
    expectConsistent(*desk.host.score);
    desk.host.stack.redo();
    EXPECT_EQ(desk.bytes(), cut);
}

TEST(ClipboardCommand, AnAllTracksPasteIntoAnotherTrackCountIsRefused)
{
    ClipboardDesk source(quarterScore(2, 3));
    source.cursorTo(0, 0);
    source.rangeAnswer = BarRangeAnswer{0, 1, 1, true, BarPlacement::AtSelection};
    source.run("Edit_Copy");

    ClipboardDesk desk(quarterScore(2));
    desk.cursorTo(0, 0);
    desk.rangeAnswer = BarRangeAnswer{0, 0, 1, false, BarPlacement::AtEnd};
    const std::string before = desk.bytes();
    EXPECT_EQ(errorOf([&] { desk.run("Edit_Paste"); }),
              "The copied track count differs from this score. Copy one track to paste between scores.");
    EXPECT_EQ(desk.bytes(), before);
    EXPECT_EQ(desk.steps(), 0u);
}

// The placement answered "Octave Shift Unplayable Notes".
std::optional<Json> octaveShifting(const Json& song, const Json& moved, const std::vector<int>& tracks,
                                   const tesk::editing::StruckTiesByTrack& struck)
{
    Json placed = moved;
    tesk::editing::refingerTouchedTracks(song, placed, tracks, false, true, tesk::editing::NeckReach::WithinNeck, {},
                                         nullptr, &struck);
    return placed;
}

// Bars pasted with Keep Notes go to the placement, which asks about notes no string holds: cancelled, nothing is
// pasted; answered, the placed bars are one undo step.
TEST(ClipboardCommand, BarsKeepingTheirNotesArePlacedAsTheQuestionAnswers)
{
    // The lead's bar 2 holds B4 (71), past the last fret of the four-string track (55 + 12).
    ScoreBuilder builder;
    builder.track(4);
    builder.song()["tracks"][1]["fretCount"] = 12;
    builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 3)}));
    builder.bar().onTrack(0).beat(beat(duration(1), {note(1, 7)}));
    ClipboardDesk desk(builder.document());
    desk.cursorTo(0, 0);
    desk.rangeAnswer = BarRangeAnswer{0, 1, 1, false, BarPlacement::AtSelection};
    desk.run("Edit_Copy");

    desk.cursorTo(1, 0);
    desk.keepNotesAnswer = true;
    const std::string before = desk.bytes();
    std::vector<int> placedTracks;
    desk.placement = [&](const Json&, const Json&, const std::vector<int>& tracks,
                         const tesk::editing::StruckTiesByTrack&) {
        placedTracks = tracks;
        return std::optional<Json>();
    };
    desk.run("Edit_Paste");
    EXPECT_EQ(placedTracks, std::vector<int>{1});
    EXPECT_EQ(desk.bytes(), before) << "cancelled";
    EXPECT_EQ(desk.steps(), 0u);

    // Answered by shifting what fits nowhere down an octave: G4 is fret 12, B4 becomes B3 at fret 4.
    desk.placement = octaveShifting;
    desk.run("Edit_Paste");
    EXPECT_EQ(voiceText(desk.measure(1, 0), 0), "1:1/12@960");
    EXPECT_EQ(voiceText(desk.measure(1, 1), 0), "1:1/4@4800");
    EXPECT_EQ(desk.steps(), 1u);
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
}

// Pasting what was copied from the drums onto the guitar, the tuning question ready to keep the notes: refused
// before anything is asked or changed.
void expectDrumsRefusedOnTheGuitar(ClipboardDesk& desk)
{
    desk.cursorTo(0, 0);
    desk.keepNotesAnswer = true;
    const std::string before = desk.bytes();
    EXPECT_EQ(errorOf([&] { desk.run("Edit_Paste"); }),
              "Copy instrument notes to an instrument track, or drum notes to a drum track.");
    EXPECT_EQ(desk.tuningQuestions, 0);
    EXPECT_EQ(desk.bytes(), before);
}

// A guitar and a drum track whose one bar holds a bass drum.
Json guitarAndDrums()
{
    ScoreBuilder builder;
    builder.track(6);
    builder.song()["tracks"][1]["isPercussionTrack"] = true;
    builder.song()["tracks"][1]["strings"][0]["value"] = 0;
    builder.bar().onTrack(1).beat(beat(duration(1), {note(1, 36)}));
    return builder.document();
}

// Notes pasted with Keep Notes go to the placement, which asks about notes no string holds: cancelled, nothing is
// pasted; answered, the placed notes go in at the cursor as one undo step, the later beats moved along.
TEST(ClipboardCommand, NotesKeepingTheirPitchArePlacedAsTheQuestionAnswers)
{
    // The lead's first beat holds G4 (67), its second D5 (74) at fret 10 of the high E and B4 (71) at fret 12 of
    // the B string, past the last fret of the four-string track (55 + 12), which holds E♭3 on each beat.
    ScoreBuilder builder;
    builder.track(4);
    builder.song()["tracks"][1]["fretCount"] = 12;
    builder.bar()
        .onTrack(0)
        .beat(beat(duration(4), {note(1, 3)}))
        .beat(beat(duration(4), {note(1, 10), note(2, 12)}))
        .onTrack(1)
        .beats(4, beat(duration(4), {note(2, 1)}));
    ClipboardDesk desk(builder.document());
    desk.cursorTo(0, 0);
    desk.select(0, desk.barStart(0), 0, desk.barStart(0) + 960);
    desk.run("Edit_Copy");

    desk.cursorTo(1, 0, 1);
    desk.keepNotesAnswer = true;
    const std::string before = desk.bytes();
    int asked = 0;
    desk.notesPlacement = [&](const Json&, const Json& moved, const std::vector<int>& tracks,
                              const tesk::editing::StruckTiesByTrack&) {
        ++asked;
        EXPECT_EQ(tracks, std::vector<int>{1});
        // Only the pasted beats, at the start of the bar they land in.
        EXPECT_EQ(voiceText(moved["tracks"][1]["measures"][0], 0).substr(0, 9), "4:1/3@960");
        return std::optional<Json>();
    };
    desk.placement = [](const Json&, const Json&, const std::vector<int>&, const tesk::editing::StruckTiesByTrack&) {
        ADD_FAILURE() << "the question for bars";
        return std::optional<Json>();
    };
    desk.run("Edit_Paste");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(desk.bytes(), before) << "cancelled";
    EXPECT_EQ(desk.steps(), 0u);

    // Answered by shifting what fits nowhere down an octave: G4 is fret 12 of the 55 string; D4 and B3 of the
    // second beat, the higher on the higher string within 12 frets, fret 7 of that string and fret 9 of the next.
    desk.notesPlacement = octaveShifting;
    desk.run("Edit_Paste");
    ASSERT_EQ(desk.steps(), 1u);
    EXPECT_EQ(desk.lastLabel(), "Paste notes");
    EXPECT_EQ(soundingBeats(desk.host.score->document, 1, 0),
              (std::vector<std::string>{"51@2/1", "67@1/12", "62@1/7 59@2/9", "51@2/1", "51@2/1", "51@2/1"}));
    EXPECT_EQ(desk.host.page().cursorBeat, 1) << "on the first pasted beat";
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
}

TEST(ClipboardCommand, DrumNotesOntoAGuitarAreRefusedBeforeAnyQuestion)
{
    ClipboardDesk desk(guitarAndDrums());
    desk.cursorTo(1, 0);
    desk.select(0, desk.barStart(0), 0, desk.barStart(0));
    desk.run("Edit_Copy");
    ASSERT_TRUE(desk.notes.is_object());
    expectDrumsRefusedOnTheGuitar(desk);
}

// A six-string chord pasted onto a four-string bass keeping its fingerings: the notes of the two high strings have
// no string there; the rest is pasted and the status bar says what was left out, which Undo brings back.
TEST(ClipboardCommand, NotesKeepingTheirFingeringsSayWhichHaveNoStringLeft)
{
    ScoreBuilder builder;
    builder.track(6);
    builder.song()["tracks"][1]["strings"] = Json::array();
    for (const int pitch : {43, 38, 33, 28})
        builder.song()["tracks"][1]["strings"].push_back({{"value", pitch}});
    builder.bar()
        .onTrack(0)
        .beat(beat(duration(1), {note(1, 0), note(2, 1), note(6, 3)}))
        .onTrack(1)
        .beat(beat(duration(1), {}));
    ClipboardDesk desk(builder.document());
    desk.cursorTo(0, 0);
    desk.select(0, desk.barStart(0), 0, desk.barStart(0));
    desk.run("Edit_Copy");
    desk.cursorTo(1, 0);
    desk.keepNotesAnswer = false;
    const std::string before = desk.bytes();
    desk.run("Edit_Paste");
    ASSERT_EQ(desk.steps(), 1u);
    // The low G of string 6 goes to the bass's lowest string at its fret.
    EXPECT_EQ(voiceText(desk.measure(1, 0), 0).substr(0, 6), "1:4/3@");
    EXPECT_EQ(desk.host.journal.back(),
              "message Left out 2 notes on strings this track lacks; Keep Notes keeps them.");
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
}

TEST(ClipboardCommand, DrumBarsOntoAGuitarAreRefusedBeforeAnyQuestion)
{
    ClipboardDesk desk(guitarAndDrums());
    desk.cursorTo(1, 0);
    desk.rangeAnswer = BarRangeAnswer{0, 0, 1, false, BarPlacement::AtSelection};
    desk.run("Edit_Copy");
    expectDrumsRefusedOnTheGuitar(desk);
}

TEST(ClipboardCommand, PastedBarsLeaveOutADirectionTheScoreHoldsAndSaySo)
{
    Json document = quarterScore(4);
    document["song"]["measureHeaders"][2]["fromDirection"] = {{"$type", "DirectionSign"}, {"name", "Da Capo"}};
    ClipboardDesk desk(document);
    desk.cursorTo(0, 2);
    desk.rangeAnswer = BarRangeAnswer{2, 2, 1, true, BarPlacement::AtSelection};
    desk.run("Edit_Copy");
    desk.cursorTo(0, 0);
    desk.rangeAnswer = BarRangeAnswer{0, 0, 1, true, BarPlacement::AtSelection};
    desk.run("Edit_Paste");
    const Json& headers = desk.host.score->document["song"]["measureHeaders"];
    EXPECT_TRUE(headers[0]["fromDirection"].is_null());
    EXPECT_EQ(headers[2]["fromDirection"]["name"], "Da Capo");
    EXPECT_TRUE(desk.host.saw("message The paste left out Da Capo, which the score has."));
    EXPECT_EQ(desk.host.journal.back(),
              "tip A score holds each direction once, so the paste left out Da\u00A0Capo\u00A0in\u00A0bar\u00A01 (kept in bar\u00A03).");
}

TEST(ClipboardCommand, BarsPastedOverASignSayItWentAndWhichJumpItLeftWithNowhereToGoAndUndoBringsItBack)
{
    // Six bars: a Coda on bar 2, a Da Coda after bar 5; bar 6 is pasted over bar 2.
    Json document = quarterScore(6);
    document["song"]["measureHeaders"][1]["direction"] = {{"$type", "DirectionSign"}, {"name", "Coda"}};
    document["song"]["measureHeaders"][4]["fromDirection"] = {{"$type", "DirectionSign"}, {"name", "Da Coda"}};
    ClipboardDesk desk(document);
    desk.cursorTo(0, 5);
    desk.rangeAnswer = BarRangeAnswer{5, 5, 1, true, BarPlacement::AtSelection};
    desk.run("Edit_Copy");
    const std::string before = desk.bytes();
    desk.cursorTo(0, 1);
    desk.rangeAnswer = BarRangeAnswer{1, 1, 1, true, BarPlacement::AtSelection};
    desk.run("Edit_Paste");
    ASSERT_EQ(desk.steps(), 1u);
    EXPECT_EQ(signsByBar(desk.host.score->document), (std::map<int, std::vector<std::string>>{{5, {"Da Coda"}}}));
    EXPECT_TRUE(desk.host.saw("message The paste took off Coda: Da Coda jumps nowhere."));
    EXPECT_EQ(desk.host.journal.back(),
              "tip The paste took off Coda\u00A0(bar\u00A02): Da\u00A0Coda\u00A0(bar\u00A05) jumps nowhere.");
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
}

// Bars cut with a sign take it off, which the status bar says, the jump left without it too; Undo brings both back.
// Bars cut without one say nothing of signs.
TEST(ClipboardCommand, BarsCutWithASignSayItWentAndWhichJumpItLeftWithNowhereToGo)
{
    // Six bars: a Segno on bar 1, a Coda on bar 2, a Da Segno al Coda after bar 4, a Da Coda after bar 5.
    Json document = quarterScore(6);
    Json& headers = document["song"]["measureHeaders"];
    headers[0]["direction"] = {{"$type", "DirectionSign"}, {"name", "Segno"}};
    headers[1]["direction"] = {{"$type", "DirectionSign"}, {"name", "Coda"}};
    headers[3]["fromDirection"] = {{"$type", "DirectionSign"}, {"name", "Da Segno al Coda"}};
    headers[4]["fromDirection"] = {{"$type", "DirectionSign"}, {"name", "Da Coda"}};
    struct Case {
        const char* name;
        int first, last;  // from 1
        std::vector<std::string> told;
    } const cases[] = {
        {"bars 1-2", 1, 2,
         {"message The cut took off Segno and Coda: Da Segno al Coda and Da Coda jump nowhere.",
          "tip The cut took off Segno\u00A0(bar\u00A01) and Coda\u00A0(bar\u00A02): "
          "Da\u00A0Segno\u00A0al\u00A0Coda\u00A0(bar\u00A02) and Da\u00A0Coda\u00A0(bar\u00A03) jump nowhere."}},
        {"bar 2", 2, 2,
         {"message The cut took off Coda: Da Coda jumps nowhere.",
          "tip The cut took off Coda\u00A0(bar\u00A02): Da\u00A0Coda\u00A0(bar\u00A04) jumps nowhere."}},
        {"bar 6", 6, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardDesk desk(document);
        const std::string before = desk.bytes();
        desk.cursorTo(0, c.first - 1);
        desk.rangeAnswer = BarRangeAnswer{c.first - 1, c.last - 1, 1, true, BarPlacement::AtSelection};
        desk.host.take();
        desk.run("Edit_Cut");
        ASSERT_EQ(desk.steps(), 1u);
        std::vector<std::string> told;
        for (const std::string& entry : desk.host.take())
            if (entry.starts_with("message ") || entry.starts_with("tip "))
                told.push_back(entry);
        EXPECT_EQ(told, c.told);
        desk.host.stack.undo();
        EXPECT_EQ(desk.bytes(), before);
    }
}

TEST(ClipboardCommand, WithoutNotesOrBarsAPasteOpensTheDialogThatCannotBeAccepted)
{
    for (const bool piano : {true, false}) {
        SCOPED_TRACE(piano ? "a piano packet" : "plain text");
        if (piano)
            tesk::sharedClipboard::setPacket("piano", Json::array({{{"deltaTick", 0}}}));
        else
            clearClipboard();
        ClipboardDesk desk(quarterScore(2));
        desk.cursorTo(0, 1);
        desk.rangeAnswer = BarRangeAnswer{1, 1, 1, false, BarPlacement::AtSelection};
        const std::string before = desk.bytes();
        desk.run("Edit_Paste");
        ASSERT_EQ(desk.rangeRequests.size(), 1u);
        EXPECT_EQ(desk.rangeRequests[0].mode, "Paste");
        EXPECT_FALSE(desk.rangeRequests[0].hasBars);
        EXPECT_EQ(desk.rangeRequests[0].bar, 1);
        EXPECT_EQ(desk.bytes(), before);
    }
}

TEST(ClearBarsCommand, EmptiesTheRangeAndPutsTheCursorOnItsFirstBar)
{
    Json document = quarterScore(5);
    Json& tie = measureOf(document, 0, 3)["voices"][0]["beats"][0]["notes"][0];
    tie["value"] = 2;
    tie["type"]["value"] = 2;
    ClipboardDesk desk(std::move(document));
    desk.cursorTo(0, 4, 2);
    desk.select(1, desk.barStart(1), 2, desk.barStart(2), true);
    desk.rangeAnswer = BarRangeAnswer{1, 2, 1, false, BarPlacement::AtSelection};
    const std::string before = desk.bytes();
    tesk::editing::clearBarsCommand(desk.host, desk.questions());
    ASSERT_EQ(desk.rangeRequests.size(), 1u);
    EXPECT_EQ(desk.rangeRequests[0].mode, "Clear Bars");
    EXPECT_EQ(desk.rangeRequests[0].range, std::make_pair(1, 2));
    EXPECT_TRUE(desk.measure(0, 1)["voices"][0]["beats"].empty());
    EXPECT_TRUE(desk.measure(0, 2)["voices"][0]["beats"].empty());
    EXPECT_FALSE(desk.measure(1, 1)["voices"][0]["beats"].empty()) << "current track only";
    EXPECT_EQ(desk.measure(0, 3)["voices"][0]["beats"][0]["notes"][0]["type"]["value"], 1);
    EXPECT_EQ(desk.host.page().cursorBar, 1);
    EXPECT_EQ(desk.host.page().cursorBeat, 0);
    EXPECT_FALSE(desk.host.page().selectionActive);
    EXPECT_EQ(desk.lastLabel(), "Clear bars");
    ASSERT_EQ(desk.steps(), 1u);
    desk.host.stack.undo();
    EXPECT_EQ(desk.bytes(), before);
}

// Each note of a MIDI file as mido reads it, with the program and volume (controller 7) its channel plays it with:
// [{"track": the track chunk's name, "tick", "program", "volume"}].
constexpr const char* midoNoteSound = R"(
import sys, json, mido
midi = mido.MidiFile(sys.argv[1])
events = []
for track in midi.tracks:
    tick, name = 0, None
    for message in track:
        tick += message.time
        if message.type == "track_name":
            name = message.name
        events.append((tick, 1 if message.type == "note_on" else 0, name, message))
events.sort(key=lambda e: (e[0], e[1]))
state, notes = {}, []
for tick, _, name, message in events:
    if not hasattr(message, "channel"):
        continue
    channel = state.setdefault(message.channel, {"program": None, "volume": None})
    if message.type == "program_change":
        channel["program"] = message.program
    elif message.type == "control_change" and message.control == 7:
        channel["volume"] = message.value
    elif message.type == "note_on" and message.velocity > 0:
        notes.append({"track": name, "tick": tick, "program": channel["program"], "volume": channel["volume"]})
print(json.dumps({"ticks_per_beat": midi.ticks_per_beat, "notes": notes}))
)";

// Two bars: the lead (instrument 30, volume 104) plays four quarters in bar 1 and rests a whole bar 2, whose rest
// changes its instrument to 25 for itself, the volume of every track to 7 and its own sound settings, the tempo
// hidden and unchanged, the wah off; the bass (instrument 33, volume 96) holds a whole note in bar 1, or leaves it
// as a file keeps a bar with nothing written, one empty beat.
Json mixTableOnBarTwo(bool bassPlays)
{
    ScoreBuilder builder;
    builder.track(4);
    builder.bar().onTrack(0).beats(4, beat(duration(4), {note(1, 5)}));
    if (bassPlays)
        builder.onTrack(1).beat(beat(duration(1), {note(4, 0)}));
    else
        builder.onTrack(1).beat(emptyBeat());
    builder.bar().onTrack(0).beat(rest(duration(1))).onTrack(1).beat(beat(duration(1), {note(4, 3)}));
    Json document = builder.take();
    Json& tracks = document["song"]["tracks"];
    tracks[0]["name"] = "Lead";
    tracks[0]["channel"]["instrument"] = 30;
    tracks[0]["channel"]["volume"] = 104;
    tracks[1]["name"] = "Bass";
    tracks[1]["number"] = 2;
    tracks[1]["channel"]["channel"] = 2;
    tracks[1]["channel"]["effectChannel"] = 3;
    tracks[1]["channel"]["instrument"] = 33;
    tracks[1]["channel"]["volume"] = 96;
    Json change = kind("MixTableChange");
    change["instrument"] = mixItem(25);
    change["volume"] = mixItem(7, true);
    change["rse"]["instrument"] = 25;
    change["rse"]["soundBank"] = 2;
    change["rse"]["effectNumber"] = 0;
    change["rse"]["effect"] = "Acoustic - Default";
    change["rse"]["effectCategory"] = "Acoustic Tones";
    change["useRSE"] = true;
    change["hideTempo"] = true;
    change["wah"] = kind("WahEffect");
    change["wah"]["value"] = -2;
    measureOf(document, 0, 1)["voices"][0]["beats"][0]["effect"]["mixTableChange"] = change;
    return document;
}

// Bar 2 copied, with all tracks or the lead alone, and pasted before bar 1: the copy comes first with its Mix Table
// change, and the old bar 1 still sounds with each track's own instrument and volume, as the song's start gave
// them; undo takes the bar out again.
TEST(ClipboardCommand, ABarChangingTheMixPastedBeforeBarOneLeavesTheOldBarOneSoundingAsTheSongsStart)
{
    struct Case {
        const char* name;
        bool bassPlays;
        bool allTracks;
    } const cases[] = {
        {"all tracks, the bass playing", true, true},
        {"the lead alone, the bass playing", true, false},
        {"all tracks, the bass's bar 1 left empty", false, true},
        {"the lead alone, the bass's bar 1 left empty", false, false},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = mixTableOnBarTwo(c.bassPlays);
        const Json changeOnBarTwo = measureOf(document, 0, 1)["voices"][0]["beats"][0]["effect"]["mixTableChange"];
        ClipboardDesk desk(document);
        desk.cursorTo(0, 1);
        desk.rangeAnswer = BarRangeAnswer{1, 1, 1, c.allTracks, BarPlacement::AtSelection};
        desk.run("Edit_Copy");
        desk.cursorTo(0, 0);
        const std::string before = desk.bytes();
        desk.rangeAnswer = BarRangeAnswer{0, 0, 1, false, BarPlacement::BeforeSelection};
        ASSERT_NO_THROW(desk.run("Edit_Paste"));
        ASSERT_EQ(desk.steps(), 1u);
        EXPECT_EQ(desk.lastLabel(), "Paste bars");
        ASSERT_EQ(desk.host.score->barCount, 3);
        expectConsistent(*desk.host.score);

        // The lead's bars: the pasted rest, its four quarters, its rest; the bass keeps its bars after the new one.
        EXPECT_EQ(desk.measure(0, 0)["voices"][0]["beats"].size(), 1u);
        EXPECT_EQ(desk.measure(0, 0)["voices"][0]["beats"][0]["status"]["value"], 2);
        EXPECT_EQ(desk.measure(0, 1)["voices"][0]["beats"][0]["notes"][0]["value"], 5);
        EXPECT_EQ(desk.measure(0, 2)["voices"][0]["beats"][0]["status"]["value"], 2);
        EXPECT_EQ(desk.measure(1, 2)["voices"][0]["beats"][0]["notes"][0]["value"], 3);
        const Json& pasted = desk.measure(0, 0)["voices"][0]["beats"][0]["effect"]["mixTableChange"];
        EXPECT_EQ(pasted, changeOnBarTwo) << "the pasted bar keeps its Mix Table change whole";
        EXPECT_EQ(desk.host.page().cursorBar, 0);

        // Heard through mido: the old bar 1, now from the fifth quarter to the ninth, plays the lead with
        // instrument 30 at volume 104 and the bass with instrument 33 at volume 96, as the song began before.
        const QString path = folder.filePath(QStringLiteral("pasted.mid"));
        exportEveryTrack(*desk.host.score, path);
        const Json heard = runMidoScript(QString::fromUtf8(midoNoteSound), path);
        const long long quarter = heard["ticks_per_beat"].get<long long>();
        int lead = 0;
        int bass = 0;
        for (const Json& note : heard["notes"]) {
            const long long tick = note["tick"].get<long long>();
            if (tick < 4 * quarter || tick >= 8 * quarter)
                continue;
            if (note["track"] == "Lead") {
                EXPECT_EQ(note["program"], 30) << "at " << tick;
                EXPECT_EQ(note["volume"], 104) << "at " << tick;
                ++lead;
            } else if (note["track"] == "Bass") {
                EXPECT_EQ(note["program"], 33) << "at " << tick;
                EXPECT_EQ(note["volume"], 96) << "at " << tick;
                ++bass;
            }
        }
        EXPECT_EQ(lead, 4);
        EXPECT_EQ(bass, c.bassPlays ? 1 : 0);

        desk.host.stack.undo();
        EXPECT_EQ(desk.bytes(), before);
        EXPECT_EQ(desk.host.score->barCount, 2);
    }
}

}
