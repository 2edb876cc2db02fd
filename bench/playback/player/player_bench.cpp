// The player on the recording backend: how late each message goes out against the time it is due, how fresh the
// position the window reads is, how long a re-plan of a large score takes until the player plays it, and how soon a
// seek to the end of that score sounds. Each benchmark runs once per repetition and reports its figures as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_scores.h"
#include "playback/mac/recording_backend.h"
#include "playback/main_playback.h"
#include "playback/player/player.h"
#include "playback/player/schedule.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace recording = tesk::midi::recording;

// Each benchmark calls this before it makes a player, so that the variables are already set by
// then. It also empties the log of messages left by an earlier benchmark.
void useRecordingBackend()
{
    setenv(recording::backendVariable, "recording", 1);
    unsetenv(recording::synthFileVariable);
    recording::clear();
}

// Takes the value at the nearest rank without interpolating. Ten values at 0.5 give 4.5 + 0.5 = 5,
// the upper of the two middle ones. The vector is passed by value, so sorting leaves the caller's
// order alone, and an empty one gives 0.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(values.size() - 1, std::size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

// Counts in nanoseconds before dividing, which keeps fractions of a microsecond. The result is
// negative when the second instant is the earlier one, as for a message sent ahead of its time.
double microsecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count()) / 1000.0;
}

