// Trill lines of a row: their pieces from the row's beat columns, their one height from everything the whole trill
// runs over, and their sign, "(tr)" and wavy line.
#include "view/paint_trill_lines.h"

#include "view/bend_figure.h"
#include "view/effect_lines.h"
#include "view/label_stack.h"
#include "view/layout_measure_room.h"
#include "view/music_outline.h"
#include "view/paint_beat_effects.h"
#include "view/paint_effect_lines.h"
#include "view/paint_notation.h"
#include "view/trill_lines.h"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace tesk::painting {

namespace {

using engraving::BarBeat;
using engraving::TrillMark;

bool isTrillLabel(const engraving::StackedLabel& label)
{
    return label.kind == engraving::StackLabel::Trill || label.kind == engraving::StackLabel::TrillContinued;
}

bool hasTrillLabel(const engraving::LabelStack& stack)
{
    return std::any_of(stack.labels.begin(), stack.labels.end(), isTrillLabel);
}

// The height of a stack's trill label; none when it has none.
double trillLabelY(const engraving::LabelStack& stack)
{
    const auto found = std::find_if(stack.labels.begin(), stack.labels.end(), isTrillLabel);
    return found != stack.labels.end() ? found->y : std::numeric_limits<double>::infinity();
}

// The heights of label stacks a trill line must stand over, as they stand on this row: a beat of another system as
// it would stand here (over the tablature by its bends, or over the staff by its heads and its own stem), a beat
// of the row no lower than it is painted (with its beams and tuplet bracket).
class StackHeights {
public:
    StackHeights(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
        : page(page), row(row), boxes(boxes), decorations(layout::trackDecorations(page, row.trackIndex))
    {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxOfBar.emplace(boxes[i].bar, i);
    }

    std::uint16_t flagsOf(const Beat& beat) const { return engraving::flagsOf(decorations.vibratoFlags, beat); }

    double start(const BarBeat& at)
    {
        const Beat& beat = *at.beat;
        const Measure& bar = row.track->measures[static_cast<std::size_t>(at.bar)];
        const std::uint16_t flags = flagsOf(beat);
        double y = engraving::labelStackStart(page.showTab, tabTopUnderLabels(page, row, beat),
                                              row.staffTop,
                                              beatHighestPoint(*row.track, bar, beat, row.s, row.transposition),
                                              std::nullopt, (flags & engraving::noteVibratoFlag) != 0,
                                              (flags & engraving::beatVibratoFlag) != 0);
        if (const BoxContext* box = boxOf(at.bar))
            y = std::min(y, labelStackStart(page, row, *box, beat));
        return y;
    }

    engraving::LabelStack stack(const BarBeat& at, std::optional<double> trillY = std::nullopt)
    {
        return engraving::labelStack(*at.beat, start(at), row.struckTies, row.tieTrills, trillY);
    }

    // The height of the line through `line`: over the trill labels its own beats would have alone, over whole stacks
    // of the other voice beside them, and over the vibrato lines under it. Where both voices trill at once, the
    // first voice's line stands under the second voice's trill label, and the second voice's over the first's line.
    double lineHeight(const std::vector<BarBeat>& line)
    {
        const engraving::TrackBars bars{row.track};
        const engraving::UnderTrill under = engraving::underTrill(
            bars, line, decorations.struckTies, [this](const Beat& beat) { return flagsOf(beat); });
        double y = std::numeric_limits<double>::infinity();
        for (const BarBeat& own : under.own)
            y = std::min(y, trillLabelY(stack(own)));
        const bool first = line.front().beat->voice == 0;
        for (const BarBeat& other : under.otherVoice) {
            const engraving::LabelStack alone = stack(other);
            if (!hasTrillLabel(alone))
                y = std::min(y, alone.top);
            else if (first)
                y = std::min(y, trillLabelY(alone));
            else
                y = std::min(y, stack(other, lineHeight(engraving::trillLine(bars, other, row.struckTies,
                                                                             row.tieTrills)))
                                    .top);
        }
        for (const BarBeat& vibrato : under.vibratoOnly)
            y = std::min(y, start(vibrato));
        return y;
    }

private:
    const BoxContext* boxOf(int bar)
    {
        const auto found = boxOfBar.find(bar);
        if (found == boxOfBar.end())
            return nullptr;
        auto context = contexts.find(found->second);
        if (context == contexts.end())
            context = contexts.emplace(found->second, boxContext(page, row, boxes, found->second)).first;
        return &context->second;
    }

    ScorePage& page;
    const RowContext& row;
    const std::vector<MeasureBox>& boxes;
    const ScorePage::TrackDecorations& decorations;
    std::map<int, std::size_t> boxOfBar;
    std::map<std::size_t, BoxContext> contexts;
};

// A beat of one voice on the row, left to right.
struct TrillColumn {
    BarBeat at;
    double x = 0;
    std::size_t box = 0;
};

std::vector<TrillColumn> trillColumns(const ScorePage& page, const RowContext& row,
                                      const std::vector<MeasureBox>& boxes, int voice)
{
    std::vector<TrillColumn> columns;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const MeasureBox& box = boxes[i];
        if (box.bar < 0 || static_cast<std::size_t>(box.bar) >= row.track->measures.size())
            continue;
        for (const Beat& beat : row.track->measures[static_cast<std::size_t>(box.bar)].beats) {
            if (beat.voice != voice || beat.status == 0)
                continue;
            const auto at = box.positions.find(beat.start);
            const double x = page.systemLeft + box.x + (at != box.positions.end() ? at->second : box.contentStart);
            columns.push_back({{box.bar, &beat}, x, i});
        }
    }
    return columns;
}

engraving::TrillStart startOf(const TrillPiece& piece)
{
    return piece.resumed ? engraving::TrillStart::Resumed : engraving::TrillStart::Sign;
}

// The sign, or "(tr)", and the wavy line of a piece.
engraving::TrillShape shapeOf(const ScorePage& page, const TrillPiece& piece)
{
    return engraving::trillShape(page.musicFontFamily, piece.x0, piece.y - 9, piece.x1, startOf(piece));
}

// Where a piece ends so that its waves stop `trillLineGap` short of the marks before the next note among `marks`
// (its accidentals and grace notes) they would meet, never cutting into its sign or "(tr)".
double endBefore(const ScorePage& page, const TrillPiece& piece, const std::vector<QRectF>& marks)
{
    const engraving::TrillShape shape = shapeOf(page, piece);
    const std::size_t opening = std::min<std::size_t>(piece.resumed ? 3 : 1, shape.glyphs.size());
    const double signEnd =
        engraving::musicTextsBounds({shape.glyphs.begin(), shape.glyphs.begin() + static_cast<std::ptrdiff_t>(opening)})
            .right();
    double x1 = piece.x1;
    for (std::size_t i = opening; i < shape.glyphs.size(); ++i) {
        const QRectF wave = shape.glyphs[i].bounds().intersected(shape.clip);
        for (const QRectF& mark : marks)
            if (mark.left() < wave.right() + engraving::trillLineGap && wave.left() < mark.right() &&
                mark.top() < wave.bottom() + engraving::trillLineGap &&
                wave.top() - engraving::trillLineGap < mark.bottom())
                x1 = std::min(x1, mark.left() - engraving::trillLineGap);
    }
    return std::max(x1, signEnd);
}

}

