#pragma once
// A new score document from a read MIDI file and the choices of each track: bars with their time signatures,
// the tempo and its changes, and one tablature track per chosen MIDI track whose beats, chords, rests and ties
// play the quantized notes.
#include "formats/midi/midi_import.h"

#include <vector>

namespace tesk::midiImport {

// Fills the blank score (its first bar and first track are the templates) and returns it, moved out. Throws one
// user-facing sentence, its own or that of quantization, placement, the score's limits or the timeline.
Json buildScore(const MidiFile& file, const std::vector<TrackImport>& rows, int positionGrid, int lengthGrid,
                Json& blank);

// The note dynamic nearest to a MIDI velocity: 15, 31, ... 127, halfway going to the louder.
int velocityDynamic(int velocity);

}
