#include "tools/finger_positioning.h"

#include "tests/tools/guitar_song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <chrono>
#include <functional>
#include <numeric>
#include <set>
#include <cmath>
#include <limits>
#include <random>

using namespace tesk;
using tesk::editing::automaticPosition;
using tesk::testing::TabBeat;
namespace shapes = tesk::testing;

namespace {

const std::vector<int> sixStrings = {64, 59, 55, 50, 45, 40};
const std::vector<int> sevenStrings = {64, 59, 55, 50, 45, 40, 35};

Json fingeredNote(int string, int fret, int type = 1)
{
    return Json{{"string", string}, {"value", fret}, {"type", {{"$enum", "NoteType"}, {"value", type}}}};
}

Json fingeredBeat(long long start, std::vector<Json> notes)
{
    return Json{{"start", start}, {"notes", std::move(notes)}};
}

// A track of the given tuning whose bars each hold the given beats in voice 1 and nothing in voice 2.
Json fingeredTrack(const std::vector<int>& tuning, int fretCount, std::vector<std::vector<Json>> bars)
{
    Json track = {{"strings", Json::array()}, {"fretCount", fretCount}, {"measures", Json::array()}};
    for (std::size_t i = 0; i < tuning.size(); ++i)
        track["strings"].push_back({{"number", int(i) + 1}, {"value", tuning[i]}});
    for (auto& beats : bars)
        track["measures"].push_back(
            {{"voices", Json::array({Json{{"beats", std::move(beats)}}, Json{{"beats", Json::array()}}})}});
    return track;
}

struct Place {
    int string;
    int fret;
    bool operator==(const Place&) const = default;
};

std::vector<Place> placesOf(const Json& beat)
{
    std::vector<Place> places;
    for (const Json& note : beat["notes"])
        places.push_back({note["string"].get<int>(), note["value"].get<int>()});
    return places;
}

// What a placement of a chord costs, compared part by part in this order: frets stopped together further apart
// than one hand reaches (five frets), pairs of sounding notes whose strings lie against their pitches, the hand
// position (in twentieths of a fret: 16 for each fret a note takes, 1 for each note that changes strings, 160 for
// each fret between the lowest fret above the nut and the highest, 40 for each fret that lowest one lies from the
// chord before's), then the strings changed and how far.
struct OracleNote {
    int string;
    int pitch;
    bool fixed;  // a dead note: it keeps its place and sounds no pitch
};

using OracleCost = std::array<int, 5>;

OracleCost oracleCost(const std::vector<OracleNote>& chord, const std::vector<Place>& places,
                      const std::vector<int>& tuning, int reference)
{
    int position = 0;
    int lowest = 0;
    int highest = 0;
    int stoppedLow = INT_MAX;
    int stoppedHigh = INT_MIN;
    int crossings = 0;
    int changes = 0;
    int distance = 0;
    for (std::size_t i = 0; i < chord.size(); ++i) {
        const int fret = places[i].fret;
        position += 16 * fret + (places[i].string != chord[i].string ? 1 : 0);
        if (fret > 0 && (lowest == 0 || fret < lowest))
            lowest = fret;
        highest = std::max(highest, fret);
        if (!chord[i].fixed && fret > 0) {
            stoppedLow = std::min(stoppedLow, fret);
            stoppedHigh = std::max(stoppedHigh, fret);
        }
        changes += places[i].string != chord[i].string ? 1 : 0;
        distance += std::abs(places[i].string - chord[i].string);
        for (std::size_t j = 0; j < i; ++j) {
            const int openI = tuning[std::size_t(places[i].string - 1)];
            const int openJ = tuning[std::size_t(places[j].string - 1)];
            if (!chord[i].fixed && !chord[j].fixed && (chord[i].pitch - chord[j].pitch) * (openI - openJ) < 0)
                ++crossings;
        }
    }
    position += 160 * (highest - lowest) + 40 * std::abs(lowest - reference);
    const int pastSpan = stoppedHigh < stoppedLow ? 0 : std::max(0, stoppedHigh - stoppedLow - 5);
    return {pastSpan, crossings, position, changes, distance};
}

// The least cost of every assignment of the chord's notes to strings of their own within the frets.
std::optional<OracleCost> oracleLeast(const std::vector<OracleNote>& chord, const std::vector<int>& tuning,
                                      int fretCount, int reference)
{
    std::optional<OracleCost> best;
    std::vector<Place> current(chord.size());
    std::vector<bool> used(tuning.size() + 1, false);
    std::function<void(std::size_t)> enumerate = [&](std::size_t index) {
        if (index == chord.size()) {
            const OracleCost cost = oracleCost(chord, current, tuning, reference);
            if (!best || cost < *best)
                best = cost;
            return;
        }
        for (int string = 1; string <= int(tuning.size()); ++string) {
            if (used[std::size_t(string)] || (chord[index].fixed && string != chord[index].string))
                continue;
            const int fret = chord[index].pitch - tuning[std::size_t(string - 1)];
            if (fret < 0 || fret > fretCount)
                continue;
            used[std::size_t(string)] = true;
            current[index] = {string, fret};
            enumerate(index + 1);
            used[std::size_t(string)] = false;
        }
    };
    enumerate(0);
    return best;
}

TEST(AutomaticPosition, FindsTheCheapestPlacementOfRandomChords)
{
    std::mt19937 random(20261213);
    int changed = 0;
    for (int round = 0; round < 600; ++round) {
        const std::vector<int>& tuning = round % 2 == 0 ? sixStrings : sevenStrings;
        const int fretCount = std::uniform_int_distribution<int>(5, 24)(random);
        const int noteCount = std::uniform_int_distribution<int>(1, 5)(random);
        // A dead note before the chord sets the hand position the chord is measured against.
        const int reference = std::uniform_int_distribution<int>(0, fretCount)(random);
        std::vector<int> strings(tuning.size());
        std::iota(strings.begin(), strings.end(), 1);
        std::shuffle(strings.begin(), strings.end(), random);
        std::vector<Json> notes;
        std::vector<OracleNote> chord;
        for (int i = 0; i < noteCount; ++i) {
            const int string = strings[std::size_t(i)];
            const int fret = std::uniform_int_distribution<int>(0, fretCount)(random);
            const bool dead = std::uniform_int_distribution<int>(0, 9)(random) == 0;
            Json note = fingeredNote(string, fret, dead ? 3 : 1);
            note["chordIndex"] = i;
            notes.push_back(note);
            chord.push_back({string, tuning[std::size_t(string - 1)] + fret, dead});
        }
        Json track = fingeredTrack(tuning, fretCount,
                                   {{fingeredBeat(960, {fingeredNote(1, reference, 3)}), fingeredBeat(1920, notes)}});
        const std::optional<OracleCost> least = oracleLeast(chord, tuning, fretCount, reference);
        ASSERT_TRUE(least.has_value());
        automaticPosition(track, 0, 0);

        const Json& beat = track["measures"][0]["voices"][0]["beats"][1];
        std::vector<Place> placed(chord.size());
        std::multiset<int> pitchesBefore;
        std::multiset<int> pitchesAfter;
        for (const OracleNote& note : chord)
            pitchesBefore.insert(note.pitch);
        for (std::size_t i = 0; i < beat["notes"].size(); ++i) {
            const Json& note = beat["notes"][i];
            const int string = note["string"].get<int>();
            const int fret = note["value"].get<int>();
            if (i > 0) {
                EXPECT_LT(beat["notes"][i - 1]["string"], note["string"]) << "the beat ends in string order";
            }
            EXPECT_GE(fret, 0);
            EXPECT_LE(fret, fretCount);
            pitchesAfter.insert(tuning[std::size_t(string - 1)] + fret);
            const std::size_t index = note["chordIndex"].get<std::size_t>();
            placed[index] = {string, fret};
            if (chord[index].fixed) {
                EXPECT_EQ(string, chord[index].string) << "a dead note keeps its string";
            }
            changed += string != chord[index].string ? 1 : 0;
        }
        EXPECT_EQ(pitchesBefore, pitchesAfter);
        EXPECT_EQ(oracleCost(chord, placed, tuning, reference), *least) << "round " << round << " reference " << reference;
    }
    // The random chords do move notes: the comparison is not between two unchanged tracks.
    EXPECT_GT(changed, 200);
}

TEST(AutomaticPosition, LoneE4FollowsTheHandPosition)
{
    struct Case {
        const char* name;
        int previousFret;  // the lowest fretted fret of the chord placed before, 0 for none
        Place expected;
    };
    const Case cases[] = {
        {"near the nut it takes the open string", 0, {1, 0}},
        {"at the seventh fret it stays on the second string", 7, {2, 5}},
    };
    for (const Case& test : cases) {
        std::vector<Json> beats;
        if (test.previousFret != 0)
            beats.push_back(fingeredBeat(960, {fingeredNote(3, test.previousFret, 3)}));
        beats.push_back(fingeredBeat(1920, {fingeredNote(2, 5)}));
        Json track = fingeredTrack(sixStrings, 24, {beats});
        automaticPosition(track, 0, 0);
        EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"].back()), std::vector<Place>{test.expected}) << test.name;
    }
}

TEST(AutomaticPosition, TiesDeadNotesAndFollowingFretsKeepTheirPlaces)
{
    // Bar 1 (outside the range) holds the note a tie in bar 2 continues; bar 2 also holds a note tied into bar 3.
    Json graced = fingeredNote(2, 5);
    graced["effect"] = {{"grace", {{"fret", 7}, {"isDead", false}}}, {"trill", {{"fret", 9}}}};
    Json deadGrace = fingeredNote(3, 9);
    deadGrace["effect"] = {{"grace", {{"fret", 2}, {"isDead", true}}}};
    Json track = fingeredTrack(sixStrings, 24,
                               {{fingeredBeat(960, {fingeredNote(4, 7)})},
                                {fingeredBeat(4800, {graced}), fingeredBeat(5760, {deadGrace}),
                                 fingeredBeat(6720, {fingeredNote(4, 7, 2)}), fingeredBeat(7680, {fingeredNote(5, 7)})},
                                {fingeredBeat(8640, {fingeredNote(5, 7, 2)})}});
    automaticPosition(track, 1, 1);
    const Json& bar = track["measures"][1]["voices"][0]["beats"];
    // E4 moves to the open first string: its grace and trill drop by the five semitones between the strings.
    EXPECT_EQ(placesOf(bar[0]), std::vector<Place>{Place({1, 0})});
    EXPECT_EQ(bar[0]["notes"][0]["effect"]["grace"]["fret"], 2);
    EXPECT_EQ(bar[0]["notes"][0]["effect"]["trill"]["fret"], 4);
    // E4 again (string 3 fret 9): a dead grace neither blocks the move nor follows it.
    EXPECT_EQ(placesOf(bar[1]), std::vector<Place>{Place({1, 0})});
    EXPECT_EQ(bar[1]["notes"][0]["effect"]["grace"]["fret"], 2);
    EXPECT_EQ(placesOf(bar[2]), std::vector<Place>{Place({4, 7})}) << "the tie keeps its string";
    EXPECT_EQ(placesOf(bar[3]), std::vector<Place>{Place({5, 7})}) << "the note tied on past the range stays";
    EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][0]), std::vector<Place>{Place({4, 7})});
}

