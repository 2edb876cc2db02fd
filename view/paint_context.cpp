/*
 * Gathers what painters need to place ink in a row and its boxes, and computes the small shapes
 * they share. A row context comes first, and box contexts are built from it together with the
 * row's boxes; building one also fetches the bar's beams through the page's beam cache, the state
 * these functions share. Horizontal positions build on each other: the beat's column, then its
 * heads, then its stem. Ties, slides and beam bars depend on their arguments alone, so callers
 * must pass final coordinates.
 */
#include "view/paint_context.h"

#include "view/bar_signs.h"
#include "view/beams.h"
#include "view/glyph_shapes.h"
#include "view/glyph_snapping.h"
#include "view/layout_measure_room.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"
#include "view/staff_position.h"
#include "view/stems.h"
#include "view/track_transposition.h"
#include "view/voice_beams.h"
#include "view/voice_placement.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace tesk::painting {

// The cache is keyed by the bar's address alone. A hit ignores the box and xOrigin passed in, so
// stems and beams keep the place they were first built for until the cache is emptied.
const ScorePage::MeasureBeams& beamLayout(ScorePage& page, const Track& track, const Measure& bar,
                                          const MeasureBox& box, double xOrigin)
{
    const auto found = page.beamCache.find(&bar);
    if (found != page.beamCache.end())
        return found->second;
    // The whole cache goes at once, before the new entry is added, so this function never fills it
    // beyond capacity - 1. References and BoxContext::beams pointers taken earlier end with it.
    if (page.beamCache.size() >= engraving::BeamLayoutCache::capacity - 1)
        page.beamCache.clear();
    engraving::MeasureBeams built =
        engraving::measureBeams(track, bar, box, xOrigin, page.forceHorizontal, page.staffSpace,
                                engraving::shownTransposition(page, track));
    // With two voices the stems are adjusted before they are stored, so every later user of the
    // cached entry gets lengths that already account for the other voice.
    if (engraving::hasSecondVoice(bar)) {
        engraving::VoiceGlyphs glyphs = engraving::voiceGlyphsOf(page.musicFontFamily, page.staffSpace);
        glyphs.head = [&page](int code, bool diamond, int value) {
            return page.noteheadGlyph(code, diamond, value).box;
        };
        engraving::clearOtherVoice(built.stems, track, bar, box, page.staffSpace,
                                   engraving::shownTransposition(page, track), glyphs,
                                   layout::struckTiesOf(page, track));
    }
    ScorePage::MeasureBeams& entry = page.beamCache[&bar];
    entry.stems = std::move(built.stems);
    entry.beamed = std::move(built.beamed);
    entry.beamGroups = std::move(built.beamGroups);
    entry.tupletGroups = std::move(built.tupletGroups);
    entry.beats = std::move(built.beats);
    return entry;
}

// A row without an entry in rowTracks shows the current track.
int trackOfRow(const ScorePage& page, std::size_t row)
{
    return row < page.rowTracks.size() ? page.rowTracks[row] : page.currentTrack;
}

RowContext rowContext(ScorePage& page, std::size_t index)
{
    RowContext row;
    row.row = &page.rows[index];
    row.rowIndex = static_cast<int>(index);
    row.trackIndex = trackOfRow(page, index);
    row.track = &page.score->tracks.at(static_cast<std::size_t>(row.trackIndex));
    row.staffTop = row.row->staffTop;
    row.tabTop = row.row->tabTop;
    row.s = page.staffSpace;
    row.t = page.tabLineSpacing;
    // At least one string, so that (n - 1) * t below cannot turn negative and put the bottom line
    // above the tablature's top.
    row.n = std::max(row.track->stringCount, 1);
    row.transposition = engraving::shownTransposition(page, row.trackIndex);
    // Six strings 8 apart from tabTop 100 end at 100 + 5 * 8 = 140; the notation staff spans four
    // spaces.
    row.bottomLine = page.showTab ? row.tabTop + (row.n - 1) * row.t : row.staffTop + 4 * row.s;
    // A row without measures keeps the infinite defaults, so limiting a mark to the staff's ends
    // has no effect there.
    if (index < page.measureRows.size() && !page.measureRows[index].empty()) {
        row.staffStart = staffStartOf(page.measureRows[index], page.systemLeft);
        row.staffEnd = staffEndOf(page.measureRows[index], page.systemLeft);
    }
    row.ink = page.textColor;
    row.labels.chordY = row.row->chordLine;
    const ScorePage::TrackDecorations& decorations = layout::trackDecorations(page, row.trackIndex);
    // The row only points into the decorations, so they must outlive it.
    row.struckTies = &decorations.struckTies;
    row.tieTrills = &decorations.tieTrills;
    row.firstRowOfTrack = index == 0 || page.multitrack;
    // In the multitrack view a system has one row per visible track: with three tracks, row 7
    // gives 7 - 7 % 3 = 6. The minimum of 1 keeps the remainder defined when no track is visible.
    const std::size_t perSystem = page.multitrack ? std::max<std::size_t>(page.visibleTracks().size(), 1) : 1;
    row.systemFirst = index - index % perSystem;
    return row;
}

