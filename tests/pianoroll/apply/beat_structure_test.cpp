/*
 * Tests the functions that cut, tie, fit and remove beats and notes, and the one that appends
 * bars. Most tests build a small score with ScoreBuilder, run one operation and compare the voice
 * as short texts, so rhythm, notes and ties are checked together. Functions that take the measures
 * as const put changed bars into a WorkingMeasures, which the tests then read, while
 * beatStartingAt changes the measure it is given. Ticks are absolute: the first bar starts at 960,
 * a quarter note lasts 960 and a 4/4 bar 3840. Where a refusal's result is read back, the voice
 * must be as it was.
 */
#include "pianoroll/apply/beat_structure.h"

#include "apply_fixture.h"
#include "editing/ties.h"
#include "editing/rhythmic_parts.h"

#include <gtest/gtest.h>

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace pr = tesk::pianoRoll;

// The beats are added in order and need not fill the bar; with an empty list no beat is added at
// all.
Json oneBar(const std::vector<Json>& beats)
{
    ScoreBuilder builder;
    builder.bar();
    for (const Json& each : beats)
        builder.beat(each);
    return builder.take();
}

tesk::Score oneBarScore(const std::vector<Json>& beats)
{
    return tesk::Score(oneBar(beats));
}

// Returns a reference into the document, so edits through it change the document. It must not be
// used once the document is gone or its arrays have been resized.
Json& firstMeasure(Json& document)
{
    return document["song"]["tracks"][0]["measures"][0];
}

// The tick is absolute, grain is the length wanted for a newly made beat, and expected is the
// index of the beat that starts at the tick, or -1 for a refusal. The voice texts are not compared
// for a refusal, where the whole measure is compared instead.
struct BeatAtCase {
    const char* name;
    std::vector<Json> beats;
    int tick;
    int grain;
    int expected;
    std::vector<std::string> voice;
};

TEST(BeatStartingAt, FindsSplitsOrMakesTheBeat)
{
    // The bar runs from 960 to 4800. Tick 1200 cuts the quarter rest into 1200 - 960 = 240 and
    // 720. Tick 4560 in an empty voice leaves a gap of 3600, written as 720 + 2880, and only 240
    // of the wanted 960 fit before the bar ends. A grain of 640 falls back to a beat of 60. Tick
    // 970 would need a piece of 10 ticks, which the rhythm cannot write.
    const BeatAtCase cases[] = {
        {"existing start", {beat(duration(4), {note(1, 3)}), rest(duration(4))}, 1920, 240, 1, {"960:1/3", "960r"}},
        {"placeholder dropped", {emptyBeat(), beat(duration(4), {note(1, 3)})}, 960, 240, 0, {"960:1/3"}},
        {"quarter rest split at a sixteenth", {rest(duration(4))}, 1200, 240, 1, {"240r", "720r"}},
        {"note split keeps the attack first", {beat(duration(4), {note(2, 5)})}, 1440, 240, 1, {"480:2/5", "480:2/5~"}},
        {"empty voice: gap rest and a sixteenth", {}, 1440, 240, 1, {"480r", "240r"}},
        {"odd grain makes a sixty-fourth", {}, 960, 640, 0, {"60r"}},
        {"quarter grain", {}, 960, 960, 0, {"960r"}},
        {"new beat shortened to the bar end", {}, 4560, 960, 2, {"720r", "2880r", "240r"}},
        {"unspellable span before the tick refuses", {rest(duration(4))}, 970, 240, -1, {"960r"}},
        {"unspellable gap refuses", {}, 975, 240, -1, {}},
        {"no room before the bar end refuses", {}, 4750, 240, -1, {}},
        {"tick past the bar refuses", {}, 4800, 240, -1, {}},
    };
    for (const BeatAtCase& c : cases) {
        ScoreBuilder builder;
        builder.bar();
        for (const Json& each : c.beats)
            builder.beat(each);
        Json document = builder.take();
        Json& measure = firstMeasure(document);
        // A full copy, because a refusal must also leave alone the members that voiceText does not
        // show.
        const Json before = measure;
        EXPECT_EQ(pr::beatStartingAt(measure, 0, 960, 3840, c.tick, c.grain), c.expected) << c.name;
        if (c.expected < 0) {
            EXPECT_EQ(measure, before) << c.name;
            continue;
        }
        EXPECT_EQ(voiceText(measure), c.voice) << c.name;
        // The right index is not enough: the beat found or made there must also carry the tick as
        // its stored start.
        EXPECT_EQ(measure["voices"][0]["beats"][static_cast<std::size_t>(c.expected)]["start"], c.tick) << c.name;
    }
}

