#include "model/note_pitch.h"

#include <algorithm>

namespace tesk {

namespace {

// The capo that applies on a string: a banjo's short fifth string ignores a capo below its own fret 5.
std::int64_t capoOn(const Track& track, int string)
{
    if (track.isBanjoTrack && track.stringCount == 5 && string == 5 && track.offset < 5)
        return 0;
    return track.offset;
}

int naturalHarmonicInterval(std::int64_t fret)
{
    // Fret 24 is the node a quarter of the string from the bridge, as fret 5 is a quarter from the nut: both sound
    // two octaves up, where the frets an octave apart elsewhere share a harmonic.
    if (fret == 24)
        return 24;
    switch (((fret % 12) + 12) % 12) {
    case 2:
        return 36;
    case 3:
        return 31;
    case 4:
        return 28;
    case 5:
        return 24;
    case 6:
        return 12;
    case 7:
        return 19;
    case 8:
        return 12;
    case 9:
        return 28;
    default:
        return 12;
    }
}

}

std::int64_t openStringPitch(const Track& track, int string)
{
    if (string < 1 || string > int(track.tuning.size()))
        return -1000;
    return track.tuning[std::size_t(string - 1)];
}

std::int64_t frettedPitch(const Track& track, int string, std::int64_t fret)
{
    return openStringPitch(track, string) + std::max<std::int64_t>(0, std::max(capoOn(track, string), fret));
}

std::int64_t stoppedPitch(const Track& track, const Note& note)
{
    return track.isPercussionTrack ? note.fret : frettedPitch(track, note.string, note.fret);
}

std::int64_t notePitch(const Track& track, const Note& note)
{
    if (track.isPercussionTrack)
        return note.fret;
    const std::int64_t fretted = frettedPitch(track, note.string, note.fret);
    switch (note.harmonicType) {
    case 1:
        return fretted - note.fret + naturalHarmonicInterval(note.fret);
    case 2:
        // Touched 12 frets above the fretted note: its octave.
        if (note.harmonicPitch < 0)
            return fretted + 12;
        return fretted + (((std::int64_t(note.harmonicPitch) - fretted % 12) % 12 + 12) % 12) +
               12 * std::int64_t(note.harmonicOctave);
    case 3: {
        // The right hand touches the string at the tapped fret: the fretted note's harmonic of that distance, so
        // tapping 12 frets above sounds the octave of the fretted note, 7 above its twelfth.
        const std::int64_t stopped = std::max<std::int64_t>(0, std::max<std::int64_t>(capoOn(track, note.string), note.fret));
        return fretted + naturalHarmonicInterval(std::int64_t(note.harmonicFret) - stopped);
    }
    case 4:
    case 5:
        return fretted + 12;
    default:
        return fretted;
    }
}

}
