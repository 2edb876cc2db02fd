/*
 * Checks the room the tuning legend takes above the first system and what it paints there. Heights
 * are compared with sums of three constants. The drawing tests paint on a white QImage at four
 * pixels per unit and then look for dark pixels, so they judge where ink lies, not the exact
 * glyphs. trackWith supplies the tracks, and each test runs with XDG_CONFIG_HOME pointing at its
 * own temporary directory.
 */
#include "view/tuning_legend.h"

#include "tests/common/environment_scope.h"
#include "view/gui_test_main.h"
#include "view/view_score_builder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

using namespace tesk::testing;

// Two strings share a row of the list, so six take 3 * line and seven take 4 * line; b counts once
// for each line of text.
constexpr double line = 12.925984067916868;
constexpr double b = 10.204724311828613;
constexpr double margin = 13.984251976013184;

tesk::Track trackWith(std::vector<int> tuning, int capo = 0)
{
    TrackBuilder builder(static_cast<int>(tuning.size()));
    tesk::Track track = builder.bar().build();
    track.tuning = std::move(tuning);
    track.offset = capo;
    return track;
}

class TuningLegend : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(config.isValid()); }
    // Must stay declared before configHome, whose initializer reads its path; destruction in
    // reverse order also keeps the directory until the variable's scope has ended.
    QTemporaryDir config;
    // The user tuning library lives in the settings file: keep it out of the real home.
    const tesk::testing::EnvironmentScope configHome{"XDG_CONFIG_HOME", config.path().toStdString()};
};

TEST_F(TuningLegend, RoomReservedAboveTheFirstSystem)
{
    struct Case {
        const char* name;
        tesk::Track track;
        bool shown;
        double reserved;
    };
    // Six strings without a name need 38.78 + 10.20 + 13.98, about 62.97; a capo adds another b,
    // and still needs b + margin when the list is hidden.
    const Case cases[] = {
        {"six strings without a name", trackWith({64, 59, 55, 50, 45, 40}), true, 3 * line + b + margin},
        {"a named tuning takes two text lines", trackWith({64, 59, 55, 50, 45, 38}), true, 3 * line + 2 * b + margin},
        {"seven strings take four lines", trackWith({64, 59, 55, 50, 45, 40, 35}), true, 4 * line + b + margin},
        {"not shown and no capo", trackWith({64, 59, 55, 50, 45, 40}), false, 0.0},
        {"not shown with a capo", trackWith({64, 59, 55, 50, 45, 40}, 2), false, b + margin},
        {"shown with a capo", trackWith({64, 59, 55, 50, 45, 40}, 2), true, 3 * line + 2 * b + margin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [reserved, ifShown] = tesk::scoreTuning::legendHeight(c.track, c.shown);
        EXPECT_NEAR(reserved, c.reserved, 1e-9);
        EXPECT_GE(ifShown, margin);
    }
}

TEST_F(TuningLegend, StringsBeyondSevenHaveNoFontCharacter)
{
    // The seven codes run from n to t; the numbers just outside that range, 0 and 8, give 0.
    EXPECT_EQ(tesk::scoreTuning::stringNumberCode(1), u'n');
    EXPECT_EQ(tesk::scoreTuning::stringNumberCode(7), u't');
    EXPECT_EQ(tesk::scoreTuning::stringNumberCode(8), 0);
    EXPECT_EQ(tesk::scoreTuning::stringNumberCode(0), 0);
}

TEST_F(TuningLegend, EightStringLegendDrawsACircleForString8)
{
    const QString family = musicFamily();
    QImage image(600, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    const tesk::Track track = trackWith({64, 59, 55, 50, 45, 40, 35, 30});
    {
        QPainter painter(&image);
        painter.scale(4, 4);
        tesk::scoreTuning::draw(painter, track, true, family, QPointF(10, 20), Qt::white, Qt::black);
    }
    // String 8 is the fourth line of the second column, right of x 10 + 56.
    const double y = 20 + b + 3 * line;
    // y is about 68.98, so the scan is centred on pixel row 275 and reaches 20 rows, or 5 units,
    // either way.
    int ink = 0;
    for (int x = (10 + 56) * 4; x < (10 + 56 + 21) * 4; ++x)
        for (int dy = -20; dy <= 20; ++dy)
            if (qGray(image.pixel(x, static_cast<int>(y * 4) + dy)) < 128)
                ++ink;
    EXPECT_GT(ink, 50);
}

TEST_F(TuningLegend, CapoLineStandsClearUnderTheStringList)
{
    const QString family = musicFamily();
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    const tesk::Track track = trackWith({64, 59, 55, 50, 45, 40}, 2);
    {
        QPainter painter(&image);
        painter.scale(4, 4);
        tesk::scoreTuning::draw(painter, track, true, family, QPointF(10, 20), Qt::white, Qt::black);
    }
    // Bands of pixel rows holding ink, top to bottom: the string list, then "Capo. 2" on its own.
    std::vector<std::pair<int, int>> bands;
    // An inked row extends the last band only if that band ended on the row just above; one blank
    // row is enough to start another band.
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = 0; x < image.width() && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 160;
        if (!inked)
            continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    ASSERT_GE(bands.size(), 2u);
    const auto capo = bands.back();
    // The limit is 48 pixels, so a string row merged into the capo's band would make it too tall.
    EXPECT_LE(capo.second - capo.first, static_cast<int>(1.2 * b * 4)) << "the capo line holds text alone";
    EXPECT_GE(capo.first - bands[bands.size() - 2].second, 4) << "a gap above the capo line";
}

}
