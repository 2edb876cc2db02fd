// Playback from the main window on the recording MIDI backend: the status bar, the playhead and the overview while
// playing, the end and failures of playback, seeks from clicks, re-plans of an edited score, and the mixer.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

#include "app/screen_fit.h"
#include "dialogs/audio/click_port.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "playback/main_playback.h"
#include "playback/mac/midi_status.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/midi_receiver.h"
#include "tests/common/recording_backend.h"
#include "tests/playback/test_score.h"
#include "tests/window/dialog_pictures.h"
#include "tests/window/event_settling.h"
#include "tests/window/recording_window_fixture.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "window/status/track_overview.h"
#include "window/sound/transport.h"
#include "window/status/status_message.h"

namespace {

using tesk::testing::pumpEventsFor;
using tesk::testing::pumpEventsUntil;

using tesk::testing::TestScore;
namespace recording = tesk::midi::recording;

// Packs a MIDI message with the status in the lowest byte and the data bytes above it, the layout
// of the recorded log. Program 41 on channel 0, packedMessage(0xC0, 41, 0), gives 0x29C0; full
// volume on channel 0, packedMessage(0xB0, 7, 127), gives 0x7F07B0. The arguments are not masked,
// so a value above 255 would spill into the byte above it.
std::uint32_t packedMessage(int status, int data1, int data2)
{
    return std::uint32_t(status) | (std::uint32_t(data1) << 8) | (std::uint32_t(data2) << 16);
}

// Compares whole packed words, so a message with another value or channel does not count. The log
// is read afresh at each call, which lets the tests poll this inside pumpEventsUntil.
std::size_t countSent(std::uint32_t message)
{
    // Held in a variable so that begin and end belong to the same list.
    const auto all = tesk::testing::sentMessages();
    return std::size_t(std::count(all.begin(), all.end(), message));
}

// A score at a quick tempo: track t holds one long note (64 + t) per bar on channel t.
TestScore quickScore(int tracks, int bars, int tempo = 240)
{
    TestScore score(tracks, bars);
    for (int t = 0; t < tracks; ++t) {
        // The plain and the effect channel are the same, so whatever a track sends carries its
        // index in the status byte: track 1 starts its notes with 0x91 and its note is 65.
        score.channel(t)["channel"] = t;
        score.channel(t)["effectChannel"] = t;
        for (int bar = 0; bar < bars; ++bar)
            score.beat(t, bar, 0, 1)["notes"][0]["value"] = t;
    }
    // The tempo sits on the very first beat of track 0 and holds for the whole score. A bar is
    // 3840 ticks, four quarter notes, so it lasts one second at 240 and four seconds at 60; the
    // slow setting leaves time to act while the first note still sounds.
    TestScore::setMixChange(score.song()["tracks"][0]["measures"][0]["voices"][0]["beats"][0],
                            TestScore::mixChange({{"tempo", TestScore::mixItem(tempo)}}));
    return score;
}

// Adds two shorthands to the recording fixture. install() builds a new Score from the TestScore on
// each call, so a test that changes its TestScore afterwards must build and install it again
// before the window sees the change.
struct PlaybackWindow : tesk::testing::RecordingWindowFixture {
    void install(const TestScore& score) { window->installScore(std::make_shared<tesk::Score>(score.build()), true); }

