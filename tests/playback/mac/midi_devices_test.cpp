/*
 * Exercises MIDI output, input, status texts and message bytes, mostly against a recording backend
 * that lists fixed devices, keeps what was sent and can be told to stall or fail. Tests open a
 * device by id, send or feed, and then read the record or the callback's collection. The backend
 * scope has to exist before a device is opened. Input callbacks run on another thread, so their
 * data is guarded by a mutex or atomics. The last test uses the machine's real device lists and is
 * skipped where a sequencer exists.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "playback/mac/devices.h"
#include "playback/mac/input.h"
#include "playback/mac/midi_status.h"
#include "playback/mac/output.h"
#include "playback/mac/recording_backend.h"
#include "playback/mac/sinks.h"
#include "tests/common/recording_backend.h"

namespace {

namespace mac = tesk::midi::mac;
namespace recording = tesk::midi::recording;
using tesk::testing::RecordingBackendScope;

TEST(MidiStatus, ErrorTextSaysWhatFailedAndWhatToDoInWords)
{
    const std::string chooseOutput = "Choose another output in Sound \u25b8 Audio and MIDI Settings.";
    struct Case {
        // A status that is none of the named constants is a negated system error number: -2 brings
        // in the system's text for error 2.
        std::int32_t status;
        std::string text;
    } const cases[] = {
        {0, ""},
        {mac::audioOutputError,
         "No audio output could be opened: no sound server or sound card was found. " + chooseOutput},
        {mac::unknownEndpoint, "The MIDI output device is not connected any more. " + chooseOutput},
        {mac::soundBankError, "The built-in synthesizer could not load its General MIDI sound bank. " + chooseOutput},
        {-2, "The MIDI output failed: No such file or directory (error -2). " + chooseOutput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(mac::errorText(c.status), c.text);
    }
    // These have no fixed wording to compare; the text must avoid the bare generic phrase and
    // still point to the settings.
    for (const std::int32_t status : {mac::invalidPort, mac::messageSendError, mac::synthesizerError, -16}) {
        SCOPED_TRACE(status);
        EXPECT_EQ(mac::errorText(status).find("MIDI/audio error"), std::string::npos);
        EXPECT_NE(mac::errorText(status).find("Audio and MIDI Settings."), std::string::npos);
    }
}

TEST(MidiBytes, ProgramChangeAndChannelPressureHaveTwoBytesAndDataIsSevenBits)
{
    std::uint8_t bytes[3];
    ASSERT_EQ(mac::messageBytes(0x28C5, bytes), 2);
    EXPECT_EQ(bytes[0], 0xC5);
    EXPECT_EQ(bytes[1], 0x28);
    ASSERT_EQ(mac::messageBytes(0x30D0, bytes), 2);
    // The top bit of a data byte is masked off: 0xBC becomes 0x3C and 0xFF becomes 0x7F, so a data
    // byte can never pass for a status.
    ASSERT_EQ(mac::messageBytes(0xFFBC90, bytes), 3);
    EXPECT_EQ(bytes[1], 0x3C);
    EXPECT_EQ(bytes[2], 0x7F);
}

TEST(MidiOutput, AClosedOutputRefusesToSendAndIgnoresReset)
{
    mac::Output output;
    EXPECT_EQ(output.send(0x643C90), mac::invalidPort);
    output.reset();
    EXPECT_FALSE(output.isOpen());
}

TEST(MidiOutput, UnknownIdsFailAndLeaveTheOutputAsItWas)
{
    RecordingBackendScope backend;
    mac::Output output;
    // The ids run from 0 to 2, so -1 and 3 lie just outside on either side.
    EXPECT_EQ(output.open(-1, ""), mac::unknownEndpoint);
    EXPECT_EQ(output.open(3, ""), mac::unknownEndpoint);
    EXPECT_FALSE(output.isOpen());
    ASSERT_EQ(output.open(1, ""), 0);
    // A failed open must not cost the connection already held: the send below still reaches
    // destination 1.
    EXPECT_EQ(output.open(7, ""), mac::unknownEndpoint);
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.send(0x643C91), 0);
    EXPECT_EQ(tesk::testing::sentMessages(1), std::vector<std::uint32_t>{0x643C91});
}

TEST(MidiOutput, TheRecordingBackendListsTheSynthesizerTwoDestinationsAndOneSource)
{
    RecordingBackendScope backend;
    const auto outputs = mac::outputs();
    ASSERT_EQ(outputs.size(), 3U);
    EXPECT_EQ(outputs[0].id, 0);
    EXPECT_EQ(outputs[0].name, "Built-in MIDI Synth");
    EXPECT_EQ(outputs[2].id, 2);
    ASSERT_EQ(mac::inputs().size(), 1U);
    EXPECT_EQ(mac::inputs()[0].id, 0);
}

TEST(MidiOutput, ResetSilencesEveryChannel)
{
    RecordingBackendScope backend;
    mac::Output output;
    ASSERT_EQ(output.open(2, ""), 0);
    output.reset();
    const auto sent = tesk::testing::sentMessages(2);
    // Four messages for each of 16 channels, grouped by channel, so the last entry is channel 16's
    // pitch bend with status 0xEF.
    ASSERT_EQ(sent.size(), 64U);
    EXPECT_EQ(sent[0], 0x78B0u);     // all sound off, channel 1
    EXPECT_EQ(sent[1], 0x7BB0u);     // all notes off
    EXPECT_EQ(sent[2], 0x40B0u);     // sustain off
    EXPECT_EQ(sent[3], 0x4000E0u);   // pitch bend centred
    EXPECT_EQ(sent[63], 0x4000EFu);
}

TEST(MidiOutput, ADestinationThatStopsReadingFailsTheSendInsteadOfBlocking)
{
    RecordingBackendScope backend;
    mac::Output output;
    ASSERT_EQ(output.open(1, ""), 0);
    // A stalled destination stands for one that no longer reads. The send reports it, and reset,
    // which has no status to return, must come back as well.
    recording::setStalled(1, true);
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(output.send(0x643C90), mac::messageSendError);
    output.reset();
    // A generous bound: the point is that neither call waits on the device.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    recording::setStalled(1, false);
    // The output recovers without being reopened once the destination reads again.
    EXPECT_EQ(output.send(0x643C90), 0);
}

TEST(MidiOutput, ARequestedSendFailureReturnsItsStatus)
{
    RecordingBackendScope backend;
    mac::Output output;
    ASSERT_EQ(output.open(0, ""), 0);
    // Counts sends from here: the second one returns -42 and leaves no trace in the record, while
    // the first and third go through.
    recording::failSend(2, -42);
    EXPECT_EQ(output.send(0x643C90), 0);
    EXPECT_EQ(output.send(0x643E90), -42);
    EXPECT_EQ(output.send(0x644090), 0);
    EXPECT_EQ(tesk::testing::sentMessages(0), (std::vector<std::uint32_t>{0x643C90, 0x644090}));
}

TEST(MidiInput, BytesFedFromAnotherThreadReachTheCallbackAsMessages)
{
    RecordingBackendScope backend;
    mac::Input input;
    // An empty callback does no harm here, because the unknown id already refuses the open.
    EXPECT_EQ(input.open(-1, {}), mac::unknownEndpoint);
    EXPECT_EQ(input.open(4, {}), mac::unknownEndpoint);
    EXPECT_FALSE(input.isOpen());

    // The callback appends on a thread other than the one that checks the vector, so both sides
    // take this lock.
    std::mutex mutex;
    std::vector<std::uint32_t> received;
    ASSERT_EQ(input.open(0, [&](std::uint32_t message) {
                  const std::lock_guard<std::mutex> lock(mutex);
                  received.push_back(message);
              }),
              0);
    std::thread feeder([] {
        // The first note is split between the two feeds, and the second has no status byte, so the
        // parser's state must survive from one feed to the next.
        recording::feedInput(0, {0x90, 0x3C});
        recording::feedInput(0, {0x64, 0x3E, 0x64});
    });
    feeder.join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            // Held for the check alone and released before the sleep, so the callback can go on
            // appending.
            const std::lock_guard<std::mutex> lock(mutex);
            if (received.size() >= 2 || std::chrono::steady_clock::now() > deadline)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(received, (std::vector<std::uint32_t>{0x643C90, 0x643E90}));
    }
    EXPECT_EQ(recording::openInputs(), 1);
    input.close();
    EXPECT_EQ(recording::openInputs(), 0);
}

// The feeder keeps sending before, during and after the close, so a callback that outlives it has
// every chance to show up.
TEST(MidiInput, TheCallbackNeverRunsAfterClose)
{
    RecordingBackendScope backend;
    std::atomic<bool> closed{false};
    std::atomic<int> late{0};
    std::atomic<bool> feeding{true};
    mac::Input input;
    ASSERT_EQ(input.open(0, [&](std::uint32_t) {
                  if (closed.load())
                      late.fetch_add(1);
              }),
              0);
    std::thread feeder([&] {
        while (feeding.load())
            recording::feedInput(0, {0x90, 0x3C, 0x64});
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    input.close();
    // Set only after close() has returned. Set earlier, it would count callbacks that were still
    // allowed to run.
    closed.store(true);
    // Leaves time for a late callback while bytes are still being fed.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    feeding.store(false);
    feeder.join();
    EXPECT_EQ(late.load(), 0);
}

bool sequencerPresent()
{
    return access("/dev/snd/seq", F_OK) == 0;
}

TEST(AlsaDevices, WithoutASequencerOnlyTheSynthesizerIsListedAndNothingFails)
{
    if (sequencerPresent())
        GTEST_SKIP() << "this machine has an ALSA sequencer; the lists hold its ports";
    const tesk::testing::RealDevicesScope devices;
    const auto outputs = mac::outputs();
    ASSERT_EQ(outputs.size(), 1U);
    EXPECT_EQ(outputs[0].name, "Built-in MIDI Synth");
    EXPECT_TRUE(mac::inputs().empty());
    mac::Input input;
    // Even id 0 is unknown here, because the input list is empty; among the outputs id 0 is the
    // synthesizer and 1 is the first unknown one.
    EXPECT_EQ(input.open(0, {}), mac::unknownEndpoint);
    mac::Output output;
    EXPECT_EQ(output.open(1, ""), mac::unknownEndpoint);
}

}
