#include "view/row_marks.h"

#include "view/beat_texts.h"
#include "view/chord_diagram.h"
#include "view/chord_label.h"
#include "view/dip_room.h"
#include "view/mark_drop.h"
#include "view/paint_annotations.h"
#include "view/paint_band_marks.h"
#include "view/paint_context.h"
#include "view/paint_tempo_marks.h"
#include "view/row_reach.h"
#include "view/row_skyline.h"
#include "view/score_page.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace tesk::painting {

namespace {

// Where a placed mark's new line goes once its move is known.
using Target = std::function<void(RowLabels&, double)>;

struct Gathered {
    QString music; // the music font's family, whose texts are glyphs
    std::vector<BandMark> marks;
    std::vector<Target> targets;
    std::size_t groups = 0;

    std::size_t newGroup() { return groups++; }
    void add(MarkKind kind, double line, std::size_t group, const std::function<void(QPainter&)>& draw,
             Target target)
    {
        marks.push_back({kind, line, layout::inkBoxes(music, draw), group});
        targets.push_back(std::move(target));
    }
    // A tempo mark reads as one text, its note drawn as a shape or in the music font as much as its number.
    void addTempoMark(MarkKind kind, double line, std::size_t group, const std::function<void(QPainter&)>& draw,
                      Target target)
    {
        add(kind, line, group, draw, std::move(target));
        for (layout::InkBox& ink : marks.back().ink)
            ink.text = true;
    }
};

// A stretch of a row whose marks are placed together: its boxes [from, to) and the x they span.
struct Stretch {
    std::size_t from = 0;
    std::size_t to = 0;
    double left = 0;
    double right = 0;
    bool continues = false; // goes on with a run of marks the stretch before it left open

