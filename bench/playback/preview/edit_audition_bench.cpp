// Edit to sound: an edited copy of a dense bar of the generated 1,000-bar, 10-track score turned into its
// one-second audition and handed to a running preview player on the recording backend (target: under 2 ms from
// the call to the hand-over).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_scores.h"
#include "playback/mac/recording_backend.h"
#include "playback/mix_automation.h"
#include "playback/player/player.h"
#include "playback/preview/edit_audition.h"

namespace {

namespace recording = tesk::midi::recording;

void editToSound(benchmark::State& state)
{
    setenv(recording::backendVariable, "recording", 1);
    unsetenv(recording::synthFileVariable);
    const std::unique_ptr<tesk::Score> score = tesk::bench::generatedScore();
    const tesk::mixing::Automation automation = tesk::buildMixAutomation(*score);
    const int bar = 500;
    tesk::Json edited = score->document["song"]["tracks"][0]["measures"][bar];
    tesk::Json& notes = edited["voices"][0]["beats"][0]["notes"];
    const tesk::Json played = notes[0];
    notes = tesk::Json::array();
    for (int string = 1; string <= 6; ++string) {
        tesk::Json note = played;
        note["string"] = string;
        notes.push_back(std::move(note));
    }
    const std::int64_t tick = score->tracks[0].measures[std::size_t(bar)].start;
    tesk::midi::Player preview(true);
    preview.warmUp(1);
    int fret = 0;
    for (auto _ : state) {
        fret = (fret + 1) % 12;
        notes[0]["value"] = fret;
        tesk::preview::EditAudition audition = tesk::preview::buildEditAudition(*score, automation, 0, bar, edited, tick);
        if (audition.attacks < 1) {
            state.SkipWithError("the chord did not sound");
            break;
        }
        preview.playOnDevice(std::move(audition.sequence), 1, 0);
        state.PauseTiming();
        recording::clear();
        state.ResumeTiming();
    }
    preview.stop();
}
BENCHMARK(editToSound)->Unit(benchmark::kMillisecond);

}
