#include "view/paint_annotations.h"

#include "model/font_roles.h"
#include "view/chord_diagram.h"
#include "view/glyph_shapes.h"
#include "view/label_lines.h"
#include "view/score_text.h"
#include "view/stems.h"

#include <QPainter>

#include <algorithm>

namespace tesk::painting {

void paintBeatLabels(ScorePage& page, QPainter& painter, const RowContext& row, const BoxContext& box,
                     const Beat& beat)
{
    const ChordLabel chord = chordLabelOf(page, beat);
    const auto text = row.labels.textTops.find(&beat);
    if (chord == ChordLabel::None && text == row.labels.textTops.end())
        return;
    const double x = beatX(box, beat);
    if (chord == ChordLabel::Diagram) {
        Json named = beat.chord;
        if (!page.diagramsAreBelow && named.is_object())
            named["name"] = "";
        engraving::drawChordDiagram(painter, named, x, row.labels.chordY, row.ink);
    } else if (chord == ChordLabel::Name) {
        scoreText::drawRoleText(painter, QString::fromStdString(beat.chordName), false, row.ink,
                                fonts::Role::ScoreText, x - 3, row.labels.chordY, engraving::chordNameSize);
    }
    if (text != row.labels.textTops.end())
        scoreText::drawRoleText(painter, QString::fromStdString(beat.text), false, row.ink, fonts::Role::BeatText,
                                x - 3, text->second, 10.204724311828613);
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
        accented = accented || note.accentuatedNote || note.heavyAccentuatedNote;
        heavy = heavy || note.heavyAccentuatedNote;
        if (!page.showNotation)
            continue;
        const double y = engraving::noteStaffY(*row.track, note, box.bar->keyAccidentals, row.s, row.transposition);
        lowest = first ? y : std::max(lowest, y);
        highest = first ? y : std::min(highest, y);
        first = false;
    }
    if (!accented)
        return;
    const double y = page.showNotation ? row.staffTop + (up ? lowest + 12 : highest - 12)
                                       : row.tabTop - engraving::accentOverTablature;
    painter.save();
    painter.setOpacity(voiceOpacity(page, beat));
    engraving::drawAccent(painter, page.musicFontFamily, heavy, beatX(box, beat), y, row.ink);
    painter.restore();
}

}
