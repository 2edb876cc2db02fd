// Staff positions of pitched notes (spelled in the key, moved by octave signs) and of drum notes.
#include "view/staff_position.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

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

constexpr std::array<int, 7> letterSemitones{0, 2, 4, 5, 7, 9, 11};

// The pitch of a staff step's letter without an accidental (MIDI 60 is step 28).
int naturalPitch(int step)
{
    const int octave = step >= 0 ? step / 7 : -((6 - step) / 7);
    return 12 * (octave + 1) + letterSemitones[static_cast<std::size_t>(step - 7 * octave)];
}

// A note spelt `sounding` in key `from`, moved up `semitones` to `pitch` in key `to`: its letter moves as far as the
// keys' tonics do, and its accidental is what the pitch needs on that letter; nothing when that would take more
// than a double sharp or flat.
std::optional<Spelling> movedSpelling(Spelling sounding, int pitch, int semitones, int from, int to)
{
    // The tonic of a major key of k fifths stands 4k letters above C.
    const int letters = ((4 * (to - from)) % 7 + 7) % 7;
    int steps = static_cast<int>(std::lround(semitones * 7.0 / 12.0)) - 3;
    while (((steps % 7) + 7) % 7 != letters)
        ++steps;
    const int step = sounding.step + steps;
    const int alteration = pitch - naturalPitch(step);
    if (alteration < -2 || alteration > 2)
        return std::nullopt;
    return Spelling{step, alteration};
}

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

int writtenKey(const Track& track, int key)
{
    const int shift = ((track.writtenTranspose % 12) + 12) % 12;
    if (shift == 0 || track.isPercussionTrack || key < -7 || key > 7)
        return key;
    // A semitone up is seven fifths up.
    const int sharps = ((key + 7 * shift) % 12 + 12) % 12;
    const int flats = sharps - 12;
    if (sharps > 7)
        return flats;
    if (flats < -7 || sharps < -flats)
        return sharps;
    if (-flats < sharps)
        return flats;
    return key < 0 ? flats : sharps;
}

StaffPosition noteStaffPosition(const Track& track, const Note& note, int key, int transposition)
{
    if (track.isPercussionTrack)
        return drumStaffPosition(note.fret);
    const int concert = concertPitch(track, note);
    // The octave sign's shift writes a plain note an octave above its sound already; the track's own written
    // transposition takes the place of that octave.
    const int shown = transposition + track.writtenTranspose - 12;
    const int written = writtenKey(track, key);
    std::optional<Spelling> spelling;
    // An instrument written in another key moves every letter with its key, as a player transposing the part by
    // hand does: a D flat of B-flat major is written C flat in A-flat major, not B natural.
    if (written != key && transposition == 0)
        spelling = movedSpelling(soundingSpelling(track, note, key), concert + shown, shown, key, written);
    if (!spelling)
        spelling = fileSpelling(note, concert, shown, written);
    if (!spelling)
        spelling = spell(concert + shown, written, note.swapAccidentals);
    return {spelling->step + octaveSignShift(note.octave), spelling->alteration, note.type == 3, 0};
}

}
