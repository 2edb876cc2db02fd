// The player on the recording backend, with fast tempos so that each run takes a moment. Times are checked only
// where a busy machine cannot break them: nothing is sent before it is due, and the instants the player meant each
// message for, which the backend logs beside its arrival, are the music's. How late a message comes is the
// benchmark's business.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "playback/mac/midi_status.h"
#include "playback/player/player.h"
#include "playback/player/schedule.h"
#include "playback/sequence_assembly.h"
#include "tests/common/recording_backend.h"
#include "tests/playback/channel_hungry_band.h"
#include "tests/playback/player/sequence_builder.h"
#include "tests/playback/visited_channel.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tesk::midi::Player;
using tesk::testing::packed;
using tesk::testing::SequenceBuilder;
using tesk::testing::sentMessages;
namespace recording = tesk::midi::recording;

constexpr std::array<int, 4> devicesOnePort{1, -1, -1, -1};
constexpr std::array<int, 4> noDelays{0, 0, 0, 0};

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s)
{
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

bool sent(std::uint32_t message, std::size_t count = 1, std::chrono::milliseconds timeout = 10s)
{
    return tesk::testing::waitForMessages([message](std::uint32_t m) { return m == message; }, count, timeout);
}

std::size_t countOf(const std::vector<std::uint32_t>& messages, std::uint32_t message)
{
    return std::size_t(std::count(messages.begin(), messages.end(), message));
}

// Microseconds from one logged message's due instant to another's.
long long dueApart(const recording::Sent& from, const recording::Sent& to)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(to.due - from.due).count();
}

// The messages before the outputs were reset at the end of the run.
std::vector<recording::Sent> beforeReset()
{
    auto log = recording::sent();
    const auto reset = std::find_if(log.begin(), log.end(), [](const recording::Sent& s) { return s.message == 0x78B0u; });
    log.erase(reset, log.end());
    return log;
}

// Every note-on of the log is followed, later, by its note-off.
void expectEveryNoteReleased(const std::vector<std::uint32_t>& messages)
{
    std::map<std::uint32_t, int> sounding;
    for (const std::uint32_t message : messages) {
        const std::uint32_t key = (message & 0x7F0F) | 0x90;
        if (tesk::testing::noteOnMessage(message))
            ++sounding[key];
        else if (tesk::testing::noteOffMessage(message) && sounding[key] > 0)
            --sounding[key];
    }
    for (const auto& [key, count] : sounding)
        EXPECT_EQ(count, 0) << "note " << ((key >> 8) & 0x7F) << " on channel " << (key & 0x0F) + 1;
}

struct PlayerFixture : ::testing::Test {
    tesk::testing::RecordingBackendScope backend;
};

TEST_F(PlayerFixture, EventsGoOutInSequenceOrderNeverBeforeTheirTimeAndTheRunEndsWithEveryNoteReleased)
{
    SequenceBuilder builder;
    builder.tempo(0, 600).tempo(4800, 300);
    for (int i = 0; i < 10; ++i)
        builder.note(0, i * 480, 240, 60 + i);
    for (int i = 0; i < 5; ++i)
        builder.note(0, 4800 + i * 480, 240, 72 + i, 1);
    const PlaybackSequence sequence = builder.build();
    const tesk::midi::TempoMap tempoMap(sequence.tempos);

    Player player(false);
    const auto started = Clock::now();
    player.play(sequence, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    EXPECT_EQ(player.takeError(), "");
    EXPECT_EQ(player.playedTick(), sequence.length);

    const auto log = beforeReset();
    ASSERT_EQ(log.size(), sequence.events.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].message, sequence.events[i].message) << i;
        const auto due = started + std::chrono::microseconds(std::int64_t(tempoMap.time(sequence.events[i].tick) * 1000));
        EXPECT_GE(log[i].time, due - 1ms) << i;
        EXPECT_GE(log[i].time, log[i].due) << i;
    }
    // Notes every 50 ms at 600 bpm, every 100 ms from tick 4800 at 300 bpm, each held half that: the instants the
    // player meant, however late a busy machine let it send them.
    for (std::size_t note = 0; note < 15; ++note) {
        const long long onset = note < 10 ? 50000LL * note : 500000LL + 100000LL * (note - 10);
        const long long length = note < 10 ? 25000 : 50000;
        EXPECT_NEAR(dueApart(log[0], log[2 * note]), onset, 2) << "note-on " << note;
        EXPECT_NEAR(dueApart(log[2 * note], log[2 * note + 1]), length, 2) << "note " << note << " held";
    }
    const auto all = sentMessages();
    EXPECT_EQ(countOf(all, 0x78B0u), 1U);
    EXPECT_EQ(countOf(all, 0x7BBFu), 1U);
}

