/*
 * Checks how opening the built-in synthesizer, output id 0, fails: with a sound bank that cannot
 * be loaded, and with no audio device to play on. Each failure must give its own status, a text
 * that opens with the matching sentence, and an output that stays closed. Two of the tests need a
 * machine without audio and are skipped elsewhere. Together they pin down the order of the steps:
 * a look at the bank, then the device, then the samples.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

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
        // Sound goes to a file here, so no audio device is needed and the bank alone decides the
        // outcome.
        const tesk::testing::SynthesizerFileScope file("/dev/null");
        status = output.open(0, "/nonexistent/folder/bank.sf2");
    }
    EXPECT_EQ(status, mac::soundBankError);
    // A search from the end limited to position 0 is a test for how the text begins; the advice
    // that follows is left open.
    EXPECT_EQ(mac::errorText(status).rfind("The built-in synthesizer could not load its General MIDI sound bank.", 0), 0U);
    EXPECT_FALSE(output.isOpen());
}

// Looks for a sound card's device directory, a PulseAudio address in the environment, or the
// socket of PulseAudio or PipeWire in the user's runtime directory. One of them is enough to skip.
bool audioDevicePresent()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool soundServer = std::getenv("PULSE_SERVER") != nullptr ||
        (runtime != nullptr && (access((std::string(runtime) + "/pulse/native").c_str(), F_OK) == 0 ||
                                access((std::string(runtime) + "/pipewire-0").c_str(), F_OK) == 0));
    return access("/dev/snd", F_OK) == 0 || soundServer;
}

TEST(Synthesizer, WithoutAnAudioDeviceTheOpenFailsWithAMessage)
{
    if (audioDevicePresent())
        GTEST_SKIP() << "this machine has an audio device; the synthesizer opens on it";
    const tesk::testing::RealDevicesScope devices;
    mac::Output output;
    const std::int32_t status = output.open(0, "");
    EXPECT_NE(status, 0);
    EXPECT_EQ(mac::errorText(status).rfind("No audio output could be opened: no sound server or sound card was found.", 0), 0U);
    EXPECT_FALSE(output.isOpen());
}

// Every preview opens the synthesizer anew while no device takes it; the bank's samples are read only once the
// device is open, so a bank whose header passes and whose body is broken shows that they were not read.
TEST(Synthesizer, WithoutAnAudioDeviceTheBankIsNotRead)
{
    if (audioDevicePresent())
        GTEST_SKIP() << "this machine has an audio device; the synthesizer opens on it";
    // Removed for the rest of the process, so that neither variable redirects the open away from
    // real devices.
    unsetenv(tesk::midi::recording::backendVariable);
    unsetenv(tesk::midi::recording::synthFileVariable);
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("broken.sf2"));
    QFile bank(path);
    ASSERT_TRUE(bank.open(QIODevice::WriteOnly));
    QByteArray bytes("RIFF");
    // A RIFF size counts what follows it: 4 bytes of form type and 4096 of filler. The header is
    // consistent and only the body is unusable.
    const quint32 size = 4 + 4096;
    bytes.append(reinterpret_cast<const char*>(&size), 4);
    bytes.append("sfbk");
    bytes.append(QByteArray(4096, '\x7f'));
    bank.write(bytes);
    bank.close();

    mac::Output output;
    // Had the body been read first, the status would be soundBankError.
    EXPECT_EQ(output.open(0, path.toStdString()), mac::audioOutputError);
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.open(0, "/nonexistent/folder/bank.sf2"), mac::soundBankError)
        << "a bank that is no sound bank at all is still named as the fault";
}

}
