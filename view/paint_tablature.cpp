/*
 * Paints the tablature side of a beat or bar: fret labels, small grace frets, stems and beams
 * below the strings, fingerings, tapped frets and strum arrows. Vertical positions are offsets
 * from the tablature's top or bottom string, and string 1 is the top line. Marks below the strings
 * share that space through fixed offsets, so moving one means checking the others. The rhythm,
 * label and fingering painters return early when a row is painted only to measure ink above a
 * notation staff. Opacity combines the beat's voice with, for fret numbers, the note's dynamics.
 */
#include "view/paint_tablature.h"

#include "view/glyph_shapes.h"
#include "view/glyph_snapping.h"
#include "view/music_glyphs.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tesk::painting {

namespace {

double tabBottomOf(const RowContext& row) { return row.tabTop + (row.n - 1) * row.t; }

// A tie note draws nothing unless it carries an effect of its own or of its beat.
bool plainTie(const Beat& beat, const Note& note)
{
    // The beat's tremolo bar is not tested here, so fretLabelText checks it separately.
    return note.bend.empty() && !note.vibrato && note.trillFret < 0 && note.tremoloPicking == 0 && !note.palmMute &&
           note.slides.empty() && !beat.vibrato && !beat.fadeIn;
}

// The cap keeps the index at 3 or below, so the flag glyph chosen from 'L' goes no further than
// 'O'.
int flagIndex(int durationValue) { return std::min(beamLevel(durationValue), 4) - 1; }

}

// Builds the text from the inside out; an empty result means that nothing is drawn. A type 2 note
// counts as a tie only while held is true, otherwise it shows its plain fret like a struck note.
QString fretLabelText(const Beat& beat, const Note& note, bool held)
{
    const bool tie = note.type == 2 && held;
    QString text;
    if (tie) {
        // Held on from its own grace, the note shows its fret after the grace's.
        if (!plainTie(beat, note) || !beat.tremoloBar.empty() || note.grace)
            text = "(" + QString::number(note.fret) + ")";
    } else if (note.type == 3) {
        text = "x";
    } else {
        text = QString::number(note.fret);
    }
    if (text.isEmpty())
        return text;
    // Harmonic brackets go on before ghost parentheses, so fret 7 with both reads (<7>). A shown
    // tie already has its parentheses, and the ghost step skips it to avoid a second pair.
    if (note.harmonicType == 1)
        text = "<" + text + ">";
    if (note.ghostNote && !tie)
        text = "(" + text + ")";
    return text;
}

namespace {

// Whether the row is painted only to find the ink over its top staff, which the tablature under the notation
// never reaches.
bool underNotationOnly(const ScorePage& page, const RowContext& row)
{
    return !row.bandMarks && page.showNotation;
}

}

