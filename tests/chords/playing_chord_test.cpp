/*
 * Feeds the playing-chord tracker hand-made samples at chosen ticks and checks which label it
 * shows. beatSample turns MIDI pitches into weights and masks, found stands for what recognition
 * gave, and play runs a list of steps through one tracker, so a step's result depends on the steps
 * before it. Later tests call the tracker directly where remembered notes or the full chord
 * matter, and one test takes its samples from a built score instead.
 */
#include "chords/playing_chord.h"
#include "tests/chords/chord_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tesk;
using chords::PlayingChord;
using chords::PlayingChordSample;
using chords::PlayingChordTracker;

namespace {

// A sample of one beat sounding the pitches.
PlayingChordSample beatSample(const std::vector<int>& pitches)
{
    PlayingChordSample sample;
    unsigned set = 0;
    for (const int pitch : pitches) {
        set |= 1u << (pitch % 12);
        sample.lowestPitch = std::min(sample.lowestPitch, pitch);
    }
    // Each pitch class gets the weight of the whole beat, which grows up to six notes: one note
    // gives 1.0, a triad 1.0 + 0.45 * 2 = 1.9, six or more 3.25.
    const double weight = pitches.size() <= 1 ? 1.0 : 1.0 + 0.45 * double(std::min<std::size_t>(pitches.size() - 1, 5));
    const auto in = [set](int k) { return (set >> (((k % 12) + 12) % 12)) & 1u; };
    for (int k = 0; k < 12; ++k) {
        if (in(k))
            sample.weights[std::size_t(k)] = weight;
        // Bit k says that the fourth above k sounds together with k or its fifth. C, F and G set
        // bit 0; F alone does not, so it is no evidence for a sus4 on C.
        if (in(k + 5) && (in(k) || in(k + 7)))
            sample.fourthMask |= 1u << k;
        // Support for k is a third or fifth sounding above it: G and D together support G but not
        // D.
        if (in(k) && (in(k + 3) || in(k + 4) || in(k + 7)))
            sample.supportMask |= 1u << k;
    }
    return sample;
}

std::optional<chords::Definition> found(int root, int type)
{
    chords::Definition d;
    d.root = root;
    d.bass = root;
    d.type = type;
    return d;
}

// One call of the tracker: tick, pitches sounding, what recognition found.
struct Step {
    std::int64_t tick;
    std::vector<int> pitches;
    std::optional<chords::Definition> chord;
    PlayingChord expected;
};

void play(const char* name, const std::vector<Step>& steps)
{
    // Ticks and memory carry over between the steps of one list, and every call of play starts
    // with an empty tracker.
    PlayingChordTracker tracker;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const PlayingChord shown = tracker.update(step.tick, beatSample(step.pitches), step.chord, 0);
        EXPECT_EQ(shown.shown, step.expected.shown) << name << ", step " << i;
        // The root and type of a hidden label are not compared.
        if (shown.shown && step.expected.shown) {
            EXPECT_EQ(shown.root, step.expected.root) << name << ", step " << i;
            EXPECT_EQ(shown.type, step.expected.type) << name << ", step " << i;
        }
    }
}

constexpr PlayingChord none{0, 0, false, {}};
PlayingChord showing(int root, int type)
{
    return {root, type, true, *found(root, type)};
}

}

TEST(PlayingChordTracker, FollowsThePlayedHarmonyWithMemory)
{
    const std::vector<int> cMajor = {48, 52, 55};
    const std::vector<int> cFifth = {48, 55};
    play("a power chord after a triad keeps the triad",
         {{0, cMajor, found(0, 0), showing(0, 0)},
          {240, cFifth, found(0, 14), showing(0, 0)},
          {1920, cFifth, found(0, 14), showing(0, 0)}});
    play("a power chord with nothing shown shows at once", {{0, cFifth, found(0, 14), showing(0, 14)}});
    play("sus4 shows as a fifth, then as sus4 after 960 ticks",
         {{0, {48, 53, 55}, found(0, 9), showing(0, 14)},
          {480, {48, 53, 55}, found(0, 9), showing(0, 14)},
          {960, {48, 53, 55}, found(0, 9), showing(0, 9)}});
    play("a sus4 whose fourth never sounds with root or fifth is a fifth",
         {{0, {53}, found(0, 9), showing(0, 14)}});
    // The seventh is first heard at 480: by 1200 it has waited 720 ticks and the triad stays, at
    // 1440 it reaches 960 and shows.
    play("a seventh after its triad waits 960 ticks, the triad comes back at once",
         {{0, cMajor, found(0, 0), showing(0, 0)},
          {480, {48, 52, 55, 58}, found(0, 1), showing(0, 0)},
          {1200, {48, 52, 55, 58}, found(0, 1), showing(0, 0)},
          {1440, {48, 52, 55, 58}, found(0, 1), showing(0, 1)},
          {1680, cMajor, found(0, 0), showing(0, 0)}});
    play("a single note of the shown chord never changes it",
         {{0, cMajor, found(0, 0), showing(0, 0)}, {480, {52}, found(4, 14), showing(0, 0)}});
    // D has neither third nor fifth above it here and G is the lowest note, so nothing backs D as
    // the new root.
    play("a new root without support or bass, over a tone of the shown chord, waits",
         {{0, cMajor, found(0, 0), showing(0, 0)}, {480, {55, 62}, found(2, 14), showing(0, 0)}});
    play("a new triad with two tones or more is taken at once",
         {{0, cMajor, found(0, 0), showing(0, 0)}, {480, {43, 47, 50}, found(7, 0), showing(7, 0)}});
    // The 960 ticks run from the first silent step at 240 and include their end: 1200 still shows,
    // 1201 does not.
    play("silence keeps the label for 960 ticks",
         {{0, cMajor, found(0, 0), showing(0, 0)},
          {240, {}, std::nullopt, showing(0, 0)},
          {1200, {}, std::nullopt, showing(0, 0)},
          {1201, {}, std::nullopt, none}});
    play("a jump back starts from empty memory",
         {{1920, cMajor, found(0, 0), showing(0, 0)}, {0, {57}, found(9, 14), showing(9, 14)}});
    play("a jump forward of more than 1920 ticks starts from empty memory",
         {{0, cMajor, found(0, 0), showing(0, 0)}, {1921, {57}, found(9, 14), showing(9, 14)}});
}

