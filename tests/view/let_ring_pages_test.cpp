// A real score's let-ring marks read as a player reads them: the dashed line says "let these notes ring", so it
// runs over the notes the file lets ring and never over one it does not.
#include "painted_score.h"

#include <gtest/gtest.h>

namespace tesk::testing {
namespace {

TEST(LetRingPages, TheLineNeverRunsOverANoteThatDoesNotRing)
{
    // Track 4 plays arpeggios whose let-ring notes are broken by plain triplet sixteenths (bar 24, among others).
    const PaintedScore painted = paintCorpusScore("gpx/full-song.gpx", 3);
    const ScorePage& page = *painted.page;
    const Track& track = page.score->tracks[3];
    // The dashed let-ring lines, each on its row's let-ring height.
    std::vector<QLineF> dashes;
    for (const PaintRecord& record : painted.records)
        if (record.kind == PaintRecord::Line && record.pen.style() == Qt::DashLine &&
            std::abs(record.line.dy()) < 0.01)
            dashes.push_back(record.line);
    ASSERT_GT(dashes.size(), 10u);
    int plainNotes = 0;
    for (std::size_t r = 0; r < page.measureRows.size(); ++r) {
        const double y = page.rows[r].letRingLine - 3;
        for (const MeasureBox& box : page.measureRows[r]) {
            for (const Beat& beat : track.measures[static_cast<std::size_t>(box.bar)].beats) {
                const bool rings = std::any_of(beat.notes.begin(), beat.notes.end(),
                                               [](const Note& note) { return note.letRing; });
                const auto column = box.positions.find(beat.start);
                if (beat.status != 1 || beat.notes.empty() || rings || column == box.positions.end())
                    continue;
                ++plainNotes;
                const double x = page.systemLeft + box.x + column->second;
                for (const QLineF& dash : dashes)
                    if (std::abs(dash.y1() - y) < 0.5 && std::min(dash.x1(), dash.x2()) < x &&
                        std::max(dash.x1(), dash.x2()) > x)
                        ADD_FAILURE() << "bar " << box.bar + 1 << ": let ring runs over a note that does not ring";
            }
        }
    }
    EXPECT_GT(plainNotes, 50);
}

}
}
