#include "chords/chord_readings.h"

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

}

Definition consistentDefinition(Definition d)
{
    if (d.type >= 12) {
        d.extension = 0;
        if (d.type != 14)
            d.fifth = 0;
        d.tonality = d.ninth = d.eleventh = 0;
        d.add = false;
    } else if (d.extension == 0) {
        d.tonality = d.ninth = d.eleventh = 0;
        d.add = false;
    } else {
        if (d.type == 3 || (d.type >= 7 && d.type <= 11))
            d.add = true;
        if (d.extension == 1) {
            d.ninth = d.eleventh = 0;
            if (d.type == 1 || d.type == 2 || d.type == 5 || d.type == 6)
                d.add = false;
        } else if (d.extension == 2) {
            d.eleventh = 0;
        }
        if (d.add)
            d.ninth = d.eleventh = 0;
    }
    return d;
}

std::vector<Definition> chordReadings(unsigned mask, int bass, bool sharp)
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
                                    if (!((mask >> ((root + tones[2]) % 12)) & 1u)) {
                                        if (d.type == 9 || d.type == 11 || d.fifth != 0)
                                            continue;
                                        d.omissions[2] = true;
                                    }
                                    if (pitchClassMask(d) != mask)
                                        continue;
                                    if (!best || parts(d) < parts(*best))
                                        best = d;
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
    return readings;
}

}