TEST(AutomaticPosition, HarmonicsKeepWhatTheySound)
{
    // E4 fretted at 9 of the G string and tapped at 21 sounds E5; moved to the open first string it is tapped at
    // 12, still twelve frets above. G4 touched at fret 12 of the G string is a natural harmonic: at fret 8 of the
    // B string the same pitch is no harmonic at all, so it stays.
    Json naturalNote = fingeredNote(3, 12);
    naturalNote["effect"] = {{"harmonic", {{"$type", "NaturalHarmonic"}, {"type", 1}}}};
    Json tappedNote = fingeredNote(3, 9);
    tappedNote["effect"] = {{"harmonic", {{"$type", "TappedHarmonic"}, {"type", 3}, {"fret", 21}}}};
    Json track = fingeredTrack(sixStrings, 24, {{fingeredBeat(960, {tappedNote}), fingeredBeat(1920, {naturalNote})}});
    automaticPosition(track, 0, 0);
    const Json& beats = track["measures"][0]["voices"][0]["beats"];
    EXPECT_EQ(placesOf(beats[0]), std::vector<Place>{Place({1, 0})});
    EXPECT_EQ(beats[0]["notes"][0]["effect"]["harmonic"]["fret"], 12);
    EXPECT_EQ(placesOf(beats[1]), std::vector<Place>{Place({3, 12})});
}