    // The status bar's temporary message as it stands now; it is empty when none is shown, and a
    // later message replaces it, so a test reads it right after the step it checks or polls for
    // it.
    QString status() const { return window->statusBar()->currentMessage(); }
};

// Returns an empty string when the folder is missing or holds no .gp5 file, which the caller has
// to check before reading the file.
QString firstCorpusScore()
{
    // Sorting by name makes the choice the same on each run for a given folder.
    const QStringList names = QDir(corpusFolder() + QStringLiteral("/gp5"))
                                  .entryList({QStringLiteral("*.gp5")}, QDir::Files, QDir::Name);
    return names.isEmpty() ? QString() : corpusFolder() + QStringLiteral("/gp5/") + names.front();
}

// Follows one playback through its whole life: start, moving playhead, a jump by way of the
// overview, and an end reached without Stop, after which page, overview and Play button must be
// back in their idle state.
TEST_F(PlaybackWindow, ACorpusScorePlaysWithThePageAndOverviewFollowingUntilItFinishes)
{
    const QString path = firstCorpusScore();
    ASSERT_FALSE(path.isEmpty()) << "no corpus at " << corpusFolder().toStdString();
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), true);
    // With a single bar the last bar would also be the first, and the jump below would show
    // nothing.
    ASSERT_GT(window->score->barCount, 1);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    EXPECT_EQ(status(), QStringLiteral("Playing all tracks • MIDI"));
    ASSERT_TRUE(window->playing) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->interface.playAction->text(), QStringLiteral("Stop"));
    // Strictly greater than the first bar's start: a playhead merely placed there when playback
    // begins does not satisfy this, it has to advance.
    ASSERT_TRUE(pumpEventsUntil([&] { return window->scorePage->playbackTick > window->score->tracks[0].measures[0].start; }));
    // The overview holds -1 while nothing plays, so zero or more means that it marks a bar.
    EXPECT_GE(window->trackOverview->playbackBar, 0);
    EXPECT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1));

    // A click on the last bar of the overview jumps there; the page and the overview follow it to the end.
    const int last = window->score->barCount - 1;
    window->overviewCellClicked(0, last);
    // Also satisfied when playback has stopped, so a last bar that goes by between two checks does
    // not hold up the test until the time limit.
    ASSERT_TRUE(pumpEventsUntil([&] { return window->trackOverview->playbackBar == last || !window->playing; }));
    // The last bar plays at the score's own tempo, hence a limit given explicitly here instead of
    // the default.
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->playing; }, 60000));
    EXPECT_EQ(status(), QStringLiteral("Playback finished"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // -1 is the idle value of both positions; a leftover bar or tick would keep a playhead on
    // screen after the end.
    EXPECT_EQ(window->scorePage->playbackTick, -1);
    EXPECT_EQ(window->trackOverview->playbackBar, -1);
    EXPECT_EQ(window->interface.playAction->text(), QStringLiteral("Play"));
}

// A send that fails during playback has to end it, replace the status text and report the output's
// error once.
TEST_F(PlaybackWindow, AFailingSendStopsPlaybackAndShowsTheOutputsError)
{
    install(quickScore(1, 8));
    // Armed before Play, so that it is this playback's sends that run into it.
    recording::failSend(3);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    // The failure reaches the window through the event loop, so the stop is awaited and not
    // expected as soon as dispatch returns.
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->playing; }));
    EXPECT_EQ(status(), QStringLiteral("Playback failed"));
    // Exactly one report: further sends that fail must not each open a box of their own.
    ASSERT_EQ(messages.size(), 1);
    // Compares the beginning alone, which leaves the text after it free to vary.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("MIDI output: The MIDI output device did not take the notes")))
        << messages[0].toStdString();
}

TEST_F(PlaybackWindow, WithEveryPortSetToNoneTheScorePlaysSilentlyAlsoAfterARestart)
{
    // "None" on every port, stored as the preferences dialog stores it, read by a window started afterwards.
    window->preferences.outputDevice = QStringLiteral("@none");
    // Four ports are stored in two places: outputDevice is port 1, and outputDevices holds ports 2
    // to 4, so port n is at index n - 2.
    window->preferences.outputDevices = {QStringLiteral("@none"), QStringLiteral("@none"), QStringLiteral("@none")};
    ASSERT_TRUE(window->preferences.save(window->settingsPath));
    // The new window reads the settings file just saved in the same folder, so the choice of
    // "None" has to survive being written and read back. The save must therefore come before this
    // line.
    window = tesk::testing::testWindow(folder);
    // The new window has to be connected to the test's list again; without this the check for an
    // empty list at the end would say nothing about it.
    window->reportMessagesTo([this](const QString& title, const QString& text) { messages << title + ": " + text; });
    install(quickScore(1, 4));
    // Taken as a starting point, so that the checks below concern what is sent from here on and
    // not what the log already holds.
    const std::size_t sentBefore = tesk::testing::sentMessages().size();
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    EXPECT_TRUE(window->playing);
    // Waits for the playhead to pass the whole first bar, which shows that time runs on without a
    // device to play to.
    ASSERT_TRUE(pumpEventsUntil([&] { return window->scorePage->playbackTick > window->score->tracks[0].measures[1].start; }))
        << "the playhead moves; " << window->playing << " " << window->player.running() << " "
        << status().toStdString() << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tesk::testing::sentMessages().size(), sentBefore) << "nothing reaches a device";
    // A typed note is not heard either, and says nothing.
    window->auditionMetronome(37, 127);
    // Gives a message sent late the time to turn up in the log before the count is compared again.
    pumpEventsFor(200);
    EXPECT_EQ(tesk::testing::sentMessages().size(), sentBefore);
    window->stopPlayback();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The counterpart of choosing "None": a port that names a device which cannot be found is no wish
// for silence, so with no other port to play on, Play is refused with an explanation instead of
// running silently.
TEST_F(PlaybackWindow, WithEveryPortOnADeviceThatIsGoneNothingPlaysAndTheBoxSaysWhy)
{
    install(quickScore(1, 2));
    window->preferences.outputDevice = QStringLiteral("Unplugged Synth");
    window->preferences.outputDevices = {QStringLiteral("@none"), QStringLiteral("@none"), QStringLiteral("@none")};
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    EXPECT_FALSE(window->playing);
    EXPECT_FALSE(window->player.running());
    // Comparing the whole list also checks that there is one message and no second one after it.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Playback: ") + QLatin1String(tesk::transport::noOutputText)});
}

