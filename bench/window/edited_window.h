#pragma once
// The shown window holding the generated 1,000-bar, 10-track score, shared by the benchmarks that time an edit
// from the call to the score page's finished repaint.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "bench/window/shown_window.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"

namespace tesk::bench {

using EditedWindow = ShownWindow;

// One window for every benchmark of the run: opening the score costs far more than any edit timed on it.
inline EditedWindow& editedWindow()
{
    static EditedWindow opened(std::make_shared<tesk::Score>(
        tesk::gp::decode(tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(40000, 10)))));
    return opened;
}

inline void timed(benchmark::State& state, EditedWindow& opened, const std::function<void()>& edit)
{
    QElapsedTimer clock;
    clock.start();
    if (!opened.untilPainted(edit))
        state.SkipWithError(("no paint; messages " + opened.messages.join('|').toStdString() + " layout "
                             + opened.window->scorePage->layoutError)
                                .c_str());
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
}

}
