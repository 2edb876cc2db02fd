// Placing and drawing the lyric syllables of a row under their beats.
#include "view/paint_lyrics.h"

#include "model/font_roles.h"
#include "view/score_text.h"

#include <QPainter>

#include <algorithm>

namespace tesk::painting {

LyricLineMetrics lyricLineMetrics(int sizePoints)
{
    if (sizePoints < 1)
        return {};
    const double z = sizePoints * 96.0 / 72.0;
    return {z, std::max(1.17 * z, 14.0)};
}

std::vector<PlacedSyllable> placeSyllables(const ScorePage& page, const RowContext& row,
                                           const std::vector<MeasureBox>& boxes, std::size_t from, std::size_t to)
{
    std::vector<PlacedSyllable> placed;
    const auto track = page.syllables.find(row.trackIndex);
    if (track == page.syllables.end())
        return placed;
    const LyricLineMetrics metrics = lyricLineMetrics(fonts::active[fonts::Role::Lyrics].size);
    const double top = row.row->lyricsBaseline + metrics.z;
    for (std::size_t i = from; i < to && i < boxes.size(); ++i) {
        const MeasureBox& box = boxes[i];
        for (const auto& [tick, columnX] : box.positions) {
            const auto lines = track->second.find(tick);
            if (lines == track->second.end())
                continue;
            const double x = page.systemLeft + box.x + columnX - 3;
            for (qsizetype k = 0; k < lines->second.size(); ++k)
                if (!lines->second[k].isEmpty())
                    placed.push_back({lines->second[k], x, top + static_cast<double>(k) * metrics.h});
        }
    }
    return placed;
}

void paintLyrics(ScorePage& page, QPainter& painter, const RowContext& row, const std::vector<MeasureBox>& boxes,
                 std::size_t from, std::size_t to)
{
    const std::vector<PlacedSyllable> placed = placeSyllables(page, row, boxes, from, to);
    if (placed.empty())
        return;
    const QColor colour = fonts::active[fonts::Role::Lyrics].color;
    painter.save();
    painter.setPen(colour.isValid() ? colour : row.ink);
    painter.setFont(fonts::roleFont(fonts::Role::Lyrics, false, false, 12));
    for (const PlacedSyllable& syllable : placed)
        painter.drawText(QPointF(syllable.x, syllable.y), syllable.text);
    painter.restore();
}

}
