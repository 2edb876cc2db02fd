/*
 * Checks when two songs count as the same for a GP5 file: differences that the format cannot hold,
 * or stores in another form, must vanish, and others must remain. Scores are built as JSON,
 * edited, and given to three functions that have to agree: normalizedSong takes a whole document
 * and returns its song in normal form, normalizeSong changes a song in place, and
 * sameNormalizedSong compares two songs as they are. Several tests also encode a score and decode
 * it again, so that the expected forms are tied to what a file really gives back.
 */
#include "formats/gp/save_normalized_song.h"

#include "formats/gp/gp5_encoder.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_test_scores.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

// Slides are sorted by this value, so -1 comes before 2.
Json slide(int value) { return {{"$enum", "SlideType"}, {"value", value}}; }

// Two bars on track 0. The first voice of bar 0 has a chord on strings 1, 3 and 5 at frets 0, 2
// and 3; the second voice of bar 1 has one note on string 2 at fret 1. Indexes count from 0 while
// strings count from 1. No beat is added to the second voice of bar 0 or the first voice of bar 1,
// and the comparison cases rely on that.
Json chordScore()
{
    SaveScoreBuilder builder;
    builder.bars(2).beat(0, 0, 0, {{1, 0}, {3, 2}, {5, 3}}).beat(0, 1, 1, {{2, 1}});
    // Note 1 is the one on string 3. Its slides are already in sorted order, so a test can reverse
    // them and expect the normal form to restore them.
    builder.noteAt(0, 0, 0, 0, 1)["effect"]["slides"] = Json::array({slide(-1), slide(2)});
    Json change = editing::defaults().at("MixTableChange");
    change["wah"] = editing::defaults().at("WahEffect");
    builder.beatAt(0, 1, 1, 0)["effect"]["mixTableChange"] = change;
    return builder.build();
}

TEST(NormalizedSong, DropsTheVersionAndSortsNotesAndSlides)
{
    Json document = chordScore();
    Json& notes = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    // The strings now run 5, 3, 1, and the copy appended below makes them 5, 3, 1, 5. Sorting has
    // to give 1, 3, 5, 5.
    std::swap(notes[0], notes[2]);
    notes[1]["effect"]["slides"] = Json::array({slide(2), slide(-1)});
    // Equal keys keep their order.
    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"].push_back(notes[0]);
    // The velocity tells the two notes on string 5 apart: the first keeps 95 and the copy gets 11,
    // so a sort that is not stable would show up as 11 before 95.
    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"].back()["velocity"] = 11;

    const Json song = normalizedSong(document);
    EXPECT_FALSE(song.contains("versionTuple"));
    const Json& sorted = song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0]["string"], 1);
    EXPECT_EQ(sorted[1]["string"], 3);
    EXPECT_EQ(sorted[2]["string"], 5);
    EXPECT_EQ(sorted[2]["velocity"], 95);
    EXPECT_EQ(sorted[3]["velocity"], 11);
    EXPECT_EQ(sorted[1]["effect"]["slides"], Json::array({slide(-1), slide(2)}));
    EXPECT_TRUE(document["song"].contains("versionTuple")) << "the document itself is not changed";
}

// One edit to a copy of the chord score, and whether the edited song must still count as the same
// as the unedited one.
struct ComparisonCase {
    const char* name;
    std::function<void(Json& song)> edit;
    bool same;
};

