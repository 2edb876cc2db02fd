// Staff positions of pitched notes (spelled in the key, moved by octave signs) and of drum notes.
#include "view/staff_position.h"

#include <array>
#include <cstddef>

namespace tesk::engraving {

namespace {

struct DrumPlace {
    int step;
    int notehead;
};

// Keys 35..66.
constexpr std::array<DrumPlace, 32> drumPlaces{{
    {31, 66}, {31, 66}, {35, 94}, {35, 66}, {35, 66}, {35, 66}, {32, 66}, {39, 94},  // 35..42
    {33, 66}, {31, 94}, {34, 66}, {39, 97}, {36, 66}, {37, 66}, {39, 85}, {38, 66},  // 43..50
    {39, 86}, {39, 96}, {39, 86}, {36, 94}, {35, 66}, {37, 66}, {39, 85}, {35, 66},  // 51..58
    {39, 86}, {30, 66}, {29, 66}, {33, 94}, {34, 94}, {32, 94}, {30, 94}, {29, 94},  // 59..66
}};

}

int octaveSignShift(int octave)
{
    switch (octave) {
    case 1: return 0;
    case 2: return -7;
    case 3: return 14;
    case 4: return 21;
    default: return 7;
    }
}

StaffPosition drumStaffPosition(int drumKey)
{
    if (drumKey < 35 || drumKey > 66)
        return {35, 0, false, drumKey == 31 || drumKey == 33 ? 94 : 66};
    const DrumPlace place = drumPlaces[static_cast<std::size_t>(drumKey - 35)];
    return {place.step, 0, false, place.notehead};
}

StaffPosition noteStaffPosition(const Track& track, const Note& note, int key, int transposition)
{
    if (track.isPercussionTrack)
        return drumStaffPosition(note.fret);
    const int concert = concertPitch(track, note);
    const int sounding = concert + transposition;
    const Spelling spelling = fileSpelling(note, concert, transposition, key).value_or(
        spell(sounding, key, note.swapAccidentals));
    return {spelling.step + octaveSignShift(note.octave), spelling.alteration, note.type == 3, 0};
}

}