    // Whether a mark at x belongs to the stretch: the first takes what stands before it, the last what follows.
    bool holds(double x, std::size_t boxCount) const
    {
        return (from == 0 || x >= left) && (to == boxCount || x < right);
    }
};

bool validBar(const RowContext& row, const MeasureBox& box)
{
    return box.bar >= 0 && static_cast<std::size_t>(box.bar) < row.track->measures.size();
}

void gatherBarMarks(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes,
                    const Stretch& stretch, Gathered& gathered)
{
    std::size_t endingGroup = 0;
    bool endingOpen = false;
    for (std::size_t i = stretch.from; i < stretch.to; ++i) {
        const MeasureBox& measureBox = boxes[i];
        if (!validBar(row, measureBox)) {
            endingOpen = false;
            continue;
        }
        const BoxContext box = boxContext(page, row, boxes, i);
        const Measure& bar = *box.bar;
        const int index = measureBox.bar;
        if (!bar.direction.empty() || !bar.fromDirection.empty()) {
            const double line = row.row->directionLine;
            gathered.add(
                MarkKind::Direction, line, gathered.newGroup(),
                [&](QPainter& painter) {
                    if (!bar.direction.empty())
                        drawDirectionSign(painter, row, box, line);
                    if (!bar.fromDirection.empty())
                        drawJumpText(painter, row, box, line);
                },
                [index, line](RowLabels& labels, double move) { labels.directionLines[index] = line + move; });
        }
        if (box.endingMask != 0) {
            // One bracket over the bars of one ending.
            const bool starts = box.previous == nullptr || box.previousEndingMask != box.endingMask || box.firstInRow;
            if (starts || !endingOpen)
                endingGroup = gathered.newGroup();
            endingOpen = true;
            const double line = row.row->endingLine;
            gathered.add(
                MarkKind::Ending, line, endingGroup,
                [&](QPainter& painter) { drawAlternateEnding(painter, row, box, line); },
                [index, line](RowLabels& labels, double move) { labels.endingLines[index] = line + move; });
        } else {
            endingOpen = false;
        }
        if (changesTripletFeel(box)) {
            const double line = row.row->tripletFeelLine;
            gathered.add(
                MarkKind::TripletFeel, line, gathered.newGroup(),
                [&](QPainter& painter) { drawTripletFeel(painter, page, row, box, line); },
                [index, line](RowLabels& labels, double move) { labels.feelLines[index] = line + move; });
        }
        if (showsSectionMarker(page, row, box)) {
            const double line = row.row->stackTop;
            gathered.add(
                MarkKind::Marker, line, gathered.newGroup(),
                [&](QPainter& painter) { drawSectionMarker(painter, row, box, line); },
                [index, line](RowLabels& labels, double move) { labels.markerTops[index] = line + move; });
        }
        if (page.diagramsInScore)
            for (const Beat& beat : bar.beats) {
                if (beat.status == 0 || !chordLabelOverStaff(page, beat))
                    continue;
                const double line = row.row->chordLine;
                const double x = beatX(box, beat);
                const Beat* labelled = &beat;
                gathered.add(
                    MarkKind::Chord, line, gathered.newGroup(),
                    [&](QPainter& painter) { drawChordLabel(page, painter, row, beat, x, line); },
                    [labelled, line](RowLabels& labels, double move) { labels.chordYs[labelled] = line + move; });
            }
    }
}

std::vector<layout::PlacedText> rowTexts(const ScorePage& page, const RowContext& row,
                                         const std::vector<MeasureBox>& boxes)
{
    return layout::placeRowTexts({page.score.get(), &page.rowTracks, row.systemFirst,
                                  static_cast<std::size_t>(row.rowIndex), row.trackIndex, page.systemLeft},
                                 boxes);
}

void gatherTexts(const RowContext& row, const std::vector<layout::PlacedText>& texts, const Stretch& stretch,
                 std::size_t boxCount, Gathered& gathered)
{
    for (const layout::PlacedText& text : texts) {
        // The text starts 3 left of its beat's column, or further left where it would run past the staves' end.
        if (!stretch.holds(text.left + 3, boxCount))
            continue;
        // Each text stands on its run's line on its own, or over it where it would read as one with a text there:
        // none is set under the line.
        const double line = row.row->textLine + text.offset;
        const Beat* beat = text.beat;
        const double left = text.left;
        gathered.add(
            MarkKind::Text, line, gathered.newGroup(),
            [&](QPainter& painter) { drawBeatText(painter, row, *beat, QPointF(left, line)); },
            [beat, left, line](RowLabels& labels, double move) {
                labels.textPlaces[beat] = QPointF(left, line + move);
            });
    }
}

void gatherTempoMarks(ScorePage& page, std::size_t index, const Stretch& stretch, std::size_t boxCount,
                      Gathered& gathered)
{
    std::map<int, std::size_t> ramps;
    const auto rampGroup = [&](int ramp) {
        const auto [found, added] = ramps.try_emplace(ramp, 0);
        if (added)
            found->second = gathered.newGroup();
        return found->second;
    };
    for (std::size_t k = 0; k < page.tempoRampLines.size(); ++k) {
        const mixing::TempoRampLine& line = page.tempoRampLines[k];
        if (line.row != index || !stretch.holds(line.x1, boxCount))
            continue;
        const double y = line.y1;
        gathered.add(
            MarkKind::Tempo, y, rampGroup(static_cast<int>(k)),
            [&](QPainter& painter) { drawTempoRampAt(page, painter, line, y); },
            [k, y](RowLabels& labels, double move) { labels.rampYs[k] = y + move; });
    }
    for (std::size_t k = 0; k < page.tempoMarks.size(); ++k) {
        const mixing::TempoMark& mark = page.tempoMarks[k];
        // A stretch is never cut under a ramp and the mark that ends it, which go together.
        if (mark.row != index || !stretch.holds(mark.x, boxCount))
            continue;
        const double y = mark.y;
        gathered.addTempoMark(
            MarkKind::Tempo, y, mark.ramp >= 0 ? rampGroup(mark.ramp) : gathered.newGroup(),
            [&](QPainter& painter) { drawTempoMarkAt(page, painter, mark, y); },
            [k, y](RowLabels& labels, double move) { labels.tempoYs[k] = y + move; });
        gathered.marks.back().level = mark.level;
    }
    if (index != 0 || stretch.from != 0)
        return;
    if (const std::optional<QPointF> origin = openingTempoMarkOrigin(page)) {
        const double y = origin->y();
        gathered.addTempoMark(
            MarkKind::OpeningTempo, y, gathered.newGroup(),
            [&](QPainter& painter) { drawOpeningTempoMark(page, painter, *origin); },
            [y](RowLabels& labels, double move) { labels.openingTempoY = y + move; });
    }
}

// The mix-table icons standing over the top staff (over the tablature alone): they come down with the marks,
// first, as the layout set them nearest the staff.
void gatherIcons(ScorePage& page, const RowContext& row, std::size_t index, const Stretch& stretch,
                 std::size_t boxCount, Gathered& gathered)
{
    for (std::size_t k = 0; k < page.mixMarkers.size(); ++k) {
        const mixing::MixIcon& icon = page.mixMarkers[k];
        if (icon.row != index || icon.rect.bottom() > row.staffTop || !stretch.holds(icon.rect.center().x(), boxCount))
            continue;
        const double y = icon.rect.top();
        gathered.marks.push_back({MarkKind::Icon, y, {{icon.rect, icon.rect}}, gathered.newGroup(), icon.level});
        gathered.targets.push_back([k, y](RowLabels& labels, double move) { labels.iconTops[k] = y + move; });
    }
}

// How wide a stretch of a line without end (the horizontal layout's) is at least, where a page's line would end:
// its marks are placed a stretch at a time, so that a screen shows its bars without the whole song being drawn.
constexpr double stretchWidth = 700;

// The x span of what `draw` paints.
std::pair<double, double> drawnSpan(const QString& music, const std::function<void(QPainter&)>& draw)
{
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    for (const layout::InkBox& ink : layout::inkBoxes(music, draw)) {
        left = std::min(left, ink.box.left());
        right = std::max(right, ink.box.right());
    }
    return {left, right};
}

// The x spans the marks of a row reach over: texts, chord labels, section markers, tempo marks and their ramps as
// drawn, whatever their names, direction signs and jumps, triplet-feel marks, mix-table icons and the brackets of
// endings. Those a bar draws past its own box are added to `overhangs`.
std::vector<std::pair<double, double>> markReaches(ScorePage& page, const RowContext& row, std::size_t index,
                                                   const std::vector<MeasureBox>& boxes,
                                                   const std::vector<layout::PlacedText>& texts,
                                                   std::vector<ScorePage::RowLabelsEntry::Overhang>& overhangs)
{
    std::vector<std::pair<double, double>> reaches;
    const auto drawnBy = [&](std::size_t box, std::pair<double, double> span) {
        reaches.push_back(span);
        const double left = page.systemLeft + boxes[box].x;
        if (span.first < left || span.second > left + boxes[box].width)
            overhangs.push_back({box, span.first, span.second});
    };
    // A text is drawn with its beat, by the box of the beat's bar. The texts come bar by bar, as the boxes do: the
    // box of each is looked for from the box of the one before it.
    const auto holds = [&](std::size_t i, const Beat* beat) {
        if (!validBar(row, boxes[i]))
            return false;
        const std::vector<Beat>& beats = row.track->measures[static_cast<std::size_t>(boxes[i].bar)].beats;
        return !beats.empty() && std::less_equal<const Beat*>()(&beats.front(), beat) &&
               std::less_equal<const Beat*>()(beat, &beats.back());
    };
    const auto boxOf = [&](const Beat* beat, std::size_t from) {
        for (std::size_t i = from; i < boxes.size(); ++i)
            if (holds(i, beat))
                return i;
        for (std::size_t i = 0; i < from; ++i)
            if (holds(i, beat))
                return i;
        return boxes.size();
    };
    std::size_t at = 0;
    for (const layout::PlacedText& text : texts) {
        const std::size_t box = boxOf(text.beat, at);
        if (box < boxes.size()) {
            drawnBy(box, {text.left, text.right});
            at = box;
        } else {
            reaches.emplace_back(text.left, text.right);
        }
    }
    const QString& music = page.musicFontFamily;
    for (const mixing::TempoMark& mark : page.tempoMarks)
        if (mark.row == index)
            reaches.push_back(drawnSpan(music, [&](QPainter& painter) { drawTempoMarkAt(page, painter, mark, mark.y); }));
    for (const mixing::TempoRampLine& line : page.tempoRampLines)
        if (line.row == index)
            reaches.push_back(
                drawnSpan(music, [&](QPainter& painter) { drawTempoRampAt(page, painter, line, line.y1); }));
    for (const mixing::MixIcon& icon : page.mixMarkers)
        if (icon.row == index)
            reaches.emplace_back(icon.rect.left(), icon.rect.right());
    int endingMask = 0;
    double endingStart = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!validBar(row, boxes[i]))
            continue;
        const BoxContext box = boxContext(page, row, boxes, i);
        const Measure& bar = *box.bar;
        const bool starts = box.previous == nullptr || box.previousEndingMask != box.endingMask || box.firstInRow;
        if (box.endingMask != 0 && (starts || endingMask == 0))
            endingStart = box.x0;
        endingMask = box.endingMask;
        if (endingMask != 0)
            reaches.emplace_back(endingStart, box.x1);
        if (!bar.direction.empty() || !bar.fromDirection.empty())
            drawnBy(i, drawnSpan(music, [&](QPainter& painter) {
                if (!bar.direction.empty())
                    drawDirectionSign(painter, row, box, row.row->directionLine);
                if (!bar.fromDirection.empty())
                    drawJumpText(painter, row, box, row.row->directionLine);
            }));
        if (changesTripletFeel(box))
            drawnBy(i, drawnSpan(music, [&](QPainter& painter) {
                drawTripletFeel(painter, page, row, box, row.row->tripletFeelLine);
            }));
        if (showsSectionMarker(page, row, box))
            drawnBy(i, sectionMarkerSpan(row, box));
        if (page.diagramsInScore)
            for (const Beat& beat : bar.beats) {
                if (beat.status == 0 || !chordLabelOverStaff(page, beat))
                    continue;
                const double x = beatX(box, beat);
                // A name starts just left of its beat; a diagram stands centred on it.
                engraving::DiagramReach reach{3, engraving::chordNameWidth(beat.chordName) - 3};
                if (chordLabelOf(page, beat) == ChordLabel::Diagram)
                    reach = engraving::chordDiagramReach(beat.chord, page.diagramsAreBelow);
                drawnBy(i, {x - reach.left, x + reach.right});
            }
    }
    return reaches;
}

