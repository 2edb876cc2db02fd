// Needs a real ALSA sequencer: a note sent to the kernel's "Midi Through" port comes back through its source
// into the input queue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "playback/input/midi_input.h"
#include "playback/mac/devices.h"
#include "playback/mac/output.h"
#include "playback/mac/recording_backend.h"
#include "tests/common/recording_backend.h"

namespace {

// Matches the client name before the colon and leaves the port name open. No match gives -1, which
// cannot be mistaken for an id, since those start at 0.
int throughPort(const std::vector<tesk::midi::mac::DeviceEntry>& list)
{
    for (const auto& entry : list)
        if (entry.name.rfind("Midi Through:", 0) == 0)
            return entry.id;
    return -1;
}

TEST(MidiThrough, ANoteSentToMidiThroughReachesTheInputQueue)
{
    if (access("/dev/snd/seq", F_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
    const tesk::testing::RealDevicesScope devices;
    // Outputs and inputs are numbered separately, so the port is looked up in both lists.
    const int destination = throughPort(tesk::midi::mac::outputs());
    const int source = throughPort(tesk::midi::inputDevices());
    if (destination < 0 || source < 0)
        GTEST_SKIP() << "the sequencer has no \"Midi Through\" port (snd-seq-dummy is not loaded)";
    tesk::midi::Input input;
    // Listening has to start before the send, or the returning note would find no subscriber.
    ASSERT_EQ(input.open(source), QString());
    tesk::midi::mac::Output output;
    ASSERT_EQ(output.open(destination, ""), 0);
    // Note-on for channel 1, key 0x3C, velocity 0x64. On a timeout the drain below comes back
    // empty and fails the comparison.
    ASSERT_EQ(output.send(0x643C90), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (input.queued() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(input.drain(), std::vector<std::uint32_t>{0x643C90u});
}

}
