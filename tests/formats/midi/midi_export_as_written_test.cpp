// Real scores exported and heard by an independent reader (python3-mido, fluidsynth): chosen notes as a musician
// reads them from the page (pitch, onset and length in seconds), silence where the page is silent, and no note
// that sounds longer than it is written.
#include "formats/gp/read_score.h"
#include "playback/mix_automation.h"
#include "tests/common/child_program.h"
#include "tests/common/rendered_sound.h"
#include "tests/formats/midi/exported_notes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace {

using tesk::Json;
using tesk::testing::bentAt;
using tesk::testing::corpusFile;
using tesk::testing::exported;
using tesk::testing::Heard;
using tesk::testing::quarter;
using tesk::testing::trackNamed;

struct WrittenFile {
    const char* file;
    const char* track;
    std::vector<Heard> notes;
};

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
        // Harmonics of G2 (string 6, fret 3): touched 12, 12, 7 and 5 frets above, they sound the octave, the
        // octave, the twelfth and the double octave.
        {"gp4/Harmonics.gp4",
         "Track 1",
         {{55, 0.0, q120, "beat 1, tapped at fret 15: G3"},
          {55, q120, q120, "beat 2, A.H. +12: G3"},
          {62, 2 * q120, q120, "beat 3, A.H. +7: D4"},
          {67, 3 * q120, q120, "beat 4, A.H. +5: G4"}}},
        {"gp4/Effects.gp4", "Track 1", {{70, 6 * q120, q120, "bar 2 beat 3, A.H. +5 on A#2 (string 6, fret 6): A#4"}}},
    };
    QTemporaryDir folder;
    int index = 0;
    for (const WrittenFile& file : files) {
        const tesk::Score score(tesk::gp::readFile(corpusFile(file.file)));
        const Json tracks = tesk::testing::readNotesWithMido(exported(score, folder, QString::number(index++)));
        const Json* track = trackNamed(tracks, file.track);
        ASSERT_NE(track, nullptr) << file.file << " " << file.track;
        for (const Heard& note : file.notes)
            EXPECT_TRUE(tesk::testing::holds(*track, note)) << file.file << ": " << note.what;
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
    // notes (into bar 223), with nothing before it to continue: it is struck there.
    std::vector<const Json*> a4;
    for (const Json& note : notes)
        if (note.at("pitch") == 69)
            a4.push_back(&note);
    ASSERT_GE(a4.size(), 2u);
    const Json& chord = *a4[a4.size() - 2];
    const Json& tied = *a4.back();
    EXPECT_EQ(chord.at("ticks"), 3840) << "the A4 of bar 211 lasts its whole note";
    // Bar 222 of the first guitar runs 2,000 ticks past 4/4, but only with the sustain of its last note, struck
    // inside the bar: the bar keeps its four beats, and the tied A4 lasts its three half notes.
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
        peak = std::max(peak, std::abs(sound->mixed(i)));
    EXPECT_LT(peak, 0.002) << "the empty bars are silent";
    double chordPeak = 0;
    const double chordStart = chord.at("onset").get<double>();
    for (std::size_t i = std::size_t(chordStart * sound->rate); i < std::size_t((chordStart + 1.0) * sound->rate); ++i)
        chordPeak = std::max(chordPeak, std::abs(sound->mixed(i)));
    EXPECT_GT(chordPeak, 0.01) << "the chord itself sounds";
}