// The stretches of a row: the whole row, but on a line without end a stretch at least stretchWidth wide, cut at a
// bar line that no mark reaches over nor comes near. Of the bar lines up to twice that width the one farthest from
// the marks on either side is taken, the first whose marks stand a stretch's width apart at once, which a screen
// never shows together. Marks of one kind closer than runReach stand level, so a cut leaves at least that between
// the marks of every kind; only where none does within twice a stretch's width (a chord over every bar of a long
// song) is a run cut, and the next stretch goes on with it. On such a line the marks its bars draw past their boxes
// are added to `overhangs`.
std::vector<Stretch> rowStretches(ScorePage& page, const RowContext& row, std::size_t index,
                                  const std::vector<MeasureBox>& boxes, const std::vector<layout::PlacedText>& texts,
                                  std::vector<ScorePage::RowLabelsEntry::Overhang>& overhangs)
{
    const auto edge = [&](std::size_t i) { return page.systemLeft + boxes[i].x; };
    std::vector<Stretch> stretches;
    if (boxes.empty())
        return stretches;
    if (!page.horizontalLayout || page.printLayout)
        return {{0, boxes.size(), edge(0), edge(boxes.size() - 1) + boxes.back().width}};
    std::vector<std::pair<double, double>> reaches = markReaches(page, row, index, boxes, texts, overhangs);
    std::sort(reaches.begin(), reaches.end());
    // Marks on either side of a cut stand far enough from it never to meet nor to read as one across it.
    constexpr double nearCut = textSideGap + markSideGap;
    // Over the reaches starting before each cut, taken in order: the farthest right any of them ends.
    std::size_t started = 0;
    double reached = -std::numeric_limits<double>::infinity();
    std::size_t from = 0;
    std::optional<std::size_t> best;
    double bestGap = -1;
    bool continuing = false;
    const auto cutAt = [&](std::size_t to) {
        stretches.push_back({from, to, edge(from), edge(to), continuing});
        continuing = bestGap < runReach;
        from = to;
        best.reset();
        bestGap = -1;
        started = 0;
        reached = -std::numeric_limits<double>::infinity();
        while (started < reaches.size() && reaches[started].first < edge(from) - nearCut - 0.5)
            reached = std::max(reached, reaches[started++].second);
    };
    for (std::size_t i = 0; i + 1 < boxes.size(); ++i) {
        const double cut = edge(i + 1);
        while (started < reaches.size() && reaches[started].first < cut + nearCut - 0.5)
            reached = std::max(reached, reaches[started++].second);
        const double next = started < reaches.size() ? reaches[started].first
                                                     : std::numeric_limits<double>::infinity();
        const bool crossed = reached > cut - nearCut + 0.5;
        const double width = cut - edge(from);
        if (width >= stretchWidth && !crossed && next - reached > bestGap) {
            best = i + 1;
            bestGap = next - reached;
        }
        const bool last = i + 2 >= boxes.size() || edge(i + 2) - edge(from) > 2 * stretchWidth;
        if (best && (bestGap >= stretchWidth || last)) {
            // The bar lines after the cut taken are weighed again for the next stretch.
            cutAt(*best);
            i = from - 1;
        }
    }
    stretches.push_back({from, boxes.size(), edge(from), edge(boxes.size() - 1) + boxes.back().width, continuing});
    return stretches;
}

