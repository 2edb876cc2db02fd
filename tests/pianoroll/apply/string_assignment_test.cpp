/*
 * Checks how strings are chosen so that notes sounding together never share one. The first part
 * compares chooseStrings with a simple exhaustive search on random chords, including which of
 * several equally cheap answers wins. The second part runs assignStringsForDuration on real bars
 * with two voices; it reads the document's measures, puts changed bars into a separate working map
 * and reports the edited note's string. Refusals are checked as closely as successes.
 */
#include "pianoroll/apply/string_assignment.h"

#include "apply_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <numeric>
#include <random>

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace pr = tesk::pianoRoll;

// The search as plainly written: depth-first over the notes (fewest candidates first), each candidate list in
// order, pruning at the best cost so far and keeping the first assignment of the lowest cost.
std::optional<std::vector<int>> plainSearch(const std::vector<pr::StringSearchNote>& notes)
{
    const std::size_t count = notes.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // The sort has to be stable: the visiting order decides which of several equally cheap
    // assignments is found first, and so is part of the expected answer.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return notes[a].candidates.size() < notes[b].candidates.size(); });
    // Indexed by note, not by depth, and holds a position in that note's candidate list rather
    // than a string number; -1 means not yet placed.
    std::vector<int> chosen(count, -1);
    std::optional<std::vector<int>> best;
    long long bestCost = LLONG_MAX;
    std::function<void(std::size_t, long long)> visit = [&](std::size_t depth, long long cost) {
        // Using >= means a later assignment of equal cost never replaces the first. Cutting off
        // here is valid because the costs are not negative, so a partial sum cannot fall again.
        if (cost >= bestCost)
            return;
        if (depth == count) {
            bestCost = cost;
            best = chosen;
            return;
        }
        const std::size_t at = order[depth];
        for (std::size_t c = 0; c < notes[at].candidates.size(); ++c) {
            bool taken = false;
            // Only notes placed at smaller depths have a chosen candidate, so the clash check
            // stops at the current depth.
            for (std::size_t d = 0; d < depth; ++d) {
                const std::size_t other = order[d];
                // Times are half-open: a note that ends at 100 and one that starts at 100 may use
                // the same string.
                taken = taken
                        || (notes[other].candidates[static_cast<std::size_t>(chosen[other])].string
                                == notes[at].candidates[c].string
                            && notes[at].start < notes[other].end && notes[other].start < notes[at].end);
            }
            if (taken)
                continue;
            chosen[at] = static_cast<int>(c);
            visit(depth + 1, cost + notes[at].candidates[c].cost);
            chosen[at] = -1;
        }
    };
    // If no complete assignment exists, best stays empty, which is the refusal expected of
    // chooseStrings as well.
    visit(0, 0);
    return best;
}

TEST(ChooseStrings, GivesTheAnswerOfThePlainSearchOnRandomChords)
{
    // A fixed seed and plain remainders give the same chords on each platform and run, so a
    // failing round number can be reproduced.
    std::mt19937 random(2911);
    int solved = 0;
    for (int round = 0; round < 3000; ++round) {
        // Gives two to seven notes. Seven sounding at once cannot fit on six strings, so rounds
        // without an answer occur too.
        const int count = 2 + static_cast<int>(random() % 6);
        const int target = static_cast<int>(random() % static_cast<unsigned>(count));
        std::vector<pr::StringSearchNote> notes(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            pr::StringSearchNote& note = notes[static_cast<std::size_t>(i)];
            // The target sounds from 0 to 100. The others start at 0 to 99 and last at least 1, so
            // each overlaps the target, though not necessarily one another.
            if (i == target) {
                note.start = 0;
                note.end = 100;
            } else {
                note.start = static_cast<long long>(random() % 100);
                note.end = note.start + 1 + static_cast<long long>(random() % 120);
            }
            // Costs are multiples of 5 from 0 to 55, so equal sums are frequent and the choice
            // among them is really tested.
            for (int s = 1; s <= 6; ++s)
                if (random() % 3 != 0)
                    note.candidates.push_back({s, 0, 0, static_cast<int>(random() % 12) * 5});
            // Each note needs at least one candidate; otherwise the round would have no answer for
            // a trivial reason.
            if (note.candidates.empty())
                note.candidates.push_back({1 + static_cast<int>(random() % 6), 0, 0, 7});
            // Candidates are ordered by cost, with equal costs left in string order, so the first
            // fitting candidate is also the cheapest for that note.
            std::stable_sort(note.candidates.begin(), note.candidates.end(),
                             [](const pr::StringCandidate& a, const pr::StringCandidate& b) { return a.cost < b.cost; });
        }
        const auto expected = plainSearch(notes);
        const auto found = pr::chooseStrings(notes, target);
        ASSERT_EQ(found.has_value(), expected.has_value()) << "round " << round;
        if (expected) {
            ++solved;
            ASSERT_EQ(*found, *expected) << "round " << round;
        }
    }
    // Guards against a test that passes because nearly all rounds are refused and no assignment is
    // ever compared.
    EXPECT_GT(solved, 300);
}