TEST(AutomaticPosition, GraceThatWouldLeaveTheNeckRefusesTheString)
{
    // B3 on string 3 fret 4 with a grace at fret 0: on the open second string the grace would need fret -4.
    Json note = fingeredNote(3, 4);
    note["effect"] = {{"grace", {{"fret", 0}}}};
    Json track = fingeredTrack(sixStrings, 24, {{fingeredBeat(960, {note})}});
    automaticPosition(track, 0, 0);
    EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][0]), std::vector<Place>{Place({3, 4})});
}

TEST(AutomaticPosition, ChordsThatCannotBePlacedStayAndTheNextUsesTheLastReference)
{
    struct Case {
        const char* name;
        std::vector<Json> notes;
    };
    std::vector<Json> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(fingeredNote(1 + i % 6, 12 + i));
    const Case cases[] = {
        {"seven notes on six strings", seven},
        {"a dead note beyond the last fret", {fingeredNote(1, 30, 3), fingeredNote(2, 5)}},
        {"two notes only the first string can sound", {fingeredNote(1, 20), fingeredNote(2, 25)}},
    };
    for (const Case& test : cases) {
        // The chord before sets the reference to 7; the chord after is E4, which then stays at string 2 fret 5.
        Json track = fingeredTrack(sixStrings, 24,
                                   {{fingeredBeat(960, {fingeredNote(3, 7, 3)}), fingeredBeat(1920, test.notes),
                                     fingeredBeat(2880, {fingeredNote(2, 5)})}});
        Json before = track["measures"][0]["voices"][0]["beats"][1]["notes"];
        automaticPosition(track, 0, 0);
        std::stable_sort(before.begin(), before.end(), [](const Json& a, const Json& b) { return a["string"] < b["string"]; });
        EXPECT_EQ(track["measures"][0]["voices"][0]["beats"][1]["notes"], before) << test.name;
        EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][2]), std::vector<Place>{Place({2, 5})}) << test.name;
    }
}