TEST(NormalizedSong, ComparisonAgreesWithEqualityOfNormalisedCopies)
{
    // The return type has to be written out as a reference; a deduced one would return a copy, and
    // the edits would be lost.
    const auto beat = [](Json& song) -> Json& { return song["tracks"][0]["measures"][0]["voices"][0]["beats"][0]; };
    const ComparisonCase cases[] = {
        {"unchanged", [](Json&) {}, true},
        {"version differs", [](Json& song) { song["versionTuple"] = Json::array({4, 0, 6}); }, true},
        {"version missing", [](Json& song) { song.erase("versionTuple"); }, true},
        {"notes reordered", [&](Json& song) { std::swap(beat(song)["notes"][0], beat(song)["notes"][2]); }, true},
        {"slides reordered",
         [&](Json& song) { beat(song)["notes"][1]["effect"]["slides"] = Json::array({slide(2), slide(-1)}); }, true},
        {"integer written as double", [&](Json& song) { beat(song)["notes"][0]["value"] = 0.0; }, true},
        {"fret changed", [&](Json& song) { beat(song)["notes"][0]["value"] = 4; }, false},
        {"note removed", [&](Json& song) { beat(song)["notes"].erase(1); }, false},
        {"slide removed", [&](Json& song) { beat(song)["notes"][1]["effect"]["slides"].erase(0); }, false},
        {"title changed", [](Json& song) { song["title"] = "Other"; }, false},
        {"member added to a beat", [&](Json& song) { beat(song)["extra"] = 1; }, false},
        {"member added to the song", [](Json& song) { song["extra"] = 1; }, false},
        {"notes null instead of empty",
         [](Json& song) { song["tracks"][0]["measures"][1]["voices"][0]["beats"][0]["notes"] = nullptr; }, false},
        {"tempo of a bar header", [](Json& song) { song["measureHeaders"][1]["repeatClose"] = 2; }, false},
        {"clef left out on a guitar track is stored as none",
         [](Json& song) { song["tracks"][0]["clefTranspose"] = nullptr; }, true},
        {"clef left out on a guitar track is not an octave",
         [](Json& song) {
             song["tracks"][0]["clefTransposeSecondary"] = nullptr;
             // The 12 is what makes the difference: a guitar track without a clef value is stored
             // with 0.
             song["tracks"][0]["clefTranspose"] = 12;
         },
         false},
        {"a piano's written transposition, which GP5 cannot hold",
         [](Json& song) { song["tracks"][0]["writtenTranspose"] = 0; }, true},
        {"a clarinet's written transposition beside a changed name",
         [](Json& song) {
             // The case above shows that this member does not count, so the new name alone has to
             // be noticed, even with an ignored difference beside it.
             song["tracks"][0]["writtenTranspose"] = 2;
             song["tracks"][0]["name"] = "Clarinet";
         },
         false},
        {"wah left out equals no wah", [](Json& song) { song["measureHeaders"][0]["marker"] = nullptr; }, true},
        {"wah value changed",
         [](Json& song) {
             // The default wah has the value -1, so 20 is a setting that has to be kept.
             song["tracks"][0]["measures"][1]["voices"][1]["beats"][0]["effect"]["mixTableChange"]["wah"] =
                 Json{{"$type", "WahEffect"}, {"display", false}, {"value", 20}};
         },
         false},
        {"voice of one blank empty beat is the empty voice",
         [](Json& song) {
             Json blank = editing::defaults().at("Beat");
             // A start time does not turn a blank beat into content: the voice still equals one
             // without beats.
             blank["start"] = 960;
             song["tracks"][0]["measures"][0]["voices"][1]["beats"] = Json::array({blank});
         },
         true},
        {"voice of one empty beat of another length is not empty",
         [](Json& song) {
             Json empty = editing::defaults().at("Beat");
             // Only the length differs from the default beat, and that is enough to make the voice
             // count as written.
             empty["duration"]["value"] = 8;
             song["tracks"][0]["measures"][0]["voices"][1]["beats"] = Json::array({empty});
         },
         false},
        {"voice of two blank empty beats is not empty",
         [](Json& song) {
             const Json blank = editing::defaults().at("Beat");
             // The rule for empty voices covers a single blank beat; a second one gives the voice
             // content, although both are blank.
             song["tracks"][0]["measures"][0]["voices"][1]["beats"] = Json::array({blank, blank});
         },
         false},
        {"beat of the second voice",
         [](Json& song) { song["tracks"][0]["measures"][1]["voices"][1]["beats"][0]["notes"][0]["value"] = 9; }, false},
    };
    const Json original = chordScore();
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json edited = original;
        // The chord score adds no beat to this voice, so the case needs one whose notes it can set
        // to null. It goes in before the reference is copied, so both sides have it and the null
        // is the only difference.
        if (std::string(c.name) == "notes null instead of empty")
            edited["song"]["tracks"][0]["measures"][1]["voices"][0]["beats"].push_back(editing::defaults().at("Beat"));
        Json reference = edited;
        c.edit(edited["song"]);
        // The edit in the table touches only a marker; the wah is cleared here, on the edited side
        // alone, where the reference has the default wah.
        if (std::string(c.name) == "wah left out equals no wah")
            edited["song"]["tracks"][0]["measures"][1]["voices"][1]["beats"][0]["effect"]["mixTableChange"]["wah"] = nullptr;
        EXPECT_EQ(sameNormalizedSong(reference["song"], edited["song"]), c.same);
        // Both directions are tried, because a comparison that walks the members of one song could
        // miss a member that only the other has.
        EXPECT_EQ(sameNormalizedSong(edited["song"], reference["song"]), c.same);
        // The direct comparison must give the same answer as normalizing both documents and
        // comparing the results. This is the slower way, but it defines what is right.
        EXPECT_EQ(normalizedSong(reference) == normalizedSong(edited), c.same);
    }
}

