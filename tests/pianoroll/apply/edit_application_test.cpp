/*
 * Runs piano-roll inserts, moves, resizes, deletes and pastes against small scores and checks the
 * written bars, the beeps and the undo stack. Small builder functions make an edit and a one-track
 * document. Each table row then gets a new RecordingHost, its edit is applied, and the JSON
 * document and the parsed score are compared with the expectation. The first test demands
 * byte-equal undo and redo, and later ones check that written rhythm and sounding length agree.
 * Ticks are absolute: a quarter is 960, the first bar starts at 960 and the second at 4800.
 */
#include "pianoroll/apply/edit_application.h"

#include "apply_fixture.h"
#include "editing/edit_host_fixture.h"
#include "view/beep.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace pr = tesk::pianoRoll;

// A new note has no earlier place, so source and target are equal and the beat and note indexes
// stay unset. length is how long the note sounds, while grain goes into insertionLength; its
// default of 240 ticks is a sixteenth.
PianoRollEdit insertAt(int bar, int tick, int pitch, int length, int grain = 240)
{
    PianoRollEdit edit;
    edit.kind = PianoRollEdit::Insert;
    edit.sourceMeasure = edit.targetMeasure = bar;
    edit.sourceTick = edit.targetTick = tick;
    edit.sourcePitch = edit.targetPitch = pitch;
    edit.insertionLength = grain;
    edit.length = length;
    return edit;
}

// Names a note already in the score by bar, beat index and note index, and repeats its tick, pitch
// and length. Source equals target, so a Move left as it is asks for no change, which one case
// relies on. For a tied note the length covers the chain: the tie-chain delete passes 1920 for two
// quarters.
PianoRollEdit existing(int kind, int bar, int beat, int note, int tick, int pitch, int length)
{
    PianoRollEdit edit;
    edit.kind = kind;
    edit.sourceMeasure = edit.targetMeasure = bar;
    edit.sourceBeat = beat;
    edit.sourceNote = note;
    edit.sourceTick = edit.targetTick = tick;
    edit.sourcePitch = edit.targetPitch = pitch;
    edit.insertionLength = 240;
    edit.length = length;
    return edit;
}

// Changes only the target, so the source fields still find the note where it stands before the
// edit. The edit is taken by value, which leaves the caller's copy alone.
PianoRollEdit movedTo(PianoRollEdit edit, int bar, int tick, int pitch)
{
    edit.targetMeasure = bar;
    edit.targetTick = tick;
    edit.targetPitch = pitch;
    return edit;
}

// The target tick of a resize is the note's absolute end, not its new length: a note at 960
// resized to 1440 becomes 480 ticks long. The kind is overwritten, so the Move passed to
// existing() has no effect.
PianoRollEdit resizedTo(PianoRollEdit edit, int endTick)
{
    edit.kind = PianoRollEdit::Resize;
    edit.targetTick = endTick;
    return edit;
}

// The attached note lends its velocity, effects and preferred string, while the sounding pitch
// still comes from the edit. A note given with fret 38 on string 1 but pitch 64 is therefore
// written as 1/0.
PianoRollEdit pasted(PianoRollEdit edit, Json note)
{
    edit.note = std::move(note);
    return edit;
}

// Sets only the percussion flag; the beats and tuning stay as built. On such a track the number
// after the string is the drum's pitch itself, as in 1/36, and not a fret.
Json drumTrack(Json document)
{
    document["song"]["tracks"][0]["isPercussionTrack"] = true;
    return document;
}

// A filler of 960 ticks. Fillers matter because the tests also check that no bar's beats disagree
// with its length.
const Json quarterRest = rest(duration(4));

// Each inner list is one bar and each element one beat of its first voice. An initializer_list
// gives only const access, so the beats are copied into the builder.
Json barsOf(std::initializer_list<std::vector<Json>> bars)
{
    ScoreBuilder builder;
    for (const std::vector<Json>& beats : bars) {
        builder.bar();
        for (const Json& each : beats)
            builder.beat(each);
    }
    return builder.take();
}

