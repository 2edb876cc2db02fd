/*
 * Finds or removes notes in a measure's JSON that match a clicked pitch, drum note or string
 * position. Both removals share one helper that walks the beats starting at a tick and asks a
 * predicate about each note. The position test changes nothing and picks its beat by index instead
 * of by tick.
 */
#include "panels/panel_clicks.h"

#include <algorithm>

#include "editing/json_read.h"
#include "model/defaults.h"
#include "panels/displayed_notes.h"

namespace tesk::panels {

namespace {

using editing::enumOr;
using editing::integerOr;

// Removes from every beat of the voices starting at the tick the notes the test takes.
template <typename Test>
bool removeNotesAt(Json& measure, std::initializer_list<int> voices, std::int64_t tick, const Test& takes)
{
    bool removed = false;
    for (const int voice : voices) {
        Json* beats = editing::voiceBeats(measure, voice);
        if (beats == nullptr || !beats->is_array())
            continue;
        for (Json& beat : *beats) {
            Json* notes = editing::memberOf(beat, "notes");
            if (integerOr(beat, "start", -1) != tick || notes == nullptr || !notes->is_array())
                continue;
            Json kept = Json::array();
            for (const Json& note : *notes)
                if (enumOr(note, "type", 0) != 0 && takes(note))
                    removed = true;
                else
                    kept.push_back(note);
            // Beats that lost nothing are left alone, so one that was already empty keeps its
            // status.
            if (kept.size() == notes->size())
                continue;
            // Read before the move, which leaves kept unspecified.
            const bool emptied = kept.empty();
            *notes = std::move(kept);
            if (emptied)
                beat["status"] = editing::makeEnum("BeatStatus", 2);
        }
    }
    return removed;
}

}

bool removeKeyboardPitch(Json& measure, int voice, std::int64_t tick, const Track& track, int pitch,
                         int transposition)
{
    return removeNotesAt(measure, {voice}, tick, [&](const Json& note) {
        const std::int64_t value = integerOr(note, "value", 0);
        // Percussion compares the stored value directly, without tuning, capo or transposition.
        if (track.isPercussionTrack)
            return value == pitch;
        const std::int64_t string = integerOr(note, "string", 0);
        if (string < 1 || string > static_cast<std::int64_t>(track.tuning.size()))
            return false;
        // A fret behind the capo sounds at the capo: open string 40, fret 2, capo 3 and
        // transposition 0 give 43, not 42. Strings count from 1, hence the - 1 in the tuning
        // index.
        const std::int64_t stopped =
            std::max<std::int64_t>(std::max<std::int64_t>(value, keyboard::capoOnString(track, int(string))), 0);
        return track.tuning[static_cast<std::size_t>(string - 1)] + stopped + transposition == pitch;
    });
}

bool removeDrumNote(Json& measure, std::int64_t tick, int drumNote)
{
    return removeNotesAt(measure, {0, 1}, tick,
                         [drumNote](const Json& note) { return integerOr(note, "value", -1) == drumNote; });
}

// A beat index out of range or a missing notes array gives false. With capo 3, a note written at
// fret 1 matches a click on fret 0 or 3, while one at fret 5 matches only fret 5.
bool beatHasPosition(const Json& measure, int voice, int beat, int string, int fret, int capo)
{
    const Json* beats = editing::voiceBeats(measure, voice);
    if (beats == nullptr || !beats->is_array() || beat < 0 || static_cast<std::size_t>(beat) >= beats->size())
        return false;
    const Json* notes = editing::memberOf((*beats)[static_cast<std::size_t>(beat)], "notes");
    if (notes == nullptr || !notes->is_array())
        return false;
    return std::any_of(notes->begin(), notes->end(), [&](const Json& note) {
        const std::int64_t written = integerOr(note, "value", -1);
        return integerOr(note, "string", 0) == string
            && (written == fret || (capo > 0 && written >= 0 && written <= capo && fret <= capo));
    });
}

}
