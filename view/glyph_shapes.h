#pragma once
// Shapes built from music-font outlines: centred glyphs, diamond and cached note heads, rests, tablature
// labels, accents, and the fills the page paints them with.
#include "view/music_text.h"
#include "view/staff_position.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <map>
#include <utility>

class QPainter;

namespace tesk::engraving {

// A path with its bounding rectangle, and the music text it was made from (empty for a drawn shape).
struct GlyphBox {
    QPainterPath path;
    QRectF box;
    MusicText source = {};
    // Where an up or down stem leaves the outline, as a height from the centre; the notehead cache fills them.
    double stemUpAttachment = 0.0;
    double stemDownAttachment = 0.0;
};

// The height from the centre at which a stem on the right (up) or left (down) side leaves the head's outline:
// the lowest (up) or highest (down) of 129 samples along the stem's line that lie inside the outline.
double stemAttachment(const GlyphBox& glyph, bool up);

// One character (code 0-255) moved so that the centre of its bounding rectangle is at the origin.
GlyphBox centredGlyph(const QString& family, int code, double size);

// A diamond head; hollow (odd-even fill with an inner diamond) for whole and half notes.
GlyphBox diamondHead(const QString& family, int code, int durationValue);

// A note head's outline as the notehead cache holds it, without its stem attachments.
GlyphBox noteheadOutline(const QString& family, int code, bool diamond, int durationValue);

// The head code of a note: a drum note's own head, 'C' for a dead note, else by duration.
int noteheadCode(const StaffPosition& position, int durationValue);

// Note heads of one music family, built on first use; emptied when the family changes.
// Note heads by code, kind and duration, built once with their stem attachments, since painting a page asks for
// them at every stem.
class NoteheadCache {
public:
    const GlyphBox& glyph(const QString& family, int code, bool diamond, int durationValue);
    std::size_t size() const { return heads.size(); }

private:
    QString builtFor;
    std::map<int, GlyphBox> heads;
};

// Fills a glyph in ink: its music text where it has one, else its path.
void fillGlyph(QPainter& painter, const GlyphBox& glyph, const QBrush& ink);

// The rest of a quarter or shorter (duration value 4 and more), centred on x = 0 at the height of its
// value below the staff top: the middle line down to the sixteenth, half a space lower per further flag.
MusicText restText(const QString& family, int durationValue, double staffSpace);
// Its outline.
QPainterPath restGlyph(const QString& family, int durationValue, double staffSpace);
// The box of any rest centred on x = 0, relative to the staff top: the whole rest's bar hangs from the second
// line, the half rest's sits on the middle line, shorter rests are their glyph's box.
QRectF restBox(const QString& family, int durationValue, double staffSpace);

// The characters of a tablature label as music-font codes: digits, 'x', parentheses and the angle
// brackets of natural harmonics; anything else is dropped.
QString tabFretText(const QString& label);
// A tablature label in music text, centred on the origin; empty text when no character is drawn.
MusicText tabFretGlyphs(const QString& family, const QString& label);
// Its outline.
QPainterPath tabFretPath(const QString& family, const QString& label);

// The paper rectangle hidden behind a label centred on the painter's origin; nothing for an empty label.
void drawFretBackground(QPainter& painter, const QString& family, const QString& label, const QColor& paper);
// The same behind the glyphs of a label already laid out, whose box is `box`; nothing for an empty box.
void drawFretBackground(QPainter& painter, const QRectF& box, const QColor& paper);

// Fills one glyph with its origin at (x, y).
void drawGlyph(QPainter& painter, const QString& family, int code, double x, double y, double size,
               const QColor& ink);

// Fills an accent (heavy: U+007F, else '>') centred on (x, y).
void drawAccent(QPainter& painter, const QString& family, bool heavy, double x, double y, const QColor& ink);
// The accent drawAccent fills, placed.
MusicText accentText(const QString& family, bool heavy, double x, double y);

// Tremolo-picking strokes of a glyph ("Y", "X", "W") at size 32, centred on x with their top at y.
MusicText tremoloPickingText(const QString& family, int code, double x, double y);

// Over the tablature alone, how far over it an accent is centred and tremolo-picking strokes hang from: the page
// draws them there, and a trill over them keeps clear of them there.
constexpr double accentOverTablature = 12;
constexpr double tremoloPickingOverTablature = 13;

}
