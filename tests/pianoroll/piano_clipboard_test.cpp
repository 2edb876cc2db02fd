/*
 * Checks the piano roll's clipboard from both ends: what copy and cut write as a "piano" packet,
 * and what paste accepts and turns into insert edits. Payloads are first read directly with
 * readPianoPayload; the later tests drive a shown canvas by key events or direct calls and look at
 * the batches its recorder caught. The recorder applies no edit, so the score stays as built and
 * the tests see just what was requested. The clipboard is shared state, so a test that expects it
 * untouched first puts a "notes" packet there.
 */
#include "pianoroll/piano_clipboard.h"

#include <QKeyEvent>

#include <functional>
#include <QTest>

#include <gtest/gtest.h>

#include "editing/clipboard/shared_clipboard.h"
#include "piano_roll_fixture.h"
#include "view/beep.h"

namespace {

using namespace tesk::testing;
namespace pr = tesk::pianoRoll;
namespace clipboard = tesk::sharedClipboard;

// The members are taken as Json rather than as numbers, so a test can also pass text or a fraction
// where a whole number belongs.
Json pianoEntry(Json delta, Json pitch, Json length)
{
    return Json{{"deltaTick", std::move(delta)}, {"pitch", std::move(pitch)}, {"length", std::move(length)}};
}

TEST(PianoPayload, EveryEntryIsCheckedBeforeAnythingIsPasted)
{
    Json mistyped = note(1, 0);
    mistyped["velocity"] = "loud";
    Json withNote = pianoEntry(0, 60, 960);
    withNote["note"] = mistyped;
    Json tooMany = Json::array();
    for (int i = 0; i < 4097; ++i)
        tooMany.push_back(pianoEntry(i, 60, 240));
    // Several cases put a good entry before the bad one: the whole payload has to be refused, not
    // just the entries from the fault on.
    struct Case {
        const char* name;
        Json payload;
    } refused[] = {
        {"4,097 entries", tooMany},
        {"pitch 128", Json::array({pianoEntry(0, 60, 960), pianoEntry(0, 128, 960)})},
        {"length 0", Json::array({pianoEntry(0, 60, 0)})},
        {"length past 131,072", Json::array({pianoEntry(0, 60, 131073)})},
        {"deltaTick -1", Json::array({pianoEntry(-1, 60, 960)})},
        {"deltaTick as text", Json::array({pianoEntry("0", 60, 960)})},
        {"deltaTick as a fraction", Json::array({pianoEntry(0.5, 60, 960)})},
        {"a mistyped note", Json::array({pianoEntry(0, 60, 960), withNote})},
        {"an entry that is no object", Json::array({pianoEntry(0, 60, 960), 7})},
        {"a missing member", Json::array({Json{{"deltaTick", 0}, {"pitch", 60}}})},
        {"empty", Json::array()},
        {"not an array", pianoEntry(0, 60, 960)},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(pr::readPianoPayload(c.payload).has_value()) << c.name;

    // A length of 131,072 is accepted where 131,073 was refused above. The "note" member is
    // optional, and an entry without it reads back with a null note.
    Json good = Json::array({pianoEntry(0, 60, 960), pianoEntry(960, 64, 131072)});
    good[1]["note"] = note(2, 5);
    const auto read = pr::readPianoPayload(good);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2U);
    EXPECT_TRUE((*read)[0].note.is_null());
    EXPECT_EQ((*read)[1].deltaTick, 960);
    EXPECT_EQ((*read)[1].length, 131072);
    EXPECT_EQ((*read)[1].note["value"], 5);
    // Dropping one of the 4,097 entries leaves 4,096, the largest payload accepted.
    tooMany.erase(tooMany.end() - 1);
    EXPECT_TRUE(pr::readPianoPayload(tooMany).has_value());
}

std::shared_ptr<tesk::Score> fourQuarters()
{
    // The bar starts at tick 960, so the quarters fall at 960, 1920, 2880 and 3840. They hold the
    // chord 64, 60, 57, then 67, then 62, then a rest; the ticks and pitches in the tests below
    // come from this.
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(4), {note(1, 0), note(2, 1), note(3, 2)}))
        .beat(beat(duration(4), {note(1, 3)}))
        .beat(beat(duration(4), {note(2, 3)}))
        .beat(rest(duration(4)));
    return scoreFrom(builder.take());
}

void selectWhere(PianoRollCanvas& canvas, const std::function<bool(const PianoRollCanvas::NoteItem&)>& wanted)
{
    canvas.selection.clear();
    for (const PianoRollCanvas::NoteItem& item : canvas.items())
        if (wanted(item))
            canvas.selection.insert(PianoRollCanvas::keyOf(item));
}

void pressCanvasKey(PianoRollCanvas& canvas, QKeySequence::StandardKey key)
{
    // The key is taken from the platform's own binding for the command. sendEvent delivers it
    // before returning, so the result can be checked right after the call.
    const QKeySequence sequence(key);
    QKeyEvent event(QEvent::KeyPress, sequence[0].key(), sequence[0].keyboardModifiers());
    QCoreApplication::sendEvent(&canvas, &event);
}