BoxContext boxContext(ScorePage& page, const RowContext& row, const std::vector<MeasureBox>& boxes, std::size_t index)
{
    const MeasureBox& measureBox = boxes[index];
    const auto& measures = row.track->measures;
    const auto barIndex = static_cast<std::size_t>(measureBox.bar);
    BoxContext box;
    box.box = &measureBox;
    // at() throws for a bar the track lacks, including a negative number, which the cast makes
    // huge; the unchecked neighbour lookups below rely on it.
    box.bar = &measures.at(barIndex);
    box.previous = barIndex > 0 ? &measures[barIndex - 1] : nullptr;
    box.next = barIndex + 1 < measures.size() ? &measures[barIndex + 1] : nullptr;
    box.firstInRow = index == 0;
    box.lastInRow = index + 1 == boxes.size();
    box.x0 = page.systemLeft + measureBox.x;
    box.x1 = box.x0 + measureBox.width;
    // The next box counts only if it holds the very next bar. Otherwise nextBox stays null and
    // nextX0 stays 0, so test nextBox before using nextX0.
    if (index + 1 < boxes.size() && boxes[index + 1].bar == measureBox.bar + 1) {
        box.nextBox = &boxes[index + 1];
        box.nextX0 = page.systemLeft + box.nextBox->x;
    }
    box.endingMask = box.bar->repeatAlternative;
    box.previousEndingMask = box.previous != nullptr ? box.previous->repeatAlternative : 0;
    // x0 must be set by now, as it is the origin of the beams.
    box.beams = &beamLayout(page, *row.track, *box.bar, measureBox, box.x0);
    return box;
}

double voiceOpacity(const ScorePage& page, const Beat& beat)
{
    const bool dimmed = !page.printLayout && !page.playing && page.grayInactiveVoice && beat.voice != page.cursorVoice;
    return dimmed ? 0.35 : 1.0;
}

double dynamicOpacity(const ScorePage& page, int velocity)
{
    if (!page.showDynamics)
        return 1.0;
    static constexpr std::array<double, 8> levels{0.5, 0.6, 0.7, 0.8, 0.88, 0.94, 1.0, 1.0};
    // Velocities group in sixteens, with limits at 31, 47 and so on: 95 gives 96 / 16 - 1 = 5,
    // opacity 0.94. Up to 30 the level is 0, and from 111 the ink is full.
    const int level = velocity <= 14 ? 0 : std::clamp((velocity + 1) / 16 - 1, 0, 7);
    return levels[static_cast<std::size_t>(level)];
}

double beatX(const BoxContext& box, const Beat& beat)
{
    const auto found = box.box->positions.find(beat.start);
    // A beat whose start has no column falls back to the start of the box's content.
    return box.x0 + (found != box.box->positions.end() ? found->second : box.box->contentStart);
}

double headsX(ScorePage& page, const Track& track, const Measure& bar, const BoxContext& box, const Beat& beat)
{
    const double x = beatX(box, beat);
    const int transposition = engraving::shownTransposition(page, track);
    const Beat* beside = engraving::secondVoiceBeside(track, bar, beat, page.staffSpace, transposition);
    // With no second-voice beat in the way the heads stay on their column; otherwise they move
    // right by a width measured from that other beat.
    if (beside == nullptr)
        return x;
    return x + engraving::stepAsideWidth(track, bar, *beside, transposition, [&](int code, bool diamond, int value) {
               return page.noteheadGlyph(code, diamond, value).box;
           });
}