TEST(MidiExportAsWritten, CanonsBarsWithRestsPastTheirSignatureHoldNoTrack)
{
    // gp5/canon.gp5, every bar 4/4 but bars 139 and 180 (6/4). Tempo marks: 90 from the start, 200 from bar 17 but
    // one quarter at 215 (bar 53 beat 2), 91 in bar 139, 97 in bars 140-141, 100 in bar 142. Bars 60 and 140 hold
    // more than four beats in the two guitars, but what lies past the fourth beat is rests: a half note, a 16th
    // rest, a quarter, two quarter rests; a dotted half and a whole rest (a half rest in the second guitar). The
    // band goes on at the fifth beat.
    constexpr double q200 = quarter(200);
    constexpr double q97 = quarter(97);
    constexpr double q100 = quarter(100);
    const double bar60 = 16 * 4 * quarter(90) + 171 * q200 + quarter(215);
    const double bar140 = bar60 + 79 * 4 * q200 + 6 * quarter(91);
    const double bar141 = bar140 + 4 * q97;
    const double bar142 = bar141 + 4 * q97;
    const tesk::testing::HeardInTrack written[] = {
        {"Guitar Player", {69, bar60, 2 * q200, "bar 60 beat 1: A4, a bent half note"}},
        {"Guitar Player", {69, bar60 + 2.25 * q200, q200, "bar 60: A4 after a 16th rest"}},
        {"Guitar Player", {67, bar60 + 4 * q200, q200, "bar 61 beat 1: G4"}},
        {"Guitar Player", {66, bar60 + 8 * q200, q200, "bar 62 beat 1: F#4"}},
        {"Second Guitar", {69, bar60 + 2.25 * q200, q200, "bar 60: A4 after a 16th rest"}},
        {"High Soundy Thing", {73, bar60, 4 * q200, "bar 60: C#5 on top of a whole-note chord"}},
        {"High Soundy Thing", {71, bar60 + 4 * q200, 4 * q200, "bar 61: B4 on top of a whole-note chord"}},
        {"High Soundy Thing", {69, bar60 + 8 * q200, 4 * q200, "bar 62: A4 on top of a whole-note chord"}},
        {"Drums", {36, bar60 + 4 * q200, q200, "bar 61 beat 1: bass drum"}},
        {"Drums", {36, bar60 + 8 * q200, q200, "bar 62 beat 1: bass drum"}},
        {"Harmonizer", {64, bar60 + 4 * q200, q200, "bar 61 beat 1: E4"}},
        {"Harmonizer", {62, bar60 + 8 * q200, q200, "bar 62 beat 1: D4"}},
        {"The clean guitar", {67, bar60 + 4 * q200, q200, "bar 61 beat 1: G4 on top of a G chord"}},
        {"The clean guitar", {69, bar60 + 8 * q200, q200, "bar 62 beat 1: A4 on top of a D chord"}},
        {"Track 8", {31, bar60 + 4 * q200, 2 * q200, "bar 61: G1, a half note"}},
        {"Track 8", {38, bar60 + 8 * q200, 2 * q200, "bar 62: D2, a half note"}},
        {"Guitar Player", {57, bar140, 3 * q97, "bar 140: A3, a dotted half before the whole rest"}},
        {"Guitar Player", {57, bar141, q97, "bar 141 beat 1: A3"}},
        {"Guitar Player", {54, bar142, 3 * q100, "bar 142: F#3, a dotted half"}},
        {"Second Guitar", {62, bar140, 3 * q97, "bar 140: D4, a dotted half before the half rest"}},
        {"Second Guitar", {61, bar141, q97, "bar 141 beat 1: C#4"}},
        {"Second Guitar", {57, bar142, 3 * q100, "bar 142: A3, a dotted half"}},
        {"High Soundy Thing", {81, bar140, 2 * q97, "bar 140: A5, a half note"}},
        {"Drums", {44, bar140 + 3.5 * q97, q97 / 4, "bar 140: the pedal hi-hat's last 16th"}},
        {"Drums", {35, bar141, q97 / 2, "bar 141 beat 1: bass drum, an eighth"}},
        {"Drums", {35, bar142, q100 / 2, "bar 142 beat 1: bass drum, an eighth"}},
        {"Harmonizer", {62, bar140 + 3.875 * q97, q97 / 8, "bar 140: D4, the last 32nd"}},
        {"Harmonizer", {57, bar141, q97 / 8, "bar 141: A3, the first 32nd"}},
        {"Harmonizer", {59, bar142, q100 / 8, "bar 142: B3, the first 32nd"}},
        {"Track 8", {33, bar140, 4 * q97, "bar 140: A1, a whole note"}},
        {"Track 8", {33, bar141, 4 * q97, "bar 141: A1, a whole note"}},
        {"Track 8", {30, bar142, 4 * q100, "bar 142: F#1, a whole note"}},
    };
    const tesk::Score score(tesk::gp::readFile(corpusFile("gp5/canon.gp5")));
    QTemporaryDir folder;
    const Json tracks = tesk::testing::readNotesWithMido(exported(score, folder, QStringLiteral("canon")));
    tesk::testing::expectHeard(tracks, written);

    // Bass notes sound through all three bars of both passages, so at no moment of them is the band silent.
    const std::pair<double, double> passages[] = {{bar60, bar60 + 12 * q200}, {bar140, bar142 + 4 * q100}};
    for (const auto& [from, to] : passages) {
        std::vector<std::pair<double, double>> sounding;
        for (const Json& track : tracks)
            for (const Json& heard : track.at("notes")) {
                const double onset = heard.at("onset");
                const double end = onset + heard.at("length").get<double>();
                if (end > from && onset < to)
                    sounding.emplace_back(onset, end);
            }
        std::sort(sounding.begin(), sounding.end());
        double reached = from;
        for (const auto& [onset, end] : sounding) {
            EXPECT_LT(onset - reached, 0.01) << "every track is silent from " << reached << " s to " << onset << " s";
            reached = std::max(reached, end);
        }
        EXPECT_GE(reached, to - 0.01) << "the passage from " << from << " s ends in silence";
    }
}

