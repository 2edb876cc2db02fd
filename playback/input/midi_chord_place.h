#pragma once
// Automatic fingering of a chord played on a MIDI keyboard: a string and a fret for every pitch, each pitch on
// its own string, low frets preferred, the pitches laid across the strings from the highest toward string 1,
// strings already sounding in the beat avoided. A bounded branch-and-bound search.
#include <cstdint>
#include <vector>

namespace tesk::midiChord {

struct Fingering {
    std::int32_t string = 1; // 1-based, string 1 the highest
    std::int32_t fret = 0;
};

// The most search visits that do any work: the bound on one call's time.
inline constexpr std::int64_t visitBudget = 60000;

// pitches: highest first. tuning: the open pitch of string j + 1 at entry j (1 to 16 strings). capo: the capo
// fret, under which no pitch can sound, so a pitch sounds as open string + max(fret, capo) and a fret below the
// capo is never chosen. maxFret: 0..255. occupied: per string number (entry 0 unused), strings already holding a
// note in the destination beat. result: cleared; on success entry i fingers pitch i. True when every pitch fits.
bool place(const std::vector<std::int32_t>& pitches, const std::vector<std::int32_t>& tuning, std::int32_t capo,
           std::int32_t maxFret, const std::vector<bool>& occupied, std::vector<Fingering>& result);

}
