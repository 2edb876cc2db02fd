#pragma once
// The ink a laid-out row draws, found by painting it: the skyline its band marks stand on (the row painted
// without them), and the boxes of what one mark draws, so that a mark is placed by the ink it really has rather
// than by a guess at its height.
#include "view/skyline.h"

#include <QColor>
#include <QRectF>

#include <cstddef>
#include <functional>
#include <vector>

class QPainter;
class ScorePage;

namespace tesk::layout {

// What row `index` draws over [left, right] (its bars there and beside) without the marks of the band over its
// top staff, as a skyline spanning [left, right], `floor` where nothing is drawn; paper-coloured fills (the white
// behind fret numbers) are no ink. The page's track display is left at the row's track.
Skyline skylineUnderMarks(ScorePage& page, std::size_t index, double left, double right, double floor);

// Raises the skyline over what `draw` paints.
void raiseOver(Skyline& skyline, const QColor& paper, const std::function<void(QPainter&)>& draw);

// One piece of ink a mark draws: its box, and the box of its glyphs. A text's box reaches down to its font's
// descent, so that texts of one line keep one baseline whatever their letters, while its glyphs are what it would
// touch; a line or shape is its box with its pen either way.
struct InkBox {
    QRectF box;
    QRectF glyphs;
};

// The ink `draw` paints, one piece a drawing call.
std::vector<InkBox> inkBoxes(const std::function<void(QPainter&)>& draw);

}
