// Semitone transpositions and string moves of single notes and of range selections.
#include "editing/effects/note_position.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/effects/effect_targets.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>
#include <optional>
#include <set>

namespace tesk::editing {

namespace {

bool isTransposition(const QString& id)
{
    // The helpers below treat every id that fails this test as a string move.
    return id == QLatin1String("Note_TransposeUpSemitone") || id == QLatin1String("Note_TransposeDownSemitone");
}

int fretCountOf(const Score& score, int track)
{
    const Json& tracks = tracksOf(score.document);
    // A track index outside the document falls back to the same 24 frets as a track without a
    // "fretCount".
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size())
        return 24;
    return static_cast<int>(integerOr(tracks[static_cast<std::size_t>(track)], "fretCount", 24));
}

// The fretboard a note moves on.
struct Fretboard {
    // This refers to the tuning inside the score's track record, so a Fretboard must not outlive
    // that score.
    const std::vector<int>& tuning;  // string 1 first
    int capo;
    int frets;

    int strings() const { return static_cast<int>(tuning.size()); }
    // Strings count from 1 and the index is not checked, so callers must first make sure that
    // string lies in 1..strings().
    int open(int string) const { return tuning[static_cast<std::size_t>(string - 1)]; }
    // What a fret of a string sounds: the capo stops every fret below it.
    int sounding(int string, int fret) const { return open(string) + std::max(fret, capo); }
    bool fits(int string, int fret) const { return fret >= 0 && fret <= frets && sounding(string, fret) <= 127; }
    // The fret on another string that sounds what (string, fret) sounds; none when the capo makes that impossible.
    std::optional<int> sameSound(int string, int fret, int target) const
    {
        // With string 1 open at 64, string 2 at 59 and no capo, fret 7 on string 2 sounds 66, so
        // the wanted fret on string 1 is 2.
        const int wanted = sounding(string, fret) - open(target);
        // The wanted fret is checked by sounding it again. With those strings and a capo at 3,
        // fret 5 on string 2 sounds 64 and asks for fret 0 on string 1, but that would sound 67,
        // so there is no match. Negative frets fail the same way, since the capo is at least 0.
        if (sounding(target, wanted) != sounding(string, fret))
            return std::nullopt;
        return wanted;
    }
};

Fretboard fretboardOf(const Score& score, int track)
{
    const Track& record = score.tracks.at(static_cast<std::size_t>(track));
    // A negative offset counts as no capo, which sameSound needs in order to turn negative frets
    // down.
    return Fretboard{record.tuning, std::max(record.offset, 0), fretCountOf(score, track)};
}

// The new (string, fret) of one normal note, none when it cannot move.
std::optional<std::pair<int, int>> movedNote(const Fretboard& board, const QString& id, int string, int fret)
{
    // This must come before any use of the board, whose open() indexes the tuning without a check.
    if (string < 1 || string > board.strings())
        return std::nullopt;
    if (isTransposition(id)) {
        // The written fret moves by one and fits() decides: down from fret 0 gives -1 and up from
        // the last fret goes past it, so both are refused.
        const int moved = fret + (id == QLatin1String("Note_TransposeUpSemitone") ? 1 : -1);
        return board.fits(string, moved) ? std::optional(std::pair(string, moved)) : std::nullopt;
    }
    // The move goes exactly one string over. Unlike notePositionTarget, it does not look further
    // when that string is unsuitable.
    const int target = string + (id == QLatin1String("Note_MoveUp") ? -1 : 1);
    if (target < 1 || target > board.strings())
        return std::nullopt;
    const std::optional<int> moved = board.sameSound(string, fret, target);
    if (!moved || !board.fits(target, *moved))
        return std::nullopt;
    return std::pair(target, *moved);
}

// Moves every note of one beat of the range; false when one cannot move (the beat may then be half written, but
// the whole working copy is dropped).
bool moveBeat(const Fretboard& board, const QString& id, Json& beat, const Json* otherVoiceBeats, bool& changed)
{
    Json& notes = beat.at("notes");
    // The new places are gathered in the order of the notes and written only after every check has
    // passed, so the collision test sees where the whole chord ends up.
    std::vector<std::pair<int, int>> places;
    for (const Json& note : notes) {
        const int string = noteString(note);
        const int fret = static_cast<int>(integerOr(note, "value", 0));
        // Tied, dead and other notes that are not normal stay where they are, but their strings
        // still count as taken below.
        if (noteType(note) != 1) {
            places.emplace_back(string, fret);
            continue;
        }
        const auto moved = movedNote(board, id, string, fret);
        if (!moved)
            return false;
        places.push_back(*moved);
        changed = true;
    }
    // A transposition leaves every note on its string, so only string moves can bring two notes
    // together.
    if (!isTransposition(id)) {
        std::set<int> taken;
        // Only final places are compared. A chord on strings 2 and 3 may move up to 1 and 2, but
        // if the note on string 2 is tied and stays, the one from string 3 collides with it and
        // the move is refused.
        for (const auto& place : places)
            if (!taken.insert(place.first).second)
                return false;
        const std::int64_t start = integerOr(beat, "start", 0);
        if (otherVoiceBeats != nullptr)
            for (const Json& other : *otherVoiceBeats) {
                const Json* otherStart = memberOf(other, "start");
                const Json* otherNotes = memberOf(other, "notes");
                // integerOr answers 0 for a missing start, which would match a beat at tick 0, so
                // the start must really be a number. Beats of the other voice that start at
                // another tick do not block a string.
                if (otherStart == nullptr || !otherStart->is_number() || integerOr(other, "start", 0) != start
                    || otherNotes == nullptr || !otherNotes->is_array())
                    continue;
                for (const Json& note : *otherNotes)
                    if (taken.contains(noteString(note)))
                        return false;
            }
    }
    std::size_t index = 0;
    for (Json& note : notes) {
        note["string"] = places[index].first;
        note["value"] = places[index].second;
        ++index;
    }
    // String moves can change the order of the notes within the beat, so it is restored after the
    // new strings are written.
    sortNotesByString(beat);
    return true;
}

void moveRange(EditHost& host, const QString& id)
{
    // Holding the shared pointer keeps the score alive for the board, which refers to its tuning,
    // until the move is done.
    const std::shared_ptr<Score> score = host.liveScore();
    const ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    if (score->tracks.at(static_cast<std::size_t>(cursor.track)).isPercussionTrack)
        return;
    const Fretboard board = fretboardOf(*score, cursor.track);
    Json working = trackWorkingCopy(*score, page);
    Json& measures = workingTrackMeasures(working, cursor.track);
    bool changed = false;
    for (const TargetBeat& taken : selectedBeats(page, measures, VoiceScan::CursorOrWholeBar)) {
        const Json* notes = memberOf(*taken.beat, "notes");
        // moveBeat reads "notes" without checking it, so beats lacking that array are passed over
        // here.
        if (notes == nullptr || !notes->is_array() || notes->empty())
            continue;
        // Voices 0 and 1 are each other's counterpart: 1 - voice picks the one whose notes could
        // occupy the target strings.
        const Json* other = voiceBeats(std::as_const(measures[static_cast<std::size_t>(taken.bar)]), 1 - taken.voice);
        // Leaving here drops the working copy together with the beats already moved in it, which
        // is what makes the range move all or nothing.
        if (!moveBeat(board, id, *taken.beat, other, changed))
            return;
    }
    // A selection with only tied or dead notes passes every check without moving anything, and
    // then no undo step is made.
    if (changed)
        commitDocument(host, host.actionText(id), std::move(working), cursor);
}

}

