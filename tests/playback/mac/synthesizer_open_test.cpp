#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "playback/mac/midi_status.h"
#include "playback/mac/output.h"
#include "playback/mac/recording_backend.h"
#include "tests/common/recording_backend.h"

namespace {

namespace mac = tesk::midi::mac;

TEST(Synthesizer, AnUnreadableSoundBankFailsTheOpenWithItsMessage)
{
    std::int32_t status = 0;
    mac::Output output;
    {
        const tesk::testing::SynthesizerFileScope file("/dev/null");
        status = output.open(0, "/nonexistent/folder/bank.sf2");
    }
    EXPECT_EQ(status, mac::soundBankError);
    EXPECT_EQ(mac::errorText(status), "MIDI/audio error -10878");
    EXPECT_FALSE(output.isOpen());
}

TEST(Synthesizer, WithoutAnAudioDeviceTheOpenFailsWithAMessage)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool soundServer = std::getenv("PULSE_SERVER") != nullptr ||
        (runtime != nullptr && (access((std::string(runtime) + "/pulse/native").c_str(), F_OK) == 0 ||
                                access((std::string(runtime) + "/pipewire-0").c_str(), F_OK) == 0));
    if (access("/dev/snd", F_OK) == 0 || soundServer)
        GTEST_SKIP() << "this machine has an audio device; the synthesizer opens on it";
    const tesk::testing::RealDevicesScope devices;
    mac::Output output;
    const std::int32_t status = output.open(0, "");
    EXPECT_NE(status, 0);
    EXPECT_EQ(mac::errorText(status).rfind("MIDI/audio error ", 0), 0U);
    EXPECT_FALSE(output.isOpen());
}

}
