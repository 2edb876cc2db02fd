// Cursor rules of the availability table that read the compiled score.
#include "window/cursor_rules.h"

#include "model/score.h"
#include "view/hit_test.h"
#include "view/tuplet_groups.h"

#include <algorithm>

namespace tesk::availability {

namespace {

// Bounds-checked lookup that the rules here start from. A negative or too large track or bar gives
// nullptr, which callers treat as "rule does not apply". The pointer refers into the score and
// holds only while its measures are left alone.
const Measure* measureAt(const Score& score, int track, int bar)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return nullptr;
    const auto& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        return nullptr;
    return &measures[static_cast<std::size_t>(bar)];
}

// Reads song.tracks[track].fretCount from the JSON document rather than from the compiled track. A
// missing key, a wrong type, an index out of range or a non-integer value all give 24, so callers
// always have an upper limit to test against.
int fretCount(const Score& score, int track)
{
    const Json* entry = &score.document;
    for (const char* key : {"song", "tracks"}) {
        if (!entry->is_object() || !entry->contains(key))
            return 24;
        entry = &(*entry)[key];
    }
    if (!entry->is_array() || track < 0 || static_cast<std::size_t>(track) >= entry->size())
        return 24;
    entry = &(*entry)[static_cast<std::size_t>(track)];
    const auto found = entry->find("fretCount");
    return entry->is_object() && found != entry->end() && found->is_number_integer() ? found->get<int>() : 24;
}

// The normal note on the cursor string of the cursor beat, when the move test may look at it at all.
const Note* movableNote(const Score& score, const RuleCursor& cursor, const Beat** beatOut)
{
    // During notation entry the cursor may stand where there is no note, so a move is considered
    // only when it is on one. A busy cursor or a range selection rules out the single-note move
    // altogether.
    if (cursor.busy || cursor.rangeSelection || (cursor.notationEntry && !cursor.onNote))
        return nullptr;
    const Measure* bar = measureAt(score, cursor.track, cursor.bar);
    if (bar == nullptr || score.tracks[static_cast<std::size_t>(cursor.track)].isPercussionTrack)
        return nullptr;
    // cursor.beat counts within the beats of the cursor's voice, not within the whole measure, so
    // it may only index this filtered list.
    const auto beats = engraving::voiceBeats(*bar, cursor.voice);
    if (cursor.beat < 0 || static_cast<std::size_t>(cursor.beat) >= beats.size())
        return nullptr;
    const Beat* beat = beats[static_cast<std::size_t>(cursor.beat)];
    // beatOut is written only when a note is found. A non-null result also proves that the track
    // and bar indexes are valid, which lets the callers index tracks and measures without checking
    // again.
    for (const Note& note : beat->notes)
        if (note.type == 1 && note.string == cursor.string) {
            *beatOut = beat;
            return &note;
        }
    return nullptr;
}

// Looks at the beats of every voice starting at this tick, since notes of different voices
// sounding together cannot share a string. Notes of any type count as taking it.
bool stringTaken(const Measure& bar, int tick, int string)
{
    for (const Beat& beat : bar.beats)
        if (beat.start == tick)
            for (const Note& note : beat.notes)
                if (note.string == string)
                    return true;
    return false;
}

}

bool otherVoiceHasNote(const Score& score, const RuleCursor& cursor)
{
    const Measure* bar = measureAt(score, cursor.track, cursor.bar);
    if (bar == nullptr)
        return false;
    // Voice 0 is compared with voice 1, and any other cursor voice with voice 0. Beats are matched
    // by start tick because the two voices can divide the bar differently, so equal beat indexes
    // need not mean the same moment.
    const int other = cursor.voice == 0 ? 1 : 0;
    for (const Beat& beat : bar->beats)
        if (beat.voice == other && beat.start == cursor.tick)
            for (const Note& note : beat.notes)
                if (note.string == cursor.string)
                    return true;
    return false;
}