TEST_F(PlaybackWindow, OnlyThePortsThePlayedTracksUseAreOpened)
{
    // A one-track score on port 1, set to "None" as the audio settings store it; ports 2-4 name a destination that
    // fails to open. The score plays silently without touching it; with the metronome on, its clicks need port 2,
    // whose failure silences them alone: playback goes on, and the status bar says why no click is heard.
    install(quickScore(1, 4, 60));
    window->preferences.outputDevice = QStringLiteral("@none");
    window->preferences.outputDevices = {QStringLiteral("Recording Destination 1"), QStringLiteral("Recording Destination 1"),
                                         QStringLiteral("Recording Destination 1")};
    // Device 1 of the recording backend is the one named "Recording Destination 1", so every
    // attempt to open port 2, 3 or 4 fails from here on.
    recording::failEveryOpen(1, -10851);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    EXPECT_TRUE(window->playing);
    // Silent playback must really advance: the failing device is not needed by the score's track,
    // so it must not hold up the start.
    ASSERT_TRUE(pumpEventsUntil([&] { return window->scorePage->playbackTick > window->score->tracks[0].measures[0].start; }))
        << status().toStdString() << messages.join(QLatin1Char('\n')).toStdString();
    window->stopPlayback();
    EXPECT_EQ(recording::opens(1), 0) << "no played track uses ports 2-4";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    window->actions.value(QStringLiteral("Transport_Metronome"))->trigger();
    ASSERT_TRUE(window->metronomeOn);
    // Port 1 has no output, so the clicks move to the first port that has one, port 2, and
    // switching the metronome on announces this before anything plays.
    EXPECT_EQ(status(), QStringLiteral("Metronome and count-in: port 2 (Recording Destination 1)"));
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    // The reason comes from the same function the program uses, so the test checks that the error
    // code -10851 is passed on to the user and does not depend on the wording.
    const QString failure = QStringLiteral("Clicks not heard: port 2 (Recording Destination 1) did not open: ")
                            + QString::fromStdString(tesk::midi::mac::errorText(-10851));
    ASSERT_TRUE(pumpEventsUntil([&] { return status() == failure; })) << status().toStdString();
    EXPECT_TRUE(window->playing) << "the music plays on";
    // Remembers the position once the failure is known. Passing it afterwards shows that the music
    // goes on, which the playing flag alone would not.
    const std::int64_t reached = window->scorePage->playbackTick;
    ASSERT_TRUE(pumpEventsUntil([&] { return window->scorePage->playbackTick > reached; }));
    window->stopPlayback();
    // The count stays at zero although an open was tried and failed, so it stands for opens that
    // succeeded.
    EXPECT_EQ(recording::opens(1), 0);
    // Neither the score, whose port is "None", nor the clicks, whose port failed, may have reached
    // a device.
    EXPECT_TRUE(recording::sent().empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Port 1 set to "None", port 2 on a destination: the clicks go to port 2, also when the metronome is switched on
// only while the score plays.
TEST_F(PlaybackWindow, TheMetronomeSwitchedOnWhilePlayingClicksOnTheNextPortWithAnOutput)
{
    install(quickScore(1, 8, 60));
    window->preferences.outputDevice = QStringLiteral("@none");
    window->preferences.outputDevices = {QStringLiteral("Recording Destination 1"), QStringLiteral("@none"),
                                         QStringLiteral("@none")};
    // The port for the clicks must be opened during playback, so the metronome has to be off at
    // the start.
    ASSERT_FALSE(window->metronomeOn);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(window->playing);
    EXPECT_EQ(status(), QStringLiteral("Playing all tracks • MIDI"));
    // Leaves time for a needless open of port 2 to happen before the count is checked; without
    // clicks no track needs that port.
    pumpEventsFor(100);
    EXPECT_EQ(recording::opens(1), 0);
    window->actions.value(QStringLiteral("Transport_Metronome"))->trigger();
    // The lowest byte is the status: 0x99 is a note-on on the tenth MIDI channel, the percussion
    // channel, where the clicks are played. The score's own note would come as 0x90.
    ASSERT_TRUE(tesk::testing::waitForMessages([](std::uint32_t m) { return (m & 0xFF) == 0x99; }, 1));
    const auto log = recording::sent();
    // The wait above guarantees a log that is not empty, so this check has something to test: the
    // clicks went to device 1, and nothing of port 1's silent track went to any other.
    EXPECT_TRUE(std::all_of(log.begin(), log.end(), [](const recording::Sent& s) { return s.device == 1; }));
    EXPECT_TRUE(window->playing);
    window->stopPlayback();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Every port "None": the score and its clicks play on no device, and the status bar says where the clicks would go.
TEST_F(PlaybackWindow, WithNoOutputAnywhereTheStatusBarSaysTheClicksAreNotHeard)
{
    install(quickScore(1, 4));
    window->preferences.outputDevice = QStringLiteral("@none");
    window->preferences.outputDevices = {QStringLiteral("@none"), QStringLiteral("@none"), QStringLiteral("@none")};
    // With no port to move to, the clicks stay assigned to port 1, and the text says outright that
    // they are not heard.
    const QString unheard = QStringLiteral("Metronome and count-in: port 1, no output (not heard)");
    window->actions.value(QStringLiteral("Transport_CountDown"))->trigger();
    ASSERT_TRUE(window->countInOn);
    EXPECT_EQ(status(), unheard);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    EXPECT_TRUE(window->playing);
    // Starting playback must not hide the warning, so it is appended to the usual text instead of
    // being replaced by it.
    EXPECT_EQ(status(), QStringLiteral("Playing all tracks • MIDI • ") + unheard);
    window->stopPlayback();
    EXPECT_TRUE(recording::sent().empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The messages saying where the clicks play, in the status bar of a window on a 1366 x 768 laptop: at the size
// the program opens with and maximized, beside the fields of a corpus score with a long title. Those that name the
// port and its device, or that no click is heard, read whole, the title taking what room is left; the failure of
// the clicks' port, whose reason is a sentence of its own, keeps the port, the device and the start of the reason
// before an ellipsis, and its tool tip holds it whole.
TEST_F(PlaybackWindow, TheClicksPortMessagesShowInALaptopsStatusBarWholeOrCutWithAnEllipsis)
{
    const QString path = corpusFolder() + QStringLiteral("/gp5/full-song.gp5");
    ASSERT_TRUE(QFileInfo::exists(path)) << "no corpus at " << corpusFolder().toStdString();
    window->load(path, false);
    // Loading ends through the event loop; the score and the title field are looked at only once
    // it is over.
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->loading; }));
    ASSERT_NE(window->score, nullptr);
    const auto* message = window->statusBar()->findChild<StatusMessage*>(QStringLiteral("StatusMessage"));
    const auto* title = window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusTitle"));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(title, nullptr);
    // Built by the program's own text functions, so the cases measure the sentences a user gets,
    // in their real length.
    const QString failure = tesk::dialogs::clickPortFailureText(
        2, QStringLiteral("Recording Destination 1"),
        QString::fromStdString(tesk::midi::mac::errorText(tesk::midi::mac::audioOutputError)));
    const struct {
        const char* name;
        QString text;
        bool whole;
    } cases[] = {
        {"the port and its device", tesk::dialogs::clickPortText(2, QStringLiteral("Recording Destination 1")), true},
        {"not heard, while playing",
         QStringLiteral("Playing all tracks • MIDI • ") + tesk::dialogs::clickPortText(1, QString()), true},
        {"the port failed", failure, false},
    };
    // The first size is the program's opening size of 1280 x 900 fitted into the screen, the
    // second the full screen less the title bar's height. The width is what decides how much of a
    // message fits.
    const QSize sizes[] = {
        tesk::windowFrame::fittedSize(QSize(1280, 900), QRect(0, 0, 1366, 768), tesk::windowFrame::assumedFrame),
        QSize(1366, 768 - tesk::windowFrame::assumedFrame.top())};
    for (const QSize& size : sizes) {
        window->resize(size);
        window->show();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(size.width()) + " px");
            window->statusBar()->showMessage(c.text);
            pumpEventsFor(100);
            ASSERT_TRUE(message->isVisible());
            // A widget can count as visible and still reach past the window's edge, so its right
            // end is converted to window coordinates and compared with the width.
            ASSERT_LE(message->mapTo(window.get(), QPoint(message->width(), 0)).x(), window->width());
            // What the field displays after any shortening, as opposed to the full text handed to
            // the status bar.
            const QString shown = message->shownText();
            if (c.whole) {
                EXPECT_EQ(shown, c.text);
                // The title is what gives way to a long message, but it must not be squeezed out
                // altogether.
                EXPECT_GT(title->width(), 0) << "the title keeps the room left";
            } else {
                EXPECT_TRUE(shown.startsWith(QStringLiteral("Clicks not heard: port 2 (Recording Destination 1) did "
                                                            "not open: No audio output could be opened")))
                    << shown.toStdString();
                // U+2026 is the single ellipsis character, not three full stops.
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                // The tool tip is rich text; passing it through a document turns markup and
                // entities back into plain characters, so that it can be compared with the
                // original sentence.
                QTextDocument tip;
                tip.setHtml(message->toolTip());
                EXPECT_EQ(tip.toPlainText(), c.text);
            }
            // The case's index is the distance of c from the start of the array, which works
            // because c is a reference into it; a copy would have an unrelated address. The third
            // case at full width is saved as status_message_1366_2.png.
            window->statusBar()->grab().save(QStringLiteral("%1/status_message_%2_%3.png")
                                                 .arg(tesk::testing::pictureFolder())
                                                 .arg(size.width())
                                                 .arg(&c - cases));
        }
    }
}

