#include "chords/chord_readings.h"

#include "chords/chord_naming.h"

#include <algorithm>
#include <array>
#include <optional>

namespace tesk::chords {

namespace {

// How many parts the name carries beyond root and quality: the simpler reading of the same notes is listed. A
// major or minor triad given a full extension counts one more, as the seventh quality names the same chord.
int parts(const Definition& d)
{
    const bool impliedSeventh = (d.type == 0 || d.type == 4) && d.extension != 0 && !d.add;
    return (d.extension != 0) + d.add + (d.tonality != 0) + (d.fifth != 0) + (d.ninth != 0) + (d.eleventh != 0)
        + d.omissions[2] + impliedSeventh;
}

// The reading the others are ordered around: the one on the root of the chord as named, else the one on the bass,
// else the simplest.
std::optional<Definition> namedReading(const std::vector<Definition>& readings, const Definition* plain, int bass)
{
    const int plainRoot = plain != nullptr ? ((plain->root % 12) + 12) % 12 : -1;
    for (const int root : {plainRoot, bass}) {
        for (const Definition& d : readings) {
            if (d.root == root)
                return d;
        }
    }
    std::optional<Definition> simplest;
    for (const Definition& d : readings) {
        if (!simplest || parts(d) < parts(*simplest))
            simplest = d;
    }
    return simplest;
}

// Fewer parts first; on a tie the lower extension (C9sus4 rather than C7sus2 with an added eleventh).
bool simpler(const Definition& a, const Definition& b)
{
    return parts(a) != parts(b) ? parts(a) < parts(b) : a.extension < b.extension;
}

// The chords with a seventh, on which a lowered or raised ninth or eleventh is written as such ("C7/9-").
bool takesAlteredTensions(int type)
{
    return type == 1 || type == 2 || type == 5 || type == 6 || type == 10 || type == 11;
}

// A reading a guitarist would write: no note named twice (a raised ninth on a minor third, a raised eleventh on a
// lowered fifth), and no altered tone that is a third of the other quality: a raised ninth or a raised fifth only
// over a major third, never a lowered eleventh (a major third itself).
bool sensibleReading(const Definition& d)
{
    const std::array<int, 7> tones = toneIntervals(d);
    if (d.eleventh == 1 || ((d.ninth == 2 || d.fifth == 2) && tones[1] != 4))
        return false;
    unsigned seen = 0;
    for (std::size_t slot = 0; slot < tones.size(); ++slot) {
        if (tones[slot] < 0 || d.omissions[slot])
            continue;
        const unsigned bit = 1u << ((d.root + tones[slot]) % 12);
        if (seen & bit)
            return false;
        seen |= bit;
    }
    return true;
}

// The pitch classes of a chord's root, third, fifth and seventh (or sixth).
unsigned chordTones(const Definition& d)
{
    const std::array<int, 7> tones = toneIntervals(d);
    unsigned set = 0;
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if (tones[slot] >= 0 && !d.omissions[slot])
            set |= 1u << ((d.root + tones[slot]) % 12);
    }
    return set;
}

}

bool ninthAlterable(const Definition& d)
{
    return d.extension == 0 ? takesAlteredTensions(d.type) : d.extension > 1 && !d.add;
}

bool eleventhAlterable(const Definition& d)
{
    return d.extension == 0 ? takesAlteredTensions(d.type) : d.extension > 2 && !d.add;
}

Definition consistentDefinition(Definition d)
{
    if (d.type >= 12) {
        d.extension = 0;
        if (d.type != 14)
            d.fifth = 0;
    }
    if (d.extension == 0) {
        d.tonality = 0;
        d.add = false;
    } else {
        if (d.type == 3 || (d.type >= 7 && d.type <= 11))
            d.add = true;
        if (d.extension == 1 && (d.type == 1 || d.type == 2 || d.type == 5 || d.type == 6))
            d.add = false;
    }
    if (!ninthAlterable(d))
        d.ninth = 0;
    if (!eleventhAlterable(d))
        d.eleventh = 0;
    return d;
}

