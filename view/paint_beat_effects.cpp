// Beat marks above the notes and tremolo picking, placed from the beat's heads, stem, tuplet bracket and vibrato.
#include "view/paint_beat_effects.h"

#include "view/bend_figure.h"
#include "view/effect_lines.h"
#include "view/glyph_shapes.h"
#include "view/label_stack.h"
#include "view/layout_measure_room.h"
#include "view/measure_room.h"
#include "view/music_outline.h"
#include "view/paint_effect_lines.h"
#include "view/score_text.h"
#include "view/skyline.h"
#include "view/stems.h"
#include "view/tie_sides.h"
#include "view/voice_placement.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace tesk::painting {

namespace {

// Measured from the staff's top line and growing downwards, so a head above the staff is negative;
// callers add row.staffTop to get a y on the page.
double noteY(const RowContext& row, const BoxContext& box, const Note& note)
{
    return engraving::noteStaffY(*row.track, note, box.bar->keyAccidentals, row.s, row.transposition);
}

// A beat without notes gives 0, the top line. The first head replaces that 0 instead of being
// compared with it: heads at 12 and 20 give 12, where a plain minimum from 0 would give 0.
double topHeadY(const RowContext& row, const BoxContext& box, const Beat& beat)
{
    double top = 0;
    bool first = true;
    for (const Note& note : beat.notes) {
        const double y = noteY(row, box, note);
        top = first ? y : std::min(top, y);
        first = false;
    }
    return top;
}

// Null both when the bar has no beams and when the beat has no stem, so each caller must test it.
// The pointer leads into the bar's own stem map and must not outlive it.
const engraving::Stem* stemOf(const BoxContext& box, const Beat& beat)
{
    if (box.beams == nullptr)
        return nullptr;
    const auto found = box.beams->stems.find(&beat);
    return found != box.beams->stems.end() ? &found->second : nullptr;
}

// 0 stands for no vibrato at all; the bits are told apart with noteVibratoFlag and
// beatVibratoFlag.
std::uint16_t vibratoFlags(ScorePage& page, const RowContext& row, const Beat& beat)
{
    const ScorePage::TrackDecorations& decorations = layout::trackDecorations(page, row.trackIndex);
    const auto found = decorations.vibratoFlags.find(&beat);
    return found != decorations.vibratoFlags.end() ? found->second : 0;
}

// Whether the voice's next beat holds the note on with a tie: the beat that follows it in its bar, or the first of
// the next bar.
bool tiedOnward(const RowContext& row, const BoxContext& box, const Beat& beat, const Note& note)
{
    // The held note is matched by its string, and the tie is marked on the later note, not on the
    // one that starts it.
    const auto holds = [&](const Beat& next) {
        return next.status == 1 && std::any_of(next.notes.begin(), next.notes.end(), [&](const Note& held) {
                   return held.string == note.string && heldTie(row, held);
               });
    };
    // Beats are matched on exact times: one that starts at 960 and lasts 480 is followed only by
    // one that starts at 1440, and a gap means no tie.
    const long long end = static_cast<long long>(beat.start) + beat.ticks;
    // The first beat that follows in the voice settles the answer, even when it is no; the next
    // bar is looked at only if this bar has none.
    for (const Beat& next : box.bar->beats)
        if (next.voice == beat.voice && next.status != 0 && next.start == end)
            return holds(next);
    // The next bar counts only where it starts exactly at the beat's end, so a beat that ends
    // earlier in its bar cannot tie across the line.
    if (box.next != nullptr && box.next->start == end)
        for (const Beat& next : box.next->beats)
            if (next.voice == beat.voice && next.status != 0 && next.start == end)
                return holds(next);
    return false;
}

// The column of the voice's beat that ends where `beat` starts in its bar (the previous one), or that starts where
// it ends (the next one); none at the bar's edge.
std::optional<double> neighbourColumn(const BoxContext& box, const Beat& beat, bool next)
{
    // For a beat from 960 to 1440, the next one must start at 1440 and the previous one must end
    // at 960.
    const long long at = next ? static_cast<long long>(beat.start) + beat.ticks : beat.start;
    for (const Beat& other : box.bar->beats)
        if (other.voice == beat.voice && other.status != 0 &&
            (next ? other.start == at : static_cast<long long>(other.start) + other.ticks == at))
            return beatX(box, other);
    return std::nullopt;
}

// How high the ties curving above a head at (x, y) reach over the labels stacked from x - 4 (the width the widest of
// them commonly takes): held on from the note before and holding it on into the next beat, drawn as the page draws
// them between the beats' columns, or as stubs at the bar's edge.
double tiesTopOverLabels(const BoxContext& box, const Beat& beat, double x, double y, bool held, bool onward)
{
    constexpr double tieOffset = 4;
    constexpr double labelsLeft = 4;
    constexpr double labelsReach = 20;
    layout::Skyline over(x - labelsLeft, x + labelsReach, y);
    const double tieY = y - tieOffset;
    // The curve keeps 4 clear of both columns. With no earlier beat of the voice in the bar it is
    // a stub from 2 inside the bar's left edge.
    if (held) {
        const std::optional<double> before = neighbourColumn(box, beat, false);
        over.raise((before ? tieOutline(false, *before + 4, tieY, x - 4, tieY)
                           : tieStubOutline(false, box.x0 + 2, tieY, x - 4, tieY))
                       .toSubpathPolygons(),
                   0);
    }
    if (onward) {
        const std::optional<double> after = neighbourColumn(box, beat, true);
        // A stub runs 29 past the column but stops 5 before the bar's end, unless that leaves it
        // under 15 long. With the bar ending at 120, a column at 90 gives 115, while one at 110
        // gives 125, past the bar line.
        const double end = after ? *after - 4 : std::max(std::min(box.x1 - 5, x + 29), x + 15);
        over.raise(
            (after ? tieOutline(false, x + 4, tieY, end, tieY) : tieStubOutline(false, x + 4, tieY, end, tieY))
                .toSubpathPolygons(),
            0);
    }
    return over.top(x - labelsLeft, x + labelsReach);
}

// How high the ties over the beat's heads reach, relative to the staff top, as the heights of heads the labels
// stand 12 over would: those held on from the note before and those holding the note on into the next beat, where
// they curve above their heads, the labels 2 clear of them; 0 when none does.
double tiesOverHeads(const RowContext& row, const BoxContext& box, const Beat& beat)
{
    // Unwritten notes are left out, and the rest are sorted from the top down. The heights passed
    // to tiesBelow are taken in this same order, so that below[i] speaks of heads[i].
    std::vector<std::pair<double, const Note*>> heads;
    for (const Note& note : beat.notes)
        if (!engraving::isUnwrittenNote(beat, note))
            heads.emplace_back(noteY(row, box, note), &note);
    std::stable_sort(heads.begin(), heads.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> heights;
    for (const auto& head : heads)
        heights.push_back(head.first);
    const engraving::Stem* stem = stemOf(box, beat);
    // A beat without a stem is treated as if its stem went up.
    const std::vector<bool> below =
        engraving::tiesBelow(heights, stem == nullptr || stem->up, engraving::hasSecondVoice(*box.bar), row.s);
    constexpr double labelsOverHead = 12;
    constexpr double clearOfTie = 2;
    const double x = beatX(box, beat);
    // Starting from 0 keeps the result from falling below the top line. A tie that reaches -16
    // gives -16 + 12 - 2 = -6; labels 12 over that stand at -18, which is 2 clear of the tie.
    double top = 0;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const auto [y, note] = heads[i];
        const bool held = heldTie(row, *note);
        const bool onward = tiedOnward(row, box, beat, *note);
        if (!below[i] && (held || onward))
            top = std::min(top, tiesTopOverLabels(box, beat, x, y, held, onward) + labelsOverHead - clearOfTie);
    }
    return top;
}

// The top of a rest of a tuplet group, relative to the staff top.
double restTop(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    // The box is first measured unshifted, because the shift is worked out from its top and
    // bottom.
    const QRectF alone = engraving::restBox(page.musicFontFamily, beat.durationValue, row.s);
    return alone.top() + engraving::restShift(*row.track, *box.bar, beat, alone.top(), alone.bottom(), row.s,
                                              row.transposition);
}

// The x the beat's lines reach: 7 before the next column of the bar, else 8 before the bar end; at least 12.
double lineEnd(const BoxContext& box, const Beat& beat, double x)
{
    // The column is the first one strictly after the beat's start, and its position is an offset
    // from the bar's left. With the beat at 100 and the next column at 105, the end would be 98,
    // so the minimum moves it to 112.
    const auto next = box.box->positions.upper_bound(beat.start);
    const double end = next != box.box->positions.end() ? box.x0 + next->second - 7 : box.x1 - 8;
    return std::max(end, x + 12);
}

// Each step can only lift the cross, never lower it: over the staff and heads, then the stem, the
// tuplet bracket and the vibrato lines.
void paintTappingCross(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                       const Beat& beat, bool up, double x)
{
    // Still relative to the staff top: at least 7 above the top line and 8 above the highest head,
    // so a head at -4 gives -12.
    double h = std::min(-7.0, topHeadY(row, box, beat) - 8);
    const engraving::Stem* stem = stemOf(box, beat);
    if (beat.durationValue >= 2 && up && stem != nullptr)
        h = std::min(h, stem->tip - 7);
    // From here y is a page position, as tupletTop already includes the staff top.
    double y = row.staffTop + h;
    if (beat.tupletEnters != beat.tupletTimes && up)
        if (const auto top = tupletTop(page, row, box, beat))
            y = std::min(y, *top);
    const std::uint16_t flags = vibratoFlags(page, row, beat);
    if (flags != 0) {
        const double highest = beatHighestPoint(*row.track, *box.bar, beat, row.s, row.transposition);
        // A highest point of -5 puts the cross no lower than -27 from the staff top, or -40 when
        // the beat's own vibrato is flagged too.
        y = std::min(y, row.staffTop + highest - 22 - ((flags & engraving::beatVibratoFlag) ? 13 : 0));
    }
    painter.save();
    painter.setPen(QPen(row.ink, 0.8, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x - 2.3, y), QPointF(x + 2.3, y));
    painter.drawLine(QPointF(x, y - 2.3), QPointF(x, y + 2.3));
    painter.restore();
}

// Measuring and drawing both take the font from here; were they to differ, the letter would be off
// centre and its ink box would no longer fit it.
QFont slapLetterFont()
{
    QFont font(fonts::defaultFamily);
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    return font;
}

void paintSlapLetter(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                     const Beat& beat)
{
    const SlapLetter slap = slapLetter(page, row, box, beat);
    painter.save();
    painter.setFont(slapLetterFont());
    painter.setPen(row.ink);
    painter.drawText(slap.origin, slap.letter);
    painter.restore();
}

// The circle and the fade-in lines use the pen and empty brush that paintBeatEffects sets before
// its loop, so a call from elsewhere must set them first.
void paintLabel(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat,
                const engraving::StackedLabel& label, double x, double xe)
{
    const double y = label.y;
    switch (label.kind) {
    case engraving::StackLabel::Harmonics:
        scoreText::drawPlainText(painter, label.text, 9, false, false, fonts::Role::None, x - 4, y, row.ink);
        break;
    case engraving::StackLabel::Trill:
    case engraving::StackLabel::TrillContinued:
        // Drawn with the row's trill lines, one line over all the beats a trill runs over.
        break;
    case engraving::StackLabel::WahText:
        scoreText::drawPlainText(painter, label.text, 10, false, false, fonts::Role::None, x - 3, y, row.ink);
        break;
    case engraving::StackLabel::WahPedalOpen:
        painter.drawEllipse(QRectF(x - 2.5, y - 5.5, 5, 5));
        break;
    case engraving::StackLabel::WahPedalClosed:
        engraving::drawGlyph(painter, page.musicFontFamily, '/', x - 3, y, 16, row.ink);
        break;
    case engraving::StackLabel::PickStroke: {
        engraving::MusicText glyph = engraving::musicCharacter(page.musicFontFamily, beat.pickStroke == 1 ? u'<' : u'|', 40);
        // The glyph is placed by the centre of its bounds, at (x, y - 2), so that both stroke
        // signs sit centred on the column whatever their widths.
        const QPointF centre = glyph.bounds().center();
        glyph.place = QTransform::fromTranslate(x - centre.x(), y - 2 - centre.y());
        engraving::fillMusicText(painter, glyph, row.ink);
        break;
    }
    case engraving::StackLabel::FadeIn:
        // Two lines open from one point at the column to 8 high at xe.
        painter.drawLine(QPointF(x, y), QPointF(xe, y - 4));
        painter.drawLine(QPointF(x, y), QPointF(xe, y + 4));
        break;
    }
}

}

