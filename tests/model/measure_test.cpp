/*
 * Compiles small score documents with compileMeasure and checks either the fields of the resulting
 * record or the way the compile is refused. The tables of refusals start from one base document: a
 * row's change edits its first bar, compileBar compiles it, and expectOutcome compares the result
 * with the row's outcome. The other tests put documents together with ScoreBuilder and read the
 * record field by field, defaults included. A last test calls readBendPoints directly.
 */
#include "model/measure.h"

#include "model/outcome.h"
#include "model/score_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using tesk::Json;
using namespace tesk::testing;

// bar only selects the measure in the first track. The whole header list goes along because a
// measure names its own header through headerIndex. The document is const, so the keys looked up
// here must exist; nothing is created on the way.
tesk::Measure compileBar(const Json& document, std::size_t bar = 0, int stringCount = 6)
{
    const Json& song = document["song"];
    return tesk::compileMeasure(song["tracks"][0]["measures"][bar], song["measureHeaders"], stringCount,
        static_cast<int>(song["measureHeaders"].size()));
}

// This helper and the three after it return references into the document, so writing through them
// edits it in place. On a non-const document operator[] adds what is missing, so a misspelled key
// would grow a new member and not fail.
Json& headerOf(Json& document)
{
    return document["song"]["measureHeaders"][0];
}

Json& measureOf(Json& document)
{
    return document["song"]["tracks"][0]["measures"][0];
}

Json& beatOf(Json& document)
{
    return measureOf(document)["voices"][0]["beats"][0];
}

Json& noteOf(Json& document)
{
    return beatOf(document)["notes"][0];
}

// The grace effect is there from the start so that setGrace changes one key of a full object. On a
// note without it, setGrace would create an object holding nothing but that key.
Json graceNote()
{
    Json grace = kind("GraceEffect");
    Json result = note(1, 3);
    result["effect"]["grace"] = grace;
    return result;
}

// Two bars of 4/4; the first holds one quarter with a grace note on string 1.
Json baseDocument()
{
    // The second bar is needed for the headerIndex rows: with two headers, index 1 is the last one
    // allowed and 2 the first refused.
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {graceNote()})).bar();
    return builder.document();
}

// One table row: change edits a fresh base document, and outcome says whether compiling it is
// accepted, refused with a given message, or stopped by an error of the JSON library.
struct LimitCase {
    const char* name;
    std::function<void(Json&)> change;
    Outcome outcome;
};

// The template keeps the type of the value up to the document: true stays a boolean, 255.9 a
// double and 4294967297 a 64-bit integer, which the rows on wrong types and large numbers depend
// on. The closure copies the value but only the pointer of key, so key should be a literal.
template<typename Value>
std::function<void(Json&)> setHeader(const char* key, Value value)
{
    return [=](Json& d) { headerOf(d)[key] = value; };
}

template<typename Value>
std::function<void(Json&)> setNote(const char* key, Value value)
{
    return [=](Json& d) { noteOf(d)[key] = value; };
}

template<typename Value>
std::function<void(Json&)> setGrace(const char* key, Value value)
{
    return [=](Json& d) { noteOf(d)["effect"]["grace"][key] = value; };
}

// The numerator is a plain number, while the denominator is an object with its number under value.
std::function<void(Json&)> setTimeSignature(int numerator, int denominator)
{
    return [=](Json& d) {
        headerOf(d)["timeSignature"]["numerator"] = numerator;
        headerOf(d)["timeSignature"]["denominator"]["value"] = denominator;
    };
}

// A tuplet puts enters notes in the time of times: a quarter of 960 ticks in 3:2 lasts 960 * 2 / 3
// = 640.
std::function<void(Json&)> setDuration(int value, int enters, int times)
{
    return [=](Json& d) {
        Json& length = beatOf(d)["duration"];
        length["value"] = value;
        length["tuplet"]["enters"] = enters;
        length["tuplet"]["times"] = times;
    };
}

// Fills the second voice, which is empty in the base document. The first voice already has a beat,
// so the accepted row of 4096 has 4097 beats in the bar: the limit counts each voice by itself,
// whatever its message says.
std::function<void(Json&)> addBeats(int count)
{
    return [=](Json& d) {
        Json& beats = measureOf(d)["voices"][1]["beats"];
        for (int i = 0; i < count; ++i)
            beats.push_back(emptyBeat());
        // Every beat gets the same valid start, so that only the number of beats decides the
        // outcome.
        for (Json& each : beats)
            each["start"] = 960;
    };
}