struct SplitBeatCase {
    const char* name;
    // Ticks of the pieces in order, adding up to the quarter's 960. Each must be writable as a
    // single note value, because the test keeps only the first part that rhythmicParts returns.
    std::vector<int> parts;
    std::vector<std::string> pieces;
    std::vector<double> percents;  // of the first note of each piece holding one
};

TEST(SplitBeat, LaterPiecesCarryTiesAndSilentPiecesRest)
{
    // A durationPercent of 0.5 makes the quarter sound for 480 of its 960 ticks. Cut at 240, the
    // first piece sounds in full and the second holds the remaining 240 of its 720. Cut at 720,
    // the first piece holds all 480, so the last 240 ticks are a rest and add no entry to the
    // percents.
    const SplitBeatCase cases[] = {
        {"short then long", {240, 720}, {"240:1/5", "720:1/5~"}, {1.0, 240.0 / 720}},
        {"long then short", {720, 240}, {"720:1/5", "240r"}, {480.0 / 720}},
    };
    const Json quarter = beat(duration(4), {withLength(note(1, 5), 0.5)});
    for (const SplitBeatCase& c : cases) {
        std::vector<Json> parts;
        for (const int ticks : c.parts) {
            std::vector<Json> one;
            ASSERT_TRUE(pr::rhythmicParts(ticks, one));
            parts.push_back(one.front());
        }
        std::vector<Json> first(parts.begin(), parts.begin() + 1);
        std::vector<Json> second(parts.begin() + 1, parts.end());
        // The beat is split in two calls. The first passes true for the piece with the attack and
        // offset 0; the second passes false and the ticks already covered, from which the sound
        // still left for the later pieces follows.
        std::vector<Json> pieces = pr::splitBeat(quarter, first, true, 0);
        for (Json& piece : pr::splitBeat(quarter, second, false, c.parts.front()))
            pieces.push_back(std::move(piece));
        std::vector<std::string> texts;
        std::vector<double> percents;
        for (const Json& piece : pieces) {
            texts.push_back(beatText(piece));
            if (!piece["notes"].empty())
                percents.push_back(piece["notes"][0]["durationPercent"].get<double>());
        }
        EXPECT_EQ(texts, c.pieces) << c.name;
        ASSERT_EQ(percents.size(), c.percents.size()) << c.name;
        for (std::size_t i = 0; i < percents.size(); ++i)
            EXPECT_DOUBLE_EQ(percents[i], c.percents[i]) << c.name;
    }
}

// The three pieces of a quarter-note beat cut at 240 and 480, as beatStartingAt makes them: the piece before the
// cut keeps the attack, the two after it carry ties.
std::vector<Json> cutInThree(const Json& quarter)
{
    std::vector<Json> sixteenth;
    std::vector<Json> eighth;
    // These are EXPECT checks because a failing ASSERT returns without a value, which does not
    // compile in a function that returns one.
    EXPECT_TRUE(pr::rhythmicParts(240, sixteenth));
    EXPECT_TRUE(pr::rhythmicParts(480, eighth));
    std::vector<Json> pieces = pr::splitBeat(quarter, sixteenth, true, 0);
    // The offset 240 places these two pieces at 240 to 480 and 480 to 960 within the beat.
    for (Json& piece : pr::splitBeat(quarter, {sixteenth.front(), eighth.front()}, false, 240))
        pieces.push_back(std::move(piece));
    return pieces;
}

