#include "tools/group_placement.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>

namespace tesk::editing::retuning {

namespace {

// Which note holds each slot of a matching.
using SlotOwners = std::map<Slot, std::size_t>;

// Finds the note a free slot, moving the notes that hold the slots it could take along augmenting paths; slots in
// `taken` are never used.
bool augment(const TickGroup& group, std::size_t n, SlotOwners& owner, std::map<Slot, bool>& visited,
             const std::map<Slot, int>& taken)
{
    for (std::size_t c = 0; c < group.candidates[n].size(); ++c) {
        const Slot slot = group.slotOf(n, int(c));
        if (taken.count(slot) || visited[slot])
            continue;
        visited[slot] = true;
        const auto current = owner.find(slot);
        if (current == owner.end() || augment(group, current->second, owner, visited, taken)) {
            owner[slot] = n;
            return true;
        }
    }
    return false;
}

// Augmenting-path matching of the given notes onto free slots; tells whether every one of them can be placed.
bool allMatchable(const TickGroup& group, const std::vector<std::size_t>& notes, const std::map<Slot, int>& taken)
{
    SlotOwners owner;
    for (const std::size_t n : notes) {
        std::map<Slot, bool> visited;
        if (!augment(group, n, owner, visited, taken))
            return false;
    }
    return true;
}

}

// The first complete assignment of a depth-first search over the notes in order; a matching check before each
// choice cuts every branch that cannot complete, so the search never backtracks and an impossible group fails
// at once.
bool placeStrict(TickGroup& group, const std::vector<std::size_t>& order)
{
    std::map<Slot, int> taken;
    if (!allMatchable(group, order, taken))
        return false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::size_t n = order[i];
        const std::vector<std::size_t> rest(order.begin() + std::ptrdiff_t(i) + 1, order.end());
        bool placed = false;
        for (std::size_t c = 0; c < group.candidates[n].size() && !placed; ++c) {
            const Slot slot = group.slotOf(n, int(c));
            if (taken.count(slot))
                continue;
            taken[slot] = int(n);
            if (allMatchable(group, rest, taken)) {
                group.choice[n] = int(c);
                placed = true;
            } else {
                taken.erase(slot);
            }
        }
        if (!placed)
            return false;
    }
    return true;
}

void placeDeleting(TickGroup& group, const std::vector<std::size_t>& order)
{
    SlotOwners owner;
    const std::map<Slot, int> none;
    for (const std::size_t n : order) {
        std::map<Slot, bool> visited;
        augment(group, n, owner, visited, none);
        group.choice[n] = -1;
    }
    // A note matched once stays matched, perhaps on another of its slots: each takes the first of its candidates
    // on the slot it ends on, as the matching tried them.
    for (const auto& [slot, n] : owner) {
        std::size_t c = 0;
        while (group.slotOf(n, int(c)) != slot)
            ++c;
        group.choice[n] = int(c);
    }
}

namespace {

// The costs of the flow, each far above the sum of all below it over a beat's notes: losing a note, taking it
// beyond the neck, each octave a note is shifted by, shifting a note the tool left alone, shifting a note at all
// (so that of two ways to shift by as many octaves the one that moves fewer notes wins), parting a slide or
// hammer-on from its note, then a string change and its distance.
constexpr long long removalCost = 100'000'000'000'000LL;
constexpr long long beyondNeckCost = 100'000'000'000LL;
constexpr long long octaveStepCost = 100'000'000LL;
constexpr long long leftAloneShiftCost = 10'000'000LL;
constexpr long long shiftedNoteCost = 1'000'000LL;
constexpr long long linkBreakCost = 10'000LL;

struct FlowEdge {
    int to;
    int capacity;
    long long cost;
};

}

