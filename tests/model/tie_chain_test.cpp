// Which tied notes hold the note before them on and which are struck again, as a guitarist hears them: the page draws
// a tie only where the note is held, and playback strikes the others.
#include "model/tie_chain.h"
#include "tests/view/view_score_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace tesk::testing {
namespace {

// The tied notes of a track by (bar, beat, note) index, with whether each is struck again.
std::vector<bool> struckInOrder(const Track& track, const StruckTies& struck)
{
    std::vector<bool> found;
    for (const Measure& bar : track.measures)
        for (const Beat& beat : bar.beats)
            for (const Note& note : beat.notes)
                if (note.type == 2)
                    found.push_back(struck.count(&note) != 0);
    return found;
}

// A note trilled to a fret, a step of a note value.
Note trill(Note note, int fret, int duration = 16)
{
    note.trillFret = fret;
    note.trillDuration = duration;
    return note;
}

// The ties of a track written by `write`, in order: whether a trill starts at each, and whether each carries on
// the trill of the note it holds.
struct TrillsInOrder {
    std::vector<bool> starts;
    std::vector<bool> carried;
};
TrillsInOrder trillsInOrder(const std::function<void(TrackBuilder&)>& write)
{
    TrackBuilder builder;
    write(builder);
    const Track track = builder.build();
    TieTrills trills;
    struckTies(track, nullptr, &trills);
    return {struckInOrder(track, trills.starts), struckInOrder(track, trills.carried)};
}

Note graced(Note note)
{
    note.grace = GraceEffect{3, 95, 32, 0, false, false};
    return note;
}

// A harmonic of the given kind (2 artificial, 4 pinch, 1 natural) on the note.
Note harmonic(Note note, int type)
{
    note.harmonicType = type;
    note.harmonicPitch = -1;
    return note;
}

TEST(TieChain, ATieHoldsOnlyTheNoteThatSoundsUpToItAtItsPitch)
{
    struct Case {
        const char* name;
        std::function<void(TrackBuilder&)> write;
        std::vector<bool> struck; // each tie of the track in order: struck again?
    };
    const Case cases[] = {
        {"held on from the beat before, then again",
         [](TrackBuilder& t) {
             t.bar().beat(played(4, {tab(2, 5)})).beat(played(4, {tied(tab(2, 5))})).beat(played(2, {tied(tab(2, 5))}));
         },
         {false, false}},
        {"across the bar line from a beat that fills its bar",
         [](TrackBuilder& t) { t.bar().beat(played(1, {tab(2, 5)})).bar().beat(played(1, {tied(tab(2, 5))})); },
         {false}},
        {"after a rest in its voice",
         [](TrackBuilder& t) {
             t.bar().beat(played(4, {tab(2, 5)})).beat(rested(4)).beat(played(2, {tied(tab(2, 5))}));
         },
         {true}},
        {"a rest in the other voice leaves it held",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {tab(2, 5)})).beat(played(2, {tied(tab(2, 5))}));
             t.voice(1).beat(rested(1));
         },
         {false}},
        {"after a bar left short, with a gap before the next",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {tab(2, 5)})).bar().beat(played(1, {tied(tab(2, 5))}));
         },
         {true}},
        {"after another fret",
         [](TrackBuilder& t) { t.bar().beat(played(2, {tab(2, 5)})).beat(played(2, {tied(tab(2, 7))})); },
         {true}},
        {"after the same fret on another string",
         [](TrackBuilder& t) { t.bar().beat(played(2, {tab(3, 5)})).beat(played(2, {tied(tab(2, 5))})); },
         {true}},
        {"open under a capo of 2, then fret 2: the same pitch is held",
         [](TrackBuilder& t) {
             t.track().offset = 2;
             t.bar().beat(played(2, {tab(2, 0)})).beat(played(2, {tied(tab(2, 2))}));
         },
         {false}},
        {"with a grace note of its own, picked anew",
         [](TrackBuilder& t) { t.bar().beat(played(2, {tab(2, 5)})).beat(played(2, {graced(tied(tab(2, 5)))})); },
         {true}},
        {"in the second voice after the first voice's note",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {tab(2, 5)})).beat(rested(2));
             t.voice(1).beat(rested(2)).beat(played(2, {tied(tab(2, 5))}));
         },
         {true}},
        {"after an artificial harmonic at its fret: the harmonic rings on",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {harmonic(tab(2, 14), 2)})).beat(played(2, {tied(tab(2, 14))}));
         },
         {false}},
        {"after a pinch harmonic, across the bar line",
         [](TrackBuilder& t) {
             t.bar().beat(played(1, {harmonic(tab(1, 14), 4)})).bar().beat(played(1, {tied(tab(1, 14))}));
         },
         {false}},
        {"a chain that marks the harmonic on every other tie",
         [](TrackBuilder& t) {
             t.bar().beat(played(4, {harmonic(tab(2, 17), 2)})).beat(played(4, {tied(tab(2, 17))}))
                 .beat(played(4, {tied(harmonic(tab(2, 17), 2))})).beat(played(4, {tied(tab(2, 17))}));
         },
         {false, false, false}},
        {"marked with a harmonic of its own after the plain note at its fret: picked anew",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {tab(3, 9)})).beat(played(2, {tied(harmonic(tab(3, 9), 2))}));
         },
         {true}},
        {"marked with a natural harmonic after the pinch harmonic at its fret: touched anew",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {harmonic(tab(3, 12), 4)})).beat(played(2, {tied(harmonic(tab(3, 12), 1))}));
         },
         {true}},
        {"marked with the pinch harmonic its note sounds, after a plain tie",
         [](TrackBuilder& t) {
             t.bar().beat(played(4, {harmonic(tab(3, 12), 4)})).beat(played(4, {tied(tab(3, 12))}))
                 .beat(played(2, {tied(harmonic(tab(3, 12), 4))}));
         },
         {false, false}},
        {"at fret 19 after the harmonic at fret 7 that sounds as high: another fret",
         [](TrackBuilder& t) {
             t.bar().beat(played(2, {harmonic(tab(1, 7), 1)})).beat(played(2, {tied(tab(1, 19))}));
         },
         {true}},
        {"after a harmonic with a rest between",
         [](TrackBuilder& t) {
             t.bar().beat(played(4, {harmonic(tab(2, 12), 1)})).beat(rested(4)).beat(played(2, {tied(tab(2, 12))}));
         },
         {true}},
        {"struck again, it holds on into the next tie",
         [](TrackBuilder& t) {
             t.bar().beat(played(4, {tab(2, 5)})).beat(rested(4)).beat(played(4, {tied(tab(2, 5))}))
                 .beat(played(4, {tied(tab(2, 5))}));
         },
         {true, false}},
    };
    for (const Case& c : cases) {
        TrackBuilder builder;
        c.write(builder);
        const Track track = builder.build();
        EXPECT_EQ(struckInOrder(track, struckTies(track)), c.struck) << c.name;
    }
}

