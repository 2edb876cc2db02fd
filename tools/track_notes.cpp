#include "tools/track_notes.h"

#include "tools/retune.h"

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
    return &*found;
}

// Calls visit with every beat's notes list until it returns true.
template<typename Visit>
bool visitTrackNotes(const Json& track, Visit&& visit)
{
    const Json* measures = trackNotesList(track, "measures");
    if (measures == nullptr)
        return false;
    for (const Json& measure : *measures) {
        const Json* voices = trackNotesList(measure, "voices");
        if (voices == nullptr)
            continue;
        for (const Json& voice : *voices) {
            const Json* beats = trackNotesList(voice, "beats");
            if (beats == nullptr)
                continue;
            for (const Json& beat : *beats) {
                const Json* notes = trackNotesList(beat, "notes");
                if (notes != nullptr && visit(*notes))
                    return true;
            }
        }
    }
    return false;
}

}

bool hasNotes(const Json& track)
{
    return visitTrackNotes(track, [](const Json& notes) { return !notes.empty(); });
}

long long noteCount(const Json& track)
{
    long long count = 0;
    visitTrackNotes(track, [&](const Json& notes) {
        count += static_cast<long long>(notes.size());
        return false;
    });
    return count;
}

long long retuneRemovingUnplayable(const Json& oldTrack, Json& newTrack, bool octaveShift)
{
    const long long before = noteCount(newTrack);
    preserveTuningPitches(oldTrack, newTrack, !octaveShift, octaveShift);
    return before - noteCount(newTrack);
}

}
