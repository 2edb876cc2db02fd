// A score written by the MIDI export and imported again with its own tunings plays the same notes at the same
// places: the writer and the import agree on time, pitch and track order.
#include "formats/midi/import_builder.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/midi_export.h"
#include "formats/midi/midi_file_reader.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <tuple>

using tesk::Json;

namespace {

using Onset = std::tuple<std::int64_t, int>; // beat start, pitch

// The notes each track starts (ties left out), by beat start and sounding pitch.
std::vector<std::vector<Onset>> onsetsOf(const Json& document)
{
    // Reduces a score document to what can be heard, so two scores compare equal even when the
    // same pitch lies on another string or a long note is split into ties differently.
    std::vector<std::vector<Onset>> tracks;
    for (const Json& track : document.at("song").at("tracks")) {
        std::vector<int> tuning;
        // Keeps the strings in document order, so string number n is found at index n - 1.
        for (const Json& string : track.at("strings"))
            tuning.push_back(string.at("value").get<int>());
        std::vector<Onset> onsets;
        // Pitch is the open string plus the fret: on the fixture's second track, string 3 at fret
        // 2 gives 33 + 2 = 35. A string number outside the tuning throws instead of reading a
        // wrong pitch.
        for (const Json& measure : track.at("measures"))
            for (const Json& voice : measure.at("voices"))
                for (const Json& beat : voice.at("beats"))
                    for (const Json& note : beat.at("notes"))
                        if (note.at("type").at("value") == 1)
                            onsets.emplace_back(beat.at("start").get<std::int64_t>(),
                                                tuning.at(note.at("string").get<std::size_t>() - 1) + note.at("value").get<int>());
        // Voices are walked one after another and chord notes in stored order, neither of which
        // has to match between the two documents, so order is removed before comparing.
        std::sort(onsets.begin(), onsets.end());
        tracks.push_back(std::move(onsets));
    }
    return tracks;
}

tesk::testing::TestScore straightFixture()
{
    using tesk::testing::TestScore;
    TestScore score(2, 3);
    // The default strings are replaced by four; each number is the list's size plus one, so 43
    // becomes string 1 and 28 string 4.
    score.song()["tracks"][1]["strings"] = Json::array();
    for (int pitch : {43, 38, 33, 28})
        score.song()["tracks"][1]["strings"].push_back(
            {{"$type", "RivareString"}, {"number", score.song()["tracks"][1]["strings"].size() + 1}, {"value", pitch}});
    score.channel(1)["channel"] = 1;
    score.channel(1)["effectChannel"] = 1;
    score.channel(1)["instrument"] = 33;
    // Strings 1 to 4 at frets 0, 2, 4 and 6.
    for (int i = 0; i < 4; ++i)
        score.beat(0, 0, 0, 4)["notes"][0] = TestScore::note(1 + i, i * 2);
    // Runs from string 6 up to 1 and then 6 and 5 again, with frets 0, 3, 6, 9 repeating, so the
    // first track needs six strings.
    for (int i = 0; i < 8; ++i)
        score.beat(0, 1, 0, 8)["notes"][0] = TestScore::note(6 - (i % 6), (i * 3) % 12);
    Json& chord = score.beat(0, 2, 0, 2);
    chord["notes"] = Json::array({TestScore::note(2, 1), TestScore::note(3, 0), TestScore::note(5, 3)});
    score.beat(0, 2, 0, 2, 2);
    score.beat(1, 0, 0, 1)["notes"][0] = TestScore::note(4, 0);
    score.beats(1, 1, 0, 4, 4);
    score.beat(1, 2, 0, 2)["notes"][0] = TestScore::note(3, 2);
    score.beat(1, 2, 0, 2)["notes"][0] = TestScore::note(4, 5);
    return score;
}

}

TEST(MidiImportRoundTrip, ExportedScoreImportsWithTheSameNotesAtTheSamePlaces)
{
    const tesk::Score score = straightFixture().build();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("straight.mid"));
    tesk::midiExport::ExportChoices choices;
    // Both lists hold one entry per score track, and both tracks are included so that the imported
    // rows line up with the score.
    choices.trackOptions.assign(2, tesk::midiExport::TrackOptions{});
    choices.includedTracks.assign(2, true);
    tesk::midiExport::exportMidiFile(score, choices, path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const tesk::midiImport::MidiFile read = tesk::midiImport::readMidiFile(file.readAll());
    Json blank = tesk::editing::blankScore();
    std::vector<tesk::midiImport::TrackImport> rows = tesk::midiImport::defaultTrackImports(read, blank);
    // The conductor chunk comes first and holds no notes; then one row per score track, in score order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].import);
    // Row t + 1 belongs to score track t because the conductor's row comes first. The score's own
    // tuning replaces the default one, so the notes are placed on the strings they were written
    // for.
    for (std::size_t t = 0; t < 2; ++t) {
        rows[t + 1].tuning = score.tracks[t].tuning;
        rows[t + 1].track = nullptr;
    }
    const Json imported = tesk::midiImport::buildScore(read, rows, 240, 240, blank);

    const auto expected = onsetsOf(score.document);
    const auto got = onsetsOf(imported);
    // Two tracks, not three, shows that the row left out of the import made no track, and it keeps
    // the indexing below in range.
    ASSERT_EQ(got.size(), 2u);
    for (std::size_t t = 0; t < 2; ++t) {
        // Without this, two empty lists would count as a match.
        EXPECT_FALSE(expected[t].empty());
        EXPECT_EQ(got[t], expected[t]) << "track " << t;
    }
    // The onsets carry no channel data, so the instrument set in the fixture is checked on its
    // own.
    EXPECT_EQ(imported.at("song").at("tracks").at(1).at("channel").at("instrument"), 33);
}