TEST(MidiExportAsWritten, CanonsNotesRingingPastTheirBarlineHoldNoBar)
{
    // gp5/canon.gp5 with the tempo marks of the test above, then 100 in bar 146, 102 in 147, 200 from bar 148 (bar
    // 180 of 6/4), 88 from bar 212, 91 from bar 216; in bar 220 94 from half a beat in and 100 from 3 1/6 beats in;
    // 76 for the last eighth of bar 221; in bar 222 90, 120 from 1 1/4 beats in, 85 from 2 1/4 and 90 from 2 7/12;
    // 90 to the end, bar 224. Some notes are written to sound past the fourth beat, all struck before it: bar 160's
    // last chord of the second guitar is a dotted quarter on beat 4, bar 219 of the first guitar ends with a half
    // note a sixteenth late, bar 220 of the clean guitar with a half note tied to a half note from half a beat in,
    // bar 222 of the first guitar with a dotted half 3 1/12 beats in. Each bar still lasts four beats: the
    // notes ring on into the next bar until their string is struck again, and the band plays on in time.
    constexpr double q200 = quarter(200);
    constexpr double q91 = quarter(91);
    constexpr double q90 = quarter(90);
    constexpr double q100 = quarter(100);
    const double bar140 = 16 * 4 * quarter(90) + 171 * q200 + quarter(215) + 79 * 4 * q200 + 6 * q91;
    const double bar148 = bar140 + 8 * quarter(97) + 6 * q100 + 2 * quarter(99) + 4 * quarter(98) + 4 * quarter(101) +
                          4 * q100 + 4 * quarter(102);
    const double bar160 = bar148 + 12 * 4 * q200;
    const double bar161 = bar160 + 4 * q200;
    const double bar216 = bar148 + (63 * 4 + 6) * q200 + 16 * quarter(88);
    const double bar219 = bar216 + 3 * 4 * q91;
    const double bar220 = bar219 + 4 * q91;
    const double bar221 = bar220 + 0.5 * q91 + 8.0 / 3 * quarter(94) + 5.0 / 6 * q100;
    const double bar222 = bar221 + 3.5 * q100 + 0.5 * quarter(76);
    const double bar223 = bar222 + 1.25 * q90 + quarter(120) + quarter(85) / 3 + 17.0 / 12 * q90;
    const double end = bar223 + 2 * 4 * q90;
    const double dottedHalfOf222 = bar222 + 1.25 * q90 + quarter(120) + quarter(85) / 3 + 0.5 * q90;
    const tesk::testing::HeardInTrack written[] = {
        {"Drums", {36, bar160 + 3.75 * q200, q200 / 4, "bar 160: the last sixteenth of the bass drum"}},
        {"Drums", {36, bar161, q200 / 4, "bar 161 beat 1: the bass drum, a sixteenth later"}},
        {"Second Guitar", {73, bar160 + 3 * q200, q200, "bar 160 beat 4: C#5, stopped where bar 161 strikes its string"}},
        {"Second Guitar", {61, bar160 + 3 * q200, q200, "bar 160 beat 4: C#4, stopped where bar 161 strikes its string"}},
        {"Second Guitar", {74, bar161, 4 * q200, "bar 161: D5, a whole note"}},
        {"Guitar Player", {69, bar219 + 2.25 * q91, 2 * q91, "bar 219: A4, a half note ringing into bar 220's eighth rest"}},
        {"Guitar Player", {74, bar220 + 0.5 * q91, quarter(94) / 2, "bar 220: D5, an eighth after the rest"}},
        {"Track 8", {33, bar219, 4 * q91, "bar 219: A1, a whole note"}},
        {"Track 8", {38, bar220, bar222 - bar220, "bar 220: D2, a whole note tied over bar 221"}},
        {"The clean guitar",
         {86, bar220 + 0.5 * q91, bar221 + q100 - (bar220 + 0.5 * q91), "bar 220: D6 tied on over the barline to beat 2 of bar 221"}},
        {"Guitar Player",
         {74, dottedHalfOf222, bar223 + 2 * q90 - dottedHalfOf222,
          "bar 222: D5, a dotted half 3 1/12 beats in, ringing over bar 223's half rest until its string plays again"}},
        {"Guitar Player", {74, bar223 + 2 * q90, q90 / 8, "bar 223 beat 3: D5, a 32nd"}},
    };
    const tesk::Score score(tesk::gp::readFile(corpusFile("gp5/canon.gp5")));
    QTemporaryDir folder;
    const QString path = exported(score, folder, QStringLiteral("canon"));
    const Json tracks = tesk::testing::readNotesWithMido(path);
    tesk::testing::expectHeard(tracks, written);
    const Json length = tesk::testing::runMidoScript("import sys, json, mido\nprint(json.dumps(mido.MidiFile(sys.argv[1]).length))", path);
    EXPECT_NEAR(length.get<double>(), end, 0.005) << "the file lasts as long as the written bars";
}

