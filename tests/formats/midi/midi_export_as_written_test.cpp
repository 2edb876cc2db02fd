// Real scores exported and heard by an independent reader (python3-mido, fluidsynth): chosen notes as a musician
// reads them from the page (pitch, onset and length in seconds), silence where the page is silent, and no note
// that sounds longer than it is written.
#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"
#include "tests/common/rendered_sound.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>

namespace {

using tesk::Json;

QString corpusFile(const char* relative)
{
    return QDir(corpusFolder()).filePath(QString::fromUtf8(relative));
}

// Exports the score with every track (or only the named one) and returns the file's path.
QString exported(const tesk::Score& score, const QTemporaryDir& folder, const QString& name, int onlyTrack = -1)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), onlyTrack < 0);
    if (onlyTrack >= 0)
        choices.includedTracks[std::size_t(onlyTrack)] = true;
    const QString path = folder.filePath(name + QStringLiteral(".mid"));
    tesk::midiExport::exportMidiFile(score, choices, path);
    return path;
}

const Json* trackNamed(const Json& tracks, const std::string& name)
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

struct WrittenFile {
    const char* file;
    const char* track;
    std::vector<Heard> notes;
};

// One quarter note at a tempo, in seconds.
constexpr double quarter(double bpm)
{
    return 60.0 / bpm;
}

}

TEST(MidiExportAsWritten, ChosenNotesSoundWhenAndAsLongAsThePageSays)
{
    ASSERT_TRUE(QDir(corpusFolder()).exists()) << "corpus folder not found; set TESK_CORPUS";
    constexpr double q120 = quarter(120);
    constexpr double q95 = quarter(95);
    const WrittenFile files[] = {
        {"gp5/Tie.gp5",
         "Track 1",
         {{65, 0.0, 0.5, "bar 1 beat 1, F4"},
          {66, 0.5, 2 * q120, "F#4 tied to beat 3"},
          {59, 1.0, 2 * q120, "voice 2: B3 tied with nothing before it, tied on to beat 4"},
          {68, 1.5, 2 * q120, "G#4 tied over the bar line"},
          {65, 2.5, 2 * q120, "bar 2 beat 2, F4 tied to beat 3"},
          {61, 3.0, 2 * q120, "voice 2: C#4 tied to beat 4"},
          {68, 3.5, q120, "bar 2 beat 4, G#4"}}},
        {"gp5/full-song.gp5",
         "Tuomas",
         {{60, 214.5 * q95, 2 * q95, "bar 54 eighth 6, C4 on string 3, ringing until C4 is struck on string 2"},
          {60, 216.5 * q95, 0.5 * q95, "bar 55 eighth 2, C4 on string 2 under let ring, struck again"},
          {60, 217.5 * q95, 0.5 * q95, "bar 55 eighth 4, C4 on string 2"},
          {60, 218.5 * q95, 2 * q95, "bar 55 eighth 6, C4 on string 3, ringing until string 3 plays again"}}},
    };
    QTemporaryDir folder;
    int index = 0;
    for (const WrittenFile& file : files) {
        const tesk::Score score(tesk::gp::readFile(corpusFile(file.file)));
        const Json tracks = tesk::testing::readNotesWithMido(exported(score, folder, QString::number(index++)));
        const Json* track = trackNamed(tracks, file.track);
        ASSERT_NE(track, nullptr) << file.file << " " << file.track;
        for (const Heard& note : file.notes) {
            bool found = false;
            for (const Json& heard : track->at("notes"))
                found = found || (heard.at("pitch") == note.pitch &&
                                  std::abs(heard.at("onset").get<double>() - note.onset) < 0.005 &&
                                  std::abs(heard.at("length").get<double>() - note.length) < 0.005);
            EXPECT_TRUE(found) << file.file << ": " << note.what;
        }
    }
}

TEST(MidiExportAsWritten, CanonsTenEmptyBarsAreSilentAfterTheChordOfBar211)
{
    ASSERT_TRUE(QDir(corpusFolder()).exists()) << "corpus folder not found; set TESK_CORPUS";
    const tesk::Score score(tesk::gp::readFile(corpusFile("gp5/canon.gp5")));
    ASSERT_EQ(score.tracks.at(2).name, "High Soundy Thing");
    QTemporaryDir folder;
    const QString midi = exported(score, folder, QStringLiteral("canon"), 2);
    const Json tracks = tesk::testing::readNotesWithMido(midi);
    const Json* track = trackNamed(tracks, "High Soundy Thing");
    ASSERT_NE(track, nullptr);
    const Json& notes = track->at("notes");

    // Bar 211 is a whole-note chord C#5 A4 E4 E3 A2; bars 212-221 are empty; bar 222 ties A4 on over three half
    // notes, with nothing before it to continue: it is struck there.
    std::vector<const Json*> a4;
    for (const Json& note : notes)
        if (note.at("pitch") == 69)
            a4.push_back(&note);
    ASSERT_GE(a4.size(), 2u);
    const Json& chord = *a4[a4.size() - 2];
    const Json& tied = *a4.back();
    EXPECT_EQ(chord.at("ticks"), 3840) << "the A4 of bar 211 lasts its whole note";
    EXPECT_EQ(tied.at("ticks"), 3 * 1920) << "the tied A4 of bars 222-223 lasts three half notes";
    const std::int64_t silenceStart = chord.at("tick").get<std::int64_t>() + 3840;
    const std::int64_t silenceEnd = tied.at("tick");
    EXPECT_GE(silenceEnd - silenceStart, 10 * 3840) << "ten bars of 4/4 lie between them";
    for (const Json& note : notes) {
        const std::int64_t start = note.at("tick");
        const std::int64_t end = start + note.at("ticks").get<std::int64_t>();
        EXPECT_FALSE(start < silenceEnd && end > silenceStart)
            << "key " << note.at("pitch") << " sounds from tick " << start << " to " << end << " in the empty bars";
    }

    // And heard through a synthesizer: nothing but the chord's release in the empty bars.
    const QString wav = folder.filePath(QStringLiteral("canon.wav"));
    ASSERT_TRUE(tesk::testing::renderWithFluidSynth(midi, wav));
    const auto sound = tesk::testing::wavSound(wav);
    ASSERT_TRUE(sound.has_value());
    const double quiet = chord.at("onset").get<double>() + chord.at("length").get<double>() + 2.0;
    const double loudAgain = tied.at("onset").get<double>() - 0.05;
    ASSERT_GT(loudAgain - quiet, 10.0);
    double peak = 0;
    for (std::size_t i = std::size_t(quiet * sound->rate); i < std::size_t(loudAgain * sound->rate); ++i)
        peak = std::max(peak, std::abs(sound->samples.at(i)));
    EXPECT_LT(peak, 0.002) << "the empty bars are silent";
    double chordPeak = 0;
    const double chordStart = chord.at("onset").get<double>();
    for (std::size_t i = std::size_t(chordStart * sound->rate); i < std::size_t((chordStart + 1.0) * sound->rate); ++i)
        chordPeak = std::max(chordPeak, std::abs(sound->samples.at(i)));
    EXPECT_GT(chordPeak, 0.01) << "the chord itself sounds";
}