std::function<void(Json&)> addNotes(int count)
{
    // Counts from 1 because the base beat already has one note, so addNotes(16) adds 15. Strings
    // run 2 to 6 and then 1 again, and frets stay at 16 or below, so no other limit is reached
    // first.
    return [=](Json& d) {
        for (int i = 1; i < count; ++i)
            beatOf(d)["notes"].push_back(note(1 + i % 6, i));
    };
}

const char* const outOfBounds = "Score value out of bounds";

TEST(CompileMeasure, EveryLimitHoldsAtItsBoundaryAndRefusesOnePast)
{
    // The largest signed 32-bit number, held in a long long so that maxTick + 1 is 2147483648 and
    // does not overflow. Being static constexpr, it can be used in the lambdas without a capture.
    static constexpr long long maxTick = 2147483647;
    // Rows mostly come in pairs, the last value accepted and the first refused. The key signature
    // holds accidentals and then mode, so {-7, 1} is seven flats in minor. Some values pass the
    // range and fail a second check with its own message: a grace duration of 24 lies between the
    // accepted 1 and 128 but is still refused, and so is a tremolo picking of 64.
    const LimitCase cases[] = {
        {"unchanged", [](Json&) {}, accepted()},
        {"lineBreak 2", [](Json& d) { measureOf(d)["lineBreak"]["value"] = 2; }, accepted()},
        {"lineBreak 3", [](Json& d) { measureOf(d)["lineBreak"]["value"] = 3; }, refused(outOfBounds)},
        {"lineBreak -1", [](Json& d) { measureOf(d)["lineBreak"]["value"] = -1; }, refused(outOfBounds)},
        {"headerIndex 1 of 2", [](Json& d) { measureOf(d)["headerIndex"] = 1; }, accepted()},
        {"headerIndex 2 of 2", [](Json& d) { measureOf(d)["headerIndex"] = 2; }, refused(outOfBounds)},
        {"headerIndex -1", [](Json& d) { measureOf(d)["headerIndex"] = -1; }, refused(outOfBounds)},
        {"time 128/128", setTimeSignature(128, 128), accepted()},
        {"time 1/1", setTimeSignature(1, 1), accepted()},
        {"numerator 129", setTimeSignature(129, 4), refused(outOfBounds)},
        {"numerator 0", setTimeSignature(0, 4), refused(outOfBounds)},
        {"denominator 129", setTimeSignature(4, 129), refused(outOfBounds)},
        {"denominator 0", setTimeSignature(4, 0), refused(outOfBounds)},
        {"bar start at the tick limit", setHeader("start", maxTick), accepted()},
        {"bar start past the tick limit", setHeader("start", maxTick + 1), refused(outOfBounds)},
        {"bar start -1", setHeader("start", -1), refused(outOfBounds)},
        {"repeatClose 255", setHeader("repeatClose", 255), accepted()},
        {"repeatClose 256", setHeader("repeatClose", 256), refused(outOfBounds)},
        {"repeatClose -2", setHeader("repeatClose", -2), refused(outOfBounds)},
        {"repeatAlternative 255", setHeader("repeatAlternative", 255), accepted()},
        {"repeatAlternative 256", setHeader("repeatAlternative", 256), refused(outOfBounds)},
        {"repeatAlternative -1", setHeader("repeatAlternative", -1), refused(outOfBounds)},
        {"key -7 minor", setHeader("keySignature", Json{{"value", {-7, 1}}}), accepted()},
        {"key 8 sharps", setHeader("keySignature", Json{{"value", {8, 0}}}), refused(outOfBounds)},
        {"key -8 flats", setHeader("keySignature", Json{{"value", {-8, 0}}}), refused(outOfBounds)},
        {"key mode 2", setHeader("keySignature", Json{{"value", {0, 2}}}), refused(outOfBounds)},
        {"beam group 128", [](Json& d) { headerOf(d)["timeSignature"]["beams"] = {128, 0}; }, accepted()},
        {"beam group 129", [](Json& d) { headerOf(d)["timeSignature"]["beams"] = {2, 129}; }, refused(outOfBounds)},
        {"beat start at the tick limit", [](Json& d) { beatOf(d)["start"] = maxTick; }, accepted()},
        {"beat start past the tick limit", [](Json& d) { beatOf(d)["start"] = maxTick + 1; }, refused(outOfBounds)},
        {"beat start -1", [](Json& d) { beatOf(d)["start"] = -1; }, refused(outOfBounds)},
        {"duration 128 in 128:128", setDuration(128, 128, 128), accepted()},
        {"duration value 129", setDuration(129, 1, 1), refused(outOfBounds)},
        {"duration value 0", setDuration(0, 1, 1), refused(outOfBounds)},
        {"tuplet enters 129", setDuration(4, 129, 1), refused(outOfBounds)},
        {"tuplet enters 0", setDuration(4, 0, 1), refused(outOfBounds)},
        {"tuplet times 129", setDuration(4, 1, 129), refused(outOfBounds)},
        {"tuplet times 0", setDuration(4, 1, 0), refused(outOfBounds)},
        {"string 6 of 6", setNote("string", 6), accepted()},
        {"string 7 of 6", setNote("string", 7), refused(outOfBounds)},
        {"string 0", setNote("string", 0), refused(outOfBounds)},
        {"fret -1", setNote("value", -1), accepted()},
        {"fret 255", setNote("value", 255), accepted()},
        {"fret 256", setNote("value", 256), refused(outOfBounds)},
        {"fret -2", setNote("value", -2), refused(outOfBounds)},
        {"velocity 0", setNote("velocity", 0), accepted()},
        {"velocity 127", setNote("velocity", 127), accepted()},
        {"velocity 128", setNote("velocity", 128), refused(outOfBounds)},
        {"velocity -1", setNote("velocity", -1), refused(outOfBounds)},
        {"grace fret 255", setGrace("fret", 255), accepted()},
        {"grace fret 256", setGrace("fret", 256), refused(outOfBounds)},
        {"grace fret -2", setGrace("fret", -2), refused(outOfBounds)},
        {"grace velocity 128", setGrace("velocity", 128), refused(outOfBounds)},
        {"grace duration 128", setGrace("duration", 128), accepted()},
        {"grace duration 1", setGrace("duration", 1), accepted()},
        {"grace duration 256", setGrace("duration", 256), refused(outOfBounds)},
        {"grace duration 0", setGrace("duration", 0), refused(outOfBounds)},
        {"grace duration 24", setGrace("duration", 24), refused("Invalid grace duration")},
        {"grace transition 3", setGrace("transition", Json{{"value", 3}}), accepted()},
        {"grace transition 4", setGrace("transition", Json{{"value", 4}}), refused(outOfBounds)},
        {"tremolo picking 32",
            [](Json& d) { noteOf(d)["effect"]["tremoloPicking"] = {{"duration", duration(32)}}; }, accepted()},
        {"tremolo picking 64",
            [](Json& d) { noteOf(d)["effect"]["tremoloPicking"] = {{"duration", duration(64)}}; },
            refused("Invalid tremolo picking duration")},
        {"sound duration 1000", setNote("durationPercent", 1000), accepted()},
        {"sound duration 1000.5", setNote("durationPercent", 1000.5), refused("Invalid note sound duration")},
        {"sound duration 0", setNote("durationPercent", 0.0), refused("Invalid note sound duration")},
        {"sound duration NaN", setNote("durationPercent", std::nan("")), refused("Invalid note sound duration")},
        {"16 notes in a beat", addNotes(16), accepted()},
        {"17 notes in a beat", addNotes(17), refused("Too many notes in beat")},
        {"4096 beats in a voice", addBeats(4096), accepted()},
        {"4097 beats in a voice", addBeats(4097), refused("Too many beats in bar")},
        {"three voices", [](Json& d) { measureOf(d)["voices"].push_back(kind("Voice")); },
            refused("Unsupported voice count")},
    };
    // Each row gets a new document, so an edit that is refused cannot spoil the rows after it.
    for (const auto& c : cases) {
        Json document = baseDocument();
        c.change(document);
        // The compile is passed as a callable, so that expectOutcome runs it itself and can see an
        // error raised from it.
        expectOutcome(c.outcome, c.name, [&] { compileBar(document); });
    }
}