// One row of the main table. The edit is held as a callable so that single edits, lists and
// deletions, which enter through different functions, can share one checking loop.
struct ApplyCase {
    const char* name;
    Json document;
    std::function<void(tesk::editing::EditHost&)> act;
    const char* label;  // nullptr: no undo step
    int beeps;
    // A beat reads as its ticks, a colon and string/fret pairs; r marks a rest and ~ a note tied
    // to the one before. The tilde belongs to one note, so 240:1/0~,2/1 holds a tied note beside a
    // newly struck one.
    std::map<int, std::vector<std::string>> bars;  // voice 0 of these bars afterwards
};

// Expected values follow from tick arithmetic. A note of 2880 at 3840 ends at 6720: bar 0 has room
// for 960, and the other 1920 become two tied quarters in an appended bar. A paste of 240 at 1200
// cuts the quarter running from 960 to 1920 into 240, 240 and 480, with the old note tied through
// all three.
std::vector<ApplyCase> applyCases()
{
    const Json four = beat(duration(4), {note(1, 0)});
    // The edit is captured by value because the returned function runs long after this parameter
    // is gone; a reference would dangle. The same holds for the two list helpers below.
    const auto single = [](PianoRollEdit edit) {
        return [edit](tesk::editing::EditHost& host) { pr::applyPianoRollEdit(host, edit); };
    };
    // A list goes through its own entry point even when it has one element, which is why a single
    // insert passed this way is labelled as a paste.
    const auto batch = [](QList<PianoRollEdit> edits) {
        return [edits](tesk::editing::EditHost& host) { pr::applyPianoRollEdits(host, edits); };
    };
    // The chord case lists note 1 before note 0, and both indexes refer to the chord as it stood
    // before the step.
    const auto deletes = [](QList<PianoRollEdit> edits) {
        return [edits](tesk::editing::EditHost& host) { pr::deletePianoRollNotes(host, edits); };
    };
    const Json openE = note(1, 0);
    // Fret 38 does not match the pitch 64 it is pasted at, so the expected fret 0 proves the fret
    // is worked out again. The drum move reuses the same note, where 38 is the drum's own pitch.
    Json loud = note(1, 38);
    loud["velocity"] = 111;
    const Json quarterChord = beat(duration(4), {note(1, 0), note(2, 1)});
    // Carries a drum on each of the six strings, leaving no string for another one at that tick,
    // so the insert must be refused with a beep.
    Json fullBeat = beat(duration(1));
    for (int s = 1; s <= 6; ++s)
        fullBeat["notes"].push_back(note(s, 36));
    // Lasts 240 ticks. With the dotted eighth of 720 and the dotted half of 2880 that follow, it
    // fills the bar's 3840 exactly, so the drum resize case can show that no beat changes its
    // length.
    Json sixteenthDrum = beat(duration(16), {note(1, 36)});
    // Refusals come in two kinds. A pitch of 30, below the lowest open string at 40, or a note too
    // long for the bar limit beeps; a tick of 900, before bar 0 begins at 960, or a list mixing
    // moves and inserts is dropped silently. In the move onto a sounding string, pitch 64 finds
    // string 1 held by fret 2 and goes to string 2 at fret 5, since 59 + 5 = 64. In the three-note
    // drag the first note lands at 2880, which the third leaves in the same step.
    return {
        {"insert into an empty bar", barsOf({{rest(duration(1))}}), single(insertAt(0, 960, 60, 960)),
         "Piano roll: add note", 0, {{0, {"960:2/1", "2880r"}}}},
        {"insert across the bar line appends a bar", barsOf({{rest(duration(1))}}), single(insertAt(0, 3840, 60, 2880)),
         "Piano roll: add note", 0, {{0, {"2880r", "960:2/1"}}, {1, {"960:2/1~", "960:2/1~", "1920r"}}}},
        {"insert reaching past 256 bars beeps", barsOf({{rest(duration(1))}}), single(insertAt(0, 960, 60, 3840 * 258)),
         nullptr, 1, {{0, {"3840r"}}}},
        {"insert of an unplayable pitch beeps", barsOf({{rest(duration(1))}}), single(insertAt(0, 960, 30, 960)), nullptr, 1,
         {{0, {"3840r"}}}},
        {"insert in a tick outside its bar is dropped", barsOf({{rest(duration(1))}}), single(insertAt(0, 900, 60, 960)),
         nullptr, 0, {}},
        {"move onto a sounding string takes another", barsOf({{four, beat(duration(4), {note(1, 2)}), quarterRest, quarterRest}}),
         single(movedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 64, 960), 0, 1920, 64)), "Piano roll: move note", 0,
         {{0, {"960r", "960:1/2,2/5", "960r", "960r"}}}},
        {"move onto its own place changes nothing", barsOf({{four, quarterRest, quarterRest, quarterRest}}),
         single(existing(PianoRollEdit::Move, 0, 0, 0, 960, 64, 960)), nullptr, 0, {}},
        {"resize of a lone note rewrites its beat", barsOf({{four, quarterRest, quarterRest, quarterRest}}),
         single(resizedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 64, 960), 1440)), "Piano roll: note length", 0,
         {{0, {"480:1/0", "480r", "2880r"}}}},
        {"resize into the next bar ties over the bar line",
         barsOf({{quarterRest, quarterRest, quarterRest, four}, {rest(duration(1))}}),
         single(resizedTo(existing(PianoRollEdit::Move, 0, 3, 0, 3840, 64, 960), 5760)), "Piano roll: note length", 0,
         {{0, {"960r", "960r", "960r", "960:1/0"}}, {1, {"960:1/0~", "2880r"}}}},
        {"delete of a tie chain's head deletes its continuation",
         barsOf({{quarterRest, quarterRest, quarterRest, four}, {beat(duration(4), {typed(note(1, 0), 2)}), quarterRest, quarterRest, quarterRest}}),
         single(existing(PianoRollEdit::Delete, 0, 3, 0, 3840, 64, 1920)), "Piano roll: delete note", 0,
         {{0, {"960r", "960r", "960r", "960r"}}, {1, {"960r", "960r", "960r", "960r"}}}},
        {"dragging three notes two beats later", barsOf({{four, beat(duration(4), {note(1, 2)}), beat(duration(4), {note(1, 3)}), quarterRest}, {rest(duration(1))}}),
         batch({movedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 64, 960), 0, 2880, 64),
                movedTo(existing(PianoRollEdit::Move, 0, 1, 0, 1920, 66, 960), 0, 3840, 66),
                movedTo(existing(PianoRollEdit::Move, 0, 2, 0, 2880, 67, 960), 1, 4800, 67)}),
         "Piano roll: move notes", 0, {{0, {"960r", "960r", "960:1/0", "960:1/2"}}, {1, {"960:1/3", "2880r"}}}},
        {"pasting a chord puts both notes in one beat, in string order", barsOf({{rest(duration(1))}}),
         batch({pasted(insertAt(0, 960, 64, 960), loud), insertAt(0, 960, 60, 960)}), "Piano roll: paste notes", 0,
         {{0, {"960:1/0,2/1", "2880r"}}}},
        {"pasting inside a quarter splits it", barsOf({{four, quarterRest, quarterRest, quarterRest}}),
         batch({insertAt(0, 1200, 60, 240)}), "Piano roll: paste notes", 0,
         {{0, {"240:1/0", "240:1/0~,2/1", "480:1/0~", "960r", "960r", "960r"}}}},
        {"pasting past the end appends two bars", barsOf({{rest(duration(1))}}), batch({insertAt(0, 3840, 60, 960 + 3840 * 2)}),
         "Piano roll: paste notes", 0, {{0, {"2880r", "960:2/1"}}, {1, {"960:2/1~", "960:2/1~", "960:2/1~", "960:2/1~"}}, {2, {"960:2/1~", "960:2/1~", "960:2/1~", "960:2/1~"}}}},
        {"a list mixing moves and inserts changes nothing", barsOf({{four, quarterRest, quarterRest, quarterRest}}),
         batch({movedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 64, 960), 0, 1920, 64), insertAt(0, 2880, 60, 960)}),
         nullptr, 0, {}},
        {"deleting a chord's notes in one step", barsOf({{quarterChord, quarterRest, quarterRest, quarterRest}}),
         deletes({existing(PianoRollEdit::Delete, 0, 0, 1, 960, 60, 960), existing(PianoRollEdit::Delete, 0, 0, 0, 960, 64, 960)}),
         "Piano roll: delete notes", 0, {{0, {"960r", "960r", "960r", "960r"}}}},
        {"two drum notes at one tick take two strings", drumTrack(barsOf({{rest(duration(1))}})),
         batch({insertAt(0, 960, 36, 240), insertAt(0, 960, 38, 240)}), "Piano roll: add drum notes", 0,
         {{0, {"3840:1/36,2/38"}}}},
        {"a drum note on a full beat beeps", drumTrack(barsOf({{fullBeat}})),
         single(insertAt(0, 960, 40, 240)), nullptr, 1, {}},
        {"a drum note above 127 beeps", drumTrack(barsOf({{rest(duration(1))}})), single(insertAt(0, 960, 128, 240)), nullptr,
         1, {}},
        {"a drum move keeps its note", drumTrack(barsOf({{beat(duration(4), {loud}), quarterRest, quarterRest, quarterRest}})),
         single(movedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 38, 960), 0, 1920, 40)), "Piano roll: move drum notes", 0,
         {{0, {"960r", "960:1/40", "960r", "960r"}}}},
        {"a drum resize only rescales", drumTrack(barsOf({{sixteenthDrum, beat(duration(8, true), {}, 2), beat(duration(2, true), {}, 2)}})),
         single(resizedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 36, 240), 960 + 10000)), "Piano roll: resize drum note", 0,
         {{0, {"240:1/36", "720r", "2880r"}}}},
    };
}

