/*
 * Paints the chord label, the text and the accent that belong to a single beat. The labels get
 * their heights from the row's label data, looked up by the beat's address, while the accent's
 * height is worked out here from the beat's notes. Labels over the staff are painted only when the
 * row draws its band marks; chord labels elsewhere are painted either way.
 */
#include "view/paint_annotations.h"

#include "model/font_roles.h"
#include "view/chord_diagram.h"
#include "view/glyph_shapes.h"
#include "view/chord_label.h"
#include "view/score_text.h"
#include "view/stems.h"

#include <QPainter>

#include <algorithm>

namespace tesk::painting {

bool chordLabelOverStaff(const ScorePage& page, const Beat& beat)
{
    return page.diagramsInScore && chordLabelOf(page, beat) != ChordLabel::None;
}

void drawChordLabel(const ScorePage& page, QPainter& painter, const RowContext& row, const Beat& beat, double x,
                    double y)
{
    const ChordLabel chord = chordLabelOf(page, beat);
    if (chord == ChordLabel::Diagram) {
        // Works on a copy, so blanking the name changes what is drawn and not the beat's own
        // chord.
        Json named = beat.chord;
        if (!page.diagramsAreBelow && named.is_object())
            named["name"] = "";
        engraving::drawChordDiagram(painter, named, x, y, row.ink);
    } else if (chord == ChordLabel::Name) {
        scoreText::drawRoleText(painter, QString::fromStdString(beat.chordName), false, row.ink,
                                fonts::Role::ScoreText, x - 3, y, engraving::chordNameSize);
    }
}

void drawBeatText(QPainter& painter, const RowContext& row, const Beat& beat, QPointF topLeft)
{
    scoreText::drawRoleText(painter, QString::fromStdString(beat.text), false, row.ink, fonts::Role::BeatText,
                            topLeft.x(), topLeft.y(), 10.204724311828613);
}

void paintBeatLabels(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                     const Beat& beat)
{
    const double x = beatX(box, beat);
    if (chordLabelOf(page, beat) != ChordLabel::None && !chordLabelOverStaff(page, beat)) {
        drawChordLabel(page, painter, row, beat, x, row.labels.chordY);
    } else if (chordLabelOf(page, beat) != ChordLabel::None && row.bandMarks) {
        // The map is keyed by address, so it must be asked with the same Beat object it was filled
        // from. A beat with no height of its own falls back to the row's common chord line.
        const auto placed = row.labels.chordYs.find(&beat);
        drawChordLabel(page, painter, row, beat, x,
                       placed != row.labels.chordYs.end() ? placed->second : row.labels.chordY);
    }
    if (!row.bandMarks)
        return;
    // Unlike the chord label, the text has no fallback: a beat without a stored place shows none.
    const auto text = row.labels.textPlaces.find(&beat);
    if (text != row.labels.textPlaces.end())
        drawBeatText(painter, row, beat, text->second);
}

void paintAccents(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box, const Beat& beat,
                  bool up)
{
    bool accented = false;
    bool heavy = false;
    double lowest = 0;
    double highest = 0;
    bool first = true;
    for (const Note& note : beat.notes) {
        // A heavy accent counts as an accent by itself, and one such note makes the mark heavy for
        // the whole beat.
        accented = accented || note.accentuatedNote || note.heavyAccentuatedNote;
        heavy = heavy || note.heavyAccentuatedNote;
        if (!page.showNotation)
            continue;
        const double y = engraving::noteStaffY(*row.track, note, box.bar->keyAccidentals, row.s, row.transposition);
        // y grows downwards, so the lowest head has the largest value. The first note sets both
        // ends, as starting from 0 would wrongly count the top of the staff as a head.
        lowest = first ? y : std::max(lowest, y);
        highest = first ? y : std::min(highest, y);
        first = false;
    }
    if (!accented)
        return;
    // With heads at 10 and 30 below the staff top, an up stem puts the accent at 42 and a down
    // stem at -2. Without notation the stem direction plays no part.
    const double y = page.showNotation ? row.staffTop + (up ? lowest + 12 : highest - 12)
                                       : row.tabTop - engraving::accentOverTablature;
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    engraving::drawAccent(painter, page.musicFontFamily, heavy, beatX(box, beat), y, row.ink);
    painter.restore();
}

}
