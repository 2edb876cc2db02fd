#include "tools/finger_positioning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <set>
#include <cmath>
#include <limits>
#include <random>

using namespace tesk;
using tesk::editing::automaticPosition;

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

// What the exhaustive enumeration of every assignment chooses: the first of the cheapest, notes taken in chord
// order and strings in ascending order, the cost summed as the rule says.
struct OracleNote {
    int string;
    int pitch;
    bool fixed;
};

std::vector<Place> oracleChoice(const std::vector<OracleNote>& chord, const std::vector<int>& tuning, int fretCount,
                                int reference)
{
    std::vector<Place> best;
    double bestCost = std::numeric_limits<double>::infinity();
    std::vector<Place> current(chord.size());
    std::vector<bool> used(tuning.size() + 1, false);
    std::function<void(std::size_t)> enumerate = [&](std::size_t index) {
        if (index == chord.size()) {
            double cost = 0.0;
            int lowest = -1;
            int highest = 0;
            for (std::size_t i = 0; i < chord.size(); ++i) {
                cost = std::fma(double(current[i].fret), 0.8, cost);
                if (current[i].string != chord[i].string)
                    cost += 0.05;
                if (current[i].fret != 0 && (lowest < 0 || current[i].fret < lowest))
                    lowest = current[i].fret;
                highest = std::max(highest, current[i].fret);
            }
            if (lowest < 0)
                lowest = 0;
            const double total =
                std::fma(2.0, std::abs(double(lowest) - double(reference)), double(8 * (highest - lowest))) + cost;
            if (total < bestCost) {
                bestCost = total;
                best = current;
            }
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

TEST(AutomaticPosition, MatchesTheExhaustiveOracleOnRandomChords)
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
            notes.push_back(fingeredNote(string, fret, dead ? 3 : 1));
            chord.push_back({string, tuning[std::size_t(string - 1)] + fret, dead});
        }
        Json track = fingeredTrack(tuning, fretCount,
                                   {{fingeredBeat(960, {fingeredNote(1, reference, 3)}), fingeredBeat(1920, notes)}});
        const std::vector<Place> expected = oracleChoice(chord, tuning, fretCount, reference);
        ASSERT_FALSE(expected.empty());
        automaticPosition(track, 0, 0);

        // The oracle's places, put in string order as the beat ends.
        std::vector<Place> sorted = expected;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Place& a, const Place& b) { return a.string < b.string; });
        const Json& beat = track["measures"][0]["voices"][0]["beats"][1];
        ASSERT_EQ(placesOf(beat), sorted) << "round " << round << " reference " << reference;
        std::multiset<int> pitchesBefore;
        std::multiset<int> pitchesAfter;
        for (const OracleNote& note : chord)
            pitchesBefore.insert(note.pitch);
        for (const Json& note : beat["notes"]) {
            const int string = note["string"].get<int>();
            const int fret = note["value"].get<int>();
            EXPECT_GE(fret, 0);
            EXPECT_LE(fret, fretCount);
            pitchesAfter.insert(tuning[std::size_t(string - 1)] + fret);
            if (note["type"]["value"] == 3) {
                EXPECT_TRUE(std::any_of(chord.begin(), chord.end(), [&](const OracleNote& o) {
                    return o.fixed && o.string == string;
                }));
            }
        }
        EXPECT_EQ(pitchesBefore, pitchesAfter);
        for (std::size_t i = 0; i < chord.size(); ++i)
            changed += expected[i].string != chord[i].string ? 1 : 0;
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
    // F#4 stored below the capo on string 1 sounds at the capo and keeps sounding there.
    track["measures"][0]["voices"][0]["beats"][0]["notes"][0] = fingeredNote(1, 0);
    automaticPosition(track, 0, 0);
    EXPECT_EQ(placesOf(track["measures"][0]["voices"][0]["beats"][0]), std::vector<Place>{Place({1, 2})});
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

}
