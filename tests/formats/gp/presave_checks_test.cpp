/*
 * Runs the checks made before a GP5 save against scores built in memory. A case edits a fresh
 * SaveScoreBuilder, the built JSON goes to one or more checks, and the test compares the message
 * thrown and the location filled in with what it expects. Refusals arrive as std::runtime_error
 * and are turned into text by refusal(); malformed JSON must instead surface as the JSON library's
 * own exceptions. Passing scores must leave the location as it was.
 */
#include "formats/gp/presave_checks.h"

#include "formats/gp/save_test_scores.h"
#include "model/between_beats.h"
#include "model/directions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;
using testing::standardTuning;

using Check = void (*)(const Json&, SaveFailure*);

// One score that a single check must refuse. The build step receives a new builder each time, so
// cases cannot influence each other.
struct RefusalCase {
    const char* name;
    Check check;
    std::function<void(SaveScoreBuilder&)> build;
    std::string expectedStart; // the message begins with this
    // Compared as a whole object, so a missing or an extra member fails the case as much as a
    // wrong number does.
    Json location;
};

// The message of the check, or "" when it passes; fills location.
std::string refusal(Check check, const Json& document, SaveFailure& location)
{
    try {
        check(document, &location);
    } catch (const std::runtime_error& error) {
        // The JSON library's exceptions do not derive from std::runtime_error, so a malformed test
        // score escapes from here and fails the test instead of passing for a refusal.
        return error.what();
    }
    return {};
}

// Positions count from 0, while the string keeps its stored number. Callers pass -1 for the parts
// that do not apply, such as the string when a whole beat is meant.
Json place(int track, int bar, int voice, int beat, int string)
{
    return {{"track", track}, {"bar", bar}, {"voice", voice}, {"beat", beat}, {"string", string}};
}