// An accepted edit must leave exactly one undo step, and a refused one no step and an untouched
// document. A failed ASSERT ends the whole test here, so the rows after it do not run.
TEST(PianoRollApplication, EachEditIsOneUndoStepThatGivesTheBytesBack)
{
    // The loop keeps the returned vector alive until it ends, so binding a reference to its
    // elements is valid.
    for (ApplyCase& c : applyCases()) {
        // A new host for each row starts with an empty undo stack, so the entry counts below
        // belong to this row alone.
        RecordingHost host(c.document);
        const std::string before = host.score->document.dump();
        // The beep counter runs on across rows and tests, so only its difference says what this
        // edit did.
        const int beeps = tesk::beepCount();
        ASSERT_NO_THROW(c.act(host)) << c.name;
        EXPECT_EQ(tesk::beepCount() - beeps, c.beeps) << c.name;
        const std::string after = host.score->document.dump();
        // This key is a working mark that must not stay behind in the document. It is looked for
        // before the branch below, so refused edits are covered too.
        EXPECT_EQ(after.find("_pianoRollPlacement"), std::string::npos) << c.name;
        // An unchanged document implies unchanged bars, so a refused edit needs no look at single
        // bars. Comparing with EXPECT_TRUE keeps both full dumps out of a failure message.
        if (c.label == nullptr) {
            EXPECT_TRUE(host.stack.entries.empty()) << c.name;
            EXPECT_TRUE(after == before) << c.name;
            continue;
        }
        ASSERT_EQ(host.stack.entries.size(), 1U) << c.name;
        EXPECT_EQ(host.stack.entries.back().command->text(), QString::fromUtf8(c.label)) << c.name;
        for (const auto& [bar, voice] : c.bars)
            EXPECT_EQ(voiceText(host.score->document["song"]["tracks"][0]["measures"][static_cast<std::size_t>(bar)]), voice)
                << c.name << " bar " << bar;
        // Looks at the parsed score, not the JSON: after the edit each bar's beats must still add
        // up to the bar, in all tracks and including bars the edit appended.
        for (const tesk::Track& track : host.score->tracks)
            for (std::size_t bar = 0; bar < track.measures.size(); ++bar)
                EXPECT_FALSE(track.measures[bar].durationMismatch) << c.name << " bar " << bar;
        expectConsistent(*host.score);
        // Undo and then redo are compared as serialised text, so a leftover or missing field
        // counts even where it would not be heard.
        host.stack.undo();
        EXPECT_TRUE(host.score->document.dump() == before) << c.name;
        host.stack.redo();
        EXPECT_TRUE(host.score->document.dump() == after) << c.name;
    }
}

