/*
 * Draws a bar's beats on the notation staff and calls the tablature, label and effect painters for
 * the same beats. paintBeat places the heads of one beat, then hangs accidentals, dots, ties,
 * slides, grace notes and the stem on them; paintBeamsAndTuplets draws what joins several beats.
 * Stem directions, stem tips and beam groups are read from box.beams, which must be set before
 * either runs. Beats must be painted in time order, because box.accidentals carries the
 * alterations in force through the bar and row.ties carries the last head of each voice and
 * string. Head and stem heights count from the staff top, and row.staffTop is added on drawing.
 */
#include "view/paint_notation.h"

#include "view/accidental_columns.h"
#include "view/accidental_signs.h"
#include "view/glyph_shapes.h"
#include "view/paint_annotations.h"
#include "view/paint_beat_effects.h"
#include "view/paint_bends.h"
#include "view/glyph_snapping.h"
#include "view/grace_place.h"
#include "view/music_glyphs.h"
#include "view/music_outline.h"
#include "view/paint_tablature.h"
#include "view/staff_position.h"
#include "view/track_transposition.h"
#include "view/score_text.h"
#include "view/stems.h"
#include "view/tie_sides.h"
#include "view/voice_placement.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace tesk::painting {

namespace {

// The gap between a head's centre and the end of a tie, taken upwards or downwards by the side of
// the tie.
constexpr double tieOffset = 4;
constexpr double graceHeadScale = 0.55; // a grace note's head against a note's

// A beat without an entry in the stem table counts as up. Whatever depends on a direction, such as
// the side of displaced heads or of a staccato dot, then still gets an answer.
bool stemIsUp(const BoxContext& box, const Beat& beat)
{
    const auto found = box.beams->stems.find(&beat);
    return found == box.beams->stems.end() || found->second.up;
}

// Strings count from 1 at the top line: string 3 lies 2 * row.t below tabTop.
double tabLine(const RowContext& row, int string) { return row.tabTop + (string - 1) * row.t; }

// The rest's rectangle before any shift, from the staff top.
QRectF unshiftedRest(const ScorePage& page, const RowContext& row, const Beat& beat, double x)
{
    return engraving::restBox(page.musicFontFamily, beat.durationValue, row.s).translated(x, 0);
}

// A rest of a bar of two voices moves away from the other voice, clear of its heads.
double restShift(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    // Measured at x 0 because the shift needs just the top and bottom. It has to start from the
    // unshifted rectangle, as restRect itself adds this shift.
    const QRectF alone = unshiftedRest(page, row, beat, 0);
    return engraving::restShift(*row.track, *box.bar, beat, alone.top(), alone.bottom(), row.s, row.transposition);
}

QRectF restRect(const ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat, double x)
{
    return unshiftedRest(page, row, beat, x).translated(0, row.staffTop + restShift(page, row, box, beat));
}

void paintRest(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat,
               double x)
{
    const double r = restShift(page, row, box, beat);
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.ink);
    // The dot's centre lies 3 right of the rest and 1.5 spaces below the staff top, in the second
    // space, moved along with the rest. It is drawn before the translation below, since its
    // coordinates are those of the row and not of the glyph.
    if (beat.isDotted) {
        const double w = beat.durationValue <= 2 ? x + 5 : restRect(page, row, box, beat, x).right();
        painter.drawEllipse(QRectF(w + 3 - 1.4, row.staffTop + 1.5 * row.s + r - 1.4, 2.8, 2.8));
    }
    // Whole and half rests are plain bars, filled as rectangles; shorter ones are glyphs of the
    // music font, drawn from an origin at the staff top.
    if (beat.durationValue <= 2) {
        painter.drawRect(restRect(page, row, box, beat, x));
    } else {
        painter.translate(x, row.staffTop + r);
        engraving::fillMusicText(painter, engraving::restText(page.musicFontFamily, beat.durationValue, row.s),
                                 row.ink);
    }
    painter.restore();
}