// The member path must already exist in a plain beat, because its default is read with at(), which
// throws when the path is absent.
struct PieceMarkCase {
    const char* name;
    const char* member;  // JSON pointer into the beat
    Json value;
    const char* kept;  // per piece: 'k' the mark is there, '-' the model's default is, ' ' the piece lacks the note
    double percent = 1.0;  // of the beat's note
};

// A cut beat's pieces share what sounds on through it, while the moment it starts is marked once: a text, a tempo
// change or a strum repeated on each piece would be shown and played again where nothing new begins.
TEST(SplitBeat, MarksOfTheStartStayOnTheFirstPieceAndThoseOfTheEndOnTheLast)
{
    // The marks are built from the model's default objects, so the members not set here keep their
    // default values.
    const Json tempo = [] {
        Json change = tesk::editing::defaults().at("MixTableChange");
        Json item = tesk::editing::defaults().at("MixTableItem");
        item["value"] = 90;
        change["tempo"] = item;
        return change;
    }();
    const Json bend = [] {
        Json curve = tesk::editing::defaults().at("BendEffect");
        curve["value"] = 100;
        curve["points"] = Json::array({Json{{"position", 0}, {"value", 0}}, Json{{"position", 12}, {"value", 4}}});
        return curve;
    }();
    // A note holds its slides as a list, so the single type is wrapped in an array.
    const auto slide = [](int type) { return Json::array({Json{{"$enum", "SlideType"}, {"value", type}}}); };
    const auto enumOf = [](const char* name, int value) { return Json{{"$enum", name}, {"value", value}}; };
    // Marks of the attack are expected on the first piece, those that colour the whole sound on
    // all three, and those that lead out of the note on the last. In the final row the note sounds
    // for 0.5 * 960 = 480 ticks, so the third piece is a rest without a note and the hammer-on
    // belongs to the second, the last one that sounds.
    const PieceMarkCase cases[] = {
        {"text", "/text", "Intro", "k--"},
        {"chord diagram", "/effect/chord", tesk::editing::defaults().at("Chord"), "k--"},
        {"tempo change", "/effect/mixTableChange", tempo, "k--"},
        {"strum", "/effect/stroke", Json{{"$type", "BeatStroke"}, {"direction", enumOf("BeatStrokeDirection", 2)}, {"value", 16}}, "k--"},
        {"rasgueado", "/effect/hasRasgueado", true, "k--"},
        {"pick stroke", "/effect/pickStroke", enumOf("BeatStrokeDirection", 1), "k--"},
        {"slap", "/effect/slapEffect", enumOf("SlapEffect", 2), "k--"},
        {"fade-in", "/effect/fadeIn", true, "k--"},
        {"whammy dip", "/effect/tremoloBar", bend, "k--"},
        {"beam broken before it", "/display/breakBeam", true, "k--"},
        {"beat vibrato", "/effect/vibrato", true, "kkk"},
        {"8va", "/octave", enumOf("Octave", 1), "kkk"},
        {"stems up", "/display/beamDirection", enumOf("VoiceDirection", 1), "kkk"},
        {"accent", "/notes/0/effect/accentuatedNote", true, "k--"},
        {"ghost note", "/notes/0/effect/ghostNote", true, "k--"},
        {"grace note", "/notes/0/effect/grace", tesk::editing::defaults().at("GraceEffect"), "k--"},
        {"bend", "/notes/0/effect/bend", bend, "k--"},
        {"left-hand finger", "/notes/0/effect/leftHandFinger", enumOf("Fingering", 2), "k--"},
        {"staccato", "/notes/0/effect/staccato", true, "k--"},
        {"slide in from below", "/notes/0/effect/slides", slide(-1), "k--"},
        {"palm mute", "/notes/0/effect/palmMute", true, "kkk"},
        {"let ring", "/notes/0/effect/letRing", true, "kkk"},
        {"note vibrato", "/notes/0/effect/vibrato", true, "kkk"},
        {"harmonic", "/notes/0/effect/harmonic", tesk::editing::defaults().at("NaturalHarmonic"), "kkk"},
        {"tremolo picking", "/notes/0/effect/tremoloPicking", tesk::editing::defaults().at("TremoloPickingEffect"), "kkk"},
        {"hammer-on", "/notes/0/effect/hammer", true, "--k"},
        {"shift slide", "/notes/0/effect/slides", slide(1), "--k"},
        {"slide out downwards", "/notes/0/effect/slides", slide(3), "--k"},
        {"legato slide", "/notes/0/effect/slides", slide(2), "--k"},
        {"hammer-on of a note ending at the second cut", "/notes/0/effect/hammer", true, "-k ", 0.5},
    };
    for (const PieceMarkCase& c : cases) {
        const Json::json_pointer member(c.member);
        const Json plain = beat(duration(4), {withLength(note(1, 5), c.percent)});
        Json marked = plain;
        marked[member] = c.value;
        const std::vector<Json> pieces = cutInThree(marked);
        ASSERT_EQ(pieces.size(), 3U) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // This comes before the lookup because a rest has no /notes/0, and at() would throw on
            // it.
            if (c.kept[i] == ' ') {
                EXPECT_TRUE(pieces[i]["notes"].empty()) << c.name << " piece " << i;
                continue;
            }
            const Json& expected = c.kept[i] == 'k' ? c.value : plain.at(member);
            EXPECT_EQ(pieces[i].at(member), expected) << c.name << " piece " << i;
        }
    }
}