TEST_F(PlayerFixture, TheCountInClicksItsBeatsBeforeTheMusicStarts)
{
    PlaybackSequence sequence = SequenceBuilder().tempo(0, 600).note(0, 0, 240, 60).build();
    sequence.countInBeats = 4;
    sequence.countInBeatTicks = 960;
    sequence.clickVelocity = 80;
    Player player(false);
    player.play(sequence, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    const auto log = beforeReset();
    ASSERT_GE(log.size(), 9U);
    const std::uint32_t expected[] = {packed(0x99, 37, 127), packed(0x89, 37, 0), packed(0x99, 37, 80),
                                      packed(0x89, 37, 0),   packed(0x99, 37, 80), packed(0x89, 37, 0),
                                      packed(0x99, 37, 80),  packed(0x89, 37, 0), packed(0x90, 60, 100)};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(log[i].message, expected[i]) << i;
    const auto first = log[0].time;
    for (std::size_t beat = 1; beat < 4; ++beat)
        EXPECT_GE(log[2 * beat].time - first, beat * 100ms - 1ms) << beat;
    EXPECT_GE(log[8].time - first, 399ms);
    // A click every 100 ms, each 25 ms long (a quarter of its beat), and the music on the fifth beat.
    for (std::size_t beat = 0; beat < 4; ++beat) {
        EXPECT_NEAR(dueApart(log[0], log[2 * beat]), 100000LL * beat, 2) << "click " << beat;
        EXPECT_NEAR(dueApart(log[2 * beat], log[2 * beat + 1]), 25000, 2) << "click " << beat << " held";
    }
    EXPECT_NEAR(dueApart(log[0], log[8]), 400000, 2) << "the first note";
}

TEST_F(PlayerFixture, TheMetronomeSwitchedWhilePlayingStartsAndStopsTheClicks)
{
    SequenceBuilder builder;
    builder.tempo(0, 600).note(0, 0, 28800, 60);
    for (int i = 0; i < 60; ++i)
        builder.click(i * 480);
    Player player(false);
    player.play(builder.build(), devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(sent(packed(0x90, 60, 100)));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(countOf(sentMessages(), packed(0x99, 37, 90)), 0U);
    player.setMetronome(true);
    ASSERT_TRUE(sent(packed(0x99, 37, 90), 2));
    player.setMetronome(false);
    ASSERT_TRUE(eventually([&] { return player.statistics().metronomeUpdates == 2; })) << "the player took it";
    const std::size_t clicks = countOf(sentMessages(), packed(0x99, 37, 90));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(countOf(sentMessages(), packed(0x99, 37, 90)), clicks);
    player.stop();
    expectEveryNoteReleased(sentMessages());
    EXPECT_EQ(countOf(sentMessages(), 0x7BBFu), 1U) << "the outputs were not reset";
}

// Clicks on a port of their own: a note on device 1 (slot 1), a click every beat on device 2 (slot 2).
PlaybackSequence musicWithClicksOnTheSecondPort()
{
    SequenceBuilder builder;
    builder.tempo(0, 600).note(0, 0, 19200, 60);
    for (int i = 0; i < 40; ++i) {
        builder.event(i * 480, packed(0x99, 37, 90, 1), 3, -2);
        builder.event(i * 480 + 120, packed(0x89, 37, 0, 1), 2, -2);
    }
    return builder.build();
}

bool sentTo(int device, std::uint32_t message)
{
    const auto log = recording::sent();
    return std::any_of(log.begin(), log.end(),
                       [&](const recording::Sent& s) { return s.device == device && s.message == message; });
}

// The clicks' own device is opened when they are first heard: switched on while playing, they sound at once.
TEST_F(PlayerFixture, TheClicksOwnPortOpensWhenTheMetronomeIsSwitchedOnWhilePlaying)
{
    Player player(false);
    player.play(musicWithClicksOnTheSecondPort(), {1, 2, -1, -1}, 0, noDelays, false, 1);
    ASSERT_TRUE(sent(packed(0x90, 60, 100)));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(recording::opens(2), 0) << "no click is heard yet";
    player.setMetronome(true);
    ASSERT_TRUE(eventually([] { return sentTo(2, packed(0x99, 37, 90)); }));
    EXPECT_EQ(recording::opens(2), 1);
    EXPECT_TRUE(player.running());
    player.stop();
    EXPECT_EQ(player.takeError(), "");
    EXPECT_EQ(player.takeClicksError(), "");
}

// A count-in is heard through the clicks' port with the metronome off.
TEST_F(PlayerFixture, ACountInOpensTheClicksOwnPort)
{
    PlaybackSequence sequence = musicWithClicksOnTheSecondPort();
    sequence.countInBeats = 2;
    sequence.countInBeatTicks = 960;
    Player player(false);
    player.play(std::move(sequence), {-1, 2, -1, -1}, 0, noDelays, false, 1);
    ASSERT_TRUE(eventually([] { return sentTo(2, packed(0x99, 37, 127)); }));
    player.stop();
    EXPECT_EQ(player.takeClicksError(), "");
}

// The clicks' own device cannot open: they are silent, the music plays to its end, and the failure is kept apart
// from the player's error, which would mean that playback failed.
TEST_F(PlayerFixture, AClicksOwnPortThatCannotOpenSilencesTheClicksAlone)
{
    recording::failOpen(2, -10851);
    SequenceBuilder builder;
    builder.tempo(0, 600).note(0, 0, 1920, 60);
    for (int i = 0; i < 4; ++i) {
        builder.event(i * 480, packed(0x99, 37, 90, 1), 3, -2);
        builder.event(i * 480 + 120, packed(0x89, 37, 0, 1), 2, -2);
    }
    Player player(false);
    player.play(builder.build(), {1, 2, -1, -1}, 0, noDelays, true, 1);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    EXPECT_EQ(player.takeError(), "") << "playback did not fail";
    EXPECT_TRUE(sentTo(1, packed(0x90, 60, 100)));
    EXPECT_TRUE(sentTo(1, packed(0x80, 60, 0)));
    const auto log = recording::sent();
    EXPECT_FALSE(std::any_of(log.begin(), log.end(), [](const recording::Sent& s) { return s.device == 2; }));
    EXPECT_EQ(player.takeClicksError(), tesk::midi::mac::errorText(tesk::midi::mac::audioOutputError));
    EXPECT_EQ(player.takeClicksError(), "");
}

TEST_F(PlayerFixture, MutingATrackEndsItsNoteAtOnceAndUnmutingStrikesItAgain)
{
    const PlaybackSequence sequence =
        SequenceBuilder().tempo(0, 120).note(0, 0, 19200, 60).note(1, 0, 19200, 64, 1).build();
    Player player(false);
    player.play(sequence, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(sent(packed(0x91, 64, 100)));
    player.setAudibleTracks({true, false});
    EXPECT_TRUE(sent(packed(0x81, 64, 0), 1, 2000ms));
    player.setAudibleTracks({true, true});
    EXPECT_TRUE(sent(packed(0x91, 64, 100), 2, 2000ms));
    EXPECT_EQ(countOf(sentMessages(), packed(0x80, 60, 0)), 0U);
    player.stop();
    expectEveryNoteReleased(sentMessages());
}

// The volume (controller 7) in force on the channel each time the key is struck there at or after log entry `from`:
// the last volume sent on that channel before the strike, -1 when it was never set.
std::vector<int> volumesAtStrikes(const std::vector<recording::Sent>& log, std::size_t from, int channel, int key)
{
    std::vector<int> volumes;
    int volume = -1;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::uint32_t message = log[i].message;
        if (i >= from && tesk::testing::noteOnMessage(message) && (message & 0x7FFF) == packed(0x90 | channel, key, 0))
            volumes.push_back(volume);
        if ((message & 0xFFFF) == packed(0xB0 | channel, 7, 0))
            volume = tesk::testing::secondData(message);
    }
    return volumes;
}

// The volume messages of the log from entry `from` on.
std::vector<std::uint32_t> volumesFrom(std::size_t from)
{
    std::vector<std::uint32_t> volumes;
    const auto log = recording::sent();
    for (std::size_t i = from; i < log.size(); ++i)
        if ((log[i].message & 0xFFF0) == packed(0xB0, 7, 0))
            volumes.push_back(log[i].message);
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}

// A key struck on a channel, and the volume in force at each of its strikes in one run, by hand: the volume of the
// track the notes belong to, live where it was set.
struct Strikes {
    const char* what;
    int channel;
    int key;
    std::vector<int> volumes;
};

// Runs of a score's sequence on a persistent player that holds at the end of each run, so that every live change
// lands between runs and what it sends at once, and what each replay from the start sends, does not depend on when
// this thread wakes.
class LiveVolumeRuns {
public:
    explicit LiveVolumeRuns(const tesk::testing::TestScore& score)
        : sequence_(tesk::buildPlaybackSequence(score.build(), 0))
    {
    }

    Player& player() { return player_; }

    // Plays the sequence through, from the start the first time, then again from the start.
    bool run()
    {
        if (started_)
            player_.seek(0);
        else
            player_.play(sequence_, devicesOnePort, 0, noDelays, false);
        started_ = true;
        return eventually([&] { return player_.playedTick() == sequence_.length; });
    }

    bool liveUpdates(std::int64_t count)
    {
        return eventually([&] { return player_.statistics().controllerUpdates == count; });
    }

    // The strikes of the run that began at log entry `from`.
    static void expect(std::size_t from, const std::vector<Strikes>& strikes, const char* run)
    {
        const auto log = recording::sent();
        for (const Strikes& strike : strikes)
            EXPECT_EQ(volumesAtStrikes(log, from, strike.channel, strike.key), strike.volumes) << run << ": " << strike.what;
    }

private:
    PlaybackSequence sequence_;
    Player player_{true};
    bool started_ = false;
};

// The channel-hungry band at 240 bpm, a bar a second. Bar 1: track 1 (channel 0, volume 90) slides E4 to F#4 legato
// over a held B3, and its effect channel 1 is track 2's own (volume 70, a held B3), so the glide borrows channel 2,
// which track 3 (channel 3, volume 50) keeps for its effects. Bar 2: track 3 bends G4 there over a B3 held on its
// own channel.
TEST_F(PlayerFixture, ALiveVolumeFollowsTheTrackOfEachNoteOnABorrowedEffectChannel)
{
    tesk::testing::TestScore score = tesk::testing::channelHungryBand();
    score.song()["tempo"] = 240;
    score.channel(1)["volume"] = 70;
    tesk::Json& bent = score.beat(2, 1, 0, 4)["notes"][0];
    bent["value"] = 3;
    bent["effect"]["bend"] = tesk::testing::TestScore::bend({{0, 0}, {12, 4}});
    score.beat(2, 1, 1, 1)["notes"][0]["string"] = 2;
    LiveVolumeRuns runs(score);
    Player& player = runs.player();

    ASSERT_TRUE(runs.run());
    LiveVolumeRuns::expect(0,
                           {{"track 1's glide on channel 2", 2, 64, {90}},
                            {"track 1's held note", 0, 59, {90}},
                            {"track 2's held note", 1, 59, {70}},
                            {"track 3's bend on channel 2", 2, 67, {50}},
                            {"track 3's held note", 3, 59, {50}}},
                           "as written");

    // Track 3 down to 20, as the mixer sends it: on its own and its effect channel. Channel 2 last carried track
    // 3's bend, so both take it at once.
    std::size_t mark = recording::sent().size();
    player.setControllers({{2, packed(0xB3, 7, 20)}, {2, packed(0xB2, 7, 20)}});
    ASSERT_TRUE(runs.liveUpdates(1));
    EXPECT_EQ(volumesFrom(mark), (std::vector<std::uint32_t>{packed(0xB2, 7, 20), packed(0xB3, 7, 20)}));

    mark = recording::sent().size();
    player.setAudibleTracks({true, true, false});
    ASSERT_TRUE(runs.run());
    LiveVolumeRuns::expect(mark,
                           {{"track 1's glide keeps its own volume on track 3's channel", 2, 64, {90}},
                            {"track 1's held note", 0, 59, {90}},
                            {"track 2's held note", 1, 59, {70}},
                            {"track 3's bend, muted", 2, 67, {}}},
                           "track 3 at 20 and muted");

    // Track 1 down to 40 on its own channel and on channel 1, which it names for its effects but track 2 sets:
    // only channel 0 takes it at once; channel 2 last carried track 3 and waits for track 1's next glide.
    mark = recording::sent().size();
    player.setControllers({{0, packed(0xB0, 7, 40)}, {0, packed(0xB1, 7, 40)}});
    ASSERT_TRUE(runs.liveUpdates(2));
    EXPECT_EQ(volumesFrom(mark), std::vector<std::uint32_t>{packed(0xB0, 7, 40)});

    mark = recording::sent().size();
    player.setAudibleTracks({});
    ASSERT_TRUE(runs.run());
    LiveVolumeRuns::expect(mark,
                           {{"track 1's glide takes track 1's live volume", 2, 64, {40}},
                            {"track 1's held note", 0, 59, {40}},
                            {"track 2's held note keeps track 2's", 1, 59, {70}},
                            {"track 3's bend takes track 3's live volume", 2, 67, {20}},
                            {"track 3's held note", 3, 59, {20}}},
                           "track 1 at 40, track 3 at 20");
    player.stop();
    expectEveryNoteReleased(sentMessages());
}

// The visited channel at 240 bpm, a bar a second, both tracks at volume 80: track 1 bends and dives on track 2's
// channel 1 between track 2's notes (see visitedChannel), and track 2's mix table turns it to 72 in bar 2. Each note
// takes the live volume of its own track, though both tracks send the same value there.
TEST_F(PlayerFixture, ALiveVolumeFollowsTheTrackOfEachNoteOnAChannelAnotherTrackVisits)
{
    tesk::testing::TestScore score = tesk::testing::visitedChannel();
    score.song()["tempo"] = 240;
    score.channel(0)["volume"] = 80;
    score.channel(1)["volume"] = 80;
    LiveVolumeRuns runs(score);
    Player& player = runs.player();

    ASSERT_TRUE(runs.run());
    LiveVolumeRuns::expect(0,
                           {{"track 1's bend and dive on channel 1", 1, 64, {80, 80}},
                            {"track 1's held notes", 0, 59, {80, 80}},
                            {"track 2's notes", 1, 55, {80, 80, 80, 72, 72}}},
                           "as written");

    // Track 2 down to 20 on its channel, which its own notes set last.
    std::size_t mark = recording::sent().size();
    player.setControllers({{1, packed(0xB1, 7, 20)}});
    ASSERT_TRUE(runs.liveUpdates(1));
    EXPECT_EQ(volumesFrom(mark), std::vector<std::uint32_t>{packed(0xB1, 7, 20)});
    mark = recording::sent().size();
    ASSERT_TRUE(runs.run());
    LiveVolumeRuns::expect(mark,
                           {{"track 1's bend and dive keep track 1's volume", 1, 64, {80, 80}},
                            {"track 2's notes take track 2's live volume, its mix table's too", 1, 55, {20, 20, 20, 20, 20}}},
                           "track 2 at 20");

    // Track 1 down to 40 on its own channel and on channel 1, which it names for its effects but track 2 set last:
    // only channel 0 takes it at once, channel 1 with track 1's next notes there.
    mark = recording::sent().size();
    player.setControllers({{0, packed(0xB0, 7, 40)}, {0, packed(0xB1, 7, 40)}});
    ASSERT_TRUE(runs.liveUpdates(2));
    EXPECT_EQ(volumesFrom(mark), std::vector<std::uint32_t>{packed(0xB0, 7, 40)});
    mark = recording::sent().size();
    ASSERT_TRUE(runs.run());
    LiveVolumeRuns::expect(mark,
                           {{"track 1's bend and dive take track 1's live volume", 1, 64, {40, 40}},
                            {"track 1's held notes", 0, 59, {40, 40}},
                            {"track 2's notes keep track 2's", 1, 55, {20, 20, 20, 20, 20}}},
                           "track 1 at 40, track 2 at 20");
    player.stop();
    expectEveryNoteReleased(sentMessages());
}

TEST_F(PlayerFixture, ASeekEndsNotesCentresBendsReselectsTheRangeChasesControllersThenStrikesHeldNotes)
{
    const PlaybackSequence sequence = SequenceBuilder()
                                          .tempo(0, 60)
                                          .controller(0, 0, 121, 0, 0, 0)
                                          .controller(0, 0, 0, 1)
                                          .event(0, packed(0xC0, 40, 0), 2)
                                          .controller(0, 0, 101, 0)
                                          .controller(0, 0, 100, 0)
                                          .controller(0, 0, 6, 12)
                                          .event(100, packed(0xE1, 0, 80), 1)
                                          .note(0, 0, 20000, 60)
                                          .build();
    Player player(false);
    player.play(sequence, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(sent(packed(0xE1, 0, 80)));
    const std::size_t before = sentMessages().size();
    player.seek(50);
    EXPECT_EQ(player.playedTick(), 50);
    ASSERT_TRUE(sent(packed(0x90, 60, 100), 2));
    const auto all = sentMessages();
    const std::vector<std::uint32_t> afterSeek(all.begin() + std::ptrdiff_t(before), all.end());
    EXPECT_EQ(afterSeek, (std::vector<std::uint32_t>{
                             packed(0x80, 60, 0), packed(0xE1, 0, 64), packed(0xB0, 121, 0), packed(0xB0, 0, 1),
                             packed(0xC0, 40, 0), packed(0xB0, 101, 0), packed(0xB0, 100, 0), packed(0xB0, 6, 12),
                             packed(0xB0, 100, 0), packed(0xB0, 101, 0), packed(0x90, 60, 100)}));
    player.stop();
}

TEST_F(PlayerFixture, PortsOnOneDeviceShareItsOutputAndTheFirstPortsDelay)
{
    const PlaybackSequence sequence = SequenceBuilder()
                                          .tempo(0, 120)
                                          .note(0, 0, 100, 60, 2, 2)    // port 3: same device as port 1
                                          .note(1, 288, 100, 64, 1, 1)  // port 2, due 150 ms
                                          .build();
    Player player(false);
    player.play(sequence, {1, 2, 1, -1}, 0, {0, 0, 300, 0}, false);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    const auto log = beforeReset();
    ASSERT_EQ(log.size(), 4U);
    EXPECT_EQ(log[0].message, packed(0x92, 60, 100));
    EXPECT_EQ(log[0].device, 1);
    EXPECT_EQ(log[2].message, packed(0x91, 64, 100));
    EXPECT_EQ(log[2].device, 2);
    EXPECT_EQ(recording::opens(1), 1);
}

TEST_F(PlayerFixture, ANoteAcrossTheLoopEndIsReleasedEachPassAndNeverCutInTheNext)
{
    for (const int delay : {0, -50}) {
        recording::clear();
        PlaybackSequence sequence = SequenceBuilder().tempo(0, 600).note(0, 0, 1920, 60).length(1920).build();
        PlaybackLoopSettings loop;
        loop.loop = true;
        loop.startTick = 0;
        loop.endTick = 960;
        sequence.applyLoop(loop);
        Player player(false);
        player.play(sequence, devicesOnePort, 0, {delay, 0, 0, 0}, false);
        ASSERT_TRUE(eventually([&] { return player.passes() >= 4; })) << delay;
        player.stop();
        std::vector<std::uint32_t> notes;
        for (const std::uint32_t message : sentMessages())
            if ((message & 0xFF00) == (60u << 8) && (message & 0xE0) == 0x80)
                notes.push_back(message);
        ASSERT_GE(notes.size(), 8U) << delay;
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_EQ(notes[i], i % 2 == 0 ? packed(0x90, 60, 100) : packed(0x80, 60, 0)) << delay << " at " << i;
        EXPECT_EQ(notes.size() % 2, 0U) << delay;
    }
}

TEST_F(PlayerFixture, TheSpeedTrainerPlaysEachPassFasterUpToTheTarget)
{
    PlaybackSequence sequence = SequenceBuilder().tempo(0, 600).note(0, 0, 240, 60).length(480).build();
    PlaybackLoopSettings loop;
    loop.loop = true;
    loop.speedTrainer = true;
    loop.startPercent = 50;
    loop.targetPercent = 100;
    loop.stepPercent = 10;
    loop.startTick = 0;
    loop.endTick = 480;
    sequence.applyLoop(loop);
    Player player(false);
    const auto started = Clock::now();
    player.play(sequence, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(eventually([&] { return player.passes() >= 10; }, 20s));
    player.stop();
    std::vector<recording::Sent> strikes;
    for (const auto& s : recording::sent())
        if (s.message == packed(0x90, 60, 100))
            strikes.push_back(s);
    ASSERT_GE(strikes.size(), 11U);
    // A pass of 480 ticks lasts 50 ms at 600 bpm: 100 ms at 50 %, 50 ms from the sixth pass on. No pass may
    // start before the passes ahead of it have had their time, and each lasts its own.
    const double percents[] = {50, 60, 70, 80, 90, 100, 100, 100, 100, 100};
    auto due = std::chrono::microseconds(0);
    for (std::size_t pass = 0; pass < 10; ++pass) {
        due += std::chrono::microseconds(std::int64_t(5000000 / percents[pass]));
        EXPECT_GE(strikes[pass + 1].time - started, due - 1ms) << pass;
        EXPECT_NEAR(dueApart(strikes[pass], strikes[pass + 1]), 5000000 / percents[pass], 3) << "pass " << pass;
    }
}

TEST_F(PlayerFixture, AFailedSendEndsTheRunWithItsTextAndResetsTheOutputs)
{
    SequenceBuilder builder;
    builder.tempo(0, 600);
    for (int i = 0; i < 20; ++i)
        builder.note(0, i * 240, 120, 60);
    recording::failSend(5);
    Player player(false);
    player.play(builder.build(), devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    EXPECT_EQ(player.takeError(), tesk::midi::mac::errorText(tesk::midi::mac::messageSendError));
    EXPECT_EQ(player.takeError(), "");
    const auto all = sentMessages();
    EXPECT_EQ(countOf(all, packed(0x90, 60, 100)), 2U);
    EXPECT_EQ(countOf(all, 0x78B0u), 1U);
}

TEST_F(PlayerFixture, ADeviceThatCannotOpenEndsTheRunWithItsText)
{
    recording::failOpen(2, -10851);
    Player player(false);
    player.play(SequenceBuilder().note(0, 0, 100, 60).build(), {1, 2, -1, -1}, 0, noDelays, false);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    EXPECT_EQ(player.takeError(), tesk::midi::mac::errorText(tesk::midi::mac::audioOutputError));
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(PlayerFixture, ADestinationThatStopsReadingDoesNotHoldUpTheStop)
{
    Player player(false);
    player.play(SequenceBuilder().tempo(0, 600).note(0, 0, 96000, 60).build(), devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(sent(packed(0x90, 60, 100)));
    recording::setStalled(1, true);
    const auto before = Clock::now();
    player.stop();
    EXPECT_LT(Clock::now() - before, 2s);
    EXPECT_FALSE(player.running());
}

TEST_F(PlayerFixture, PlayingOnNoDeviceOnlyStopsAndAStartPastTheEndPlaysNothing)
{
    const PlaybackSequence sequence = SequenceBuilder().tempo(0, 120).note(0, 0, 9600, 60).build();
    Player player(false);
    player.play(sequence, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(sent(packed(0x90, 60, 100)));
    player.play(sequence, {-1, -1, -1, -1}, 0, noDelays, false);
    EXPECT_FALSE(player.running());
    expectEveryNoteReleased(sentMessages());

    recording::clear();
    player.play(sequence, devicesOnePort, sequence.length + 5000, noDelays, false);
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    EXPECT_EQ(player.playedTick(), sequence.length);
    EXPECT_EQ(countOf(sentMessages(), packed(0x90, 60, 100)), 0U);
}

TEST_F(PlayerFixture, PlayingSilentlyMovesThePlayedTickAndSendsNothing)
{
    const PlaybackSequence sequence = SequenceBuilder().tempo(0, 600).note(0, 0, 1920, 60).build();
    Player player(false);
    player.playSilently(sequence, 0);
    EXPECT_TRUE(player.running());
    ASSERT_TRUE(eventually([&] { return player.playedTick() > 480; }));
    ASSERT_TRUE(eventually([&] { return !player.running(); }));
    EXPECT_EQ(player.playedTick(), sequence.length);
    EXPECT_TRUE(sentMessages().empty());
    EXPECT_EQ(player.takeError(), "");
}

TEST_F(PlayerFixture, APreviewReplacesTheOneHeldOnTheSameDeviceWithoutReopeningIt)
{
    Player preview(true);
    preview.warmUp(1);
    ASSERT_TRUE(eventually([] { return recording::opens(1) == 1; }));
    EXPECT_TRUE(preview.running());
    preview.playOnDevice(SequenceBuilder().tempo(0, 120).note(-1, 0, 9600, 60).build(), 1, 0);
    ASSERT_TRUE(sent(packed(0x90, 60, 100)));
    preview.playOnDevice(SequenceBuilder().tempo(0, 600).note(-1, 0, 240, 64).build(), 1, 0);
    ASSERT_TRUE(sent(packed(0x80, 64, 0)));
    const auto all = sentMessages();
    const auto released = std::find(all.begin(), all.end(), packed(0x80, 60, 0));
    const auto struck = std::find(all.begin(), all.end(), packed(0x90, 64, 100));
    EXPECT_LT(released, struck);
    EXPECT_EQ(recording::opens(1), 1);
    EXPECT_TRUE(preview.running());
    // Another device restarts the thread on it.
    preview.playOnDevice(SequenceBuilder().tempo(0, 600).note(-1, 0, 240, 67).build(), 2, 0);
    ASSERT_TRUE(sent(packed(0x90, 67, 100)));
    EXPECT_EQ(recording::opens(2), 1);
    preview.stop();
    EXPECT_FALSE(preview.running());
}

TEST_F(PlayerFixture, AReplacementKeepsTheNotesItStillHoldsAndChasesItsControllers)
{
    const PlaybackSequence first =
        SequenceBuilder().tempo(0, 120).event(0, packed(0xC0, 25, 0), 2).note(0, 0, 19200, 60).build();
    const PlaybackSequence second =
        SequenceBuilder().tempo(0, 120).event(0, packed(0xC0, 30, 0), 2).note(0, 0, 19200, 60).build();
    Player player(false);
    player.play(first, devicesOnePort, 0, noDelays, false);
    ASSERT_TRUE(sent(packed(0x90, 60, 100)));
    // Past the note's own tick: a replacement at that very tick would strike it again from the schedule.
    ASSERT_TRUE(eventually([&] { return player.playedTick() > 0; }));
    player.updateSequence(first);
    player.replaceSequence(second);
    ASSERT_TRUE(sent(packed(0xC0, 30, 0)));
    player.stop();
    const auto all = sentMessages();
    const auto program = std::find(all.begin(), all.end(), packed(0xC0, 30, 0));
    EXPECT_EQ(std::find(all.begin(), program, packed(0x80, 60, 0)), program);
    EXPECT_EQ(countOf(all, packed(0x90, 60, 100)), 1U);
}

}