PositionCursor positionCursor(EditHost& host)
{
    // The page and host state is copied into plain values, so notePositionTarget can answer from a
    // score and a cursor alone, without a host.
    const ScorePage& page = host.page();
    PositionCursor cursor;
    cursor.track = page.currentTrack;
    cursor.bar = page.cursorBar;
    cursor.voice = page.cursorVoice;
    cursor.beat = page.cursorBeat;
    cursor.string = page.cursorString;
    cursor.rangeSelection = page.selectionActive;
    cursor.notationEntry = page.cursorInNotation;
    cursor.onNote = page.cursorHasStep;
    cursor.busy = editingBlocked(host);
    return cursor;
}

PositionTarget notePositionTarget(const Score& score, const PositionCursor& cursor, const QString& id)
{
    // An empty result has ok set to false, which is how every refusal below is reported. On the
    // notation staff the cursor must be on a picked note.
    if (cursor.busy || cursor.rangeSelection || (cursor.notationEntry && !cursor.onNote))
        return {};
    if (cursor.track < 0 || static_cast<std::size_t>(cursor.track) >= score.tracks.size() || cursor.bar < 0
        || cursor.bar >= score.barCount || score.tracks[static_cast<std::size_t>(cursor.track)].isPercussionTrack)
        return {};
    const Json& measure = measureAt(score.document, cursor.track, cursor.bar);
    const Json* beats = voiceBeats(measure, cursor.voice);
    if (beats == nullptr || cursor.beat < 0 || static_cast<std::size_t>(cursor.beat) >= beats->size())
        return {};
    const Json& beat = (*beats)[static_cast<std::size_t>(cursor.beat)];
    const Json* notes = memberOf(beat, "notes");
    if (notes == nullptr || !notes->is_array())
        return {};
    const auto found = std::find_if(notes->begin(), notes->end(), [&](const Json& note) {
        return noteString(note) == cursor.string && noteType(note) == 1;
    });
    if (found == notes->end())
        return {};
    const Fretboard board = fretboardOf(score, cursor.track);
    const int fret = static_cast<int>(integerOr(*found, "value", 0));
    // sameSound indexes the tuning without a check, so the cursor string is tested before the
    // search below.
    if (cursor.string < 1 || cursor.string > board.strings())
        return {};
    if (isTransposition(id)) {
        const auto moved = movedNote(board, id, cursor.string, fret);
        return moved ? PositionTarget{true, moved->first, moved->second} : PositionTarget{};
    }
    // movedNote would take an unknown id for a downward move; here it is refused.
    if (id != QLatin1String("Note_MoveUp") && id != QLatin1String("Note_MoveDown"))
        return {};
    const int step = id == QLatin1String("Note_MoveUp") ? -1 : 1;
    const std::int64_t start = integerOr(beat, "start", 0);
    // All voices are searched, the cursor's own beat included, so the other notes of its chord
    // block their strings too.
    const auto stringUsed = [&](int string) {
        const Json* voices = memberOf(measure, "voices");
        if (voices == nullptr || !voices->is_array())
            return false;
        for (int voice = 0; voice < static_cast<int>(voices->size()); ++voice)
            if (const Json* others = voiceBeats(measure, voice))
                for (const Json& other : *others) {
                    const Json* otherNotes = memberOf(other, "notes");
                    // The fallback of -1 differs from the 0 used for the cursor beat, so a beat
                    // without a start is not taken for one at tick 0.
                    if (integerOr(other, "start", -1) != start || otherNotes == nullptr || !otherNotes->is_array())
                        continue;
                    for (const Json& note : *otherNotes)
                        if (noteString(note) == string)
                            return true;
                }
        return false;
    };
    // With strings 1 to 3 open at 64, 59 and 55 and no capo, fret 3 on string 1 sounds 67. Moving
    // down tries fret 8 on string 2 and, if that string is in use, goes on to fret 12 on string 3.
    for (int string = cursor.string + step; string >= 1 && string <= board.strings(); string += step) {
        const std::optional<int> moved = board.sameSound(cursor.string, fret, string);
        if (moved && board.fits(string, *moved) && !stringUsed(string))
            return PositionTarget{true, string, *moved};
    }
    return {};
}