// An edit during playback has to change the plan under the running player. The log tells a re-plan
// from a restart: the new program arrives once, the outputs are not reset and the device is not
// opened again.
TEST_F(PlaybackWindow, AnEditedScoreInstalledWhilePlayingIsReplannedOnceWithoutAStop)
{
    TestScore score = quickScore(1, 8, 60);
    // At tempo 60 the first bar lasts four seconds, so both edits fall inside its note.
    install(score);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1));
    score.channel(0)["instrument"] = 40;
    // Two edits in a row, as an undo followed by a redo: one re-plan after the second.
    window->installEditedScore(std::make_shared<tesk::Score>(score.build()), {0, 0, 0, 0, 1});
    // No events are processed between the two installs, so the plan with program 40 must be
    // dropped before it is made or sent; the check that 40 was sent zero times depends on this.
    score.channel(0)["instrument"] = 41;
    window->installEditedScore(std::make_shared<tesk::Score>(score.build()), {0, 0, 0, 0, 1});
    ASSERT_TRUE(pumpEventsUntil([] { return countSent(packedMessage(0xC0, 41, 0)) > 0; }));
    // A second, superfluous re-plan would send program 41 again; this wait gives it time to show
    // before the exact counts.
    pumpEventsFor(200);
    EXPECT_TRUE(window->playing);
    EXPECT_TRUE(window->player.running());
    EXPECT_EQ(countSent(packedMessage(0xC0, 40, 0)), 0U);
    EXPECT_EQ(countSent(packedMessage(0xC0, 41, 0)), 1U);
    // 0x7BB0 is controller 123, all notes off, on channel 0 with value 0.
    EXPECT_EQ(countSent(0x7BB0u), 0U) << "the outputs were reset: playback restarted";
    // The single open is the one Play made.
    EXPECT_EQ(recording::opens(0), 1);
}

