#pragma once
// The ink a laid-out row draws, found by painting it: the skyline its band marks stand on (the row painted
// without them), and the boxes of what one mark draws, so that a mark is placed by the ink it really has rather
// than by a guess at its height.
#include "view/skyline.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class QPainter;
class ScorePage;

namespace tesk::layout {

// The texts a reader reads over a staff, by their boxes: asked to the unit how far apart two texts stand, whether
// they read as one.
class TextBoxes {
public:
    // The highest top in [from, to) of the texts reaching into (left, right), or `floor` where none does.
    double topUnder(double left, double right, double from, double to, double floor) const;
    // The highest top of the texts reaching into (left, right) and into the height (top, bottom): infinity where
    // none does.
    double topBeside(double left, double right, double top, double bottom) const;
    void raise(const QRectF& box) { boxes_.push_back(box); }

private:
    std::vector<QRectF> boxes_;
};

// What the marks over a staff stand on: the highest ink over each slice; that ink piece by piece, to tell how far
// a mark stands over it; and apart the texts a reader reads (not glyphs of the music font), which a mark keeps
// further from beside it so that the two do not read as one.
struct Ground {
    Skyline ink;
    TextBoxes texts;
    InkPieces pieces;

    // Ink under the marks, into the skyline and piece by piece.
    template <typename... Ink>
    void raise(const Ink&... ink)
    {
        this->ink.raise(ink...);
        pieces.raise(ink...);
    }
};

// What row `index` draws over [left, right] (its bars there and beside) without the marks of the band over its
// top staff, as skylines spanning [left, right], `floor` where nothing is drawn; paper-coloured fills (the white
// behind fret numbers) are no ink. The page's track display is left at the row's track.
Ground groundUnderMarks(ScorePage& page, std::size_t index, double left, double right, double floor);

// Raises the ground over what `draw` paints, texts in `musicFamily` counting as glyphs.
void raiseOver(Ground& ground, const QColor& paper, const QString& musicFamily,
               const std::function<void(QPainter&)>& draw);

// One piece of ink a mark draws: its box, and the box of its glyphs. A text's box reaches down to its font's
// descent, so that texts of one line keep one baseline whatever their letters, while its glyphs are what it would
// touch; a line or shape is its box with its pen either way.
struct InkBox {
    QRectF box;
    QRectF glyphs;
    bool text = false;   // drawn as a text, in any font
    bool words = false;  // a text a reader reads, not a glyph of the music font
    double baseline = 0; // for a text, the line its glyphs stand on
    double space = 0;    // for a text, the advance of a space in its font: the room between two words of a line
};

// The ink `draw` paints, one piece a drawing call, texts in `musicFamily` counting as glyphs.
std::vector<InkBox> inkBoxes(const QString& musicFamily, const std::function<void(QPainter&)>& draw);

}
