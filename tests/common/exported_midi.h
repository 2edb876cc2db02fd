#pragma once
// A score written as a Standard MIDI File with every track in and the export's default choices, for tests that
// hear what an edit left through an independent reader.
#include "formats/midi/midi_export.h"
#include "model/score.h"

#include <QString>

namespace tesk::testing {

inline void exportEveryTrack(const tesk::Score& score, const QString& path)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::midiExport::exportMidiFile(score, choices, path);
}

}