TEST(AutomaticPosition, VoicesShareOneChordAndBeatsEndInStringOrder)
{
    Json track = fingeredTrack(sixStrings, 24, {{fingeredBeat(960, {fingeredNote(2, 5)})}});
    // The second voice sounds E4 too at the same tick: one of them must leave the open first string to the other.
    track["measures"][0]["voices"][1]["beats"].push_back(fingeredBeat(960, {fingeredNote(3, 9), fingeredNote(6, 0)}));
    automaticPosition(track, 0, 0);
    std::set<int> strings;
    for (int voice = 0; voice < 2; ++voice) {
        const Json& notes = track["measures"][0]["voices"][voice]["beats"][0]["notes"];
        for (std::size_t i = 0; i < notes.size(); ++i) {
            EXPECT_TRUE(strings.insert(notes[i]["string"].get<int>()).second);
            if (i > 0) {
                EXPECT_LT(notes[i - 1]["string"], notes[i]["string"]);
            }
        }
    }
}

TEST(AutomaticPosition, ReversedRangeAndTheCapoChangeNothingThatSounds)
{
    Json track = fingeredTrack(sixStrings, 24, {{fingeredBeat(960, {fingeredNote(2, 5)})}});
    const Json before = track;
    automaticPosition(track, 1, 0);
    EXPECT_EQ(track, before);

    // With a capo on 2 the open first string sounds F#4: E4 cannot go there and stays on string 2.
    track["offset"] = 2;
    automaticPosition(track, 0, 0);
    EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][0]), std::vector<Place>{Place({2, 5})});
    // F#4 stored below the capo on string 1 sounds at the capo: it is where the hand plays it already, and stays
    // written as it was.
    track["measures"][0]["voices"][0]["beats"][0]["notes"][0] = fingeredNote(1, 0);
    automaticPosition(track, 0, 0);
    EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][0]), std::vector<Place>{Place({1, 0})});
}

TEST(AutomaticPosition, HugeFretCountAndMalformedNotes)
{
    Json track = fingeredTrack(sixStrings, 24, {{fingeredBeat(960, {fingeredNote(2, 5)})}});
    track["fretCount"] = std::numeric_limits<std::int64_t>::max();
    automaticPosition(track, 0, 0);
    EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][0]), std::vector<Place>{Place({1, 0})});

    struct Case {
        const char* name;
        Json note;
    };
    const Case cases[] = {
        {"string outside the track", fingeredNote(9, 1)},
        {"fret as text", Json{{"string", 1}, {"value", "3"}, {"type", {{"value", 1}}}}},
        {"no type", Json{{"string", 1}, {"value", 3}}},
    };
    for (const Case& test : cases) {
        Json bad = fingeredTrack(sixStrings, 24, {{fingeredBeat(960, {test.note})}});
        EXPECT_ANY_THROW(automaticPosition(bad, 0, 0)) << test.name;
    }
}

