// Prices compiled bars and tracks for the undo budget by what they hold: a compiled bar keeps its beats and notes in
// vectors of their own, which weigh more than the bar's json.
#include "editing/record_footprint.h"

#include "editing/json_footprint.h"
#include "model/score.h"

#include <string>
#include <vector>

namespace tesk::editing {

namespace {

// What the C library's heap adds to every block it hands out.
constexpr std::uint64_t heapBlockBytes = 16;

template <class Element>
std::uint64_t vectorBytes(const std::vector<Element>& elements)
{
    return elements.capacity() == 0 ? 0 : elements.capacity() * sizeof(Element) + heapBlockBytes;
}

std::uint64_t textBytes(const std::string& text)
{
    return keptInline(text) ? 0 : text.capacity() + 1 + heapBlockBytes;
}

// The blocks of a json member of a record; its slot is part of the record.
std::uint64_t memberBytes(const Json& value)
{
    return jsonFootprint(value) - sizeof(Json);
}

std::uint64_t heldBytes(const Note& note)
{
    return vectorBytes(note.slides) + vectorBytes(note.bend);
}

std::uint64_t heldBytes(const Beat& beat)
{
    std::uint64_t bytes = textBytes(beat.text) + textBytes(beat.chordName) + vectorBytes(beat.notes)
                          + vectorBytes(beat.tremoloBar) + memberBytes(beat.chord) + memberBytes(beat.mixTableChange);
    for (const Note& note : beat.notes)
        bytes += heldBytes(note);
    return bytes;
}

std::uint64_t heldBytes(const Measure& measure)
{
    std::uint64_t bytes = textBytes(measure.markerTitle) + textBytes(measure.direction)
                          + textBytes(measure.fromDirection) + vectorBytes(measure.beats) + vectorBytes(measure.beams);
    for (const Beat& beat : measure.beats)
        bytes += heldBytes(beat);
    return bytes;
}

}

std::uint64_t recordFootprint(const Measure& measure)
{
    return sizeof(Measure) + heldBytes(measure);
}

std::uint64_t recordFootprint(const Track& track)
{
    std::uint64_t bytes = sizeof(Track) + textBytes(track.name) + vectorBytes(track.tuning) + vectorBytes(track.measures);
    for (const Measure& measure : track.measures)
        bytes += heldBytes(measure);
    return bytes;
}

}
