#pragma once
// Scores the benchmarks share: the generated 1,000-bar, 10-track score of the open-to-paint benchmark, the
// largest corpus file, a worst case for pitch curves, and dense compiled tracks for painting and the piano roll.
#include "bench/bench_support.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/playback/test_score.h"
#include "tests/view/view_score_builder.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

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

// What sets one dense track apart from another; the defaults give plain sixteenths whose frets move with the bar.
struct DenseShape {
    std::function<int(int bar)> fretShift = [](int bar) { return bar; };
    bool headlessTies = false; // every other beat's notes are ties whose pitch no earlier note has
    bool palmMutes = false;    // on the notes at frets 0, 7 and 14
    bool tripletBars = false;  // every fourth bar in eighth triplets
    bool keyChanges = false;   // one flat, none and one sharp in turn, eight bars each
};

// A compiled track of 4/4 bars from tick 960 on a six-string guitar in standard tuning: sixteenths in chords of
// two notes (strings 1 to 3 and 4 to 5), three on every fourth beat (string 6). Painting and the piano roll read
// compiled records only, so the track needs no document behind it.
inline Track denseTrack(int bars, const DenseShape& shape)
{
    const auto fretted = [&shape](int string, int fret, int type) {
        Note made;
        made.string = string;
        made.fret = fret;
        made.type = type;
        made.palmMute = shape.palmMutes && fret % 7 == 0;
        return made;
    };
    Track track;
    track.stringCount = 6;
    track.tuning = {64, 59, 55, 50, 45, 40};
    int start = 960;
    for (int b = 0; b < bars; ++b) {
        Measure bar;
        bar.start = start;
        bar.length = 3840;
        if (shape.keyChanges)
            bar.keyAccidentals = (b / 8) % 3 - 1;
        const bool triplets = shape.tripletBars && b % 4 == 3;
        const int count = triplets ? 12 : 16;
        const int ticks = triplets ? 320 : 240;
        const int shift = shape.fretShift(b);
        for (int i = 0; i < count; ++i) {
            Beat beat;
            beat.status = 1;
            beat.durationValue = triplets ? 8 : 16;
            if (triplets) {
                beat.tupletEnters = 3;
                beat.tupletTimes = 2;
            }
            beat.start = start + i * ticks;
            beat.ticks = ticks;
            const int type = shape.headlessTies && i % 2 == 1 ? 2 : 1;
            beat.notes = {fretted(1 + i % 3, (i * 3 + shift + (type == 2 ? 1 : 0)) % 15, type),
                          fretted(4 + i % 2, (i + shift) % 12, type)};
            if (i % 4 == 0)
                beat.notes.push_back(fretted(6, (shift + i) % 5, 1));
            bar.beats.push_back(std::move(beat));
        }
        track.measures.push_back(std::move(bar));
        start += 3840;
    }
    return track;
}


}
