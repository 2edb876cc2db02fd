// Needs a real ALSA sequencer: a client of the test's own stands for a synthesizer and a keyboard.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "playback/mac/devices.h"
#include "playback/mac/input.h"
#include "playback/mac/output.h"
#include "playback/mac/recording_backend.h"
#include "tests/common/recording_backend.h"

namespace {

namespace mac = tesk::midi::mac;

// Owns one sequencer handle and two ports on it. The capabilities are seen from the other side:
// others write to the sink, so it is listed among the outputs, and they read from the keys, so
// that port is listed among the inputs.
class AlsaClient {
public:
    AlsaClient()
    {
        if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            // A null handle tells the destructor there is nothing to close and lets the test
            // report the failure.
            sequencer = nullptr;
            return;
        }
        snd_seq_set_client_name(sequencer, "Tesk Test Device");
        sink = snd_seq_create_simple_port(sequencer, "Test Sink", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC);
        keys = snd_seq_create_simple_port(sequencer, "Test Keys", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    }
    ~AlsaClient()
    {
        if (sequencer != nullptr)
            snd_seq_close(sequencer);
    }

    snd_seq_t* sequencer = nullptr;
    int sink = -1;
    int keys = -1;
};

int idOf(const std::vector<mac::DeviceEntry>& list, const std::string& name)
{
    for (const auto& entry : list)
        if (entry.name == name)
            return entry.id;
    return -1;
}

TEST(AlsaRoundTrip, AMessageSentToADestinationArrivesAndAKeyReachesTheInput)
{
    if (access("/dev/snd/seq", F_OK) != 0)
        GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is missing)";
    const tesk::testing::RealDevicesScope devices;
    AlsaClient client;
    ASSERT_NE(client.sequencer, nullptr);

    // Devices are listed as client name, colon, port name. Id 0 is the built-in synthesizer, so a
    // real destination starts at 1, while a source may be 0.
    const int destination = idOf(mac::outputs(), "Tesk Test Device:Test Sink");
    ASSERT_GE(destination, 1);
    mac::Output output;
    ASSERT_EQ(output.open(destination, ""), 0);
    ASSERT_EQ(output.send(0x643C90), 0);
    snd_seq_event_t* event = nullptr;
    // The client was opened in blocking mode, so this waits for the event without polling.
    ASSERT_GE(snd_seq_event_input(client.sequencer, &event), 0);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->type, SND_SEQ_EVENT_NOTEON);
    EXPECT_EQ(event->data.note.note, 0x3C);
    EXPECT_EQ(event->data.note.velocity, 0x64);

    const int source = idOf(mac::inputs(), "Tesk Test Device:Test Keys");
    ASSERT_GE(source, 0);
    // Declared before the input, so it outlives the callback that writes to it. Zero can stand for
    // nothing received, because a message's status byte has its top bit set.
    std::atomic<std::uint32_t> received{0};
    mac::Input input;
    ASSERT_EQ(input.open(source, [&](std::uint32_t message) { received.store(message); }), 0);
    snd_seq_event_t key;
    snd_seq_ev_clear(&key);
    snd_seq_ev_set_source(&key, client.keys);
    // Addresses the event to the port's subscribers, so it arrives only because the input's open
    // subscribed to the keys.
    snd_seq_ev_set_subs(&key);
    snd_seq_ev_set_direct(&key);
    // ALSA counts channels from 0, so channel 2 gives status 0x92 and the whole message is
    // 0x504092.
    snd_seq_ev_set_noteon(&key, 2, 0x40, 0x50);
    ASSERT_GE(snd_seq_event_output_direct(client.sequencer, &key), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(received.load(), 0x504092u);
}

}
