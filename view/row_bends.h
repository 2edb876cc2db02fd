#pragma once
// The bends and tremolo bars of a row as laid out before its beats are drawn: each beat's figures and the places of
// their amounts, and the curves, arrows and amounts of the row that every amount keeps clear of.
#include "model/measure.h"
#include "view/bend_figure.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <map>
#include <vector>

namespace tesk::painting {

// The figures of one beat, a bend or a tremolo bar each, in the groups whose amounts are written together (the
// bends of one note, or every bend of the beat over the tablature, then its tremolo bar), and the amounts written.
struct BendFigureGroup {
    std::vector<bendNotation::BendFigure> figures;
    bool tremolo = false;
};
struct WrittenAmount {
    QString text;
    QRectF box;  // the text's box: its left, its baseline at the bottom, its ascent high
    QRectF read; // where it would stand were the staves to go on, which a repeat of it is read against
};
struct BeatBends {
    std::vector<BendFigureGroup> groups;
    std::vector<WrittenAmount> amounts;
    double stackTop = 0;  // the top of the beat's label stack after its bends
};

// The bend and tremolo-bar figures of a row, which every amount keeps clear of: their curves and lines and their
// arrow heads; the amounts written so far, which later ones keep a gap from; and the bends of each beat as laid out
// before the row's beats are drawn.
struct RowBends {
    std::vector<QPainterPath> strokes;
    std::vector<QRectF> arrows;
    std::vector<QRectF> amounts;
    // The marks over the figures (the vibrato lines and labels over the tablature) that an amount lifted over
    // the figures at the end of the staves keeps clear of.
    std::vector<QRectF> over;
    std::map<const Beat*, BeatBends> beats;
};

}