// Positions only, with no drawing, so the letter's room can be known without a painter.
SlapLetter slapLetter(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    SlapLetter slap;
    // Whatever is neither 1 nor 2 becomes "P", even 0, so showsSlapLetter has to be asked first.
    slap.letter = beat.slapEffect == 1 ? QStringLiteral("T") : beat.slapEffect == 2 ? QStringLiteral("S")
                                                                                    : QStringLiteral("P");
    double y = row.tabTop - 10;
    // Without the tablature the baseline stands 14 above the top line, or 14 above the highest
    // head where that is higher.
    if (!page.showTab) {
        y = row.staffTop - 14;
        for (const Note& note : beat.notes)
            y = std::min(y, row.staffTop + noteY(row, box, note) - 14);
    }
    // This holds with the tablature shown as well: the higher position wins, so a letter over the
    // tablature moves up to the bracket's top over the notation.
    if (page.showNotation && beat.tupletEnters != beat.tupletTimes)
        if (const auto top = tupletTop(page, row, box, beat))
            y = std::min(y, *top);
    slap.origin = QPointF(beatX(box, beat) - QFontMetricsF(slapLetterFont()).horizontalAdvance(slap.letter) / 2, y);
    // The box comes from the ink at the origin (0, 0) and is then moved to the letter's place, so
    // the origin must be set before it.
    slap.box = QFontMetricsF(slapLetterFont()).tightBoundingRect(slap.letter).translated(slap.origin);
    return slap;
}

