// Notes as keyboard entry makes and changes them: frets and pitches under a capo, dead and ghost notes, and the
// free string a pitch goes to.
#include "editing/note_entry.h"

#include "editing/json_read.h"
#include "model/defaults.h"
#include "model/score.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tesk::editing {

int soundingPitch(int openPitch, int fret, int capo)
{
    // Frets count from the nut: with an open string of 40 and a capo at 3, frets 0 to 3 sound 43
    // and fret 5 sounds 45.
    return openPitch + std::max(fret, capo);
}

int openPitch(const Track& track, int string)
{
    return string >= 1 && static_cast<std::size_t>(string) <= track.tuning.size()
               ? track.tuning[static_cast<std::size_t>(string - 1)]
               : 0;
}

Json newNote(int string, int velocity)
{
    Json note = defaults().at("Note");
    note["type"] = makeEnum("NoteType", 1);
    note["velocity"] = velocity;
    note["string"] = string;
    return note;
}

Json* noteOnString(Json& beat, int string)
{
    Json* notes = memberOf(beat, "notes");
    if (notes == nullptr || !notes->is_array())
        return nullptr;
    const auto found = std::find_if(notes->begin(), notes->end(),
                                    [string](const Json& note) { return integerOr(note, "string", 0) == string; });
    // The pointer leads into the beat's own array, so adding or removing notes can leave it
    // dangling.
    return found == notes->end() ? nullptr : &*found;
}

