/*
 * Checks the search for guitar voicings of a chord: which shapes it finds, in what order, and how
 * they are fingered. bruteForce is a second, plain implementation that tries every fret
 * combination under the same rules, and on four strings the search must return exactly its list,
 * order included. Other tests compare known open shapes, the limits of the search and its levels,
 * and the rules of one hand on the results. Fret lists run from string 1, the highest, with -1 for
 * a muted string.
 */
#include "chords/voicings.h"
#include "tests/chords/chord_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace tesk;
using chords::Definition;

namespace {

// A negative bass stands for the root itself.
Definition chordOf(int root, int type, int bass = -1)
{
    Definition d;
    d.root = root;
    d.type = type;
    d.bass = bass < 0 ? root : bass;
    return d;
}

std::vector<int> stringsOf(const Json& chord)
{
    return chord["strings"].get<std::vector<int>>();
}

// Every fret combination of a single window (frets 1..maxFret, maxFret at most 5), kept by the voicing rules as a
// chord book states them, contained shapes dropped, ordered by score; written without the search's recursion.
std::vector<std::vector<int>> bruteForce(const Definition& chord, const std::vector<int>& tuning, int capo, int level,
                                         int maxFret)
{
    // The tones in mask must all sound; playable only says which notes a string may take.
    const unsigned mask = chords::pitchClassMask(chord);
    // A bass the chord does not hold is played as well (below it).
    const unsigned playable = mask | 1u << chord.bass;
    const std::size_t n = tuning.size();
    // The span counts the frets the hand covers, since the check below is highFret - lowFret <
    // span: level 0 reaches from fret 1 to 3, level 2 from 1 to 5.
    const int span = level == 0 ? 3 : level == 1 ? 4 : 5;
    std::vector<std::vector<int>> options(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Muted comes first and the frets follow in rising order; shapes of equal score keep this
        // order in the result.
        options[i].push_back(-1);
        for (int fret = 0; fret <= maxFret; ++fret) {
            const int pitch = tuning[i] + capo + fret;
            if (pitch <= 127 && ((playable >> (pitch % 12)) & 1u))
                options[i].push_back(fret);
        }
    }
    struct Kept {
        int score;
        std::vector<int> frets;
    };
    std::vector<Kept> kept;
    // Four strings with at most 7 choices each, muted and frets 0 to 5, give no more than 2401
    // combinations, few enough to try them all.
    std::size_t combinations = 1;
    for (const auto& list : options)
        combinations *= list.size();
    for (std::size_t number = 0; number < combinations; ++number) {
        // Mixed-radix digits, string 1 the slowest, the order in which the search meets the shapes.
        std::vector<int> frets(n);
        std::size_t rest = number;
        // The last string is the fastest digit: counting from 0 to 1 changes only its choice, and
        // string 1 moves on after all the others have run through theirs.
        for (std::size_t i = n; i-- > 0;) {
            frets[i] = options[i][rest % options[i].size()];
            rest /= options[i].size();
        }
        unsigned sounded = 0;
        int count = 0;
        int lowestPitch = 999;
        // 100 stays in place when no string is pressed, which marks a shape of open strings only.
        int lowFret = 100;
        int highFret = 0;
        int muted = 0;
        int sum = 0;
        std::vector<std::size_t> sounding;
        for (std::size_t i = 0; i < n; ++i) {
            if (frets[i] < 0) {
                ++muted;
                continue;
            }
            const int pitch = tuning[i] + capo + frets[i];
            sounded |= 1u << (pitch % 12);
            ++count;
            lowestPitch = std::min(lowestPitch, pitch);
            sounding.push_back(i);
            // Open strings need no finger, so they count neither for the stretch nor for the sum
            // of frets.
            if (frets[i] > 0) {
                lowFret = std::min(lowFret, frets[i]);
                highFret = std::max(highFret, frets[i]);
                sum += frets[i];
            }
        }
        // All chord tones must sound, on at least four strings or on every string of a smaller
        // instrument, with the bass lowest. A four-string shape therefore mutes nothing, while a
        // six-string one may mute two.
        bool ok = (sounded & mask) == mask && count >= std::min<int>(int(n), 4) && lowestPitch % 12 == chord.bass
            && (lowFret == 100 || highFret - lowFret < span);
        // The two easier levels allow muted strings only at the edges, not between sounding ones.
        if (ok && level <= 1)
            for (std::size_t i = sounding.front(); i <= sounding.back(); ++i)
                ok = ok && frets[i] >= 0;
        // Neighbouring strings may not sound the same pitch; the capo raises both alike and is
        // left out. In the tuning with two strings at 60, equal frets on those two are dropped.
        for (std::size_t i = 0; ok && i + 1 < n; ++i)
            ok = !(frets[i] >= 0 && frets[i + 1] >= 0 && tuning[i] + frets[i] == tuning[i + 1] + frets[i + 1]);
        if (ok) {
            // Starts with one finger for each pressed string and takes off those saved by a flat
            // finger. The F barre 1 1 2 3 3 1 presses six strings; the finger at fret 1 holds
            // three of them and saves two, which leaves 4. With string 5 open, 1 1 2 3 0 1 presses
            // five and saves none, so it fails.
            int fingers = 0;
            std::set<int> distinct;
            for (const int f : frets)
                if (f > 0) {
                    ++fingers;
                    distinct.insert(f);
                }
            // A finger laid flat from string 1 holds the strings of its fret up to an open string or a lower
            // fret; when a string beyond is pressed at that fret too, its finger would reach across the flat one,
            // so every string of that fret takes its own finger.
            for (const int d : distinct) {
                int atD = 0;
                std::size_t i = 0;
                // A muted string does not end the flat finger's reach; only an open string or a
                // lower fret does.
                for (; i < n && !(frets[i] >= 0 && frets[i] < d); ++i)
                    atD += frets[i] == d;
                const bool crossed = std::find(frets.begin() + std::ptrdiff_t(i), frets.end(), d) != frets.end();
                if (!crossed)
                    fingers -= std::max(atD - 1, 0);
            }
            ok = fingers <= 4;
        }
        if (ok) {
            // A shape of open strings counts as fret 0, so the marker 100 never enters the score.
            const int low = lowFret == 100 ? 0 : lowFret;
            const int high = lowFret == 100 ? 0 : highFret;
            // Lower is better: stretch, high frets and muted strings all cost. The F barre 1 1 2 3
            // 3 1 scores 5 * 2 + 11 + 3 * 1 + 0 = 24.
            kept.push_back({5 * (high - low) + sum + 3 * low + 12 * muted, frets});
        }
    }
    std::vector<Kept> result;
    for (const Kept& p : kept) {
        // p is dropped when some other shape has the same frets on all of p's sounding strings and
        // sounds at least one string that p mutes. Asking for one more string keeps p from
        // dropping itself.
        const bool contained = std::any_of(kept.begin(), kept.end(), [&](const Kept& q) {
            bool more = false;
            for (std::size_t i = 0; i < n; ++i) {
                if (p.frets[i] >= 0 && q.frets[i] != p.frets[i])
                    return false;
                more = more || (p.frets[i] < 0 && q.frets[i] >= 0);
            }
            return more;
        });
        if (!contained)
            result.push_back(p);
    }
    // The sort must be stable, because the comparison with the search also covers the order of
    // shapes with equal scores.
    std::stable_sort(result.begin(), result.end(), [](const Kept& a, const Kept& b) { return a.score < b.score; });
    std::vector<std::vector<int>> shapes;
    for (const Kept& k : result)
        shapes.push_back(k.frets);
    return shapes;
}

}

