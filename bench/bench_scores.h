#pragma once
// Scores the playback and export benchmarks share: the generated 1,000-bar, 10-track score of the open-to-paint
// benchmark, the largest corpus file, and a worst case for pitch curves.
#include "bench/bench_support.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/playback/test_score.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tesk::bench {

// 40,000 quarter notes in 10 tracks of 1,000 bars.
inline std::unique_ptr<Score> generatedScore()
{
    return std::make_unique<Score>(gp::decode(gp::encodeSongBytes(gp::testing::quarterNoteSong(40000, 10))));
}

// The largest corpus score, the benchmark labelled with its file name; none, and the benchmark skipped, without
// a corpus.
inline std::unique_ptr<Score> largestCorpusScore(benchmark::State& state)
{
    const QString path = largestCorpusFile();
    if (path.isEmpty()) {
        state.SkipWithError("no corpus score; set TESK_CORPUS");
        return nullptr;
    }
    state.SetLabel(QFileInfo(path).fileName().toStdString());
    return std::make_unique<Score>(gp::readFile(path));
}

// Bars of let-ring notes bent a whole tone, each ringing five bars, under a note held on the track's channel
// all along and with no effect channel of its own: every bend is followed in semitone re-strikes.
inline std::unique_ptr<Score> letRingBends(int bars)
{
    testing::TestScore score(1, bars);
    score.channel(0)["effectChannel"] = 0;
    for (int bar = 0; bar < bars; ++bar) {
        Json& note = score.beat(0, bar, 0, 1)["notes"][0];
        note["string"] = 1 + bar % 5;
        note["effect"]["letRing"] = true;
        note["effect"]["bend"] = testing::TestScore::bend({{0, 0}, {6, 4}, {12, 4}});
        score.beat(0, bar, 1, 1)["notes"][0]["string"] = 6;
    }
    return std::make_unique<Score>(score.build());
}

}
