/*
 * Fingers a chord by listing, for each pitch, the strings that can play it with a cost, then
 * searching for the cheapest combination that uses no string twice. place() builds and sorts the
 * lists and decides which pitch is tried first; ChordSearch::visit() then settles one pitch per
 * recursion level. When the visit budget runs out, the best complete fingering found so far is the
 * answer, even if a cheaper one exists.
 */
#include "playback/input/midi_chord_place.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace tesk::midiChord {

namespace {

struct Candidate {
    std::int32_t string = 1;
    std::int32_t fret = 0;
    std::int32_t cost = 0;
};

struct ChordSearch {
    const std::vector<std::vector<Candidate>>& candidates;
    std::vector<std::size_t> order;
    std::vector<const Candidate*> chosen;
    std::vector<bool> taken;
    std::int64_t best = std::numeric_limits<std::int32_t>::max();
    std::vector<const Candidate*> bestChoice;
    std::int64_t visits = 0;

    void visit(std::size_t depth, std::int64_t cost)
    {
        if (visits++ >= visitBudget)
            return;
        // Costs are never negative, so a partial choice that already costs as much as the best
        // cannot beat it; on a tie the earlier find stays.
        if (cost >= best)
            return;
        if (depth == order.size()) {
            best = cost;
            bestChoice = chosen;
            return;
        }
        const std::size_t pitch = order[depth];
        for (const Candidate& candidate : candidates[pitch]) {
            if (taken[std::size_t(candidate.string)])
                continue;
            taken[std::size_t(candidate.string)] = true;
            // Indexing by pitch rather than by depth keeps bestChoice in the caller's order,
            // whatever order the search follows.
            chosen[pitch] = &candidate;
            visit(depth + 1, cost + candidate.cost);
            taken[std::size_t(candidate.string)] = false;
            if (visits > visitBudget)
                break;
        }
    }
};

}

bool place(const std::vector<std::int32_t>& pitches, const std::vector<std::int32_t>& tuning, std::int32_t capo,
           std::int32_t maxFret, const std::vector<bool>& occupied, std::vector<Fingering>& result)
{
    result.clear();
    if (tuning.empty() || tuning.size() > 16 || pitches.empty() || maxFret < 0 || maxFret > 255
        || pitches.size() > tuning.size())
        return false;

    std::vector<std::vector<Candidate>> candidates(pitches.size());
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        const std::int32_t pitch = pitches[i];
        // The empty list left here keeps the search from ever completing, so the whole chord
        // fails.
        if (pitch < 0 || pitch > 127)
            continue;
        for (std::size_t j = 1; j <= tuning.size(); ++j) {
            const std::int64_t fret = std::int64_t(pitch) - tuning[j - 1];
            if (fret < 0 || fret < capo || fret > maxFret)
                continue;
            // The second pitch (i = 1) at fret 5 on string 3 costs 15 + 12 * |2 - 1| = 27, or 62
            // if that string is occupied.
            std::int64_t cost = 3 * fret + 12 * std::llabs(std::int64_t(j - 1) - std::int64_t(i));
            if (j < occupied.size() && occupied[j])
                cost += 35;
            candidates[i].push_back({std::int32_t(j), std::int32_t(fret), std::int32_t(cost)});
        }
        std::stable_sort(candidates[i].begin(), candidates[i].end(),
                         [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    }

    ChordSearch search{candidates, {}, std::vector<const Candidate*>(pitches.size(), nullptr),
                       std::vector<bool>(tuning.size() + 1, false), std::numeric_limits<std::int32_t>::max(), {}, 0};
    search.order.resize(pitches.size());
    std::iota(search.order.begin(), search.order.end(), std::size_t{0});
    // Pitches with the fewest strings go first, so dead ends show up near the root.
    std::stable_sort(search.order.begin(), search.order.end(), [&](std::size_t a, std::size_t b) {
        return candidates[a].size() < candidates[b].size();
    });
    search.visit(0, 0);
    if (search.bestChoice.empty())
        return false;
    for (const Candidate* candidate : search.bestChoice)
        result.push_back({candidate->string, candidate->fret});
    return true;
}

}
