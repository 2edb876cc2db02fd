/*
 * Works out how high a bar's number must stand to clear whatever is drawn near the bar's left
 * edge. The number's width gives a horizontal span, and the clef, key signature, notes and stems
 * that come near that span are searched for their highest point. Y grows downward, so the highest
 * ink is the smallest y and the search keeps taking minimums. The key signature's path and origin
 * are built separately, and the search measures that same drawing.
 */
#include "view/bar_number_place.h"

#include "view/bar_signs.h"
#include "view/glyph_shapes.h"
#include "view/grace_place.h"
#include "view/measure_width.h"
#include "view/score_text.h"
#include "view/staff_position.h"
#include "view/stems.h"

#include <QFontMetricsF>

#include <algorithm>

namespace tesk::engraving {

KeySignatureDrawing keySignatureDrawing(const BarNumberSurroundings& bar)
{
    KeySignatureDrawing drawing;
    if (!bar.notation || bar.track->isPercussionTrack)
        return drawing;
    const bool first = bar.previous == nullptr;
    const bool changes = !first && bar.previous->keyAccidentals != bar.bar->keyAccidentals;
    const bool opens = first || bar.opensLine;
    if (!changes && !opens)
        return drawing;
    // At a line start without a key change the old key goes in as 0; the first bar takes this way
    // too, so its null `previous` is not read.
    const int previousKey = changes ? writtenKey(*bar.track, bar.previous->keyAccidentals) : 0;
    drawing.drawn = true;
    drawing.path = keySignaturePath(bar.musicFont, previousKey, writtenKey(*bar.track, bar.bar->keyAccidentals),
                                    bar.track->clefTranspose != 0);
    // Opening a line wins over an opening repeat: a bar that does both shifts by `clefRoom` alone.
    const double dx = opens ? clefRoom : bar.bar->isRepeatOpen ? repeatOpenRoom : 0.0;
    drawing.origin = QPointF(3 + dx, 0);
    return drawing;
}

QFont barNumberFont() { return fonts::roleFont(fonts::Role::ScoreText, false, false, 8.22047233581543); }

double inkUnderNumber(const BarNumberSurroundings& bar, double left, double right)
{
    double highest = 0;
    // Overlap with a margin of 1 on both sides, ends excluded: for a number from 3 to 12, ink
    // ending at 2 is ignored, ink ending at 2.5 counts.
    const auto within = [&](double a, double b) { return b > left - 1 && a < right + 1; };
    const double s = bar.staffSpace;
    if (bar.opensLine && bar.notation) {
        const QRectF clef = lineClefBox(bar.musicFont, bar.track->clefTranspose != 0, s);
        if (within(clef.left(), clef.right()))
            highest = std::min(highest, clef.top());
    }
    const KeySignatureDrawing key = keySignatureDrawing(bar);
    if (key.drawn) {
        const QRectF bounds = key.path.boundingRect().translated(key.origin);
        if (!bounds.isEmpty() && within(bounds.left(), bounds.right()))
            highest = std::min(highest, bounds.top());
    }
    if (!bar.notation || bar.track->isPercussionTrack)
        return highest;
    for (const Beat& beat : bar.bar->beats) {
        if (beat.status != 1)
            continue;
        // A beat without a column of its own is measured from the start of the bar's content.
        const auto column = bar.box->positions.find(beat.start);
        const double x = column != bar.box->positions.end() ? column->second : bar.box->contentStart;
        // Grace notes and accidentals reach 18 before the beat, graces further before a head left of the column.
        double reach = 18;
        if (hasGraceNote(beat)) {
            const bool up = bar.stems != nullptr && bar.stems->count(&beat) != 0
                                ? bar.stems->at(&beat).up
                                : stemGeometry(*bar.track, *bar.bar, beat, 0, s, bar.transposition).up;
            reach += headsLeftOfColumn(*bar.track, *bar.bar, beat, up, s, bar.transposition,
                                       [&](int code, bool diamond, int value) {
                                           return noteheadOutline(bar.musicFont, code, diamond, value).box;
                                       });
        }
        // With a reach of 18 and a number ending at 12, a beat at 30 still counts (12 < 13), one
        // at 31 doesn't.
        const bool nearStart = within(x - reach, x + 7);
        for (const Note& note : beat.notes) {
            const double y = noteStaffY(*bar.track, note, bar.bar->keyAccidentals, s, bar.transposition);
            // A tie into the bar arcs from the bar start to the note, up to two spaces over the head; the head's
            // accidental, a flat, reaches two spaces up too.
            if ((isHeldTie(note, bar.struckTies) && within(0, x)) || nearStart)
                highest = std::min(highest, y - 2 * s);
        }
        if (bar.stems != nullptr && within(x, x + 7)) {
            const auto stem = bar.stems->find(&beat);
            if (stem != bar.stems->end() && stem->second.up)
                highest = std::min(highest, stem->second.tip);
        }
    }
    return highest;
}

// Ink at -12 puts the baseline at -14; with nothing above 0 the baseline stays at -3.
double barNumberTop(const BarNumberSurroundings& bar)
{
    const QFontMetricsF metrics(barNumberFont());
    const double left = 3;
    const double right = left + metrics.horizontalAdvance(QString::number(bar.box->bar + 1));
    // Digits have no descent: the baseline is the text's bottom.
    return std::min(-3.0, inkUnderNumber(bar, left, right) - 2) - metrics.capHeight();
}

}
