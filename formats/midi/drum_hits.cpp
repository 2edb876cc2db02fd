/*
 * Spreads drum hits over strings in one pass through groups of hits sharing a start tick, then
 * closes the gaps left by hits that found no string. What each string played last and where each
 * key was played last carry over from group to group, so a later group can shorten a hit placed
 * earlier. The caller gets the edited list, the string of each kept hit by its id, and the number
 * dropped.
 */
#include "formats/midi/drum_hits.h"

#include <algorithm>

namespace tesk::midiImport {

int placeHits(std::vector<Note>& hits, std::size_t stringCount, std::map<int, int>& stringOf)
{
    int dropped = 0;
    stringOf.clear();
    // Per string: the index of its last hit in the list, -1 before any.
    std::vector<std::ptrdiff_t> lastHit(stringCount, -1);
    std::map<int, std::size_t> stringOfKey;
    std::vector<bool> kept(hits.size(), false);
    std::size_t first = 0;
    // Groups are formed from neighbours only, so the list must arrive sorted by start.
    while (first < hits.size()) {
        const int tick = hits[first].start;
        std::size_t last = first;
        while (last < hits.size() && hits[last].start == tick)
            ++last;
        std::vector<bool> takenNow(stringCount, false);
        for (std::size_t i = first; i < last; ++i) {
            const Note& hit = hits[i];
            // Ends already past are raised to the current tick so that free strings tie: at tick
            // 480, ends of 300, 200 and 600 compare as 480, 480 and 600, and the strict comparison
            // below keeps string 0.
            const auto endOf = [&](std::size_t string) {
                return lastHit[string] < 0 ? tick : std::max(tick, hits[std::size_t(lastHit[string])].end);
            };
            const auto choose = [&]() -> std::ptrdiff_t {
                // A drum struck again ends its own ringing, so a key keeps the string it played last.
                if (const auto own = stringOfKey.find(hit.pitch); own != stringOfKey.end() && !takenNow[own->second])
                    return std::ptrdiff_t(own->second);
                // Else the lowest free string, else the one whose hit ends first.
                std::ptrdiff_t best = -1;
                for (std::size_t string = 0; string < stringCount; ++string)
                    if (!takenNow[string] && (best < 0 || endOf(string) < endOf(std::size_t(best))))
                        best = std::ptrdiff_t(string);
                return best;
            };
            const std::ptrdiff_t chosen = choose();
            if (chosen < 0) {
                ++dropped;
                continue;
            }
            const std::size_t string = std::size_t(chosen);
            // Strings taken at this tick are excluded, so the hit being cut started earlier and
            // keeps a positive length.
            if (endOf(string) > tick)
                hits[std::size_t(lastHit[string])].end = tick;
            takenNow[string] = true;
            lastHit[string] = std::ptrdiff_t(i);
            stringOfKey[hit.pitch] = string;
            stringOf[hit.id] = int(string);
            kept[i] = true;
        }
        first = last;
    }
    // Compacting must wait until all groups are placed, because lastHit holds indices into the
    // full list.
    std::size_t write = 0;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (kept[i])
            hits[write++] = hits[i];
    hits.resize(write);
    return dropped;
}

}