// Has no label or beep count, because each of these rows must succeed silently in one undo step.
struct WrittenAsPlayedCase {
    const char* name;
    Json document;
    std::function<void(tesk::editing::EditHost&)> act;
    std::map<int, std::vector<std::string>> bars;  // voice 0 of these bars afterwards, every note sounding its whole beat
};

// Applies the case's edit as one undo step without a beep and checks the bars it names, every note sounding its
// whole written beat.
void expectWrittenAsPlayed(const WrittenAsPlayedCase& c)
{
    // A failed ASSERT leaves only this helper, so the caller's loop still goes on to the remaining
    // rows.
    RecordingHost host(c.document);
    const int beeps = tesk::beepCount();
    c.act(host);
    EXPECT_EQ(tesk::beepCount(), beeps) << c.name;
    ASSERT_EQ(host.stack.entries.size(), 1U) << c.name;
    for (const auto& [bar, voice] : c.bars) {
        const Json& measure = host.score->document["song"]["tracks"][0]["measures"][static_cast<std::size_t>(bar)];
        EXPECT_EQ(voiceText(measure), voice) << c.name << " bar " << bar;
        // The bar text shows how long beats are, not how long notes sound in them. Without this
        // check a note filling a quarter of a whole beat would pass as if it were written
        // correctly.
        for (const Json& written : measure["voices"][0]["beats"])
            for (const Json& sounding : written["notes"])
                EXPECT_DOUBLE_EQ(sounding["durationPercent"].get<double>(), 1.0)
                    << c.name << " bar " << bar << " beat at " << written["start"];
    }
    // Covers the whole track, so a bar the row does not name cannot be left too long or too short.
    for (const tesk::Measure& measure : host.score->tracks[0].measures)
        EXPECT_FALSE(measure.durationMismatch) << c.name;
    expectConsistent(*host.score);
}