int earlierFret(const Json& measure, std::int64_t tick, int string)
{
    std::int64_t bestStart = -1;
    std::int64_t fret = 0;
    bool found = false;
    for (int voice = 0; voice < 2; ++voice) {
        const Json* beats = voiceBeats(measure, voice);
        if (beats == nullptr)
            continue;
        for (const Json& beat : *beats) {
            const std::int64_t start = integerOr(beat, "start", 0);
            if (start >= tick || beatStatus(beat) == 0)
                continue;
            const Json* notes = memberOf(beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            for (const Json& note : *notes) {
                if (integerOr(note, "string", 0) != string || enumOr(note, "type", 0) == 0)
                    continue;
                // The voices are read one after the other, so starts must be compared. With fret 3
                // at 960 in voice 0 and fret 5 at 960 in voice 1, the result is 5.
                if (!found || start >= bestStart) {
                    bestStart = start;
                    fret = integerOr(note, "value", 0);
                    found = true;
                }
            }
        }
    }
    // Clamped while still 64 bits wide, so the narrowing cannot change it; a fret above 255 counts
    // as 255.
    return static_cast<int>(std::clamp<std::int64_t>(fret, 0, 255));
}

void lowerGhostVelocity(Json& note)
{
    const std::int64_t velocity = integerOr(note, "velocity", 95);
    const Json* effect = memberOf(note, "effect");
    const bool heavy = effect != nullptr && flagOr(*effect, "heavyAccentuatedNote", false);
    const bool accent = effect != nullptr && flagOr(*effect, "accentuatedNote", false);
    // Heavy wins when both accents are set. An accented 95 becomes 79, a heavily accented 40 would
    // be 8 and becomes 15, and an unaccented 10 is raised to 15 as well.
    const std::int64_t adjustment = heavy ? -32 : accent ? -16 : 0;
    note["velocity"] = std::max<std::int64_t>(velocity + adjustment, 15);
    // Indexing creates the effect object when the note has none, so both flags end up written out
    // as false.
    note["effect"]["accentuatedNote"] = false;
    note["effect"]["heavyAccentuatedNote"] = false;
}

std::optional<PlacedPitch> placePitch(const Json& measure, std::int64_t tick, const Track& track, int fretCount,
                                      int pitch, int preferredString)
{
    const int strings = track.stringCount;
    // Indexed by the 1-based string, so slot 0 stays unused.
    std::vector<bool> occupied(static_cast<std::size_t>(std::max(strings, 0)) + 1, false);
    for (int voice = 0; voice < 2; ++voice) {
        const Json* beats = voiceBeats(measure, voice);
        if (beats == nullptr)
            continue;
        for (const Json& beat : *beats) {
            // Only beats that start exactly at the tick block a string; a note still ringing from
            // an earlier beat does not.
            if (integerOr(beat, "start", -1) != tick)
                continue;
            const Json* notes = memberOf(beat, "notes");
            if (notes == nullptr || !notes->is_array())
                continue;
            for (const Json& note : *notes) {
                const std::int64_t string = integerOr(note, "string", 0);
                // A string number the track does not have must not index past the vector.
                if (string >= 1 && string <= strings)
                    occupied[static_cast<std::size_t>(string)] = true;
            }
        }
    }
    std::optional<PlacedPitch> best;
    for (int string = 1; string <= strings; ++string) {
        if (occupied[static_cast<std::size_t>(string)])
            continue;
        int fret = pitch;
        int limit = 127;
        if (!track.isPercussionTrack) {
            // Under a capo the string sounds no lower than the capo, and a note there is written at the capo's fret
            // as the tablature shows the others. A five-string banjo's short fifth string ignores a capo below its
            // own fret 5, as playback sounds it.
            const int capo = track.isBanjoTrack && track.stringCount == 5 && string == 5 && track.offset < 5
                                 ? 0
                                 : track.offset;
            // Frets are counted from the open string, not from the capo: at open 40 and capo 2,
            // pitch 43 goes to fret 3, while 41 lies below the capo and the string is passed over.
            const int above = pitch - openPitch(track, string);
            if (above < capo)
                continue;
            fret = above;
            limit = fretCount;
        }
        if (fret < 0 || fret > limit)
            continue;
        // Both comparisons are strict and strings are tried from 1 upwards, so a tie keeps the
        // lower number. With open strings 64 and 59 and no capo, pitch 64 goes to fret 0 of string
        // 1, or to fret 5 of string 2 when that is preferred.
        const auto better = [&](const PlacedPitch& other) {
            if (preferredString < 1)
                return fret < other.fret;
            return std::abs(string - preferredString) < std::abs(other.string - preferredString);
        };
        if (!best || better(*best))
            best = PlacedPitch{string, fret};
    }
    return best;
}

std::optional<std::string> fretRefusal(const Track& track, int fretCount, int string, int fret)
{
    if (fret > fretCount)
        return "Fret " + std::to_string(fret) + " is beyond the " + std::to_string(fretCount)
               + " frets of this track.";
    // With an open pitch of 110, fret 18 would sound 128 and is refused, and the message names 17.
    if (soundingPitch(openPitch(track, string), fret, track.offset) > 127)
        return "Fret " + std::to_string(fret) + " on string " + std::to_string(string)
               + " would sound above MIDI note 127; the highest fret there is "
               + std::to_string(std::max(0, 127 - openPitch(track, string))) + ".";
    return std::nullopt;
}

int stepPitch(int step, int accidental)
{
    static constexpr std::array<int, 7> semitones{0, 2, 4, 5, 7, 9, 11};
    // Division truncates towards zero, so negative steps are rounded down by hand to keep letter
    // in 0 to 6. Without an accidental, step -1 gives octave -1, letter 6 and pitch -1; step 35
    // gives octave 5 and pitch 60.
    const int octave = step >= 0 ? step / 7 : -((6 - step) / 7);
    const int letter = step - 7 * octave;
    return 12 * octave + semitones[static_cast<std::size_t>(letter)] + accidental;
}

int octaveShift(const Json& beat)
{
    switch (enumOr(beat, "octave", 0)) {
    case 1: return 12;
    case 2: return 24;
    case 3: return -12;
    case 4: return -24;
    // No mark, or a value outside 1 to 4, shifts nothing.
    default: return 0;
    }
}

}
