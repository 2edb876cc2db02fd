#pragma once
// The short sequences that sound outside score playback on the preview player: pitches one after another (an
// instrument or a tuning heard), the metronome's click and an output device's test note.
#include <cstdint>
#include <vector>

#include "model/json.h"
#include "playback/playback_sequence.h"

namespace tesk::preview {

// The pitches 480 ticks apart, each 384 ticks long at 120 bpm, after a bank select and a program change. The
// channel is taken into 0..15 whatever it is, so the status byte stays a note message; a negative program (a
// track without instrument) sends no program change. Pitches outside 0..127 are silent but keep their place;
// doubling adds the octave above where it is still a MIDI key.
PlaybackSequence buildAuditionSequence(const std::vector<std::int32_t>& pitches, std::int32_t channel,
                                       std::int32_t program, std::int32_t bank, bool octaveDoubling);

// What the instrument audition of a track plays: drums for a percussion track, else a C major triad from middle
// C, doubled an octave up on a 12-string track.
struct InstrumentAudition {
    std::vector<std::int32_t> pitches;
    bool octaveDoubling = false;
};
InstrumentAudition instrumentAudition(const tesk::Json& track);

// A channel 10 click of the note and velocity, ended 240 ticks later.
PlaybackSequence metronomeAuditionSequence(int note, int velocity);
// A guitar's open E on channel 1 for one beat.
PlaybackSequence outputAuditionSequence();

}
