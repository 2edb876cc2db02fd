#pragma once
// Whether a page laid out step by step after edits stands as a page laid out from scratch over the same score:
// its pages, rows and bar boxes, and what it paints.
#include "recording_paint_device.h"

#include "view/score_page.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace tesk::testing {

inline void expectSameLayout(const ScorePage& incremental, const ScorePage& fresh, const std::string& step)
{
    ASSERT_EQ(incremental.layoutError, fresh.layoutError) << step;
    ASSERT_EQ(incremental.pages, fresh.pages) << step;
    ASSERT_EQ(incremental.rows.size(), fresh.rows.size()) << step;
    for (std::size_t r = 0; r < fresh.rows.size(); ++r) {
        const LayoutRow& a = incremental.rows[r];
        const LayoutRow& b = fresh.rows[r];
        const double fieldsA[] = {a.top, a.staffTop, a.tabTop, a.bottom, a.stackTop, a.textLine, a.chordLine,
                                  a.tempoLine, a.endingLine, a.directionLine, a.fingeringHeight, a.letRingLine,
                                  a.tripletFeelLine, a.iconLine, a.lyricsBaseline, double(a.page)};
        const double fieldsB[] = {b.top, b.staffTop, b.tabTop, b.bottom, b.stackTop, b.textLine, b.chordLine,
                                  b.tempoLine, b.endingLine, b.directionLine, b.fingeringHeight, b.letRingLine,
                                  b.tripletFeelLine, b.iconLine, b.lyricsBaseline, double(b.page)};
        for (std::size_t f = 0; f < std::size(fieldsA); ++f)
            ASSERT_EQ(fieldsA[f], fieldsB[f]) << step << ": row " << r << " field " << f;
    }
    ASSERT_EQ(incremental.rowTracks, fresh.rowTracks) << step;
    ASSERT_EQ(incremental.measureRows.size(), fresh.measureRows.size()) << step;
    for (std::size_t r = 0; r < fresh.measureRows.size(); ++r) {
        ASSERT_EQ(incremental.measureRows[r].size(), fresh.measureRows[r].size()) << step << ": row " << r;
        for (std::size_t i = 0; i < fresh.measureRows[r].size(); ++i) {
            const MeasureBox& a = incremental.measureRows[r][i];
            const MeasureBox& b = fresh.measureRows[r][i];
            const std::string where = step + ": row " + std::to_string(r) + " bar " + std::to_string(b.bar);
            ASSERT_EQ(a.bar, b.bar) << where;
            ASSERT_EQ(a.x, b.x) << where;
            ASSERT_EQ(a.width, b.width) << where;
            ASSERT_EQ(a.contentStart, b.contentStart) << where;
            ASSERT_EQ(a.contentEnd, b.contentEnd) << where;
            ASSERT_EQ(a.positions, b.positions) << where;
            ASSERT_EQ(a.endTick, b.endTick) << where;
        }
    }
    ASSERT_EQ(incremental.barRows, fresh.barRows) << step;
}

// The calls a page paints over all its pages, with the outlines of the paths when asked.
inline std::vector<PaintRecord> pageRecords(ScorePage& page, bool keepOutlines = false)
{
    RecordingPaintDevice device(2000, 1000000);
    device.keepOutlines(keepOutlines);
    {
        QPainter painter(&device);
        QRectF all;
        for (const QRectF& sheet : page.pages)
            all = all.united(sheet);
        page.paintScore(painter, all);
    }
    return device.records();
}

// What a page paints over all its pages, each call by its kind, text and box to a hundredth of a unit.
inline std::vector<std::tuple<int, QString, long, long, long, long>> paintedMarks(ScorePage& page)
{
    std::vector<std::tuple<int, QString, long, long, long, long>> marks;
    const auto at = [](double value) { return std::lround(value * 100); };
    for (const PaintRecord& record : pageRecords(page))
        marks.emplace_back(record.kind, record.text, at(record.bounds.left()), at(record.bounds.top()),
                           at(record.bounds.width()), at(record.bounds.height()));
    return marks;
}

// The page and a fresh page over its score, in its view (layout, staves shown, tracks, zoom, viewport, spacing,
// transposition) and with its cursor, laid out from scratch: the same layout and the same marks.
inline void expectLaidOutAfresh(ScorePage& page, const std::string& step)
{
    ScorePage fresh;
    fresh.musicFontFamily = page.musicFontFamily;
    fresh.multitrack = page.multitrack;
    fresh.excludedTracks = page.excludedTracks;
    fresh.pagedLayout = page.pagedLayout;
    fresh.verticalLayout = page.verticalLayout;
    fresh.horizontalLayout = page.horizontalLayout;
    fresh.hideNotation = page.hideNotation;
    fresh.hideTab = page.hideTab;
    fresh.zoom = page.zoom;
    fresh.viewportWidth = page.viewportWidth;
    fresh.viewportHeight = page.viewportHeight;
    fresh.noteSpacing = page.noteSpacing;
    fresh.progressiveScaling = page.progressiveScaling;
    fresh.fixedTransposition = page.fixedTransposition;
    fresh.transpositionSemitones = page.transpositionSemitones;
    fresh.insertDuration = page.insertDuration;
    fresh.setScore(page.score);
    fresh.currentTrack = page.currentTrack;
    fresh.cursorBar = page.cursorBar;
    fresh.cursorVoice = page.cursorVoice;
    fresh.cursorBeat = page.cursorBeat;
    fresh.cursorString = page.cursorString;
    fresh.rememberedTick = page.rememberedTick;
    fresh.rememberedBar = page.rememberedBar;
    fresh.rememberedVoice = page.rememberedVoice;
    fresh.cursorInNotation = page.cursorInNotation;
    fresh.cursorHasStep = page.cursorHasStep;
    fresh.cursorStep = page.cursorStep;
    fresh.cursorAlteration = page.cursorAlteration;
    fresh.relayout(false);
    expectSameLayout(page, fresh, step);
    const auto drawn = paintedMarks(page);
    const auto expected = paintedMarks(fresh);
    ASSERT_EQ(drawn.size(), expected.size()) << step << ": painted calls";
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(drawn[i], expected[i]) << step << ": painted call " << i << " " << std::get<1>(expected[i]).toStdString();
}

}
