#pragma once
// The lyric syllables of a row: each line of syllables hangs under the row's lyrics baseline, one beneath the
// other, at the column of the beat that carries it.
#include "view/paint_context.h"

#include <QString>

#include <cstddef>
#include <vector>

class QPainter;

namespace tesk::painting {

// The first line's baseline below the row's lyrics baseline (z) and the distance between lines (h): from the
// Lyrics role's pixel size when set, else 11 and 14.04. sizePoints is the role's size in points (0 unset).
struct LyricLineMetrics {
    double z = 11;
    double h = 14.04;
};
LyricLineMetrics lyricLineMetrics(int sizePoints);

// One syllable as it is drawn: its text and the start of its baseline.
struct PlacedSyllable {
    QString text;
    double x = 0;
    double y = 0;
};

// Every non-empty syllable of the track on the boxes [from, to), 3 left of its beat's column, or as far left as it
// must to end where the staves end.
std::vector<PlacedSyllable> placeSyllables(const ScorePage& page, const RowContext& row,
                                           const std::vector<MeasureBox>& boxes, std::size_t from, std::size_t to);

// Draws them in the Lyrics role's font and colour (else the ink).
void paintLyrics(ScorePage& page, QPainter& painter, const RowContext& row, const std::vector<MeasureBox>& boxes,
                 std::size_t from, std::size_t to);

}
