// A payload from the clipboard is checked whole before anything is edited: every damage a paste would trip on
// gives one plain sentence, and what the copy commands write passes.
#include "editing/clipboard/clipboard_payload.h"

#include "clipboard_fixture.h"
#include "common/error_text.h"
#include "editing/clipboard/bar_clipboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Compared whole, not searched for a part, so a changed word or an added detail fails each refused
// row of the table below. An accepted row expects an empty message instead.
const char* const damagedNotes = "The notes on the clipboard are damaged and cannot be pasted.";
const char* const damagedBars = "The bars on the clipboard are damaged and cannot be pasted.";

// The two voices differ on purpose: voice 0 holds a beat with a note, for the damage to strings,
// frets and durations, while voice 1 holds only a rest, whose start is moved past the end. What is
// not given here comes from payloadOf: six source strings, source voice 0, capo 0 and no
// percussion.
Json goodNotes()
{
    return payloadOf({{startingAt(beat(duration(4), {note(1, 3)}), 0)}, {startingAt(rest(duration(2)), 480)}}, 2400);
}

// Built by the copy command itself, so the row with no damage also shows that what copyBars writes
// is accepted. The payload's measures are indexed by copied track, then by bar, with one header
// for each bar.
Json goodBars()
{
    ScoreBuilder builder;
    builder.track();
    builder.bar().onTrack(0).beat(beat(duration(1), {note(2, 2)})).onTrack(1).beat(rest(duration(1)));
    // The second bar needs three beats, because one row removes the notes of beat index 2 on the
    // first track.
    builder.bar(3, 4).onTrack(0).beats(3, beat(duration(4), {note(6, 0)}));
    return tesk::editing::copyBars(builder.document(), 0, 0, 1, true);
}

// Limits are tested from both sides: length 491520 passes and 491521 is refused, capo 36 passes
// and 37 is refused. Leaving a member out is not always damage: the source strings may be missing,
// but the voices and the source voice may not. A null voice passes where a number in its place is
// refused.
TEST(ClipboardPayload, DamagedNotesAreRefusedWithOneSentence)
{
    struct Case {
        const char* name;
        // Changes the payload in place, before the check sees it.
        std::function<void(Json&)> damage;
        bool refused;
    } const cases[] = {
        {"as copied", [](Json&) {}, false},
        {"not an object", [](Json& p) { p = Json::array(); }, true},
        {"no voices", [](Json& p) { p.erase("voices"); }, true},
        {"three voices", [](Json& p) { p["voices"].push_back(Json::array()); }, true},
        {"a voice that is a number", [](Json& p) { p["voices"][1] = 5; }, true},
        {"a null voice is skipped", [](Json& p) { p["voices"][1] = nullptr; }, false},
        {"length 0", [](Json& p) { p["length"] = 0; }, true},
        {"length past the longest bar", [](Json& p) { p["length"] = 491521; }, true},
        {"the longest bar", [](Json& p) { p["length"] = 491520; }, false},
        {"length as a text", [](Json& p) { p["length"] = "960"; }, true},
        {"source voice 2", [](Json& p) { p["sourceVoice"] = 2; }, true},
        {"no source voice", [](Json& p) { p.erase("sourceVoice"); }, true},
        {"percussion as a number", [](Json& p) { p["percussion"] = 0; }, true},
        {"a start past the length", [](Json& p) { p["voices"][1][0]["start"] = 2401; }, true},
        {"a negative start", [](Json& p) { p["voices"][0][0]["start"] = -1; }, true},
        {"a fractional start", [](Json& p) { p["voices"][0][0]["start"] = 0.5; }, true},
        {"a beat without a duration", [](Json& p) { p["voices"][0][0].erase("duration"); }, true},
        {"a duration of value 0", [](Json& p) { p["voices"][0][0]["duration"]["value"] = 0; }, true},
        {"a beat that is a text", [](Json& p) { p["voices"][0][0] = "beat"; }, true},
        {"notes that are an object", [](Json& p) { p["voices"][0][0]["notes"] = Json::object(); }, true},
        {"a string as a text", [](Json& p) { p["voices"][0][0]["notes"][0]["string"] = "1"; }, true},
        {"a fret missing", [](Json& p) { p["voices"][0][0]["notes"][0].erase("value"); }, true},
        {"seventeen source strings",
         [](Json& p) { p["sourceStrings"] = tuningOf({60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60}); },
         true},
        {"a source string above 127", [](Json& p) { p["sourceStrings"][0]["value"] = 128; }, true},
        {"no source strings", [](Json& p) { p.erase("sourceStrings"); }, false},
        {"capo 37", [](Json& p) { p["sourceCapo"] = 37; }, true},
        {"capo 36", [](Json& p) { p["sourceCapo"] = 36; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so that one row's damage cannot cause the refusal expected of
        // the next.
        Json payload = goodNotes();
        c.damage(payload);
        EXPECT_EQ(messageOf([&] { tesk::editing::checkNotesPayload(payload); }), c.refused ? damagedNotes : "");
    }
}

// The parts of a bar payload must agree in number. Two headers need two measures in each track's
// array, and a payload that is not for all tracks may not carry two arrays. The source tracks may
// be missing altogether, but when present a list shorter than the copied tracks is refused.
TEST(ClipboardPayload, DamagedBarsAreRefusedWithOneSentence)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
        bool refused;
    } const cases[] = {
        {"as copied", [](Json&) {}, false},
        {"all tracks as a text", [](Json& p) { p["allTracks"] = "yes"; }, true},
        {"no headers", [](Json& p) { p["headers"] = Json::array(); }, true},
        {"fewer measures than headers", [](Json& p) { p["measures"][1].erase(1); }, true},
        {"no measures", [](Json& p) { p["measures"] = Json::array(); }, true},
        {"one track with two measure arrays", [](Json& p) { p["allTracks"] = false; }, true},
        {"one track with one array",
         [](Json& p) {
             // Three edits make one valid single-track payload. Clearing the flag alone is the
             // refused row before this one, and leaving two source tracks beside one measure array
             // would put their counts out of step.
             p["allTracks"] = false;
             p["measures"].erase(1);
             p["sourceTracks"].erase(1);
         },
         false},
        {"a tuning for each copied track but one", [](Json& p) { p["sourceTracks"].erase(1); }, true},
        {"no tunings of the copied tracks", [](Json& p) { p.erase("sourceTracks"); }, false},
        {"a copied track's string above 127", [](Json& p) { p["sourceTracks"][0]["sourceStrings"][0]["value"] = 128; },
         true},
        {"a copied track's kind as a text", [](Json& p) { p["sourceTracks"][0]["percussion"] = "no"; }, true},
        {"a measure without voices", [](Json& p) { p["measures"][0][1].erase("voices"); }, true},
        {"a beat without notes", [](Json& p) { p["measures"][0][1]["voices"][0]["beats"][2].erase("notes"); }, true},
        {"a header without a time signature", [](Json& p) { p["headers"][1].erase("timeSignature"); }, true},
        {"a time signature of 0", [](Json& p) { p["headers"][0]["timeSignature"]["numerator"] = 0; }, true},
        {"headers that are an object", [](Json& p) { p["headers"] = Json::object(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json payload = goodBars();
        c.damage(payload);
        // The check runs on the payload alone, with no score to paste into, so a refusal can only
        // come from the payload's own contents.
        EXPECT_EQ(messageOf([&] { tesk::editing::checkBarsPayload(payload); }), c.refused ? damagedBars : "");
    }
}

}
