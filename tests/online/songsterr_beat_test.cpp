/*
 * Feeds small hand-built beats through convertBeats and checks the model beats that come out:
 * effects, text, note order, dynamics, ties and grace notes. The converted helper starts from the
 * default voice, lets convertBeats fill it and hands back its beats. A VoiceState carries the
 * current dynamic and the last fret of a string from one call to the next, so tests about carrying
 * over pass in their own, while the others start from a fresh one.
 */
#include <gtest/gtest.h>

#include "model/defaults.h"
#include "online/songsterr_beat.h"
#include "tests/online/songsterr_fixtures.h"

namespace {

using songsterrNative::TrackShape;
using songsterrNative::VoiceState;
using tesk::Json;
using tesk::testing::sBeat;
using tesk::testing::sNote;

// The model beats of one voice converted on a six-string guitar or a drum track.
Json converted(const Json& beats, VoiceState& state, bool percussion = false)
{
    // A copy of the model's default Voice is the starting point, so members that convertBeats
    // leaves alone keep their default values.
    Json voice = tesk::editing::defaults().at("Voice");
    TrackShape shape;
    shape.percussion = percussion;
    songsterrNative::convertBeats(beats, voice, shape, state);
    return voice["beats"];
}

// Uses a new state for the call, so no dynamic or fret from an earlier call can reach these beats.
Json converted(const Json& beats, bool percussion = false)
{
    VoiceState state;
    return converted(beats, state, percussion);
}

// Builds a grace beat with a written duration of 32. Members in extra replace those of the same
// name, so {"graceNote", "onBeat"} overwrites the true set here.
Json grace(std::initializer_list<Json> notes, Json extra = Json::object())
{
    Json beat = sBeat(32, notes, {{"graceNote", true}});
    beat.update(extra);
    return beat;
}

TEST(SongsterrBeat, BeatEffectsAndTexts)
{
    struct Case {
        const char* name;
        Json beat;
        // Each pair is a JSON pointer into the single converted beat and the value expected there.
        std::vector<std::pair<const char*, Json>> expected;
    };
    // Several cases pin down which of two competing marks wins. Non-empty own text beats the chord
    // name, tapping beats slapping, and upStroke overrides a brush written as down, but downStroke
    // overrides both up marks. Unusable values leave the default: "Up" in capitals gives pick
    // value 0, and a bpm of 1000 gives no mix table change at all. A tempo mark on its own sets
    // wah to -1, which keeps it apart from the closed wah, whose value is 0.
    const Case cases[] = {
        {"notes make a sounding beat", sBeat(8, {sNote(0, 3)}),
         {{"/$type", "Beat"}, {"/status/value", 1}, {"/duration/value", 8}, {"/text", nullptr}}},
        {"a rest", sBeat(4, {Json{{"rest", true}}}), {{"/status/value", 2}, {"/notes", Json::array()}}},
        {"beat text", sBeat(4, {}, {{"text", {{"text", "Intro\u2013riff"}}}}), {{"/text", "Intro-riff"}}},
        {"text that is no object", sBeat(4, {}, {{"text", "loose"}}), {{"/text", nullptr}}},
        {"own text before the chord", sBeat(4, {}, {{"text", {{"text", "x"}}}, {"chord", {{"text", "Am"}}}}),
         {{"/text", "x"}}},
        {"chord name as text", sBeat(4, {}, {{"chord", {{"text", "Am7"}}}}), {{"/text", "Am7"}}},
        {"empty text takes the chord", sBeat(4, {}, {{"text", {{"text", ""}}}, {"chord", {{"text", "G"}}}}),
         {{"/text", "G"}}},
        {"wide vibrato alone", sBeat(4, {}, {{"wideVibrato", true}}), {{"/effect/vibrato", true}}},
        {"vibrato false, wide true", sBeat(4, {}, {{"vibrato", false}, {"wideVibrato", true}}), {{"/effect/vibrato", true}}},
        {"fade-in", sBeat(4, {}, {{"fadeIn", true}}), {{"/effect/fadeIn", true}}},
        {"pick up", sBeat(4, {}, {{"pickStroke", "up"}}), {{"/effect/pickStroke/value", 1}}},
        {"pick down", sBeat(4, {}, {{"pickStroke", "down"}}), {{"/effect/pickStroke/value", 2}}},
        {"pick in capitals", sBeat(4, {}, {{"pickStroke", "Up"}}), {{"/effect/pickStroke/value", 0}}},
        {"tapping before slapping", sBeat(4, {}, {{"tapping", true}, {"slapping", true}}), {{"/effect/slapEffect/value", 1}}},
        {"popping", sBeat(4, {}, {{"popping", true}}), {{"/effect/slapEffect/value", 3}}},
        {"closed wah", sBeat(4, {}, {{"wahwah", "closed"}}),
         {{"/effect/mixTableChange/$type", "MixTableChange"}, {"/effect/mixTableChange/wah/value", 0},
          {"/effect/mixTableChange/wah/display", true}}},
        {"open wah", sBeat(4, {}, {{"wahwah", "open"}}), {{"/effect/mixTableChange/wah/value", 100}}},
        {"other wah", sBeat(4, {}, {{"wahwah", "half"}}), {{"/effect/mixTableChange", nullptr}}},
        {"tempo mark", sBeat(4, {}, {{"tempo", {{"bpm", 96}}}}),
         {{"/effect/mixTableChange/tempo/value", 96}, {"/effect/mixTableChange/tempo/allTracks", false},
          {"/effect/mixTableChange/tempo/duration", 0}, {"/effect/mixTableChange/hideTempo", false},
          {"/effect/mixTableChange/wah/value", -1}}},
        {"tempo out of range", sBeat(4, {}, {{"tempo", {{"bpm", 1000}}}}), {{"/effect/mixTableChange", nullptr}}},
        {"tempo without bpm", sBeat(4, {}, {{"tempo", Json::object()}}), {{"/effect/mixTableChange", nullptr}}},
        {"brush down overridden by up", sBeat(4, {}, {{"brushStroke", {{"direction", "down"}}}, {"upStroke", true}}),
         {{"/effect/stroke/direction/value", 2}, {"/effect/stroke/value", 4}}},
        {"arpeggio without direction", sBeat(4, {}, {{"arpeggio", Json::object()}}),
         {{"/effect/stroke/direction/value", 1}, {"/effect/stroke/value", 4}}},
        {"down wins over up", sBeat(4, {}, {{"arpeggio", {{"direction", "up"}}}, {"upArpeggio", true}, {"downStroke", true}}),
         {{"/effect/stroke/direction/value", 1}}},
        {"brush that is no object hides the arpeggio", sBeat(4, {}, {{"brushStroke", true}, {"arpeggio", Json::object()}}),
         {{"/effect/stroke/value", 0}}},
        {"tremolo bar", sBeat(4, {}, {{"tremoloBar", {{"points", {{{"position", 0}, {"tone", -50}}}}}}}),
         {{"/effect/tremoloBar/points/0/value", -2}}},
        {"tremolo bar without points", sBeat(4, {}, {{"tremoloBar", {{"points", Json::array()}}}}),
         {{"/effect/tremoloBar", nullptr}}},
    };
    for (const Case& c : cases) {
        const Json beats = converted(Json::array({c.beat}));
        // One beat in must give one beat out. The assertion also guards the index below, and a
        // failure ends the whole test instead of moving on to the next case.
        ASSERT_EQ(beats.size(), 1u) << c.name;
        // The "(missing)" fallback makes an absent path show up as a mismatch instead of an
        // exception, and keeps it distinct from a member that is present but null.
        for (const auto& [pointer, value] : c.expected)
            EXPECT_EQ(beats[0].value(Json::json_pointer(pointer), Json("(missing)")), value) << c.name << " " << pointer;
    }
}

TEST(SongsterrBeat, NotesAreOrderedByStringWithOneNoteAString)
{
    // Source strings count from 0 and model strings from 1, so source string 0 comes first as 1
    // and source string 2 becomes 3. The two notes on string 2 collapse into one, which leaves two
    // of the three notes.
    const Json beats = converted(Json::array({sBeat(4, {sNote(2, 5), sNote(0, 7), sNote(2, 9)})}));
    ASSERT_EQ(beats[0]["notes"].size(), 2u);
    EXPECT_EQ(beats[0]["notes"][0]["string"], 1);
    EXPECT_EQ(beats[0]["notes"][0]["value"], 7);
    EXPECT_EQ(beats[0]["notes"][1]["string"], 3);
}

TEST(SongsterrBeat, DynamicsCarryOverWithinTheVoice)
{
    VoiceState state;
    // The third beat has no mark and keeps the mf of the second. "FF" in capitals is not
    // recognised, so it changes nothing, and ppp sits on a note instead of a beat.
    const Json beats = converted(Json::array({sBeat(4, {sNote(0, 0)}), sBeat(4, {sNote(0, 0)}, {{"velocity", "mf"}}),
                                              sBeat(4, {sNote(0, 0)}), sBeat(4, {sNote(0, 0)}, {{"velocity", "FF"}}),
                                              sBeat(4, {sNote(0, 0, {{"velocity", "ppp"}})})}),
                                 state);
    // 95 is the dynamic before any mark, 79 is mf and 15 is ppp.
    const int expected[] = {95, 79, 79, 79, 15};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(beats[i]["notes"][0]["velocity"], expected[i]) << i;
    EXPECT_EQ(state.velocity, 79) << "a note's own mark is not the voice's dynamic";
}

TEST(SongsterrBeat, TiesTakeTheLastFretOfTheirStringAcrossBars)
{
    // Both calls share this state and each call stands for one bar, so the second can look up
    // frets played in the first.
    VoiceState state;
    converted(Json::array({sBeat(4, {sNote(1, 7), sNote(2, 4)})}), state);
    // The frets written on the tied notes, 0 and 9, are both ignored: the first becomes 7 from the
    // bar before, the second 0.
    const Json next = converted(Json::array({sBeat(4, {sNote(1, 0, {{"tie", true}}), sNote(3, 9, {{"tie", true}})})}), state);
    EXPECT_EQ(next[0]["notes"][0]["value"], 7) << "string 2 was last played at 7 in the bar before";
    EXPECT_EQ(next[0]["notes"][1]["value"], 0) << "nothing played before on string 4";
    EXPECT_EQ(next[0]["notes"][0]["type"]["value"], 2);
}

TEST(SongsterrBeat, GraceBeatsAttachToTheNotesOfTheNextBeat)
{
    // The first and third grace notes share string 0, and the earlier one, fret 2, is kept. The
    // main beat lists string 1 before string 0, so graces must be matched by string and not by
    // position. The last grace has no beat after it.
    const Json beats = converted(Json::array({
        grace({sNote(0, 2, {{"hp", true}, {"slide", "legato"}})}),
        grace({sNote(1, 3, {{"bend", true}})}, {{"graceNote", "onBeat"}, {"type", 64}}),
        grace({sNote(0, 9)}),
        sBeat(4, {sNote(1, 5, {{"velocity", "f"}}), sNote(0, 5, {{"velocity", "p"}})}),
        sBeat(4, {sNote(2, 5)}),
        grace({sNote(2, 7)}),
    }));
    ASSERT_EQ(beats.size(), 2u) << "grace beats are no beats of their own";
    const Json& first = beats[0]["notes"][0]["effect"]["grace"];
    EXPECT_EQ(first["$type"], "GraceEffect");
    EXPECT_EQ(first["fret"], 2);
    // The note carries both hp and a legato slide, and hp decides the transition: 3 here, against
    // 2 for the bend below.
    EXPECT_EQ(first["transition"]["value"], 3);
    EXPECT_EQ(first["duration"], 32);
    EXPECT_EQ(first["isOnBeat"], false);
    // A grace note takes the velocity of the note it attaches to: p gives 47 here and f gives 95
    // for the other one.
    EXPECT_EQ(first["velocity"], 47);
    const Json& second = beats[0]["notes"][1]["effect"]["grace"];
    EXPECT_EQ(second["fret"], 3);
    EXPECT_EQ(second["transition"]["value"], 2);
    EXPECT_EQ(second["duration"], 64);
    EXPECT_EQ(second["isOnBeat"], true);
    EXPECT_EQ(second["velocity"], 95);
    EXPECT_TRUE(beats[1]["notes"][0]["effect"]["grace"].is_null()) << "grace notes wait only for the next beat";
}

TEST(SongsterrBeat, GraceNotesWithoutATargetAreDropped)
{
    // A rest has no notes to carry the grace, so it stays an ordinary rest. In the next conversion
    // the grace follows the last beat and has nothing to attach to.
    const Json rest = converted(Json::array({grace({sNote(0, 2)}), sBeat(4, {Json{{"rest", true}}})}));
    EXPECT_EQ(rest[0]["status"]["value"], 2);
    const Json dangling = converted(Json::array({sBeat(4, {sNote(0, 1)}), grace({sNote(0, 2)})}));
    ASSERT_EQ(dangling.size(), 1u);
    EXPECT_TRUE(dangling[0]["notes"][0]["effect"]["grace"].is_null());
    // A shift slide gives transition 1. A dead grace note without a transition mark gives 0 and
    // keeps its dead flag.
    const Json transitions = converted(Json::array({grace({sNote(0, 2, {{"slide", "shift"}}), sNote(1, 2, {{"dead", true}})}),
                                                    sBeat(4, {sNote(0, 4), sNote(1, 4)})}));
    EXPECT_EQ(transitions[0]["notes"][0]["effect"]["grace"]["transition"]["value"], 1);
    EXPECT_EQ(transitions[0]["notes"][1]["effect"]["grace"]["transition"]["value"], 0);
    EXPECT_EQ(transitions[0]["notes"][1]["effect"]["grace"]["isDead"], true);
}

TEST(SongsterrBeat, DrumGracesFillTheNotesInStringOrder)
{
    // On a drum track the graces are handed out in turn, not matched by string: all three are on
    // string 5, yet the two main notes get the first and second, and the third is left over. The
    // main notes also share one source string and both survive, unlike on a guitar.
    const Json beats = converted(Json::array({grace({sNote(5, 1), sNote(5, 2), sNote(5, 3)}),
                                              sBeat(4, {sNote(0, 38), sNote(0, 42)})}),
                                 true);
    ASSERT_EQ(beats[0]["notes"].size(), 2u);
    EXPECT_EQ(beats[0]["notes"][0]["effect"]["grace"]["fret"], 1);
    EXPECT_EQ(beats[0]["notes"][1]["effect"]["grace"]["fret"], 2);
}

}
