// Multitrack bar merging, with a cache of merged boxes kept valid per bar, and breaking of the merged bars.
#include "view/system_break_multitrack.h"

#include "view/measure_width.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace tesk::engraving {
namespace {

// A track's x at tick f of its bar, from the bar's left edge: interpolated between its positions, and after
// the last one towards the end of its content at the bar's end.
double trackX(const BarSpacing& spacing, int f, int barEnd)
{
    // Positions and contentWidth are both counted from the content start, which is added back on
    // return; a track without beats answers with its content start for any tick.
    const auto& positions = spacing.positions;
    if (positions.empty())
        return spacing.contentStart;
    const auto interpolate = [](int t0, double x0, int t1, double x1, int at) {
        int span = t1 - t0;
        // Two positions on the same tick, or a last beat on the bar's end, would otherwise divide
        // by zero.
        if (span < 2)
            span = 1;
        // Between tick 480 at x 20 and tick 960 at x 50, tick 720 lies halfway and gets 35. The
        // clamp keeps ticks past the bar's end from running beyond the content.
        const double fraction = std::clamp((at - t0) / static_cast<double>(span), 0.0, 1.0);
        return x0 + fraction * (x1 - x0);
    };
    double x = 0.0;
    const auto exact = positions.find(f);
    const auto after = positions.upper_bound(f);
    if (exact != positions.end()) {
        x = exact->second;
    } else if (after == positions.begin()) {
        // A tick before the track's first beat shares that beat's x, so this track asks for no
        // room between them.
        x = positions.begin()->second;
    } else if (after == positions.end()) {
        const auto last = std::prev(positions.end());
        x = interpolate(last->first, last->second, barEnd, spacing.contentWidth, f);
    } else {
        const auto before = std::prev(after);
        x = interpolate(before->first, before->second, after->first, after->second, f);
    }
    return spacing.contentStart + x;
}

bool sameCacheSettings(const SpacingCache& cache, int spacing, int progressive)
{
    return cache.spacing == spacing && cache.progressive == progressive;
}

}