TEST(CompileMeasure, WrongTypesAndMissingKeysRaiseTheLibraryErrors)
{
    // The last two rows are accepted on purpose. A header start of true is read as 1, although a
    // beat start of true is an error, so the two are not read alike. A fret of 255.9 becomes 255,
    // the highest fret allowed; rounding it would give 256 and a refusal.
    const LimitCase cases[] = {
        {"beat start as boolean", [](Json& d) { beatOf(d)["start"] = true; },
            libraryError("type must be number, but is boolean")},
        {"string as text", setNote("string", "1"), libraryError("type must be number, but is string")},
        {"fret as boolean", setNote("value", true), libraryError("type must be number, but is boolean")},
        {"grace duration as boolean", setGrace("duration", true), libraryError("type must be number, but is boolean")},
        {"repeat open as number", setHeader("isRepeatOpen", 1), libraryError("type must be boolean, but is number")},
        {"palm mute as text", [](Json& d) { noteOf(d)["effect"]["palmMute"] = "yes"; },
            libraryError("type must be boolean, but is string")},
        {"beat text as number", [](Json& d) { beatOf(d)["text"] = 5; }, libraryError("type must be string")},
        {"marker title as number", setHeader("marker", Json{{"title", 3}}), libraryError("type must be string")},
        {"display without breakBeam", [](Json& d) { beatOf(d)["display"].erase("breakBeam"); },
            libraryError("key 'breakBeam' not found")},
        {"note without velocity", [](Json& d) { noteOf(d).erase("velocity"); },
            libraryError("key 'velocity' not found")},
        {"header without timeSignature", [](Json& d) { headerOf(d).erase("timeSignature"); },
            libraryError("key 'timeSignature' not found")},
        {"measure without voices", [](Json& d) { measureOf(d).erase("voices"); }, libraryError("key 'voices' not found")},
        {"beat that is a number", [](Json& d) { beatOf(d) = 4; }, libraryError("with number")},
        {"header start as boolean counts as 1", setHeader("start", true), accepted()},
        {"fret as double is truncated", setNote("value", 255.9), accepted()},
    };
    for (const auto& c : cases) {
        Json document = baseDocument();
        c.change(document);
        expectOutcome(c.outcome, c.name, [&] { compileBar(document); });
    }
}

