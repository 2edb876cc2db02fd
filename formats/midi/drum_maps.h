#pragma once
// Drum maps: plain text files of "source = target" note pairs in the assets folder's "drums" folder, through
// which the MIDI export renumbers the notes of percussion tracks.
#include <QString>

#include <array>
#include <vector>

namespace tesk::midiExport {

struct DrumMap {
    QString fileName; // with its extension, without folder
    std::array<int, 128> target;
    std::array<bool, 128> mapped{};
    int mappedCount = 0;

    DrumMap();
};

// Reads one map. Throws "Cannot open drum map: " and the path, or "<path>:<line>: invalid MIDI mapping".
DrumMap readDrumMap(const QString& path);

// Every readable "*.txt" map of the folder in file-name order; the message of each file that fails is appended to
// `errors` (when given), one per line.
std::vector<DrumMap> loadDrumMaps(const QString& drumsFolder, QString* errors);

}
