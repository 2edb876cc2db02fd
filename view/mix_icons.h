#pragma once
// Mix-table icons on the rows: one 14 x 14 icon at the beat of every mix-table change of the row's track, and of
// another track's change meant for all tracks; icons on one beat stand side by side. Also the x of any tick in a
// measure box, which the tempo marks share.
#include "model/score.h"
#include "view/measure_box.h"
#include "view/mix_changes.h"
#include "view/mix_icon.h"

#include <cstdint>
#include <map>
#include <vector>

namespace tesk::mixing {

// One row as the marks see it.
struct MarkRow {
    int track = 0;
    const std::vector<MeasureBox>* boxes = nullptr;
    double tempoLine = 0.0;
    double iconLine = 0.0;
    std::int64_t page = 0;
    std::size_t index = 0;  // the row's place in the page's rows
};

// The page x of a tick in a box: the beat's column when a beat starts there, else interpolated between the
// columns around it (the bar's start at contentStart and its end at contentEnd close the range).
double beatX(const MeasureBox& box, std::int64_t barStart, std::int64_t tick, double systemLeft);

// The start tick of a box's bar on a track (0 when the track or bar is missing).
std::int64_t barStartOf(const Score& score, int track, int bar);

// The changes of each bar, as indexes into the list, in list order.
std::map<int, std::vector<std::size_t>> changesByBar(const std::vector<MixChange>& changes);

// The icons of every row, side by side where they would cover one another, none past the end of its row's staves.
std::vector<MixIcon> layoutMixIcons(const Score& score, const std::vector<MixChange>& changes,
                                    const std::vector<MarkRow>& rows, double systemLeft);

}
