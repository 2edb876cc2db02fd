// A GP5 save carries the letters a version 6-8 file writes notes with in the one way the format can: the note's
// swapped-accidentals flag, set where the key would spell the pitch on the other letter.
#include "formats/gp/saved_spelling.h"

#include "formats/gp/gp5_encoder.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/save_test_scores.h"
#include "tests/formats/gp/gp5_structure_walker.h"
#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesk::gp {
namespace {

using testing::writtenSpellingScore;

Json& firstNote(Json& document)
{
    return document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0];
}

// Read by the separate walk of the version 5 layout, not by our codec.
TEST(SavedSpelling, TheFileSwapsExactlyTheNotesWrittenAgainstTheKeyThatTheFlagCanCarry)
{
    const structure::Gp5Forms forms = structure::Gp5Walker(encode(writtenSpellingScore())).walk();
    // In file order. D major: Db (the key says C#) swapped; C#, F and F double sharp not. F major: A# (the key
    // says Bb) swapped; Bb and Fb not.
    EXPECT_EQ(forms.noteSecondFlags, (std::vector<int>{0x02, 0, 0, 0, 0x02, 0, 0}));
}

class SavedSpellingSave : public testing::ScratchFolder {};

TEST_F(SavedSpellingSave, TheVerifiedSaveHoldsTheScoreAndAnotherLetterIsAnotherScore)
{
    Json document = writtenSpellingScore();
    const SaveReport first = saveFile(document, path("first.gp5"), QString(), nullptr);
    EXPECT_EQ(first["verified"], true);
    EXPECT_EQ(first["method"], "native-gp5-writer");
    const QByteArray bytes = contents("first.gp5");

    // The file just written holds the score as far as the format can: saving the score again from it keeps its
    // bytes.
    const SaveReport again = saveFile(document, path("again.gp5"), path("first.gp5"), nullptr);
    EXPECT_EQ(again["method"], "original-bytes");
    EXPECT_EQ(contents("again.gp5"), bytes);

    // Db written as C# in D major needs no flag: the file no longer holds that score, and a new one is written.
    firstNote(document)["writtenPitch"] = {{"step", 28}, {"alteration", 1}};
    const SaveReport changed = saveFile(document, path("changed.gp5"), path("first.gp5"), nullptr);
    EXPECT_EQ(changed["method"], "native-gp5-writer");
    EXPECT_EQ(structure::Gp5Walker(contents("changed.gp5")).walk().noteSecondFlags,
              (std::vector<int>{0, 0, 0, 0, 0x02, 0, 0}));
}

TEST(SavedSpelling, NotesWithoutAWrittenLetterOrOffItKeepTheirOwnFlag)
{
    Json document = writtenSpellingScore();
    const Json& track = document["song"]["tracks"][0];
    const Json& header = document["song"]["measureHeaders"][0];
    Json& note = firstNote(document);
    ASSERT_TRUE(savedSwapAccidentals(note, track, &header)) << "Db in D major";

    note["value"] = 3;  // the fret moved: D4 no longer sounds the written Db
    EXPECT_FALSE(savedSwapAccidentals(note, track, &header));
    note["swapAccidentals"] = true;
    EXPECT_TRUE(savedSwapAccidentals(note, track, &header));

    note.erase("writtenPitch");
    EXPECT_TRUE(savedSwapAccidentals(note, track, nullptr)) << "no letter: the key is not needed";
    note["writtenPitch"] = {{"step", 29}, {"alteration", -1}};
    EXPECT_THROW(savedSwapAccidentals(note, track, nullptr), std::out_of_range);
}

}
}
