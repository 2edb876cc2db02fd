#pragma once
// Music-font text placed on the page, and how it is filled: as text where the device keeps text (PDF documents and
// printers), so a document carries each glyph of the font once instead of its outline at every use; as its outline
// everywhere else, so screens and images draw exactly the shapes they always drew.
#include <QBrush>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <vector>

class QPainter;

namespace tesk::engraving {

// Text of the music family at a pixel size, moved by `place` from where musicOutline draws it (origin at the left
// end of the baseline).
struct MusicText {
    QString family;
    QString text;
    double size = 0;
    QTransform place;

    // The placed outline: musicOutline(family, text, size) mapped by `place`.
    QPainterPath outline() const;
    // The outline's bounding rectangle, without mapping the outline (`place` only moves and scales).
    QRectF bounds() const;
};

// One character of the music family at a size, at the origin.
MusicText musicCharacter(const QString& family, char16_t code, double size);

// Whether the painter's device keeps text as text, so glyphs are worth drawing as text rather than outlines.
bool keepsText(const QPainter& painter);

// Fills the text in ink with the painter's opacity and transform.
void fillMusicText(QPainter& painter, const MusicText& text, const QBrush& ink);

// Fills every text of a run, as one outline where outlines are drawn.
void fillMusicTexts(QPainter& painter, const std::vector<MusicText>& texts, const QBrush& ink);

// The outlines of a run joined into one path filled with the winding rule, so overlapping copies join seamlessly.
QPainterPath musicTextsOutline(const std::vector<MusicText>& texts);
// The rectangle around a run's outlines.
QRectF musicTextsBounds(const std::vector<MusicText>& texts);

}