TEST(Voicings, SimpleLevelStartsWithTheChordBookOpenShape)
{
    struct Case {
        const char* name;
        Definition chord;
        std::vector<int> shape;
    };
    const Case cases[] = {
        {"C", chordOf(0, 0), {0, 1, 0, 2, 3, -1}},  {"G", chordOf(7, 0), {3, 0, 0, 0, 2, 3}},
        {"D", chordOf(2, 0), {2, 3, 2, 0, -1, -1}}, {"A", chordOf(9, 0), {0, 2, 2, 2, 0, -1}},
        {"E", chordOf(4, 0), {0, 0, 1, 2, 2, 0}},   {"Am", chordOf(9, 4), {0, 1, 2, 2, 0, -1}},
        {"Em", chordOf(4, 4), {0, 0, 0, 2, 2, 0}},  {"Dm", chordOf(2, 4), {1, 3, 2, 0, -1, -1}},
        {"G7", chordOf(7, 1), {1, 0, 0, 0, 2, 3}},  {"A7", chordOf(9, 1), {0, 2, 0, 2, 0, -1}},
        {"Cmaj7", chordOf(0, 2), {0, 0, 0, 2, 3, -1}},
        // Not 1 0 3 2 1 1, whose top strings would need the middle finger laid flat behind the index on the low E.
        {"F", chordOf(5, 0), {1, 1, 2, 3, 3, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<Json> found = chords::voicings(c.chord, tesk::testing::standardGuitar(), 0, 0, 24);
        ASSERT_FALSE(found.empty()) << c.name;
        EXPECT_EQ(stringsOf(found.front()), c.shape) << c.name;
        EXPECT_EQ(found.front()["firstFret"], 1) << c.name;
    }
    const auto first = chords::findVoicings(chordOf(0, 0), tesk::testing::standardGuitar(), 0, 1, 24);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().frets, (std::vector<int>{0, 1, 0, 2, 3, -1}));
    // Frets 1, 2 and 3 with one muted string: 5 * (3 - 1) + 6 + 3 * 1 + 12 = 31.
    EXPECT_EQ(first.front().score, 31);
    EXPECT_EQ(first.front().window, 1);
}

TEST(Voicings, FourStringsInOneWindowEqualEveryFretCombination)
{
    const std::vector<std::vector<int>> tunings = {{67, 62, 57, 52}, {69, 64, 60, 67}, {60, 60, 55, 48}};
    // The list includes C over its own third and C over D. The latter needs D below C, E and G, so
    // each of the four strings must take a different note.
    const Definition chordsToTry[] = {chordOf(0, 0), chordOf(9, 4), chordOf(7, 1), chordOf(2, 5), chordOf(0, 0, 4),
                                      chordOf(5, 2), chordOf(11, 12), chordOf(0, 9), chordOf(0, 0, 2)};
    for (std::size_t t = 0; t < tunings.size(); ++t) {
        for (const Definition& chord : chordsToTry) {
            for (const int level : {0, 1, 2}) {
                // Neither limit goes beyond fret 5, so the search stays in its first window, the
                // only one bruteForce covers.
                for (const int maxFret : {3, 5}) {
                    std::vector<std::vector<int>> searched;
                    for (const chords::Voicing& v : chords::findVoicings(chord, tunings[t], 0, level, maxFret))
                        searched.push_back(v.frets);
                    EXPECT_EQ(searched, bruteForce(chord, tunings[t], 0, level, maxFret))
                        << "tuning " << t << ", root " << chord.root << " type " << chord.type << " bass "
                        << chord.bass << ", level " << level << ", max fret " << maxFret;
                }
            }
        }
    }
}

TEST(Voicings, PowerChordsAreRootFifthOctaveOnThreeStrings)
{
    const std::vector<Json> found = chords::voicings(chordOf(0, 14), tesk::testing::standardGuitar(), 0, 1, 24);
    ASSERT_FALSE(found.empty());
    // Strings 5, 4 and 3 sound 45 + 3 = 48, 50 + 5 = 55 and 55 + 5 = 60: C, G and C. Power chords
    // are thus exempt from the minimum of four strings.
    EXPECT_EQ(stringsOf(found.front()), (std::vector<int>{-1, -1, 5, 5, 3, -1}));
    for (const Json& chord : found) {
        const std::vector<int> frets = stringsOf(chord);
        EXPECT_EQ(std::count_if(frets.begin(), frets.end(), [](int f) { return f >= 0; }), 3);
    }
}

TEST(Voicings, ImpossibleSearchesGiveNothing)
{
    // With all its tones omitted the chord leaves the search nothing to sound.
    Definition noTones = chordOf(0, 0);
    noTones.omissions = {true, true, true, true, true, true, true};
    const struct {
        const char* name;
        Definition chord;
        std::vector<int> tuning;
        int maxFret;
    } cases[] = {
        {"four tones on three strings", chordOf(0, 1), {64, 59, 55}, 24},
        {"no tones", noTones, tesk::testing::standardGuitar(), 24},
        {"eight strings", chordOf(0, 0), {64, 59, 55, 50, 45, 40, 35, 30}, 24},
        {"a bass outside the chord on three strings", chordOf(0, 0, 2), {64, 59, 55}, 24},
        {"negative fret count", chordOf(0, 0), tesk::testing::standardGuitar(), -1},
    };
    // Level 2 allows the widest stretch and inner muted strings, so the empty results do not come
    // from a strict level.
    for (const auto& c : cases)
        EXPECT_TRUE(chords::voicings(c.chord, c.tuning, 0, 2, c.maxFret).empty()) << c.name;
    // The bass is the chord's own G, left out by the omission. It is not added back below the
    // chord, as a D from outside the chord is in the next test.
    Definition omittedBass = chordOf(0, 0, 7);
    omittedBass.omissions[2] = true;
    EXPECT_TRUE(chords::voicings(omittedBass, tesk::testing::standardGuitar(), 0, 2, 24).empty());
}

TEST(Voicings, ABassOutsideTheChordSoundsBelowIt)
{
    // C major over D: D lowest, then C, E and G; nothing else.
    const std::vector<Json> found = chords::voicings(chordOf(0, 0, 2), tesk::testing::standardGuitar(), 0, 1, 24);
    ASSERT_FALSE(found.empty());
    for (const Json& chord : found) {
        const tesk::testing::ShapeSound sound =
            tesk::testing::shapeSound(stringsOf(chord), tesk::testing::standardGuitar());
        EXPECT_EQ(sound.lowest % 12, 2) << chord["strings"].dump();
        // The first mask holds C, D, E and G and rules out other notes; the second requires C, E
        // and G, so the bass cannot replace a chord tone.
        EXPECT_EQ(sound.classes & ~0b000010010101u, 0u) << chord["strings"].dump();
        EXPECT_EQ(sound.classes & 0b000010010001u, 0b000010010001u) << chord["strings"].dump();
    }
}

TEST(Voicings, LevelsWindowsAndTheCap)
{
    // Looks for a muted string between the outermost sounding ones. The shape must sound at least
    // one string, because first is then used as an index.
    const auto hasGap = [](const std::vector<int>& frets) {
        int first = -1;
        int last = -1;
        for (int i = 0; i < int(frets.size()); ++i)
            if (frets[std::size_t(i)] >= 0) {
                if (first < 0)
                    first = i;
                last = i;
            }
        for (int i = first; i <= last; ++i)
            if (frets[std::size_t(i)] < 0)
                return true;
        return false;
    };
    bool gapAtAll = false;
    for (const chords::Voicing& v : chords::findVoicings(chordOf(0, 0), tesk::testing::standardGuitar(), 0, 0, 24))
        EXPECT_FALSE(hasGap(v.frets));
    for (const chords::Voicing& v : chords::findVoicings(chordOf(0, 0), tesk::testing::standardGuitar(), 0, 2, 24))
        gapAtAll = gapAtAll || hasGap(v.frets);
    EXPECT_TRUE(gapAtAll);

    const std::vector<int> sevenStrings = {64, 59, 55, 50, 45, 40, 35};
    bool capped = false;
    for (const int type : {0, 1, 4, 5}) {
        // findVoicings returns every qualifying shape, while voicings cuts the list at 240, so the
        // first gives the count to expect from the second.
        const std::size_t qualifying = chords::findVoicings(chordOf(0, type), sevenStrings, 0, 2, 99).size();
        const std::vector<Json> all = chords::voicings(chordOf(0, type), sevenStrings, 0, 2, 99);
        EXPECT_EQ(all.size(), std::min<std::size_t>(qualifying, 240)) << "type " << type;
        capped = capped || qualifying > 240;
        for (const Json& chord : all) {
            EXPECT_EQ(chord["type"]["value"], type);
            EXPECT_EQ(chord["name"], "C");
        }
    }
    // Without a chord beyond 240 shapes the loop above would pass even if nothing were cut.
    EXPECT_TRUE(capped) << "some chord qualifies more than 240 shapes";

    // Open G tuning: the C barre at fret 5 lies inside the first window and is found there first.
    bool barreInFirstWindow = false;
    // Fret 5 turns strings 1 to 5 into G, E, C, G and C. String 6 stays muted, as 38 + 5 = 43
    // would put a G below the root. The diagram starts at fret 1 because the window does, although
    // the only pressed fret is 5.
    for (const Json& chord : chords::voicings(chordOf(0, 0), {62, 59, 55, 50, 43, 38}, 0, 2, 24)) {
        if (stringsOf(chord) == std::vector<int>{5, 5, 5, 5, 5, -1}) {
            barreInFirstWindow = true;
            EXPECT_EQ(chord["firstFret"], 1);
        }
    }
    EXPECT_TRUE(barreInFirstWindow);

    // A neck of three frets fits into the first window, so no later one may appear.
    const auto single = chords::findVoicings(chordOf(0, 0), tesk::testing::standardGuitar(), 0, 2, 3);
    for (const chords::Voicing& v : single) {
        EXPECT_EQ(v.window, 1);
        for (const int f : v.frets)
            EXPECT_LE(f, 3);
    }
}

TEST(Voicings, EveryFingeringHoldsOneFretPerFingerInFretOrder)
{
    const Definition tried[] = {chordOf(0, 0), chordOf(7, 0), chordOf(9, 4), chordOf(4, 1), chordOf(2, 5),
                                chordOf(5, 2), chordOf(11, 12), chordOf(6, 5), chordOf(10, 0, 2), chordOf(5, 0)};
    for (const Definition& chord : tried) {
        for (const Json& voicing : chords::voicings(chord, tesk::testing::standardGuitar(), 0, 2, 24)) {
            const std::vector<int> frets = stringsOf(voicing);
            const std::string shape = voicing["strings"].dump();
            std::map<int, int> fretOfFinger;
            std::map<int, int> stringsOfFinger;
            for (std::size_t i = 0; i < frets.size(); ++i) {
                const int finger = voicing["fingerings"][i]["value"].get<int>();
                if (frets[i] <= 0) {
                    // -2 stands for no finger, on open and muted strings alike.
                    EXPECT_EQ(finger, -2) << shape;
                    continue;
                }
                ASSERT_GE(finger, 1) << shape;
                ASSERT_LE(finger, 4) << shape;
                // emplace keeps an existing entry, so place holds the fret where this finger was
                // first seen and a second fret for it shows up below.
                const auto [place, fresh] = fretOfFinger.emplace(finger, frets[i]);
                EXPECT_EQ(place->second, frets[i]) << "finger " << finger << " on two frets in " << shape;
                ++stringsOfFinger[finger];
            }
            // A finger on several strings lies across them as a barre at its fret.
            for (const auto& [finger, count] : stringsOfFinger) {
                if (count < 2)
                    continue;
                bool barre = false;
                for (const Json& b : voicing["barres"])
                    barre = barre || b["fret"].get<int>() == fretOfFinger[finger];
                EXPECT_TRUE(barre) << "finger " << finger << " on " << count << " strings without a barre in " << shape;
            }
            // A finger laid flat holds every string of its fret: no other finger presses that fret beyond it,
            // which would have to reach across the flat one.
            for (const Json& b : voicing["barres"]) {
                const int fret = b["fret"].get<int>();
                // Barres number the strings from 1, fingerings are indexed from 0.
                const int barreFinger = voicing["fingerings"][std::size_t(b["start"].get<int>() - 1)]["value"].get<int>();
                for (std::size_t i = 0; i < frets.size(); ++i) {
                    if (frets[i] == fret) {
                        EXPECT_EQ(voicing["fingerings"][i]["value"].get<int>(), barreFinger)
                            << "string " << i + 1 << " beside the barre at fret " << fret << " in " << shape;
                    }
                }
            }
            // A higher finger never presses a lower fret.
            int previousFret = 0;
            // The map runs through the fingers in rising order, so each is compared with the next
            // lower one in use. Equal frets are allowed, as two fingers may press the same fret
            // side by side.
            for (const auto& [finger, fret] : fretOfFinger) {
                EXPECT_GE(fret, previousFret) << "finger " << finger << " in " << shape;
                previousFret = fret;
            }
        }
    }
}

TEST(Voicings, APlayedShapeIsAVoicingWhenOneHandHoldsItsChord)
{
    struct Case {
        const char* shape;      // as a guitarist writes it, low E string first
        Definition chord;
        std::vector<int> frets; // string 1 first
        bool voicing;
    };
    // The four-string F counts although the search drops it as part of the full barre. The G needs
    // exactly four fingers, since the open strings between keep one finger from holding all of
    // fret 3. C over E has 40, an E, as its lowest note, and the last shape stretches 8 - 3 = 5
    // frets, one more than the widest level allows.
    const Case cases[] = {
        {"133211 F barre", chordOf(5, 0), {1, 1, 2, 3, 3, 1}, true},
        {"xx3211 F on four strings, inside the barre shape", chordOf(5, 0), {1, 1, 2, 3, -1, -1}, true},
        {"320033 G, the top strings held apart", chordOf(7, 0), {3, 3, 0, 0, 2, 3}, true},
        {"x35553 C barre at the third fret", chordOf(0, 0), {3, 5, 5, 5, 3, -1}, true},
        // A finger would have to reach across the one laid flat over the top strings at the same fret.
        {"103211 F with the A string open", chordOf(5, 0), {1, 1, 2, 3, 0, 1}, false},
        {"202222 F#m7 with the A string open", chordOf(6, 5), {2, 2, 2, 2, 0, 2}, false},
        {"032010 C over E is no C on its root", chordOf(0, 0), {0, 1, 0, 2, 3, 0}, false},
        {"x32011 C with an F", chordOf(0, 0), {1, 1, 0, 2, 3, -1}, false},
        {"x3x058 C reaching from fret 3 to 8", chordOf(0, 0), {8, 5, 0, -1, 3, -1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chords::isVoicing(c.chord, tesk::testing::standardGuitar(), 0, c.frets, 24), c.voicing) << c.shape;
    // The same F barre passes above with 24 frets; it needs fret 3, and here the neck ends at 2.
    EXPECT_FALSE(chords::isVoicing(chordOf(5, 0), tesk::testing::standardGuitar(), 0, {1, 1, 2, 3, 3, 1}, 2))
        << "a fret beyond the neck";
}
