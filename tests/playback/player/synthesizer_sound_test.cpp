// The built-in synthesizer really sounds: a chord and a drum bar built from a score play through FluidSynth's
// file driver, and the WAV it writes in real time is louder than silence.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "playback/mac/midi_status.h"
#include "playback/player/player.h"
#include "playback/sequence_assembly.h"
#include "tests/common/recording_backend.h"
#include "tests/common/rendered_sound.h"
#include "tests/playback/test_score.h"

namespace {

using tesk::testing::TestScore;

TestScore guitarChord()
{
    TestScore score(1, 1);
    tesk::Json& beat = score.beat(0, 0, 0, 1);
    // The new array drops the notes the beat came with, so that only the six of the chord sound.
    beat["notes"] = tesk::Json::array();
    const int frets[] = {0, 0, 1, 2, 2, 0}; // E major, string 1 to 6
    // Strings count from 1 and the array from 0, hence the index string - 1.
    for (int string = 1; string <= 6; ++string)
        beat["notes"].push_back(TestScore::note(string, frets[string - 1]));
    return score;
}

TestScore drumBar()
{
    TestScore score(1, 1);
    score.percussion(0);
    // Channel 9, counted from 0, is the percussion channel of General MIDI. The effect channel
    // gets the same number, so both entries of the track name the drum channel.
    score.channel(0)["channel"] = 9;
    score.channel(0)["effectChannel"] = 9;
    const int keys[] = {36, 42, 38, 42, 36, 42, 38, 46}; // kick, hi-hat, snare, ..., open hi-hat
    // Each call adds another eighth, and eight of them last as long as the chord's whole note. On
    // this percussion track the note's value is the drum key, not a fret.
    for (const int key : keys)
        score.beat(0, 0, 0, 8)["notes"][0]["value"] = key;
    return score;
}

TEST(SynthesizerSound, AChordAndADrumBarSoundThroughTheSynthesizer)
{
    const struct {
        const char* name;
        TestScore score;
    } cases[] = {{"guitar chord", guitarChord()}, {"drum bar", drumBar()}};
    for (const auto& c : cases) {
        // Each case gets a folder of its own, so the loudness measured can't come from the file of
        // the case before.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString wav = folder.filePath(QStringLiteral("played.wav"));
        {
            // Declared before the player and so destroyed after it: the file setting stays in
            // place for as long as the player lives.
            const tesk::testing::SynthesizerFileScope file(wav.toStdString());
            tesk::midi::Player player(false);
            // Only slot 0 has a port; the other three are left without one by -1, and no slot is
            // delayed.
            player.play(tesk::buildPlaybackSequence(c.score.build(), 0), {0, -1, -1, -1}, 0, {0, 0, 0, 0}, false);
            // The playing goes on after play() returns, so the test polls for its end. The limit
            // of 30 seconds keeps a player that never stops from hanging the test; the check after
            // the loop then reports it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (player.running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(player.running()) << c.name;
            EXPECT_EQ(player.takeError(), "") << c.name;
        }
        // The player is gone with its output, so the file is complete.
        const auto loudness = tesk::testing::wavLoudness(wav);
        ASSERT_TRUE(loudness.has_value()) << c.name;
        // The limit only tells sound from silence; it says nothing about the right pitches or the
        // balance.
        EXPECT_GT(*loudness, 0.002) << c.name;
    }
}

TEST(SynthesizerSound, AnUnreadableSoundBankEndsThePlayWithTheMessage)
{
    QTemporaryDir folder;
    const tesk::testing::SynthesizerFileScope file(folder.filePath(QStringLiteral("unused.wav")).toStdString());
    tesk::midi::Player player(false);
    // The bank has to be set before play(), which is when this test expects it to be needed.
    player.soundBank = "/nonexistent/bank.sf2";
    player.play(tesk::buildPlaybackSequence(guitarChord().build(), 0), {0, -1, -1, -1}, 0, {0, 0, 0, 0}, false);
    // A play that fails ends early, so a shorter limit and a finer poll are enough here. The error
    // is read only after the wait, because it appears while the player runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(player.takeError(), tesk::midi::mac::errorText(tesk::midi::mac::soundBankError));
}

}
