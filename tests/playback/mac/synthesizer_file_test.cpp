// The built-in synthesizer writing what it plays into a WAV file: a message that names the instant it was due
// sounds there in the file, however late its sender's thread got it out, as a player's thread on a busy machine does.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>

#include "playback/mac/output.h"
#include "tests/common/recording_backend.h"
#include "tests/common/rendered_sound.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::uint32_t noteOn(int key) { return 0x90u | std::uint32_t(key) << 8 | 100u << 16; }
std::uint32_t noteOff(int key) { return 0x80u | std::uint32_t(key) << 8; }

// C4, C5 and G4 on the piano, each a fifth of a second, one after another. Every message after the first goes out
// 200 ms after the instant it names, so that a file placing messages where they arrive would still hold C4 while C5
// is due, and C5 while G4 is due.
TEST(SynthesizerFile, AMessageSentLateSoundsInTheFileWhereItWasDue)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wav = folder.filePath(QStringLiteral("late.wav"));
    const int keys[] = {60, 72, 67};
    {
        const tesk::testing::SynthesizerFileScope file(wav.toStdString());
        tesk::midi::mac::Output output;
        ASSERT_EQ(output.open(0, ""), 0);
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(output.send(0xC0u, start), 0) << "piano";
        ASSERT_EQ(output.send(noteOn(keys[0]), start), 0);
        for (int k = 1; k <= 3; ++k) {
            const Clock::time_point due = start + k * 200ms;
            std::this_thread::sleep_until(due + 200ms);
            ASSERT_EQ(output.send(noteOff(keys[k - 1]), due), 0);
            if (k < 3)
                ASSERT_EQ(output.send(noteOn(keys[k]), due), 0);
        }
    }
    const auto sound = tesk::testing::wavSound(wav);
    ASSERT_TRUE(sound.has_value());
    const std::optional<std::size_t> onset = tesk::testing::soundOnset(*sound);
    ASSERT_TRUE(onset.has_value()) << "no sound came out";
    const std::size_t fifth = std::size_t(sound->rate / 5);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("note " + std::to_string(k));
        const std::optional<double> key = tesk::testing::soundKey(*sound, *onset + k * fifth + fifth / 4, fifth / 2);
        ASSERT_TRUE(key.has_value());
        EXPECT_NEAR(*key, keys[k], 0.5);
    }
}

}
