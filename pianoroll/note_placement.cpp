/*
 * Decides whether a note of a given pitch, start and length can be added to a track so that it and
 * the notes sounding with it can all have strings of their own. Each overlapping note becomes a
 * bit mask of possible strings plus a start and an end event. The events are swept in time order,
 * and a bipartite matching is tried whenever the set of sounding notes may have changed. Nothing
 * is assigned or modified; the answer is only yes or no.
 */
#include "pianoroll/note_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "model/ticks.h"
#include "pianoroll/string_reach.h"

namespace tesk::pianoRoll {

namespace {

// Marks where a candidate, an index into the masks, begins or stops sounding within the new note's
// time.
struct PlacementEvent {
    long long tick = 0;
    int candidate = 0;
    bool starts = false;
};

// Gives every active candidate a string of its own from its mask (augmenting paths, one search per candidate).
bool stringsAssignable(const std::vector<std::uint64_t>& masks, const std::vector<char>& active, int activeCount,
                       int strings)
{
    // More notes than strings cannot be matched, so the search is skipped.
    if (activeCount > strings)
        return false;
    std::array<int, 64> owner{};
    owner.fill(-1);
    std::array<bool, 64> visited{};
    const std::function<bool(int)> place = [&](int candidate) {
        for (int s = 0; s < strings; ++s) {
            if (visited[static_cast<std::size_t>(s)] || !(masks[static_cast<std::size_t>(candidate)] >> s & 1))
                continue;
            visited[static_cast<std::size_t>(s)] = true;
            int& holder = owner[static_cast<std::size_t>(s)];
            // A taken string is freed if its holder can move: with masks 0b11 and 0b01, the second
            // note pushes the first from string 1 to string 2.
            if (holder == -1 || place(holder)) {
                holder = candidate;
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (!active[i])
            continue;
        visited.fill(false);
        if (!place(static_cast<int>(i)))
            return false;
    }
    return true;
}

}

bool notePlaceable(const Track& track, int fretCount, long long tick, int pitch, long long length,
                   const std::optional<MovedNote>& moved)
{
    if (length < 1 || !isPitchPlayable(track, fretCount, pitch))
        return false;
    if (track.measures.empty() || track.stringCount < 1 || track.stringCount > 32)
        return false;
    // Percussion skips the string matching and the time limits below.
    if (track.isPercussionTrack)
        return pitch < 128;

    const long long start0 = track.measures.front().start;
    const long long end0 = static_cast<long long>(track.measures.back().start) + track.measures.back().length;
    // Comparing with maxTick - tick keeps tick + length from overflowing. A start exactly at the
    // track's end is refused.
    if (tick < start0 || tick >= end0 || length > maxTick - tick)
        return false;
    const long long end = std::min(end0, tick + length);

    // Candidate 0 is the new note itself; it stays active for the whole sweep.
    std::vector<std::uint64_t> masks{stringMask(track, fretCount, pitch, 0)};
    if (masks.front() == 0)
        return false;
    std::vector<PlacementEvent> events;

    // The bar holding the start: the last one starting at or before it.
    const auto first = std::upper_bound(track.measures.begin(), track.measures.end(), tick,
                                        [](long long value, const Measure& bar) { return value < bar.start; });
    for (auto bar = first == track.measures.begin() ? first : first - 1;
         bar != track.measures.end() && bar->start < end; ++bar) {
        for (const Beat& beat : bar->beats) {
            if (beat.status == 0)
                continue;
            const long long beatStart = beat.start;
            for (const Note& note : beat.notes) {
                if (note.type == 0 || note.fret < 0 || note.string < 1 || note.string > track.stringCount
                    || !std::isfinite(note.durationPercent) || !(note.durationPercent > 0.0))
                    continue;
                const int sounding = soundingPitch(track, note.string, note.fret);
                // The note being moved must not block its own new place, and neither must its
                // later tied parts on the same string and pitch.
                if (moved && note.string == moved->string && sounding == moved->pitch
                    && (beatStart == moved->tick || (note.type == 2 && beatStart > moved->tick)))
                    continue;
                const long long noteEnd = beatStart + soundingLength(note.durationPercent, beat.ticks);
                if (tick >= noteEnd || beatStart >= end)
                    continue;
                // Types 2 and 3 are held to their current string; the others may be thought of on
                // any string that reaches their pitch.
                const bool keepsString = note.type == 2 || note.type == 3;
                const std::uint64_t mask = stringMask(track, fretCount, sounding, keepsString ? note.string : 0);
                if (mask == 0)
                    return false;
                const int candidate = static_cast<int>(masks.size());
                masks.push_back(mask);
                // Times are cut to the new note's range: with a range of 960 to 1920, a note
                // lasting 0 to 1440 gives events at 960 and 1440.
                events.push_back({std::max(tick, beatStart), candidate, true});
                events.push_back({std::min(end, noteEnd), candidate, false});
            }
        }
    }

    // Ends sort before starts at the same tick, so a note that stops there frees its string for
    // one that begins.
    std::sort(events.begin(), events.end(), [](const PlacementEvent& a, const PlacementEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : (!a.starts && b.starts);
    });
    std::vector<char> active(masks.size(), 0);
    active[0] = 1;
    int activeCount = 1;
    if (!stringsAssignable(masks, active, activeCount, track.stringCount))
        return false;
    for (std::size_t i = 0; i < events.size();) {
        const long long groupTick = events[i].tick;
        // All events of a tick are applied before testing, so no half-updated set is judged.
        for (; i < events.size() && events[i].tick == groupTick; ++i) {
            char& bit = active[static_cast<std::size_t>(events[i].candidate)];
            if (events[i].starts != static_cast<bool>(bit)) {
                activeCount += events[i].starts ? 1 : -1;
                bit = events[i].starts ? 1 : 0;
            }
        }
        // Events at the end tick only close notes that last that long, so no test is needed there.
        if (groupTick < end && !stringsAssignable(masks, active, activeCount, track.stringCount))
            return false;
    }
    return true;
}

}