// A bar of 4/4 with the edited note first in voice 0 and the given beats in voice 1.
struct Setup {
    std::vector<Json> voice0;
    std::vector<Json> voice1;
};

// The fret count is written into the song before the score is parsed from it. The limit tested
// below is a separate argument to the assignment and can be lower.
tesk::Score scoreOf(const Setup& setup, int fretCount = 24)
{
    ScoreBuilder builder;
    builder.bar();
    for (const Json& each : setup.voice0)
        builder.beat(each);
    builder.voice(1);
    for (const Json& each : setup.voice1)
        builder.beat(each);
    builder.song()["tracks"][0]["fretCount"] = fretCount;
    return tesk::Score(builder.take());
}

// Joins both voices, with a space after each beat, so expected texts end in a space.
std::string stringsOf(const Json& measure)
{
    std::string text;
    for (int voice = 0; voice < 2; ++voice)
        for (const std::string& beat : voiceText(measure, voice))
            text += beat + " ";
    return text;
}

// string is expected to be 0 after a refusal, the value the caller put in, and after then shows
// the bar as it was.
struct AssignCase {
    const char* name;
    Setup setup;
    int maxFret;
    bool result;
    int string;        // the edited note's string after a true result
    std::string after; // voice 0 then voice 1, as beatText
};

