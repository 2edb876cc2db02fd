#pragma once
// The whole MIDI export of a score: the guitar preparation of a light copy, its playback sequence with repeats
// unrolled, the reshaping into file tracks in their fixed order, the conductor, and the file.
#include "formats/midi/drum_maps.h"
#include "formats/midi/export_options.h"

#include <QString>

#include <optional>
#include <vector>

namespace tesk {
class Score;
}

namespace tesk::midiExport {

struct ExportChoices {
    std::vector<TrackOptions> trackOptions; // one per score track
    std::vector<bool> includedTracks;       // one per score track
    Options options;
    std::optional<DrumMap> drumMap;         // none for "General MIDI"
};

// Notes of tracks marked Rivare (not percussion) as a guitar sampler expects them: normal notes at velocity 110,
// palm-muted ones at 40 and pinch harmonics at 127 played at the written pitch; no ghost notes. A tie is voiced as
// the note it holds, so that the voicing strikes exactly the notes the plain export strikes.
void prepareRivareTracks(Score& copy, const std::vector<TrackOptions>& trackOptions);

// Grace notes before the score's very first beat are played on it, taking their time from it: a file's first bar
// and its time signature and tempo start at tick 0, with no lead-in to put the sequencer's bar grid off.
void playFirstGracesOnTheBeat(Score& copy);

// Writes the score as a Standard MIDI File at the path; the score itself is left as it is. Throws the sequence
// builder's and the writer's messages.
void exportMidiFile(const Score& score, const ExportChoices& choices, const QString& path);

}
