/*
 * Answers questions about a track's notes straight from its JSON, without compiling it. One walk
 * goes down through measures, voices and beats and hands each notes list to a callback, whose
 * result decides whether the walk goes on. The counting and the neck check are such callbacks, and
 * the retuning wrapper compares two counts to tell how many notes went.
 */
#include "tools/track_notes.h"

#include "tools/json_integer.h"
#include "tools/retune.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace tesk::editing {

namespace {

// The list under key, or null when the key is missing or null; anything else but a list is a damaged track.
const Json* trackNotesList(const Json& object, const char* key)
{
    if (!object.is_object())
        throw std::runtime_error("The track's notes cannot be read.");
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    if (!found->is_array())
        throw std::runtime_error("The track's notes cannot be read.");
    // Points into the object passed in, so it holds only while that JSON is neither changed nor
    // destroyed.
    return &*found;
}

// A number member read as an int, saturating, or the fallback when it is missing.
int intOr(const Json& object, const char* key, int fallback)
{
    return int(std::clamp<std::int64_t>(jsonIntegerOr(object, key, fallback), INT_MIN, INT_MAX));
}

// Calls visit with every beat's notes list and its bar (from 0) until it returns true.
template<typename Visit>
bool visitTrackNotes(const Json& track, Visit&& visit)
{
    const Json* measures = trackNotesList(track, "measures");
    if (measures == nullptr)
        return false;
    for (std::size_t bar = 0; bar < measures->size(); ++bar) {
        const Json& measure = (*measures)[bar];
        const Json* voices = trackNotesList(measure, "voices");
        // A bar without voices is skipped but still numbered, so later bars keep their index in
        // the track.
        if (voices == nullptr)
            continue;
        for (const Json& voice : *voices) {
            const Json* beats = trackNotesList(voice, "beats");
            if (beats == nullptr)
                continue;
            for (const Json& beat : *beats) {
                const Json* notes = trackNotesList(beat, "notes");
                if (notes != nullptr && visit(*notes, int(bar)))
                    return true;
            }
        }
    }
    return false;
}

}

bool hasNotes(const Json& track)
{
    // An empty list returns false and the walk goes on; the first list with a note ends it.
    return visitTrackNotes(track, [](const Json& notes, int) { return !notes.empty(); });
}

long long noteCount(const Json& track)
{
    long long count = 0;
    visitTrackNotes(track, [&](const Json& notes, int) {
        count += static_cast<long long>(notes.size());
        return false;
    });
    return count;
}

NotesBeyondNeck notesBeyondNeck(const Json& track)
{
    NotesBeyondNeck beyond;
    // Read before the drum check, so a drum track still reports its fret count, with no bars.
    beyond.fretCount = intOr(track, "fretCount", 24);
    // A drum track's frets are drum keys, which no neck limits.
    if (jsonIntegerOr(track, "isPercussionTrack", 0) != 0)
        return beyond;
    const auto reach = [&](const Json& fretted, const char* key, int bar) {
        const int fret = intOr(fretted, key, 0);
        // The last fret itself is playable: with 24 frets, 24 passes and 25 is recorded. Without
        // such a note highestFret stays 0.
        if (fret > beyond.fretCount) {
            beyond.bars.insert(bar);
            beyond.highestFret = std::max(beyond.highestFret, fret);
        }
    };
    visitTrackNotes(track, [&](const Json& notes, int bar) {
        for (const Json& note : notes) {
            reach(note, "value", bar);
            const auto effect = note.find("effect");
            if (effect == note.end() || !effect->is_object())
                continue;
            // Ornaments are checked apart from their note: fret 22 with a grace note at 25 still
            // marks the bar on a 24-fret neck.
            for (const char* key : {"grace", "trill"})
                if (const auto ornament = effect->find(key); ornament != effect->end() && ornament->is_object())
                    reach(*ornament, "fret", bar);
        }
        return false;
    });
    return beyond;
}

long long retuneRemovingUnplayable(const Json& oldTrack, Json& newTrack, bool octaveShift,
                                   const NotePlaces& struckTies)
{
    // Must be counted first, as the retuning changes newTrack in place; 120 notes before and 117
    // after return 3.
    const long long before = noteCount(newTrack);
    retuneOnNeck(oldTrack, newTrack, !octaveShift, octaveShift, struckTies);
    return before - noteCount(newTrack);
}

}
