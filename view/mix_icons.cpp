#include "view/mix_icons.h"

#include "view/along_staff.h"

#include <algorithm>

namespace tesk::mixing {

double beatX(const MeasureBox& box, std::int64_t barStart, std::int64_t tick, double systemLeft)
{
    const double left = systemLeft + box.x;
    const auto next = box.positions.lower_bound(static_cast<int>(std::clamp<std::int64_t>(tick, INT32_MIN, INT32_MAX)));
    if (next != box.positions.end() && next->first == tick)
        return left + next->second;
    std::int64_t fromTick = barStart;
    double fromX = box.contentStart;
    if (next != box.positions.begin()) {
        const auto previous = std::prev(next);
        fromTick = previous->first;
        fromX = previous->second;
    }
    std::int64_t toTick = box.endTick;
    double toX = box.contentEnd;
    if (next != box.positions.end()) {
        toTick = next->first;
        toX = next->second;
    }
    const double fraction = std::clamp(double(tick - fromTick) / double(std::max<std::int64_t>(toTick - fromTick, 1)),
                                       0.0, 1.0);
    return left + fromX + fraction * (toX - fromX);
}

std::int64_t barStartOf(const Score& score, int track, int bar)
{
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return 0;
    const auto& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    if (bar < 0 || static_cast<std::size_t>(bar) >= measures.size())
        return 0;
    return measures[static_cast<std::size_t>(bar)].start;
}

std::map<int, std::vector<std::size_t>> changesByBar(const std::vector<MixChange>& changes)
{
    std::map<int, std::vector<std::size_t>> byBar;
    for (std::size_t i = 0; i < changes.size(); ++i)
        byBar[changes[i].bar].push_back(i);
    return byBar;
}

namespace {

// Icons of one row, from `first` on, moved right where one would cover another: changes a few ticks apart in a
// narrow bar stand side by side like changes on one beat, 18 apart. An icon that would then run past the end of the
// row's staves (a change at the very end of its last bar) is set to the left so that it ends there, and the icons
// beside it make way, no further than the staves' start: in a row too short for all of its icons side by side, the
// later ones stand over the others.
void keepApart(std::vector<MixIcon>& icons, std::size_t first, double staffStart, double staffEnd)
{
    std::vector<std::size_t> order;
    for (std::size_t i = first; i < icons.size(); ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return icons[a].rect.x() < icons[b].rect.x(); });
    std::vector<double> xs;
    for (const std::size_t i : order)
        xs.push_back(icons[i].rect.x());
    const std::vector<double> widths(order.size(), 14.0);
    const std::vector<int> levels = tesk::layout::setAlongStaff(xs, widths, 4.0, 4.0, staffStart, staffEnd);
    for (std::size_t k = 0; k < order.size(); ++k) {
        icons[order[k]].rect.moveLeft(xs[k]);
        icons[order[k]].level = levels[k];
    }
}

}

std::vector<MixIcon> layoutMixIcons(const Score& score, const std::vector<MixChange>& changes,
                                    const std::vector<MarkRow>& rows, double systemLeft)
{
    std::vector<MixIcon> icons;
    const auto byBar = changesByBar(changes);
    for (const MarkRow& row : rows) {
        if (row.boxes == nullptr)
            continue;
        const std::size_t rowStart = icons.size();
        for (const MeasureBox& box : *row.boxes) {
            const auto found = byBar.find(box.bar);
            if (found == byBar.end())
                continue;
            const std::int64_t barStart = barStartOf(score, row.track, box.bar);
            std::map<std::int64_t, int> placed; // icons per tick in this bar of this row
            const auto place = [&](const MixChange& change, bool fromOtherTrack) {
                const int k = placed[change.tick]++;
                const double x = beatX(box, barStart, change.tick, systemLeft);
                MixIcon icon;
                icon.rect = QRectF(x - 7.0 + 18.0 * k, row.iconLine, 14.0, 14.0);
                icon.track = change.track;
                icon.bar = change.bar;
                icon.voice = change.voice;
                icon.beatIndex = change.beatIndex;
                icon.tick = static_cast<int>(change.tick);
                icon.fromOtherTrack = fromOtherTrack;
                if (change.track >= 0 && static_cast<std::size_t>(change.track) < score.tracks.size())
                    icon.trackName = QString::fromStdString(score.tracks[static_cast<std::size_t>(change.track)].name);
                icon.page = row.page;
                icon.row = row.index;
                icons.push_back(std::move(icon));
            };
            for (std::size_t index : found->second)
                if (changes[index].track == row.track)
                    place(changes[index], false);
            for (std::size_t index : found->second)
                if (changes[index].track != row.track && affectsAllTracks(changes[index]))
                    place(changes[index], true);
        }
        if (!row.boxes->empty())
            keepApart(icons, rowStart, staffStartOf(*row.boxes, systemLeft), staffEndOf(*row.boxes, systemLeft));
    }
    return icons;
}

}
