#pragma once
// The tempo events of a score exported as a MIDI file, as python3-mido reads them back: an independent check of
// where the song's tempo changes and to what.
#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "tests/common/mido_reader.h"

namespace tesk::testing {

using Tempos = std::vector<std::pair<long long, int>>;  // {score tick, beats per minute}, in time order

// Exports every track of the score to the path and reads its tempo events.
inline Tempos exportedTempos(const tesk::Score& score, const QString& path)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::midiExport::exportMidiFile(score, choices, path);
    const Json midi = readWithMido(path);
    const long long perQuarter = midi["ticks_per_beat"].get<long long>();
    Tempos tempos;
    for (const Json& track : midi["tracks"])
        for (const Json& message : midoMessages(track, "set_tempo"))
            tempos.emplace_back(960 + message["tick"].get<long long>() * 960 / perQuarter,
                                int(std::lround(60000000.0 / message["tempo"].get<double>())));
    std::sort(tempos.begin(), tempos.end());
    return tempos;
}

}