bool showsSlapLetter(const ScorePage& page, const Beat& beat)
{
    // With notation and tablature both shown, a tapped beat with notes gets the cross over the
    // staff and the "T" as well.
    return (beat.slapEffect == 1 && page.showTab) || beat.slapEffect == 2 || beat.slapEffect == 3;
}

// The result is a page position, while the heights gathered inside are relative to the staff top.
std::optional<double> tupletTop(const ScorePage& page, const RowContext& row, const BoxContext& box,
                                const Beat& beat)
{
    if (box.beams == nullptr)
        return std::nullopt;
    for (const auto& group : box.beams->tupletGroups) {
        if (std::find(group.begin(), group.end(), &beat) == group.end())
            continue;
        double m = 0;
        bool any = false;
        // As in topHeadY, the first height replaces the initial 0, so a group lying wholly inside
        // the staff is measured as it is.
        const auto consider = [&](double y) {
            m = any ? std::min(m, y) : y;
            any = true;
        };
        for (const Beat* member : group) {
            // A member without notes counts only as a written rest, and only with the notation
            // shown; one of status 0 adds nothing.
            if (member->notes.empty()) {
                if (member->status != 0 && page.showNotation)
                    consider(restTop(page, row, box, *member));
                continue;
            }
            consider(topHeadY(row, box, *member));
            if (const engraving::Stem* stem = stemOf(box, *member))
                consider(stem->tip);
        }
        // A highest point of -10 gives 36 above the staff top. One of 12, inside the staff, is
        // held to 0 and gives 26.
        return row.staffTop + std::min(0.0, m) - 26;
    }
    return std::nullopt;
}