// The height y is that of the head from the staff top, where the staff's own lines lie at 0 to 4
// spaces. With a space of 8, a head at -16 gets lines at -8 and -16, one at -12 gets just the line
// at -8, and one at 36 gets none. The 0.1 absorbs rounding, so a head exactly on a ledger line
// does not lose it.
void drawLedgerLines(ScorePage& page, QPainter& painter, const RowContext& row, double y, double left, double right)
{
    if (y > -row.s + 0.1 && y < 5 * row.s - 0.1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, page.printing);
    // A pen of width 0 is cosmetic in Qt: one device pixel at any zoom. For print the width is
    // divided by the page scale instead.
    QPen pen(page.staffColor, page.printing ? 1 / page.pageScale : 0.0, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    for (double line = -row.s; line >= y - 0.1; line -= row.s)
        painter.drawLine(QPointF(left, row.staffTop + line), QPointF(right, row.staffTop + line));
    for (double line = 5 * row.s; line <= y + 0.1; line += row.s)
        painter.drawLine(QPointF(left, row.staffTop + line), QPointF(right, row.staffTop + line));
    painter.restore();
}

// The first note on a string in a voice after this beat: later in the bar, or in the next bar's first beat.
struct NextNote {
    const Note* note = nullptr;
    const Beat* beat = nullptr;
    double x = 0;
    const Measure* bar = nullptr;
};

// In each bar a single beat of the voice is tried: here the first one after this beat, in the next
// bar the first one there. Beats of status 0 are passed over. A result whose note is null means
// nothing was found, and callers must test for it before using the other fields.
NextNote nextNoteOnString(const BoxContext& box, const Beat& beat, const Note& note)
{
    for (const Beat& later : box.bar->beats) {
        if (later.voice != beat.voice || later.start <= beat.start || later.status == 0)
            continue;
        for (const Note& candidate : later.notes)
            if (candidate.string == note.string)
                return {&candidate, &later, beatX(box, later), box.bar};
        break;
    }
    if (box.next == nullptr)
        return {};
    for (const Beat& first : box.next->beats) {
        if (first.voice != beat.voice || first.status == 0)
            continue;
        for (const Note& candidate : first.notes)
            if (candidate.string == note.string) {
                // When the next bar has no box to take a position from, the target lies 4 beyond
                // this bar's end, so a slide or legato curve runs just past the bar line.
                double x = box.x1 + 4;
                if (box.nextBox != nullptr) {
                    const auto at = box.nextBox->positions.find(first.start);
                    // A beat without a column of its own falls back to the start of the next box's
                    // content.
                    x = box.nextX0 + (at != box.nextBox->positions.end() ? at->second : box.nextBox->contentStart);
                }
                return {&candidate, &first, x, box.next};
            }
        break;
    }
    return {};
}

void paintHead(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, const PlacedHead& head)
{
    const engraving::GlyphBox& glyph = page.noteheadGlyph(head.code, head.diamond, beat.durationValue);
    QPointF origin(head.x, row.staffTop + head.y);
    // The snapping reads the device transform, so it has to come before the translation to the
    // head. Percussion heads keep their exact position.
    if (!row.track->isPercussionTrack)
        origin = engraving::snapGlyphOrigin(painter.deviceTransform(), page.printLayout, glyph.box, origin);
    painter.save();
    painter.translate(origin);
    painter.setOpacity(voiceOpacity(page, beat) * dynamicOpacity(page, head.note->velocity));
    engraving::fillGlyph(painter, glyph, row.ink);
    painter.restore();
}

// The parentheses of a ghost note around its head, the tablature's own, grown to the height of a staff space and a
// half; each placed one unit off the head.
struct GhostParentheses {
    engraving::MusicText open;
    engraving::MusicText close;
};

// The glyphs are returned already scaled and placed, so ghostRoom can measure them and
// paintGhostParentheses can fill them without further sums.
GhostParentheses ghostParentheses(ScorePage& page, const RowContext& row, const Beat& beat, const PlacedHead& head)
{
    const QRectF headBox =
        page.noteheadGlyph(head.code, head.diamond, beat.durationValue).box.translated(head.x, row.staffTop + head.y);
    const auto shaped = [&](char16_t code, bool before) {
        engraving::MusicText glyph = engraving::musicCharacter(page.musicFontFamily, code, engraving::tabLabelSize);
        const QRectF bounds = glyph.bounds();
        // A glyph without height cannot be scaled; an empty text is returned, which ghostRoom
        // answers with a room of 1.
        if (bounds.height() <= 0)
            return engraving::MusicText();
        // With a space of 8 the target height is 12, so a glyph 20 high is scaled by 0.6.
        const double scale = 1.5 * row.s / bounds.height();
        const double x = before ? headBox.left() - 1 - bounds.width() * scale : headBox.right() + 1;
        // The scale is set after the translation but acts on the glyph first. That is why the
        // translation subtracts the glyph's left and centre multiplied by the scale.
        glyph.place.translate(x - bounds.left() * scale, headBox.center().y() - bounds.center().y() * scale);
        glyph.place.scale(scale, scale);
        return glyph;
    };
    return {shaped(u',', true), shaped(u'-', false)};
}

// The room a ghost note's parenthesis takes beside its head.
double ghostRoom(ScorePage& page, const RowContext& row, const Beat& beat, const PlacedHead& head)
{
    // The width of the opening sign plus its gap of 1. The accidentals use it to the left of the
    // head and the augmentation dot to its right.
    if (!head.note->ghostNote)
        return 0;
    const GhostParentheses parentheses = ghostParentheses(page, row, beat, head);
    return parentheses.open.text.isEmpty() ? 1.0 : parentheses.open.bounds().width() + 1;
}

void paintGhostParentheses(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat,
                           const PlacedHead& head)
{
    if (!head.note->ghostNote)
        return;
    const GhostParentheses parentheses = ghostParentheses(page, row, beat, head);
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat) * dynamicOpacity(page, head.note->velocity));
    engraving::fillMusicText(painter, parentheses.open, row.ink);
    engraving::fillMusicText(painter, parentheses.close, row.ink);
    painter.restore();
}

// Where the accidentals of the notes starting at a tick stand, in both voices: a head gets one when it is not
// written as a tie and its alteration is not the one in force for its step (the bar's memory, else the key), and
// the memory takes each one written, beat by beat in painting order; the signs are stacked in columns left of the
// leftmost head.
void placeTickAccidentals(ScorePage& page, const RowContext& row, BoxContext& box, int tick,
                          std::vector<QRectF>* boxes = nullptr)
{
    // Marks the tick as done, and callers test it before calling. A second run for the same tick
    // would find the alterations already in the bar's memory, write no signs and leave box.signs
    // empty. As one tick is remembered at a time, beats that start together must stand next to
    // each other in box.beams->beats.
    box.signsTick = tick;
    box.signs.clear();
    std::vector<PlacedHead> heads;
    // A provisional value, replaced by the column of the first beat found at this tick;
    // box.beams->beats must not be empty.
    double leftmost = beatX(box, *box.beams->beats.front());
    bool found = false;
    for (const Beat* beat : box.beams->beats) {
        if (beat->start != tick || beat->notes.empty())
            continue;
        const std::vector<PlacedHead> placed = placeHeads(page, *row.track, *box.bar, *beat,
                                                          headsX(page, *row.track, *box.bar, box, *beat),
                                                          stemIsUp(box, *beat));
        if (!found)
            leftmost = beatX(box, *beat);
        found = true;
        for (const PlacedHead& head : placed) {
            // The edge takes in heads displaced to the left of the column and the parenthesis of a
            // ghost note, so a sign clears both.
            leftmost = std::min(leftmost, head.x +
                                              page.noteheadGlyph(head.code, head.diamond, beat->durationValue).box.left() -
                                              ghostRoom(page, row, *beat, head));
            heads.push_back(head);
        }
    }
    std::vector<const PlacedHead*> written;
    const int key = engraving::writtenKey(*row.track, box.bar->keyAccidentals);
    for (const PlacedHead& head : heads) {
        const auto memory = box.accidentals.find(head.step);
        // The memory is kept by step, so each octave has its own entry, while keyAlteration folds
        // octaves together. Where the key gives 0, a first head with alteration 1 is written and
        // remembered, a second with 1 gets no sign, and a later one with 0 gets one again.
        const int inForce = memory != box.accidentals.end() ? memory->second : keyAlteration(key, head.step);
        // A head written as a tie is passed over before the memory is touched, so it changes
        // nothing for the notes after it.
        if (writtenAsTie(row, *head.note) || head.alteration == inForce)
            continue;
        box.accidentals[head.step] = head.alteration;
        // The pointers stay valid because heads is complete by now and no longer grows.
        written.push_back(&head);
    }
    // Sorted from top to bottom for the stacking, but only after the memory loop, which depends on
    // painting order.
    std::stable_sort(written.begin(), written.end(), [](const PlacedHead* a, const PlacedHead* b) { return a->y < b->y; });
    std::vector<engraving::ChordSign> signs;
    for (const PlacedHead* head : written)
        signs.push_back({head->y, engraving::accidentalOutline(page.musicFontFamily, head->alteration,
                                                              engraving::noteAccidentalSize)
                                      .boundingRect()});
    // The signs start 1.5 left of the leftmost edge. The result runs parallel to signs and
    // written, so one index serves all three.
    const std::vector<double> xs = engraving::stackChordSigns(signs, leftmost - 1.5);
    for (std::size_t k = 0; k < written.size(); ++k) {
        // Keyed by the note's address, which is how paintBeat finds the sign of a head. The height
        // now includes the staff top.
        box.signs[written[k]->note] = QPointF(xs[k], row.staffTop + written[k]->y);
        if (boxes != nullptr)
            boxes->push_back(signs[k].box.translated(box.signs[written[k]->note]));
    }
}