// A note the piano roll places is written with the rhythm it sounds: a beat longer than the note is cut where the
// note ends (the beat's other notes tied on), and a note longer than its beat is tied on through the next beats.
TEST(PianoRollApplication, APlacedNoteIsWrittenWithTheLengthItPlays)
{
    const auto single = [](PianoRollEdit edit) {
        return [edit](tesk::editing::EditHost& host) { pr::applyPianoRollEdit(host, edit); };
    };
    const auto batch = [](QList<PianoRollEdit> edits) {
        return [edits](tesk::editing::EditHost& host) { pr::applyPianoRollEdits(host, edits); };
    };
    // A4 is string 1, fret 5; C5 (72) drawn beside it goes to string 2, fret 13, and alone to string 1, fret 8.
    const Json wholeA4 = beat(duration(1), {note(1, 5)});
    // Keeps string 3 busy and strings 1 and 2 free, so the drawn C5 can take string 1 at fret 8
    // without moving what already sounds.
    const auto quarterOn3 = [](int fret) { return beat(duration(4), {note(3, fret)}); };
    // Three in the time of two: each lasts 960 * 2 / 3 = 640 ticks, so a plain quarter drawn over
    // them ends inside the second one.
    const auto tripletOn3 = [](int fret) { return beat(duration(4, false, 3, 2), {note(3, fret)}); };
    Json loudE4 = note(1, 38);
    loudE4["velocity"] = 111;
    // In the triplet row the C5 sounds from 960 to 1920 and the second triplet from 1600 to 2240.
    // That beat is cut at 1920 into 320 and 320; the C5 is tied into the first part, and the old
    // note is tied on into the second. In the dotted quarter row the drawn eighth ends at 1440, so
    // 1440 ticks become 480 and 960.
    const WrittenAsPlayedCase cases[] = {
        {"a quarter drawn at beat 3 of a whole note", barsOf({{wholeA4}}), single(insertAt(0, 2880, 72, 960, 960)),
         {{0, {"1920:1/5", "960:1/5~,2/13", "960:1/5~"}}}},
        {"a quarter drawn at the start of a whole note", barsOf({{wholeA4}}), single(insertAt(0, 960, 72, 960, 960)),
         {{0, {"960:1/5,2/13", "2880:1/5~"}}}},
        {"a quarter drawn over a whole rest", barsOf({{rest(duration(1))}}), single(insertAt(0, 2880, 72, 960, 960)),
         {{0, {"1920r", "960:1/8", "960r"}}}},
        {"an eighth drawn at the start of a dotted quarter",
         barsOf({{beat(duration(4, true), {note(1, 5)}), beat(duration(8), {note(1, 7)}), rest(duration(2))}}),
         single(insertAt(0, 960, 72, 480, 480)), {{0, {"480:1/5,2/13", "960:1/5~", "480:1/7", "1920r"}}}},
        {"a half drawn over two quarters", barsOf({{quarterOn3(0), quarterOn3(2), quarterOn3(4), quarterOn3(5)}}),
         single(insertAt(0, 960, 72, 1920, 960)), {{0, {"960:1/8,3/0", "960:1/8~,3/2", "960:3/4", "960:3/5"}}}},
        {"a quarter drawn over triplet quarters", barsOf({{tripletOn3(0), tripletOn3(2), tripletOn3(4), rest(duration(2))}}),
         single(insertAt(0, 960, 72, 960, 960)), {{0, {"640:1/8,3/0", "320:1/8~,3/2", "320:3/2~", "640:3/4", "1920r"}}}},
        {"a dotted half drawn over quarters and the bar line",
         barsOf({{quarterOn3(0), quarterOn3(2), quarterOn3(4), quarterOn3(5)}, {rest(duration(1))}}),
         single(insertAt(0, 2880, 72, 2880, 960)),
         {{0, {"960:3/0", "960:3/2", "960:1/8,3/4", "960:1/8~,3/5"}}, {1, {"960:1/8~", "2880r"}}}},
        {"a pasted quarter and half in one beat", barsOf({{rest(duration(1))}}),
         batch({pasted(insertAt(0, 960, 64, 1920), loudE4), insertAt(0, 960, 60, 960)}),
         {{0, {"960:1/0,2/1", "960:1/0~", "1920r"}}}},
    };
    for (const WrittenAsPlayedCase& c : cases)
        expectWrittenAsPlayed(c);
}