TEST(PlayingChordTracker, SingleNoteOnANewRootWaitsHalfABeat)
{
    PlayingChordTracker tracker;
    // A minor heard, then C major shown; a lone A over the remembered E makes an A minor candidate.
    tracker.update(0, beatSample({45, 48, 52}), found(9, 4), 0);
    EXPECT_EQ(tracker.update(400, beatSample({48, 52, 55}), found(0, 0), 0), showing(0, 0));
    EXPECT_EQ(tracker.update(800, beatSample({57}), found(9, 14), 0), showing(0, 0));
    EXPECT_EQ(tracker.update(1000, beatSample({57}), found(9, 14), 0), showing(0, 0));
    // The lone A began at 800, so 480 ticks have passed. The label is minor although recognition
    // gave a bare fifth, because the remembered notes count too.
    EXPECT_EQ(tracker.update(1280, beatSample({57}), found(9, 14), 0), showing(9, 4));
}

TEST(PlayingChordTracker, ToneMasksOfTheTypes)
{
    EXPECT_EQ(chords::chordToneMask(0, 0), 0b000010010001u);
    EXPECT_EQ(chords::chordToneMask(0, 9), 0b000010100001u);
    EXPECT_EQ(chords::chordToneMask(0, 14), 0b000010000001u);
    EXPECT_EQ(chords::chordToneMask(0, 12), 0b000001001001u);
    EXPECT_EQ(chords::chordToneMask(0, 5), 0b010010001001u);
    // Root -1 wraps to 11: the major seventh chord on B holds the classes 11, 3, 6 and 10.
    EXPECT_EQ(chords::chordToneMask(-1, 2), 0b100001001000u | 1u << 10);
}

TEST(PlayingChordSample, GathersWhatSoundsAtTheTick)
{
    tesk::testing::ChordFixture fixture(3, 1);
    fixture.flatTuning(0, 28).flatTuning(1, 28).flatTuning(2, 28);
    fixture.pitches(0, 0, 0, 2, {48, 52, 55});
    fixture.pitches(0, 0, 0, 2, {50});
    fixture.pitches(1, 0, 0, 1, {36});
    fixture.score.percussion(2);
    fixture.pitches(2, 0, 0, 1, {30});
    const Score score = fixture.build();
    const chords::PlayingChordSnapshot first = chords::samplePlayingChord(score, 960 + 100);
    EXPECT_EQ(first.barStart, 960);
    EXPECT_EQ(first.sample.lowestPitch, 36);
    // Each track weighs its beat by its own number of notes, and the weights add up per pitch
    // class. Both C's share one class, so four notes count as three below.
    EXPECT_DOUBLE_EQ(first.sample.weights[0], 1.9 + 1.0) << "C in the triad and the bass";
    EXPECT_DOUBLE_EQ(first.sample.weights[4], 1.9);
    EXPECT_DOUBLE_EQ(first.sample.weights[6], 0.0) << "percussion never counts";
    EXPECT_EQ(first.sample.soundingCount(), 3);
    EXPECT_TRUE(first.sample.supportMask & 1u);
    // At this tick the triad has just ended and the D begins, so only the D and the held bass
    // count.
    const chords::PlayingChordSnapshot second = chords::samplePlayingChord(score, 960 + 1920);
    EXPECT_DOUBLE_EQ(second.sample.weights[2], 1.0);
    EXPECT_EQ(second.sample.soundingCount(), 2);
    EXPECT_EQ(chords::samplePlayingChord(score, 100).barStart, 0);
}

TEST(PlayingChordTracker, ShowsTheWholeRecognisedChordAndANewBassAtOnce)
{
    // Root and type alone would not tell these chords from C7 and plain C, so the whole definition
    // is compared.
    chords::Definition ninth = *found(0, 1);
    ninth.extension = 1;
    chords::Definition overE = *found(0, 0);
    overE.bass = 4;
    PlayingChordTracker tracker;
    EXPECT_EQ(tracker.update(0, beatSample({48, 52, 55, 58, 62}), ninth, 0).chord, ninth) << "C9, not C7";
    EXPECT_EQ(tracker.update(480, beatSample({48, 52, 55}), found(0, 0), 0).chord, *found(0, 0));
    EXPECT_EQ(tracker.update(960, beatSample({40, 48, 55}), overE, 0).chord, overE) << "C over E";
}