TEST(MidiExportAsWritten, ANoteReachedBySlidingOrBendingIsNotStruckAgain)
{
    // A note that a legato slide or its grace note slides or bends into is heard as one attack gliding to it: one
    // note-on for the pair, as long as both, the pitch bent to the second note by its onset.
    constexpr double q95 = quarter(95);
    constexpr double q120 = quarter(120);
    constexpr double grace32 = q120 / 8; // a 32nd grace note before the beat at 120 bpm
    struct Glide {
        const char* file;
        const char* track;
        Heard attack;   // the one note-on and how long it sounds
        int secondKey;  // the written key of the note reached, never struck while the attack sounds
        double arrival; // seconds after the attack at which the second note sounds
        double bent;    // semitones above the attack's key from then on
        bool clean = false; // exported with every track's Clean box ticked
    };
    const Glide glides[] = {
        {"gp5/full-song.gp5", "Emmpu(Acoustic)", {63, 46 * q95, q95 / 2, "bar 12 beat 3: D#4, a 32nd slid legato up to F4"},
         65, q95 / 8, 2},
        {"gp3/Effects.gp3", "Track 1", {43, q120 - grace32, q120 + grace32, "bar 1 beat 2: a G2 grace note slid down to F2"},
         41, grace32, -2},
        {"gp/bends-advanced.gp", "Overdriven Guitar",
         {59, 44 * q120 - grace32, 2 * q120 + grace32, "bar 12: a B3 grace note tied on to the half note B3"}, 59, grace32,
         0},
        {"gp/bends-advanced.gp", "Overdriven Guitar",
         {59, 48 * q120 - grace32, 2 * q120 + grace32, "bar 13: a B3 grace note tied on to a half note bent up a tone"},
         59, grace32, 2},
        {"gp/bends-advanced.gp", "Overdriven Guitar",
         {62, 52 * q120, 2 * q120, "bar 14: a D4 grace note on the beat tied on to a half note bent a quarter tone"}, 62,
         grace32, 0.5},
        {"gp/bends-advanced.gp", "Overdriven Guitar",
         {67, 56 * q120 - grace32, 4 * q120 + grace32, "bar 15: a G4 grace note tied on to a whole note bent up to A4"},
         67, grace32, 2},
    };
    std::vector<Glide> all(std::begin(glides), std::end(glides));
    // The same slide in the band versions that give every MIDI channel to a track: bars 12, 37, 77 and 85 of the
    // acoustic guitar, all at 95 bpm, a 32nd D#4 on beat 3 slid legato up to a dotted sixteenth F4.
    const std::pair<int, const char*> slides[] = {{12, "bar 12 beat 3: D#4, a 32nd slid legato up to F4"},
                                                  {37, "bar 37 beat 3: D#4, a 32nd slid legato up to F4"},
                                                  {77, "bar 77 beat 3: D#4, a 32nd slid legato up to F4"},
                                                  {85, "bar 85 beat 3: D#4, a 32nd slid legato up to F4"}};
    // A clean export, which sends no program or controller change after the start, glides them just the same.
    for (const bool clean : {false, true})
        for (const char* file : {"gpx/full-song.gpx", "gp5/full-song-2.gp5", "gp5/nightwish.gp5"})
            for (const auto& [bar, what] : slides)
                all.push_back(
                    {file, "Emmpu(Acoustic)", {63, ((bar - 1) * 4 + 2) * q95, q95 / 2, what}, 65, q95 / 8, 2, clean});
    // One bar of two quarter-note A3s at 120 bpm; before the second a grace note at its own fret 2 slides into it, a
    // sixteenth (a thirty-second in the version 6 file).
    for (const char* file : {"gp3/grace.gp3", "gp4/grace.gp4", "gp5/grace.gp5"})
        all.push_back({file, "Track 1", {57, q120 - q120 / 4, q120 + q120 / 4, "beat 2: an A3 grace note slid into A3"},
                       57, q120 / 4, 0});
    all.push_back({"gpx/grace.gpx", "Track 1", {57, q120 - grace32, q120 + grace32, "beat 2: an A3 grace note slid into A3"},
                   57, grace32, 0});
    QTemporaryDir folder;
    std::map<std::string, std::pair<Json, Json>> files; // notes and messages of each exported file
    for (const Glide& glide : all) {
        SCOPED_TRACE(glide.clean ? "clean export" : "export");
        const std::string key = std::string(glide.file) + (glide.clean ? " clean" : "");
        auto found = files.find(key);
        if (found == files.end()) {
            const tesk::Score score(tesk::gp::readFile(corpusFile(glide.file)));
            const QString path = exported(score, folder, QString::number(files.size()), -1,
                                          std::vector<bool>(glide.clean ? score.tracks.size() : 0, true));
            found = files.emplace(key, std::pair{tesk::testing::readNotesWithMido(path),
                                                 tesk::testing::readWithMido(path)}).first;
        }
        const Json* notes = trackNamed(found->second.first, glide.track);
        const Json* messages = trackNamed(found->second.second.at("tracks"), glide.track);
        ASSERT_NE(notes, nullptr) << glide.file << " " << glide.track;
        ASSERT_NE(messages, nullptr) << glide.file << " " << glide.track;
        const Json* attack = nullptr;
        for (const Json& heard : notes->at("notes"))
            if (heard.at("pitch") == glide.attack.pitch && std::abs(heard.at("onset").get<double>() - glide.attack.onset) < 0.005)
                attack = &heard;
        ASSERT_NE(attack, nullptr) << glide.file << ": " << glide.attack.what << " is struck";
        EXPECT_NEAR(attack->at("length").get<double>(), glide.attack.length, 0.005)
            << glide.file << ": " << glide.attack.what << " sounds on through the second note";
        const double end = glide.attack.onset + glide.attack.length;
        for (const Json& heard : notes->at("notes")) {
            const double onset = heard.at("onset");
            EXPECT_FALSE(onset > glide.attack.onset + 0.001 && onset < end - 0.001 &&
                         (heard.at("pitch") == glide.attack.pitch || heard.at("pitch") == glide.secondKey))
                << glide.file << ": " << glide.attack.what << ": key " << heard.at("pitch") << " struck again at " << onset;
        }
        // Seconds to ticks within the attack, at its own tempo.
        const double ticksPerSecond = attack->at("ticks").get<double>() / attack->at("length").get<double>();
        const std::int64_t arrival = attack->at("tick").get<std::int64_t>() + std::llround(glide.arrival * ticksPerSecond);
        for (std::int64_t tick = arrival; tick < attack->at("tick").get<std::int64_t>() + attack->at("ticks").get<std::int64_t>();
             tick += 40)
            EXPECT_NEAR(bentAt(*messages, attack->at("channel"), tick), glide.bent, 0.02)
                << glide.file << ": " << glide.attack.what << ", bent at tick " << tick;
    }
}