// A note stretched or shortened by its end is written with the length it then plays, by the same means: a
// chord's beat is cut where the note ends, the other notes tied on, and a note reaching past its beat is tied on
// through the beats it reaches, chords included.
TEST(PianoRollApplication, AResizedNoteIsWrittenWithTheLengthItPlays)
{
    // end is an absolute tick, while length is what the note plays before the resize. The finished
    // edit is captured by value, as it must outlive this call.
    const auto resize = [](int bar, int beat, int note, int tick, int pitch, int length, int end) {
        const PianoRollEdit edit = resizedTo(existing(PianoRollEdit::Move, bar, beat, note, tick, pitch, length), end);
        return [edit](tesk::editing::EditHost& host) { pr::applyPianoRollEdit(host, edit); };
    };
    // A4 is string 1, fret 5; E4 string 2, fret 5; F#4 string 2, fret 7; C5 string 2, fret 13.
    const Json chordA4E4 = beat(duration(4), {note(1, 5), note(2, 5)});
    // Uses string 2 only, so a stretched A4 can be tied through this beat on string 1 without a
    // clash.
    const Json quarterFs4 = beat(duration(4), {note(2, 7)});
    const Json quarterA4 = beat(duration(4), {note(1, 5)});
    const Json halfRest = rest(duration(2));
    // As a quarter C5 drawn at beat 3 of a whole A4 leaves it.
    const Json drawnC5 = barsOf({{beat(duration(2), {note(1, 5)}), beat(duration(4), {typed(note(1, 5), 2), note(2, 13)}),
                                  beat(duration(4), {typed(note(1, 5), 2)})}});
    // Shortening A4 of the whole chord to end at 1920 leaves 960 for both notes and 2880 with only
    // E4 tied on. Stretching it to 2400 ends halfway through the beat from 1920 to 2880, which is
    // cut into 480 and 480. The drawn C5 is note 1 of beat 1, hence the indexes 1, 1; ending it at
    // 3360 halves its quarter while A4 stays tied throughout.
    const WrittenAsPlayedCase cases[] = {
        {"A4 of a whole-note chord shortened to a quarter", barsOf({{beat(duration(1), {note(1, 5), note(2, 5)})}}),
         resize(0, 0, 0, 960, 69, 3840, 1920), {{0, {"960:1/5,2/5", "2880:2/5~"}}}},
        {"A4 of a quarter chord stretched over the next beat", barsOf({{chordA4E4, quarterFs4, halfRest}}),
         resize(0, 0, 0, 960, 69, 960, 2880), {{0, {"960:1/5,2/5", "960:1/5~,2/7", "1920r"}}}},
        {"A4 of a quarter chord stretched half-way into the next beat", barsOf({{chordA4E4, quarterFs4, halfRest}}),
         resize(0, 0, 0, 960, 69, 960, 2400), {{0, {"960:1/5,2/5", "480:1/5~,2/7", "480:2/7~", "1920r"}}}},
        {"a lone A4 stretched over the note after it", barsOf({{quarterA4, quarterFs4, halfRest}}),
         resize(0, 0, 0, 960, 69, 960, 2880), {{0, {"960:1/5", "960:1/5~,2/7", "1920r"}}}},
        {"a drawn C5 stretched to a half over the tied A4", drawnC5, resize(0, 1, 1, 2880, 72, 960, 4800),
         {{0, {"1920:1/5", "960:1/5~,2/13", "960:1/5~,2/13~"}}}},
        {"a drawn C5 shortened to an eighth inside the tied A4", drawnC5, resize(0, 1, 1, 2880, 72, 960, 3360),
         {{0, {"1920:1/5", "480:1/5~,2/13", "480:1/5~", "960:1/5~"}}}},
        {"A4 of a chord stretched over the bar line",
         barsOf({{quarterRest, quarterRest, quarterRest, chordA4E4}, {rest(duration(1))}}),
         resize(0, 3, 0, 3840, 69, 960, 5760), {{0, {"960r", "960r", "960r", "960:1/5,2/5"}}, {1, {"960:1/5~", "2880r"}}}},
    };
    for (const WrittenAsPlayedCase& c : cases)
        expectWrittenAsPlayed(c);
}

