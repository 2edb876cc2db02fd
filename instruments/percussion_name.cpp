/*
 * Looks a drum note up in a fixed table by its distance from the first named note, and falls back
 * to a numbered label outside the table.
 */
#include "instruments/percussion_name.h"

#include <array>

namespace tesk {

QString percussionName(int note)
{
    // Order matters: entry 0 belongs to note 35 and each next entry to the next note, so 36 gives
    // "Bass Drum 1".
    static constexpr std::array<const char*, 47> names{
        "Acoustic Bass Drum", "Bass Drum 1",    "Side Stick",     "Acoustic Snare", "Hand Clap",
        "Electric Snare",     "Low Floor Tom",  "Closed Hi-Hat",  "High Floor Tom", "Pedal Hi-Hat",
        "Low Tom",            "Open Hi-Hat",    "Low-Mid Tom",    "Hi-Mid Tom",     "Crash Cymbal 1",
        "High Tom",           "Ride Cymbal 1",  "Chinese Cymbal", "Ride Bell",      "Tambourine",
        "Splash Cymbal",      "Cowbell",        "Crash Cymbal 2", "Vibraslap",      "Ride Cymbal 2",
        "Hi Bongo",           "Low Bongo",      "Mute Hi Conga",  "Open Hi Conga",  "Low Conga",
        "High Timbale",       "Low Timbale",    "High Agogo",     "Low Agogo",      "Cabasa",
        "Maracas",            "Short Whistle",  "Long Whistle",   "Short Guiro",    "Long Guiro",
        "Claves",             "Hi Wood Block",  "Low Wood Block", "Mute Cuica",     "Open Cuica",
        "Mute Triangle",      "Open Triangle"};
    constexpr int first = 35;
    // The range test comes before the cast, which would turn a negative offset into a huge index;
    // 82 gives "MIDI note 82".
    if (note >= first && note < first + static_cast<int>(names.size()))
        return QLatin1String(names[static_cast<std::size_t>(note - first)]);
    return QStringLiteral("MIDI note %1").arg(note);
}

}