bool tupletBracketAtCursor(const Score& score, const RuleCursor& cursor,
                           const std::function<bool(int bar, std::int64_t tick)>& selectionContains)
{
    const Measure* bar = measureAt(score, cursor.track, cursor.bar);
    if (bar == nullptr)
        return false;
    for (const auto& group : engraving::tupletGroups(*bar))
        for (const Beat* beat : group) {
            // Without a range, a group counts only if one of its beats starts exactly at the
            // cursor tick in the cursor's voice. With a range, one selected beat is enough, and a
            // whole-bar selection accepts beats of either voice. Only the cursor's bar is
            // searched, and an empty selectionContains gives false.
            if (!cursor.rangeSelection) {
                if (beat->voice == cursor.voice && beat->start == cursor.tick)
                    return true;
            } else if ((cursor.wholeBarSelection || beat->voice == cursor.voice) && selectionContains
                       && selectionContains(cursor.bar, beat->start)) {
                return true;
            }
        }
    return false;
}

// Returns the 1-based string the note would land on, or 0 when it cannot move. Up means towards
// string 1. Strings that cannot play the pitch or are taken are passed over, so the note may jump
// several strings.
int singleNoteMoveString(const Score& score, const RuleCursor& cursor, bool up)
{
    const Beat* beat = nullptr;
    const Note* note = movableNote(score, cursor, &beat);
    if (note == nullptr)
        return 0;
    const Track& track = score.tracks[static_cast<std::size_t>(cursor.track)];
    const Measure& bar = track.measures[static_cast<std::size_t>(cursor.bar)];
    const int strings = static_cast<int>(track.tuning.size());
    // String numbers start at 1 while tuning starts at index 0. This check must come before the
    // tuning lookup below.
    if (note->string < 1 || note->string > strings)
        return 0;
    const int frets = fretCount(score, cursor.track);
    // The pitch stays fixed while the string changes. With tunings 64, 59, 55 and offset 0, fret 5
    // on string 2 is pitch 64; moving up needs fret 0 on string 1, moving down fret 9 on string 3.
    // The offset cancels out of the new fret but still counts towards the limit of 127.
    const int pitch = track.tuning[static_cast<std::size_t>(note->string - 1)] + track.offset + note->fret;
    for (int string = note->string + (up ? -1 : 1); string >= 1 && string <= strings; string += up ? -1 : 1) {
        const int fret = pitch - track.tuning[static_cast<std::size_t>(string - 1)] - track.offset;
        if (fret < 0 || fret > frets || pitch > 127)
            continue;
        if (!stringTaken(bar, beat->start, string))
            return string;
    }
    return 0;
}

bool singleNoteMove(const Score& score, const RuleCursor& cursor, const QString& id)
{
    // String moves share their search with singleNoteMoveString, so the answer here agrees with
    // the string that function names.
    if (id == QLatin1String("Note_MoveUp") || id == QLatin1String("Note_MoveDown"))
        return singleNoteMoveString(score, cursor, id == QLatin1String("Note_MoveUp")) != 0;
    const Beat* beat = nullptr;
    const Note* note = movableNote(score, cursor, &beat);
    if (note == nullptr)
        return false;
    const Track& track = score.tracks[static_cast<std::size_t>(cursor.track)];
    if (note->string < 1 || static_cast<std::size_t>(note->string) > track.tuning.size())
        return false;
    // Any id other than the upward transpose is tested as one semitone down. The note keeps its
    // string, so no check for a taken string is needed: an open string cannot go down (fret -1),
    // and fret 24 of 24 cannot go up.
    const int fret = note->fret + (id == QLatin1String("Note_TransposeUpSemitone") ? 1 : -1);
    return fret >= 0 && fret <= fretCount(score, cursor.track)
        && track.tuning[static_cast<std::size_t>(note->string - 1)] + track.offset + fret <= 127;
}

}