TEST(CompileMeasure, NumbersBeyond32BitsAreOutOfBoundsNotWrapped)
{
    // Cutting 2^32 + 1 down to 32 bits gives 1, a valid string, and 2^32 + 4 gives a valid
    // numerator of 4, so the range must be checked on the wide value. Converting 1e300 or NaN to
    // an integer is undefined in C++, so doubles need their check before the conversion. NaN also
    // makes every ordering comparison false, which a test for too small or too large alone would
    // let through. The status has no refusal here and is clamped.
    const LimitCase cases[] = {
        {"string 2^32 + 1", setNote("string", 4294967297LL), refused(outOfBounds)},
        {"fret 1e300", setNote("value", 1e300), refused(outOfBounds)},
        {"fret -1e300", setNote("value", -1e300), refused(outOfBounds)},
        {"velocity NaN", setNote("velocity", std::nan("")), refused(outOfBounds)},
        {"velocity 2^64 - 1", setNote("velocity", std::numeric_limits<std::uint64_t>::max()), refused(outOfBounds)},
        {"numerator 2^32 + 4", [](Json& d) { headerOf(d)["timeSignature"]["numerator"] = 4294967300LL; },
            refused(outOfBounds)},
        {"status 1e300 is clamped, not undefined", [](Json& d) { beatOf(d)["status"]["value"] = 1e300; }, accepted()},
    };
    for (const auto& c : cases) {
        Json document = baseDocument();
        c.change(document);
        expectOutcome(c.outcome, c.name, [&] { compileBar(document); });
    }
}

// length is what the time signature asks for, and voiceLength0 what the beats of the first voice
// add up to, both in ticks with 960 to a quarter. mismatch is expected where a used voice differs
// from the bar.
struct LengthCase {
    const char* name;
    int numerator, denominator;
    std::vector<Json> voice0;
    std::vector<Json> voice1;
    int length;
    double voiceLength0;
    bool used0, used1;
    bool mismatch;
};