double stemX(ScorePage& page, QPainter& painter, const Track& track, const Measure& bar, const BoxContext& box,
             const Beat& beat, bool up)
{
    // These defaults give a beat without notes a head to measure, so it still gets a stem
    // position. With notes, the first one is the reference.
    int code = 'B';
    bool diamond = false;
    int value = 4;
    if (!beat.notes.empty()) {
        const Note& note = beat.notes.front();
        const engraving::StaffPosition position =
            engraving::noteStaffPosition(track, note, bar.keyAccidentals, engraving::shownTransposition(page, track));
        code = engraving::noteheadCode(position, beat.durationValue);
        diamond = note.harmonicType != 0;
        value = beat.durationValue;
    }
    const QRectF head = page.noteheadGlyph(code, diamond, value).box;
    // The stem stands 0.45 inside the head's edge. For heads at 100 with a box from 0 to 9, an up
    // stem is at 108.55 and a down stem at 100.45.
    const double x = headsX(page, track, bar, box, beat) + head.left() + (up ? head.width() - 0.45 : 0.45);
    // Snapping reads the painter's transform, so scaling and translation must be set before this
    // is called.
    return engraving::snapStemX(painter.deviceTransform(), page.printLayout, x);
}

void drawGlyph(QPainter& painter, const ScorePage& page, int code, double x, double y, double size)
{
    engraving::drawGlyph(painter, page.musicFontFamily, code, x, y, size, page.textColor);
}

namespace {

// One edge runs out with its control points g off the ends, and the other returns at g + t,
// meeting in points at both ends. A cubic reaches three quarters of that offset at its middle, so
// g = 6 and t = 1.5 give a 4.5 bulge about 1.1 thick. Both need the same sign, or the return edge
// falls inside the first.
QPainterPath tieShape(double x0, double y0, double x1, double y1, double g, double t)
{
    const double d = x1 - x0;
    QPainterPath path(QPointF(x0, y0));
    path.cubicTo(QPointF(x0 + d / 4, y0 + g), QPointF(x1 - d / 4, y1 + g), QPointF(x1, y1));
    path.cubicTo(QPointF(x1 - d / 4, y1 + g + t), QPointF(x0 + d / 4, y0 + g + t), QPointF(x0, y0));
    path.closeSubpath();
    return path;
}

}

ClefGlyph clefGlyph(const ScorePage& page, const RowContext& row)
{
    const engraving::LineClef clef = engraving::lineClef(row.track->clefTranspose != 0, row.s);
    return {clef.code, clef.origin + QPointF(page.leftMargin, row.staffTop)};
}

QPainterPath tieOutline(bool below, double x0, double y0, double x1, double y1)
{
    const double d = x1 - x0;
    if (d <= 2)
        return {};
    const double f = below ? 1.0 : -1.0;
    // The bulge grows with length between limits: 20 long gives 4, 40 gives 6, and from 60 on it
    // stays 9. Positive offsets go down the page.
    return tieShape(x0, y0, x1, y1, f * std::clamp(0.15 * d, 4.0, 9.0), f * std::min(0.045 * d, 1.5));
}

QPainterPath tieStubOutline(bool below, double x0, double y0, double x1, double y1)
{
    const double d = x1 - x0;
    if (d <= 0.5)
        return {};
    const double f = below ? 1.0 : -1.0;
    // Without a lower limit a short stub flattens: 4 long gives an offset of 1.2, where a full tie
    // would have 4.
    return tieShape(x0, y0, x1, y1, f * std::min(0.3 * d, 5.0), f * std::min(0.14 * d, 1.25));
}

void drawTie(QPainter& painter, const QColor& ink, bool below, double x0, double y0, double x1, double y1)
{
    const QPainterPath tie = tieOutline(below, x0, y0, x1, y1);
    if (!tie.isEmpty())
        painter.fillPath(tie, ink);
}