TEST_F(PlaybackWindow, AClickInARepeatedBarSeeksWithinThePassNowPlaying)
{
    TestScore score = quickScore(1, 3, 240);
    // Bars 1 and 2 are repeated once, so the bars are heard in the order 1 2 1 2 3. Written bar 2
    // therefore has two places in the played timeline, tick 3840 and tick 7680 + 3840 = 11520.
    score.repeatOpen(0).repeatClose(1, 1);
    install(score);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    // The second pass of bars 1 and 2 starts two bars (7680 ticks) into the played timeline.
    ASSERT_TRUE(pumpEventsUntil([&] { return window->player.playedTick() > 7680 + 960; }));
    // Does what a click on the page does: the cursor is moved first, then cursorMoved() reads it
    // and, as the score is playing, seeks there.
    window->scorePage->cursorBar = 1;
    window->scorePage->cursorBeat = 0;
    window->cursorMoved();
    // The player plays on from where the seek put it, so its position is read as the seek set it, and the player's
    // own position only as no earlier than that: an earlier pass would be behind it.
    EXPECT_EQ(window->scorePage->playedPosition, 7680 + 3840);
    // The first pass of the bar lies at 3840, so a seek to the wrong pass would fall well short of
    // 11520.
    EXPECT_GE(window->player.playedTick(), 7680 + 3840);
    ASSERT_TRUE(pumpEventsUntil([&] { return window->scorePage->playbackTick >= 0; }));
    // The cursor stays on the clicked bar and is not carried off by the seek.
    EXPECT_EQ(window->scorePage->cursorBar, 1);
}

TEST_F(PlaybackWindow, ASoloClickLeavesTheScoresLaterVolumeChangeAudible)
{
    TestScore score = quickScore(2, 3, 240);
    TestScore::setMixChange(score.song()["tracks"][0]["measures"][2]["voices"][0]["beats"][0],
                            TestScore::mixChange({{"volume", TestScore::mixItem(5)}}));
    install(score);
    // The volume the score sets in the third bar, on track 1's channel.
    const PlaybackSequence planned = window->preparePlayback(true);
    // Zero stands for "not found". It cannot be mistaken for a message, since a match has 0xB0 in
    // its lowest byte.
    std::uint32_t later = 0;
    // Looks from the third bar on (tick 7680) for controller 7 on channel 0, ignoring the value,
    // and keeps the last match. The mask 0xFFFFFF leaves the three MIDI bytes, the form in which
    // the sent messages are compared.
    for (const PlaybackEvent& event : planned.events)
        if (event.tick >= 2 * 3840 && (event.message & 0xFFFF) == 0x07B0)
            later = event.message & 0xFFFFFF;
    ASSERT_NE(later, 0U);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    // One note-on for each of the two tracks, so the second track is sounding when the first is
    // set to solo.
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 2));
    window->trackSwitch(0, "isSolo", true);
    // The note-off for track 1's note, 64 + 1 = 65, on channel 1. Once it has come the solo is in
    // force, and the volume planned for the third bar must still be sent after it.
    ASSERT_TRUE(pumpEventsUntil([] { return countSent(packedMessage(0x81, 65, 0)) > 0; })) << "the other track was not silenced";
    EXPECT_TRUE(pumpEventsUntil([&] { return countSent(later) > 0; }));
}