namespace {

// For each file: the program, controller and pitch-bend range messages that repeat the value their port and channel
// already hold, and the longest note in ticks. Repeats are judged in time order over all track chunks; a reset
// forgets the channel, a bank select the program, a new bend range the pitch bend. Data entry counts as the bend
// range while registered parameter 0 is selected; parameter numbers, other data entry and channel-mode messages mean
// something each time and are never counted.
constexpr const char* midoRepeatsAndLongest = R"(
import sys, json, mido
results = []
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    timed = []
    longest = 0
    for index, track in enumerate(midi.tracks):
        tick, port, sounding = 0, 0, {}
        for position, message in enumerate(track):
            tick += message.time
            if message.type == "midi_port":
                port = message.port
            elif message.type in ("program_change", "control_change", "pitchwheel"):
                timed.append((tick, index, position, port, message))
            elif message.type == "note_on" and message.velocity > 0:
                sounding.setdefault((message.channel, message.note), []).append(tick)
            elif message.type in ("note_on", "note_off") and sounding.get((message.channel, message.note)):
                longest = max(longest, tick - sounding[(message.channel, message.note)].pop(0))
    timed.sort(key=lambda entry: entry[:3])
    held, repeats, examples, parameter = {}, 0, [], {}
    for tick, index, position, port, message in timed:
        channel = (port, message.channel)
        if message.type == "program_change":
            key, value = "program", message.program
        elif message.type == "pitchwheel":
            key, value = "bend", message.pitch
        else:
            key, value = message.control, message.value
            if key == 121:
                held = {k: v for k, v in held.items() if k[0] != channel}
                parameter.pop(channel, None)
                continue
            if key in (101, 100):
                parameter[channel] = dict(parameter.get(channel, {}), **{str(key): value})
            if key == 6 and parameter.get(channel) == {"101": 0, "100": 0}:
                key = "range"
                if held.get((channel, key)) != value:
                    held.pop((channel, "bend"), None)
            else:
                if key in (6, 38):
                    if key == 6:
                        held.pop((channel, "range"), None)
                    held.pop((channel, "bend"), None)
                if key in (6, 38) or 96 <= key <= 101 or key >= 120:
                    continue
            if key in (0, 32) and held.get((channel, key)) != value:
                held.pop((channel, "program"), None)
        if held.get((channel, key)) == value:
            repeats += 1
            if len(examples) < 3:
                examples.append([tick, message.channel, str(key), value])
        held[(channel, key)] = value
    results.append({"repeats": repeats, "examples": examples, "longest": longest})
print(json.dumps(results))
)";

