/*
 * Checks the calculations behind playback by calling them directly with plain values or small
 * built scores, with no window or sound device. The transport tests cover the count-in, the start
 * tick, the loop range, the choice of output ports and the tempo coefficient. The follow tests
 * cover where the view scrolls as the playhead moves, and the last one how a mixer level becomes
 * MIDI controller messages. The tests share no state, and rows of a case table carry a name that
 * is printed when they fail.
 */
#include <gtest/gtest.h>

#include "model/score.h"
#include "tests/playback/test_score.h"
#include "window/tracks/mixer_commands.h"
#include "window/sound/playback_follow.h"
#include "window/sound/transport.h"

namespace {

using tesk::testing::TestScore;
namespace transport = tesk::transport;

// A quarter is 960 ticks. In the rows with a bar, beats times beatTicks fills exactly that bar: 3
// x 960 = 2880 for 3/4, 4 x 1440 = 5760 for 12/8 and 6 x 480 = 2880 for 6/8. A tick before the
// first bar gets the same count as that bar.
TEST(Transport, TheCountInFollowsTheTimeSignatureOfTheStartingBar)
{
    TestScore score(1, 4);
    score.timeSignature(1, 3, 4).timeSignature(2, 12, 8).timeSignature(3, 6, 8);
    const tesk::Score built = score.build();
    const auto& bars = built.tracks[0].measures;
    const struct {
        const char* name;
        std::int64_t tick;
        int beats;
        int beatTicks;
    } cases[] = {{"4/4", bars[0].start, 4, 960},
                 {"3/4, from inside the bar", bars[1].start + 100, 3, 960},
                 {"12/8 counts four dotted quarters", bars[2].start, 4, 1440},
                 {"6/8 counts six eighths", bars[3].start, 6, 480},
                 {"before the first bar", 0, 4, 960}};
    for (const auto& c : cases) {
        const transport::CountIn countIn = transport::countInAt(built, c.tick);
        EXPECT_EQ(countIn.beats, c.beats) << c.name;
        EXPECT_EQ(countIn.beatTicks, c.beatTicks) << c.name;
    }
}

TEST(Transport, PlayStartsAtTheLoopElseTheStartElseTheCursorKeptInsideTheScore)
{
    PlaybackSequence sequence;
    sequence.length = 7680;
    sequence.scoreOffset = 960;
    // The cursor is a score tick and the result a sequence tick, so scoreOffset is taken off: 4800
    // - 960 = 3840.
    EXPECT_EQ(transport::playStart(sequence, false, 960 + 3840), 3840);
    EXPECT_EQ(transport::playStart(sequence, true, 960 + 3840), 0);
    // Past the end the start is held at the last tick, 7680 - 1.
    EXPECT_EQ(transport::playStart(sequence, false, 960 + 99999), 7679);
    sequence.loopEnabled = true;
    sequence.loopStart = 1920;
    // An enabled loop wins over both the cursor and the request to play from the start.
    EXPECT_EQ(transport::playStart(sequence, true, 960 + 3840), 1920);
    // A default sequence gives 0 even for a cursor at 5000.
    EXPECT_EQ(transport::playStart(PlaybackSequence{}, false, 5000), 0);
}

TEST(Transport, ASelectionLoopsWholeBarsOrFromAnchorToTheEndOfTheLastBeat)
{
    TestScore score(1, 3);
    score.beats(0, 0, 0, 4, 4).beats(0, 1, 0, 2, 2).beats(0, 2, 0, 4, 4);
    const tesk::Score built = score.build();
    const auto& bars = built.tracks[0].measures;
    // The points come in backwards and the earlier one lies 1920 ticks into its bar. Whole bars
    // put them in order and widen the range to the start of bar 1 and the end of bar 2.
    const auto whole = transport::selectionRange(built, 0, {2, bars[2].start}, {1, bars[1].start + 1920}, true);
    EXPECT_EQ(whole.start, bars[1].start);
    EXPECT_EQ(whole.end, bars[2].start + bars[2].length);
    // From the second quarter of bar 1 to the first half note of bar 2: that half note plays to its end.
    const auto beats = transport::selectionRange(built, 0, {1, bars[1].start}, {0, bars[0].start + 960}, false);
    EXPECT_EQ(beats.start, bars[0].start + 960);
    // The later point marks where its half note begins, so the note's 1920 ticks are added.
    EXPECT_EQ(beats.end, bars[1].start + 1920);
}

TEST(Transport, OnlyThePortsOfTheHeardTracksAreOpenedAndTheClicksGoToTheFirstPortWithADevice)
{
    // Three tracks on ports 1, 3 and 3; the devices of ports 1-4 as given, a port without one set to "None" unless
    // said otherwise.
    struct Case {
        const char* name;
        // Index 0 is port 1, and a negative value is a port without a device.
        std::array<int, 4> devices;
        bool mute[3];
        bool solo[3];
        // The device to open for each port, -1 where the port stays closed.
        std::array<int, 4> ports;
        // Index from 0 of a port opened for the clicks alone, or -1 when none is opened just for
        // them; clickPort counts from 1, so slot 1 goes with port 2.
        int clicksOnlySlot;
        int clickPort;
        bool clicksHeard;
        // Silent and missing are separate results: tracks whose ports are set to "None" or that
        // are all muted give silent, while tracks whose devices are gone give missing and not
        // silent.
        bool silent;
        bool missing;
        // Stays last so that rows can leave it out and get false.
        bool gone = false; // the ports without a device name devices that are gone rather than "None"
    };
    const Case cases[] = {
        {"every track heard, the clicks beside them on port 1", {0, 1, 2, 3}, {}, {}, {0, -1, 2, -1}, -1, 1, true, false,
         false},
        {"port 1 none: the clicks alone on port 2", {-1, 1, 2, 3}, {}, {}, {-1, 1, 2, -1}, 1, 2, true, false, false},
        {"port 2 on the device of port 3: opened with it", {-1, 2, 2, 3}, {}, {}, {-1, 2, 2, -1}, -1, 2, true, false,
         false},
        {"the first track muted: port 1 serves the clicks alone", {0, 1, 2, 3}, {true, false, false}, {},
         {0, -1, 2, -1}, 0, 1, true, false, false},
        {"the first track soloed", {0, 1, 2, 3}, {}, {true, false, false}, {0, -1, -1, -1}, -1, 1, true, false, false},
        {"every port none: silent, clicks unheard on port 1", {-1, -1, -1, -1}, {}, {}, {-1, -1, -1, -1}, -1, 1, false,
         true, false},
        {"the tracks' devices gone", {-1, -1, -1, 3}, {}, {}, {-1, -1, -1, 3}, 3, 4, true, false, true, true},
        {"every track muted: only the clicks", {-1, -1, -1, 3}, {true, true, true}, {}, {-1, -1, -1, 3}, 3, 4, true,
         true, false},
    };
    for (const Case& c : cases) {
        TestScore score(3, 1);
        const int ports[] = {1, 3, 3};
        for (int t = 0; t < 3; ++t) {
            score.song()["tracks"][t]["port"] = ports[t];
            score.song()["tracks"][t]["isMute"] = c.mute[t];
            score.song()["tracks"][t]["isSolo"] = c.solo[t];
        }
        // The device list holds -1 both for "None" and for a device that is gone, so this second
        // array is what lets the plan tell the two apart.
        std::array<bool, 4> setToNone{};
        for (std::size_t port = 0; port < 4; ++port)
            setToNone[port] = c.devices[port] < 0 && !c.gone;
        const transport::OutputPlan plan = transport::outputPlan(score.song(), c.devices, setToNone);
        EXPECT_EQ(plan.ports, c.ports) << c.name;
        EXPECT_EQ(plan.clicksOnlySlot, c.clicksOnlySlot) << c.name;
        EXPECT_EQ(plan.clickPort, c.clickPort) << c.name;
        EXPECT_EQ(plan.clicksHeard, c.clicksHeard) << c.name;
        EXPECT_EQ(plan.silent, c.silent) << c.name;
        EXPECT_EQ(plan.missing, c.missing) << c.name;
    }
}

TEST(Transport, TheTempoCoefficientReadsAsAFactor)
{
    EXPECT_EQ(transport::coefficientText(50), QStringLiteral("x 0.50"));
    EXPECT_EQ(transport::coefficientText(175), QStringLiteral("x 1.75"));
    // The digits at the end of the name are the percentage, the leading zero ignored; a name
    // without digits there gives 0.
    EXPECT_EQ(transport::coefficientPercent(QStringLiteral("Tempo_Coefficient075")), 75);
    EXPECT_EQ(transport::coefficientPercent(QStringLiteral("Tempo_CoefficientX")), 0);
}

TEST(PlaybackFollow, TheViewMovesOnlyWhenThePlayheadLeavesItWithScreenScrolling)
{
    using tesk::follow::verticalScroll;
    const struct {
        const char* name;
        int current;
        double y;
        bool screenScroll;
        int value;
    } cases[] = {
        {"in view with screen scrolling: kept", 100, 300, true, 100},
        {"below the view: the playhead near the top", 100, 900, true, 871},
        {"above the view", 500, 300, true, 271},
        {"without screen scrolling every bar moves the view", 100, 300, false, 271},
        {"near the top of the score", 100, 10, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verticalScroll(c.current, 5000, c.y, 100, 600, c.screenScroll, 1.0, false).value, c.value) << c.name;
    // The wanted 871 lies beyond the scroll bar's maximum of 200, so the caller is told to raise
    // it.
    EXPECT_TRUE(verticalScroll(0, 200, 900, 100, 600, false, 1.0, false).raiseMaximum);
    // With the last flag set, the middle of the playhead, 900 + 50, comes to the middle of the
    // view: 950 - 300 = 650.
    EXPECT_EQ(verticalScroll(0, 5000, 900, 100, 600, true, 1.0, true).value, 650);
    // A tall playhead that would end below the view is pulled up so that its bottom shows.
    EXPECT_EQ(verticalScroll(0, 5000, 900, 580, 600, true, 1.0, false).value, 880);
}

TEST(PlaybackFollow, TheHorizontalLayoutKeepsTheBarBeforeThePlayedOneInView)
{
    using tesk::follow::horizontalBarScroll;
    EXPECT_EQ(horizontalBarScroll(0, 3, 400, 600, 150, 800, true), 0);
    // The bar ends at 1100, outside the 800 wide view, so the view moves to the start of the bar
    // before it: 900 - 200 = 700.
    EXPECT_EQ(horizontalBarScroll(0, 5, 900, 1100, 200, 800, true), 700);
    EXPECT_EQ(horizontalBarScroll(700, 5, 900, 1100, 200, 800, false), 700);
    // The first bar has none before it, and the result stops at 0 rather than -200.
    EXPECT_EQ(horizontalBarScroll(700, 0, 0, 200, 200, 800, false), 0);
    // No value means the playhead is in view and nothing scrolls. Beyond the right edge its own
    // right side is brought to the edge, 900 + 8 - 800 = 108; beyond the left edge the view starts
    // at the playhead.
    EXPECT_EQ(tesk::follow::horizontalScroll(0, 100, 8, 800), std::nullopt);
    EXPECT_EQ(tesk::follow::horizontalScroll(0, 900, 8, 800), 108);
    EXPECT_EQ(tesk::follow::horizontalScroll(300, 100, 8, 800), 100);
}

TEST(MixerCommands, AVolumeCommandCarriesTheStoredLevelOfItsTracksBothChannels)
{
    const tesk::Json song{{"tracks",
                           {{{"port", 2}, {"channel", {{"channel", 3}, {"effectChannel", 4}, {"volume", 128}}}},
                            {{"channel", {{"channel", 0}, {"effectChannel", 16}, {"balance", 40}}}}}}};
    using Live = tesk::midi::LiveController;
    // Each entry pairs the track index with a packed message, read here from the low byte up: 0xB3
    // is a control change on channel 3, 07 the volume controller, 7F the value and 01 the port
    // counted from 0. The stored 128 is held at 127, the highest MIDI value.
    EXPECT_EQ(tesk::mixer::levelControllers(song, {0}, "volume"), (std::vector<Live>{{0, 0x017F07B3u}, {0, 0x017F07B4u}}));
    // The missing port counts as port 1, giving a top byte of 0. Effect channel 16 lies outside
    // MIDI's 0 to 15 and gets no message, and track 7, which does not exist, is passed over.
    EXPECT_EQ(tesk::mixer::levelControllers(song, {1, 7}, "balance"), (std::vector<Live>{{1, 0x00280AB0u}}));
}

}
