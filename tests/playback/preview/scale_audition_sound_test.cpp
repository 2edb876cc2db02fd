// A scale heard through the built-in synthesizer: C major up and down played by the preview player on FluidSynth's
// file driver, and every eighth of the WAV it writes sounds the pitch of its note.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>

#include "playback/player/player.h"
#include "playback/preview/scale_audition.h"
#include "tests/common/recording_backend.h"
#include "tests/common/rendered_sound.h"

TEST(ScaleAuditionSound, EveryEighthSoundsItsNote)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString wav = folder.filePath(QStringLiteral("scale.wav"));
    const std::vector<int> notes = {60, 62, 64, 65, 67, 69, 71, 72, 71, 69, 67, 65, 64, 62, 60};
    const tesk::Json track = {{"channel", {{"channel", 0}, {"instrument", 0}}}};
    {
        const tesk::testing::SynthesizerFileScope file(wav.toStdString());
        tesk::midi::Player player(false);
        player.playOnDevice(tesk::preview::scaleAuditionSequence(track, notes), 0, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (player.running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(player.running());
        EXPECT_EQ(player.takeError(), "");
    }
    const auto sound = tesk::testing::wavSound(wav);
    ASSERT_TRUE(sound.has_value());
    // The first note starts where the sound first rises; each lasts a quarter of a second.
    const std::optional<std::size_t> onset = tesk::testing::soundOnset(*sound);
    ASSERT_TRUE(onset.has_value()) << "no sound came out";
    const std::size_t eighth = std::size_t(sound->rate / 4);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        SCOPED_TRACE("note " + std::to_string(k));
        const std::optional<double> key = tesk::testing::soundKey(*sound, *onset + k * eighth + eighth / 5, eighth / 2);
        ASSERT_TRUE(key.has_value());
        EXPECT_NEAR(*key, notes[k], 0.5);
    }
}