// A GP5 file holds every chord diagram in the version 5 layout: an old-layout diagram and the one read back
// from its file are the same chord, while a changed fret is not.
TEST(NormalizedSong, ChordsCompareInTheLayoutGp5HoldsThem)
{
    SaveScoreBuilder builder;
    builder.beat(0, 0, 0, {{1, 0}, {2, 0}});
    Json chord = editing::defaults().at("Chord");
    chord["newFormat"] = false;
    chord["name"] = "Em";
    chord["firstFret"] = 1;
    // One fret for each of the six strings; the entry at index 3 is the 2 that is changed to 3
    // further down.
    chord["strings"] = Json::array({0, 0, 0, 2, 2, 0});
    builder.beatAt(0, 0, 0, 0)["effect"]["chord"] = chord;
    const Json document = builder.build();
    const Json read = decode(encode(document));
    const Json& readChord = read["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["effect"]["chord"];
    ASSERT_EQ(readChord["newFormat"], true);
    // The chord read back must really differ as plain JSON, or the equality below would prove
    // nothing about the layouts.
    EXPECT_NE(readChord, chord);
    EXPECT_TRUE(sameNormalizedSong(document["song"], read["song"]));
    EXPECT_EQ(normalizedSong(document), normalizedSong(read));

    Json changed = read;
    changed["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["effect"]["chord"]["strings"][3] = 3;
    EXPECT_FALSE(sameNormalizedSong(document["song"], changed["song"]));
    EXPECT_NE(normalizedSong(document), normalizedSong(changed));
}

// A GP5 file keeps a version 6-8 file's written letters only through the swapped-accidentals flag: a note read
// back with the flag that carries its letter is the same note, one with the other flag is not.
TEST(NormalizedSong, WrittenLettersCompareAsTheSwapFlagThatCarriesThem)
{
    const Json document = testing::writtenSpellingScore();
    Json read = decode(encode(document));
    // This is a reference into the decoded score, so flipping the flag below changes the song that
    // is compared.
    Json& readDb = read["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0];
    // D major has a C sharp, so that pitch is written as C sharp by default there. Db is the other
    // spelling and needs the flag set.
    ASSERT_EQ(readDb["swapAccidentals"], true) << "Db in D major";
    EXPECT_TRUE(sameNormalizedSong(document["song"], read["song"]));
    EXPECT_TRUE(sameNormalizedSong(read["song"], document["song"]));
    EXPECT_EQ(normalizedSong(document), normalizedSong(read));

    readDb["swapAccidentals"] = false;
    EXPECT_FALSE(sameNormalizedSong(document["song"], read["song"]));
    EXPECT_FALSE(sameNormalizedSong(read["song"], document["song"]));
    EXPECT_NE(normalizedSong(document), normalizedSong(read));
}

TEST(NormalizedSong, NormalisingInPlaceMatchesTheCopy)
{
    Json document = chordScore();
    Json& notes = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    // The strings now run 3, 1, 5, so both ways of normalizing have something to sort.
    std::swap(notes[0], notes[1]);
    Json song = document["song"];
    normalizeSong(song);
    EXPECT_EQ(song, normalizedSong(document));
}

TEST(NormalizedSong, MissingClefsAndWahTakeTheValuesGp5Stores)
{
    SaveScoreBuilder builder;
    // The new track has index 1, after the builder's own track 0. The two are there because a
    // missing clef is filled in by track: 0 for the guitar and 12, an octave, for the bass.
    builder.track("Bass", {43, 38, 33, 28}).beat(1, 0, 0, {{1, 0}});
    builder.song()["tracks"][0]["clefTranspose"] = nullptr;
    builder.song()["tracks"][1]["clefTranspose"] = nullptr;
    builder.song()["tracks"][1]["clefTransposeSecondary"] = nullptr;
    // This change is the default one with no wah set on it; the normal form has to supply the
    // default wah, whose value is -1.
    builder.beatAt(1, 0, 0, 0)["effect"]["mixTableChange"] = editing::defaults().at("MixTableChange");
    const Json song = normalizedSong(builder.document());
    EXPECT_EQ(song["tracks"][0]["clefTranspose"], 0);
    EXPECT_EQ(song["tracks"][1]["clefTranspose"], 12);
    EXPECT_EQ(song["tracks"][1]["clefTransposeSecondary"], 12);
    EXPECT_EQ(song["tracks"][1]["measures"][0]["voices"][0]["beats"][0]["effect"]["mixTableChange"]["wah"],
              editing::defaults().at("WahEffect"));
    EXPECT_EQ(song["tracks"][1]["measures"][0]["voices"][0]["beats"][0]["effect"]["mixTableChange"]["wah"]["value"], -1);

    // The same song with the clefs spelled out must equal the one that leaves them null. With 0
    // instead of 12 on the bass it must not, since a null there stands for 12.
    Json stored = builder.song();
    stored["tracks"][0]["clefTranspose"] = 0;
    stored["tracks"][1]["clefTranspose"] = 12;
    stored["tracks"][1]["clefTransposeSecondary"] = 12;
    EXPECT_TRUE(sameNormalizedSong(builder.song(), stored));
    stored["tracks"][1]["clefTranspose"] = 0;
    EXPECT_FALSE(sameNormalizedSong(builder.song(), stored));
}

// A version 3 artificial harmonic (no pitch, no octave) sounds the octave of its fretted note and a version 3 or 4
// dead grace note keeps fret -1: GP5 holds them as the fretted note's pitch class one octave up and as a dead grace
// of fret 0. Only those forms compare equal; another pitch, octave or fret is a difference.
TEST(NormalizedSong, OlderHarmonicsAndDeadGracesCompareInTheFormsGp5StoresThem)
{
    // The value is the natural note plus its accidental: F sharp is 5 + 1 = 6.
    const auto pitchClass = [](int just, int accidental) {
        Json pitch = editing::defaults().at("PitchClass");
        pitch["just"] = just;
        pitch["accidental"] = accidental;
        pitch["value"] = just + accidental;
        pitch["intonation"] = "sharp";
        return pitch;
    };
    const auto octave = [](int value) { return Json{{"$enum", "Octave"}, {"value", value}}; };
    SaveScoreBuilder builder;
    // Capo 2: fret 3 on the B string is a D; fret 0 on the G string is held at the capo, an A; fret 4 on the D
    // string is an F sharp.
    builder.song()["tracks"][0]["offset"] = 2;
    // The chord covers the three ways a fret meets the capo: above it, open, and above it with an
    // accidental in the result.
    builder.beat(0, 0, 0, {{2, 3}, {3, 0}, {4, 4}});
    Json deadGrace = editing::defaults().at("GraceEffect");
    deadGrace["fret"] = -1;
    deadGrace["isDead"] = true;
    for (int i = 0; i < 3; ++i)
        builder.noteAt(0, 0, 0, 0, i)["effect"]["harmonic"] = editing::defaults().at("ArtificialHarmonic");
    builder.noteAt(0, 0, 0, 0, 0)["effect"]["grace"] = deadGrace;
    const Json document = builder.build();

    Json stored = document;
    Json& notes = stored["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    // Frets count from the nut, and an open string sounds at the capo. B is 11, and 11 + 3 = 14
    // gives 2; G is 7, and 7 + 2 gives 9; D is 2, and 2 + 4 gives 6, spelled as 5 raised by 1.
    const Json pitches[] = {pitchClass(2, 0), pitchClass(9, 0), pitchClass(5, 1)};
    for (int i = 0; i < 3; ++i) {
        notes[i]["effect"]["harmonic"]["pitch"] = pitches[i];
        notes[i]["effect"]["harmonic"]["octave"] = octave(1);
    }
    notes[0]["effect"]["grace"]["fret"] = 0;
    EXPECT_TRUE(sameNormalizedSong(document["song"], stored["song"]));
    EXPECT_EQ(normalizedSong(document), normalizedSong(stored));
    const Json read = decode(encode(document));
    // The forms written by hand above are checked against a real round trip, so the comparison
    // rules cannot drift away from what the encoder stores.
    EXPECT_EQ(read["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"], notes);

    // Each change starts from the stored form, which equals the document, so a single altered
    // member has to break the equality. The 7 in the first one is the open G without the capo.
    const std::pair<const char*, std::function<void(Json&)>> differences[] = {
        {"pitch class of the open G", [&](Json& n) { n[1]["effect"]["harmonic"]["pitch"] = pitchClass(7, 0); }},
        {"two octaves up", [&](Json& n) { n[0]["effect"]["harmonic"]["octave"] = octave(2); }},
        {"grace of fret 0 that is not dead", [](Json& n) { n[0]["effect"]["grace"]["isDead"] = false; }},
        {"grace of fret 1", [](Json& n) { n[0]["effect"]["grace"]["fret"] = 1; }},
        {"natural harmonic", [](Json& n) { n[2]["effect"]["harmonic"] = editing::defaults().at("NaturalHarmonic"); }},
    };
    for (const auto& [name, change] : differences) {
        SCOPED_TRACE(name);
        Json other = stored;
        change(other["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"]);
        EXPECT_FALSE(sameNormalizedSong(document["song"], other["song"]));
        EXPECT_NE(normalizedSong(document), normalizedSong(other));
    }
    // On a drum track the fret of a grace note is its drum key: -1 sounds nothing, 0 would sound.
    Json drums = document;
    drums["song"]["tracks"][0]["isPercussionTrack"] = true;
    // Both sides become drum tracks, so the kind of track is not itself a difference between them.
    Json storedDrums = stored;
    storedDrums["song"]["tracks"][0]["isPercussionTrack"] = true;
    EXPECT_FALSE(sameNormalizedSong(drums["song"], storedDrums["song"]));
}

TEST(NormalizedSong, MissingWalkMembersRaiseTheLibraryErrors)
{
    Json noSlides = chordScore();
    // Sorting needs the slides of each note, so a note without that member is an error and does
    // not pass for one with an empty list.
    noSlides["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["effect"].erase("slides");
    EXPECT_THROW(normalizedSong(noSlides), Json::out_of_range);
    EXPECT_THROW(sameNormalizedSong(noSlides["song"], chordScore()["song"]), Json::out_of_range);
    // The incomplete song is given on either side, since the error must not depend on the order of
    // the arguments.
    EXPECT_THROW(sameNormalizedSong(chordScore()["song"], noSlides["song"]), Json::out_of_range);

    Json textString = chordScore();
    // Notes are ordered by this member as a number, so text in its place has to raise a type
    // error.
    textString["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["string"] = "x";
    EXPECT_THROW(normalizedSong(textString), Json::type_error);
    EXPECT_THROW(sameNormalizedSong(textString["song"], chordScore()["song"]), Json::type_error);
}

}
}
