#include "formats/midi/import_retuning.h"

#include "formats/midi/note_placement.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace tesk::midiImport {

namespace {

bool holds(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount)
{
    if (tuning.empty() || std::any_of(tuning.begin(), tuning.end(), [](int pitch) { return pitch < 0 || pitch > 127; }))
        return false;
    std::vector<Note> copy = notes;
    std::map<int, int> strings;
    try {
        return placeNotes(copy, tuning, fretCount, strings);
    } catch (const std::runtime_error&) {
        // A search that gives up has found no layout: the tuning is not offered.
        return false;
    }
}

// The row's tuning moved by the fewest semitones that bring its lowest string down to the lowest note and its
// highest string's last fret up to the highest; empty when its strings lie too close together for that.
std::vector<int> movedTuning(const std::vector<int>& tuning, int lowestNote, int highestNote, int fretCount)
{
    const auto [lowString, highString] = std::minmax_element(tuning.begin(), tuning.end());
    const int leastShift = highestNote - (*highString + fretCount);
    const int mostShift = lowestNote - *lowString;
    if (leastShift > mostShift)
        return {};
    const int shift = std::clamp(0, leastShift, mostShift);
    std::vector<int> moved = tuning;
    for (int& pitch : moved)
        pitch += shift;
    return moved;
}

// Strings from the lowest note up to the open pitch whose last fret is the highest note, as evenly apart as
// semitones allow, the wider steps between the lower strings; string 1, the highest, first.
std::vector<int> spreadTuning(std::size_t stringCount, int lowestNote, int highestNote, int fretCount)
{
    const int span = highestNote - fretCount - lowestNote;
    // Within one string's reach the moved tuning is the one to offer.
    if (stringCount < 2 || span <= 0)
        return {};
    const int steps = int(stringCount) - 1;
    std::vector<int> tuning;
    int pitch = lowestNote;
    for (int step = 0; step <= steps; ++step) {
        tuning.push_back(pitch);
        pitch += span / steps + (step < span % steps ? 1 : 0);
    }
    std::reverse(tuning.begin(), tuning.end());
    return tuning;
}

}

std::vector<int> retuningThatHolds(const std::vector<Note>& notes, const std::vector<int>& tuning, int fretCount)
{
    if (notes.empty() || tuning.empty())
        return {};
    const auto [lowest, highest] = std::minmax_element(
        notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.pitch < b.pitch; });
    for (const std::vector<int>& candidate :
         {movedTuning(tuning, lowest->pitch, highest->pitch, fretCount),
          spreadTuning(tuning.size(), lowest->pitch, highest->pitch, fretCount)})
        if (!candidate.empty() && candidate != tuning && holds(notes, candidate, fretCount))
            return candidate;
    return {};
}

bool noTuningOfStringsHolds(const std::vector<Note>& notes, std::size_t stringCount, int fretCount)
{
    if (mostStruckAtOnce(notes) > int(stringCount))
        return true;
    // Each string reaches fretCount + 1 pitches in a row. Laying strings from the lowest note up, each one as
    // high as still reaches the lowest note not yet reached, needs the fewest strings any tuning could.
    std::set<int> pitches;
    for (const Note& note : notes)
        pitches.insert(note.pitch);
    std::size_t needed = 0;
    int reached = -1;
    for (const int pitch : pitches)
        if (pitch > reached) {
            ++needed;
            reached = pitch + std::max(fretCount, 0);
        }
    return needed > stringCount;
}

}
