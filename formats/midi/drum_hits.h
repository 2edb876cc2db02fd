#pragma once
// Drum hits on the strings of a drum track: a hit holds its string until the next hit on that string, so hits
// that start apart never run into each other whatever their MIDI length, and only more hits at one tick than
// strings leave some out.
#include "formats/midi/midi_import.h"

#include <map>
#include <vector>

namespace tesk::midiImport {

// Places the quantized hits (sorted by start, one per key and tick) on the strings: each takes the string its
// key played last, else the lowest string whose hit has ended, else the string whose hit ends first; a hit still
// ringing on the string taken is cut where the new hit starts. Hits that find no string leave the list, and their number is returned; the ends of the
// others are what their strings leave them.
int placeHits(std::vector<Note>& hits, std::size_t stringCount, std::map<int, int>& stringOf);

}