// The longest sounding a note is written to have, in ticks: a note (and its grace note) with the ties that continue
// it on its string and voice right after it, and the notes a hammer-on or legato slide joins to it. None for a score with let ring,
// whose notes ring until the string is played again.
std::optional<std::int64_t> longestWrittenChain(const tesk::Score& score)
{
    std::int64_t longest = 0;
    for (const tesk::Track& track : score.tracks) {
        std::map<std::pair<int, int>, std::pair<std::int64_t, std::int64_t>> chains; // (voice, string) -> end, length
        std::map<std::pair<int, int>, bool> joinsNext;
        for (const tesk::Measure& bar : track.measures) {
            std::vector<const tesk::Beat*> beats;
            for (const tesk::Beat& beat : bar.beats)
                beats.push_back(&beat);
            std::stable_sort(beats.begin(), beats.end(), [](auto* a, auto* b) { return a->start < b->start; });
            for (const tesk::Beat* beat : beats) {
                if (beat->status == 2)
                    std::erase_if(chains, [&](const auto& entry) { return entry.first.first == beat->voice; });
                if (beat->status != 1)
                    continue;
                for (const tesk::Note& note : beat->notes) {
                    if (note.letRing)
                        return std::nullopt;
                    const std::pair<int, int> key{beat->voice, note.string};
                    const auto found = chains.find(key);
                    const bool continues = found != chains.end() && found->second.first == beat->start &&
                                           (note.type == 2 || joinsNext[key]);
                    // A grace note hammered on at the same pitch sounds as one note with it.
                    const std::int64_t grace =
                        note.grace && !note.grace->isOnBeat ? 3840 / std::max(1, note.grace->duration) : 0;
                    const std::int64_t length = beat->ticks + (continues ? found->second.second : grace);
                    chains[key] = {beat->start + beat->ticks, length};
                    joinsNext[key] = note.hammer || std::count(note.slides.begin(), note.slides.end(), 2) != 0;
                    longest = std::max(longest, length);
                }
            }
        }
    }
    return longest;
}

}

TEST(MidiExportAsWritten, EveryCorpusExportSendsControllersOnChangeAndNoNoteLongerThanWritten)
{
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    struct Exported {
        std::string name;
        std::optional<std::int64_t> longestWritten;
        bool swung = false;
    };
    std::vector<Exported> files;
    QStringList paths;
    QDirIterator found(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        std::unique_ptr<tesk::Score> score;
        try {
            score = std::make_unique<tesk::Score>(tesk::gp::readFile(path));
            paths << exported(*score, folder, QString::number(files.size()));
        } catch (const std::exception&) {
            continue; // refused on opening or export, which the corpus export test covers
        }
        Exported file{QDir(root).relativeFilePath(path).toStdString(), longestWrittenChain(*score)};
        for (const tesk::Track& track : score->tracks)
            for (const tesk::Measure& bar : track.measures)
                file.swung = file.swung || bar.tripletFeel != 0;
        files.push_back(file);
    }
    ASSERT_GT(files.size(), 100u);

    const tesk::testing::ChildRun python = tesk::testing::runChildProgram(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(midoRepeatsAndLongest)} + paths,
        600000);
    ASSERT_TRUE(python.inTime) << "mido took too long";
    ASSERT_TRUE(python.succeeded()) << python.error.toStdString();
    const Json results = Json::parse(python.out.toStdString());
    ASSERT_EQ(results.size(), files.size());
    int checkedLengths = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Json& result = results[i];
        EXPECT_EQ(result.at("repeats"), 0) << files[i].name << ": values sent again unchanged, e.g. "
                                           << result.at("examples").dump();
        if (!files[i].longestWritten)
            continue;
        ++checkedLengths;
        // A swung eighth sounds for 4/3 of its written length; a hammer-on overlaps its target by a tick.
        const std::int64_t written = *files[i].longestWritten;
        const std::int64_t bound = (files[i].swung ? written * 4 / 3 : written) + 2;
        EXPECT_LE(result.at("longest").get<std::int64_t>(), bound) << files[i].name;
    }
    EXPECT_GT(checkedLengths, 100);
}