TEST_F(PlaybackWindow, AVolumeCommandWhilePlayingReachesItsChannelsAtOnce)
{
    install(quickScore(2, 4, 60));
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 2));
    // The score's step 16 arrives as the MIDI value 127 on channel 1, the channel of the second
    // track, while the bar's long note still sounds.
    window->mixerControl(1, "volume", 16);
    EXPECT_TRUE(pumpEventsUntil([] { return countSent(packedMessage(0xB1, 7, 127)) > 0; }));
    // The first track plays on channel 0 and must keep its volume.
    EXPECT_EQ(countSent(packedMessage(0xB0, 7, 127)), 0U);
}

TEST_F(PlaybackWindow, TheTempoCoefficientButtonStaysOutOfTheOverflowOnALaptopScreen)
{
    install(quickScore(1, 2));
    window->resize(1366, 700);
    window->show();
    // The toolbar is laid out through the event loop, so its final arrangement is awaited before
    // positions are read.
    pumpEventsFor(400);
    auto* button = window->findChild<QToolButton*>(QStringLiteral("TempoCoefficientButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible()) << "in the toolbar's overflow";
    // QRect::right() is the last column inside the rectangle, left + width - 1, hence the
    // comparison with the window's width less one: 1365 is the last column of a window 1366 wide.
    const QRect shown(button->mapTo(window.get(), QPoint(0, 0)), button->size());
    EXPECT_LE(shown.right(), window->width() - 1) << shown.right();
}

TEST_F(PlaybackWindow, TheTempoCoefficientButtonShowsOnlyTheSpeedInForceAndChecksItsEntry)
{
    QAction* toggle = window->interface.tempoCoefficientToggle;
    ASSERT_NE(toggle, nullptr);
    auto* button = window->findChild<QToolButton*>(QStringLiteral("TempoCoefficientButton"));
    ASSERT_NE(button, nullptr);
    // Each step: what the user does, then whether the coefficient applies, what the button reads and the one
    // entry of the menu that is ticked.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool on;
        const char* shown;
        const char* ticked;
    };
    // Makes a step that chooses a menu entry. The id is captured as a pointer, which stays valid
    // because string literals are passed in.
    const auto choose = [this](const char* id) {
        return [this, id] { window->dispatch(QString::fromLatin1(id), QStringLiteral("x")); };
    };
    const auto click = [toggle] { toggle->trigger(); };
    // Choosing x 1.00 switches the coefficient off but does not become the remembered one: the
    // click after it brings back 0.75, chosen four steps earlier, and not 1.00.
    const std::vector<Step> steps{
        {"at start", [] {}, false, "x 1.00", "Tempo_Coefficient100"},
        {"x 0.75 chosen", choose("Tempo_Coefficient075"), true, "x 0.75", "Tempo_Coefficient075"},
        {"button switches it off", click, false, "x 1.00", "Tempo_Coefficient100"},
        {"button switches it on again", click, true, "x 0.75", "Tempo_Coefficient075"},
        {"x 1.00 chosen", choose("Tempo_Coefficient100"), false, "x 1.00", "Tempo_Coefficient100"},
        {"button brings back the last coefficient", click, true, "x 0.75", "Tempo_Coefficient075"},
        {"x 2.00 chosen", choose("Tempo_Coefficient200"), true, "x 2.00", "Tempo_Coefficient200"},
    };
    const QStringList entries{QStringLiteral("Tempo_Coefficient050"), QStringLiteral("Tempo_Coefficient075"),
                              QStringLiteral("Tempo_Coefficient100"), QStringLiteral("Tempo_Coefficient200")};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(toggle->isChecked(), step.on);
        EXPECT_EQ(button->text(), QString::fromLatin1(step.shown));
        // Checks the unticked entries as well, since a tick left on the previous choice would
        // otherwise go unnoticed.
        for (const QString& entry : entries)
            EXPECT_EQ(window->isActionChecked(entry), entry == QLatin1String(step.ticked)) << entry.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

namespace {

// A plan that cannot be made must not cost the user the running music: the player keeps the plan
// it has, and the reason goes to the status bar instead of a box.
TEST_F(PlaybackWindow, AReplanThatFailsLeavesPlaybackRunningAndSaysWhyInTheStatusBar)
{
    TestScore score = quickScore(1, 8, 60);
    install(score);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1));
    // A channel the score model holds but playback cannot play.
    score.channel(0)["channel"] = 70;
    // Four ports of sixteen channels make 64, numbered 0 to 63, so channel 70 lies outside them
    // and the re-plan is refused.
    window->installEditedScore(std::make_shared<tesk::Score>(score.build()), {0, 0, 0, 0, 1});
    // The re-plan runs after the install has returned, so its error is polled for.
    ASSERT_TRUE(pumpEventsUntil([&] { return status().contains(QStringLiteral("64-channel")); }, 5000))
        << status().toStdString();
    EXPECT_TRUE(window->player.running());
    EXPECT_TRUE(window->playing);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}

namespace {

TEST_F(PlaybackWindow, ThePianoRollsPlayheadFollowsPlaybackAndLeavesAtTheStop)
{
    install(quickScore(1, 8, 60));
    window->dispatch(QStringLiteral("View_PianoRoll"), QStringLiteral("Piano Roll"));
    ASSERT_NE(window->pianoRoll, nullptr);
    const PianoRollCanvas& canvas = *window->pianoRoll->canvas();
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(window->playing) << messages.join(QLatin1Char('\n')).toStdString();
    // The playhead is compared with the first bar's own start, so the test does not assume that
    // the score begins at tick 0.
    const std::int64_t firstBar = window->score->tracks[0].measures[0].start;
    EXPECT_TRUE(pumpEventsUntil([&] { return canvas.playheadTick() > firstBar; }));
    window->dispatch(QStringLiteral("Transport_Stop"), QStringLiteral("Stop"));
    // Read without processing events in between: the Stop command itself has to take the playhead
    // away.
    EXPECT_EQ(canvas.playheadTick(), -1);
}

TEST_F(PlaybackWindow, ATracksPortChoosesTheOutputDeviceOfItsPreviews)
{
    window->preferences.outputDevice = QString();
    // The list begins at port 2, so port 2 gives device 1, port 3 has no output and gives -1, and
    // port 4 gives device 2.
    window->preferences.outputDevices = {QStringLiteral("Recording Destination 1"), QStringLiteral("@none"),
                                         QStringLiteral("Recording Destination 2")};
    // The port numbers outside the range are drawn to its ends: 0 is treated as 1, and 7 as 4,
    // which is the list's last entry.
    const struct {
        const char* name;
        tesk::Json track;
        int device;
    } cases[] = {
        {"no port: port 1, the first output", tesk::Json::object(), 0},
        {"port 0 counts as port 1", {{"port", 0}}, 0},
        {"port 2", {{"port", 2}}, 1},
        {"port 3 has no device", {{"port", 3}}, -1},
        {"port 7 counts as port 4", {{"port", 7}}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->outputDeviceForTrack(c.track), c.device) << c.name;
}

}

namespace {

TEST_F(PlaybackWindow, WhilePlayingUndoAndTheEditingCommandsWaitAndTheLoopStaysAtHand)
{
    install(quickScore(2, 8, 60));
    // Puts one real edit on the undo stack; with an empty stack Undo would be disabled anyway and
    // the checks below would prove nothing.
    window->trackCommand(QStringLiteral("Track_MoveDown"));
    ASSERT_EQ(window->undoStack.index, 1) << messages.join(QLatin1Char('\n')).toStdString();
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 2));
    // The whole document as text, so that a change anywhere in the score shows in the comparison
    // below.
    const std::string before = window->score->document.dump();

    for (const char* id : {"Edit_Undo", "Edit_Redo", "Rhythm_Eighth", "Bar_Insert", "Tools_Transpose"})
        EXPECT_FALSE(window->actions.value(QLatin1String(id))->isEnabled()) << id;
    EXPECT_TRUE(window->actions.value(QStringLiteral("Transport_Loop"))->isEnabled());
    // Disabled actions stop menus and shortcuts, but dispatch() and scoreKeyPressed() are called
    // directly here, so the commands themselves have to refuse as well.
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    window->scoreKeyPressed(Qt::Key_5, Qt::NoModifier);
    EXPECT_EQ(window->undoStack.index, 1);
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(window->player.running());

    window->dispatch(QStringLiteral("Transport_Stop"), QStringLiteral("Stop"));
    // The player may still be finishing when the Stop command returns; the editing commands are
    // checked once it has ended.
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->player.running(); }));
    EXPECT_TRUE(window->actions.value(QStringLiteral("Edit_Undo"))->isEnabled());
}

