// Time to build a compiled score from generated documents of the largest everyday sizes, and the memory the
// document and the compiled records take per beat and per note: blocks from operator new, counted by a
// counting global allocator, and the document's pooled blocks, counted by the pool.
#include "model/score.h"
#include "tests/model/score_builder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <optional>

namespace {

// Usable bytes of every live allocation made through operator new, including the allocator's rounding.
std::atomic<long long> liveBytes{0};

}

void* operator new(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
        throw std::bad_alloc();
    liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(memory)), std::memory_order_relaxed);
    return memory;
}

void operator delete(void* memory) noexcept
{
    if (memory == nullptr)
        return;
    liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(memory)), std::memory_order_relaxed);
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

namespace {

using tesk::Json;
using namespace tesk::testing;

struct Shape {
    int bars;
    int tracks;
    int beatsPerBar;
    int notesPerBeat;
};

Json generate(const Shape& shape)
{
    ScoreBuilder builder;
    for (int track = 1; track < shape.tracks; ++track)
        builder.track(6);
    std::vector<Json> notes;
    for (int string = 1; string <= shape.notesPerBeat; ++string)
        notes.push_back(note(string, 2 * string));
    Json played = beat(duration(shape.beatsPerBar == 4 ? 4 : 8));
    played["notes"] = Json(notes);
    for (int bar = 0; bar < shape.bars; ++bar) {
        builder.bar();
        for (int track = 0; track < shape.tracks; ++track)
            builder.onTrack(static_cast<std::size_t>(track)).beats(static_cast<std::size_t>(shape.beatsPerBar), played);
    }
    return builder.take();
}

// Visits every value and key of the document: the floor under any pass that reads all of it.
std::size_t walk(const Json& value)
{
    std::size_t visited = 1;
    if (value.is_object()) {
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>())
            visited += key.size() + walk(member);
    } else if (value.is_array()) {
        for (const Json& element : value)
            visited += walk(element);
    }
    return visited;
}

long long bytesInUse()
{
    return liveBytes.load() + tesk::json::pooledBytesInUse();
}

// Live bytes held by whatever make() returns, kept alive until the figure is taken.
template<typename Make>
long long bytesHeldBy(Make&& make)
{
    const long long before = bytesInUse();
    auto held = make();
    const long long after = bytesInUse();
    benchmark::DoNotOptimize(held);
    return after - before;
}

void buildScore(benchmark::State& state, Shape shape)
{
    const Json document = generate(shape);
    const double beats = static_cast<double>(shape.bars) * shape.tracks * shape.beatsPerBar;
    const double notes = beats * shape.notesPerBeat;

    for (auto _ : state) {
        state.PauseTiming();
        Json copy = document;
        std::optional<tesk::Score> score;
        state.ResumeTiming();
        score.emplace(std::move(copy));
        benchmark::DoNotOptimize(score->tracks.data());
        state.PauseTiming();
        score.reset();
        state.ResumeTiming();
    }

    // The document as building it leaves it, with every key list and string it made, as a reader's would be;
    // a copy of it, which shares those; then the compiled records the score adds beside the document.
    const long long documentBytes = bytesHeldBy([&] { return generate(shape); });
    const long long copyBytes = bytesHeldBy([&] { return Json(document); });
    Json copy = document;
    const long long recordBytes = bytesHeldBy([&] { return tesk::Score(std::move(copy)); });
    // One beat object without its notes, and one note object, on their own.
    Json bareBeat = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0];
    const Json oneNote = bareBeat["notes"][0];
    bareBeat["notes"] = Json::array();
    const long long beatObjectBytes = bytesHeldBy([&] { return Json(bareBeat); });
    const long long noteObjectBytes = bytesHeldBy([&] { return Json(oneNote); });

    const auto walkStart = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(walk(document));
    const std::chrono::duration<double, std::milli> walkTime = std::chrono::steady_clock::now() - walkStart;

    state.counters["doc_walk_ms"] = walkTime.count();
    state.counters["beats"] = beats;
    state.counters["notes"] = notes;
    state.counters["doc_MB"] = static_cast<double>(documentBytes) / 1e6;
    state.counters["doc_B_per_beat"] = static_cast<double>(documentBytes) / beats;
    state.counters["doc_B_per_note"] = static_cast<double>(documentBytes) / notes;
    state.counters["copy_B_per_beat"] = static_cast<double>(copyBytes) / beats;
    state.counters["doc_beat_object_B"] = static_cast<double>(beatObjectBytes);
    state.counters["doc_note_object_B"] = static_cast<double>(noteObjectBytes);
    state.counters["records_MB"] = static_cast<double>(recordBytes) / 1e6;
    state.counters["records_B_per_beat"] = static_cast<double>(recordBytes) / beats;
    state.counters["records_B_per_note"] = static_cast<double>(recordBytes) / notes;
    state.counters["sizeof_Beat"] = sizeof(tesk::Beat);
    state.counters["sizeof_Note"] = sizeof(tesk::Note);
}

}

BENCHMARK_CAPTURE(buildScore, bars10000_tracks1_beats4_notes1, Shape{10000, 1, 4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(buildScore, bars1000_tracks10_beats8_notes2, Shape{1000, 10, 8, 2})->Unit(benchmark::kMillisecond);
