// Crafted files that need far more memory than their size allows: how long the reader takes to refuse
// them, and the process's peak memory meanwhile (both must stay small: under a second, under the budget).
#include "bench/bench_support.h"
#include "formats/gp/read_score.h"
#include "model/reading_budget.h"
#include "tests/common/fan_out_score.h"
#include "tests/formats/gp/maximal_counts_score.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace {

// Whether decoding the bytes ends in the budget's refusal; any other outcome is reported as an error.
bool refused(benchmark::State& state, const QByteArray& bytes)
{
    try {
        tesk::gp::decode(bytes);
        state.SkipWithError("The file was not refused");
        return false;
    } catch (const std::runtime_error& error) {
        if (std::string(error.what()) == tesk::readingBudgetRefusal)
            return true;
        state.SkipWithError(error.what());
        return false;
    }
}

// The first refusal in the process takes fresh memory from the system, which is what a user opening such a
// file meets; the timed ones reuse the memory the first gave back.
void refuse(benchmark::State& state, const QByteArray& bytes)
{
    tesk::bench::resetPeakMemory();
    const double before = tesk::bench::peakMemoryMiB();
    const auto start = std::chrono::steady_clock::now();
    if (!refused(state, bytes))
        return;
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
    for (auto _ : state) {
        if (!refused(state, bytes))
            return;
    }
    state.counters["firstRefusalMs"] = first.count();
    state.counters["fileKiB"] = double(bytes.size()) / 1024.0;
    state.counters["budgetMiB"] = double(tesk::readingBudgetFor(bytes.size())) / double(1 << 20);
    state.counters["peakRssMiB"] = tesk::bench::peakMemoryMiB();
    state.counters["peakRssGrowthMiB"] = tesk::bench::peakMemoryMiB() - before;
}

void BM_RefuseFanOutFile(benchmark::State& state)
{
    refuse(state, tesk::testing::fanOutScore(512));
}
BENCHMARK(BM_RefuseFanOutFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefuseMaximalCountsFile(benchmark::State& state)
{
    refuse(state, tesk::gp::testing::maximalCountsScore());
}
BENCHMARK(BM_RefuseMaximalCountsFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}
