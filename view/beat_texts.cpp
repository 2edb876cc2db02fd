/*
 * Gathers a row's beat texts from its measure boxes and works out where each goes. placeRowTexts
 * drops the texts that a higher row of the system carries, measures the rest, keeps them inside
 * the staves, sorts them by left edge and hands them to stackTexts for their offsets down. The
 * overlap test that stacking uses also drives textGroups, so both agree on which texts collide.
 * Nothing is kept between calls apart from the font settings read.
 */
#include "view/beat_texts.h"

#include "model/font_roles.h"
#include "view/score_text.h"

#include <algorithm>

namespace tesk::layout {

namespace {

// The least room between two texts side by side.
constexpr double textGap = 3.0;

// The comparison is strict: a text ending at 10 meets one starting at 12.9, but not one starting
// at 13.
bool meet(const TextSpan& a, const TextSpan& b) { return a.left < b.right + textGap && b.left < a.right + textGap; }

}

double beatTextHeight(const Beat& beat)
{
    if (beat.text.empty())
        return 0;
    const int size = fonts::active[fonts::Role::BeatText].size;
    // Points become pixels at 96 per inch, then 1.1 for line spacing: size 9 gives 13.2, so two
    // lines take 26.4.
    const double line = size > 0 ? size * 96.0 / 72.0 * 1.1 : 11.225196743011475;
    return line * static_cast<double>(1 + std::count(beat.text.begin(), beat.text.end(), '\n'));
}

double beatTextWidth(const Beat& beat)
{
    return scoreText::roleTextSize(QString::fromStdString(beat.text), false, fonts::Role::BeatText,
                                   10.204724311828613)
        .width();
}

bool textShownAbove(const Score& score, const std::vector<int>& rowTracks, std::size_t systemFirst, std::size_t row,
                    int bar, const Beat& beat)
{
    if (beat.text.empty() || bar < 0)
        return false;
    for (std::size_t above = systemFirst; above < row && above < rowTracks.size(); ++above) {
        const auto track = static_cast<std::size_t>(rowTracks[above]);
        if (track >= score.tracks.size() || static_cast<std::size_t>(bar) >= score.tracks[track].measures.size())
            continue;
        // This looks at the score, not at what was drawn, so a text that the row above left out
        // itself still counts.
        const Measure& measure = score.tracks[track].measures[static_cast<std::size_t>(bar)];
        if (std::any_of(measure.beats.begin(), measure.beats.end(), [&](const Beat& other) {
                return other.status != 0 && other.start == beat.start && other.text == beat.text;
            }))
            return true;
    }
    return false;
}

std::vector<double> stackTexts(const std::vector<TextSpan>& spans)
{
    std::vector<double> offsets(spans.size(), 0.0);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        std::vector<std::size_t> met;
        // Only the line itself and the bottoms of the met texts are tried. The lowest bottom
        // clears them all, so a place is always found.
        std::vector<double> places{0.0};
        for (std::size_t j = 0; j < i; ++j)
            if (meet(spans[i], spans[j])) {
                met.push_back(j);
                places.push_back(offsets[j] + spans[j].height);
            }
        std::sort(places.begin(), places.end());
        for (const double place : places) {
            const bool free = std::all_of(met.begin(), met.end(), [&](std::size_t j) {
                // Touching is allowed. With height 10 each, spans 0-20, 10-30 and 25-40 get
                // offsets 0, 10 and 0: the third meets only the second and fits exactly above it.
                return place + spans[i].height <= offsets[j] || place >= offsets[j] + spans[j].height;
            });
            if (free) {
                offsets[i] = place;
                break;
            }
        }
    }
    return offsets;
}

std::vector<std::size_t> textGroups(const std::vector<TextSpan>& spans)
{
    // A text joins the group of every earlier text it meets, which merges those groups into the earliest.
    std::vector<std::size_t> groups(spans.size());
    for (std::size_t k = 0; k < spans.size(); ++k) {
        groups[k] = k;
        for (std::size_t j = 0; j < k; ++j) {
            if (!meet(spans[k], spans[j]) || groups[j] == groups[k])
                continue;
            const std::size_t into = std::min(groups[j], groups[k]);
            const std::size_t from = std::max(groups[j], groups[k]);
            // The range includes k, so the new text moves along with its group. Spans 0-10, 12-20
            // and 22-30 all end in group 0, though the first and third do not meet.
            for (std::size_t i = 0; i <= k; ++i)
                if (groups[i] == from)
                    groups[i] = into;
        }
    }
    return groups;
}

std::vector<PlacedText> placeRowTexts(const TextRow& row, const std::vector<MeasureBox>& boxes)
{
    // texts and spans run in parallel, one entry per shown text. Each entry points at a beat
    // inside the score, so the result must not outlive those beats.
    std::vector<PlacedText> texts;
    std::vector<TextSpan> spans;
    const auto& measures = row.score->tracks.at(static_cast<std::size_t>(row.track)).measures;
    const double staffStart = boxes.empty() ? 0.0 : staffStartOf(boxes, row.systemLeft);
    const double staffEnd = boxes.empty() ? 0.0 : staffEndOf(boxes, row.systemLeft);
    for (const MeasureBox& box : boxes) {
        if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= measures.size())
            continue;
        for (const Beat& beat : measures[static_cast<std::size_t>(box.bar)].beats) {
            if (beat.status == 0 || beat.text.empty() ||
                textShownAbove(*row.score, *row.rowTracks, row.systemFirst, row.row, box.bar, beat))
                continue;
            const auto column = box.positions.find(beat.start);
            const double x = row.systemLeft + box.x + (column != box.positions.end() ? column->second : box.contentStart);
            texts.push_back({&beat, 0, beatTextHeight(beat), false});
            // A text starts 3 left of its beat, but one that would run past the end of the row's staves is set to
            // the left so that it ends there, no further than where they start.
            const double width = beatTextWidth(beat);
            const double left = leftInsideStaves(x - 3, width, staffStart, staffEnd);
            spans.push_back({left, left + width, texts.back().height});
        }
    }
    std::vector<std::size_t> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Moving a text left to fit can put it before an earlier one, and stackTexts expects
    // left-to-right order. Equal left edges keep beat order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return spans[a].left < spans[b].left; });
    std::vector<TextSpan> sorted;
    for (const std::size_t i : order)
        sorted.push_back(spans[i]);
    const std::vector<double> offsets = stackTexts(sorted);
    std::vector<PlacedText> placed;
    for (std::size_t k = 0; k < order.size(); ++k) {
        PlacedText text = texts[order[k]];
        text.offset = offsets[k];
        text.left = sorted[k].left;
        text.right = sorted[k].right;
        placed.push_back(text);
    }
    return placed;
}

double textRoom(const std::vector<PlacedText>& texts)
{
    double room = 0;
    // The last text need not reach lowest: offsets 0, 10 and 0 with heights of 10 need 20.
    for (const PlacedText& text : texts)
        room = std::max(room, text.offset + text.height);
    return room;
}

}