TEST(SplitBeat, ADeadNoteIsStruckInTheFirstPieceAlone)
{
    const std::vector<Json> pieces = cutInThree(beat(duration(4), {typed(note(1, 0), 3), note(2, 5)}));
    std::vector<std::string> texts;
    for (const Json& piece : pieces)
        texts.push_back(beatText(piece));
    EXPECT_EQ(texts, (std::vector<std::string>{"240:1/0,2/5", "240:2/5~", "480:2/5~"}));
    // beatText marks only ties, so a dead note looks like a normal one in the texts above and its
    // type needs a check of its own.
    EXPECT_EQ(pieces[0]["notes"][0]["type"]["value"], 3);
}

// The length counts from the start of the note and includes its own beat. The voice is compared
// after a refusal too, where it is the original rhythm.
struct TieIntoRestsCase {
    const char* name;
    std::vector<Json> beats;
    int length;
    bool result;
    std::vector<std::string> voice;
};

TEST(TieIntoRests, SpreadsALoneNoteOverTheRestsAfterIt)
{
    const Json quarterNote = beat(duration(4), {note(1, 3)});
    const Json restQuarter = rest(duration(4));
    // In the first two rows the rests after the lengthened note run to the bar's end and are
    // dropped. In the third, 1200 is written as 240 + 960 with a tie, and the 1680 ticks left
    // before the later note become rests of 240 + 1440, so that note still begins 2880 ticks into
    // the bar.
    const TieIntoRestsCase cases[] = {
        {"half over trailing rests", {quarterNote, restQuarter, restQuarter, restQuarter}, 1920, true, {"1920:1/3"}},
        {"dotted quarter", {quarterNote, restQuarter, restQuarter, restQuarter}, 1440, true, {"1440:1/3"}},
        {"rests before a later note respelled", {quarterNote, restQuarter, restQuarter, beat(duration(4), {note(2, 1)})},
         1200, true, {"240:1/3", "960:1/3~", "240r", "1440r", "960:2/1"}},
        {"shorter than its beat", {quarterNote, beat(duration(4), {note(2, 1)})}, 480, true,
         {"480:1/3", "480r", "960:2/1"}},
        {"chord refused", {beat(duration(4), {note(1, 3), note(2, 1)}), restQuarter}, 1920, false,
         {"960:1/3,2/1", "960r"}},
        {"note in the way", {quarterNote, beat(duration(4), {note(2, 1)})}, 1920, false, {"960:1/3", "960:2/1"}},
        {"tie note refused", {beat(duration(4), {typed(note(1, 3), 2)}), restQuarter}, 1920, false,
         {"960:1/3~", "960r"}},
    };
    for (const TieIntoRestsCase& c : cases) {
        const tesk::Score score = oneBarScore(c.beats);
        const Json& measures = score.document["song"]["tracks"][0]["measures"];
        pr::WorkingMeasures working;
        EXPECT_EQ(pr::tieIntoRests(measures, working, score.tracks[0], 0, 0, 0, 0, c.length), c.result) << c.name;
        // Read through workingMeasure because after a refusal the working set may not hold this
        // bar.
        EXPECT_EQ(voiceText(pr::workingMeasure(working, measures, 0)), c.voice) << c.name;
    }
}