TEST(CompileMeasure, VoiceLengthsAreExactAndMismatchOnlyWhenUsed)
{
    const Json tripletQuarter = beat(duration(4, false, 3, 2));
    // A sixteenth has 240 ticks, so in 7:4 it lasts 240 * 4 / 7, about 137.14. Seven of them make
    // exactly 960, and the dotted half adds 2880 to reach 3840. Summing whole ticks would give 7 *
    // 137 = 959 and a false mismatch, which is why voice lengths are kept as fractions.
    const Json septupletSixteenth = beat(duration(16, false, 7, 4));
    // Seven eighths make 7 * 480 = 3360 of 3840, a mismatch. Two empty beats add nothing and leave
    // their voice unused, so its length of 0 is no mismatch. A half rest does mark the voice as
    // used, and 1920 of 3840 is then too short.
    const LengthCase cases[] = {
        {"3/4 half and quarter", 3, 4, {beat(duration(2)), beat(duration(4))}, {}, 2880, 2880.0, true, false, false},
        {"4/4 triplet quarters and a half", 4, 4, {tripletQuarter, tripletQuarter, tripletQuarter, beat(duration(2))},
            {}, 3840, 3840.0, true, false, false},
        {"4/4 seven eighths", 4, 4, std::vector<Json>(7, beat(duration(8))), {}, 3840, 3360.0, true, false, true},
        {"4/4 septuplets and a dotted half", 4, 4,
            {septupletSixteenth, septupletSixteenth, septupletSixteenth, septupletSixteenth, septupletSixteenth,
                septupletSixteenth, septupletSixteenth, beat(duration(2, true))},
            {}, 3840, 3840.0, true, false, false},
        {"empty beats never mismatch", 4, 4, {emptyBeat(), emptyBeat()}, {beat(duration(1))}, 3840, 0.0, false, true,
            false},
        {"rests count like played beats", 4, 4, {rest(duration(2))}, {}, 3840, 1920.0, true, false, true},
    };
    for (const auto& c : cases) {
        ScoreBuilder builder;
        builder.bar(c.numerator, c.denominator);
        for (const Json& each : c.voice0)
            builder.beat(each);
        // Beats added from here on go to the second voice of the same bar. When voice1 has no
        // beats the voice stays empty, and must count as unused.
        builder.voice(1);
        for (const Json& each : c.voice1)
            builder.beat(each);
        const tesk::Measure measure = compileBar(builder.document());
        EXPECT_EQ(measure.length, c.length) << c.name;
        // Sevenths have no exact binary form, so the sum is compared within a small tolerance.
        EXPECT_NEAR(measure.voiceLength[0], c.voiceLength0, 1e-9) << c.name;
        EXPECT_EQ(measure.voiceUsed[0], c.used0) << c.name;
        EXPECT_EQ(measure.voiceUsed[1], c.used1) << c.name;
        EXPECT_EQ(measure.durationMismatch, c.mismatch) << c.name;
        EXPECT_FALSE(measure.suppressMismatchWarning) << c.name;
        // Empty beats add no length but still get a record: the row with two of them and a whole
        // note gives three beats.
        EXPECT_EQ(measure.beats.size(), c.voice0.size() + c.voice1.size()) << c.name;
    }
}

TEST(CompileMeasure, TripletBeatsKeepTheirRoundedTicks)
{
    ScoreBuilder builder;
    builder.bar().beats(3, beat(duration(4, false, 3, 2))).beat(beat(duration(2)));
    const tesk::Measure measure = compileBar(builder.document());
    EXPECT_EQ(measure.beats[0].ticks, 640);
    // The first bar starts at tick 960, not 0. The second triplet quarter therefore starts at
    // 1600, and the half note, after three times 640, at 2880.
    EXPECT_EQ(measure.beats[1].start, 960 + 640);
    EXPECT_EQ(measure.beats[3].start, 960 + 1920);
}