void notePositionCommand(EditHost& host, const QString& id)
{
    if (host.page().selectionActive) {
        // moveRange does not test for a running load, save or playback itself, so the check has to
        // stay in front of it. The single note path gets it through the busy field of the cursor.
        if (!editingBlocked(host))
            moveRange(host, id);
        return;
    }
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const PositionTarget target = notePositionTarget(*score, positionCursor(host), id);
    if (!target.ok)
        return;
    std::optional<MeasureEdit> edit = startMeasureEdit(host);
    if (!edit)
        return;
    const Selection& cursor = edit->cursor;
    // Neither the voice nor the beat is checked again: notePositionTarget has just found the note
    // at this same cursor.
    Json& beat = voiceBeats(edit->after, cursor.voice)->at(static_cast<std::size_t>(cursor.beat));
    // The condition is the same as in the target search, so the note changed is the one the target
    // was worked out for.
    for (Json& note : beat.at("notes"))
        if (noteString(note) == cursor.string && noteType(note) == 1) {
            note["string"] = target.string;
            note["value"] = target.fret;
            break;
        }
    sortNotesByString(beat);
    host.clearPendingFretDigit();
    MeasureCursor fields = stayingCursor(cursor);
    // The cursor keeps its beat but follows the note to its new string; after a transposition that
    // is the string it was already on.
    fields.stringAfter = target.string;
    host.undoStack().push(measureEditCommand(host, host.actionText(id), cursor.track, cursor.bar,
                                             std::move(edit->before), std::move(edit->after), fields, true, true));
    host.focusEditingView();
}

}