TEST(PianoRollClipboard, CopyWritesTheSelectionFromItsEarliestNote)
{
    ShownView shown(fourQuarters());
    PianoRollCanvas& canvas = shown.canvas();
    clipboard::setPacket("notes", Json::array());
    // With nothing selected, copy falls back to the note under the cursor, here pitch 67 at tick
    // 1920.
    canvas.selection.clear();
    canvas.placeCursor(1920, 67);
    ASSERT_TRUE(canvas.copySelection());
    ASSERT_EQ(clipboard::packet().kind, "piano");
    const Json one = clipboard::packet().payload;
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0]["deltaTick"], 0);
    EXPECT_EQ(one[0]["pitch"], 67);
    EXPECT_EQ(one[0]["length"], 960);
    EXPECT_EQ(one[0]["note"]["value"], 3);

    // Takes the notes at 1920 and 2880. Their deltas count from the earlier one, which gives 0 and
    // 960.
    selectWhere(canvas, [](const PianoRollCanvas::NoteItem& item) { return item.tick >= 1920; });
    ASSERT_TRUE(canvas.copySelection());
    const Json two = clipboard::packet().payload;
    ASSERT_EQ(two.size(), 2U);
    EXPECT_EQ(two[0]["deltaTick"], 0);
    EXPECT_EQ(two[1]["deltaTick"], 960);
    EXPECT_EQ(two[1]["pitch"], 62);

    // The cursor goes onto the rest with nothing selected, so there is nothing to copy: the call
    // reports false and the "notes" packet must survive.
    clipboard::setPacket("notes", Json::array());
    canvas.selection.clear();
    canvas.placeCursor(3840, 70);
    EXPECT_FALSE(canvas.copySelection());
    EXPECT_EQ(clipboard::packet().kind, "notes");
}

TEST(PianoRollClipboard, CutOfAChordDeletesItsNotesLastFirst)
{
    ShownView shown(fourQuarters());
    PianoRollCanvas& canvas = shown.canvas();
    selectWhere(canvas, [](const PianoRollCanvas::NoteItem& item) { return item.beat == 0; });
    pressCanvasKey(canvas, QKeySequence::Cut);
    ASSERT_EQ(shown.recorder.batches.size(), 1U);
    const QList<PianoRollEdit>& deletes = shown.recorder.batches.front();
    ASSERT_EQ(deletes.size(), 3);
    // The highest index goes first. Deleting note 0 first would shift the chord's other notes down
    // and make the remaining indices point at the wrong ones.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(deletes[i].kind, PianoRollEdit::Delete);
        EXPECT_EQ(deletes[i].sourceNote, 2 - i);
    }
    EXPECT_TRUE(canvas.selection.isEmpty());
    EXPECT_EQ(clipboard::packet().payload.size(), 3U);
}

TEST(PianoRollClipboard, PasteHandsOutInsertsAndNeverAsksForBars)
{
    ShownView shown(fourQuarters());
    PianoRollCanvas& canvas = shown.canvas();
    // The second entry lies two bars of 3840 ticks after the first, so it lands at 1920 + 7680 =
    // 9600, well past the single bar that ends at 4800. It must still be handed out as an insert,
    // without a request to append a bar.
    Json payload = Json::array({pianoEntry(0, 62, 960), pianoEntry(3840 * 2, 60, 480)});
    payload[0]["note"] = note(5, 9);
    clipboard::setPacket("piano", payload);
    canvas.selection.clear();
    canvas.placeCursor(1920, 60);
    pressCanvasKey(canvas, QKeySequence::Paste);
    ASSERT_EQ(shown.recorder.batches.size(), 1U);
    const QList<PianoRollEdit>& inserts = shown.recorder.batches.front();
    ASSERT_EQ(inserts.size(), 2);
    EXPECT_EQ(inserts[0].kind, PianoRollEdit::Insert);
    EXPECT_EQ(inserts[0].targetTick, 1920);
    EXPECT_EQ(inserts[0].targetPitch, 62);
    EXPECT_EQ(inserts[0].note["value"], 9);
    EXPECT_EQ(inserts[1].targetTick, 1920 + 7680);
    EXPECT_EQ(inserts[1].sourceMeasure, 0);
    EXPECT_TRUE(inserts[1].note.is_null());
    EXPECT_EQ(shown.recorder.appendRequests, 0);
    EXPECT_TRUE(canvas.pendingSelection.isEmpty());
    EXPECT_FALSE(canvas.pasteRunning);

    // Packets set directly have not passed through copy, so paste has to check them itself. The
    // batch count stays at the 1 from the valid paste.
    for (const Json& hostile : {Json::array({pianoEntry(0, 128, 960)}), Json::array({pianoEntry(-1, 60, 960)}),
                                Json::array({pianoEntry(0, 60, 0)}), Json::array({pianoEntry("0", 60, 960)})}) {
        clipboard::setPacket("piano", hostile);
        pressCanvasKey(canvas, QKeySequence::Paste);
    }
    EXPECT_EQ(shown.recorder.batches.size(), 1U);
}

TEST(PianoRollClipboard, ASelectionTooLargeToPasteIsNotCopiedNorCut)
{
    // 257 bars of 16 notes make 4,112, just over the 4,096 that paste accepts. The remainder keeps
    // the frets between 0 and 11.
    ScoreBuilder builder;
    for (int bar = 0; bar < 257; ++bar)
        builder.bar().beats(16, beat(duration(16), {note(1, bar % 12)}));
    ShownView shown(scoreFrom(builder.take()));
    PianoRollCanvas& canvas = shown.canvas();
    canvas.selectAll();
    ASSERT_GT(canvas.selectedNotes().size(), pr::mostPastedNotes);
    clipboard::setPacket("notes", Json::array());
    // The beep counter keeps running across tests, so its growth is compared rather than its
    // value.
    const int beeps = tesk::beepCount();
    pressCanvasKey(canvas, QKeySequence::Cut);
    EXPECT_EQ(tesk::beepCount() - beeps, 1);
    EXPECT_EQ(clipboard::packet().kind, "notes");
    EXPECT_TRUE(shown.recorder.batches.empty());
}

}