TEST_F(PlaybackWindow, AnUndoWhilePlayingIsHeardWithoutAStop)
{
    install(quickScore(2, 8, 60));
    window->trackCommand(QStringLiteral("Track_MoveDown"));
    ASSERT_EQ(window->undoStack.index, 1) << messages.join(QLatin1Char('\n')).toStdString();
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 2));
    // Controller 121, reset all controllers, on channel 0. Starting playback may already have sent
    // it, so the count before the undo is what the later one is measured against.
    const std::size_t resets = countSent(packedMessage(0xB0, 121, 0));
    // Calls the stack directly because the Edit_Undo command waits while the score plays. Changing
    // the track order back gives the player a new score to plan.
    window->undoStack.undo();
    // One re-plan: the chase at the position reached sends each channel's reset once more.
    ASSERT_TRUE(pumpEventsUntil([&] { return countSent(packedMessage(0xB0, 121, 0)) > resets; }));
    pumpEventsFor(200);
    // One more than before and no further: a second re-plan within the wait would add another
    // reset.
    EXPECT_EQ(countSent(packedMessage(0xB0, 121, 0)), resets + 1);
    EXPECT_TRUE(window->player.running());
    EXPECT_TRUE(window->playing);
    EXPECT_EQ(countSent(0x7BB0u), 0U) << "the outputs were reset: playback restarted";
}