void drawTieStub(QPainter& painter, const QColor& ink, bool below, double x0, double y0, double x1, double y1)
{
    const QPainterPath tie = tieStubOutline(below, x0, y0, x1, y1);
    if (!tie.isEmpty())
        painter.fillPath(tie, ink);
}

void drawSlideLine(QPainter& painter, const QColor& ink, bool fixedEnds, double x0, double y0, double x1, double y1,
                   double startGap, double endGap, double slope)
{
    // Draws nothing when the gaps leave half a unit or less. With gaps of zero or more this also
    // keeps the division below from a zero width.
    if (x1 - x0 <= startGap + endGap + 0.5)
        return;
    // A slope of 0 asks for the slope between the two points; a given slope matters only without
    // fixed ends.
    if (slope == 0)
        slope = (y1 - y0) / (x1 - x0);
    const double a = x0 + startGap;
    const double b = x1 - endGap;
    double ya = y0;
    double yb = y1;
    // From (0, 10) to (20, 0) with gaps of 4 and slope -0.2, the midpoint is (10, 5) and the line
    // runs from (4, 6.2) to (16, 3.8).
    if (!fixedEnds) {
        const double mx = (x0 + x1) / 2;
        const double my = (y0 + y1) / 2;
        ya = my + (a - mx) * slope;
        yb = my + (b - mx) * slope;
    }
    painter.save();
    painter.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(a, ya), QPointF(b, yb));
    painter.restore();
}

double tabFretHalfWidth(const QString& family, const Note& note, bool held)
{
    // The parentheses are part of the measured label, so lines that stop at this width clear them
    // too. A type 2 note that is not held keeps its bare fret.
    QString label = note.type == 3 ? QStringLiteral("x") : QString::number(note.fret);
    if (note.ghostNote || (note.type == 2 && held))
        label = "(" + label + ")";
    return engraving::tabFretGlyphs(family, label).bounds().width() / 2 + 0.6;
}

void drawBeamBar(QPainter& painter, const QColor& ink, bool up, int level, double x0, double y0, double x1, double y1)
{
    QPainterPath path;
    path.addPolygon(engraving::beamBarPolygon(up, level, x0, y0, x1, y1));
    path.closeSubpath();
    painter.fillPath(path, ink);
}

// Goes level by level, giving each beat that reaches the level a full bar to the next beat, a
// partial one, or nothing when a bar from the left already covers it. Beats of levels 2, 1, 2 get
// two full bars at level 1, then partial ones at level 2 from the first and last beats toward the
// middle.
std::vector<BeamSegment> beamSegments(const std::vector<const Beat*>& group)
{
    std::vector<BeamSegment> segments;
    const std::size_t count = group.size();
    // A secondary break on a beat cuts the beams above its level between it and the beat before.
    const auto joined = [&](std::size_t later, int ownEarlier, int level) {
        const Beat& beat = *group[later];
        // The lower of the two beats' levels limits the join. With breakSecondary 1 only level 1
        // passes, with 2 levels 1 and 2 do, and below 1 nothing is cut.
        return std::min(ownEarlier, beamLevel(beat.durationValue)) >= level &&
               (level == 1 || beat.breakSecondary < 1 || level <= beat.breakSecondary);
    };
    for (int level = 1; level <= 4; ++level) {
        for (std::size_t i = 0; i < count; ++i) {
            const int own = beamLevel(group[i]->durationValue);
            if (own < level)
                continue;
            if (i + 1 < count && joined(i + 1, own, level)) {
                segments.push_back({i, i + 1, level, false});
                continue;
            }
            // Level 1 has no partial bars, and a lone beat has no neighbour to point to; this also
            // keeps i - 1 below from wrapping at 0.
            if (level < 2 || count < 2)
                continue;
            // The full bar pushed for the beat before already ends here, so a partial one would
            // double it.
            if (i > 0 && joined(i, beamLevel(group[i - 1]->durationValue), level))
                continue;
            // Partial bars point to the next beat, even across a secondary break; only the last
            // beat points back.
            segments.push_back({i, i + 1 < count ? i + 1 : i - 1, level, true});
        }
    }
    return segments;
}

}
