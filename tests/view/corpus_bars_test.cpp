// Bars of real scores where a reader used to stumble, measured on what the painter draws: the key signature
// clear of the time signature, one tuplet number per beat of tuplets.
#include "painted_score.h"

#include "view/tuplet_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tesk::testing {
namespace {

TEST(CorpusBars, KeySignatureStandsAStaffSpaceClearOfTheTimeSignature)
{
    struct Case {
        const char* file;
        int track;
        int bar;
        int key;          // flats negative
        const char* top;  // the time signature as written
        const char* bottom;
    };
    const Case cases[] = {
        {"gp/accidentals.gp", 0, 1, -4, "2", "4"},
        {"gpx/full-song.gpx", 3, 1, -1, "4", "4"},
        {"gp/transposition-tonality-csharp.gp", 0, 1, 7, "4", "4"},
        {"gp/transposition-tonality-e.gp", 0, 1, 4, "4", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PaintedScore painted = paintCorpusScore(c.file, c.track);
        const ScorePage& page = *painted.page;
        const BarPlace place = barPlace(page, c.bar);
        ASSERT_NE(place.row, nullptr);
        const double s = page.staffSpace;
        const double staffTop = place.row->staffTop;
        // The time signature: its two numbers in the music font over the staff, right of the clef.
        QRectF digits;
        for (const PaintRecord& record : painted.records) {
            if (record.kind != PaintRecord::Text || record.font.family() != musicFamily())
                continue;
            const QRectF box = textBox(record);
            if (box.left() > place.left && box.right() < place.right && box.top() > staffTop - s &&
                box.bottom() < staffTop + 5 * s && (record.text == c.top || record.text == c.bottom))
                digits = digits.united(box);
        }
        ASSERT_FALSE(digits.isNull()) << "no time signature";
        // The key signature: one glyph run of as many signs as the key has, between the clef and the digits.
        const int signs = std::abs(c.key);
        const auto keys = recordsWithin(painted.records, PaintRecord::Path,
                                        QRectF(place.left + 20, staffTop - 2 * s, digits.left() - place.left - 20, 6 * s));
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const PaintRecord& record) {
            return record.bounds.width() >= 4 + (signs - 1) * 5.5 && record.bounds.width() <= signs * 7.5;
        });
        ASSERT_NE(key, keys.end()) << "no key signature of " << signs << " signs";
        EXPECT_GE(digits.left() - key->bounds.right(), 0.9 * s) << "the last sign touches the time signature";
    }
}

// The tuplet numbers of a bar: small italic digits filled and outlined with a hairline.
int tupletNumbers(const PaintedScore& painted, const BarPlace& place)
{
    const double s = painted.page->staffSpace;
    const QRectF above(place.left, place.row->staffTop - 12 * s, place.right - place.left, 20 * s);
    const auto paths = recordsWithin(painted.records, PaintRecord::Path, above);
    return static_cast<int>(std::count_if(paths.begin(), paths.end(), [](const PaintRecord& record) {
        return std::abs(record.pen.widthF() - 0.16) < 1e-6 && record.bounds.height() < 10;
    }));
}

TEST(CorpusBars, ABeatOfTripletsOfMixedValuesCarriesOneBracket)
{
    // Track 4, bars 3, 4, 7 and 8: eighths, then three triplet sixteenths and a triplet dotted eighth, which
    // together fill the last beat: one triplet.
    const PaintedScore painted = paintCorpusScore("gpx/full-song.gpx", 3);
    const Track& track = painted.score->tracks.at(3);
    for (const int bar : {3, 4, 7, 8}) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const Measure& measure = track.measures.at(static_cast<std::size_t>(bar - 1));
        const engraving::BeatGroups groups = engraving::tupletGroups(measure);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].size(), 4u);
        EXPECT_EQ(groups[0].back()->start + groups[0].back()->ticks - measure.start, 3840) << "ends with the bar";
        const BarPlace place = barPlace(*painted.page, bar);
        ASSERT_NE(place.row, nullptr);
        EXPECT_EQ(tupletNumbers(painted, place), 1);
    }
}

}
}