TEST(TieChain, ReplacingABarRedoesTheTiesAfterItThatItsEndChanges)
{
    // Bar 1 ends on E4 held into bar 2, which holds it on into bar 3; bar 4 opens with a note of its own.
    const Track track = TrackBuilder()
                            .bar().beat(played(2, {tab(2, 5)})).beat(played(2, {tab(2, 5)}))
                            .bar().beat(played(1, {tied(tab(2, 5))}))
                            .bar().beat(played(1, {tied(tab(2, 5))}))
                            .bar().beat(played(1, {tab(1, 0)}))
                            .build();
    std::vector<TieChain> carries;
    StruckTies struck = struckTies(track, &carries);
    ASSERT_EQ(carries.size(), 4u);
    EXPECT_TRUE(struck.empty());

    // Bar 1's last beat becomes a rest: bar 2's tie is struck again. Bar 3's still holds the note on, which sounds
    // into it as before, so it and bar 4 are not walked again.
    Measure rested = track.measures[0];
    rested.beats[1].status = 2;
    rested.beats[1].notes.clear();
    EXPECT_EQ(replaceTieBar(track, 0, rested, struck, carries), 1);
    EXPECT_EQ(struck, (StruckTies{&track.measures[1].beats[0].notes[0]}));

    // And back: nothing is struck again.
    EXPECT_EQ(replaceTieBar(track, 0, track.measures[0], struck, carries), 1);
    EXPECT_TRUE(struck.empty());
    EXPECT_EQ(replaceTieBar(track, 4, rested, struck, carries), -1) << "no such bar";
}

