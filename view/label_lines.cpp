// The chord line and the beat-text places of a row, from the heights of its labels and the room each bar leaves
// over its staff.
#include "view/label_lines.h"

#include "model/font_roles.h"
#include "view/chord_diagram.h"
#include "view/layout_measure_room.h"
#include "view/paint_effect_lines.h"
#include "view/paint_furniture.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace tesk::painting {

namespace {

// The least room between a beat text and a chord label beside it.
constexpr double labelGap = 3.0;

double rolePixelSize(fonts::Role role)
{
    const int size = fonts::active[role].size;
    return size > 0 ? size * 96.0 / 72.0 : 0.0;
}

bool meet(const LabelSpan& a, const LabelSpan& b)
{
    return a.left < b.right + labelGap && b.left < a.right + labelGap;
}

// The bars of a row as labels see them: how far down a label over each may come, worked out on first need.
class BarFloors {
public:
    BarFloors(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
        : page(page), row(row), boxes(boxes), floors(boxes.size())
    {
    }

    // The span's floor and whether it may come down: over every bar it covers, the lowest its bottom may come
    // and whether the bar has nothing else above its staff; and over the trill lines under it.
    LabelSpan span(double left, double right)
    {
        LabelSpan span{left, right, row.staffTop - 12, page.showNotation};
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const double x0 = page.systemLeft + boxes[i].x;
            if (right <= x0 || left >= x0 + boxes[i].width)
                continue;
            const Floor& floor = floorOf(i);
            span.floor = std::min(span.floor, floor.y);
            span.movable = span.movable && floor.movable;
        }
        for (const QRectF& trill : row.trills.ink)
            if (trill.left() < right && trill.right() > left)
                span.floor = std::min(span.floor, trill.top() - 2);
        return span;
    }

private:
    struct Floor {
        double y = 0;
        bool movable = false;
    };

    // Come down 12 over the staff, but stay clear of the bar's notes, stems and beams over it and of its number.
    const Floor& floorOf(std::size_t i)
    {
        if (floors[i])
            return *floors[i];
        Floor floor{row.staffTop - 12, false};
        const MeasureBox& measureBox = boxes[i];
        if (measureBox.bar >= 0 && static_cast<std::size_t>(measureBox.bar) < row.track->measures.size()) {
            const BoxContext box = boxContext(page, row, boxes, i);
            floor.movable = page.showNotation && nothingElseAboveStaff(page, row, box);
            if (floor.movable) {
                const MeasureExtents& room =
                    layout::measureExtents(page, *row.track, *box.bar, measureBox, box.lastInRow,
                                           layout::trackDecorations(page, row.trackIndex));
                floor.y = std::min({floor.y, row.staffTop + room.top - 3, barNumberBox(page, row, box).top() - 2});
            }
        }
        return *(floors[i] = floor);
    }

    ScorePage& page;
    const RowContext& row;
    const std::vector<MeasureBox>& boxes;
    std::vector<std::optional<Floor>> floors;
};

}

PlacedLabels placeLabels(double chordLine, double textLine, const std::vector<ChordLabelSpan>& chords,
                         const std::vector<TextLabelSpan>& texts)
{
    PlacedLabels placed{chordLine, std::vector<double>(texts.size(), textLine)};
    // The chord labels of a row read on one line: only as low as each of them may come.
    const bool chordsMove = !chords.empty() && std::all_of(chords.begin(), chords.end(), [](const ChordLabelSpan& c) {
        return c.span.movable;
    });
    if (chordsMove) {
        double lowest = chords.front().span.floor - chords.front().height;
        for (const ChordLabelSpan& chord : chords)
            lowest = std::min(lowest, chord.span.floor - chord.height);
        placed.chordY = std::max(chordLine, lowest);
    }
    // Each group of texts comes down as one: over the staff, or over the chord line where one of its texts stands
    // over a chord label.
    struct Group {
        bool movable = true;
        double top = std::numeric_limits<double>::infinity();
    };
    std::map<std::size_t, Group> groups;
    for (const TextLabelSpan& text : texts) {
        Group& group = groups[text.group];
        const bool overChord = std::any_of(chords.begin(), chords.end(), [&](const ChordLabelSpan& chord) {
            return meet(text.span, chord.span);
        });
        const double limit = overChord ? placed.chordY - 1 : text.span.floor;
        group.movable = group.movable && text.span.movable;
        group.top = std::min(group.top, limit - text.offset - text.height);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Group& group = groups[texts[i].group];
        placed.textTops[i] = (group.movable ? std::max(textLine, group.top) : textLine) + texts[i].offset;
    }
    return placed;
}

ChordLabel chordLabelOf(const ScorePage& page, const Beat& beat)
{
    if (page.diagramsInScore && engraving::hasChordDiagram(beat.chord))
        return ChordLabel::Diagram;
    if (page.diagramsAreBelow && !beat.chordName.empty())
        return ChordLabel::Name;
    return ChordLabel::None;
}