// Lines the tracks up on the union of their ticks, walking from left to right and giving each gap
// the width of the track that needs most there. The spacings must already be in trackCaches: a
// missing track or bar makes at() throw std::out_of_range.
MeasureBox mergeBar(const Score& score, const std::vector<int>& visibleTracks,
                    const std::map<int, SpacingCache>& trackCaches, int bar, int currentTrack)
{
    const auto index = static_cast<std::size_t>(bar);
    struct Part {
        const Track* track;
        const BarSpacing* spacing;
        int barEnd;
        double endRoom;
    };
    std::vector<Part> parts;
    std::set<int> ticks;
    double start = 0.0;
    for (int t : visibleTracks) {
        const Track& track = score.tracks.at(static_cast<std::size_t>(t));
        const Measure& measure = track.measures.at(index);
        const BarSpacing& spacing = trackCaches.at(t).bars.at(index);
        parts.push_back({&track, &spacing, measure.start + measure.length, needsEndRoom(track, bar) ? endMarkRoom : 0.0});
        // The widest start wins, so that the clefs and signatures of every track shown fit before
        // the shared content.
        start = std::max(start, spacing.contentStart);
        for (const auto& entry : spacing.positions)
            ticks.insert(entry.first);
    }

    const Track& ruling = score.tracks.at(static_cast<std::size_t>(currentTrack));
    const Measure& rulingBar = ruling.measures.at(index);

    MeasureBox box;
    box.bar = bar;
    box.contentStart = start;
    // The bar's end tick comes from the current track, while each part keeps its own bar end for
    // interpolation.
    box.endTick = rulingBar.start + rulingBar.length;
    double x = start;
    int previous = 0;
    bool first = true;
    for (int f : ticks) {
        if (first) {
            // A track whose first beat stands right of its content start (graces moved left of a second beside a
            // down stem, kept clear of the clef and signatures) keeps that room in the shared bar.
            for (const Part& part : parts)
                x = std::max(x, trackX(*part.spacing, f, part.barEnd));
        } else {
            // Where one track needs 40 between two ticks and another, interpolated, 25, the gap is
            // 40; 12 is the least allowed between neighbouring ticks.
            double widest = 12.0;
            for (const Part& part : parts)
                widest = std::max(widest, trackX(*part.spacing, f, part.barEnd) -
                                              trackX(*part.spacing, previous, part.barEnd));
            // Widths are added up rather than taking each track's own x, because earlier gaps may
            // already have been widened by another track.
            x += widest;
        }
        box.positions.emplace_hint(box.positions.end(), f, x);
        previous = f;
        first = false;
    }

    // Room after the last shared tick, at least 18. The room for end marks is taken out here and
    // added once to the box's width below: a track 100 wide with its last x at 60 and 10 of end
    // room asks for 30 of trailing content.
    double trailing = 18.0;
    double endRoom = 0.0;
    for (const Part& part : parts) {
        const double lastX = ticks.empty() ? part.spacing->contentStart : trackX(*part.spacing, previous, part.barEnd);
        trailing = std::max(trailing, part.spacing->fixedWidth + part.spacing->contentWidth - lastX - part.endRoom);
        endRoom = std::max(endRoom, part.endRoom);
    }
    box.contentEnd = x + trailing;

    // The set drops repeats, so a tuplet beat with the same start and length in several tracks is
    // handed on once.
    std::set<std::pair<int, int>> tuplets;
    for (const Part& part : parts)
        for (const Beat& beat : part.track->measures[index].beats)
            if (beat.status != 0 && beat.ticks > 0 && beat.tupletEnters != beat.tupletTimes)
                tuplets.emplace(beat.start, beat.ticks);
    equalizeTupletSpacing(box.positions, box.contentEnd, tuplets);

    box.width = box.contentEnd + endRoom;
    // Lists are joined as they are, so entries may repeat between tracks.
    for (const Part& part : parts)
        box.dottedTuplets.insert(box.dottedTuplets.end(), part.spacing->dottedTuplets.begin(),
                                 part.spacing->dottedTuplets.end());
    return box;
}

