// Placing the tempo marks of one crowded row along its 700-wide staff: rows of 12, 40 and 160 marks, plain
// metronome marks alone or with every third carrying a tempo name, some changing on the beat of the one before; rows
// of 160 marks as the generated rows of the tests make them, on staves from 100 to 700 wide; and a bar of 160 changes
// on a page's staff named in turn with two names of 50 to 55 letters, too wide for two to stand side by side; and the
// long rows of the Horizontal Screen, a change on every beat of a whole track.
#include "view/along_staff.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr double tempoMarkGap = 8.0;
constexpr double tempoWordSpace = 3.2;
constexpr double tempoStaffStart = 40.0;
constexpr double tempoStaffEnd = 740.0;

struct CrowdedTempoRow {
    std::vector<double> x;
    std::vector<double> widths;
};

// Places `row` between `start` and `end` each run, counting the lines it takes.
void placeRow(benchmark::State& state, const CrowdedTempoRow& row, double start, double end)
{
    int lines = 0;
    for (auto _ : state) {
        std::vector<double> x = row.x;
        const std::vector<int> levels =
            tesk::layout::setAlongStaff(x, row.widths, tempoMarkGap, tempoWordSpace, start, end);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(levels.data());
        lines = *std::max_element(levels.begin(), levels.end()) + 1;
    }
    state.counters["lines"] = lines;
}

// Marks spread over the staff in the order they are played, every fourth on the beat of the one before it. A plain
// mark, "♩ = 120" in the tempo font, is 36 to 46 wide by its digits; a named one runs from "Slow ♩ = 60" (65) to
// "Allegro ma non troppo e molto cantabile ♩ = 100" (290), and the second of a named row is a hidden tempo change,
// which takes no room.
CrowdedTempoRow crowdedTempoRow(int count, bool named)
{
    constexpr double nameWidths[] = {80, 190, 65, 290, 120, 100};
    const int places = count - count / 4;
    CrowdedTempoRow row;
    int place = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0 && k % 4 != 3)
            ++place;
        row.x.push_back(tempoStaffStart + (tempoStaffEnd - tempoStaffStart) * place / places);
        double width = 36 + (k * 7) % 11;
        if (named && k % 3 == 0)
            width = nameWidths[(k / 3) % 6];
        if (named && k == 1)
            width = 0;
        row.widths.push_back(width);
    }
    return row;
}

void BM_PlaceRowOfTempoMarks(benchmark::State& state, int count, bool named)
{
    placeRow(state, crowdedTempoRow(count, named), tempoStaffStart, tempoStaffEnd);
}
// 160 marks at beats anywhere along a staff `staff` wide from 40, a quarter of them on the beat of the one before: a
// fifth hidden tempos of no width, two fifths plain marks (36 to 45), the rest named, 65 to 260 wide, or, with `wider`,
// up to 20 wider than the staff.
CrowdedTempoRow generatedTempoRow(double staff, bool wider, std::uint64_t seed)
{
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    CrowdedTempoRow row;
    for (int k = 0; k < 160; ++k) {
        const bool sameBeat = k > 0 && next() % 4 == 0;
        row.x.push_back(sameBeat ? row.x.back() : tempoStaffStart - 3 + staff * (next() % 1000) / 1000.0);
        const std::uint32_t kind = next() % 10;
        const double named = wider ? 65 + next() % static_cast<std::uint32_t>(staff - 45) : 65 + next() % 196;
        row.widths.push_back(kind < 2 ? 0 : kind < 6 ? 36 + next() % 10 : named);
    }
    std::sort(row.x.begin(), row.x.end());
    return row;
}

// One such row a run, by its seed (the run's argument), so that the slowest row shows.
void BM_PlaceGeneratedRowOfTempoMarks(benchmark::State& state, double staff, bool wider)
{
    const CrowdedTempoRow row = generatedTempoRow(staff, wider, static_cast<std::uint64_t>(state.range(0)));
    placeRow(state, row, tempoStaffStart, tempoStaffStart + staff);
}
// A page's row, its staff from 38 to 735, whose one bar holds 160 changes spread over it, named in turn "Andante
// sostenuto e molto espressivo, sempre legato" and "Allegro ma non troppo e molto cantabile, con tutta la forza":
// marks 368 and 332 wide.
void BM_PlaceRowOfLongNamedTempoMarks(benchmark::State& state)
{
    CrowdedTempoRow row;
    for (int k = 0; k < 160; ++k) {
        row.x.push_back(110 + 620.0 * k / 160);
        row.widths.push_back(k % 2 == 0 ? 368.1 : 331.9);
    }
    placeRow(state, row, 38, 735.2);
}
BENCHMARK(BM_PlaceRowOfLongNamedTempoMarks)->Unit(benchmark::kMillisecond);

// A whole track's tempo changes on the one row of the Horizontal Screen, a change on every beat, beats 20 apart from
// 40 and the staff ending 200 past the last: plain marks 26 to 37 wide with every fifth a name 150 wide, which take
// turns on 4 lines but not in rotation; or plain marks 36 to 45 wide with every tenth a hidden tempo of no width,
// beats 18 apart. The run's argument is the count of changes.
void BM_PlaceHorizontalRowOfTempoMarks(benchmark::State& state, bool named)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    CrowdedTempoRow row;
    for (std::size_t k = 0; k < count; ++k) {
        const auto beat = static_cast<double>(k);
        if (named) {
            row.x.push_back(tempoStaffStart + 20 * beat);
            row.widths.push_back(k % 5 == 4 ? 150 : 26 + static_cast<double>(k * 7 % 12));
        } else {
            row.x.push_back(tempoStaffStart + 18 * beat);
            row.widths.push_back(k % 10 == 9 ? 0 : 36 + static_cast<double>(k * 7 % 10));
        }
    }
    const double end = row.x.back() + 200;
    placeRow(state, row, tempoStaffStart, end);
}
BENCHMARK_CAPTURE(BM_PlaceHorizontalRowOfTempoMarks, Named, true)
    ->Arg(3200)
    ->Arg(12800)
    ->Arg(51200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaceHorizontalRowOfTempoMarks, PlainAndHidden, false)->Arg(12800)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_PlaceGeneratedRowOfTempoMarks, 160On533, 533, false)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaceGeneratedRowOfTempoMarks, 160On100Wide, 100, true)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaceGeneratedRowOfTempoMarks, 160On300Wide, 300, true)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaceGeneratedRowOfTempoMarks, 160On700Wide, 700, true)
    ->DenseRange(1, 8)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_PlaceRowOfTempoMarks, 12Plain, 12, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaceRowOfTempoMarks, 12Named, 12, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaceRowOfTempoMarks, 40Plain, 40, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaceRowOfTempoMarks, 40Named, 40, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaceRowOfTempoMarks, 160Plain, 160, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlaceRowOfTempoMarks, 160Named, 160, true)->Unit(benchmark::kMicrosecond);

}
