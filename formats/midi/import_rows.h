#pragma once
// What each track of a read MIDI file is imported as until the user changes it: its port and channels, its
// tuning, and the track object it becomes.
#include "formats/midi/import_check.h"
#include "formats/midi/midi_import.h"

#include <vector>

namespace tesk::midiImport {

inline constexpr int percussionSourceChannel = 9;
// Both quantization grids of the import dialog start on a sixteenth.
inline constexpr int firstGrid = 240;

struct RowOutput {
    int port = 1;    // 1..4
    int channel = 0; // 0-based
};

// Percussion plays on port 1, channel 10. The melodic rows, counted from 0 in file order, fill channels 1-9 and
// 11-16 of port 1, then of ports 2, 3 and 4, and past 60 rows cycle through those of port 4.
RowOutput defaultOutput(bool percussion, int melodicIndex);

// Six strings at pitch 0 for drums; the stock "Bass - 4 strings" for programs 32-39, else "Rivare - Standard";
// 64 59 55 50 45 40 when the stock list lacks the name.
std::vector<int> defaultTuning(bool percussion, int program);

// The template track named after the MIDI track, with its output, program and tuning, and the clef and colour of
// its kind (red guitars, yellow basses, magenta drums).
Json rowTrack(const MidiTrack& source, const Json& trackTemplate, RowOutput output, const std::vector<int>& tuning);

// The track's port, its channel object's channel, effect channel and instrument.
void setTrackOutput(Json& track, int port, int channel, int effectChannel, int instrument);

// The track's "fretCount" when it holds a usable one, else 24.
int fretCountOf(const Json& track);

// The volume and pan the MIDI track's channel set, when it set them, to the nearest eighth a saved score keeps.
void setTrackMixer(Json& track, const MidiTrack& source);

// One "RivareString" per open pitch, string 1 first.
Json stringsOf(const std::vector<int>& tuning);

// The clef and colour of a track's kind: a bass (fewer than six strings, not drums) reads an octave up and is
// yellow; guitars are red and drums magenta.
void setKindLook(Json& track, bool percussion, std::size_t stringCount);

// The open pitches of each tuning of a tuning list (stock or user entries) with a pitch list, string 1 first.
void appendTunings(std::vector<std::vector<int>>& tunings, const Json& entries);

// A row as the import dialog first shows it, with the check of its notes at the first grids and the file's
// octave against the row's other choices and the library.
struct FirstRow {
    TrackImport import;
    FitCheck check;
};

// One row per MIDI track, as the import dialog first shows them: tracks with notes ticked, each on the tuning of
// its instrument when that holds its notes at the file's octave and the first grids, else on the first tuning of
// the library that does, else on its instrument's.
std::vector<FirstRow> firstRows(const MidiFile& file, const Json& blankScore,
                                const std::vector<std::vector<int>>& library);

// The import choices of the first rows, with the stock tunings as the library.
std::vector<TrackImport> defaultTrackImports(const MidiFile& file, const Json& blankScore);

}
