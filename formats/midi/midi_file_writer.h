#pragma once
// A processed export sequence as a Standard MIDI File: format 1 with a "Tempo" conductor chunk and one chunk per
// output track (format 0 when there are no output tracks), division 960, every event with its own status byte.
#include "playback/playback_sequence.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tesk::midiExport {

using Bytes = std::vector<std::uint8_t>;

// Writes the file through a temporary one, so a failure keeps whatever the path held and leaves nothing half
// written. Throws "Too many tracks for a MIDI file.", "Unsorted MIDI metadata.", "MIDI delta time exceeds file
// limit", "MIDI track exceeds the file size limit." or "Could not write MIDI file".
void writeMidiFile(const PlaybackSequence& sequence, const std::string& pathUtf8);

// One chunk body: the name, then tempos, meta events and channel events merged in time order, then the end of
// track at the sequence's length. Reads only `length` of the sequence.
Bytes encodeTrack(const PlaybackSequence& sequence, const std::string& name, const std::vector<PlaybackEvent>& events,
                  const std::vector<PlaybackTempo>& tempos, const std::vector<PlaybackMetaEvent>& metaEvents);

// A variable-length quantity; throws "MIDI delta time exceeds file limit" above 0x0FFFFFFF.
void appendVarLen(Bytes& bytes, std::uint64_t value);

// FF, the type, the data length and the data.
void appendMeta(Bytes& bytes, std::uint8_t type, const Bytes& data);

}