std::vector<Definition> chordReadings(unsigned mask, int bass, bool sharp, const Definition* plain)
{
    std::vector<Definition> readings;
    mask &= 0xfffu;
    if (mask == 0)
        return readings;
    for (int root = 0; root < 12; ++root) {
        if (!((mask >> root) & 1u))
            continue;
        std::optional<Definition> best;
        Definition d;
        d.root = root;
        d.bass = ((bass % 12) + 12) % 12;
        d.sharp = sharp;
        for (d.type = 0; d.type <= 14; ++d.type) {
            for (d.extension = 0; d.extension <= 3; ++d.extension) {
                for (const bool add : {false, true}) {
                    for (d.tonality = 0; d.tonality <= 2; ++d.tonality) {
                        for (d.fifth = 0; d.fifth <= 2; ++d.fifth) {
                            for (d.ninth = 0; d.ninth <= 2; ++d.ninth) {
                                for (d.eleventh = 0; d.eleventh <= 2; ++d.eleventh) {
                                    d.add = add;
                                    d.omissions = {};
                                    // Only the forms the name builder keeps, each once.
                                    if (!(consistentDefinition(d) == d))
                                        continue;
                                    const std::array<int, 7> tones = toneIntervals(d);
                                    const bool fifthSounds = (mask >> ((root + tones[2]) % 12)) & 1u;
                                    // A plain suspended chord needs its fifth; one with a seventh and ninth (C9sus4)
                                    // does not, as guitarists voice it.
                                    if (!fifthSounds && (((d.type == 9 || d.type == 11) && d.extension == 0)
                                                         || d.fifth != 0))
                                        continue;
                                    // Elevenths and thirteenths may leave out their ninth, thirteenths also their
                                    // eleventh, without a word in the name, as players do.
                                    for (const int left : {0, 1, 2, 3}) {
                                        Definition v = d;
                                        v.omissions[2] = !fifthSounds;
                                        v.omissions[4] = (left & 1) != 0;
                                        v.omissions[5] = (left & 2) != 0;
                                        if (v.omissions[4] && (d.extension < 2 || d.add || d.ninth != 0))
                                            continue;
                                        if (v.omissions[5] && (d.extension < 3 || d.add || d.eleventh != 0))
                                            continue;
                                        if (pitchClassMask(v) != mask || !sensibleReading(v))
                                            continue;
                                        if (!best || simpler(v, *best))
                                            best = v;
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        if (best)
            readings.push_back(*best);
    }
    // The chord as named stands for its root when it spells the notes (Fmaj7/11+ rather than Fmaj7/5-).
    if (plain != nullptr && pitchClassMask(*plain) == mask) {
        Definition own = *plain;
        own.bass = ((bass % 12) + 12) % 12;
        own.sharp = sharp;
        const int ownRoot = ((own.root % 12) + 12) % 12;
        own.root = ownRoot;
        const auto onRoot = std::find_if(readings.begin(), readings.end(),
                                         [ownRoot](const Definition& d) { return d.root == ownRoot; });
        if (onRoot != readings.end())
            *onRoot = own;
        else
            readings.insert(std::lower_bound(readings.begin(), readings.end(), ownRoot,
                                             [](const Definition& d, int root) { return d.root < root; }),
                            own);
    }
    // The readings a guitarist reaches for first: the chord as named (its own root), the chord on the bass, the
    // plain ones (two parts at most) on a third, fifth or seventh of the chord as named, then the rest (readings on
    // a tension or with many alterations, Emin11/5-/9-/F under a G minor thirteenth), each group the simplest
    // first.
    const int bassClass = ((bass % 12) + 12) % 12;
    const std::optional<Definition> named = namedReading(readings, plain, bassClass);
    const int namedRoot = named ? ((named->root % 12) + 12) % 12 : -1;
    const unsigned tones = named ? chordTones(*named) : 0u;
    const auto group = [bassClass, namedRoot, tones](const Definition& d) {
        return d.root == namedRoot ? 0 : d.root == bassClass ? 1 : ((tones >> d.root) & 1u) && parts(d) <= 2 ? 2 : 3;
    };
    std::stable_sort(readings.begin(), readings.end(), [&group](const Definition& a, const Definition& b) {
        return group(a) != group(b) ? group(a) < group(b) : parts(a) < parts(b);
    });
    // A reading on a note of the chord as named writes its root as that chord spells it (Bb under G minor).
    if (named) {
        for (Definition& d : readings) {
            const QString root = chordUi::pitchClassName(*named, d.root);
            if (root.size() > 1)
                d.sharp = root.back() == u'#';
        }
    }
    return readings;
}

}