// 16 tracks, each on its own channel, playing sixteenths at 120 bpm for ten seconds.
PlaybackSequence sixteenths()
{
    PlaybackSequence sequence;
    sequence.tempos = {{0, 120}};
    sequence.baseTempos = sequence.tempos;
    for (int step = 0; step < 80; ++step)
        for (int track = 0; track < 16; ++track) {
            // A quarter is 960 ticks, so a sixteenth is 240 ticks, or 125 ms at 120 bpm, and 80 of
            // them last ten seconds.
            const std::int64_t tick = step * 240;
            const std::uint32_t note = std::uint32_t(40 + track) << 8;
            // The message packs the status and channel in the lowest byte, the key in the next and
            // the velocity above it: track 2 gives 0x92, key 42 and velocity 100, together
            // 0x642A92.
            sequence.events.push_back({tick, 0x90u | std::uint32_t(track) | note | (100u << 16), 3, track});
            sequence.events.push_back({tick + 120, 0x80u | std::uint32_t(track) | note, 2, track});
        }
    // The events were added as pairs of note-on and note-off, so a later track's note-on follows
    // an earlier track's note-off despite its smaller tick. The stable sort puts the ticks in
    // order and keeps the tracks in order within each tick, which the comparison with the log by
    // index relies on.
    std::stable_sort(sequence.events.begin(), sequence.events.end(), [](const PlaybackEvent& a, const PlaybackEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    sequence.length = 80 * 240;
    return sequence;
}

void sendTimingOfSixteenTracks(benchmark::State& state)
{
    useRecordingBackend();
    const PlaybackSequence sequence = sixteenths();
    const tesk::midi::TempoMap tempoMap(sequence.tempos);
    for (auto _ : state) {
        // The log must start empty, because its entry i is later compared with event i of the
        // sequence.
        recording::clear();
        tesk::midi::Player player(false);
        std::atomic<bool> sampling{true};
        std::vector<std::pair<Clock::time_point, std::int64_t>> samples;
        player.play(sequence, {1, -1, -1, -1}, 0, {0, 0, 0, 0}, false);
        std::thread sampler([&] {
            while (sampling.load()) {
                // A sample the sampler was interrupted in the middle of says nothing about the player.
                const auto before = Clock::now();
                const std::int64_t tick = player.playedTick();
                if (Clock::now() - before < std::chrono::microseconds(50))
                    samples.emplace_back(before, tick);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        // The timed pass lasts as long as the music, since the player runs to the end of the
        // sequence here.
        while (player.running())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sampling.store(false);
        // The sampler writes to the vector without a lock, so the samples may be read only after
        // the join.
        sampler.join();

        const Clock::time_point origin{std::chrono::nanoseconds(player.statistics().originNs)};
        const auto log = recording::sent();
        std::vector<double> lateness;
        // Messages and events are paired by position alone, so the figures rest on the player
        // sending the events in sequence order. The shorter of the two lists ends the comparison.
        for (std::size_t i = 0; i < sequence.events.size() && i < log.size(); ++i) {
            // The tempo map gives milliseconds, here turned into nanoseconds: tick 240 is due 125
            // ms, or 125,000,000 ns, after the origin.
            const auto due = origin + std::chrono::nanoseconds(
                                          std::int64_t(tempoMap.time(sequence.events[i].tick) * 1'000'000.0));
            lateness.push_back(microsecondsBetween(due, log[i].time));
        }
        double oldest = 0.0;
        for (const auto& [instant, tick] : samples) {
            // Before the origin no position is due yet, and from the sequence's end on the tick no
            // longer advances with the clock.
            if (instant < origin || tick >= sequence.length)
                continue;
            const double expectedMs = microsecondsBetween(origin, instant) / 1000.0;
            // The age is the time since the origin less the time of the tick that was read: tick
            // 1,920 read after 1,010 ms is 10 ms old. Starting from 0, the maximum ignores
            // positions ahead of the clock.
            oldest = std::max(oldest, expectedMs - tempoMap.time(tick));
        }
        state.counters["sends"] = double(lateness.size());
        state.counters["latenessMedianUs"] = percentile(lateness, 0.5);
        state.counters["latenessP99Us"] = percentile(lateness, 0.99);
        state.counters["latenessMaxUs"] = lateness.empty() ? 0.0 : *std::max_element(lateness.begin(), lateness.end());
        state.counters["positionOldestMs"] = oldest;
    }
}
BENCHMARK(sendTimingOfSixteenTracks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A controller no score has, added to the replacement so that its arrival marks the moment the player took it.
constexpr std::uint32_t replanMarker = 0xBFu | (110u << 8) | (42u << 16);

void replanOfAThousandBarScore(benchmark::State& state)
{
    useRecordingBackend();
    const auto score = tesk::bench::generatedScore();
    tesk::MainPlaybackOptions options;
    options.portDevices = {1, -1, -1, -1};
    tesk::midi::Player player(false);
    player.play(tesk::prepareMainPlayback(*score, options), options.portDevices, 960 * 40, {0, 0, 0, 0}, false);
    std::vector<double> handOver;
    std::vector<double> heard;
    for (auto _ : state) {
        // Without this, the marker of the previous pass would end the wait below at once.
        recording::clear();
        const auto start = Clock::now();
        options.passes = player.passes();
        PlaybackSequence sequence = tesk::prepareMainPlayback(*score, options);
        // Inserting at the front keeps the events ordered by tick. Playback started at tick
        // 38,400, so the marker at tick 0 is not one that ordinary playback would still reach.
        sequence.events.insert(sequence.events.begin(), PlaybackEvent{0, replanMarker, 0, -1});
        player.replaceSequence(std::move(sequence));
        // This first figure covers building the sequence and handing it over; the second, taken
        // after the wait, runs from the same start until the marker is in the log.
        handOver.push_back(microsecondsBetween(start, Clock::now()) / 1000.0);
        recording::waitFor(
            [](const std::vector<recording::Sent>& log) {
                return std::any_of(log.begin(), log.end(), [](const auto& s) { return s.message == replanMarker; });
            },
            std::chrono::seconds(10));
        heard.push_back(microsecondsBetween(start, Clock::now()) / 1000.0);
    }
    player.stop();
    state.counters["handOverMs"] = percentile(handOver, 0.5);
    state.counters["takenMs"] = percentile(heard, 0.5);
}
BENCHMARK(replanOfAThousandBarScore)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void seekToTheLastBarOfAThousandBarScore(benchmark::State& state)
{
    useRecordingBackend();
    const auto score = tesk::bench::generatedScore();
    tesk::MainPlaybackOptions options;
    options.portDevices = {1, -1, -1, -1};
    const PlaybackSequence sequence = tesk::prepareMainPlayback(*score, options);
    const auto& bars = score->tracks.front().measures;
    // The middle of the last bar's first quarter: every track holds a note there, which the seek strikes again.
    const std::int64_t target = sequence.playedTick(bars.back().start + 480, 0);
    tesk::midi::Player player(false);
    std::vector<double> firstNote;
    for (auto _ : state) {
        player.play(sequence, options.portDevices, 0, {0, 0, 0, 0}, false);
        // The seek must meet a player that is already sending, so the first message is awaited,
        // and the log is then emptied of what was played from the start.
        recording::waitFor([](const auto& log) { return !log.empty(); }, std::chrono::seconds(10));
        recording::clear();
        const auto start = Clock::now();
        player.seek(target);
        recording::waitFor(
            [](const std::vector<recording::Sent>& log) {
                return std::any_of(log.begin(), log.end(), [](const auto& s) {
                    // The mask drops the channel, so a note-on of any track counts. A note-on with
                    // velocity 0 is a note-off in MIDI and is left out.
                    return (s.message & 0xF0) == 0x90 && ((s.message >> 16) & 0x7F) > 0;
                });
            },
            std::chrono::seconds(10));
        const auto log = recording::sent();
        const auto note = std::find_if(log.begin(), log.end(), [](const auto& s) {
            return (s.message & 0xF0) == 0x90 && ((s.message >> 16) & 0x7F) > 0;
        });
        // The time recorded with the message is used, not the moment the wait returned, so this
        // thread's waking up adds nothing. A pass without a note adds no value.
        if (note != log.end())
            firstNote.push_back(microsecondsBetween(start, note->time) / 1000.0);
        player.stop();
    }
    state.counters["firstNoteMs"] = percentile(firstNote, 0.5);
    state.counters["firstNoteMaxMs"] = firstNote.empty() ? 0.0 : *std::max_element(firstNote.begin(), firstNote.end());
}
BENCHMARK(seekToTheLastBarOfAThousandBarScore)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}