TEST(CompileMeasure, HeaderFieldsAreJoinedIntoTheRecord)
{
    ScoreBuilder builder;
    // The bar under test is the second one. The 6/8 bar before it takes 6 * 480 = 2880 ticks, so a
    // start of 960 + 2880 shows that the second header was used and not the first.
    builder.bar(6, 8).bar(3, 4);
    Json& header = builder.lastHeader();
    header["isRepeatOpen"] = true;
    header["hasDoubleBar"] = true;
    header["repeatClose"] = 2;
    header["repeatAlternative"] = 5;
    header["keySignature"]["value"] = {-3, 1};
    header["tripletFeel"]["value"] = 2;
    header["marker"] = kind("Marker");
    header["marker"]["title"] = "Chorus";
    header["direction"] = {{"$type", "DirectionSign"}, {"name", "Segno"}};
    // Has no name, unlike the direction above. The record then holds an empty text, and compiling
    // raises no error.
    header["fromDirection"] = {{"$type", "DirectionSign"}};
    header["timeSignature"]["beams"] = {3, 3};
    builder.lastMeasure()["lineBreak"]["value"] = 1;
    const tesk::Measure measure = compileBar(builder.document(), 1);

    EXPECT_EQ(measure.numerator, 3);
    EXPECT_EQ(measure.denominator, 4);
    EXPECT_EQ(measure.start, 960 + 2880);
    EXPECT_EQ(measure.length, 2880);
    EXPECT_EQ(measure.headerIndex, 1);
    EXPECT_TRUE(measure.isRepeatOpen);
    EXPECT_TRUE(measure.hasDoubleBar);
    EXPECT_EQ(measure.repeatClose, 2);
    EXPECT_EQ(measure.repeatAlternative, 5);
    EXPECT_EQ(measure.keyAccidentals, -3);
    EXPECT_EQ(measure.keyMode, 1);
    EXPECT_EQ(measure.tripletFeel, 2);
    EXPECT_TRUE(measure.hasMarker);
    EXPECT_EQ(measure.markerTitle, "Chorus");
    EXPECT_EQ(measure.direction, "Segno");
    EXPECT_EQ(measure.fromDirection, "");
    EXPECT_EQ(measure.beams, (std::vector<int>{3, 3}));
    EXPECT_EQ(measure.lineBreak, 1);

    // Two kinds of absence on the same bar, compiled again: a key that is gone and a member that
    // is null. Both must give plain defaults and not an error.
    builder.lastMeasure().erase("lineBreak");
    builder.lastHeader()["marker"] = nullptr;
    const tesk::Measure plain = compileBar(builder.document(), 1);
    EXPECT_EQ(plain.lineBreak, 0);
    EXPECT_FALSE(plain.hasMarker);
    EXPECT_EQ(plain.markerTitle, "");
}