RowTrills rowTrills(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes)
{
    RowTrills trills;
    std::optional<StackHeights> heights;
    std::optional<std::vector<QRectF>> linesUnder;
    std::map<std::size_t, std::map<int, std::vector<QRectF>>> accidentals; // by box, as accidentalBoxes gives them
    const auto markOf = [&](const TrillColumn& column) {
        return engraving::trillMark(*column.at.beat, row.struckTies, row.tieTrills);
    };
    for (int voice = 0; voice < 2; ++voice) {
        const std::vector<TrillColumn> columns = trillColumns(page, row, boxes, voice);
        std::size_t i = 0;
        while (i < columns.size()) {
            const TrillMark mark = markOf(columns[i]);
            if (mark == TrillMark::None) {
                ++i;
                continue;
            }
            std::size_t last = i;
            while (last + 1 < columns.size() && markOf(columns[last + 1]) == TrillMark::Continued &&
                   columns[last + 1].at.bar - columns[last].at.bar <= 1)
                ++last;
            if (!heights)
                heights.emplace(page, row, boxes);
            const std::vector<BarBeat> line =
                engraving::trillLine({row.track}, columns[i].at, row.struckTies, row.tieTrills);
            TrillPiece piece;
            piece.resumed = mark == TrillMark::Continued;
            piece.x0 = columns[i].x - 3;
            // To 7 before the voice's next beat in the bar, else 8 before the bar's end.
            const TrillColumn& end = columns[last];
            const MeasureBox& box = boxes[end.box];
            double x1 = page.systemLeft + box.x + box.width - 8;
            if (last + 1 < columns.size() && columns[last + 1].box == end.box)
                x1 = columns[last + 1].x - 7;
            piece.x1 = std::max(x1, end.x + 12);
            // Over everything its beats stack under it, over the effect lines and marks under it besides, and over
            // the first voice's line where the second voice's meets it.
            if (!linesUnder)
                linesUnder = linesUnderTrills(page, row, boxes);
            std::vector<QRectF> under = *linesUnder;
            under.insert(under.end(), trills.ink.begin(), trills.ink.end());
            piece.y = engraving::trillClearAbove(page.musicFontFamily, piece.x0, heights->lineHeight(line) - 9,
                                                 piece.x1, startOf(piece), under, engraving::trillLineGap) +
                      9;
            // Over the staff the line ends before the accidentals and grace notes of the next note that reach up
            // to it.
            if (last + 1 < columns.size() && columns[last + 1].box == end.box && page.showNotation && !page.showTab) {
                const BoxContext context = boxContext(page, row, boxes, end.box);
                auto found = accidentals.find(end.box);
                if (found == accidentals.end())
                    found = accidentals.emplace(end.box, accidentalBoxes(page, row, context)).first;
                const Beat& next = *columns[last + 1].at.beat;
                std::vector<QRectF> before = graceNotationBoxes(page, row, context, next);
                const auto signs = found->second.find(next.start);
                if (signs != found->second.end())
                    before.insert(before.end(), signs->second.begin(), signs->second.end());
                if (!before.empty())
                    piece.x1 = endBefore(page, piece, before);
            }
            for (std::size_t k = i; k <= last; ++k)
                trills.heights[columns[k].at.beat] = piece.y;
            const engraving::TrillShape shape = shapeOf(page, piece);
            trills.ink.push_back(engraving::musicTextsBounds(shape.glyphs).intersected(shape.clip));
            trills.pieces.push_back(piece);
            i = last + 1;
        }
    }
    return trills;
}

void paintTrillLines(ScorePage& page, QPainter& painter, const RowContext& row)
{
    for (const TrillPiece& piece : row.trills.pieces) {
        const engraving::TrillShape shape = shapeOf(page, piece);
        painter.save();
        painter.setClipRect(shape.clip, Qt::IntersectClip);
        engraving::fillMusicTexts(painter, shape.glyphs, row.ink);
        painter.restore();
    }
}

}