// Started on a later bar, the player rebuilds each channel's sound from what came before: a guitar whose bends
// need a range of twelve semitones has that range from the first note heard, not the synthesizer's default of two,
// and its program, volume and pan are those the music set before the bar.
TEST_F(PlaybackWindow, PlaybackFromAnyBarGivesEveryChannelTheSoundItHasThereWhenPlayedFromTheStart)
{
    const QString path = corpusFolder() + QStringLiteral("/gp/bends-advanced.gp");
    ASSERT_TRUE(QFileInfo::exists(path)) << "no corpus at " << corpusFolder().toStdString();
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), true);
    // A reference into the installed score's document, valid as long as that score stays in the
    // window; the loop below does not replace it.
    const tesk::Json& guitar = window->score->document["song"]["tracks"][0];
    ASSERT_EQ(guitar["name"], "Overdriven Guitar");
    const int channel = guitar["channel"]["channel"].get<int>();
    const int program = guitar["channel"]["instrument"].get<int>();
    ASSERT_EQ(program, 29) << "an overdriven guitar";

    // Indices count from zero, so these are the third and the fifth bar.
    for (const int bar : {2, 4}) {
        SCOPED_TRACE("started on bar " + std::to_string(bar + 1));
        // Empties the log, so that the second round does not take the first round's messages for
        // its own start.
        recording::clear();
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorBeat = 0;
        window->cursorMoved();
        window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
        ASSERT_TRUE(window->playing) << messages.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1));
        // Stopped before the log is read, so it no longer grows. Whatever the stop itself sends
        // comes after the first note and is left out by the loop below.
        window->stopPlayback();

        // What the player sent before its first note, as the synthesizer takes it.
        std::vector<std::uint32_t> started;
        // Collects the messages up to the first note-on: the state the synthesizer is in when that
        // note sounds.
        for (const std::uint32_t message : tesk::testing::sentMessages()) {
            if (tesk::testing::noteOnMessage(message))
                break;
            started.push_back(message);
        }
        tesk::testing::MidiReceiver fromHere;
        fromHere.receive(started);

        // What every event up to the bar leaves when the song plays from its first bar.
        const PlaybackSequence sequence = window->preparePlayback(true);
        // Converts the bar's written start to the played timeline, on its first pass. Events on
        // exactly this tick are included below, since they too take effect before the bar's first
        // note.
        const std::int64_t barStart = sequence.playedTick(window->score->tracks[0].measures[std::size_t(bar)].start, 0);
        // Takes in the planned events directly, with nothing played. Notes are skipped because the
        // comparison is about each channel's settings, not about which keys are down.
        tesk::testing::MidiReceiver fromTheStart;
        for (const PlaybackEvent& event : sequence.events)
            if (event.tick <= barStart && !tesk::testing::noteOnMessage(event.message) &&
                !tesk::testing::noteOffMessage(event.message))
                fromTheStart.receive(event.message);

        EXPECT_EQ(fromHere.sound(channel).bendRange, 12);
        EXPECT_EQ(fromHere.sound(channel).program, program);
        // Compares all 64 channels, four ports of sixteen, so a setting sent to a channel that the
        // song leaves alone is noticed too.
        for (int slot = 0; slot < 4; ++slot)
            for (int c = 0; c < 16; ++c)
                EXPECT_EQ(fromHere.sound(c, slot), fromTheStart.sound(c, slot)) << "port " << slot + 1 << " channel " << c + 1;
    }
}

}
