// Accidental columns of a chord: signs taken from the outside in, top, bottom, second from the top, ..., each
// pushed left past the placed signs its box would meet.
#include "view/accidental_columns.h"

#include <algorithm>

namespace tesk::engraving {

std::vector<double> stackChordSigns(const std::vector<ChordSign>& signs, double right)
{
    const std::size_t n = signs.size();
    std::vector<double> origins(n, 0.0);
    std::vector<QRectF> placed;
    placed.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = k % 2 == 0 ? k / 2 : n - 1 - k / 2;
        const ChordSign& sign = signs[i];
        double edge = right;
        for (bool moved = true; moved;) {
            moved = false;
            const QRectF box = sign.box.translated(edge - sign.box.right(), sign.y);
            for (const QRectF& other : placed) {
                const bool level = box.top() < other.bottom() && box.bottom() > other.top();
                const bool beside = box.left() < other.right() + accidentalColumnGap &&
                                    box.right() + accidentalColumnGap > other.left();
                if (level && beside) {
                    edge = std::min(edge, other.left() - accidentalColumnGap);
                    moved = true;
                }
            }
        }
        origins[i] = edge - sign.box.right();
        placed.push_back(sign.box.translated(origins[i], sign.y));
    }
    return origins;
}

}
