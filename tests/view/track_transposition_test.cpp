// A track tuned away from standard is read as standard tuning: the page keeps its transposition apart from the
// shared score, and spacing, stems and painted heads all place the notes where that transposition puts them.
#include "gui_test_main.h"
#include "recording_paint_device.h"
#include "view_score_builder.h"

#include "view/glyph_shapes.h"
#include "view/score_page.h"
#include "view/stems.h"
#include "view/track_transposition.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace tesk::testing {
namespace {

// A single note, so that the painted page has exactly one notehead to find. Shifting every open
// string by the same amount keeps the intervals between the strings.
Track tunedBy(int offset, int fret)
{
    TrackBuilder builder;
    builder.bar(4, 4).beat(played(4, {tab(1, fret)}));
    Track track = builder.build();
    for (int& open : track.tuning)
        open += offset;
    return track;
}

TEST(TrackTransposition, PageTranspositionPlacesThePaintedHeads)
{
    struct Case {
        const char* name;
        int tuningOffset;
        bool fixed;
        int semitones;
        int shown;       // the page's transposition of the track
        int fret;
    } cases[] = {
        {"standard tuning", 0, false, 0, 0, 0},
        {"half step down reads as standard", -1, false, 0, 1, 0},
        {"whole step down reads as standard", -2, false, 0, 2, 3},
        {"a fixed transposition wins over the tuning", -1, true, -3, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_unique<ScorePage>();
        page->musicFontFamily = musicFamily();
        page->printLayout = true;
        page->fixedTransposition = c.fixed;
        page->transpositionSemitones = c.semitones;
        // The settings above go in first, so that the layout made from this score already follows
        // them.
        page->setScore(std::make_shared<const Score>(scoreOf({tunedBy(c.tuningOffset, c.fret)})));
        page->relayout(false);
        ASSERT_FALSE(page->rows.empty());
        EXPECT_EQ(engraving::shownTransposition(*page, 0), c.shown);
        const Track& track = page->score->tracks[0];
        EXPECT_EQ(track.transposition, 0) << "the shared score is left as loaded";

        RecordingPaintDevice device;
        {
            // The inner block destroys the painter, which ends painting before the recorded shapes
            // are read.
            QPainter painter(&device);
            page->paintScore(painter, page->pages.front());
        }
        const Note& note = track.measures[0].beats[0].notes[0];
        // The expected height uses the shown transposition, not the track's own, which is still 0.
        // If spacing or painting used the track's value, the head would land elsewhere on the
        // staff.
        const double y = page->rows[0].staffTop + engraving::noteStaffY(track, note, 0, page->staffSpace, c.shown);
        const QRectF head = page->noteheadGlyph('B', false, 4).box;
        // The recording knows only shapes, so the head is recognised by its size, to within 0.01
        // of the glyph's box.
        const auto heads = device.find(PaintRecord::Path, [&](const PaintRecord& r) {
            return near(r.bounds.width(), head.width(), 0.01) && near(r.bounds.height(), head.height(), 0.01);
        });
        ASSERT_EQ(heads.size(), 1u);
        EXPECT_NEAR(heads[0].bounds.top(), y + head.top(), 0.6) << "the head may snap to a device pixel";
    }
}

}
}
