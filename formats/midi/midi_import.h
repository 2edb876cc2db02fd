#pragma once
// What a Standard MIDI File holds for an import, on the score's time base of 960 ticks per quarter: note tracks
// split by channel, with their tempo and time-signature changes; and the choices made for each track.
#include "model/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tesk::midiImport {

struct Note {
    std::int32_t start = 0;
    std::int32_t end = 0; // exclusive, at least start + 1
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
    std::int32_t channel = 0;
    std::int32_t id = 0; // the note's index in its track once the track is sorted
};

struct MidiTrack {
    QString name;
    std::int32_t channel = 0; // the lowest source channel of its notes; 9 is percussion
    std::int32_t program = 0;
    std::int32_t volume = -1;  // the channel's first volume controller, -1 when it has none
    std::int32_t balance = -1; // the channel's first pan controller, -1 when it has none
    std::vector<Note> notes;  // sorted by start
};

struct TimeSignatureChange {
    std::int32_t tick = 0;
    std::int32_t numerator = 4;   // 1..255
    std::int32_t denominator = 4; // 1, 2, 4, 8, 16 or 32
};

struct TempoChange {
    std::int32_t tick = 0;
    std::int32_t bpm = 120; // 1..999
};

struct MidiFile {
    std::vector<MidiTrack> tracks;
    std::vector<TimeSignatureChange> timeSignatures; // sorted by tick
    std::vector<TempoChange> tempos;                 // sorted by tick
};

// The choices of one track row of the import.
struct TrackImport {
    bool import = false;
    std::vector<int> tuning; // open-string pitches, string 1 first
    int channel = 0;         // 0-based
    int effectChannel = 0;   // 0-based
    int port = 1;            // 1-based
    int instrument = 0;
    int octave = 0;          // -6..6
    Json track;              // the track object to start from, when it is an object
};

}
