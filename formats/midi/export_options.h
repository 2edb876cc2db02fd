#pragma once
// The choices of a MIDI export: the global options remembered in the settings file, and the per-track ones.
#include <QString>

#include <vector>

namespace tesk::midiExport {

struct Options {
    QString drumMap; // file name of the chosen drum map; empty for "General MIDI"
    bool splitUnmapped = false;
    bool alwaysCleanCC = false;
    bool alwaysShreddage = false;
    bool alwaysSplitProgramChanges = false;
    bool includeMarkers = true;
};

struct TrackOptions {
    bool rivare = false; // guitar treatment: set velocities, raise an octave
    bool split = false;  // a new output track at each later program change
    bool clean = false;  // no controller or program changes after tick 0
};

// The "MidiExport" keys of the settings file, with the defaults of missing keys.
Options readOptions(const QString& settingsPath);

// Writes the six keys in the order of the record.
void storeOptions(const QString& settingsPath, const Options& options);

}
