// A chord's accidentals in columns: the highest nearest the notes, then the lowest, alternating outward, each
// as near the notes as it can stand without touching another.
#include "view/accidental_columns.h"

#include <gtest/gtest.h>

#include <vector>

namespace tesk::engraving {
namespace {

TEST(AccidentalColumns, SignsTakeTheNearestColumnWhereTheyTouchNoOther)
{
    // A sharp 5 wide and 15 tall centred on its note, a flat 4.5 wide reaching 9 above its note and 3 below; the
    // staff space is 6, so a second is 3 apart.
    const QRectF sharp(0, -7.5, 5, 15);
    const QRectF flat(0, -9, 4.5, 12);
    constexpr double right = -2;
    const double column2 = right - 5 - accidentalColumnGap;
    const double column3 = column2 - 5 - accidentalColumnGap;
    struct Case {
        const char* name;
        std::vector<ChordSign> signs;  // top to bottom
        std::vector<double> rightEdges;
    };
    const Case cases[] = {
        {"a lone sharp stands against the heads", {{0, sharp}}, {right}},
        {"two sharps a second apart: the upper near, the lower beside it", {{0, sharp}, {3, sharp}}, {right, column2}},
        {"two sharps an octave apart share the column", {{0, sharp}, {21, sharp}}, {right, right}},
        {"three sharps a third apart: top, then bottom, then the middle furthest out",
         {{0, sharp}, {6, sharp}, {12, sharp}}, {right, column3, column2}},
        {"four sharps over an octave: the outer pair shares the first column", {{0, sharp}, {6, sharp}, {15, sharp},
                                                                               {21, sharp}},
         {right, column2, column3, right}},
        {"a flat a sixth above a sharp: no overlap, one column", {{0, flat}, {15, sharp}}, {right, right}},
    };
    for (const Case& c : cases) {
        const std::vector<double> origins = stackChordSigns(c.signs, right);
        ASSERT_EQ(origins.size(), c.signs.size()) << c.name;
        for (std::size_t i = 0; i < origins.size(); ++i)
            EXPECT_NEAR(origins[i] + c.signs[i].box.right(), c.rightEdges[i], 1e-9) << c.name << ", sign " << i + 1;
        for (std::size_t i = 0; i < origins.size(); ++i)
            for (std::size_t j = i + 1; j < origins.size(); ++j)
                EXPECT_FALSE(c.signs[i].box.translated(origins[i], c.signs[i].y)
                                 .intersects(c.signs[j].box.translated(origins[j], c.signs[j].y)))
                    << c.name << ", signs " << i + 1 << " and " << j + 1;
    }
}

}
}