void paintAccidental(ScorePage& page, QPainter& painter, const RowContext& row, const PlacedHead& head, QPointF origin)
{
    const QRectF bounds =
        engraving::accidentalOutline(page.musicFontFamily, head.alteration, engraving::noteAccidentalSize).boundingRect();
    // Snapped for drawing alone: the boxes collected by placeTickAccidentals keep the unsnapped
    // place.
    origin = engraving::snapGlyphOrigin(painter.deviceTransform(), page.printLayout, bounds, origin);
    engraving::fillAccidental(painter, page.musicFontFamily, head.alteration, engraving::noteAccidentalSize, origin,
                              row.ink);
}

void paintDot(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, const PlacedHead& head)
{
    const engraving::GlyphBox& glyph = page.noteheadGlyph(head.code, head.diamond, beat.durationValue);
    const double spaces = head.y / row.s;
    // A head on a line would hide its dot in that line, so the dot goes up half a space. With a
    // space of 8, a head at 16 has its dot at 12, while one at 20 already lies in a space and
    // keeps its height.
    const double y = std::abs(spaces - std::round(spaces)) < 0.01 ? head.y - row.s / 2 : head.y;
    const double right = head.x + glyph.box.left() + glyph.box.width() + ghostRoom(page, row, beat, head);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.ink);
    painter.drawEllipse(QRectF(right + 3 - 1.4, row.staffTop + y - 1.4, 2.8, 2.8));
    painter.restore();
}

// Draws up to two pieces for a head: the tie that arrives at it and, at the end of a row, the stub
// that leaves it. In between, the head is stored for the next note of the same voice and string,
// so the arriving tie must be drawn before the entry is replaced.
void paintTies(QPainter& painter, RowContext& row, const BoxContext& box, const Beat& beat, const PlacedHead& head,
               bool below)
{
    const Note& note = *head.note;
    const double o = below ? tieOffset : -tieOffset;
    const auto key = std::make_pair(beat.voice, note.string);
    if (heldTie(row, note)) {
        const auto entry = row.ties.find(key);
        if (entry != row.ties.end()) {
            // The tie keeps the side it leaves its first note on.
            const bool side = entry->second.below;
            const double from = side ? tieOffset : -tieOffset;
            drawTie(painter, row.ink, side, entry->second.head.x() + 4, row.staffTop + entry->second.head.y() + from,
                    head.x - 4, row.staffTop + head.y + from);
        } else {
            // With no earlier head of this voice and string stored in the row, the tie comes in as
            // a stub from the bar's left edge, on this head's own side.
            drawTieStub(painter, row.ink, below, box.x0 + 2, row.staffTop + head.y + o, head.x - 4,
                        row.staffTop + head.y + o);
        }
    }
    // Stored for every head, tied or not, since whether a tie follows is known from the later
    // note. The side stored is this head's own, so in a chain each tie takes the side of the head
    // it leaves.
    row.ties[key] = {QPointF(head.x, head.y), below};
    // A stub is drawn just where the tie cannot be completed in this row: in its last box, with a
    // next bar that starts exactly when this beat ends.
    if (!box.lastInRow || box.next == nullptr || box.next->start != beat.start + beat.ticks)
        return;
    for (const Beat& first : box.next->beats) {
        if (first.voice != beat.voice || first.status == 0)
            continue;
        // The first beat of the voice that has a status decides alone, and it must hold a tied
        // note on the same string.
        const bool tiedOn = first.status == 1 && std::any_of(first.notes.begin(), first.notes.end(), [&](const Note& n) {
                                return n.string == note.string && heldTie(row, n);
                            });
        if (tiedOn) {
            const double x = beatX(box, beat);
            // The stub ends 29 right of the beat or 5 before the bar's end, whichever comes first,
            // but at least 15 right of the beat. For a beat at 100, a bar end at 160 gives 129,
            // one at 125 gives 120, and one at 110 gives 115, past the bar's end.
            const double end = std::max(std::min(box.x1 - 5, x + 29), x + 15);
            drawTieStub(painter, row.ink, below, head.x + 4, row.staffTop + head.y + o, end, row.staffTop + head.y + o);
        }
        break;
    }
}

