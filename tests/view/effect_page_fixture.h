/*
 * Turns a list of tracks into a one-page score with fixed distances, paints it and searches the
 * recorded drawing calls. The constructor fills the rows, measure boxes and row tracks together,
 * so one index means the same row in all three. The searches read what the last paint left in the
 * device, so paint() has to run before them.
 */
#pragma once
// A page laid out by hand for the effect painting tests: rows of `barsPerRow` bars, every beat start its own
// column 40 apart, painted into a recording device.
#include "gui_test_main.h"
#include "recording_paint_device.h"
#include "hand_measure_boxes.h"
#include "view_score_builder.h"

#include "view/music_outline.h"
#include "view/score_page.h"

#include <QPainter>

#include <memory>
#include <vector>

namespace tesk::testing {

struct EffectPage {
    static constexpr double staffTop = 120;
    static constexpr double tabTop = 170;
    static constexpr double rowShift = 160;
    static constexpr double boxWidth = 220;
    static constexpr double columnWidth = 40;
    static constexpr double contentStart = 40;

    std::unique_ptr<ScorePage> page;
    RecordingPaintDevice device;

    // Only the front track is laid out, so the list must hold at least one for front() to be
    // valid. A row is 200 high but rows step by 160, so neighbours overlap by 40: row 0 covers 40
    // to 240 and row 1 starts at 200.
    explicit EffectPage(std::vector<Track> tracks, int barsPerRow = 4)
    {
        page = std::make_unique<ScorePage>();
        page->musicFontFamily = musicFamily();
        page->setScore(std::make_shared<const Score>(scoreOf(std::move(tracks))));
        page->pages = {QRectF(0, 0, 794, 1123)};
        const Track& track = page->score->tracks.front();
        const int bars = static_cast<int>(track.measures.size());
        for (int first = 0; first < bars; first += barsPerRow) {
            // first is a multiple of barsPerRow, so the integer division gives the row index: bar
            // 4 at four per row is row 1, shifted by 160.
            const double shift = rowShift * (first / barsPerRow);
            LayoutRow row;
            row.top = staffTop - 80 + shift;
            row.staffTop = staffTop + shift;
            row.tabTop = tabTop + shift;
            row.bottom = tabTop + 70 + shift;
            row.stackTop = row.top;
            row.chordLine = row.top + 4;
            row.textLine = row.top + 20;
            row.endingLine = row.top + 2;
            row.directionLine = row.top + 10;
            row.tripletFeelLine = row.top + 20;
            row.letRingLine = tabTop - 12 + shift;
            row.lyricsBaseline = tabTop + 50 + shift;
            page->rows.push_back(row);
            page->measureRows.push_back(
                handMeasureBoxes(track, first, barsPerRow, boxWidth, contentStart, columnWidth));
            page->rowTracks.push_back(0);
        }
    }

    // The result refers to the device's own list, so the next call empties and refills what an
    // earlier caller still holds.
    std::vector<PaintRecord>& paint()
    {
        device.records().clear();
        QPainter painter(&device);
        page->paintScore(painter, QRectF(0, 0, 794, 1123));
        return device.records();
    }

    double barX0(int bar, int barsPerRow = 4) const { return page->systemLeft + (bar % barsPerRow) * boxWidth; }
    // With four bars per row, column 2 of bar 5 is at systemLeft + 220 + 40 + 80.
    double columnX(int bar, int column, int barsPerRow = 4) const
    {
        return barX0(bar, barsPerRow) + contentStart + column * columnWidth;
    }

    // Filled paths with the outline size of a music-font glyph.
    std::vector<PaintRecord> glyphs(int code, double size)
    {
        // Only width and height are compared, so the glyph is found wherever it was painted, and
        // another path of the same size matches too.
        const QRectF shape =
            engraving::musicOutline(musicFamily(), QString(QChar(static_cast<char16_t>(code))), size).boundingRect();
        return device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            return near(r.bounds.width(), shape.width(), 0.01) && near(r.bounds.height(), shape.height(), 0.01);
        });
    }

    std::vector<PaintRecord> texts(const QString& text)
    {
        return device.find(PaintRecord::Text, [&](const PaintRecord& r) { return r.text == text; });
    }
};

}