double chordLabelHeight(ChordLabel label)
{
    const double scoreText = rolePixelSize(fonts::Role::ScoreText);
    switch (label) {
    case ChordLabel::Diagram:
        return std::max(scoreText > 0 ? scoreText * 1.15 : 13.039370078740156, 11.338582677165354) +
               4.535433070866142 + 28.346456692913385 + 12 + 4;
    case ChordLabel::Name:
        return std::max(scoreText > 0 ? scoreText * 1.2 : 13.606299212598424, 14.0);
    case ChordLabel::None:
        break;
    }
    return 0;
}

bool nothingElseAboveStaff(ScorePage& page, const RowContext& row, const BoxContext& box)
{
    const Measure& bar = *box.bar;
    if (!bar.direction.empty() || !bar.fromDirection.empty() || bar.repeatClose > 1)
        return false;
    const ScorePage::TrackDecorations& decorations = layout::trackDecorations(page, row.trackIndex);
    const auto index = static_cast<std::size_t>(box.box->bar);
    if (index < decorations.endingMasks.size() && decorations.endingMasks[index] != 0)
        return false;
    const int previousFeel = box.previous != nullptr ? box.previous->tripletFeel : 0;
    if (bar.tripletFeel != previousFeel)
        return false;
    const auto inRow = [&](std::int64_t page, double y) {
        return static_cast<std::uint64_t>(page) == row.row->page && y >= row.row->top && y < row.row->bottom;
    };
    for (const auto& mark : page.tempoMarks)
        if (inRow(mark.page, mark.y) && mark.tick >= bar.start && mark.tick < bar.start + bar.length)
            return false;
    for (const auto& line : page.tempoRampLines)
        if (inRow(line.page, line.y1) && line.x2 >= box.x0 && line.x1 <= box.x1)
            return false;
    for (const Beat& beat : bar.beats) {
        if (beat.status == 0)
            continue;
        const auto flags = decorations.vibratoFlags.find(&beat);
        if (beat.octave == 1 || beat.octave == 2 || beat.vibrato ||
            (flags != decorations.vibratoFlags.end() && flags->second != 0) || beat.wahDisplay ||
            beat.wahValue != -1 || beat.slapEffect != 0 || beat.pickStroke != 0 || beat.fadeIn ||
            (!page.showTab && !beat.tremoloBar.empty()))
            return false;
    }
    return true;
}

RowLabels rowLabels(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
{
    RowLabels labels;
    labels.chordY = row.row->chordLine;
    const std::vector<layout::PlacedText> placedTexts = layout::placeRowTexts(
        {page.score.get(), &page.rowTracks, row.systemFirst, static_cast<std::size_t>(row.rowIndex), row.trackIndex,
         page.systemLeft},
        boxes);
    BarFloors floors(page, row, boxes);
    // Chord labels stand over the staff only beside in-score diagrams; names alone stand under it.
    std::vector<ChordLabelSpan> chords;
    if (page.diagramsInScore)
        for (const MeasureBox& measureBox : boxes) {
            if (measureBox.bar < 0 || static_cast<std::size_t>(measureBox.bar) >= row.track->measures.size())
                continue;
            for (const Beat& beat : row.track->measures[static_cast<std::size_t>(measureBox.bar)].beats) {
                const ChordLabel label = beat.status != 0 ? chordLabelOf(page, beat) : ChordLabel::None;
                if (label == ChordLabel::None)
                    continue;
                const auto column = measureBox.positions.find(beat.start);
                const double x = page.systemLeft + measureBox.x +
                                 (column != measureBox.positions.end() ? column->second : measureBox.contentStart);
                // A name starts just left of its beat; a diagram stands centred on it.
                engraving::DiagramReach reach{3, engraving::chordNameWidth(beat.chordName) - 3};
                if (label == ChordLabel::Diagram)
                    reach = engraving::chordDiagramReach(beat.chord, page.diagramsAreBelow);
                chords.push_back({floors.span(x - reach.left, x + reach.right), chordLabelHeight(label)});
            }
        }
    std::vector<TextLabelSpan> texts;
    for (const layout::PlacedText& text : placedTexts)
        texts.push_back({floors.span(text.left, text.right), text.offset, text.height, text.group});
    const PlacedLabels placed = placeLabels(row.row->chordLine, row.row->textLine, chords, texts);
    if (page.diagramsInScore)
        labels.chordY = placed.chordY;
    for (std::size_t i = 0; i < placedTexts.size(); ++i)
        labels.textTops[placedTexts[i].beat] = placed.textTops[i];
    return labels;
}

const RowLabels& shownRowLabels(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes,
                                std::size_t from, std::size_t to)
{
    ScorePage::RowLabelsEntry& entry = page.rowLabelCache[static_cast<std::size_t>(row.rowIndex)];
    if (entry.score == page.score.get() && entry.track == row.trackIndex && entry.row == *row.row)
        return entry.labels;
    if (from == 0 && to == boxes.size()) {
        entry.labels = rowLabels(page, row, boxes);
    } else {
        RowContext whole = row;
        whole.linesOverStaff = vibratoLinesOverStaff(page, row, boxes, 0, boxes.size());
        entry.labels = rowLabels(page, whole, boxes);
    }
    entry.score = page.score.get();
    entry.track = row.trackIndex;
    entry.row = *row.row;
    return entry.labels;
}

}