// With at most 4 frets, pitch 60 fits only string 2, as string 3 would need fret 5, so the held 59
// must go to string 3, fret 4. A dead note cannot make way. A grace at fret 2 would shift by the
// same 4 to fret 6, past the limit, unless the grace is dead. In the tie case only the
// continuation overlaps the edited note, but its head moves along to 3/5.
TEST(AssignStringsForDuration, KeepsNotesThatSoundTogetherOnDifferentStrings)
{
    const Json halfRest = rest(duration(2));
    const Json wholeRest = rest(duration(1));
    Json grace = tesk::editing::defaults().at("GraceEffect");
    grace["fret"] = 2;
    Json deadGrace = grace;
    deadGrace["isDead"] = true;
    Json heldWithGrace = note(2, 0);
    heldWithGrace["effect"]["grace"] = grace;
    Json heldWithDeadGrace = note(2, 0);
    heldWithDeadGrace["effect"]["grace"] = deadGrace;
    const AssignCase cases[] = {
        {"edited note leaves the held string", {{beat(duration(1), {note(2, 5)})}, {beat(duration(1), {note(2, 1)})}},
         24, true, 1, "3840:1/0 3840:2/1 "},
        {"held note moves when it must", {{beat(duration(1), {note(2, 1)})}, {beat(duration(1), {note(2, 0)})}}, 4, true,
         2, "3840:2/1 3840:3/4 "},
        {"dead note blocks the only string",
         {{beat(duration(1), {note(2, 1)})}, {beat(duration(1), {typed(note(2, 0), 3)})}}, 4, false, 0,
         "3840:2/1 3840:2/0 "},
        {"grace leaving the frets rules a string out",
         {{beat(duration(1), {note(2, 1)})}, {beat(duration(1), {heldWithGrace})}}, 4, false, 0, "3840:2/1 3840:2/0 "},
        {"dead grace does not", {{beat(duration(1), {note(2, 1)})}, {beat(duration(1), {heldWithDeadGrace})}}, 4, true, 2,
         "3840:2/1 3840:3/4 "},
        {"no clash changes nothing", {{beat(duration(1), {note(3, 5)})}, {wholeRest}}, 24, true, 3, "3840:3/5 3840r "},
        {"a tie moves with its head",
         {{halfRest, beat(duration(2), {note(2, 2)})}, {beat(duration(2), {note(2, 1)}), beat(duration(2), {typed(note(2, 1), 2)})}},
         5, true, 2, "1920r 1920:2/2 1920:3/5 1920:3/5~ "},
    };
    for (const AssignCase& c : cases) {
        const tesk::Score score = scoreOf(c.setup);
        // The expected frets all rest on this tuning, so a different one stops the test here
        // instead of failing row by row.
        ASSERT_EQ(score.tracks[0].tuning, (std::vector<int>{64, 59, 55, 50, 45, 40}));
        const Json& measures = score.document["song"]["tracks"][0]["measures"];
        pr::WorkingMeasures working;
        int string = 0;
        // The edited note is in the last beat of voice 0, which lets a row put a rest before it.
        const int beat = static_cast<int>(c.setup.voice0.size()) - 1;
        EXPECT_EQ(pr::assignStringsForDuration(measures, working, 0, 0, beat, 0, score.tracks[0], c.maxFret, string),
                  c.result)
            << c.name;
        EXPECT_EQ(string, c.string) << c.name;
        // A bar missing from the map was not touched, so its text is taken from the document.
        const auto found = working.find(0);
        EXPECT_EQ(stringsOf(found != working.end() ? found->second : measures[0]), c.after) << c.name;
    }
}

// The second note is on string 4 and clashes with nothing, yet its zero length alone must make the
// assignment refuse.
TEST(AssignStringsForDuration, ANoteWithoutLengthAnywhereRefuses)
{
    const tesk::Score score = scoreOf({{beat(duration(1), {note(2, 5)})}, {beat(duration(1), {note(4, 1)})}});
    const Json& measures = score.document["song"]["tracks"][0]["measures"];
    pr::WorkingMeasures working;
    // Only the working copy gets the zero; the document keeps its length. The refusal therefore
    // shows that a working bar is read in place of the original.
    pr::workingMeasure(working, measures, 0)["voices"][1]["beats"][0]["notes"][0]["durationPercent"] = 0;
    int string = 0;
    EXPECT_FALSE(pr::assignStringsForDuration(measures, working, 0, 0, 0, 0, score.tracks[0], 24, string));
    EXPECT_EQ(string, 0);
}

// A whole note typed under a bar of strummed six-note sixteenths: seven notes at once on six strings. The answer
// comes at once instead of after a search through every chord's strings.
TEST(AssignStringsForDuration, RefusesAWholeNoteUnderStrummedChords)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(3, 5)})).voice(1);
    Json chord = beat(duration(16));
    // Each chord takes all six strings, so the whole note on string 3 has nowhere to go however
    // the chord's notes are rearranged.
    for (int s = 1; s <= 6; ++s)
        chord["notes"].push_back(note(s, 2));
    builder.beats(16, chord);
    const tesk::Score score(builder.take());
    const Json& measures = score.document["song"]["tracks"][0]["measures"];
    pr::WorkingMeasures working;
    int string = 0;
    EXPECT_FALSE(pr::assignStringsForDuration(measures, working, 0, 0, 0, 0, score.tracks[0], 24, string));
    // Bars may have been copied into the map, but a refusal must leave each copy equal to its
    // original, with no half-made moves.
    for (const auto& [bar, measure] : working)
        EXPECT_EQ(measure, measures[static_cast<std::size_t>(bar)]);
}

}