// Places the marks of a stretch, going on from where the stretch before it left each kind's line (`before`), and
// gives back where it leaves them.
LineEnds placeStretch(ScorePage& page, std::size_t index, const Stretch& stretch,
                      const std::vector<layout::PlacedText>& texts, const LineEnds& before, RowLabels& labels,
                      QRectF& inked)
{
    page.applyTrackDisplay(trackOfRow(page, index));
    const RowContext row = rowContext(page, index);
    const std::vector<MeasureBox>& boxes = page.measureRows[index];
    Gathered gathered;
    gathered.music = page.musicFontFamily;
    gatherIcons(page, row, index, stretch, boxes.size(), gathered);
    gatherBarMarks(page, row, boxes, stretch, gathered);
    gatherTexts(row, texts, stretch, boxes.size(), gathered);
    gatherTempoMarks(page, index, stretch, boxes.size(), gathered);
    if (gathered.marks.empty())
        return before;
    const double left = stretch.from == 0 ? page.leftMargin - 60 : stretch.left - 200;
    const double right = stretch.to == boxes.size() ? page.systemLeft + page.rowsWidth + 300 : stretch.right + 300;
    layout::Ground ground = layout::groundUnderMarks(page, index, left, right, row.row->bottom + staffClearance);
    page.applyTrackDisplay(trackOfRow(page, index));
    // The mix-table icons under the top staff are drawn with the page, not the row: what they take is kept.
    for (const mixing::MixIcon& icon : page.mixMarkers)
        if (icon.row == index && icon.rect.bottom() > row.staffTop)
            ground.ink.raise(icon.rect);
    LineEnds ends = before;
    const std::vector<double> moves = dropMarks(ground, gathered.marks, row.staffTop - staffClearance,
                                                stretch.continues ? before : LineEnds{}, &ends);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        gathered.targets[i](labels, moves[i]);
        for (const layout::InkBox& ink : gathered.marks[i].ink)
            inked |= ink.box.translated(0, moves[i]);
    }
    return ends;
}