// Where the rest of a chord's beat cannot be written, the shortened note keeps its length as a fraction of the
// beat, as before.
TEST(PianoRollApplication, AResizeTheRhythmCannotWriteKeepsTheNoteAFractionOfItsBeat)
{
    // Two notes share the beat, so cutting it where one ends would mean writing the other's
    // remainder as well. A lone note would not force that.
    RecordingHost host(barsOf({{beat(duration(1), {note(1, 5), note(2, 5)})}}));
    const int beeps = tesk::beepCount();
    // Ending at 970 leaves 10 of 3840 ticks, and the other 3830 would have to be written as rhythm
    // for the second note. The edit still succeeds, without a beep and in one undo step.
    pr::applyPianoRollEdit(host, resizedTo(existing(PianoRollEdit::Move, 0, 0, 0, 960, 69, 3840), 970));
    EXPECT_EQ(tesk::beepCount(), beeps);
    ASSERT_EQ(host.stack.entries.size(), 1U);
    const Json& measure = host.score->document["song"]["tracks"][0]["measures"][0];
    // The beat keeps its full written length; the shortening shows only in the first note's
    // fraction, 10 / 3840, and the second note stays at 1.
    EXPECT_EQ(voiceText(measure), (std::vector<std::string>{"3840:1/5,2/5"}));
    EXPECT_DOUBLE_EQ(measure["voices"][0]["beats"][0]["notes"][0]["durationPercent"].get<double>(), 10.0 / 3840);
    EXPECT_DOUBLE_EQ(measure["voices"][0]["beats"][0]["notes"][1]["durationPercent"].get<double>(), 1.0);
}

// The lent note sounds 50 + 9 = 59 on string 4, but the paste asks for 60, so its fret must move
// by one while velocity and effects are carried over.
TEST(PianoRollApplication, PastedVelocityAndEffectsTravelWithTheNote)
{
    Json loud = note(4, 9);
    loud["velocity"] = 111;
    loud["effect"]["palmMute"] = true;
    RecordingHost host(barsOf({{rest(duration(1))}}));
    pr::applyPianoRollEdits(host, {pasted(insertAt(0, 960, 60, 960), loud)});
    const Json& placed = host.score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0];
    EXPECT_EQ(placed["velocity"], 111);
    EXPECT_EQ(placed["effect"]["palmMute"], true);
    // Its own string 4 is kept at fret 10: 20 against 22 for fret 1 on string 2.
    EXPECT_EQ(placed["string"], 4);
    EXPECT_EQ(placed["value"], 10);
}

// The same insert into the same bar is accepted in the first table, so an empty stack here can
// only come from the playing flag. Both the single and the list entry point are tried, as each has
// to hold the guard.
TEST(PianoRollApplication, GuardKeepsEditsAwayWhilePlaying)
{
    RecordingHost host(barsOf({{rest(duration(1))}}));
    host.isPlaying = true;
    pr::applyPianoRollEdit(host, insertAt(0, 960, 60, 960));
    pr::applyPianoRollEdits(host, {insertAt(0, 960, 60, 960)});
    EXPECT_TRUE(host.stack.entries.empty());
}


}