TEST(CompileMeasure, BeatsOfBothVoicesFollowEachOtherWithTheirFields)
{
    Json first = beat(duration(8, true), {note(2, 5), note(1, 7)});
    first["text"] = "let ring";
    first["octave"]["value"] = 3;
    first["effect"]["slapEffect"]["value"] = 2;
    first["effect"]["pickStroke"]["value"] = 1;
    first["effect"]["vibrato"] = true;
    // Only the direction is given, so the strokeValue of 16 expected below is a default for a
    // stroke without a value.
    first["effect"]["stroke"] = {{"direction", {{"value", 2}}}};
    first["effect"]["chord"] = kind("Chord");
    first["effect"]["chord"]["name"] = "Am7";
    Json change = kind("MixTableChange");
    change["tempo"] = kind("MixTableItem");
    change["tempo"]["value"] = 132;
    // Has no display member, so wahDisplay must come out false while the value is still read.
    change["wah"] = {{"value", 40}};
    first["effect"]["mixTableChange"] = change;
    first["display"]["forceBeam"] = true;
    first["display"]["breakSecondary"] = 2;
    Json second = beat(duration(4));
    // A beat may lack display altogether and then gets default beam fields. A display that is
    // present but lacks breakBeam is an error, as the table of wrong types shows.
    second.erase("display");
    // The points are listed with the later position first; the record must hold them by position,
    // so the one at 6 with value 1 ends up second.
    second["effect"]["tremoloBar"] = {{"points", {{{"position", 6}, {"value", 1}}, {{"position", 0}}}}};

    ScoreBuilder builder;
    builder.bar().beat(first).voice(1).beat(second);
    const tesk::Measure measure = compileBar(builder.document());
    // Both voices land in one flat list, the first voice before the second, and voice tells them
    // apart. This check is fatal because the references below index the list.
    ASSERT_EQ(measure.beats.size(), 2u);
    const tesk::Beat& a = measure.beats[0];
    EXPECT_EQ(a.voice, 0);
    EXPECT_EQ(a.ticks, 720);
    EXPECT_TRUE(a.isDotted);
    EXPECT_EQ(a.durationValue, 8);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.text, "let ring");
    EXPECT_EQ(a.octave, 3);
    EXPECT_EQ(a.slapEffect, 2);
    EXPECT_EQ(a.pickStroke, 1);
    EXPECT_TRUE(a.vibrato);
    EXPECT_EQ(a.strokeDirection, 2);
    EXPECT_EQ(a.strokeValue, 16);
    EXPECT_EQ(a.chordName, "Am7");
    EXPECT_EQ(a.chord["name"], "Am7");
    EXPECT_EQ(a.tempo, 132);
    EXPECT_EQ(a.wahValue, 40);
    EXPECT_FALSE(a.wahDisplay);
    // The record keeps the whole change as JSON beside the tempo and wah values taken out of it.
    EXPECT_EQ(a.mixTableChange, change);
    EXPECT_TRUE(a.forceBeam);
    EXPECT_EQ(a.breakSecondary, 2);
    ASSERT_EQ(a.notes.size(), 2u);
    EXPECT_EQ(a.notes[0].string, 2);
    EXPECT_EQ(a.notes[1].fret, 7);
    // The octave was set on the beat only; each note's record carries it along.
    EXPECT_EQ(a.notes[1].octave, 3);

    const tesk::Beat& b = measure.beats[1];
    EXPECT_EQ(b.voice, 1);
    // The second voice starts again at the beginning of the bar, and does not continue after the
    // 720 ticks of the first.
    EXPECT_EQ(b.start, 960);
    EXPECT_EQ(b.beamDirection, 0);
    EXPECT_FALSE(b.breakBeam);
    EXPECT_FALSE(b.forceBeam);
    EXPECT_EQ(b.text, "");
    EXPECT_EQ(b.tempo, 0);
    // -1 stands for a beat without a wah change, where the missing tempo above is 0.
    EXPECT_EQ(b.wahValue, -1);
    EXPECT_TRUE(b.chord.is_null());
    EXPECT_TRUE(b.mixTableChange.is_null());
    EXPECT_EQ(b.strokeValue, 0);
    ASSERT_EQ(b.tremoloBar.size(), 2u);
    EXPECT_EQ(b.tremoloBar[0].position, 0);
    EXPECT_EQ(b.tremoloBar[1].value, 1);
}

