#pragma once
// The import dialog's live checks, without its widgets: whether a track's notes fit a tuning once quantized and
// moved by octaves, and whether the ticked rows' output channels can play together.
#include "formats/midi/midi_import.h"

#include <QString>

#include <vector>

namespace tesk::midiImport {

struct FitCheck {
    bool fits = true;
    QString message; // why the track does not fit, or what the grid and the strings change of it; else empty
    QString summary; // the same in a few words for the row: "15 merged, 4 shortened"
    int imported = 0;  // the notes the track brings in at these grids
    int merged = 0;    // strikes of a key joined to one of the same key on the same grid point
    int shortened = 0; // held notes ended where a later note is struck
    int dropped = 0;   // drum hits that find no string
    bool noTuningHolds = false; // neither the row's tuning nor any of the others holds the notes at any octave
    std::vector<int> retuning;  // then a tuning of the row's strings that holds them, string 1 first, if found
};

// Quantizes a copy of the track's notes and places them on the tuning within the frets; a drum track (channel
// 10) always fits, reporting the hits that find no free string. When the notes do not fit and other tunings are
// given, they and the row's tuning are tried at every octave for one that could hold them; when none could, a
// tuning of the row's strings is sought that holds the notes as they are. Never throws: a failure of the check is
// a track that does not fit, with the failure's text.
FitCheck checkFit(const MidiTrack& track, const std::vector<int>& tuning, int octave, int positionGrid, int lengthGrid,
                  int fretCount, const std::vector<std::vector<int>>& otherTunings = {});

// "3 of the hits find no free string among the 6 and are left out."
QString droppedHitsText(int dropped, std::size_t stringCount);

struct RowChoice {
    bool ticked = false;
    bool percussion = false;
    bool fits = true;
    int port = 1;
    int channel1 = 1; // 1..16
    int channel2 = 1;
    int instrument = 0;
};

struct RowsVerdict {
    bool importable = false; // a row is ticked, every ticked row fits, and the channels are valid
    QString message;         // what the status line says, empty when nothing is wrong
};

// Channel 10 belongs to percussion rows alone, and two ticked rows may share a port and channel only when both are
// percussion rows with the same drum kit.
RowsVerdict checkRows(const std::vector<RowChoice>& rows);

}