// A single member without a stem is enough to put the bracket above; an empty group gives false.
bool tupletBracketAbove(const BoxContext& box, const std::vector<const Beat*>& group)
{
    return std::any_of(group.begin(), group.end(), [&](const Beat* member) {
        const engraving::Stem* stem = stemOf(box, *member);
        return stem == nullptr || stem->up;
    });
}

namespace {

// False for a beat outside the tuplet groups, so its labels have no bracket to clear.
bool bracketOverBeat(const BoxContext& box, const Beat& beat)
{
    if (box.beams == nullptr)
        return false;
    for (const auto& group : box.beams->tupletGroups)
        if (std::find(group.begin(), group.end(), &beat) != group.end())
            return tupletBracketAbove(box, group);
    return false;
}

}

double tabTopUnderLabels(const ScorePage& page, const RowContext& row, const Beat& beat)
{
    const double top = bendNotation::tabTopOverBends(row.tabTop, beat);
    // Lyrics set between the staves stand right over the tablature, the room of its labels over them.
    const double lyrics = row.row->lyricsBaseline + 6;
    // The lyrics count only where they stand more than 0.5 above the tablature. With its top at
    // 100, a baseline of 80 gives 86, while one of 94 gives 100 and is passed over.
    return page.showNotation && page.showTab && lyrics < row.tabTop - 0.5 ? std::min(top, lyrics) : top;
}