TEST(TieAcrossBars, ContinuesIntoTheNextBarOrRefuses)
{
    const Json restQuarter = rest(duration(4));
    // The note fills the last quarter of the first bar, 3840 to 4800, so a length over 960 has to
    // go on in the second bar. Only that bar's first beat differs between the two scores.
    const auto scoreWith = [&](const Json& secondBarFirstBeat) {
        ScoreBuilder builder;
        builder.bar().beats(3, restQuarter).beat(beat(duration(4), {note(1, 3)}));
        builder.bar().beat(secondBarFirstBeat).beats(3, restQuarter);
        return tesk::Score(builder.take());
    };
    {
        const tesk::Score score = scoreWith(restQuarter);
        const Json& measures = score.document["song"]["tracks"][0]["measures"];
        pr::WorkingMeasures working;
        // The indexes name bar, voice, beat and note. Of the 1920 ticks, 960 reach the bar line
        // and 960 go on, which takes exactly the first quarter rest of the next bar.
        ASSERT_TRUE(pr::tieAcrossBars(measures, working, score.tracks[0], 0, 0, 3, 0, 1920));
        EXPECT_DOUBLE_EQ(working.at(0)["voices"][0]["beats"][3]["notes"][0]["durationPercent"].get<double>(), 1.0);
        EXPECT_EQ(voiceText(working.at(1)), (std::vector<std::string>{"960:1/3~", "960r", "960r", "960r"}));
        // The new tied beat must carry the second bar's own start, 960 + 3840 = 4800.
        EXPECT_EQ(voiceStarts(working.at(1)).front(), 4800);
    }
    {
        const tesk::Score score = scoreWith(beat(duration(4), {note(1, 7)}));
        const Json& measures = score.document["song"]["tracks"][0]["measures"];
        pr::WorkingMeasures working;
        EXPECT_FALSE(pr::tieAcrossBars(measures, working, score.tracks[0], 0, 0, 3, 0, 1920));
        // This length is one tick more than the rest of the first bar and the whole of the second
        // together.
        EXPECT_FALSE(pr::tieAcrossBars(measures, working, score.tracks[0], 0, 0, 3, 0, 960 + 3840 + 1));
    }
}

// When lastBeat is -1, lastString and lastStart are not compared, but the voice still is.
struct FitCase {
    const char* name;
    std::vector<Json> beats;
    int note;    // in the first beat
    int length;
    int lastBeat;  // -1: refused, the bar as it was
    int lastString;  // of the note's piece there
    long long lastStart;  // of the beat of that piece
    std::vector<std::string> voice;
};

