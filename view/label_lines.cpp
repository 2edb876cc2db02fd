// The heights of a bar's chord labels and beat texts, and whether the bar lets them come down to the staff.
#include "view/label_lines.h"

#include "model/font_roles.h"
#include "view/chord_diagram.h"
#include "view/layout_measure_room.h"
#include "view/paint_furniture.h"
#include "view/score_text.h"

#include <algorithm>

namespace tesk::painting {

namespace {

double rolePixelSize(fonts::Role role)
{
    const int size = fonts::active[role].size;
    return size > 0 ? size * 96.0 / 72.0 : 0.0;
}

}

LabelLines labelLines(double chordLine, double textLine, double floor, double chordHeight, double textHeight,
                      bool movable)
{
    LabelLines lines{chordLine, textLine};
    if (!movable)
        return lines;
    if (chordHeight > 0)
        lines.chordY = std::max(chordLine, floor - chordHeight);
    if (textHeight > 0)
        lines.textY = std::max(textLine, (chordHeight > 0 ? lines.chordY - 1 : floor) - textHeight);
    return lines;
}

double chordLabelHeight(const Beat& beat)
{
    if (beat.chordName.empty())
        return 0;
    const double scoreText = rolePixelSize(fonts::Role::ScoreText);
    if (engraving::hasChordDiagram(beat.chord))
        return std::max(scoreText > 0 ? scoreText * 1.15 : 13.039370078740156, 11.338582677165354) +
               4.535433070866142 + 28.346456692913385 + 12 + 4;
    return std::max(scoreText > 0 ? scoreText * 1.2 : 13.606299212598424, 14.0);
}

bool textShown(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    if (beat.text.empty())
        return false;
    return !page.multitrack || !layout::textShownAbove(*page.score, page.rowTracks, row.systemFirst,
                                                       static_cast<std::size_t>(row.rowIndex), box.box->bar, beat);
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

LabelLines barLabelLines(ScorePage& page, const RowContext& row, const BoxContext& box)
{
    // Texts set one under the other keep to the row's text line, where their neighbours stand.
    const bool stacked = std::any_of(box.bar->beats.begin(), box.bar->beats.end(), [&](const Beat& beat) {
        const auto placed = row.texts.find(&beat);
        return placed != row.texts.end() && placed->second.stacked;
    });
    const bool movable = page.showNotation && !stacked && nothingElseAboveStaff(page, row, box);
    double chordHeight = 0;
    double textHeight = 0;
    bool reachesNextBar = false;
    if (movable)
        for (const Beat& beat : box.bar->beats) {
            if (beat.status == 0)
                continue;
            const double x = beatX(box, beat) - 3;
            if (page.diagramsInScore && chordLabelHeight(beat) > 0) {
                chordHeight = std::max(chordHeight, chordLabelHeight(beat));
                const double width = engraving::chordNameWidth(beat.chordName);
                reachesNextBar = reachesNextBar || x + width > box.x1;
            }
            if (textShown(page, row, box, beat)) {
                textHeight = std::max(textHeight, beatTextHeight(beat));
                reachesNextBar = reachesNextBar || x + layout::beatTextWidth(beat) > box.x1;
            }
        }
    // Come down 12 over the staff, but stay clear of the bar's notes, stems and beams over it and of its number, and
    // of the next bar's number where a label reaches over it.
    double floor = row.staffTop - 12;
    if (chordHeight > 0 || textHeight > 0) {
        const MeasureExtents& room = layout::measureExtents(page, *row.track, *box.bar, *box.box, box.lastInRow,
                                                            layout::trackDecorations(page, row.trackIndex));
        floor = std::min({floor, row.staffTop + room.top - 3, barNumberBox(page, row, box).top() - 2});
        if (reachesNextBar)
            if (const auto next = nextBarNumberBox(page, row, box))
                floor = std::min(floor, next->top() - 2);
    }
    return labelLines(row.row->chordLine, row.row->textLine, floor, chordHeight, textHeight, movable);
}

}