// Gathers what the labels must clear and leaves the choice of the start to
// engraving::labelStackStart. An empty tuplet value tells it that there is no bracket to clear.
double labelStackStart(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    double highest = topHeadY(row, box, beat);
    // The direction needs no test here: the smaller value is kept, so a tip lying below the heads
    // changes nothing.
    if (const engraving::Stem* stem = stemOf(box, beat); stem != nullptr && beat.durationValue >= 2)
        highest = std::min(highest, stem->tip);
    // Ties matter only where the labels stand on the staff itself; with the tablature shown they
    // stack over that instead.
    if (page.showNotation && !page.showTab)
        highest = std::min(highest, tiesOverHeads(row, box, beat));
    const std::uint16_t flags = vibratoFlags(page, row, beat);
    // Labels stacked over the staff (the tablature hidden) stand over a tuplet's bracket where it stands above the
    // notes, and over the vibrato line of a tuplet's beat, which stands clear of the bracket on either side; over
    // the tablature they have nothing of the tuplet to clear.
    std::optional<double> tuplet;
    if (page.showNotation && !page.showTab && beat.tupletEnters != beat.tupletTimes &&
        (bracketOverBeat(box, beat) || flags != 0))
        tuplet = tupletTop(page, row, box, beat);
    // The units are mixed on purpose: highest is relative to the staff top, while the tablature's
    // top, the staff top and the tuplet's top are page positions.
    return engraving::labelStackStart(page.showTab, tabTopUnderLabels(page, row, beat), row.staffTop,
                                      highest, tuplet, (flags & engraving::noteVibratoFlag) != 0,
                                      (flags & engraving::beatVibratoFlag) != 0);
}

// Both labelStackEnd and paintBeatEffects get their stack here, which keeps the measured and the
// drawn labels alike. The row's trill heights must be set beforehand, as a beat missing from them
// is stacked without one.
engraving::LabelStack beatLabelStack(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    const double start = labelStackStart(page, row, box, beat);
    const auto trill = row.trills.heights.find(&beat);
    return engraving::labelStack(beat, start, row.struckTies, row.tieTrills,
                                 trill != row.trills.heights.end() ? std::optional<double>(trill->second)
                                                                   : std::nullopt);
}

// rowBends plans its figures from this before anything is painted, so a change to the stack or to
// xe in paintBeatEffects must be made here too, or bends would start away from the labels.
LabelStackEnd labelStackEnd(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    return {beatLabelStack(page, row, box, beat).top, lineEnd(box, beat, beatX(box, beat))};
}

LabelStackEnd paintBeatEffects(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                               const Beat& beat, bool up)
{
    const double x = beatX(box, beat);
    // The beat must have notes, since topHeadY would otherwise report the top line as if a head
    // stood there.
    if (page.showNotation && beat.slapEffect == 1 && !beat.notes.empty())
        paintTappingCross(page, painter, row, box, beat, up, x);
    if (showsSlapLetter(page, beat))
        paintSlapLetter(page, painter, row, box, beat);

    const double xe = lineEnd(box, beat, x);
    const engraving::LabelStack stack = beatLabelStack(page, row, box, beat);
    if (!stack.labels.empty()) {
        // One pen and an empty brush serve all the labels, and the restore keeps them from
        // reaching later drawing.
        painter.save();
        painter.setPen(QPen(row.ink, 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        for (const engraving::StackedLabel& label : stack.labels)
            paintLabel(page, painter, row, beat, label, x, xe);
        painter.restore();
    }
    // Returned even when there are no labels: y is then simply where the stack ended, and bends
    // still go on from it.
    return {stack.top, xe};
}

void paintTremoloPicking(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                         const Beat& beat, bool up)
{
    // The beat gets one sign, chosen by the largest value among its notes; a value without a glyph
    // draws nothing.
    int value = 0;
    for (const Note& note : beat.notes)
        value = std::max(value, note.tremoloPicking);
    const int code = engraving::tremoloPickingGlyph(value);
    if (code == 0)
        return;
    const double x = beatX(box, beat);
    // The place over the tablature is the default, replaced below where the notation offers a stem
    // or a head.
    double xs = x;
    double ys = row.tabTop - engraving::tremoloPickingOverTablature;
    if (page.showNotation) {
        const engraving::Stem* stem = stemOf(box, beat);
        if (beat.durationValue >= 2 && stem != nullptr) {
            xs = stemX(page, painter, *row.track, *box.bar, box, beat, up);
            // The strokes are set inwards from the tip: an up stem with its tip at -20 gives -15,
            // and a down stem with its tip at 50 gives 33.
            ys = row.staffTop + stem->tip + (up ? 5 : -17);
        } else if (!beat.notes.empty()) {
            // Without a usable stem the sign stands 13 above the beat's first listed note, which
            // need not be its highest, and stays on the column.
            ys = row.staffTop + noteY(row, box, beat.notes.front()) - 13;
        }
    }
    const engraving::MusicText glyph = engraving::tremoloPickingText(page.musicFontFamily, code, xs, ys);
    painter.save();
    // The strokes fade with their voice; the opacity is set inside the save and restore so that it
    // ends with them.
    painter.setOpacity(voiceOpacity(page, beat));
    engraving::fillMusicText(painter, glyph, row.ink);
    painter.restore();
}

}