TEST(TieChain, AReplacementBarIsWalkedAfterTheBarsBeforeIt)
{
    // Bar 1 ends on a whole E4 (B string, fret 5); bar 2 is replaced by a tie to it and, after a rest, a second tie.
    const Track track = TrackBuilder()
                            .bar().beat(played(1, {tab(2, 5)}))
                            .bar().beat(played(1, {tab(1, 0)}))
                            .bar().beat(played(1, {tab(1, 0)}))
                            .build();
    Measure replacement = TrackBuilder()
                              .bar().beat(played(1, {}))
                              .bar().beat(played(4, {tied(tab(2, 5))})).beat(rested(4)).beat(played(2, {tied(tab(2, 5))}))
                              .build()
                              .measures[1];
    const StruckTies struck = struckTiesIn(track, 1, replacement);
    // The first tie holds bar 1's note on; the second comes after a rest.
    EXPECT_EQ(struck, (StruckTies{&replacement.beats[2].notes[0]}));
    EXPECT_EQ(struckTiesIn(track, 0, replacement).size(), 2u) << "as the first bar, neither has a note to hold";
}

// A trill a held tie brings starts at the tie (a new "tr" on the page, its alternation from the tie in playback)
// only where the note it holds does not trill so already.
TEST(TieChain, AHeldTieStartsATrillOnlyWhereItsNoteDoesNotTrillSoYet)
{
    struct Case {
        const char* name;
        std::function<void(TrackBuilder&)> write;
        std::vector<bool> starts; // each tie of the track in order: a trill starts there?
    };
    const Case cases[] = {
        {"a trill on the tie of a plain note",
         [&](TrackBuilder& t) { t.bar().beat(played(2, {tab(1, 17)})).beat(played(2, {tied(trill(tab(1, 17), 18))})); },
         {true}},
        {"the same trill as its note's",
         [&](TrackBuilder& t) {
             t.bar().beat(played(2, {trill(tab(1, 17), 18)})).beat(played(2, {tied(trill(tab(1, 17), 18))}));
         },
         {false}},
        {"another trill fret, then another step",
         [&](TrackBuilder& t) {
             t.bar().beat(played(4, {trill(tab(1, 17), 18)})).beat(played(4, {tied(trill(tab(1, 17), 19))}))
                 .beat(played(2, {tied(trill(tab(1, 17), 19, 32))}));
         },
         {true, true}},
        {"the trill of a tie before it goes on past a tie without one",
         [&](TrackBuilder& t) {
             t.bar().beat(played(4, {tab(1, 17)})).beat(played(4, {tied(trill(tab(1, 17), 18))}))
                 .beat(played(4, {tied(tab(1, 17))})).beat(played(4, {tied(trill(tab(1, 17), 18))}));
         },
         {true, false, false}},
        {"a tie struck again shows its trill as a note of its own does",
         [&](TrackBuilder& t) {
             t.bar().beat(played(2, {tab(1, 15)})).beat(played(2, {tied(trill(tab(1, 17), 18))}));
         },
         {false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trillsInOrder(c.write).starts, c.starts) << c.name;
}

// A tie without a trill of its own that holds a trilled note on lets the note trill on through it, as it lets a
// vibrato go on: the page draws the trill's line over it. A note struck again, on the tie or before it, ends the
// trill.
TEST(TieChain, AHeldTieWithoutATrillCarriesOnTheTrillOfTheNoteItHolds)
{
    struct Case {
        const char* name;
        std::function<void(TrackBuilder&)> write;
        std::vector<bool> carried; // each tie of the track in order: does it carry a trill on?
    };
    const Case cases[] = {
        {"two ties after a trilled note, the second over the bar line",
         [&](TrackBuilder& t) {
             t.bar().beat(played(2, {trill(tab(1, 17), 18)})).beat(played(2, {tied(tab(1, 17))}));
             t.bar().beat(played(1, {tied(tab(1, 17))}));
         },
         {true, true}},
        {"a tie with the same trill marks it of its own",
         [&](TrackBuilder& t) {
             t.bar().beat(played(2, {trill(tab(1, 17), 18)})).beat(played(2, {tied(trill(tab(1, 17), 18))}));
         },
         {false}},
        {"after a tie that starts the trill",
         [&](TrackBuilder& t) {
             t.bar().beat(played(4, {tab(1, 17)})).beat(played(4, {tied(trill(tab(1, 17), 18))}))
                 .beat(played(2, {tied(tab(1, 17))}));
         },
         {false, true}},
        {"after an untrilled note",
         [&](TrackBuilder& t) { t.bar().beat(played(2, {tab(1, 17)})).beat(played(2, {tied(tab(1, 17))})); },
         {false}},
        {"a tie struck again at another fret",
         [&](TrackBuilder& t) {
             t.bar().beat(played(2, {trill(tab(1, 17), 18)})).beat(played(2, {tied(tab(1, 15))}));
         },
         {false}},
        {"a note struck between the trill and the tie",
         [&](TrackBuilder& t) {
             t.bar().beat(played(4, {trill(tab(1, 17), 18)})).beat(played(4, {tab(1, 17)}))
                 .beat(played(2, {tied(tab(1, 17))}));
         },
         {false}},
        {"a trill on another string",
         [&](TrackBuilder& t) {
             t.bar().beat(played(2, {tab(1, 17), trill(tab(2, 5), 7)})).beat(played(2, {tied(tab(1, 17))}));
         },
         {false}},
        {"after a rest",
         [&](TrackBuilder& t) {
             t.bar().beat(played(4, {trill(tab(1, 17), 18)})).beat(rested(4)).beat(played(2, {tied(tab(1, 17))}));
         },
         {false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trillsInOrder(c.write).carried, c.carried) << c.name;
}

// A tie with its own grace note is held on from that grace where the grace sounds its pitch and leads into it
// without a hammer-on: the grace's attack is the note's one attack. Any other grace leaves the tie struck again.
TEST(TieChain, ATieIsHeldOnFromItsOwnGraceOnlyWhereTheGraceSoundsItsPitch)
{
    const auto grace = [](Note note, int fret, int transition = 0, bool dead = false, bool onBeat = false) {
        note.grace = GraceEffect{fret, 95, 32, transition, dead, onBeat};
        return note;
    };
    TrackBuilder capoed;
    capoed.track().offset = 2;
    const Track guitar = TrackBuilder().build();
    const Track underCapo = capoed.build();
    TrackBuilder drums;
    drums.track().isPercussionTrack = true;
    const Track kit = drums.build();
    struct Case {
        const char* name;
        const Track& track;
        Note note;
        bool held;
    } const cases[] = {
        {"a grace at its fret before the beat", guitar, grace(tied(tab(3, 7)), 7), true},
        {"a grace at its fret on the beat", guitar, grace(tied(tab(3, 7)), 7, 0, false, true), true},
        {"a grace sliding in from its own fret", guitar, grace(tied(tab(3, 7)), 7, 1), true},
        {"an open grace under a capo of 2, at its pitch", underCapo, grace(tied(tab(3, 2)), 0), true},
        {"a grace at another fret", guitar, grace(tied(tab(3, 7)), 5), false},
        {"a grace sliding in from another fret", guitar, grace(tied(tab(3, 7)), 5, 1), false},
        {"a grace hammered onto it", guitar, grace(tied(tab(3, 7)), 7, 3), false},
        {"a dead grace", guitar, grace(tied(tab(3, 7)), 7, 0, true), false},
        {"a grace at its fret before a harmonic", guitar, grace(tied(harmonic(tab(3, 12), 1)), 12), true},
        {"a grace at its fret before a pinch harmonic", guitar, grace(tied(harmonic(tab(3, 7), 4)), 7), false},
        {"a plain note with a grace at its fret", guitar, grace(tab(3, 7), 7), false},
        {"a tie without a grace", guitar, tied(tab(3, 7)), false},
        {"a drum hit", kit, grace(tied(tab(3, 38)), 38), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heldFromItsGrace(c.track, c.note), c.held) << c.name;
}

}
}
