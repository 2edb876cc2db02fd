#include "formats/midi/note_placement.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace tesk::midiImport {

namespace {

constexpr int searchStepLimit = 1000000;
// Tries the quick pass may undo in all before the whole-track search takes over: a chord that fits its free
// strings by count but not by pitch would otherwise try every order of its notes.
constexpr int greedyUndoBudget = 100000;

bool pitchOutOfRange(const Note& note)
{
    return static_cast<unsigned>(note.pitch) >= 128u;
}

}

bool placeGreedy(const std::vector<Note>& notes, const std::vector<int>& tuning, bool percussion,
                 std::map<int, int>& stringOf)
{
    std::map<int, std::vector<const Note*>> starting;
    std::map<int, std::vector<const Note*>> ending;
    for (const Note& note : notes) {
        if (pitchOutOfRange(note))
            return false;
        starting[note.start].push_back(&note);
        ending[note.end].push_back(&note);
    }
    std::vector<int> ticks;
    ticks.reserve(starting.size() + ending.size());
    for (const auto& entry : starting)
        ticks.push_back(entry.first);
    for (const auto& entry : ending)
        ticks.push_back(entry.first);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());

    stringOf.clear();
    // Held strings are bits of one word; no instrument has more strings than that.
    if (tuning.size() > 32)
        return false;
    const int stringCount = static_cast<int>(tuning.size());
    std::map<int, const Note*> active;
    int undone = 0;
    for (const int tick : ticks) {
        if (const auto ended = ending.find(tick); ended != ending.end())
            for (const Note* note : ended->second)
                active.erase(note->id);
        const auto started = starting.find(tick);
        if (started == starting.end())
            continue;
        std::vector<const Note*> chord = started->second;
        std::stable_sort(chord.begin(), chord.end(), [](const Note* a, const Note* b) { return a->pitch < b->pitch; });

        std::uint32_t held = 0;
        for (const auto& entry : active)
            held |= 1u << stringOf.at(entry.first);
        if (static_cast<int>(chord.size()) > stringCount - std::popcount(held))
            return false;

        std::function<bool(std::size_t)> place;
        place = [&](std::size_t position) -> bool {
            if (position == chord.size())
                return true;
            const Note& note = *chord[position];
            std::vector<int> candidates;
            for (int string = 0; string < stringCount; ++string)
                if ((held & (1u << string)) == 0 && (percussion || tuning[std::size_t(string)] <= note.pitch))
                    candidates.push_back(string);
            if (!percussion)
                std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
                    return note.pitch - tuning[std::size_t(a)] < note.pitch - tuning[std::size_t(b)];
                });
            for (const int string : candidates) {
                if (undone > greedyUndoBudget)
                    return false;
                held |= 1u << string;
                stringOf[note.id] = string;
                if (place(position + 1))
                    return true;
                stringOf.erase(note.id);
                held &= ~(1u << string);
                ++undone;
            }
            return false;
        };
        if (!place(0))
            return false;
        for (const Note* note : chord)
            active[note->id] = note;
    }
    return true;
}

bool placeNotes(const std::vector<Note>& notes, const std::vector<int>& tuning, bool percussion,
                std::map<int, int>& stringOf)
{
    if (placeGreedy(notes, tuning, percussion, stringOf))
        return true;
    stringOf.clear();

    std::map<int, int> sounding;
    for (const Note& note : notes) {
        if (pitchOutOfRange(note))
            return false;
        ++sounding[note.start];
        --sounding[note.end];
    }
    int together = 0;
    for (const auto& [tick, change] : sounding) {
        together += change;
        if (together > static_cast<int>(tuning.size()))
            return false;
    }

    std::vector<const Note*> order;
    order.reserve(notes.size());
    for (const Note& note : notes)
        order.push_back(&note);
    std::stable_sort(order.begin(), order.end(), [](const Note* a, const Note* b) {
        return a->pitch != b->pitch ? a->pitch < b->pitch : a->start < b->start;
    });

    if (tuning.empty())
        return false;
    std::vector<int> strings(tuning.size());
    for (std::size_t i = 0; i < strings.size(); ++i)
        strings[i] = static_cast<int>(i);
    std::stable_sort(strings.begin(), strings.end(),
                     [&](int a, int b) { return tuning[std::size_t(a)] > tuning[std::size_t(b)]; });
    std::vector<std::vector<int>> candidates(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (const int string : strings)
            if (percussion || tuning[std::size_t(string)] <= order[i]->pitch)
                candidates[i].push_back(string);
        if (candidates[i].empty())
            return false;
    }

    // What each string holds: start -> end of the notes placed on it.
    std::vector<std::map<int, int>> onString(tuning.size());
    const auto fits = [&](const Note& note, int string) {
        const std::map<int, int>& placed = onString[std::size_t(string)];
        const auto next = placed.lower_bound(note.start);
        if (next != placed.end() && next->first < note.end)
            return false;
        return next == placed.begin() || std::prev(next)->second <= note.start;
    };

    const std::size_t count = order.size();
    std::vector<std::size_t> nextCandidate(count, 0);
    std::vector<int> chosen(count, -1);
    std::size_t i = 0;
    int steps = 0;
    while (i < count) {
        if (steps == searchStepLimit)
            throw std::runtime_error(
                "Fingering search is too complex for this tuning. Choose another tuning or simplify overlapping notes.");
        const Note& note = *order[i];
        bool placed = false;
        for (std::size_t k = nextCandidate[i]; k < candidates[i].size(); ++k) {
            const int string = candidates[i][k];
            if (!fits(note, string))
                continue;
            nextCandidate[i] = k + 1;
            onString[std::size_t(string)][note.start] = note.end;
            stringOf[note.id] = string;
            chosen[i] = string;
            ++i;
            if (i < count)
                nextCandidate[i] = 0;
            placed = true;
            break;
        }
        if (!placed) {
            nextCandidate[i] = 0;
            if (i == 0) {
                stringOf.clear();
                return false;
            }
            --i;
            onString[std::size_t(chosen[i])].erase(order[i]->start);
            stringOf.erase(order[i]->id);
        }
        ++steps;
    }
    return true;
}

}