bool entryCurrent(const ScorePage& page, std::size_t index, const ScorePage::RowLabelsEntry& entry)
{
    return index < page.rows.size() && entry.score == page.score.get() && entry.track == trackOfRow(page, index) &&
           entry.row == page.rows[index];
}

}

const RowLabels& rowMarks(ScorePage& page, std::size_t index, std::size_t from, std::size_t to)
{
    ScorePage::RowLabelsEntry& entry = page.rowLabelCache[index];
    const int track = trackOfRow(page, index);
    page.applyTrackDisplay(track);
    if (!entryCurrent(page, index, entry)) {
        entry = ScorePage::RowLabelsEntry{};
        entry.score = page.score.get();
        entry.track = track;
        if (index < page.rows.size()) {
            entry.row = page.rows[index];
            entry.labels.chordY = entry.row.chordLine;
        }
        if (index < page.rows.size() && index < page.measureRows.size()) {
            const RowContext row = rowContext(page, index);
            entry.texts = rowTexts(page, row, page.measureRows[index]);
            for (const Stretch& stretch :
                 rowStretches(page, row, index, page.measureRows[index], entry.texts, entry.overhangs))
                entry.stretches.push_back(
                    {stretch.from, stretch.to, stretch.left, stretch.right, stretch.continues, false, {}});
        }
    }
    // Placing a stretch paints the row, which may look up other rows' entries: this one is held by index. A
    // stretch going on with a run is placed after the one before it.
    const std::function<void(std::size_t)> place = [&](std::size_t s) {
        auto& stretches = page.rowLabelCache[index].stretches;
        if (stretches[s].placed)
            return;
        if (stretches[s].continues)
            place(s - 1);
        const ScorePage::RowLabelsEntry::Stretch at = page.rowLabelCache[index].stretches[s];
        const LineEnds before = s > 0 ? page.rowLabelCache[index].stretches[s - 1].ends : LineEnds{};
        QRectF inked;
        const LineEnds ends = placeStretch(page, index, {at.from, at.to, at.left, at.right, at.continues},
                                           page.rowLabelCache[index].texts, before,
                                           page.rowLabelCache[index].labels, inked);
        // Lifted over other ink, the marks may stand beyond the row's band, over the rows above it.
        page.rowLabelCache[index].marksInk |= inked;
        layout::reachOverMarks(page, index, inked);
        page.rowLabelCache[index].stretches[s].ends = ends;
        page.rowLabelCache[index].stretches[s].placed = true;
    };
    for (std::size_t s = 0; s < page.rowLabelCache[index].stretches.size(); ++s) {
        const ScorePage::RowLabelsEntry::Stretch& stretch = page.rowLabelCache[index].stretches[s];
        if (!stretch.placed && stretch.to > from && stretch.from < to)
            place(s);
    }
    page.applyTrackDisplay(track);
    return page.rowLabelCache[index].labels;
}