TEST(FitNoteToBeats, CutsTheBeatWhereTheNoteEndsOrTiesItOnThroughTheBar)
{
    const Json restQuarter = rest(duration(4));
    // In the first row the note sounds for 0.25 * 3840 = 960 ticks, so the chord is cut there and
    // the other note goes on with a tie over 2880. In the second, 1440 ticks are the quarter plus
    // 480 of the dotted half rest, whose remaining 2400 become rests of 480 + 1920. In the third,
    // the following beat already holds the tie, so no cut is needed.
    const FitCase cases[] = {
        {"ends inside a whole-note chord", {beat(duration(1), {note(1, 3), withLength(note(2, 5), 0.25)})}, 1, 960, 0, 2, 960,
         {"960:1/3,2/5", "2880:1/3~"}},
        {"passes into a rest", {beat(duration(4), {note(2, 5), withLength(note(1, 3), 1.5)}), rest(duration(2, true))},
         1, 1440, 1, 1, 1920, {"960:2/5,1/3", "480:1/3~", "480r", "1920r"}},
        {"its own tie left by an earlier cut is taken",
         {beat(duration(4), {withLength(note(1, 3), 2.0)}), beat(duration(4), {typed(note(1, 3), 2)}), rest(duration(2))},
         0, 1920, 1, 1, 1920, {"960:1/3", "960:1/3~", "1920r"}},
        {"another note on its string refuses",
         {beat(duration(4), {withLength(note(1, 3), 2.0)}), beat(duration(4), {note(1, 7)}), rest(duration(2))}, 0, 1920,
         -1, 0, -1, {"960:1/3", "960:1/7", "1920r"}},
        {"an end the rhythm cannot write refuses", {beat(duration(4), {withLength(note(1, 3), 10.0 / 960)}), restQuarter,
         rest(duration(2))}, 0, 10, -1, 0, -1, {"960:1/3", "960r", "1920r"}},
    };
    for (const FitCase& c : cases) {
        const tesk::Score score = oneBarScore(c.beats);
        const Json& measures = score.document["song"]["tracks"][0]["measures"];
        pr::WorkingMeasures working;
        const std::optional<pr::NotePiece> last =
            pr::fitNoteToBeats(measures, working, score.tracks[0], 0, 0, 0, c.note, c.length);
        EXPECT_EQ(last ? last->beat : -1, c.lastBeat) << c.name;
        const Json& measure = pr::workingMeasure(working, measures, 0);
        EXPECT_EQ(voiceText(measure), c.voice) << c.name;
        // The checks below need a piece, and after a refusal the notes keep lengths such as 2.0,
        // which the loop at the end would reject.
        if (!last)
            continue;
        const Json& piece = measure["voices"][0]["beats"][static_cast<std::size_t>(last->beat)];
        EXPECT_EQ(last->start, c.lastStart) << c.name;
        EXPECT_EQ(piece["start"], c.lastStart) << c.name;
        // The note's index can change from piece to piece: in the second row it is note 1 of the
        // first beat but the only note, index 0, of the tied one. The string shows that the
        // returned index still means the same note.
        EXPECT_EQ(piece["notes"][static_cast<std::size_t>(last->note)]["string"], c.lastString) << c.name;
        // Once the beats are cut where the notes end, each note must fill its beat exactly. A
        // leftover 1.5 or 2.0 would make it sound past the piece it is now tied on from.
        for (const Json& each : measure["voices"][0]["beats"])
            for (const Json& sounding : each["notes"])
                EXPECT_DOUBLE_EQ(sounding["durationPercent"].get<double>(), 1.0) << c.name;
    }
}

