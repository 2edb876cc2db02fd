#pragma once
// Real scores exported as MIDI files and read back by python3-mido, for tests that look for notes as a musician
// reads them from the page: a key, an onset and a length in seconds.
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <span>
#include <vector>

namespace tesk::testing {

inline QString corpusFile(const char* relative)
{
    return QDir(corpusFolder()).filePath(QString::fromUtf8(relative));
}

// Exports the score with every track (or only the named one) and returns the file's path. `clean` ticks the Clean
// box of the tracks it flags.
inline QString exported(const Score& score, const QTemporaryDir& folder, const QString& name, int onlyTrack = -1,
                        const std::vector<bool>& clean = {})
{
    midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    for (std::size_t t = 0; t < clean.size() && t < choices.trackOptions.size(); ++t)
        choices.trackOptions[t].clean = clean[t];
    choices.includedTracks.assign(score.tracks.size(), onlyTrack < 0);
    if (onlyTrack >= 0)
        choices.includedTracks[std::size_t(onlyTrack)] = true;
    const QString path = folder.filePath(name + QStringLiteral(".mid"));
    midiExport::exportMidiFile(score, choices, path);
    return path;
}

inline const Json* trackNamed(const Json& tracks, const std::string& name)
{
    for (const Json& track : tracks)
        if (track.at("name").is_string() && track.at("name") == name)
            return &track;
    return nullptr;
}

struct Heard {
    int pitch;
    double onset;  // seconds
    double length; // seconds
    const char* what;
};

struct HeardInTrack {
    const char* track;
    Heard note;
};

// One quarter note at a tempo, in seconds.
constexpr double quarter(double bpm)
{
    return 60.0 / bpm;
}

// Whether a track read by readNotesWithMido holds the note, onset and length within 5 ms.
inline bool holds(const Json& track, const Heard& note)
{
    for (const Json& heard : track.at("notes"))
        if (heard.at("pitch") == note.pitch && std::abs(heard.at("onset").get<double>() - note.onset) < 0.005 &&
            std::abs(heard.at("length").get<double>() - note.length) < 0.005)
            return true;
    return false;
}

// Expects every written note in the named tracks of a file read by readNotesWithMido.
inline void expectHeard(const Json& tracks, std::span<const HeardInTrack> written)
{
    for (const HeardInTrack& w : written) {
        const Json* track = trackNamed(tracks, w.track);
        ASSERT_NE(track, nullptr) << w.track;
        EXPECT_TRUE(holds(*track, w.note)) << w.track << ", " << w.note.what;
    }
}

}