// Sixteen close-tuned strings: every chord of many notes would walk millions of assignments without the bound.
std::vector<int> closeTuning()
{
    std::vector<int> tuning;
    for (int i = 0; i < 16; ++i)
        tuning.push_back(70 - i);
    return tuning;
}

TEST(AutomaticPosition, WorstChordsEnd)
{
    struct Case {
        const char* name;
        int notes;
        bool unchanged;
    };
    const Case cases[] = {
        {"32 notes at one tick on 16 strings stay", 32, true},
        {"16 notes on 16 strings are placed within the bound", 16, false},
    };
    for (const Case& test : cases) {
        std::vector<Json> beats;
        std::vector<Json> voice2;
        for (int i = 0; i < test.notes; ++i)
            (i < 16 ? beats : voice2).push_back(fingeredNote(1 + i % 16, 12 + (i / 16)));
        Json track = fingeredTrack(closeTuning(), 24, {{fingeredBeat(960, beats)}});
        if (!voice2.empty())
            track["measures"][0]["voices"][1]["beats"].push_back(fingeredBeat(960, voice2));
        const Json before = track;
        const auto began = std::chrono::steady_clock::now();
        automaticPosition(track, 0, 0);
        const auto took = std::chrono::steady_clock::now() - began;
        // Not a timing goal (see the benchmark): only that the call returns instead of running for hours.
        EXPECT_LT(took, std::chrono::seconds(30)) << test.name;
        std::multiset<int> pitches;
        for (const Json& note : track["measures"][0]["voices"][0]["beats"][0]["notes"])
            pitches.insert(70 - (note["string"].get<int>() - 1) + note["value"].get<int>());
        EXPECT_EQ(pitches.size(), 16u) << test.name;
        std::set<int> strings;
        for (const Json& note : track["measures"][0]["voices"][0]["beats"][0]["notes"])
            strings.insert(note["string"].get<int>());
        EXPECT_EQ(strings.size(), 16u) << test.name;
        if (test.unchanged) {
            EXPECT_EQ(track, before) << test.name;
        }
    }
}

TEST(AutomaticPosition, ProgressCanStopTheWork)
{
    std::vector<Json> beats;
    for (int i = 0; i < 10; ++i)
        beats.push_back(fingeredBeat(960 + 240 * i, {fingeredNote(2, 5)}));
    Json track = fingeredTrack(sixStrings, 24, {beats});
    std::vector<std::size_t> seen;
    const bool finished = automaticPosition(track, 0, 0, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 10u);
        seen.push_back(done);
        return done < 3;
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3}));
}


// Scores of a few bars on a 24-fret neck, positioned whole, with the strings and frets a guitarist plays them at,
// written by hand: the notes sounding together in the order of their pitches across the strings, a slide or
// hammer-on on one string, one note a string at a time in every voice, within one hand span, low on the neck and
// close to where the hand was.
struct HandCase {
    const char* name;
    std::vector<int> tuning;
    int capo;
    std::function<void(shapes::ScoreBuilder&)> write;
    std::vector<TabBeat> voice1;
    std::vector<TabBeat> voice2;
};

Json eighthBeat(std::initializer_list<Json> notes)
{
    return shapes::beat(shapes::duration(8), notes);
}

Json halfBeat(std::initializer_list<Json> notes)
{
    return shapes::beat(shapes::duration(2), notes);
}

Json noteWith(Json note, const char* key, const Json& value)
{
    note["effect"][key] = value;
    return note;
}

Json deadNote(int string, int fret)
{
    Json dead = shapes::note(string, fret);
    dead["type"]["value"] = 3;
    return dead;
}

const Json legatoSlide = Json::array({Json{{"$enum", "SlideType"}, {"value", 2}}});

