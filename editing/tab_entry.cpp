// Keyboard tab entry at the cursor: the order in which a key is refused, handed on or applied, the cursor moves
// over strings, beats and bars, the duration keys, and the note edits, each committed as one undo step. Page
// state the edit moves (the cursor beat placed at a free position, the string chosen for a pitch, the cleared free
// position) changes only with a commit that succeeded.
#include "editing/tab_entry.h"

#include "editing/bar_insertion.h"
#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/note_entry.h"
#include "editing/range_edits.h"
#include "editing/rest_filling.h"
#include "editing/rhythm_commands.h"
#include "editing/ties.h"
#include "model/crash_record.h"
#include "model/defaults.h"
#include "model/pitch_spelling.h"
#include "model/score.h"
#include "model/ticks.h"
#include "model/timeline.h"
#include "view/beep.h"
#include "view/score_page.h"
#include "view/staff_position.h"
#include "view/track_transposition.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <optional>

namespace tesk::editing {

namespace {

namespace crash = crashDiagnostics;

// The milliseconds within which a second digit joins the first into one fret.
constexpr std::int64_t secondDigitWindow = 899;

bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

bool isDelete(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

// The keys tab entry acts on. Any other key, Shift or Control pressed alone among them, is no edit and leaves
// the cursor and the range as they are, so that a range grows over Shift+arrows whether Shift was let go between
// them or not.
bool isEntryKey(int key)
{
    static constexpr std::array<int, 12> others{Qt::Key_Left,  Qt::Key_Right, Qt::Key_Up,    Qt::Key_Down,
                                                Qt::Key_Return, Qt::Key_Enter, Qt::Key_Plus,  Qt::Key_Equal,
                                                Qt::Key_Minus, Qt::Key_X,     Qt::Key_O,     Qt::Key_Asterisk};
    return isDigit(key) || isDelete(key) || key == Qt::Key_Slash
           || std::find(others.begin(), others.end(), key) != others.end();
}

// The compiled beats of one voice of a bar: how many, and the ticks of those that take time.
struct VoiceFill {
    int count = 0;
    std::int64_t filled = 0;
};

VoiceFill voiceFill(const Measure& record, int voice)
{
    VoiceFill fill;
    for (const Beat& beat : record.beats) {
        if (beat.voice != voice)
            continue;
        ++fill.count;
        if (beat.status != 0)
            fill.filled += beat.ticks;
    }
    return fill;
}

const Beat* voiceBeat(const Measure& record, int voice, int index)
{
    int at = 0;
    for (const Beat& beat : record.beats) {
        if (beat.voice != voice)
            continue;
        if (at++ == index)
            return &beat;
    }
    return nullptr;
}

// Up and Down: the tablature cursor changes string (no wrap); the notation cursor changes staff step, wrapping
// within the two octaves around the staff.
void moveVertically(EditHost& host, Score& score, bool up)
{
    ScorePage& page = host.page();
    const Track& track = score.tracks.at(static_cast<std::size_t>(page.currentTrack));
    if (page.cursorInNotation) {
        const int lowest = 26 - track.clefTranspose;
        const int highest = 42 - track.clefTranspose;
        int step = page.cursorStep + (up ? 1 : -1);
        if (step > highest)
            step = lowest;
        else if (step < lowest)
            step = highest;
        const Measure& record = recordAt(score, page.currentTrack, page.cursorBar);
        page.cursorStep = step;
        page.cursorAlteration = engraving::keyAccidental(((step % 7) + 7) % 7,
                                                         engraving::writtenKey(track, record.keyAccidentals));
        page.cursorHasStep = false;
    } else {
        page.cursorString = std::clamp(page.cursorString + (up ? -1 : 1), 1, std::max(track.stringCount, 1));
    }
    page.update();
    host.syncViewsToCursor(true);
}

// Right on an empty beat or at the append position of a voice that does not fill its bar: a rest of the entry
// duration goes there, and the cursor after it, or into the next bar (made now at the end of the score) once the
// bar is full.
void addEmptyBeat(EditHost& host, Score& score, const Selection& cursor, const VoiceFill& fill)
{
    const Measure& record = recordAt(score, cursor.track, cursor.bar);
    const Json& duration = host.entry().entryDuration;
    Json copy = measureAt(score.document, cursor.track, cursor.bar);
    Json* beats = voiceBeats(copy, cursor.voice);
    if (beats == nullptr)
        return;
    const int at = std::clamp(cursor.beat, 0, static_cast<int>(beats->size()));
    if (static_cast<std::size_t>(at) < beats->size())
        (*beats)[static_cast<std::size_t>(at)] = restBeat(duration);
    else
        beats->push_back(restBeat(duration));
    const bool barFull = fill.filled + durationTicks(duration) >= record.length;
    const Selection after = barFull ? Selection{cursor.track, cursor.bar + 1, cursor.voice, 0, cursor.string}
                                    : Selection{cursor.track, cursor.bar, cursor.voice, at + 1, cursor.string};
    stampBeatStarts(copy, record.start);
    if (after.bar < score.barCount) {
        commitSingleMeasure(host, QStringLiteral("Add empty beat"), cursor.track, cursor.bar, std::move(copy), after,
                            false);
        return;
    }
    try {
        commitInsertBar(host, QStringLiteral("Add empty beat and next bar"), score.barCount, score.barCount - 1, after,
                        MeasureReplacement{cursor.track, cursor.bar, std::move(copy)});
        host.page().rememberedTick = -1;
    } catch (const std::exception& error) {
        host.showWarning(QStringLiteral("Bar insertion"), QString::fromUtf8(error.what()));
    }
}

// Right (Return, Enter) and Left: over the beats of the cursor voice and across bar lines; Right past a voice
// that does not fill its bar adds a rest, past the last beat of a full last bar adds a bar.
void moveAcross(EditHost& host, Score& score, bool right)
{
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    crash::OperationScope scope;
    if (right && cursor.bar == score.barCount - 1)
        scope.begin(crash::operation::rightArrowAtEnd, score.barCount, static_cast<int>(score.tracks.size()),
                    cursor.track, cursor.bar, host.undoStack().totalCost);
    crash::setStage(crash::stage::navigation);

    const Track& track = score.tracks.at(static_cast<std::size_t>(cursor.track));
    const Measure& record = recordAt(score, cursor.track, cursor.bar);
    const VoiceFill fill = voiceFill(record, cursor.voice);
    int bar = cursor.bar;
    int target = cursor.beat + (right ? 1 : -1);
    if (right && fill.filled < record.length) {
        const Beat* here = voiceBeat(record, cursor.voice, cursor.beat);
        if (here == nullptr || here->status == 0) {
            addEmptyBeat(host, score, cursor, fill);
            return;
        }
    } else if (right && target >= fill.count) {
        if (bar + 1 >= score.barCount) {
            try {
                barCommand(host, QStringLiteral("Bar_InsertAfter"));
                page.rememberedTick = -1;
            } catch (const std::exception& error) {
                host.showInformation(QStringLiteral("Bar editing"), QString::fromUtf8(error.what()));
            }
            return;
        }
        ++bar;
        target = 0;
    }
    if (!right && target < 0 && bar > 0) {
        --bar;
        target = voiceFill(track.measures.at(static_cast<std::size_t>(bar)), cursor.voice).count - 1;
    }
    const int beats = voiceFill(track.measures.at(static_cast<std::size_t>(bar)), cursor.voice).count;
    page.rememberedTick = -1;
    page.cursorBar = bar;
    page.cursorBeat = target < 0 ? 0 : std::min(target, beats);
    page.update();
    host.syncViewsToCursor(true);
}

// "+" and "=" one value shorter, "-" one longer, for the cursor beat or the entry duration.
void durationKey(EditHost& host, const Score& score, int key)
{
    static constexpr std::array<const char*, 7> names{"Whole",     "Half",         "Quarter",    "Eighth",
                                                      "Sixteenth", "ThirtySecond", "SixtyFourth"};
    const Selection cursor = pageCursor(host.page());
    const Json* beats = voiceBeats(measureAt(score.document, cursor.track, cursor.bar), cursor.voice);
    const Json* duration = &host.entry().entryDuration;
    if (beats != nullptr && cursor.beat >= 0 && static_cast<std::size_t>(cursor.beat) < beats->size())
        if (const Json* own = memberOf((*beats)[static_cast<std::size_t>(cursor.beat)], "duration"))
            duration = own;
    std::int64_t value = integerOr(*duration, "value", 4);
    value = key == Qt::Key_Minus ? value / 2 : value * 2;
    value = std::clamp<std::int64_t>(value, 1, 64);
    const int index = std::bit_width(static_cast<std::uint64_t>(value)) - 1;
    rhythmCommand(host, QStringLiteral("Rhythm_") + QLatin1String(names[static_cast<std::size_t>(index)]));
    host.entry().pendingFretDigit = -1;
}

// The pitch the notation cursor stands for, as sounding with the beat's octave mark, in the track's written pitch
// (a step is read as a guitar's, an octave above its sound, then moved by the track's own written transposition).
int notationPitch(const ScorePage& page, const Track& track, const Json& beat)
{
    return stepPitch(page.cursorStep, page.cursorAlteration) + octaveShift(beat)
         - engraving::shownTransposition(page, page.currentTrack) - (track.writtenTranspose - 12);
}

// What a digit key writes: the fret and string, and the pending digit and notation flag it leaves behind.
struct FretChoice {
    int fret = 0;
    int string = 1;
    int pending = -1;
    bool placed = false;
    bool joins = false;  // a later digit of the number whose step is the newest: it replaces that step
};

std::optional<FretChoice> chooseFret(EditHost& host, const Score& score, const Json& measure, const Json& beat,
                                     int digit)
{
    const ScorePage& page = host.page();
    const EntryState& entry = host.entry();
    const Track& track = score.tracks.at(static_cast<std::size_t>(page.currentTrack));
    FretChoice choice;
    choice.fret = entry.forcedFret >= 0 ? entry.forcedFret : digit;
    choice.string = page.cursorString;

    std::optional<int> pitch;
    if (entry.pitchOverride >= 0)
        pitch = entry.pitchOverride;
    else if (page.cursorInNotation && !track.isPercussionTrack)
        pitch = notationPitch(page, track, beat);
    if (pitch) {
        if (track.stringCount < 1)
            return std::nullopt;
        const Json& trackJson = tracksOf(score.document).at(static_cast<std::size_t>(page.currentTrack));
        const auto fretCount = static_cast<int>(integerOr(trackJson, "fretCount", 24));
        const auto placed = placePitch(measure, integerOr(beat, "start", 0), track, fretCount, *pitch,
                                       entry.preferredString);
        if (!placed)
            return std::nullopt;
        choice.fret = placed->fret;
        choice.string = placed->string;
        choice.placed = true;
        return choice;
    }

    // Digits typed in quick succession on the same note make one number, whose last digit replaces the step of
    // the ones before; a number that does not fit is refused as a whole by the caller. Drum keys have two digits.
    const bool neverCombined = page.cursorInNotation && track.isPercussionTrack;
    const QUndoCommand* newest = host.undoStack().newestStep();
    if (entry.forcedFret < 0 && entry.pitchOverride < 0 && !neverCombined && entry.pendingFretDigit >= 0
        && entry.fretDigitTimer.isValid() && entry.fretDigitTimer.elapsed() <= secondDigitWindow
        && (entry.fretStep == nullptr || entry.fretStep == newest)) {
        choice.fret = entry.pendingFretDigit * 10 + digit;
        choice.joins = entry.fretStep != nullptr;
        choice.pending = track.isPercussionTrack ? -1 : choice.fret;
        return choice;
    }
    choice.pending = page.cursorInNotation || entry.pitchOverride >= 0 ? -1 : choice.fret;
    return choice;
}

// A typed fret that no string of the track can hold is refused with a beep and the reason in the status bar; the
// digits typed before it for the same number are taken back with it.
bool refuseFret(EditHost& host, const Score& score, const FretChoice& fret)
{
    const ScorePage& page = host.page();
    const Track& track = score.tracks.at(static_cast<std::size_t>(page.currentTrack));
    if (track.isPercussionTrack)
        return false;
    const Json& trackJson = tracksOf(score.document).at(static_cast<std::size_t>(page.currentTrack));
    const auto fretCount = static_cast<int>(integerOr(trackJson, "fretCount", 24));
    const auto refusal = fretRefusal(track, fretCount, fret.string, fret.fret);
    if (!refusal)
        return false;
    EntryState& entry = host.entry();
    entry.pendingFretDigit = -1;
    entry.fretStep = nullptr;
    if (fret.joins)
        host.undoStack().takeBackNewest();
    beep();
    host.showStatusMessage(QString::fromStdString(*refusal));
    return true;
}

// Digits, "X", "O", Backspace and Delete at the cursor.
void cursorEdit(EditHost& host, Score& score, int key)
{
    ScorePage& page = host.page();
    EntryState& entry = host.entry();
    const Selection cursor = pageCursor(page);
    const Json& live = measureAt(score.document, cursor.track, cursor.bar);
    if (isDelete(key)) {
        const Json* beats = voiceBeats(live, cursor.voice);
        if (beats != nullptr && cursor.beat >= 0 && static_cast<std::size_t>(cursor.beat) < beats->size()) {
            const Json* notes = memberOf((*beats)[static_cast<std::size_t>(cursor.beat)], "notes");
            if (notes == nullptr || !notes->is_array() || notes->empty()) {
                rhythmCommand(host, QStringLiteral("Beat_Delete"));
                return;
            }
        }
    }

    Json after = live;
    Json* beats = voiceBeats(after, cursor.voice);
    if (beats == nullptr)
        return;
    const Measure& record = recordAt(score, cursor.track, cursor.bar);
    int beatIndex = std::clamp(cursor.beat, 0, static_cast<int>(beats->size()));
    const bool freePosition =
        page.rememberedTick >= 0 && page.rememberedBar == cursor.bar && page.rememberedVoice == cursor.voice;
    if (freePosition) {
        if (isDelete(key))
            return;
        beatIndex = beatAtTick(after, cursor.voice, record.start, page.cursorTick(), entry.entryDuration);
    } else if (static_cast<std::size_t>(beatIndex) >= beats->size()) {
        if (isDelete(key))
            return;
        std::int64_t start = record.start;
        for (const Json& beat : *beats)
            if (beatStatus(beat) != 0)
                start += beatTicks(beat);
        Json rest = restBeat(entry.entryDuration);
        rest["start"] = start;
        beats->push_back(std::move(rest));
        beatIndex = static_cast<int>(beats->size()) - 1;
    }
    Json& beat = (*beats)[static_cast<std::size_t>(beatIndex)];
    Json* note = noteOnString(beat, cursor.string);
    const auto addNote = [&](int string) -> Json& {
        beat["notes"].push_back(newNote(string, entry.entryVelocity));
        return beat["notes"].back();
    };
    Selection moved{cursor.track, cursor.bar, cursor.voice, beatIndex, cursor.string};

    if (isDelete(key)) {
        entry.pendingFretDigit = -1;
        if (note == nullptr)
            return;
        Json& notes = beat["notes"];
        notes.erase(notes.begin() + (note - &notes.front()));
        if (notes.empty())
            beat["status"] = makeEnum("BeatStatus", 2);
        sortNotesByString(beat);
        std::map<int, Json> edited;
        edited.emplace(cursor.bar, std::move(after));
        repairTies(tracksOf(score.document).at(static_cast<std::size_t>(cursor.track)), edited);
        commitDocument(host, QStringLiteral("Delete note"), localMeasuresPatch(cursor.track, std::move(edited)), cursor);
        host.syncRhythm(true);
        host.focusEditingView();
        return;
    }

    QString label;
    std::optional<FretChoice> fret;
    if (key == Qt::Key_X) {
        entry.pendingFretDigit = -1;
        if (note == nullptr) {
            const int earlier = earlierFret(after, integerOr(beat, "start", 0), cursor.string);
            note = &addNote(cursor.string);
            (*note)["value"] = earlier;
        }
        (*note)["type"] = makeEnum("NoteType", enumOr(*note, "type", 0) == 3 ? 1 : 3);
        label = QStringLiteral("Dead note");
    } else if (key == Qt::Key_O) {
        entry.pendingFretDigit = -1;
        if (note == nullptr)
            note = &addNote(cursor.string);
        const Json* effect = memberOf(*note, "effect");
        const bool ghost = effect != nullptr && flagOr(*effect, "ghostNote", false);
        if (!ghost)
            lowerGhostVelocity(*note);
        (*note)["effect"]["ghostNote"] = !ghost;
        if (enumOr(*note, "type", 0) == 0)
            (*note)["type"] = makeEnum("NoteType", 1);
        label = QStringLiteral("Ghost note");
    } else {
        fret = chooseFret(host, score, after, beat, key - Qt::Key_0);
        if (!fret || refuseFret(host, score, *fret))
            return;
        if (fret->placed || note == nullptr)
            note = &addNote(fret->string);
        (*note)["value"] = fret->fret;
        (*note)["type"] = makeEnum("NoteType", 1);
        moved.string = fret->string;
        label = QStringLiteral("Enter fret");
    }
    beat["status"] = makeEnum("BeatStatus", 1);
    sortNotesByString(beat);
    const QUndoCommand* previous = host.undoStack().newestStep();
    commitSingleMeasure(host, label, cursor.track, cursor.bar, std::move(after), moved, true, fret && fret->joins);

    if (fret) {
        const QUndoCommand* newest = host.undoStack().newestStep();
        entry.fretStep = newest != previous ? newest : (fret->joins ? previous : nullptr);
        entry.pendingFretDigit = fret->pending;
        entry.fretDigitTimer.restart();
        if (fret->placed)
            page.cursorHasStep = page.cursorInNotation;
    }
    host.syncRhythm(true);
    host.focusEditingView();
}

}

void editSelection(EditHost& host, int key, Qt::KeyboardModifiers modifiers)
{
    if (!isEntryKey(key))
        return;
    ScorePage& page = host.page();
    const bool sideways = key == Qt::Key_Left || key == Qt::Key_Right;
    if (sideways && modifiers.testFlag(Qt::ShiftModifier)) {
        extendSelection(host, key, modifiers.testFlag(Qt::ControlModifier));
        return;
    }
    if (sideways && page.selectionActive) {
        clearRange(page);
        page.update();
    }
    const std::shared_ptr<Score> score = host.liveScore();
    if (editingBlocked(host) || score->tracks.empty() || score->barCount < 1)
        return;
    if ((key == Qt::Key_O && !host.actionEnabled(QStringLiteral("NoteEffect_GhostNote")))
        || (key == Qt::Key_X && !host.actionEnabled(QStringLiteral("NoteEffect_DeadNote"))))
        return;
    if (key == Qt::Key_Asterisk) {
        rhythmCommand(host, QStringLiteral("Rhythm_Dotted"));
        return;
    }
    if (key == Qt::Key_Slash) {
        rhythmCommand(host, QStringLiteral("Rhythm_Tuplet_") + QString::number(host.currentTuplet()));
        return;
    }
    if (page.selectionActive) {
        if (key == Qt::Key_X || key == Qt::Key_O) {
            toggleRangeNotes(host, key == Qt::Key_O);
            return;
        }
        if (isDelete(key)) {
            deleteSelectedBeats(host);
            return;
        }
        clearRange(page);
        page.update();
        host.updateStatusBar();
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        key = Qt::Key_Right;
    // The cursor must name a bar of the score for anything below.
    recordAt(*score, page.currentTrack, page.cursorBar);
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        moveVertically(host, *score, key == Qt::Key_Up);
    else if (key == Qt::Key_Right || key == Qt::Key_Left)
        moveAcross(host, *score, key == Qt::Key_Right);
    else if (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Minus)
        durationKey(host, *score, key);
    else if (isDigit(key) || key == Qt::Key_X || key == Qt::Key_O || isDelete(key))
        cursorEdit(host, *score, key);
}

}
