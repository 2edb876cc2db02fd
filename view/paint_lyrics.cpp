// Placing and drawing the lyric syllables of a row under their beats.
#include "view/paint_lyrics.h"

#include "model/font_roles.h"
#include "view/score_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace tesk::painting {

namespace {

// Both the measuring in placeSyllables and the drawing in paintLyrics take their font from here,
// so a syllable moved left by its measured width ends where it was meant to.
QFont lyricsFont()
{
    return fonts::roleFont(fonts::Role::Lyrics, false, false, 12);
}

}

LyricLineMetrics lyricLineMetrics(int sizePoints)
{
    // Size 0 counts as unset and yields the struct's own defaults, 11 and 14.04, not values
    // computed from 0.
    if (sizePoints < 1)
        return {};
    // Points become pixels at 96 to the inch: 12 points give z = 16 and h = 18.72. At 8 points
    // 1.17 * z is about 12.5, so the line distance stays at its floor of 14.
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
    const auto widths = page.lyricWidths.find(row.trackIndex);
    const LyricLineMetrics metrics = lyricLineMetrics(fonts::active[fonts::Role::Lyrics].size);
    const double top = row.row->lyricsBaseline + metrics.z;
    // Created at the first syllable that needs measuring, so a row whose lyrics stay clear of its
    // end builds no font metrics.
    std::optional<QFontMetricsF> font;
    for (std::size_t i = from; i < to && i < boxes.size(); ++i) {
        const MeasureBox& box = boxes[i];
        for (const auto& [tick, columnX] : box.positions) {
            const auto lines = track->second.find(tick);
            if (lines == track->second.end())
                continue;
            const double x = page.systemLeft + box.x + columnX - 3;
            // A syllable that would run past the end of the row's staves is set to the left so that it ends there.
            // The layout measured the widest of each beat: only where that one reaches the end is each measured.
            bool reachesEnd = true;
            // A beat with no recorded width leaves reachesEnd true, so its syllables are measured
            // one by one.
            if (widths != page.lyricWidths.end())
                if (const auto widest = widths->second.find(tick); widest != widths->second.end())
                    reachesEnd = row.staffEnd - widest->second < x;
            // An empty syllable is skipped but still counts in k, so the lines below it keep their
            // height.
            for (qsizetype k = 0; k < lines->second.size(); ++k) {
                const QString& text = lines->second[k];
                if (text.isEmpty())
                    continue;
                double left = x;
                if (reachesEnd) {
                    if (!font)
                        font.emplace(lyricsFont());
                    left = std::min(x, row.staffEnd - font->horizontalAdvance(text));
                }
                placed.push_back({text, left, top + static_cast<double>(k) * metrics.h});
            }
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
    painter.setFont(lyricsFont());
    for (const PlacedSyllable& syllable : placed)
        painter.drawText(QPointF(syllable.x, syllable.y), syllable.text);
    painter.restore();
}

}
