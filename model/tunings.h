#pragma once
// Reference tunings by string count, and the notation transposition a tuning implies.
#include <vector>

namespace tesk {

struct Track;

// MIDI pitches of the reference tuning, string 1 (the highest) first.
std::vector<int> defaultTuning(int stringCount);

// Semitones that make a retuned instrument read like its reference tuning: minus the offset
// shared by at least two thirds of the strings, else 0. Percussion and stringless tunings give 0.
int tuningTransposition(const std::vector<int>& tuning, bool isPercussionTrack);
int tuningTransposition(const Track& track);

}