TEST(CompileMeasure, NoteEffectsAndTheirDefaults)
{
    Json plain = note(1, 0);
    Json rich = note(2, 12);
    rich["velocity"] = 127;
    rich["type"]["value"] = 2;
    rich["swapAccidentals"] = true;
    rich["durationPercent"] = 0.5;
    // These keys are spelled as the compiler reads them; a wrong one would leave its flag false
    // and fail the joint check of r below.
    for (const char* key : {"ghostNote", "hammer", "letRing", "palmMute", "vibrato", "accentuatedNote",
             "heavyAccentuatedNote", "staccato"})
        rich["effect"][key] = true;
    rich["effect"]["leftHandFinger"]["value"] = 2;
    rich["effect"]["slides"] = {{{"value", 1}}, {{"value", -2}}};
    rich["effect"]["harmonic"] = {{"$type", "ArtificialHarmonic"}, {"type", 2}, {"pitch", {{"value", 7}}},
        {"octave", {{"value", 1}}}};
    // A trill without a fret. It must read as fret 0, whereas a note with no trill at all gives
    // -1.
    rich["effect"]["trill"] = {{"duration", {{"value", 32}}}};
    rich["effect"]["grace"] = kind("GraceEffect");
    rich["effect"]["grace"]["isDead"] = true;
    // Out of order, and with two points at position 6. Sorting by position has to be stable: the
    // result is 0, 6 with value 1, 6 with value 2, 12. An unstable sort could swap the middle two
    // and change the bend.
    rich["effect"]["bend"] = {{"points", {{{"position", 6}, {"value", 1}}, {{"position", 0}},
                                          {{"position", 6}, {"value", 2}}, {{"position", 12}}}}};
    // Objects that are present but empty. The harmonic then counts as type 1, not 0 as for a note
    // without one, the trill gets fret 0, and the erased durationPercent reads as 1.0.
    Json noType = note(3, 5);
    noType["effect"]["harmonic"] = Json::object();
    noType["effect"]["trill"] = Json::object();
    noType.erase("durationPercent");
    Json tapped = note(4, 5);
    tapped["effect"]["harmonic"] = kind("TappedHarmonic");

    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {plain, rich, noType, tapped}));
    const tesk::Measure measure = compileBar(builder.document());
    const auto& notes = measure.beats[0].notes;
    ASSERT_EQ(notes.size(), 4u);

    const tesk::Note& p = notes[0];
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.velocity, 95);
    EXPECT_FALSE(p.ghostNote || p.staccato || p.swapAccidentals);
    EXPECT_EQ(p.leftHandFinger, -1);
    EXPECT_EQ(p.harmonicType, 0);
    EXPECT_EQ(p.harmonicFret, 12);
    EXPECT_EQ(p.trillFret, -1);
    // Filled in although the note has no trill, just as harmonicFret is 12 without a harmonic.
    // Only trillFret and harmonicType tell whether the effect is there.
    EXPECT_EQ(p.trillDuration, 16);
    EXPECT_EQ(p.tremoloPicking, 0);
    EXPECT_FALSE(p.grace.has_value());
    EXPECT_TRUE(p.bend.empty());
    EXPECT_DOUBLE_EQ(p.durationPercent, 1.0);

    const tesk::Note& r = notes[1];
    EXPECT_EQ(r.type, 2);
    // Joined with &&, so a failure does not tell which of the nine flags was lost.
    EXPECT_TRUE(r.ghostNote && r.hammer && r.letRing && r.palmMute && r.vibrato && r.accentuatedNote &&
        r.heavyAccentuatedNote && r.staccato && r.swapAccidentals);
    EXPECT_EQ(r.leftHandFinger, 2);
    EXPECT_EQ(r.rightHandFinger, -1);
    EXPECT_EQ(r.slides, (std::vector<int>{1, -2}));
    EXPECT_EQ(r.harmonicType, 2);
    EXPECT_EQ(r.harmonicPitch, 7);
    EXPECT_EQ(r.harmonicOctave, 1);
    EXPECT_EQ(r.trillFret, 0);
    EXPECT_EQ(r.trillDuration, 32);
    EXPECT_DOUBLE_EQ(r.durationPercent, 0.5);
    ASSERT_TRUE(r.grace.has_value());
    EXPECT_EQ(r.grace->duration, 32);
    // The note itself has velocity 127, so 95 shows that the grace note does not take over the
    // velocity of its note.
    EXPECT_EQ(r.grace->velocity, 95);
    EXPECT_TRUE(r.grace->isDead);
    EXPECT_FALSE(r.grace->isOnBeat);
    ASSERT_EQ(r.bend.size(), 4u);
    const int positions[] = {0, 6, 6, 12};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(r.bend[i].position, positions[i]) << i;
    EXPECT_EQ(r.bend[1].value, 1) << "equal positions keep document order";
    EXPECT_EQ(r.bend[2].value, 2) << "equal positions keep document order";

    EXPECT_EQ(notes[2].harmonicType, 1);
    EXPECT_EQ(notes[2].harmonicFret, 12);
    EXPECT_EQ(notes[2].trillFret, 0);
    EXPECT_DOUBLE_EQ(notes[2].durationPercent, 1.0);
    EXPECT_EQ(notes[3].harmonicType, 3) << "a tapped harmonic straight from its default object compiles";
    EXPECT_EQ(notes[3].harmonicFret, 12);
}

TEST(ReadBendPoints, NullOrPointlessBendsGiveNoPoints)
{
    // A default Json is null. Like an effect object without points, it means no bend and is not an
    // error, so callers need not test for it first.
    EXPECT_TRUE(tesk::readBendPoints(Json()).empty());
    EXPECT_TRUE(tesk::readBendPoints(kind("BendEffect")).empty());
    EXPECT_TRUE(tesk::readBendPoints(Json{{"type", 1}}).empty());
    // The braces matter: a list of pairs that each start with a string becomes an object, and the
    // extra pair of braces around it makes an array holding that one object.
    const auto points = tesk::readBendPoints(Json{{"points", {{{"position", 3}, {"value", 4}, {"vibrato", true}}}}});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(points[0].vibrato);
    EXPECT_EQ(points[0].value, 4);
}

}