// Works in three stages: find the bars whose merged box is out of date, respace the tracks and
// merge those bars again, then break and justify copies of the boxes. With both caches passed in,
// a call where nothing changed goes straight to the last stage.
SystemLayout layoutMultitrackBars(const Score& score, const MultitrackRequest& request,
                                  std::map<int, SpacingCache>* trackCaches, MergedSpacingCache* merged)
{
    SystemLayout layout;
    const double available = std::max(request.availableWidth, 80);
    layout.width = available;

    std::vector<int> visible;
    // Indices outside the score are dropped here, which lets the code below index the tracks
    // directly.
    for (int t : request.visibleTracks)
        if (t >= 0 && static_cast<std::size_t>(t) < score.tracks.size())
            visible.push_back(t);
    if (visible.empty())
        return layout;
    // The current track need not be visible: it still rules the line breaks and end ticks, and the
    // first visible track stands in when its index is out of range.
    const int current = request.currentTrack >= 0 && static_cast<std::size_t>(request.currentTrack) < score.tracks.size()
                            ? request.currentTrack
                            : visible.front();
    std::size_t count = score.tracks[static_cast<std::size_t>(current)].measures.size();
    // The shortest track concerned limits the layout, so that each bar merged exists in all of
    // them.
    for (int t : visible)
        count = std::min(count, score.tracks[static_cast<std::size_t>(t)].measures.size());
    const int n = static_cast<int>(count);

    const int spacing = std::clamp(request.spacing, 50, 200);
    const int progressive = std::clamp(request.progressive, 0, 300);

    std::map<int, SpacingCache> temporaryCaches;
    std::map<int, SpacingCache>& caches = trackCaches != nullptr ? *trackCaches : temporaryCaches;
    MergedSpacingCache temporaryMerged;
    MergedSpacingCache& boxes = merged != nullptr ? *merged : temporaryMerged;

    // These settings shape every merged box, so a change in one of them discards them all; so does
    // a missing cache, as there is nothing to compare with.
    bool allDirty = merged == nullptr || trackCaches == nullptr || boxes.visibleTracks != visible ||
                    boxes.musicFont != request.musicFont || boxes.spacing != spacing ||
                    boxes.progressive != progressive;
    for (int t : visible) {
        const auto found = caches.find(t);
        // A track cache of another length or made with other settings cannot vouch for single
        // bars.
        if (found == caches.end() || found->second.bars.size() != count || found->second.valid.size() != count ||
            !sameCacheSettings(found->second, spacing, progressive))
            allDirty = true;
    }
    std::vector<std::uint8_t> dirty(count, allDirty ? 1 : 0);
    // One track with an invalid bar is enough to merge that bar again. The flags are read here,
    // ahead of the spacing calls that work on the same caches.
    if (!allDirty)
        for (int t : visible)
            for (std::size_t b = 0; b < count; ++b)
                if (caches[t].valid[b] == 0)
                    dirty[b] = 1;
    // Stored for the comparison in the next call; they must be set together with the boxes they
    // describe.
    boxes.visibleTracks = visible;
    boxes.musicFont = request.musicFont;
    boxes.spacing = spacing;
    boxes.progressive = progressive;
    // Taken before the resize: boxes added by it are empty and have to be merged even if no track
    // marks their bar invalid.
    const std::size_t previouslyMerged = boxes.boxes.size();
    boxes.boxes.resize(count);

    // When each box is still current, spacing is skipped for all tracks.
    if (std::find(dirty.begin(), dirty.end(), 1) != dirty.end() || previouslyMerged < count) {
        for (int t : visible) {
            TrackBarsRequest spaceOnly;
            // Wrap, width and squeeze have no effect on this call, because cacheOnly with a cache
            // returns before any breaking.
            spaceOnly.availableWidth = unlimitedWidth;
            spaceOnly.squeeze = true;
            spaceOnly.horizontal = true;
            spaceOnly.wrap = false;
            spaceOnly.cacheOnly = true;
            spaceOnly.spacing.notation = true;
            // The append cursor belongs to the current track; the others are spaced without it.
            spaceOnly.spacing.appendCursor = t == current ? request.appendCursor : nullptr;
            spaceOnly.spacing.appendBar = t == current ? request.appendBar : -1;
            spaceOnly.spacing.inScoreDiagrams = true;
            // Only a track that writes its chords' names spaces its beats for them.
            const auto index = static_cast<std::size_t>(t);
            // A track beyond the end of the list counts as writing no chord names; the lists of
            // struck ties and transpositions below are likewise allowed to be short and then leave
            // the defaults.
            spaceOnly.spacing.chordNames = index < request.chordNames.size() && request.chordNames[index];
            spaceOnly.spacing.lyricWidths = nullptr;
            if (request.lyricWidths != nullptr) {
                const auto lyrics = request.lyricWidths->find(t);
                if (lyrics != request.lyricWidths->end())
                    spaceOnly.spacing.lyricWidths = &lyrics->second;
            }
            spaceOnly.spacing.musicFont = request.musicFont;
            if (index < request.struckTies.size())
                spaceOnly.spacing.struckTies = request.struckTies[index];
            if (static_cast<std::size_t>(t) < request.transpositions.size())
                spaceOnly.spacing.transposition = request.transpositions[static_cast<std::size_t>(t)];
            spaceOnly.spacing.spacing = spacing;
            spaceOnly.spacing.progressive = progressive;
            layoutTrackBars(score.tracks[static_cast<std::size_t>(t)], spaceOnly, &caches[t]);
        }
    }
    // Clean boxes are kept from the earlier call, which is why they must hold natural spacing.
    for (std::size_t b = 0; b < count; ++b)
        if (dirty[b] != 0 || b >= previouslyMerged)
            boxes.boxes[b] = mergeBar(score, visible, caches, static_cast<int>(b), current);

    const auto& rulingBars = score.tracks[static_cast<std::size_t>(current)].measures;
    const auto lineBreak = [&](int bar) { return rulingBars[static_cast<std::size_t>(bar)].lineBreak; };
    // What does not scale: the room before and after the content. A box 190 wide with content from
    // 30 to 180 has 40.
    const auto fixedOf = [](const MeasureBox& box) { return box.contentStart + box.width - box.contentEnd; };
    const double progressiveShare = progressive / 100.0;

    int i = 0;
    while (i < n) {
        const MeasureBox& opening = boxes.boxes[static_cast<std::size_t>(i)];
        double widthSum = opening.width;
        double fixedSum = fixedOf(opening);
        int end = i + 1;
        // An opening bar with a forced break after it forms a system alone, since the loop tests
        // such breaks only on the bars it adds.
        if (!(lineBreak(i) == 1 && !request.horizontal)) {
            for (int j = i + 1; j < n; ++j) {
                const MeasureBox& next = boxes.boxes[static_cast<std::size_t>(j)];
                const double w = widthSum + next.width;
                const double f = fixedSum + fixedOf(next);
                // Content may be squeezed by 8 percent before a break: with w at 600 and f at 100
                // the line needs 560. A lineBreak of 2 on the bar before skips the test and keeps
                // the two together.
                if (!request.horizontal && lineBreak(j - 1) != 2 && available < (w - f) * 0.92 + f)
                    break;
                widthSum = w;
                fixedSum = f;
                end = j + 1;
                if (j == n - 1 || (!request.horizontal && lineBreak(j) == 1))
                    break;
            }
        }
        // A system after the first opens with the clef and the key signature of every track shown.
        double startRoom = 0.0;
        double courtesy = 0.0;
        // The score's first bar gets no added opening. For later systems the widest need among the
        // tracks counts, with clefRoom exchanged for systemClefRoom.
        if (i != 0)
            for (int t : visible) {
                const Track& track = score.tracks[static_cast<std::size_t>(t)];
                startRoom = std::max(startRoom, systemStartRoom(track, i, true) - clefRoom + systemClefRoom);
            }
        if (!request.horizontal)
            for (int t : visible)
                courtesy = std::max(courtesy, courtesyRoom(score.tracks[static_cast<std::size_t>(t)], end - 1));
        // The opening room joins both sums, so x - y is still the content alone. With 600 wide,
        // 100 fixed, 40 opening and 700 available, the factor is (700 - 140) / (640 - 140) = 1.12.
        const double x = widthSum + startRoom;
        const double y = fixedSum + startRoom;
        double factor = x > y ? std::max((available - courtesy - y) / (x - y), 0.01) : 1.0;
        // A horizontal layout has no line to fill and keeps its natural widths.
        if (request.horizontal)
            factor = 1.0;
        // The last system may be compressed but is not stretched.
        if (end == n)
            factor = std::min(factor, 1.0);

        // A copy, because openSystem and justifySystem change boxes in place; working on the
        // cached ones would make the next call start from widths already justified.
        std::vector<MeasureBox> system(boxes.boxes.begin() + i, boxes.boxes.begin() + end);
        openSystem(system.front(), startRoom);
        justifySystem(system, factor, progressiveShare);
        layout.systems.push_back(std::move(system));
        i = end;
    }

    // The single unbroken system sets the width, replacing the available width; justifySystem has
    // already placed its last box.
    if (request.horizontal) {
        double widest = 0.0;
        for (const auto& system : layout.systems)
            if (!system.empty())
                widest = std::max(widest, system.back().x + system.back().width);
        layout.width = widest;
    }
    return layout;
}

}