std::vector<HandCase> handCases()
{
    const std::vector<int> sevenStrings{64, 59, 55, 50, 45, 40, 35};
    const std::vector<int> bass{43, 38, 33, 28};
    return {
        {"an A5 power chord written at the fifth fret, first on the track, takes the open A string",
         shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar().beat(
                 shapes::beat(shapes::duration(1), {shapes::note(6, 5), shapes::note(5, 7), shapes::note(4, 7)}));
         },
         {{{3, 2}, {4, 2}, {5, 0}}}, {}},
        // The old rule placed D3 on the open D string under D4 and A3 at fret 17 of strings 5 and 6.
        {"a D5 power chord after a note at the seventeenth fret keeps its strings in the order of its pitches",
         shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(shapes::quarter({shapes::note(1, 17)}))
                 .beat(shapes::beat(shapes::duration(2, true),
                                    {shapes::note(5, 5), shapes::note(4, 7), shapes::note(3, 7)}));
         },
         {{{1, 17}}, {{2, 3}, {3, 2}, {4, 0}}}, {}},
        {"an open E minor chord after a note at the twelfth fret stays open", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(shapes::quarter({shapes::note(1, 12)}))
                 .beat(shapes::beat(shapes::duration(2, true),
                                    {shapes::note(6, 0), shapes::note(5, 2), shapes::note(4, 2), shapes::note(3, 0),
                                     shapes::note(2, 0), shapes::note(1, 0)}));
         },
         {{{1, 12}}, {{1, 0}, {2, 0}, {3, 0}, {4, 2}, {5, 2}, {6, 0}}}, {}},
        {"an open C major chord stays as it is", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar().beat(shapes::beat(shapes::duration(1), {shapes::note(5, 3), shapes::note(4, 2), shapes::note(3, 0),
                                                             shapes::note(2, 1), shapes::note(1, 0)}));
         },
         {{{1, 0}, {2, 1}, {3, 0}, {4, 2}, {5, 3}}}, {}},
        // A3 slides to B3: on its own B3 would take the open B string, which parts the slide.
        {"a legato slide moves to the G string with both its notes", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(shapes::quarter({shapes::note(4, 2)}))
                 .beat(eighthBeat({noteWith(shapes::note(4, 7), "slides", legatoSlide)}))
                 .beat(eighthBeat({shapes::note(4, 9)}))
                 .beat(shapes::rest(shapes::duration(2)));
         },
         {{{4, 2}}, {{3, 2}}, {{3, 4}}}, {}},
        // On the open D string, D3 would slide from a string no finger stops, and E3 would be reached by nothing.
        {"a legato slide from D3 to E3 stays where a finger stops both", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(eighthBeat({noteWith(shapes::note(5, 5), "slides", legatoSlide)}))
                 .beat(eighthBeat({shapes::note(5, 7)}))
                 .beat(shapes::beat(shapes::duration(2, true)));
         },
         {{{5, 5}}, {{5, 7}}}, {}},
        // A bend, or a vibrato, is made by the finger that stops the note: on an open string there is none.
        {"a bent E4 stays off the open E string", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             const Json bend = {{"$type", "BendEffect"},
                                {"points", Json::array({Json{{"position", 0}, {"value", 0}},
                                                        Json{{"position", 6}, {"value", 4}}})}};
             b.bar().beat(shapes::beat(shapes::duration(1), {noteWith(shapes::note(2, 5), "bend", bend)}));
         },
         {{{2, 5}}}, {}},
        {"a B3 with a vibrato stays off the open B string", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar().beat(shapes::beat(shapes::duration(1), {noteWith(shapes::note(3, 4), "vibrato", true)}));
         },
         {{{3, 4}}}, {}},
        // On its own D3 would take the open D string, away from the C3 it is hammered on from.
        {"a hammer-on from C3 to D3 stays on the A string", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(eighthBeat({noteWith(shapes::note(5, 3), "hammer", true)}))
                 .beat(eighthBeat({shapes::note(5, 5)}))
                 .beat(shapes::beat(shapes::duration(2, true)));
         },
         {{{5, 3}}, {{5, 5}}}, {}},
        // The old rule, measuring from the C3 at fret 3, moved the held B3 to fret 4 of the G string, where voice 2
        // strikes G#3 while it sounds.
        {"a note held in voice 1 keeps its open string while voice 2 plays the chord under it", shapes::standardTuning,
         0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(shapes::quarter({shapes::note(5, 3)}))
                 .beat(shapes::beat(shapes::duration(2, true)))
                 .bar()
                 .beat(halfBeat({shapes::note(2, 0)}))
                 .beat(halfBeat({shapes::note(1, 0)}))
                 .voice(1)
                 .beat(eighthBeat({shapes::note(6, 0)}))
                 .beat(eighthBeat({shapes::note(5, 2)}))
                 .beat(eighthBeat({shapes::note(3, 1), shapes::note(4, 2)}))
                 .beat(eighthBeat({shapes::note(3, 1), shapes::note(4, 2)}))
                 .beat(eighthBeat({shapes::note(6, 0)}))
                 .beat(eighthBeat({shapes::note(5, 2)}))
                 .beat(eighthBeat({shapes::note(3, 1), shapes::note(4, 2)}))
                 .beat(eighthBeat({shapes::note(3, 1), shapes::note(4, 2)}));
         },
         {{{5, 3}}, {}, {{2, 0}}, {{1, 0}}},
         {{{6, 0}}, {{5, 2}}, {{3, 1}, {4, 2}}, {{3, 1}, {4, 2}}, {{6, 0}}, {{5, 2}}, {{3, 1}, {4, 2}},
          {{3, 1}, {4, 2}}}},
        // E4 touched at fret 5 of the low E string; with the hand at fret 7 it is touched at fret 7 of the A string,
        // which sounds E4 too.
        {"a natural harmonic moves only to a node that sounds it", shapes::standardTuning, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(shapes::quarter({deadNote(3, 7)}))
                 .beat(shapes::beat(shapes::duration(2, true),
                                    {noteWith(shapes::note(6, 5), "harmonic",
                                                Json{{"$type", "NaturalHarmonic"}, {"type", 1}})}));
         },
         {{{3, 7}}, {{5, 7}}}, {}},
        {"a seven-string's E5 written on the low B string takes the open E5 shape", sevenStrings, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar().beat(
                 shapes::beat(shapes::duration(1), {shapes::note(7, 5), shapes::note(6, 7), shapes::note(5, 7)}));
         },
         {{{4, 2}, {5, 2}, {6, 0}}}, {}},
        // G1 lies on the E string alone; A1 goes on with the slide there, and D2 stays by the hand at fret 5.
        {"a bass line's slide keeps its string and the hand stays where it is", bass, 0,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(eighthBeat({noteWith(shapes::note(4, 3), "slides", legatoSlide)}))
                 .beat(eighthBeat({shapes::note(4, 5)}))
                 .beat(eighthBeat({shapes::note(3, 5)}))
                 .beat(shapes::beat(shapes::duration(4, true)))
                 .beat(shapes::rest(shapes::duration(2)));
         },
         {{{4, 3}}, {{4, 5}}, {{3, 5}}}, {}},
        // The open first string sounds F#4 under the capo at 2: E4 stays at fret 5 of the B string, and F#4,
        // written as the open string, already sounds where the capo stops it.
        {"with a capo no note goes behind it", shapes::standardTuning, 2,
         [](shapes::ScoreBuilder& b) {
             b.bar()
                 .beat(halfBeat({shapes::note(2, 5)}))
                 .beat(halfBeat({shapes::note(1, 0)}));
         },
         {{{2, 5}}, {{1, 0}}}, {}},
    };
}

TEST(AutomaticPosition, PlacesNotesAsAGuitaristPlaysThem)
{
    for (const HandCase& test : handCases()) {
        SCOPED_TRACE(test.name);
        shapes::ScoreBuilder builder;
        test.write(builder);
        Json song = shapes::guitarSong(builder, test.tuning);
        Json& track = song["tracks"][0];
        track["offset"] = test.capo;
        ASSERT_TRUE(automaticPosition(track, 0, int(track["measures"].size()) - 1));
        std::vector<TabBeat> voice1 = shapes::voicePlaces(song, 0);
        std::vector<TabBeat> voice2 = shapes::voicePlaces(song, 1);
        // Rests at the end of a voice are left out of the table.
        while (!voice1.empty() && voice1.back().empty())
            voice1.pop_back();
        while (!voice2.empty() && voice2.back().empty())
            voice2.pop_back();
        EXPECT_EQ(voice1, test.voice1);
        EXPECT_EQ(voice2, test.voice2);
    }
}

}
