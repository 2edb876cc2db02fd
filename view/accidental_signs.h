#pragma once
// The sign written before a note for its alteration: the music font's sharp, natural and flat, and the double
// signs the font lacks, made at the size of the font's accidentals.
#include "view/music_text.h"

#include <QBrush>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;

namespace tesk::engraving {

// The sign as music-font text with its origin at the left end of the baseline, as a glyph's: the font's sharp,
// natural or flat, two flats side by side for a double flat; nothing for a double sharp, which the font lacks.
// Alterations beyond two count as the nearer double.
std::vector<MusicText> accidentalTexts(const QString& family, int alteration, double size);

// The outline of the sign at the same origin. A double sharp is the x-shaped sign with square ends, as wide and
// as tall as a sharp is wide, centred on the baseline.
QPainterPath accidentalOutline(const QString& family, int alteration, double size);

// Fills the sign with its origin at `origin`: as the font's text where it has the sign, else as the drawn outline.
void fillAccidental(QPainter& painter, const QString& family, int alteration, double size, QPointF origin,
                    const QBrush& ink);

}