TEST(PresaveChecks, RefusalsNameTheNoteAndFillTheLocation)
{
    // Messages count tracks, bars, voices and beats from 1, the location from 0: place(0, 0, 0, 1,
    // 7) goes with "bar 1, voice 1, beat 2" and string 7.
    const RefusalCase cases[] = {
        {"second note on string 3", checkStringAssignment,
         [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{3, 1}, {3, 2}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: multiple notes on string 3. GP5 requires one note per valid string "
         "in each beat. The destination was not changed.",
         place(0, 0, 0, 0, 3)},
        {"string 0", checkStringAssignment, [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{0, 1}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: invalid string 0.", place(0, 0, 0, 0, 0)},
        {"string 7 of six", checkStringAssignment,
         [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{1, 1}}).beat(0, 0, 0, {{7, 1}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 2: invalid string 7.", place(0, 0, 0, 1, 7)},
        {"string 8 of eight", checkStringAssignment,
         [](SaveScoreBuilder& b) {
             // Having eight strings in the tuning does not make string 8 valid, so the check has a
             // limit of its own besides the number of strings in the track.
             b.tuning(0, {64, 59, 55, 50, 45, 40, 35, 30}).beat(0, 0, 0, {{8, 1}});
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: invalid string 8.", place(0, 0, 0, 0, 8)},
        {"example of the second track", checkStringAssignment,
         [](SaveScoreBuilder& b) {
             // A second track with four strings shows that the message takes number and name from
             // the track at fault.
             b.track("Bass", {43, 38, 33, 28}).bars(5);
             // Two sound beats come first, so the refusal must count on to the third, which is
             // index 2 in the location.
             b.beat(1, 4, 0, {{1, 0}}).beat(1, 4, 0, {{2, 0}}).beat(1, 4, 0, {{4, 1}, {4, 2}});
         },
         "Track 2 (Bass), bar 5, voice 1, beat 3: multiple notes on string 4.", place(1, 4, 0, 2, 4)},
        {"string 7 of the second voice", checkStringAssignment,
         [](SaveScoreBuilder& b) { b.bars(2).beat(0, 1, 1, {{7, 0}}); },
         "Track 1 (Rivare), bar 2, voice 2, beat 1: invalid string 7.", place(0, 1, 1, 0, 7)},
        {"fret 64 on e", checkPitchRange, [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{1, 64}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 1: fret 64 produces MIDI pitch 128, outside the supported "
         "range of 0\u2013127. Correct this note before saving. The destination file was not changed.",
         place(0, 0, 0, 0, 1)},
        {"capo lifts the pitch", checkPitchRange,
         [](SaveScoreBuilder& b) {
             // The track offset is added to the pitch: 64 for the open string, 5 for the offset
             // and 60 for the fret give 129. Without the offset it would be 124 and pass.
             b.song()["tracks"][0]["offset"] = 5;
             b.beat(0, 0, 0, {{1, 60}});
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 1: fret 60 produces MIDI pitch 129,", place(0, 0, 0, 0, 1)},
        {"negative fret printed as stored", checkPitchRange,
         [](SaveScoreBuilder& b) { b.tuning(0, {130, 59, 55, 50, 45, 40}).beat(0, 0, 0, {{1, -3}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 1: fret -3 produces MIDI pitch 130,", place(0, 0, 0, 0, 1)},
        {"grace fret", checkPitchRange,
         [](SaveScoreBuilder& b) {
             // The note itself is in range, 64 + 3 = 67; the grace fret set below gives 64 + 70 =
             // 134 and has to be checked separately, on the same string.
             b.beat(0, 0, 0, {{2, 0}}).beat(0, 0, 0, {{1, 3}});
             Json grace = editing::defaults().at("GraceEffect");
             grace["fret"] = 70;
             b.noteAt(0, 0, 0, 1, 0)["effect"]["grace"] = grace;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 2, string 1: grace-note fret 70 produces MIDI pitch 134,",
         place(0, 0, 0, 1, 1)},
        {"grace fret 0 is checked too", checkPitchRange,
         [](SaveScoreBuilder& b) {
             // The open string is at -5, so fret 10 gives a valid pitch of 5, while the default
             // grace note at fret 0 lands on -5. A check that skipped grace notes of fret 0 would
             // miss it.
             b.tuning(0, {-5, 59, 55, 50, 45, 40}).beat(0, 0, 0, {{1, 10}});
             b.noteAt(0, 0, 0, 0, 0)["effect"]["grace"] = editing::defaults().at("GraceEffect");
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 1: grace-note fret 0 produces MIDI pitch -5,",
         place(0, 0, 0, 0, 1)},
        {"drum key above 127", checkPitchRange,
         [](SaveScoreBuilder& b) {
             b.song()["tracks"][0]["isPercussionTrack"] = true;
             // On a percussion track the fret is the key itself and the tuning is not added: 127
             // passes in the first beat and 128 is refused in the second.
             b.beat(0, 0, 0, {{1, 127}}).beat(0, 0, 0, {{1, 128}});
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 2, string 1: fret 128 produces MIDI pitch 128,", place(0, 0, 0, 1, 1)},
        // Fret 0 would be a drum key that sounds; a grace of fret -1 that is not dead is no older file's.
        {"dead grace note of fret -1 on a drum track", checkNoteEffects,
         [](SaveScoreBuilder& b) {
             // Percussion makes the difference here: the same dead grace note on a track with
             // pitches is accepted in the next test.
             b.song()["tracks"][0]["isPercussionTrack"] = true;
             b.bars(2).beat(0, 1, 0, {{2, 38}});
             Json grace = editing::defaults().at("GraceEffect");
             grace["fret"] = -1;
             grace["isDead"] = true;
             b.noteAt(0, 1, 0, 0, 0)["effect"]["grace"] = grace;
         },
         "Track 1 (Rivare), bar 2, voice 1, beat 1, string 2: grace-note fret -1 cannot be stored in GP5",
         place(0, 1, 0, 0, 2)},
        {"grace note of fret -1 that is not dead", checkNoteEffects,
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{3, 5}});
             Json grace = editing::defaults().at("GraceEffect");
             grace["fret"] = -1;
             b.noteAt(0, 0, 0, 0, 0)["effect"]["grace"] = grace;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 3: grace-note fret -1 cannot be stored in GP5",
         place(0, 0, 0, 0, 3)},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case, since the build step edits the score in place.
        SaveScoreBuilder builder;
        c.build(builder);
        SaveFailure location = Json::object();
        const std::string message = refusal(c.check, builder.build(), location);
        // Only the start is compared, so cases can leave out the common ending. A check that
        // passes yields an empty message, which cannot equal the expected start.
        EXPECT_EQ(message.substr(0, c.expectedStart.size()), c.expectedStart) << message;
        EXPECT_EQ(location, c.location);
        // Without a location object the same refusal is raised.
        EXPECT_THROW(c.check(builder.build(), nullptr), std::runtime_error);
    }
}

TEST(PresaveChecks, ValidScoresPassAndKeepTheLocation)
{
    // Each score goes through the string, pitch and effect checks, so it has to satisfy all three,
    // not only the one its name hints at.
    const std::pair<const char*, std::function<void(SaveScoreBuilder&)>> cases[] = {
        {"fret 63 on e", [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{1, 63}}); }},
        {"chord over six strings",
         [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{1, 0}, {2, 1}, {3, 0}, {4, 2}, {5, 3}, {6, 0}}); }},
        {"negative fret counts as open", [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{6, -20}}); }},
        {"type 0 is not sounding",
         [](SaveScoreBuilder& b) {
             // Fret 100 on string 1 would give 64 + 100 = 164; it passes because a note of type 0
             // is left out of the pitch check.
             b.beat(0, 0, 0, {{1, 100}});
             b.noteAt(0, 0, 0, 0, 0)["type"]["value"] = 0;
         }},
        {"artificial harmonic with pitch and octave, grace fret 255",
         [](SaveScoreBuilder& b) {
             // With all strings tuned to 0 the pitch equals the fret, so the grace fret of 127 set
             // below sits exactly on the upper limit.
             b.tuning(0, {0, 0, 0, 0, 0, 0}).beat(0, 0, 0, {{1, 3}});
             Json harmonic = editing::defaults().at("ArtificialHarmonic");
             harmonic["pitch"] = editing::defaults().at("PitchClass");
             harmonic["octave"] = {{"$enum", "Octave"}, {"value", 1}};
             Json grace = editing::defaults().at("GraceEffect");
             grace["fret"] = 127;
             b.noteAt(0, 0, 0, 0, 0)["effect"]["harmonic"] = harmonic;
             b.noteAt(0, 0, 0, 0, 0)["effect"]["grace"] = grace;
         }},
        // Version 3 and 4 files: GP5 stores them as the octave harmonic and a dead grace of fret 0.
        {"artificial harmonic without pitch and octave, dead grace note of fret -1",
         [](SaveScoreBuilder& b) {
             // Fret -1 must get past the pitch check as well as the effect check, and the harmonic
             // keeps its defaults without a pitch or octave being set.
             b.beat(0, 0, 0, {{4, 5}});
             Json grace = editing::defaults().at("GraceEffect");
             grace["fret"] = -1;
             grace["isDead"] = true;
             b.noteAt(0, 0, 0, 0, 0)["effect"]["harmonic"] = editing::defaults().at("ArtificialHarmonic");
             b.noteAt(0, 0, 0, 0, 0)["effect"]["grace"] = grace;
         }},
        {"drum key 127", [](SaveScoreBuilder& b) {
             b.song()["tracks"][0]["isPercussionTrack"] = true;
             b.beat(0, 0, 0, {{1, 127}});
         }},
        {"null lists count as empty", [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{1, 1}});
             // Covers null at two levels, the notes of a beat and the beats of a voice; both must
             // be read as nothing to check. A value of another wrong type is an error, as the test
             // of malformed members shows.
             b.beatAt(0, 0, 0, 0)["notes"] = nullptr;
             b.voiceAt(0, 0, 1)["beats"] = nullptr;
         }},
    };
    for (const auto& [name, build] : cases) {
        SCOPED_TRACE(name);
        SaveScoreBuilder builder;
        build(builder);
        // A marker no check would write, so any change to the location on success shows up.
        const Json untouched = {{"untouched", true}};
        SaveFailure location = untouched;
        EXPECT_NO_THROW(checkStringAssignment(builder.build(), &location));
        EXPECT_NO_THROW(checkPitchRange(builder.build(), &location));
        EXPECT_NO_THROW(checkNoteEffects(builder.build(), &location));
        EXPECT_EQ(location, untouched);
    }
}

// Puts the sign named on the bar (from 0), as a target or a jump as its kind is.
void placeSign(SaveScoreBuilder& builder, int bar, const std::string& name)
{
    // Stays false for a name that is not in the sign table, which would then be stored as a jump
    // without any error.
    bool target = false;
    for (const directions::Sign& sign : directions::signs())
        if (sign.label == name)
            target = sign.isTarget;
    // The bar must already exist, so callers size the score with bars() first. Target and jump
    // have separate members and can share a bar, but a second sign of the same kind replaces the
    // first.
    builder.song()["measureHeaders"][static_cast<std::size_t>(bar)][target ? "direction" : "fromDirection"] =
        Json{{"$type", "DirectionSign"}, {"name", name}};
}

TEST(PresaveChecks, ADirectionOnMoreThanOneBarIsRefusedNamingItsBars)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> signs; // bar from 0, sign
        std::string message;
        int bar; // where the window goes
    };
    // The whole message is compared in this test, including the no-break space between the word
    // for bars and the first number.
    const std::string keeps = ": a GP5 file keeps each direction on one bar only. ";
    const std::string end = " before saving. The existing file has not been changed.";
    // The bars in the table count from 0 and those in the message from 1: entries 5 and 11 read as
    // 6 and 12. Two bars are joined with "both", three with "all", and a sign held once, like the
    // Coda of the second case, is not mentioned.
    const Case cases[] = {
        {"Da Capo on two bars", {{5, "Da Capo"}, {11, "Da Capo"}},
         "Bars\u00A06 and 12 both hold Da Capo" + keeps
             + "Take it off all of them but one (choosing Da Capo again on a bar takes it off there)" + end,
         11},
        {"Segno on three bars, beside a Coda held once", {{0, "Segno"}, {3, "Segno"}, {6, "Coda"}, {8, "Segno"}},
         "Bars\u00A01, 4, 9 all hold Segno" + keeps
             + "Take it off all of them but one (choosing Segno again on a bar takes it off there)" + end,
         3},
        // Named in the order the bars first meet them; the window goes to the second bar of the first.
        {"a jump and a target doubled", {{2, "Coda"}, {1, "Da Segno al Coda"}, {4, "Da Segno al Coda"}, {7, "Coda"}},
         "Bars\u00A02 and 5 both hold Da Segno al Coda, and bars\u00A03 and 8 both hold Coda" + keeps
             + "Take each off all of its bars but one (choosing a direction again on a bar takes it off there)" + end,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScoreBuilder builder;
        builder.bars(12);
        for (const auto& [bar, sign] : c.signs)
            placeSign(builder, bar, sign);
        SaveFailure location = Json::object();
        EXPECT_EQ(refusal(checkDirectionSigns, builder.build(), location), c.message);
        // A direction belongs to a bar and not to a track or note, so the bar is the one position
        // given.
        EXPECT_EQ(location, place(-1, c.bar, -1, -1, -1));
        EXPECT_THROW(checkDirectionSigns(builder.build(), nullptr), std::runtime_error);
    }
}

// Thirteen bars keep a change between beats each, after the tempo their beat sets: the refusal names what the first
// sets and what to do about it, then lists the others, the first ten and how many more, each by what it sets and
// when it is heard; a level for all tracks is named by its value, the pan as the Mix Table shows it.
TEST(PresaveChecks, EveryChangeBetweenBeatsIsListedAndALevelNamedByWhatItSets)
{
    SaveScoreBuilder builder;
    builder.bars(13);
    for (int bar = 0; bar < 13; ++bar) {
        builder.beat(0, bar, 0, {{1, 0}});
        Json change = editing::defaults().at("MixTableChange");
        change["tempo"] = editing::defaults().at("MixTableItem");
        // This tempo sits on the start of the beat, where GP5 can hold it, so it must not turn up
        // in the refusal.
        change["tempo"]["value"] = 70;
        Json item = editing::defaults().at("MixTableItem");
        // Gives each bar its own value to recognise in the message: volume 12, then balance 5,
        // which is worded as pan -3, then tempos from 52 in the third bar to 62 in the last.
        item["value"] = bar == 0 ? 12 : bar == 1 ? 5 : 50 + bar;
        // Only the first two changes cover all tracks, so only they carry "for all tracks" in the
        // text.
        item["allTracks"] = bar < 2;
        // The offset of 480 places the change inside the beat, worded as an eighth after it. The
        // member named next to it depends on the bar, so one list mixes volume, balance and tempo.
        Json later{{"_gpifOffset", 480}, {bar == 0 ? "volume" : bar == 1 ? "balance" : "tempo", item}};
        // Marks the first change alone, which is why it reads "handed on by a removed track" and
        // the others "as written in the file".
        if (bar == 0)
            noteHandingEdit(later, HandingEdit::TrackRemoval);
        change["_gpifLaterTempos"] = Json::array({later});
        builder.beatAt(0, bar, 0, 0)["effect"]["mixTableChange"] = change;
    }
    std::string listed;
    // Here bar is the printed number, one above the index used for building, so bar 3 has tempo 49
    // + 3 = 52, the same as 50 + 2. The pan of bar 2 and these nine make the ten listed; bars 12
    // and 13 are left as "2 more".
    for (int bar = 3; bar <= 11; ++bar)
        listed += "\n- Track 1 (Rivare), bar " + std::to_string(bar) + ", voice 1, beat 1: tempo "
                  + std::to_string(49 + bar) + ", as written in the file, is heard an eighth after beat 1";
    SaveFailure location = Json::object();
    EXPECT_EQ(refusal(checkMixTablePlacement, builder.build(), location),
              "Track 1 (Rivare), bar 1, voice 1, beat 1: volume 12 for all tracks, handed on by a removed track, is heard "
              "an eighth after beat 1, inside this beat, and a GP5 file holds a Mix Table change only where a beat "
              "starts, one to a beat. Move it to the start of its beat before saving.\nThe same holds at 12 more "
              "places:\n- Track 1 (Rivare), bar 2, voice 1, beat 1: pan -3 for all tracks, as written in the file, is "
              "heard an eighth after beat 1"
                  + listed + "\n- and 2 more\nThe existing file has not been changed.");
    // The location is that of the first change, with string -1 because a whole beat is meant.
    EXPECT_EQ(location, place(0, 0, 0, 0, -1));
}

// The file keeps a bar for each of its nineteen signs, and a bar may hold a target and a jump at once.
TEST(PresaveChecks, EveryDirectionOnceIsSaved)
{
    SaveScoreBuilder builder;
    // There must be at least as many bars as signs in the larger of the two groups, because each
    // kind fills the bars from the first one on.
    builder.bars(14);
    int targets = 0;
    int jumps = 0;
    // Separate counters put the first target and the first jump together on bar 0, the second ones
    // on bar 1 and so on. Two signs of one kind therefore do not meet on a bar, where the later
    // would overwrite the earlier.
    for (const directions::Sign& sign : directions::signs())
        placeSign(builder, sign.isTarget ? targets++ : jumps++, std::string(sign.label));
    const Json untouched = {{"untouched", true}};
    SaveFailure location = untouched;
    EXPECT_NO_THROW(checkDirectionSigns(builder.build(), &location));
    EXPECT_EQ(location, untouched);
}

TEST(PresaveChecks, TypeZeroNoteIsStillStringChecked)
{
    SaveScoreBuilder builder;
    // String 9 does not exist on this track and fret 100 is far too high. With type 0 the pitch
    // check passes over the note, but the string check still refuses it.
    builder.beat(0, 0, 0, {{9, 100}});
    builder.noteAt(0, 0, 0, 0, 0)["type"]["value"] = 0;
    EXPECT_NO_THROW(checkPitchRange(builder.build(), nullptr));
    EXPECT_THROW(checkStringAssignment(builder.build(), nullptr), std::runtime_error);
}

// Broken structure must not be reported as a refusal with a location: the exact exception types
// matter, as refusal() would not catch them.
TEST(PresaveChecks, MalformedMembersRaiseTheLibraryErrors)
{
    SaveScoreBuilder text;
    text.beat(0, 0, 0, {{1, 1}});
    // Text in place of a number must fail in both checks that read the string.
    text.noteAt(0, 0, 0, 0, 0)["string"] = "one";
    EXPECT_THROW(checkStringAssignment(text.build(), nullptr), Json::type_error);
    EXPECT_THROW(checkPitchRange(text.build(), nullptr), Json::type_error);

    SaveScoreBuilder voices;
    // A number where the list of voices belongs is a type error, unlike null, which counts as
    // empty.
    voices.song()["tracks"][0]["measures"][0]["voices"] = 3;
    EXPECT_THROW(checkStringAssignment(voices.build(), nullptr), Json::type_error);

    SaveScoreBuilder missing;
    missing.beat(0, 0, 0, {{1, 1}});
    // A missing member gives out_of_range, the exception that a checked lookup with at() raises,
    // and not a type error.
    missing.noteAt(0, 0, 0, 0, 0).erase("string");
    EXPECT_THROW(checkStringAssignment(missing.build(), nullptr), Json::out_of_range);
}

}
}