const RowLabels& rowMarks(ScorePage& page, std::size_t index)
{
    return rowMarks(page, index, 0, std::numeric_limits<std::size_t>::max());
}

const RowLabels& rowMarksAt(ScorePage& page, std::size_t index, double x)
{
    if (index >= page.measureRows.size() || page.measureRows[index].empty())
        return rowMarks(page, index);
    const std::vector<MeasureBox>& boxes = page.measureRows[index];
    const auto after = std::partition_point(boxes.begin(), boxes.end(), [&](const MeasureBox& box) {
        return page.systemLeft + box.x + box.width <= x;
    });
    const auto last = static_cast<std::ptrdiff_t>(boxes.size() - 1);
    const auto box = static_cast<std::size_t>(std::min(after - boxes.begin(), last));
    return rowMarks(page, index, box, box + 1);
}

std::optional<QRectF> placedMarksInk(const ScorePage& page, std::size_t index)
{
    const auto entry = page.rowLabelCache.find(index);
    if (entry == page.rowLabelCache.end() || !entryCurrent(page, index, entry->second) ||
        entry->second.marksInk.isEmpty())
        return std::nullopt;
    return entry->second.marksInk;
}

std::pair<std::size_t, std::size_t> boxesDrawingInto(ScorePage& page, std::size_t index,
                                                     std::pair<std::size_t, std::size_t> boxes, double left,
                                                     double right)
{
    rowMarks(page, index, 0, 0);
    // Room for the pens and for glyphs standing a little past their advance.
    constexpr double inkSlack = 2;
    for (const ScorePage::RowLabelsEntry::Overhang& mark : page.rowLabelCache[index].overhangs)
        if (mark.right + inkSlack >= left && mark.left - inkSlack <= right) {
            boxes.first = std::min(boxes.first, mark.box);
            boxes.second = std::max(boxes.second, mark.box + 1);
        }
    return boxes;
}

