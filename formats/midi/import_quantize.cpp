#include "formats/midi/import_quantize.h"

#include "model/defaults.h"
#include "model/ticks.h"

#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

namespace tesk::midiImport {

namespace {

// Every grid is a multiple of 20 ticks, and so is every length the splitting writes.
constexpr int splitUnit = 20;

[[noreturn]] void refuseGrids()
{
    throw std::runtime_error(
        "The selected quantization grids create unsupported durations. Use matching straight or triplet grids.");
}

struct Candidate {
    int ticks;
    Json duration;
};

// Every plain, dotted and triplet value from a whole to a 64th, longest first; values of equal length keep the
// order they were made in, so a plain value is always chosen before the dotted triplet of the same length.
std::vector<Candidate> makeCandidates()
{
    std::vector<Candidate> made;
    const Json& plain = editing::defaults().at("Duration");
    for (int value : {1, 2, 4, 8, 16, 32, 64}) {
        for (bool dotted : {false, true}) {
            for (bool triplet : {false, true}) {
                Json duration = plain;
                duration["value"] = value;
                duration["isDotted"] = dotted;
                duration["tuplet"]["enters"] = triplet ? 3 : 1;
                duration["tuplet"]["times"] = triplet ? 2 : 1;
                const int ticks = editing::durationTicks(duration);
                made.push_back({ticks, json::everlasting(std::move(duration))});
            }
        }
    }
    std::stable_sort(made.begin(), made.end(), [](const Candidate& a, const Candidate& b) { return a.ticks > b.ticks; });
    return made;
}

constexpr int unreachable = std::numeric_limits<int>::max();

// The fewest values that make up each count of units, and the candidate that begins such a split: among those
// that reach the fewest, the first in table order, which is the longest. Filled from `from` up to `units`.
void extendSplits(const std::vector<Candidate>& table, std::vector<int>& best, std::vector<int>& choice, int units)
{
    const int from = static_cast<int>(best.size());
    best.resize(std::size_t(units) + 1, unreachable);
    choice.resize(std::size_t(units) + 1, -1);
    if (from == 0)
        best[0] = 0;
    for (int i = std::max(from, 1); i <= units; ++i) {
        for (std::size_t k = 0; k < table.size(); ++k) {
            if (table[k].ticks % splitUnit != 0)
                continue;
            const int length = table[k].ticks / splitUnit;
            if (length > i || best[std::size_t(i - length)] == unreachable)
                continue;
            if (best[std::size_t(i - length)] + 1 < best[std::size_t(i)]) {
                best[std::size_t(i)] = best[std::size_t(i - length)] + 1;
                choice[std::size_t(i)] = int(k);
            }
        }
    }
}

// The candidates and the splits of every length up to the longest bar (255 whole notes), worked out once: the
// import splits every gap of every bar of every track.
struct SplitTable {
    std::vector<Candidate> candidates;
    std::vector<int> best;
    std::vector<int> choice;
};

const SplitTable& splitTable()
{
    static const SplitTable table = [] {
        SplitTable made;
        made.candidates = makeCandidates();
        extendSplits(made.candidates, made.best, made.choice, 255 * 3840 / splitUnit);
        return made;
    }();
    return table;
}

}

std::int64_t quantizeTick(std::int64_t tick, int grid)
{
    const std::int64_t step = grid;
    return std::max<std::int64_t>((tick + step / 2) / step * step, 0);
}

void quantizeNotes(std::vector<Note>& notes, int positionGrid, int lengthGrid, int octave)
{
    const std::int64_t step = lengthGrid;
    for (Note& note : notes) {
        const std::int64_t start = quantizeTick(note.start, positionGrid);
        const std::int64_t length = std::max((step / 2 + (std::int64_t(note.end) - note.start)) / step * step, step);
        const std::int64_t end = start + length;
        if (end > std::numeric_limits<std::int32_t>::max())
            throw std::runtime_error("Score timeline exceeds its supported length.");
        note.start = static_cast<std::int32_t>(start);
        note.end = static_cast<std::int32_t>(end);
        note.pitch += 12 * octave;
    }
    // Lengths rounded apart from starts can carry a note past the next strike of its key, which ends it, as the
    // strike did in the file; two strikes of a key that land on one grid point are one note.
    std::map<std::int32_t, std::size_t> lastOfKey;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Note note = notes[i];
        const auto [last, first] = lastOfKey.try_emplace(note.pitch, kept);
        if (!first) {
            Note& earlier = notes[last->second];
            if (earlier.start == note.start) {
                earlier.end = std::max(earlier.end, note.end);
                earlier.velocity = std::max(earlier.velocity, note.velocity);
                continue;
            }
            earlier.end = std::min(earlier.end, note.start);
            last->second = kept;
        }
        notes[kept++] = note;
    }
    notes.resize(kept);
}

std::vector<Json> durations(int ticks)
{
    const SplitTable& table = splitTable();
    if (ticks < 0 || ticks % splitUnit != 0)
        refuseGrids();
    const int units = ticks / splitUnit;
    const std::vector<int>* choice = &table.choice;
    std::vector<int> longerBest;
    std::vector<int> longerChoice;
    if (units >= static_cast<int>(table.choice.size())) {
        longerBest = table.best;
        longerChoice = table.choice;
        extendSplits(table.candidates, longerBest, longerChoice, units);
        choice = &longerChoice;
    }
    std::vector<Json> result;
    for (int left = units; left > 0;) {
        const int picked = (*choice)[std::size_t(left)];
        if (picked < 0)
            refuseGrids();
        const Candidate& piece = table.candidates[std::size_t(picked)];
        result.push_back(piece.duration);
        left -= piece.ticks / splitUnit;
    }
    return result;
}

}
