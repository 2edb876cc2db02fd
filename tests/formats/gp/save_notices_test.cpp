// What a save tells the user about the score it cannot keep in a .gp5 file: each track written against its sound
// otherwise than a guitar is, and how it will read when the file is opened again.
#include "formats/gp/save_notices.h"

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_test_scores.h"
#include "tests/common/corpus_folder.h"
#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;
using testing::standardTuning;

// One track of a made-up score. The members stand in the order the brace lists use, so {"Drums",
// 0, true} sets all three and {"Guitar", 12} leaves percussion false.
struct TrackCase {
    const char* name;
    Json writtenTranspose;  // absent when null: a guitar's octave
    bool percussion = false;
};

// Builds a whole score holding the given tracks in order. The strings are in standard tuning for
// each of them, so the cases differ in name, written transposition and percussion alone.
Json scoreOf(const std::vector<TrackCase>& tracks)
{
    SaveScoreBuilder builder;
    // The builder starts from a blank score and numbers a new track by the count before it.
    // Emptying the list first makes the first case track number 1, as the expected sentences count
    // it.
    builder.song()["tracks"] = Json::array();
    for (const TrackCase& track : tracks) {
        builder.track(track.name, standardTuning);
        // This reference points into the track array and holds until the next call of track(),
        // which may move the elements. It is therefore taken anew on each pass.
        Json& added = builder.song()["tracks"].back();
        // A null stands for a missing member, so it must not be stored: the case is about a track
        // without the key, not one with a null in it.
        if (!track.writtenTranspose.is_null())
            added["writtenTranspose"] = track.writtenTranspose;
        added["isPercussionTrack"] = track.percussion;
    }
    return builder.build();
}

// The sentences follow from the semitones: 14 is 12 + 2, an octave and a whole tone above; 31 is
// 24 + 7, two octaves and a perfect fifth; -9 is a major sixth below. "In the concert key" appears
// once a track is off by something other than whole octaves, so 0, -12 and -24 go without it.
// Tracks with an equal value share one clause, placed where the first of them stands.
TEST(SaveNotices, NameEachTrackWrittenOtherwiseThanAGuitarAndHowItWillRead)
{
    const struct {
        const char* name;
        std::vector<TrackCase> tracks;
        // The full list expected, in order. An empty list means that the score loses nothing: a
        // transposition of 12, none at all, or a percussion track, even one with 0.
        std::vector<std::string> notices;
    } cases[] = {
        {"a guitar, a bass and drums need nothing", {{"Guitar", 12}, {"Bass", Json()}, {"Drums", 0, true}}, {}},
        {"a piano at its sound",
         {{"Guitar", Json()}, {"Piano", 0}},
         {"Track 2 (\"Piano\") is written at its sound. A .gp5 file has no place for that: reopened, it will be "
          "written an octave above its sound, as a guitar is. Its pitches and tablature are kept."}},
        {"an instrument in D flat",
         {{"Db", -1}},
         {"Track 1 (\"Db\") is written a semitone below its sound. A .gp5 file has no place for "
          "that: reopened, it will be written an octave above its sound in the concert key, as a guitar is. Its "
          "pitches and tablature are kept."}},
        {"tracks written alike are named together, in the order of the first",
         {{"Voice", 0}, {"Tenor sax", 14}, {"Strings", 0}, {"Piano", 0}, {"", 0}},
         {"Tracks 1 (\"Voice\"), 3 (\"Strings\"), 4 (\"Piano\") and 5 are written at their sound; track 2 "
          "(\"Tenor sax\") an octave and a whole tone above its sound. A .gp5 file has no place for "
          "that: reopened, they will be written an octave above their sound in the concert key, as a guitar is. "
          "Their pitches and tablature are kept."}},
        {"octaves keep the concert key",
         {{"Timpani", -12}, {"Piccolo", -24}, {"Organ", -24}},
         {"Track 1 (\"Timpani\") is written an octave below its sound; tracks 2 (\"Piccolo\") and 3 (\"Organ\") two "
          "octaves below their sound. A .gp5 file has no place for that: reopened, they will be written an octave "
          "above their sound, as a guitar is. Their pitches and tablature are kept."}},
        {"intervals above and below",
         {{"Horn", 7}, {"Low", 31}, {"Alto", -9}},
         {"Track 1 (\"Horn\") is written a perfect fifth above its sound; track 2 (\"Low\") two "
          "octaves and a perfect fifth above its sound; track 3 (\"Alto\") a major sixth below its "
          "sound. A .gp5 file has no place for that: reopened, they will be written an octave above "
          "their sound in the concert key, as a guitar is. Their pitches and tablature are kept."}},
    };
    // Comparing whole lists checks the number of notices as well as their wording. All tracks of a
    // score are gathered into one notice, so a case expects either none or one.
    for (const auto& c : cases)
        EXPECT_EQ(saveNotices(scoreOf(c.tracks)), c.notices) << c.name;
}

class SavedNotices : public testing::ScratchFolder {};

// Saved as .gp5, the twelve-instrument score says what becomes of its tracks; reopened, each reads as the notice
// said: written as a guitar, an octave above its sound. A score that needs no notice saves with none.
TEST_F(SavedNotices, TheSaveReportCarriesThemAndTheReopenedFileReadsAsTheySay)
{
    const Json opened = readFile(corpusFolder() + QStringLiteral("/gp/transposition-tonality-c.gp"));
    // The score is read from a file of another format, so the transpositions come from the reader
    // and not from hand-set values. That joins reader, notice and writer in one run.
    const SaveReport report = saveFile(opened, path("tonality.gp5"), {}, nullptr);
    // These two checks stop the test, because the lines below take the first notice and need one
    // to be there.
    ASSERT_TRUE(report.contains("notices"));
    ASSERT_EQ(report.at("notices").size(), 1u);
    EXPECT_EQ(report.at("notices").front(),
              "Track 1 (\"C\") is written at its sound; track 2 (\"Db\") a semitone below its sound; track 3 (\"D\") a "
              "whole tone below its sound; track 4 (\"Eb\") a minor third below its sound; track 5 (\"E\") a major "
              "third below its sound; track 6 (\"F\") a perfect fourth below its sound; track 7 (\"Gb\") a tritone "
              "below its sound; track 8 (\"G\") a perfect fifth below its sound; track 9 (\"Ab\") a minor sixth below "
              "its sound; track 10 (\"A\") a major sixth below its sound; track 11 (\"Bb\") a minor seventh below its "
              "sound; track 12 (\"B\") a major seventh below its sound. A .gp5 file has no place for that: reopened, "
              "they will be written an octave above their sound in the concert key, as a guitar is. Their pitches and "
              "tablature are kept.");
    const Json reopened = readFile(path("tonality.gp5"));
    // A missing member is how the model says "a guitar's octave", which is what the notice
    // foretold for each track.
    for (const Json& track : reopened.at("song").at("tracks"))
        EXPECT_FALSE(track.contains("writtenTranspose")) << track.at("name");
    // What was lost is gone after one round, so saving the reopened score again has nothing
    // further to report.
    EXPECT_TRUE(saveNotices(reopened).empty());

    const Json plain = readFile(corpusFolder() + QStringLiteral("/gp5/canon.gp5"));
    const SaveReport plainReport = saveFile(plain, path("canon.gp5"), {}, nullptr);
    // With nothing to tell, the report lacks the key altogether; an empty array would fail here.
    EXPECT_FALSE(plainReport.contains("notices"));
}

}
}