std::vector<double> stretchEnds(ScorePage& page, std::size_t index)
{
    rowMarks(page, index, 0, 0);
    std::vector<double> ends;
    const auto& stretches = page.rowLabelCache[index].stretches;
    for (std::size_t s = 1; s < stretches.size(); ++s)
        ends.push_back(stretches[s].left);
    return ends;
}

double openingMarkLift(ScorePage& page)
{
    const std::optional<QPointF> origin = openingTempoMarkOrigin(page);
    if (!origin || page.rows.empty() || page.measureRows.empty() || page.measureRows.front().empty() ||
        page.rowTracks.empty())
        return 0.0;
    // Only a mark of the band (a text, a section marker, a chord, a tempo or mix-table change, a direction) lifts it.
    const Track& track = page.score->tracks.at(static_cast<std::size_t>(page.rowTracks.front()));
    const std::vector<MeasureBox>& boxes = page.measureRows.front();
    const bool texts = std::any_of(boxes.begin(), boxes.end(), [&](const MeasureBox& box) {
        return box.bar >= 0 && static_cast<std::size_t>(box.bar) < track.measures.size() &&
               std::any_of(track.measures[static_cast<std::size_t>(box.bar)].beats.begin(),
                           track.measures[static_cast<std::size_t>(box.bar)].beats.end(),
                           [](const Beat& beat) { return !beat.text.empty(); });
    });
    if (!texts && layout::bandSpans(track, boxes, page.systemLeft, {}, true).empty())
        return 0.0;
    const double placed = rowMarks(page, 0, 0, 1).openingTempoY.value_or(origin->y());
    page.applyTrackDisplay(page.currentTrack);
    return std::max(origin->y() - placed, 0.0);
}

QRectF shownIconRect(const ScorePage& page, std::size_t icon)
{
    const mixing::MixIcon& shown = page.mixMarkers.at(icon);
    const auto entry = page.rowLabelCache.find(shown.row);
    if (entry == page.rowLabelCache.end() || !entryCurrent(page, shown.row, entry->second))
        return shown.rect;
    const auto placed = entry->second.labels.iconTops.find(icon);
    return placed == entry->second.labels.iconTops.end() ? shown.rect
                                                          : shown.rect.translated(0, placed->second - shown.rect.top());
}

}