void placeOctaveShifting(TickGroup& group, int stringCount)
{
    const int noteCount = int(group.notes.size());
    int maxLane = 1;
    for (const RetuneNote& note : group.notes)
        maxLane = std::max(maxLane, note.lane);
    const int slotCount = (maxLane + 1) * stringCount;
    const int source = 0;
    const int firstNote = 1;
    const int firstSlot = firstNote + noteCount;
    const int sink = firstSlot + slotCount;
    std::vector<FlowEdge> edges;
    std::vector<std::vector<int>> adjacent(std::size_t(sink + 1));
    const auto addEdge = [&](int from, int to, long long cost) {
        adjacent[std::size_t(from)].push_back(int(edges.size()));
        edges.push_back({to, 1, cost});
        adjacent[std::size_t(to)].push_back(int(edges.size()));
        edges.push_back({from, 0, -cost});
        return int(edges.size()) - 2;
    };
    std::vector<std::vector<int>> candidateEdges(static_cast<std::size_t>(noteCount));
    for (int n = 0; n < noteCount; ++n) {
        const RetuneNote& note = group.notes[std::size_t(n)];
        addEdge(source, firstNote + n, 0);
        for (const RetuneCandidate& candidate : group.candidates[std::size_t(n)]) {
            const long long cost = (candidate.beyondNeck ? beyondNeckCost : 0)
                                   + (candidate.octaveSteps > 0 ? shiftedNoteCost : 0)
                                   + (candidate.leftAloneShifted ? leftAloneShiftCost : 0)
                                   + octaveStepCost * candidate.octaveSteps + linkBreakCost * candidate.linkBreaks()
                                   + (candidate.string != note.oldString ? 100 : 0)
                                   + std::abs(candidate.string - note.oldString);
            const int slot = firstSlot + note.lane * stringCount + candidate.string - 1;
            candidateEdges[std::size_t(n)].push_back(addEdge(firstNote + n, slot, cost));
        }
        // Losing a note the tool did not move costs more than losing a moved one, less than losing two.
        addEdge(firstNote + n, sink, note.unmoved ? removalCost + removalCost / 10 : removalCost);
    }
    for (int slot = 0; slot < slotCount; ++slot)
        addEdge(firstSlot + slot, sink, 0);

    const long long unreached = std::numeric_limits<long long>::max() / 4;
    for (int round = 0; round < noteCount; ++round) {
        std::vector<long long> distance(std::size_t(sink + 1), unreached);
        std::vector<int> viaEdge(std::size_t(sink + 1), -1);
        std::vector<bool> queued(std::size_t(sink + 1), false);
        std::deque<int> queue{source};
        distance[source] = 0;
        queued[source] = true;
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            queued[std::size_t(node)] = false;
            for (const int e : adjacent[std::size_t(node)]) {
                const FlowEdge& edge = edges[std::size_t(e)];
                if (edge.capacity <= 0)
                    continue;
                const long long through = distance[std::size_t(node)] + edge.cost;
                if (through < distance[std::size_t(edge.to)]) {
                    distance[std::size_t(edge.to)] = through;
                    viaEdge[std::size_t(edge.to)] = e;
                    if (!queued[std::size_t(edge.to)]) {
                        queued[std::size_t(edge.to)] = true;
                        queue.push_back(edge.to);
                    }
                }
            }
        }
        if (distance[std::size_t(sink)] >= unreached)
            break;
        for (int node = sink; node != source;) {
            const int e = viaEdge[std::size_t(node)];
            edges[std::size_t(e)].capacity -= 1;
            edges[std::size_t(e ^ 1)].capacity += 1;
            node = edges[std::size_t(e ^ 1)].to;
        }
    }
    for (int n = 0; n < noteCount; ++n) {
        group.choice[std::size_t(n)] = -1;
        for (std::size_t c = 0; c < candidateEdges[std::size_t(n)].size(); ++c) {
            if (edges[std::size_t(candidateEdges[std::size_t(n)][c])].capacity == 0) {
                group.choice[std::size_t(n)] = int(c);
                break;
            }
        }
    }
}

}