TEST(RemoveNotes, AnEmptiedBeatRestsAndAChordKeepsItsOtherNotes)
{
    Json document = oneBar({beat(duration(4), {note(1, 3)}), beat(duration(4), {note(1, 1), note(2, 2)})});
    const Json& measures = document["song"]["tracks"][0]["measures"];
    pr::WorkingMeasures working;
    // Each triple is bar, beat and note. The first empties its beat, which becomes a rest of the
    // same length, and the second leaves the chord's other note. Beat 9 and bar 3 do not exist and
    // must be passed over without an error.
    pr::removeNotes(measures, working, 0, {{0, 0, 0}, {0, 1, 0}, {0, 9, 0}, {3, 0, 0}});
    EXPECT_EQ(voiceText(working.at(0)), (std::vector<std::string>{"960r", "960:2/2"}));
    // Only the changed bar is copied; the index of a bar that does not exist must not add an
    // entry.
    EXPECT_EQ(working.size(), 1U);
}

TEST(TieChain, FollowsTiesOnTheStringAcrossBarLines)
{
    ScoreBuilder builder;
    // The note on string 1 is at index 0 in the first beat and at index 1 in the third, so a chain
    // must be followed by string and not by position. The beat between them, on string 3 only,
    // must not break it.
    builder.bar().beat(beat(duration(2), {note(1, 3), note(2, 5)}))
        .beat(beat(duration(4), {note(3, 3)}))
        .beat(beat(duration(4), {typed(note(2, 5), 2), typed(note(1, 3), 2)}));
    builder.bar().beat(beat(duration(2), {typed(note(1, 3), 2)})).beat(beat(duration(2), {note(1, 3)}));
    builder.bar().beat(beat(duration(1), {typed(note(1, 3), 2)}));
    const Json document = builder.take();
    const Json& measures = document["song"]["tracks"][0]["measures"];
    using Chain = std::vector<tesk::editing::NoteIndex>;
    // The chain crosses the bar line and stops before the second half note of the next bar, which
    // has the same string and fret but is a new attack.
    EXPECT_EQ(tesk::editing::tieChain(measures, 0, 0, 0, 0), (Chain{{0, 0, 0}, {0, 2, 1}, {1, 0, 0}}));
    // String 2 is not played in the second bar, so its chain ends within the first.
    EXPECT_EQ(tesk::editing::tieChain(measures, 0, 0, 0, 1), (Chain{{0, 0, 1}, {0, 2, 0}}));
    EXPECT_EQ(tesk::editing::tieChain(measures, 1, 0, 1, 0), (Chain{{1, 1, 0}, {2, 0, 0}}));
    // A beat index the bar does not have gives an empty chain, and so does the second voice, to
    // which this test adds no notes.
    EXPECT_TRUE(tesk::editing::tieChain(measures, 0, 0, 5, 0).empty());
    EXPECT_TRUE(tesk::editing::tieChain(measures, 0, 1, 0, 0).empty());
}

TEST(ExtendedScore, AppendsBarsOfTheLastTimeUpToTheEnd)
{
    ScoreBuilder builder;
    builder.bar().beat(rest(duration(1)));
    builder.bar(3, 4).beat(rest(duration(2, true)));
    const tesk::Score score(builder.take());
    const long long end = 960 + 3840 + 2880;
    // The bars already reach this end, so nothing is appended and the result is null.
    EXPECT_EQ(pr::extendedScore(score, end), nullptr);
    // One tick more than a single added 3/4 bar can cover, so a second is needed: two bars become
    // four, and the last starts at end + 2880.
    const auto twoMore = pr::extendedScore(score, end + 2880 + 1);
    ASSERT_NE(twoMore, nullptr);
    ASSERT_EQ(twoMore->barCount, 4);
    EXPECT_EQ(twoMore->tracks[0].measures[3].numerator, 3);
    EXPECT_EQ(twoMore->tracks[0].measures[3].start, end + 2880);
    // 256 added bars of 2880 ticks are still accepted, and one tick beyond them is refused. The
    // refusal is null as well, so a caller cannot tell it from a score that is already long enough
    // by the result alone.
    EXPECT_NE(pr::extendedScore(score, end + 256LL * 2880), nullptr);
    EXPECT_EQ(pr::extendedScore(score, end + 256LL * 2880 + 1), nullptr);
}

}
