/*
 * Checks the figures and texts the status bar shows, from beat counts and clock times to bar fill,
 * page number, title line and elapsed time. Each is computed from plain values, so no window is
 * opened. Most tests walk a table of inputs and expected results and print the failing row's name
 * or input. The bar-fill tests build their measures with one shared helper; beyond that nothing is
 * shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/measure.h"
#include "window/status/status_bar.h"

namespace {

using tesk::statusBar::Icon;

// The count is ticks divided by the unit, with the remainder as a fraction in lowest terms: 1440
// at 960 is 1 and 480/960, read as "1 1/2". 137 and 960 share no divisor, so that fraction stays
// as it is.
TEST(BeatCountText, TicksReadAsWholeBeatsAndReducedFractions)
{
    const struct {
        long long unit;
        long long ticks;
        const char* text;
    } cases[] = {
        {960, 0, "0"},
        {960, 3840, "4"},
        {960, 1440, "1 1/2"},
        {960, 320, "1/3"},
        {480, 3360, "7"},
        {480, 1440, "3"},
        {960, 3600, "3 3/4"},
        {960, 137, "137/960"},
        {3840, 1920, "1/2"},
        {0, 5, "5"},  // a unit below one tick counts as one
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::beatCountText(c.unit, c.ticks), QLatin1String(c.text)) << c.unit << " " << c.ticks;
}

// Without a decimals argument the time is cut down to the whole second: 187999 ms is still 03:07.
// Minutes run on past 59 with no hours field, and negative or NaN input reads as zero.
TEST(ClockText, MillisecondsReadAsPaddedMinutesAndSeconds)
{
    const struct {
        double milliseconds;
        const char* text;
    } cases[] = {
        {0.0, "00:00"},
        {999.9, "00:00"},
        {1000.0, "00:01"},
        {187000.0, "03:07"},
        {187999.0, "03:07"},
        {(125 * 60 + 40) * 1000.0, "125:40"},
        {-5000.0, "00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::clockText(c.milliseconds), QLatin1String(c.text)) << c.milliseconds;
    // For infinity the test asks just for some text, leaving open what it says.
    EXPECT_FALSE(tesk::clockText(std::numeric_limits<double>::infinity()).isEmpty());
}

// With decimals the time is rounded, not cut, and rounding must happen before the split into
// minutes: 59960 ms is 60.0 s to one decimal, which has to carry to 01:00.0 and not show 60 in the
// seconds field.
TEST(ClockText, ToTheNearestTenthOrHundredthOfASecond)
{
    const struct {
        double milliseconds;
        int decimals;
        const char* text;
    } cases[] = {
        {15740.0, 1, "00:15.7"},
        {15750.0, 1, "00:15.8"},
        {59960.0, 1, "01:00.0"},
        {9187.0, 2, "00:09.19"},
        {9204.9, 2, "00:09.20"},
        {(59 * 60 + 59.95) * 1000.0, 1, "60:00.0"},
        {-5000.0, 1, "00:00.0"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "00:00.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::clockText(c.milliseconds, c.decimals), QLatin1String(c.text)) << c.milliseconds;
}

// Builds a measure whose first voice holds `filled` ticks and whose second voice is empty and
// unused.
tesk::Measure bar(int numerator, int denominator, double filled, bool used, bool tolerated = false)
{
    tesk::Measure measure;
    measure.numerator = numerator;
    measure.denominator = denominator;
    // A whole note is 3840 ticks, so 6/8 gives 6 * 3840 / 8 = 2880.
    measure.length = numerator * 3840 / denominator;
    measure.voiceLength = {filled, 0.0};
    measure.voiceUsed = {used, false};
    // An unused voice is no mismatch, although its length of 0 differs from the bar's.
    measure.durationMismatch = used && static_cast<int>(filled) != measure.length;
    // The flag is set only together with a mismatch, so a full bar cannot carry it by accident.
    measure.suppressMismatchWarning = tolerated && measure.durationMismatch;
    return measure;
}

// The meter counts in the time signature's own beat: 1440 ticks are 3 beats of 480 in 6/8. A
// tolerated mismatch loses its warning icon but keeps the text "Bar Incomplete".
TEST(BarFill, MeterAndValidityOfTheCursorVoice)
{
    // Seven sixteenths in the time of four last 240 * 4 / 7, about 137.14 ticks each, and together
    // one quarter of 960. The lengths are fractional, yet the bar must still read as complete.
    const double septuplets = 7 * (240.0 * 4.0 / 7.0);
    const struct {
        const char* name;
        tesk::Measure measure;
        const char* meter;
        const char* validity;
        Icon icon;
    } cases[] = {
        {"full 4/4 bar", bar(4, 4, 3840, true), "4 of 4 Beats", "Bar Completed", Icon::Confirmation},
        {"under-full bar", bar(4, 4, 2880, true), "3 of 4 Beats", "Bar Incomplete", Icon::Warning},
        {"over-full bar", bar(4, 4, 4800, true), "5 of 4 Beats", "Bar Exceeded", Icon::Warning},
        {"empty voice", bar(4, 4, 0, false), "0 of 4 Beats", "Bar Empty", Icon::None},
        {"septuplet sixteenths and three quarters", bar(4, 4, septuplets + 3 * 960.0, true), "4 of 4 Beats",
         "Bar Completed", Icon::Confirmation},
        {"full 6/8 bar", bar(6, 8, 2880, true), "6 of 6 Beats", "Bar Completed", Icon::Confirmation},
        {"one dotted quarter in 6/8", bar(6, 8, 1440, true), "3 of 6 Beats", "Bar Incomplete", Icon::Warning},
        {"half a beat short", bar(4, 4, 3360, true), "3 1/2 of 4 Beats", "Bar Incomplete", Icon::Warning},
        {"incomplete while being edited", bar(4, 4, 1920, true, true), "2 of 4 Beats", "Bar Incomplete", Icon::None},
    };
    for (const auto& c : cases) {
        const auto fill = tesk::statusBar::barFill(c.measure, 0);
        EXPECT_EQ(fill.meter, QLatin1String(c.meter)) << c.name;
        EXPECT_EQ(fill.validity.text, QLatin1String(c.validity)) << c.name;
        EXPECT_EQ(fill.validity.icon, c.icon) << c.name;
    }
}

// The two voices get different lengths, so the meter tells which one was read; a cursor voice of
// -1 falls back to the first.
TEST(BarFill, TheSecondVoiceIsReadForAnyCursorVoiceAboveZero)
{
    tesk::Measure measure = bar(4, 4, 3840, true);
    measure.voiceLength[1] = 960;
    measure.voiceUsed[1] = true;
    EXPECT_EQ(tesk::statusBar::barFill(measure, 1).meter, QStringLiteral("1 of 4 Beats"));
    EXPECT_EQ(tesk::statusBar::barFill(measure, -1).meter, QStringLiteral("4 of 4 Beats"));
}

// A tick is 1/960 of a quarter, slightly more than a thousandth, so a bar one tick short or long
// is still told from a full one.
TEST(BarValidity, LengthsCompareInThousandthsOfAQuarter)
{
    EXPECT_EQ(tesk::statusBar::barValidity(true, 3840, 3840, false).text, QStringLiteral("Bar Completed"));
    EXPECT_EQ(tesk::statusBar::barValidity(true, 3839, 3840, false).text, QStringLiteral("Bar Incomplete"));
    EXPECT_EQ(tesk::statusBar::barValidity(true, 3841, 3840, false).text, QStringLiteral("Bar Exceeded"));
    EXPECT_EQ(tesk::statusBar::beatUnit(1), 3840);
    // A denominator of 0 gives the same unit as 1.
    EXPECT_EQ(tesk::statusBar::beatUnit(0), 3840);
    EXPECT_EQ(tesk::statusBar::beatUnit(8), 480);
}

// Pages count from 1, and a point on a page's bottom edge (440 + 200 = 640) belongs to it. A point
// in a gap, beside or below the pages gives page 1, as does an empty page list.
TEST(StatusPage, TheCursorCentreFindsItsPageOrPageOne)
{
    const std::vector<QRectF> pages{{0, 0, 100, 200}, {0, 220, 100, 200}, {0, 440, 100, 200}};
    const struct {
        const char* name;
        QPointF point;
        int page;
    } cases[] = {
        {"first page", {50, 10}, 1},
        {"second page", {50, 300}, 2},
        {"last page bottom edge", {50, 640}, 3},
        {"gap between pages", {50, 210}, 1},
        {"beside the pages", {150, 300}, 1},
        {"below every page", {50, 900}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::statusBar::pageNumber(pages, c.point), c.page) << c.name;
    EXPECT_EQ(tesk::statusBar::pageNumber({}, {0, 0}), 1);
}

// Parts are trimmed before they are joined, so an artist of one space leaves no " - " behind and a
// subtitle of one tab no empty parentheses.
TEST(StatusTitle, TitleArtistAndSubtitleMakeOneTrimmedLine)
{
    const struct {
        const char* title;
        const char* artist;
        const char* subtitle;
        const char* line;
    } cases[] = {
        {"Song", "Band", "Live", "Band - Song (Live)"},
        {"Song", "", "Live", "Song (Live)"},
        {"", "", "Live", "(Live)"},
        {"", "Band", "", "Band"},
        {"  Song ", " ", "\t", "Song"},
        {"", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesk::statusBar::titleLine(QString::fromUtf8(c.title), QString::fromUtf8(c.artist),
                                             QString::fromUtf8(c.subtitle)),
                  QLatin1String(c.line))
            << c.line;
}

// Each stretch counts at its own tempo: 960 ticks at 120 take 500 ms and the next 960 at 60 take
// 1000, together 1500. A tempo of 0 is read as 1, which makes a quarter last 60000 ms.
TEST(StatusTime, ElapsedTimeFollowsTheTempoChanges)
{
    const struct {
        const char* name;
        std::vector<PlaybackTempo> tempos;
        std::int64_t tick;
        double milliseconds;
    } cases[] = {
        {"no change plays at 120", {}, 1920, 1000.0},
        {"a change at the start", {{0, 60}}, 960, 1000.0},
        {"a change halfway", {{960, 60}}, 1920, 1500.0},
        {"a change after the tick is not read", {{4000, 30}}, 1920, 1000.0},
        {"a zero tempo counts as one", {{0, 0}}, 960, 60000.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(tesk::statusBar::elapsedMilliseconds(c.tempos, c.tick), c.milliseconds) << c.name;

    // No tempo is added here, so 120 applies and 1920 ticks last one second: the length of 187 *
    // 1920 ticks reads as 03:07.
    PlaybackSequence timeline;
    timeline.length = 187 * 1920;
    EXPECT_EQ(tesk::statusBar::timeText(timeline, 1920), QStringLiteral("00:01 / 03:07"));
}

}
