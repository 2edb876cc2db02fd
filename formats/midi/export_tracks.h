#pragma once
// The reshaping of a playback sequence into the tracks of a MIDI file: guitar tracks an octave up, tracks split
// where their program changes, controllers removed from clean tracks, drum notes renumbered through a drum map,
// the tracks the user left out dropped, and notes meeting on one key struck again. Each step works on the one sequence in place.
#include "formats/midi/drum_maps.h"
#include "formats/midi/export_options.h"
#include "playback/playback_sequence.h"

#include <vector>

namespace tesk {
class Score;
}

namespace tesk::midiExport {

using EventIterator = std::vector<PlaybackEvent>::iterator;

// Raises the notes of tracks marked Rivare by 12; notes above 115 are moved past the returned end for the caller
// to erase. The remaining events keep their order.
EventIterator transposeForShreddage(std::vector<PlaybackEvent>& events, const std::vector<TrackOptions>& trackOptions);

// Starts a new output track at each later program change of a track marked Split and returns the score track of
// every output track. Event tracks are output tracks afterwards; a note ends on the track where it began.
std::vector<int> splitProgramChanges(PlaybackSequence& sequence, const Score& score,
                                     const std::vector<TrackOptions>& trackOptions);

// Moves the controller and program changes of tracks marked Clean past the returned end, except those at tick 0
// (the track's instrument, volume and pan), which the file keeps.
EventIterator stripControllers(std::vector<PlaybackEvent>& events, const std::vector<int>& scoreTrackOf,
                               const std::vector<TrackOptions>& trackOptions);

// Renumbers the notes of percussion tracks through the map; unmapped notes go to an "(Unmapped)" track of their
// own when splitUnmapped is set. A map that maps nothing changes nothing.
void applyDrumMap(PlaybackSequence& sequence, const Score& score, const DrumMap& map, std::vector<int>& scoreTrackOf,
                  bool splitUnmapped);

// Gives every note-on its own attack where tracks share a channel (or a drum map or the octave shift brings notes
// onto one key): a strike of a key that still sounds first ends it, on the track that struck it, and the key is
// released when the last of the overlapping notes ends, on the track of its latest strike. Strikes of one key at
// one tick are one attack. The events stay in their order.
void strikeSharedKeysAgain(std::vector<PlaybackEvent>& events);

// Keeps the output tracks whose score track is included, renumbered in their order; events of no track stay.
void keepIncludedTracks(PlaybackSequence& sequence, const std::vector<int>& scoreTrackOf,
                        const std::vector<bool>& included);

}