// Handles two kinds of slide: short strokes into or out of a single note, and lines or curves to
// the next note on the string. Each is drawn on the staves that are shown, at head.x and head.y on
// the notation staff and at the beat's column x on the tablature.
void paintSlides(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat,
                 const PlacedHead& head, bool up, double x)
{
    const Note& note = *head.note;
    const engraving::GlyphBox& glyph = page.noteheadGlyph(head.code, head.diamond, beat.durationValue);
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    painter.setPen(QPen(row.ink, 0.85, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (const int code : note.slides) {
        if (code != -2 && code != -1 && code != 3 && code != 4)
            continue;
        // Negative codes run into the note from the left and positive ones leave it to the right.
        // As y grows downwards, -2 falls into the note from above, -1 rises into it from below, 3
        // falls away and 4 rises away. The rise is one space on the notation staff and 5 on the
        // tablature.
        const double delta = code == 4 || code == -1 ? -1.0 : 1.0;
        const auto line = [&](double cx, double y, double rise) {
            if (code < 0)
                painter.drawLine(QPointF(cx - 15, y - delta * rise), QPointF(cx - 6, y));
            else
                painter.drawLine(QPointF(cx + 6, y), QPointF(cx + 15, y + delta * rise));
        };
        if (page.showNotation)
            line(head.x, row.staffTop + head.y, row.s);
        if (page.showTab)
            line(x, tabLine(row, note.string), 5);
    }
    painter.restore();

    const bool slideOn = std::any_of(note.slides.begin(), note.slides.end(), [](int c) { return c == 1 || c == 2; });
    // Code 2 is in both tests, so it draws the line and the curve. Code 1 gives the line alone and
    // a hammer the curve alone.
    const bool legato = note.hammer || std::any_of(note.slides.begin(), note.slides.end(), [](int c) { return c == 2; });
    if (!slideOn && !legato)
        return;
    const NextNote next = nextNoteOnString(box, beat, note);
    if (next.note == nullptr)
        return;
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    // The next note may lie in the next bar, so its height is taken with that bar's key.
    const double nextY =
        engraving::noteStaffY(*row.track, *next.note, next.bar->keyAccidentals, row.s, row.transposition);
    if (slideOn) {
        if (page.showNotation) {
            const engraving::StaffPosition position =
                engraving::noteStaffPosition(*row.track, *next.note, next.bar->keyAccidentals, row.transposition);
            // The next head's own glyph is needed because the line stops 0.7 before its left edge,
            // as it starts 0.7 after the right edge of this one.
            const engraving::GlyphBox& nextGlyph = page.noteheadGlyph(
                engraving::noteheadCode(position, next.beat->durationValue), next.note->harmonicType != 0,
                next.beat->durationValue);
            drawSlideLine(painter, row.ink, true, head.x, row.staffTop + head.y, next.x, row.staffTop + nextY,
                          glyph.box.left() + glyph.box.width() + 0.7, 0.7 - nextGlyph.box.left(), 0);
        }
        if (page.showTab) {
            // Both ends lie on the same string line, so the slant has to come from the frets: from
            // 5 to 7 it is -0.42, from 7 to 5 it is 0.42, and for equal frets 0.
            const double slope = next.note->fret < note.fret ? 0.42 : next.note->fret > note.fret ? -0.42 : 0;
            const double y = tabLine(row, note.string);
            drawSlideLine(painter, row.ink, false, x, y, next.x, y,
                          tabFretHalfWidth(page.musicFontFamily, note, writtenAsTie(row, note)),
                          tabFretHalfWidth(page.musicFontFamily, *next.note, writtenAsTie(row, *next.note)), slope);
        }
    }
    if (legato) {
        if (page.showNotation) {
            // The curve goes to the side away from the stem: below the heads for an up stem, above
            // them for a down stem. On the tablature it runs above the string whatever the stem
            // does.
            const double away = up ? 5 : -5;
            drawTie(painter, row.ink, up, x + 3, row.staffTop + head.y + away, next.x - 3,
                    row.staffTop + nextY + away);
        }
        if (page.showTab) {
            const double y = tabLine(row, note.string) - 5;
            drawTie(painter, row.ink, false, x + 3, y, next.x - 3, y);
        }
    }
    painter.restore();
}

// Draws one dot for the whole beat however many notes are staccato. Without the notation staff the
// carrier's position is not used, and the dot stands 7 above the tablature's top line.
void paintStaccato(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat,
                   const std::vector<PlacedHead>& heads, bool up, double x)
{
    const PlacedHead* carrier = nullptr;
    for (const PlacedHead& head : heads) {
        if (!head.note->staccato)
            continue;
        // Heads run top to bottom: the lowest for an up stem, the highest for a down stem.
        if (carrier == nullptr || up)
            carrier = &head;
    }
    if (carrier == nullptr)
        return;
    QPointF centre(x, row.tabTop - 7);
    if (page.showNotation)
        centre = QPointF(carrier->x, row.staffTop + carrier->y + (up ? 6 : -6));
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.ink);
    painter.drawEllipse(centre, 1.3, 1.3);
    painter.restore();
}

// A note's grace note written as a note: the note at the grace's fret, dead when the grace is.
Note graceNoteOf(const Note& note)
{
    // Copying the whole note keeps its string and other properties, so the height comes out of the
    // same functions as for a written note. The note must have a grace, which is read here without
    // a test.
    Note graceNote = note;
    graceNote.fret = note.grace->fret;
    graceNote.type = note.grace->isDead ? 3 : 1;
    return graceNote;
}

// A note tied into from its own grace note (tiedFromGrace) is picked at the grace and held on: a tie joins the
// two heads. The grace's stem points up, so the tie curves below, away from it, whatever side the note's other ties
// take. It leaves the middle of the grace's small head and ends where a tie into the held head ends; before a head
// of the chord below that stands further left, in its way (a second beside a down stem), and short of a down stem,
// which hangs from the chord's left edge.
void paintGraceTie(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat,
                   const std::vector<PlacedHead>& heads, const PlacedHead& head, double graceX, bool up)
{
    const double graceY = engraving::noteStaffY(*row.track, graceNoteOf(*head.note), box.bar->keyAccidentals, row.s,
                                                row.transposition);
    double endX = head.x - tieOffset;
    for (const PlacedHead& other : heads)
        if (other.y >= head.y)
            endX = std::min(endX, other.x - tieOffset);
    // Durations below 2 are drawn without a stem, so there is none to stay clear of.
    if (!up && beat.durationValue >= 2)
        endX = std::min(endX, stemX(page, painter, *row.track, *box.bar, box, beat, up) - 1.5);
    // Shaped as a tie to the system's edge, whose curve deepens with its length: as small as the grace.
    drawTieStub(painter, row.ink, true, graceX, row.staffTop + graceY + graceHeadScale * tieOffset, endX,
                row.staffTop + head.y + tieOffset);
}

// A grace note on the notation staff: its small head at gx on its own height, its stem with the flag, its slash
// unless it falls on the beat, and its accidental where the key does not give its alteration.
struct GraceNotation {
    int code = 'B';
    QPointF head;             // the head's origin
    QLineF stem;
    engraving::MusicText flag;
    std::optional<QLineF> slash;
    int alteration = 0;
    std::optional<QPointF> accidental; // the accidental's origin
};

// Works out every part without drawing, so paintGraceNotation and graceNotationBoxes share the
// same geometry. A change here moves the ink and the reported boxes together.
GraceNotation graceNotation(ScorePage& page, const RowContext& row, const BoxContext& box, const Note& note, double gx)
{
    const Note graceNote = graceNoteOf(note);
    const int key = box.bar->keyAccidentals;
    const engraving::StaffPosition position =
        engraving::noteStaffPosition(*row.track, graceNote, key, row.transposition);
    const double y = engraving::noteStaffY(*row.track, graceNote, key, row.s, row.transposition);
    GraceNotation grace;
    // A head prescribed by the staff position wins; otherwise a dead grace note takes 'C' and a
    // sounding one 'B'.
    grace.code = position.notehead != 0 ? position.notehead : note.grace->isDead ? 'C' : 'B';
    const engraving::GlyphBox& glyph = page.noteheadGlyph(grace.code, false, 4);
    const double top = row.staffTop + y;
    grace.head = QPointF(gx, top);
    // The head is painted scaled around its origin, so the stem's offset from the origin is scaled
    // too. A glyph from 0 to 9 wide puts the stem at (9 - 0.45) * 0.55, about 4.7 right of gx.
    const double sx = gx + (glyph.box.left() + glyph.box.width() - 0.45) * graceHeadScale;
    grace.stem = QLineF(sx, top, sx, top - 14);
    grace.flag = engraving::musicCharacter(page.musicFontFamily, 'H', engraving::graceFlagSize);
    grace.flag.place = QTransform::fromTranslate(sx, top - 14);
    if (!note.grace->isOnBeat)
        grace.slash = QLineF(sx - 4, top - 2, sx + 5, top - 8);
    grace.alteration = position.alteration;
    // Compared with the key alone: signs written earlier in the bar are neither consulted nor
    // changed by a grace note. Percussion tracks get no accidental.
    if (!row.track->isPercussionTrack &&
        position.alteration != keyAlteration(engraving::writtenKey(*row.track, key), position.step))
        grace.accidental = QPointF(gx - 8, top);
    return grace;
}

void paintGraceNotation(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                        const Beat& beat, const Note& note, double gx)
{
    const GraceNotation grace = graceNotation(page, row, box, note, gx);
    drawLedgerLines(page, painter, row, grace.head.y() - row.staffTop, gx - 5, gx + 5);
    const engraving::GlyphBox& glyph = page.noteheadGlyph(grace.code, false, 4);
    const double v = voiceOpacity(page, beat);
    painter.save();
    // The scaling is confined to this save and restore, because the stem, flag and accidental
    // below are already given at their final size.
    painter.translate(grace.head);
    painter.scale(graceHeadScale, graceHeadScale);
    // The head is dimmed by the grace note's own velocity, not the main note's; the rest of the
    // sign follows the voice alone.
    painter.setOpacity(v * dynamicOpacity(page, note.grace->velocity));
    engraving::fillGlyph(painter, glyph, row.ink);
    painter.restore();

    painter.save();
    painter.setOpacity(v);
    painter.setPen(QPen(row.ink, 0.65, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(grace.stem);
    engraving::fillMusicText(painter, grace.flag, row.ink);
    if (grace.slash)
        painter.drawLine(*grace.slash);
    if (grace.accidental)
        engraving::fillAccidental(painter, page.musicFontFamily, grace.alteration, engraving::graceAccidentalSize,
                                  *grace.accidental, row.ink);
    painter.restore();
}

// Where the grace notes of a beat stand on the notation staff: the fixed distance before its column, and further
// left by the heads of its chord written left of the column.
double graceNotationX(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat, bool up)
{
    // One x serves all grace notes of the beat, so the graces of a chord stand in a single column
    // clear of its leftmost head.
    return beatX(box, beat) - engraving::graceDistance -
           engraving::headsLeftOfColumn(*row.track, *box.bar, beat, up, row.s, row.transposition,
                                        [&](int code, bool diamond, int value) {
                                            return page.noteheadGlyph(code, diamond, value).box;
                                        });
}

void paintStem(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    const auto found = box.beams->stems.find(&beat);
    if (found == box.beams->stems.end())
        return;
    const engraving::Stem& stem = found->second;
    int code = 'B';
    bool diamond = false;
    if (!beat.notes.empty()) {
        // The first note's head stands for the whole chord when choosing where the stem attaches.
        const Note& first = beat.notes.front();
        code = engraving::noteheadCode(
            engraving::noteStaffPosition(*row.track, first, box.bar->keyAccidentals, row.transposition),
            beat.durationValue);
        diamond = first.harmonicType != 0;
    }
    const engraving::GlyphBox& glyph = page.noteheadGlyph(code, diamond, beat.durationValue);
    const double x = stemX(page, painter, *row.track, *box.bar, box, beat, stem.up);
    // The stem starts at the attachment height of the head glyph for its direction and not at the
    // head's centre, and ends at the tip found in the stem table.
    const double from = row.staffTop + stem.base + (stem.up ? glyph.stemUpAttachment : glyph.stemDownAttachment);
    const double to = row.staffTop + stem.tip;
    double width = 0.85;
    const QTransform device = painter.deviceTransform();
    // At small scales on screen, the stem is brought to a whole number of device pixels, so it
    // neither blurs nor vanishes. At scale 0.5 the 0.85 rounds to 0, is raised to 1 and becomes 2
    // units, which is one pixel. From 1.5 up in both directions, on a rotated painter and in print
    // layout, 0.85 stands.
    if (!page.printLayout && std::abs(device.m12()) < 1e-6 && std::abs(device.m21()) < 1e-6 && device.m11() > 0 &&
        device.m22() > 0 && (device.m11() < 1.5 || device.m22() < 1.5))
        width = std::max(std::round(0.85 * device.m11()), 1.0) / device.m11();
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    painter.setPen(QPen(row.ink, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x, from), QPointF(x, to));
    // A beat under a beam gets no flag, since paintBeamsAndTuplets draws its beams.
    if (beat.durationValue >= 8 && box.beams->beamed.count(&beat) == 0) {
        // The flags of each direction are four codes in a row, 'H' to 'K' for up stems and 'L' to
        // 'O' for down stems. Without the limit of 4, a fifth level on an up stem would reach 'L',
        // a down flag.
        const int index = std::min(beamLevel(beat.durationValue), 4) - 1;
        engraving::drawGlyph(painter, page.musicFontFamily, (stem.up ? 'H' : 'L') + index, x, to,
                             engraving::flagSize, row.ink);
    }
    painter.restore();
}

// Tells whether the beats fill whole tuplets. Three eighths count 960 each: the sum is 2880, the
// common divisor 960, and 3 * 960 divides the sum. A quarter and an eighth, 1920 + 960, pass as
// well, but two eighths, 1920, do not. The group must not be empty.
bool regularTuplet(const std::vector<const Beat*>& group)
{
    long long sum = 0;
    long long divisor = 0;
    for (const Beat* beat : group) {
        // Twice the length for a plain beat and three times for a dotted one, which keeps a dot's
        // half in whole numbers. A duration value of 0 is raised to 1 to avoid a division by zero.
        const long long units = (3840 / std::max(beat->durationValue, 1)) * (beat->isDotted ? 3 : 2);
        sum += units;
        divisor = std::gcd(divisor, units);
    }
    const long long whole = static_cast<long long>(group.front()->tupletEnters) * divisor;
    // A count of 0 makes the unit 0, and testing it first keeps the remainder from dividing by
    // zero.
    return whole > 0 && sum % whole == 0;
}

// A beam counts just when it begins and ends on the same beats as the tuplet; a longer or shorter
// one does not show where the tuplet lies.
bool beamedTuplet(const BoxContext& box, const std::vector<const Beat*>& group)
{
    return std::any_of(box.beams->beamGroups.begin(), box.beams->beamGroups.end(), [&](const auto& beams) {
        return !beams.empty() && beams.front() == group.front() && beams.back() == group.back();
    });
}

// The text is turned into a path so that a thin outline can be stroked around the filled digits.
// It starts at x - halfWidth + 2, which is 3 left of x for one digit and 6 left for two, and its
// baseline is 3 below y, centring it roughly on the bracket.
void drawTupletNumber(QPainter& painter, const QColor& ink, int enters, double x, double halfWidth, double y)
{
    QFont font(fonts::defaultFamily);
    font.setPixelSize(10);
    font.setWeight(QFont::Black);
    font.setItalic(true);
    QPainterPath path;
    path.addText(QPointF(x - halfWidth + 2, y + 3), font, QString::number(enters));
    painter.save();
    painter.setPen(QPen(ink, 0.16, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(ink);
    painter.drawPath(path);
    painter.restore();
}

// Places the bracket or number 8 beyond the outermost stem tip, rest or note of the group, on the
// side tupletBracketAbove chooses. The group must hold at least one beat.
void paintTuplet(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                 const std::vector<const Beat*>& group)
{
    const bool up = tupletBracketAbove(box, group);
    bool any = false;
    double extreme = 0;
    // Keeps the smallest y for a bracket above and the largest for one below. The flag lets the
    // first value in whatever it is, so the initial 0 is not mistaken for a real height.
    const auto consider = [&](double y) {
        if (!any || (up ? y < extreme : y > extreme))
            extreme = y;
        any = true;
    };
    for (const Beat* beat : group) {
        const auto stem = box.beams->stems.find(beat);
        if (stem != box.beams->stems.end())
            consider(stem->second.tip);
        if (beat->notes.empty() && beat->status != 0) {
            const QRectF rest = restRect(page, row, box, *beat, beatX(box, *beat));
            // The rest's rectangle includes the staff top, which is taken off to compare it with
            // the stem tips and notes.
            consider((up ? rest.top() : rest.bottom()) - row.staffTop);
        }
        for (const Note& note : beat->notes)
            consider(engraving::noteStaffY(*row.track, note, box.bar->keyAccidentals, row.s, row.transposition));
    }
    const double y = row.staffTop + extreme + (up ? -8 : 8);
    const double first = stemX(page, painter, *row.track, *box.bar, box, *group.front(), stemIsUp(box, *group.front()));
    const double last = stemX(page, painter, *row.track, *box.bar, box, *group.back(), stemIsUp(box, *group.back()));
    const int enters = group.front()->tupletEnters;
    const bool forced = std::any_of(group.begin(), group.end(), [](const Beat* b) { return b->forceBracket; });
    const bool regular = regularTuplet(group);
    // Three beats marked 3 count as a triplet even when their lengths do not fill it evenly.
    const bool triplet = enters == 3 && (regular || group.size() == 3);
    // Half the gap left in the bracket for the number, wider from 10 up for the second digit.
    const double half = enters >= 10 ? 8 : 5;
    const double mid = (first + last) / 2;
    painter.save();
    painter.setOpacity(voiceOpacity(page, *group.front()));
    // A regular group under a beam of its own needs no bracket, as the beam already shows its
    // extent. Triplets and groups with a forced bracket get one all the same.
    if (forced || (regular && !beamedTuplet(box, group)) || triplet) {
        // The hooks point back towards the notes: downwards from a bracket above, upwards from one
        // below.
        const double hook = up ? 3 : -3;
        painter.setPen(QPen(row.ink, 0.9, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawLine(QPointF(first, y + hook), QPointF(first, y));
        painter.drawLine(QPointF(first, y), QPointF(mid - half, y));
        painter.drawLine(QPointF(mid + half, y), QPointF(last, y));
        painter.drawLine(QPointF(last, y), QPointF(last, y + hook));
    }
    if (forced || regular || triplet) {
        drawTupletNumber(painter, row.ink, enters, mid, half, y);
    } else {
        // An irregular group has no single span to label, so the number is repeated at each beat's
        // stem.
        for (const Beat* beat : group)
            drawTupletNumber(painter, row.ink, enters, stemX(page, painter, *row.track, *box.bar, box, *beat,
                                                             stemIsUp(box, *beat)),
                             half, y);
    }
    painter.restore();
}

}

int keyAlteration(int key, int step)
{
    // The remainder of a negative number is negative in C++, so 7 is added before the second
    // remainder: step -1 gives 6, and step 9 gives 2.
    const int letter = ((step % 7) + 7) % 7;
    return engraving::keyAccidental(letter, key);
}

std::vector<PlacedHead> placeHeads(ScorePage& page, const Track& track, const Measure& bar, const Beat& beat,
                                   double x, bool up)
{
    std::vector<PlacedHead> heads;
    for (const Note& note : beat.notes) {
        // Unwritten notes get no head, so the result can be shorter than beat.notes, or empty.
        // Match heads to notes by head.note and not by index.
        if (engraving::isUnwrittenNote(beat, note))
            continue;
        const engraving::StaffPosition position =
            engraving::noteStaffPosition(track, note, bar.keyAccidentals, engraving::shownTransposition(page, track));
        PlacedHead head;
        head.note = &note;
        // One step is half a space, and a higher step is a smaller y. A step and clef shift adding
        // up to 38 lie on the top line at 0; a sum of 30 lies 4 spaces down, on the bottom line.
        head.y = (19.0 - (position.step + track.clefTranspose) / 2.0) * page.staffSpace;
        head.step = position.step;
        head.alteration = position.alteration;
        head.code = engraving::noteheadCode(position, beat.durationValue);
        head.diamond = note.harmonicType != 0;
        head.x = x;
        heads.push_back(head);
    }
    // Top to bottom, an order that the displacement below and paintStaccato depend on. Heads of
    // equal height keep the order of the notes.
    std::stable_sort(heads.begin(), heads.end(), [](const PlacedHead& a, const PlacedHead& b) { return a.y < b.y; });
    bool other = false;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        // Heads half a space apart or less would overlap, so they alternate: in a cluster of
        // three, the first stays, the second moves aside and the third stays. A wider gap starts
        // afresh at the column.
        other = i > 0 && std::abs(heads[i].y - heads[i - 1].y) <= 0.6 * page.staffSpace + 1e-9 ? !other : false;
        if (!other)
            continue;
        const double width = page.noteheadGlyph(heads[i].code, heads[i].diamond, beat.durationValue).box.width();
        // A displaced head moves by its own width to the far side of the stem: right of an up
        // stem, left of a down stem.
        heads[i].x += up ? width : -width;
    }
    return heads;
}

std::vector<QRectF> graceNotationBoxes(ScorePage& page, const RowContext& row, const BoxContext& box, const Beat& beat)
{
    std::vector<QRectF> boxes;
    if (!page.showNotation || !engraving::hasGraceNote(beat) || box.beams == nullptr)
        return boxes;
    const double gx = graceNotationX(page, row, box, beat, stemIsUp(box, beat));
    for (const Note& note : beat.notes) {
        if (!note.grace)
            continue;
        const GraceNotation grace = graceNotation(page, row, box, note, gx);
        const QRectF head = page.noteheadGlyph(grace.code, false, 4).box;
        // Scaled about the glyph's origin and then moved, in the same way as the painter draws the
        // small head.
        boxes.push_back(QRectF(head.topLeft() * graceHeadScale, head.size() * graceHeadScale).translated(grace.head));
        // A vertical line has a box without width, so about half the pen's 0.65 is added on each
        // side. The stem is stored from bottom to top, hence the normalizing.
        boxes.push_back(QRectF(grace.stem.p1(), grace.stem.p2()).normalized().adjusted(-0.33, 0, 0.33, 0));
        boxes.push_back(grace.flag.bounds());
        if (grace.slash)
            boxes.push_back(QRectF(grace.slash->p1(), grace.slash->p2()).normalized());
        if (grace.accidental)
            boxes.push_back(engraving::accidentalOutline(page.musicFontFamily, grace.alteration,
                                                         engraving::graceAccidentalSize)
                                .boundingRect()
                                .translated(*grace.accidental));
    }
    return boxes;
}

// The box is taken by value because placing accidentals changes its memory and signs. Working on a
// copy leaves the caller's bar as it was, so painting it later still writes every sign.
std::map<int, std::vector<QRectF>> accidentalBoxes(ScorePage& page, const RowContext& row, BoxContext box)
{
    std::map<int, std::vector<QRectF>> boxes;
    if (!page.showNotation || row.track->isPercussionTrack || box.beams == nullptr)
        return boxes;
    for (const Beat* beat : box.beams->beats)
        if (beat->status != 0 && !beat->notes.empty() && box.signsTick != beat->start)
            placeTickAccidentals(page, row, box, beat->start, &boxes[beat->start]);
    return boxes;
}

// Paints one beat, and updates row.ties and the bar's accidental memory for the beats after it.
// Beats of status 0 leave no trace. Rests get their labels and, with the notation staff shown,
// their sign, but do not touch the ties or the memory.
void paintBeat(ScorePage& page, QPainter& painter, RowContext& row, BoxContext& box, const Beat& beat)
{
    if (beat.status == 0)
        return;
    const double x = beatX(box, beat);
    const bool up = stemIsUp(box, beat);
    paintBeatLabels(page, painter, row, box, beat);
    if (beat.notes.empty()) {
        if (page.showNotation)
            paintRest(page, painter, row, box, beat, x);
        return;
    }
    std::vector<PlacedHead> heads;
    if (page.showNotation) {
        heads = placeHeads(page, *row.track, *box.bar, beat, headsX(page, *row.track, *box.bar, box, beat), up);
        for (const PlacedHead& head : heads) {
            const QRectF glyph = page.noteheadGlyph(head.code, head.diamond, beat.durationValue).box;
            drawLedgerLines(page, painter, row, head.y, head.x + glyph.left() - 2, head.x + glyph.right() + 2);
        }
    } else {
        // Without a notation staff the heads serve as a list of written notes, so the loop below
        // can run for the tablature too. Their height of 0 is a placeholder that the notation
        // branches do not reach.
        for (const Note& note : beat.notes)
            if (!engraving::isUnwrittenNote(beat, note))
                heads.push_back({&note, 0, x, 0, 0, 'B', false});
    }
    const double graceX = page.showNotation && engraving::hasGraceNote(beat)
                              ? graceNotationX(page, row, box, beat, up)
                              : x - engraving::graceDistance;
    const auto paintGrace = [&](const Note& note) {
        if (!note.grace)
            return;
        if (page.showNotation)
            paintGraceNotation(page, painter, row, box, beat, note, graceX);
        if (page.showTab)
            paintTabGrace(page, painter, row, beat, note, x);
    };
    std::vector<double> heights;
    for (const PlacedHead& head : heads)
        heights.push_back(head.y);
    // One answer for each head at the same index, so heads must not be reordered after this.
    const std::vector<bool> tieBelow =
        engraving::tiesBelow(heights, up, engraving::hasSecondVoice(*box.bar), row.s);
    // Runs before the heads are drawn and covers both voices, so their signs share the same
    // columns. The second voice's beat at this tick finds the work done and just looks up its
    // signs.
    if (page.showNotation && !row.track->isPercussionTrack && box.signsTick != beat.start)
        placeTickAccidentals(page, row, box, beat.start);
    for (std::size_t i = 0; i < heads.size(); ++i) {
        const PlacedHead& head = heads[i];
        if (page.showNotation) {
            paintHead(page, painter, row, beat, head);
            paintGhostParentheses(page, painter, row, beat, head);
            // The tick is compared as well, so signs left from another tick are not drawn.
            if (const auto sign = box.signs.find(head.note); sign != box.signs.end() && box.signsTick == beat.start)
                paintAccidental(page, painter, row, head, sign->second);
            if (beat.isDotted)
                paintDot(page, painter, row, beat, head);
            paintTies(painter, row, box, beat, head, tieBelow[i]);
            if (tiedFromGrace(row, *head.note))
                paintGraceTie(page, painter, row, box, beat, heads, head, graceX, up);
        }
        paintSlides(page, painter, row, box, beat, head, up, x);
        paintGrace(*head.note);
        if (page.showTab)
            paintFretLabel(page, painter, row, beat, *head.note, x);
    }
    // Unwritten notes have no head in the loop above, yet their grace notes still have to appear.
    for (const Note& note : beat.notes)
        if (engraving::isUnwrittenNote(beat, note))
            paintGrace(note);
    paintStaccato(page, painter, row, beat, heads, up, x);
    paintAccents(page, painter, row, box, beat, up);
    if (page.showTab)
        paintFingering(page, painter, row, beat, x);
    // Has to run before paintBends, which takes the end of the label stack it returns.
    const LabelStackEnd stackEnd = paintBeatEffects(page, painter, row, box, beat, up);
    paintBends(page, painter, row, box, beat, stackEnd.y, stackEnd.xe);
    paintStrum(page, painter, row, beat, x);
    paintTremoloPicking(page, painter, row, box, beat, up);
    // Whole notes and longer have no stem.
    if (page.showNotation && beat.durationValue >= 2)
        paintStem(page, painter, row, box, beat);
}

// Runs on the whole bar, since a beam or tuplet needs the stems of all its beats. It draws nothing
// when the notation staff is hidden.
void paintBeamsAndTuplets(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box)
{
    if (!page.showNotation)
        return;
    for (const auto& group : box.beams->beamGroups) {
        if (group.size() < 2)
            continue;
        painter.save();
        painter.setOpacity(voiceOpacity(page, *group.front()));
        // The first beat's direction is used for the whole group, both for the stems' x and for
        // the side the beams are stacked on.
        const bool up = stemIsUp(box, *group.front());
        // One tip for each beat in group order, so the indices in a BeamSegment can be used
        // directly.
        std::vector<QPointF> tips;
        for (const Beat* beat : group) {
            const auto stem = box.beams->stems.find(beat);
            const double tip = stem != box.beams->stems.end() ? stem->second.tip : 0;
            tips.emplace_back(stemX(page, painter, *row.track, *box.bar, box, *beat, up), row.staffTop + tip);
        }
        for (const BeamSegment& segment : beamSegments(group)) {
            const QPointF a = tips[segment.from];
            const QPointF b = tips[segment.to];
            if (!segment.partial) {
                drawBeamBar(painter, row.ink, up, segment.level, a.x(), a.y(), b.x(), b.y());
                continue;
            }
            // A partial beam follows the line towards its neighbour for 7 units across, or 40
            // percent of the way when that is shorter. Over 30 units it is 7 long, over 10 units
            // 4. With both tips at the same x the fraction is 0, which avoids dividing by zero.
            const double dx = b.x() - a.x();
            const double fraction = dx == 0 ? 0 : std::min(7 / std::abs(dx), 0.4);
            const QPointF end = a + (b - a) * fraction;
            // A neighbour to the left puts the end before the start, so the points are swapped and
            // the bar still runs from left to right.
            if (end.x() >= a.x())
                drawBeamBar(painter, row.ink, up, segment.level, a.x(), a.y(), end.x(), end.y());
            else
                drawBeamBar(painter, row.ink, up, segment.level, end.x(), end.y(), a.x(), a.y());
        }
        painter.restore();
    }
    // Empty groups are skipped because paintTuplet reads the first and last beat without a test.
    for (const auto& group : box.beams->tupletGroups)
        if (!group.empty())
            paintTuplet(page, painter, row, box, group);
}

}