// Draws the rhythm under the strings in three passes: stems with flags and dots per beat, then
// beams, then tuplet numbers. Stems and beams all meet at the same stemEnd, so beams here are
// level.
void paintTabRhythm(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box)
{
    if (underNotationOnly(page, row))
        return;
    const double bottom = tabBottomOf(row);
    const double stemEnd = bottom + 26;
    painter.save();
    painter.setPen(QPen(row.ink, 0.75, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    for (const Beat& beat : box.bar->beats) {
        // Values below 2 are whole notes or longer and have no stem; a beat without notes has
        // nothing to hang one on.
        if (beat.status == 0 || beat.durationValue < 2 || beat.notes.empty())
            continue;
        painter.setOpacity(voiceOpacity(page, beat));
        const double x = beatX(box, beat);
        double top = bottom + 6;
        if (page.extendRhythmic) {
            // Extended stems start 5 below the topmost string played. With notes on strings 2 and
            // 4 and a spacing of 10, the stem starts at tabTop + 15.
            int highest = row.n;
            for (const Note& note : beat.notes)
                highest = std::min(highest, note.string);
            top = row.tabTop + (highest - 1) * row.t + 5;
        }
        painter.drawLine(QPointF(x, top), QPointF(x, stemEnd));
        // A beamed beat gets no flag, because the beam pass below shows its value.
        if (beat.durationValue >= 8 && box.beams->beamed.count(&beat) == 0)
            engraving::drawGlyph(painter, page.musicFontFamily, 'L' + flagIndex(beat.durationValue), x, stemEnd,
                                 engraving::flagSize, row.ink);
        if (beat.isDotted) {
            painter.save();
            painter.setPen(Qt::NoPen);
            painter.setBrush(row.ink);
            painter.drawEllipse(QRectF(x + 4 - 1.2, bottom + 16 - 1.2, 2.4, 2.4));
            painter.restore();
        }
    }
    for (const auto& group : box.beams->beamGroups) {
        if (group.size() < 2)
            continue;
        painter.setOpacity(voiceOpacity(page, *group.front()));
        for (const BeamSegment& segment : beamSegments(group)) {
            const double a = beatX(box, *group[segment.from]);
            const double b = beatX(box, *group[segment.to]);
            if (!segment.partial) {
                drawBeamBar(painter, row.ink, false, segment.level, a, stemEnd, b, stemEnd);
                continue;
            }
            const double dx = b - a;
            // A partial beam reaches 8 units towards the neighbouring beat, but at most 40% of the
            // gap: a gap of 40 gives 8, a gap of 10 gives 4. The sign of dx sets the side, hence
            // the min and max when drawing. Equal positions give 0 and avoid a division by zero.
            const double reach = dx == 0 ? 0 : std::min(8 / std::abs(dx), 0.4) * dx;
            drawBeamBar(painter, row.ink, false, segment.level, std::min(a, a + reach), stemEnd,
                        std::max(a, a + reach), stemEnd);
        }
    }
    // The beam loop leaves the last group's voice opacity set, so it is reset before the numbers
    // are drawn.
    painter.setOpacity(1.0);
    for (const auto& group : box.beams->tupletGroups) {
        if (group.empty())
            continue;
        const double mid = (beatX(box, *group.front()) + beatX(box, *group.back())) / 2;
        scoreText::drawPlainText(painter, QString::number(group.front()->tupletEnters), 10, true, true,
                                 fonts::Role::None, mid - 3, bottom + 39, row.ink);
    }
    painter.restore();
}

void paintFretLabel(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, const Note& note,
                    double x)
{
    if (underNotationOnly(page, row))
        return;
    const QString text = fretLabelText(beat, note, writtenAsTie(row, note));
    if (text.isEmpty())
        return;
    const engraving::MusicText glyphs = engraving::tabFretGlyphs(page.musicFontFamily, text);
    const QRectF label = glyphs.bounds();
    const double y = stringLine(row, note.string);
    const QPointF origin = engraving::snapGlyphOrigin(painter.deviceTransform(), page.printLayout, label, QPointF(x, y));
    const double v = voiceOpacity(page, beat);
    painter.save();
    painter.translate(origin);
    // The paper-coloured patch goes down before the opacity is lowered, so a faded number does not
    // let the string line show through it.
    engraving::drawFretBackground(painter, label, page.paperColor);
    painter.setOpacity(v * dynamicOpacity(page, note.velocity));
    engraving::fillMusicText(painter, glyphs, row.ink);
    if (note.trillFret >= 0) {
        painter.setOpacity(v);
        engraving::MusicText trill =
            engraving::tabFretGlyphs(page.musicFontFamily, "(" + QString::number(note.trillFret) + ")");
        // The trill fret is shrunk first and measured afterwards, because the shift that puts it 3
        // units right of the label and centres it vertically needs the reduced bounds. It takes
        // the voice opacity without the note's dynamics.
        trill.place *= QTransform::fromScale(0.7, 0.7);
        const QRectF small = trill.bounds();
        trill.place *= QTransform::fromTranslate(label.right() + 3 - small.left(), label.center().y() - small.center().y());
        engraving::fillMusicText(painter, trill, row.ink);
    }
    painter.restore();
}

// The note must have a grace, since it is dereferenced unchecked. The small fret sits 12 left of
// the beat on the same string, scaled to 0.6 around its own origin.
void paintTabGrace(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, const Note& note,
                   double x)
{
    const GraceEffect& grace = *note.grace;
    const double gx = x - 12;
    const double y = stringLine(row, note.string);
    const QString text = grace.isDead ? QStringLiteral("x") : QString::number(grace.fret);
    painter.save();
    painter.translate(gx, y);
    painter.scale(0.6, 0.6);
    engraving::drawFretBackground(painter, page.musicFontFamily, text, page.paperColor);
    painter.setOpacity(voiceOpacity(page, beat) * dynamicOpacity(page, grace.velocity));
    engraving::fillMusicText(painter, engraving::tabFretGlyphs(page.musicFontFamily, text), row.ink);
    painter.restore();
    // With notation shown, the staff carries the grace's stem and flag, so the tablature adds them
    // only when it stands alone.
    if (page.showNotation)
        return;
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    painter.setPen(QPen(row.ink, 0.65, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(QPointF(gx + 3, y - 4), QPointF(gx + 3, y - 16));
    engraving::drawGlyph(painter, page.musicFontFamily, 'H', gx + 3, y - 16, engraving::graceFlagSize, row.ink);
    painter.restore();
}

// Stacks left-hand fingers, then right-hand ones, then tapped frets downwards below the strings,
// each 12 units apart and in string order within its group.
void paintFingering(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, double x)
{
    if (underNotationOnly(page, row))
        return;
    const double bottom = tabBottomOf(row);
    double y = bottom + 13;
    int fingered = 0;
    painter.save();
    QFont font(fonts::defaultFamily);
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QPen(row.ink, 0.65, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // Both calls advance the same y and count, which places the right hand directly under the
    // left.
    const auto stack = [&](bool left) {
        static const QString leftFingers = QStringLiteral("T1234");
        static const QString rightFingers = QStringLiteral("PIMAC");
        for (int string = 1; string <= row.n; ++string)
            for (const Note& note : beat.notes) {
                const int finger = left ? note.leftHandFinger : note.rightHandFinger;
                // Only 0 to 4 index the five-letter strings, so anything outside is skipped before
                // at() is reached.
                if (note.string != string || finger < 0 || finger > 4)
                    continue;
                const QRectF cell(x - 5, y - 5, 10, 10);
                if (left)
                    painter.drawEllipse(cell);
                painter.drawText(cell, Qt::AlignCenter, (left ? leftFingers : rightFingers).at(finger));
                y += 12;
                ++fingered;
            }
    };
    stack(true);
    stack(false);
    painter.restore();

    // Tapped frets start below the fingerings already drawn: two of them without rhythm give
    // bottom + 37. With rhythm the base drops to 47, past the tuplet numbers at 39.
    double tapY = (page.showRhythm ? bottom + 47 : bottom + 13) + 12.0 * fingered;
    std::vector<const Note*> tapped;
    for (const Note& note : beat.notes)
        if (note.harmonicType == 3 && !heldTie(row, note))
            tapped.push_back(&note);
    if (tapped.empty())
        return;
    // The list holds pointers into beat.notes, so sorting it leaves the beat untouched; notes on
    // the same string keep their order.
    std::stable_sort(tapped.begin(), tapped.end(), [](const Note* a, const Note* b) { return a->string < b->string; });
    painter.save();
    QFont tapFont(fonts::defaultFamily);
    tapFont.setPixelSize(10);
    painter.setFont(tapFont);
    painter.setPen(row.ink);
    painter.setOpacity(voiceOpacity(page, beat));
    const QFontMetricsF metrics(tapFont);
    for (const Note* note : tapped) {
        const QString text = QString::number(note->harmonicFret);
        painter.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2, tapY + metrics.ascent() / 2), text);
        tapY += 12;
    }
    painter.restore();
}

void paintStrum(ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, double x)
{
    // These bounds are string numbers, so lowest is the upper line on the page. The starting
    // values are reversed so that the first note replaces them.
    int lowest = row.n;
    int highest = 1;
    for (const Note& note : beat.notes) {
        lowest = std::min(lowest, note.string);
        highest = std::max(highest, note.string);
    }
    const bool arrow = beat.strokeDirection != 0 && !beat.notes.empty() && page.showTab;
    const double xa = x - 7.5;
    if (arrow) {
        double top = row.tabTop + (lowest - 1) * row.t - 5;
        double bottom = row.tabTop + (highest - 1) * row.t + 5;
        // A single string would leave an arrow only 10 long, so both ends move out by 5 to make it
        // 20.
        if (lowest == highest) {
            top -= 5;
            bottom += 5;
        }
        const bool up = beat.strokeDirection == 2;
        const double tip = up ? top : bottom;
        const double tail = up ? bottom : top;
        // The shaft stops at the base of the arrowhead, 3 units short of the tip on the side of
        // the tail, so its flat end does not blunt the point.
        const double back = up ? 3.0 : -3.0;
        painter.save();
        painter.setPen(QPen(row.ink, 0.8, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawLine(QPointF(xa, tail), QPointF(xa, tip + back));
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.ink);
        painter.drawPolygon(QPolygonF({QPointF(xa, tip), QPointF(xa - 3, tip + back), QPointF(xa + 3, tip + back)}));
        painter.restore();
    }
    if (!beat.hasRasgueado)
        return;
    // The R goes under the notation staff when there is no tablature, left of the arrow's column
    // and below the last played string when an arrow is drawn, and otherwise under the bottom
    // string.
    double rx = x - 3;
    double ry = row.staffTop + 4 * row.s + 17;
    if (page.showTab && arrow) {
        rx = xa - 4;
        ry = row.tabTop + (highest - 1) * row.t + 17;
    } else if (page.showTab) {
        rx = x - 9;
        ry = tabBottomOf(row) + 17;
    }
    scoreText::drawPlainText(painter, "R", 11, true, false, fonts::Role::None, rx, ry, row.ink);
}

}
