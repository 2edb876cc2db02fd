// The MIDI input queue: messages from the platform's reader thread wait for the window's drain, in arrival order,
// at most 4,096 of them; reopening forgets what the previous device left, and an unknown source says why.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "playback/input/midi_input.h"
#include "tests/common/recording_backend.h"

namespace {

namespace recording = tesk::midi::recording;

// Polls, because fed bytes reach the queue through another thread. Giving up after ten seconds
// turns a lost message into a failed assertion instead of a hang.
bool waitForQueued(tesk::midi::Input& input, std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (input.queued() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The status sits in the low byte with the data above it, so 0x90, 60, 100 becomes 0x643C90. The
// pair 64, 90 has no status byte of its own and takes over the 0x90 before it.
TEST(MidiInput, MessagesFromTheSourceArriveInOrderAsPackedMessages)
{
    const tesk::testing::RecordingBackendScope backend;
    tesk::midi::Input input;
    ASSERT_EQ(input.open(0), QString());
    std::thread feeder([] { recording::feedInput(0, {0x90, 60, 100, 64, 90, 0x80, 60, 0}); });
    feeder.join();
    ASSERT_TRUE(waitForQueued(input, 3));
    const std::vector<std::uint32_t> expected{0x90u | 60u << 8 | 100u << 16,
                                              0x90u | 64u << 8 | 90u << 16, 0x80u | 60u << 8};
    EXPECT_EQ(input.drain(), expected);
    EXPECT_TRUE(input.drain().empty());
}

TEST(MidiInput, FiveThousandMessagesBetweenDrainsKeepTheFirst4096)
{
    tesk::midi::Input input;
    std::thread sender([&] {
        // The counter is spread over two 7-bit data bytes, so all 5000 messages differ. The last
        // one kept is number 4095, with data 127 and 31: a full queue drops newcomers, not old
        // messages.
        for (std::uint32_t i = 0; i < 5000; ++i)
            input.receive(0x90u | (i % 128) << 8 | ((i / 128) % 128) << 16);
    });
    sender.join();
    const std::vector<std::uint32_t> drained = input.drain();
    ASSERT_EQ(drained.size(), 4096u);
    EXPECT_EQ(drained.front(), 0x90u);
    EXPECT_EQ(drained.back(), 0x90u | (4095u % 128) << 8 | ((4095u / 128) % 128) << 16);
    // Draining makes room again, so a full queue does not stay shut.
    input.receive(0x80u);
    EXPECT_EQ(input.drain(), std::vector<std::uint32_t>{0x80u});
}

TEST(MidiInput, ReopeningDiscardsWhatThePreviousDeviceLeft)
{
    const tesk::testing::RecordingBackendScope backend;
    tesk::midi::Input input;
    ASSERT_EQ(input.open(0), QString());
    recording::feedInput(0, {0x90, 60, 100, 0x90, 62, 100});
    // Both messages must be queued before the reopen, or there would be nothing to discard.
    ASSERT_TRUE(waitForQueued(input, 2));
    ASSERT_EQ(input.open(0), QString());
    EXPECT_EQ(input.queued(), 0u);
    recording::feedInput(0, {0x90, 67, 80});
    ASSERT_TRUE(waitForQueued(input, 1));
    EXPECT_EQ(input.drain(), std::vector<std::uint32_t>{0x90u | 67u << 8 | 80u << 16});
}

TEST(MidiInput, AnUnknownSourceLeavesTheInputClosedWithTheStatusText)
{
    const tesk::testing::RecordingBackendScope backend;
    tesk::midi::Input input;
    // Gives the queue something to lose: even an open that fails empties it.
    input.receive(0x90u);
    EXPECT_EQ(input.open(7), QStringLiteral("The MIDI input device is not connected any more. Choose another input in "
                                            "Settings \u25b8 MIDI Inputs."));
    EXPECT_FALSE(input.isOpen());
    EXPECT_EQ(input.queued(), 0u);
    EXPECT_EQ(tesk::midi::inputDevices().size(), 1u);
}

}