TEST(MidiExportAsWritten, AGraceNoteBeforeTheFirstBeatLeavesTheFirstBarAtTickZero)
{
    // One bar of two quarter-note A3s (string 3, fret 2), each with a grace note before it: a B flat, then an A.
    const char* const files[] = {"gp3/grace.gp3", "gp4/grace.gp4", "gp5/grace.gp5", "gpx/grace.gpx"};
    QTemporaryDir folder;
    for (const auto& file : files) {
        const tesk::Score score(tesk::gp::readFile(corpusFile(file)));
        const QString path = exported(score, folder, QString::fromUtf8(file).replace('/', '_'));
        const Json mido = tesk::testing::readWithMido(path);
        const Json& conductor = mido.at("tracks").at(0);
        const auto signatures = tesk::testing::midoMessages(conductor, "time_signature");
        const auto tempos = tesk::testing::midoMessages(conductor, "set_tempo");
        ASSERT_FALSE(signatures.empty()) << file;
        ASSERT_FALSE(tempos.empty()) << file;
        EXPECT_EQ(signatures.front().at("tick"), 0) << file;
        EXPECT_EQ(tempos.front().at("tick"), 0) << file;
        const Json notes = tesk::testing::readNotesWithMido(path).at(1).at("notes");
        ASSERT_FALSE(notes.empty()) << file;
        EXPECT_EQ(notes.front().at("tick"), 0) << file << ": the first grace note sounds on beat 1";
        // The second grace note, an A at the A3's own fret, slides into it: its attack, just before beat 2, is the
        // A3's, sounding on to the bar's third beat.
        bool onBeat2 = false;
        for (const Json& note : notes)
            onBeat2 = onBeat2 || (note.at("pitch") == 57 && note.at("tick") >= 720 && note.at("tick") < 960 &&
                                  note.at("tick").get<int>() + note.at("ticks").get<int>() == 1920);
        EXPECT_TRUE(onBeat2) << file << ": the second A3 sounds through beat 2, its grace note's attack just before it";
    }
}

TEST(MidiExportAsWritten, BothTempoChangesInsideBar94OfFullSongPlayWhereTheFilePutsThem)
{
    // Every bar of full-song.gpx before bar 94 is in 4/4 and nothing repeats: bar 94 starts 93 x 3840 = 357120
    // ticks into the song (960 + 357120 = 358080 on the score's own clock) and holds one whole note. The file
    // changes the tempo to 70 at 3/4 of that bar (+2880) and to 60 at 7/8 (+3360); nothing else in the bar.
    struct Tempo {
        std::int64_t tick;
        int bpm;
        bool operator==(const Tempo&) const = default;
    };
    const std::int64_t scoreBar = 358080;
    const std::int64_t fileBar = 357120;
    const std::vector<Tempo> inScore = {{scoreBar + 2880, 70}, {scoreBar + 3360, 60}};
    const std::vector<Tempo> inFile = {{fileBar + 2880, 70}, {fileBar + 3360, 60}};

    const tesk::Score score(tesk::gp::readFile(corpusFile("gpx/full-song.gpx")));
    const tesk::mixing::Automation automation = tesk::buildMixAutomation(score);
    std::vector<Tempo> played;
    for (auto it = automation.tempo.changes.lower_bound(scoreBar);
         it != automation.tempo.changes.end() && it->first < scoreBar + 3840; ++it)
        played.push_back({it->first, int(it->second.value)});
    EXPECT_TRUE(played == inScore) << "the playback's tempo lane";

    QTemporaryDir folder;
    const Json mido = tesk::testing::readWithMido(exported(score, folder, QStringLiteral("full-song")));
    ASSERT_EQ(mido.at("ticks_per_beat"), 960);
    std::vector<Tempo> written;
    for (const Json& tempo : tesk::testing::midoMessages(mido.at("tracks").at(0), "set_tempo")) {
        const std::int64_t tick = tempo.at("tick").get<std::int64_t>();
        if (tick >= fileBar && tick < fileBar + 3840)
            written.push_back({tick, int(std::lround(60000000.0 / tempo.at("tempo").get<double>()))});
    }
    EXPECT_TRUE(written == inFile) << "the exported file, as python3-mido reads it";
}

TEST(MidiExportAsWritten, AnOverfullBarPlaysEveryNoteItHolds)
{
    // One 4/4 bar at 120 bpm holding far more than four beats: for each note value from the whole to the 64th,
    // F2 F#2 G2 G#2 on the sixth string, then a rest of the same value. All 28 notes sound, in turn.
    std::vector<Heard> written;
    double onset = 0;
    for (int value = 1; value <= 64; value *= 2) {
        const double length = 4.0 / value * quarter(120);
        for (int pitch = 41; pitch <= 44; ++pitch) {
            written.push_back({pitch, onset, length, "a note of the overfull bar"});
            onset += length;
        }
        onset += length;
    }
    QTemporaryDir folder;
    for (const char* file : {"gp3/notes.gp3", "gp4/notes.gp4", "gp5/notes.gp5"}) {
        const tesk::Score score(tesk::gp::readFile(corpusFile(file)));
        const Json tracks = tesk::testing::readNotesWithMido(exported(score, folder, QString::fromUtf8(file).replace('/', '_')));
        const Json& notes = tracks.at(1).at("notes");
        ASSERT_EQ(notes.size(), written.size()) << file;
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(notes[i].at("pitch"), written[i].pitch) << file << " note " << i + 1;
            EXPECT_NEAR(notes[i].at("onset").get<double>(), written[i].onset, 0.002) << file << " note " << i + 1;
            EXPECT_NEAR(notes[i].at("length").get<double>(), written[i].length, 0.002) << file << " note " << i + 1;
        }
    }
}

TEST(MidiExportAsWritten, CanonsPinchHarmonicHeldThroughATieWithItsHarmonicIsOneAttackWithRivare)
{
    // gp5/canon.gp5, "Guitar Player", bar 203: a half-note pinch harmonic on string 2 at fret 14 (C#5, sounding
    // C#6), tied to a half note at the same fret; here the tie is given the same pinch harmonic, as Effects ▸
    // Harmonic does. The score has no repeats and plays every bar as written from tick 0, so the bar starts at its
    // written tick 780,480 less the first bar's 960.
    ASSERT_TRUE(QDir(corpusFolder()).exists()) << "corpus folder not found; set TESK_CORPUS";
    Json document = tesk::gp::readFile(corpusFile("gp5/canon.gp5"));
    Json& beats = document["song"]["tracks"][0]["measures"][202]["voices"][0]["beats"];
    ASSERT_EQ(beats.size(), 2u);
    Json& struck = beats[0]["notes"][0];
    Json& tie = beats[1]["notes"][0];
    ASSERT_EQ(struck["string"], 2);
    ASSERT_EQ(tie["string"], 2);
    ASSERT_EQ(tie["type"]["value"], 2);
    ASSERT_TRUE(struck["effect"]["harmonic"].is_object());
    tie["effect"]["harmonic"] = struck["effect"]["harmonic"];
    const tesk::Score score(std::move(document));
    ASSERT_EQ(score.tracks.at(0).name, "Guitar Player");
    constexpr std::int64_t bar203 = 780480 - 960;

    QTemporaryDir folder;
    for (const bool rivare : {false, true}) {
        tesk::midiExport::ExportChoices choices;
        choices.trackOptions.resize(score.tracks.size());
        choices.trackOptions[0].rivare = rivare;
        choices.includedTracks.assign(score.tracks.size(), false);
        choices.includedTracks[0] = true;
        const QString path = folder.filePath(rivare ? QStringLiteral("rivare.mid") : QStringLiteral("plain.mid"));
        tesk::midiExport::exportMidiFile(score, choices, path);
        const Json mido = tesk::testing::readWithMido(path);
        const Json* track = trackNamed(mido.at("tracks"), "Guitar Player");
        ASSERT_NE(track, nullptr);
        std::vector<std::pair<int, int>> attacks; // key, velocity
        for (const Json& message : tesk::testing::midoMessages(*track, "note_on")) {
            const std::int64_t tick = message.at("tick");
            if (tick >= bar203 && tick < bar203 + 3840 && message.at("velocity").get<int>() > 0)
                attacks.emplace_back(message.at("note"), message.at("velocity"));
        }
        // C#6 either way: as it sounds, or voiced from its written C#5 an octave up, at the harmonic's velocity.
        EXPECT_EQ(attacks, (std::vector<std::pair<int, int>>{{85, rivare ? 127 : 95}})) << (rivare ? "Rivare" : "plain");
        const Json notes = tesk::testing::readNotesWithMido(path);
        const Json* heard = trackNamed(notes, "Guitar Player");
        ASSERT_NE(heard, nullptr);
        bool whole = false;
        for (const Json& note : heard->at("notes"))
            whole = whole || (note.at("tick") == bar203 && note.at("pitch") == 85 && note.at("ticks") == 3840);
        EXPECT_TRUE(whole) << (rivare ? "Rivare" : "plain") << ": the harmonic sounds the whole bar";
    }
}
