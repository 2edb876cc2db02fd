// Previews from the window on the recording backend: an edit heard for one second with the mix and tempo in
// force, nothing for rests, with previews off or while playing, an edit kept when its audition fails, the
// instrument and metronome auditions, the start-up warm-up of the preview output, and the preferences' apply and
// revert. One edit audition is rendered by the synthesizer to a WAV file and checked by an outside reader.
#include <gtest/gtest.h>

#include <QAction>
#include <QStatusBar>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "app/preferences.h"
#include "model/score.h"
#include "tests/common/recording_backend.h"
#include "tests/model/score_builder.h"
#include "tests/playback/test_score.h"
#include "tests/window/event_settling.h"
#include "tests/window/heard_preview.h"
#include "tests/window/key_events.h"
#include "tests/window/recording_window_fixture.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"

namespace {

using tesk::testing::pumpEventsFor;
using tesk::testing::pumpEventsUntil;

using tesk::Json;
using tesk::testing::TestScore;
namespace recording = tesk::midi::recording;
using Selection = MainWindow::Selection;
namespace build = tesk::testing;

// Packs a short MIDI message with the status in the lowest byte and the data bytes above it:
// packed(0xB0, 7, 80) is 0x5007B0. Nothing is masked, so each argument must fit in its byte.
std::uint32_t packed(int status, int data1, int data2)
{
    return std::uint32_t(status) | std::uint32_t(data1) << 8 | std::uint32_t(data2) << 16;
}

// Counts over all devices since the log was last cleared, so a test clears the log before the step
// it judges.
std::ptrdiff_t noteOnsSent()
{
    const std::vector<std::uint32_t> sent = tesk::testing::sentMessages();
    return std::count_if(sent.begin(), sent.end(), tesk::testing::noteOnMessage);
}

// Two bars; the first bar's whole note changes instrument to 40, volume to 80 (10 on the mix table's scale), balance to 16 (2) and the tempo, and
// holds the chord.
TestScore chordScore(int tempo, bool rest = false)
{
    TestScore score(1, 2);
    Json& beat = score.beat(0, 0, 0, 1, rest ? 2 : 1);
    // In standard tuning these are the keys 60, 55 and 48. The mix change below is set on a rest
    // too, so the two variants differ only in their notes.
    if (!rest)
        beat["notes"] = Json::array({TestScore::note(2, 1), TestScore::note(3, 0), TestScore::note(5, 3)});
    TestScore::setMixChange(beat, TestScore::mixChange({{"instrument", TestScore::mixItem(40)},
                                                        {"volume", TestScore::mixItem(10)},
                                                        {"balance", TestScore::mixItem(2)},
                                                        {"tempo", TestScore::mixItem(tempo)}}));
    score.channel(0)["bank"] = 3;
    score.beats(0, 1, 0, 1, 1, 2);
    return score;
}

// The bar with its first beat fading in and every note of it played louder: an edit that changes the stored bar,
// rest or not.
Json louder(Json measure)
{
    Json& beat = measure["voices"][0]["beats"][0];
    beat["effect"]["fadeIn"] = true;
    for (Json& note : beat["notes"])
        note["velocity"] = 127;
    return measure;
}

// Adds to the recording window the steps shared by these tests: install a score, store an edit of
// its first bar, and read how many previews were started.
struct PreviewWindow : tesk::testing::RecordingWindowFixture {
    // Puts in a score and lets the events this causes run out before clearing the log, so that
    // what is recorded afterwards comes from the test's own step.
    void install(const TestScore& score)
    {
        window->installScore(std::make_shared<tesk::Score>(score.build()), true);
        pumpEventsFor(30);
        recording::clear();
    }

    // Returns a copy, so a test can change it freely and hand it back through storeFirstBar.
    Json storedBar(int bar) const { return window->score->document["song"]["tracks"][0]["measures"][bar]; }

    // Stores bar 0 with the cursor on its first beat.
    void storeFirstBar(Json measure)
    {
        window->commitSingleMeasure(QStringLiteral("Edit"), 0, 0, std::move(measure), Selection{0, 0, 0, 0, 1}, true);
    }

    // The count runs on when another score is installed, so tests compare it with an earlier
    // reading or with a running total.
    int previewCount() const { return window->scorePage->property("PreviewCount").toInt(); }
};

// Stores the same edit at two tempos. The messages that reach the backend show the setup, the keys
// and the real length; the page's properties show what the window worked out for the preview.
TEST_F(PreviewWindow, AStoredChordSoundsOneSecondWithTheMixInForce)
{
    // One second is two quarter notes at 120 bpm and one at 60 bpm. With 960 ticks to the quarter
    // that makes 1920 and 960 ticks.
    const struct {
        const char* name;
        int tempo;
        qint64 ticks;
    } cases[] = {{"120 bpm", 120, 1920}, {"60 bpm", 60, 960}};
    int count = 0;
    for (const auto& c : cases) {
        install(chordScore(c.tempo));
        storeFirstBar(louder(storedBar(0)));
        // The third note-off ends the chord, so the copy of the log taken next holds each note's
        // start and end.
        ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOffMessage, 3, std::chrono::seconds(5))) << c.name;
        const std::vector<recording::Sent> log = recording::sent();
        const auto find = [&](std::uint32_t message) {
            return std::find_if(log.begin(), log.end(), [&](const recording::Sent& sent) { return sent.message == message; });
        };
        // Bank 3, instrument 40, volume 80 and balance 16, all on the first channel. The last two
        // are the stored steps 10 and 2 times 8.
        for (const std::uint32_t setup : {packed(0xB0, 0, 3), packed(0xC0, 40, 0), packed(0xB0, 7, 80), packed(0xB0, 10, 16)})
            EXPECT_NE(find(setup), log.end()) << c.name << std::hex << " setup " << setup;
        for (const int key : {60, 55, 48}) {
            // Matched by key alone, because the velocity is not what is judged here.
            const auto on = std::find_if(log.begin(), log.end(), [&](const recording::Sent& sent) {
                return tesk::testing::noteOnMessage(sent.message) && tesk::testing::firstData(sent.message) == key;
            });
            const auto off = std::find_if(log.begin(), log.end(), [&](const recording::Sent& sent) {
                return tesk::testing::noteOffMessage(sent.message) && tesk::testing::firstData(sent.message) == key;
            });
            ASSERT_NE(on, log.end()) << c.name << " key " << key;
            ASSERT_NE(off, log.end()) << c.name << " key " << key;
            EXPECT_EQ(on->device, 0) << c.name;
            const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(off->time - on->time).count();
            // Measured between the backend's own time stamps. The bounds leave more room above one
            // second than below it, since a loaded machine tends to deliver late.
            EXPECT_GT(held, 850) << c.name << " key " << key;
            EXPECT_LT(held, 1400) << c.name << " key " << key;
        }
        // The running total demands exactly one preview for each stored edit, not merely one or
        // more.
        EXPECT_EQ(previewCount(), ++count) << c.name;
        EXPECT_EQ(window->scorePage->property("PreviewBpm").toInt(), c.tempo) << c.name;
        EXPECT_EQ(window->scorePage->property("PreviewAttacks").toInt(), 3) << c.name;
        EXPECT_EQ(window->scorePage->property("PreviewTicks").toLongLong(), c.ticks) << c.name;
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Each case sets one of the three conditions and leaves the others off, so a preview that slips
// through points to the condition that was not honoured.
TEST_F(PreviewWindow, RestsPreviewsOffAndRunningPlaybackSoundNothing)
{
    const struct {
        const char* name;
        bool rest;
        bool previewOff;
        bool playing;
    } cases[] = {
        {"a rest at the cursor", true, false, false},
        {"previews off", false, true, false},
        {"while playing", false, false, true},
    };
    for (const auto& c : cases) {
        install(chordScore(120, c.rest));
        window->preferences.previewNotes = !c.previewOff;
        if (c.playing) {
            // Playback must be running before the edit is stored; otherwise the case would test an
            // ordinary preview.
            window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
            ASSERT_TRUE(window->player.running()) << c.name;
        }
        const int before = previewCount();
        storeFirstBar(louder(storedBar(0)));
        // Gives a preview that should not happen time to show itself before the checks.
        pumpEventsFor(200);
        EXPECT_EQ(previewCount(), before) << c.name;
        // Running playback sends note-ons of its own, so in that case only the preview count can
        // tell.
        if (!c.playing) {
            EXPECT_EQ(noteOnsSent(), 0) << c.name;
        }
        // All cases share one window, so playback and the preference are put back for the next
        // one.
        window->stopPlayback();
        window->preferences.previewNotes = true;
    }
}

// Two auditions fail in different ways, one as part of a commit and one called directly. Neither
// may disturb the score, count as a preview or open a box.
TEST_F(PreviewWindow, AnEditWhoseAuditionFailsStaysStoredAndUndoable)
{
    install(chordScore(120));
    const std::string before = window->score->document.dump();
    // A channel the event builder refuses: the audition cannot be built.
    window->score->tracks[0].channel = 70;
    Json edited = storedBar(0);
    edited["voices"][0]["beats"][0]["notes"][0]["value"] = 7;
    storeFirstBar(edited);
    EXPECT_EQ(storedBar(0), edited);
    // The edit must be one step on the undo stack although its audition failed after it.
    EXPECT_EQ(window->undoStack.index, 1);
    window->undoStack.undo();
    // The whole document is compared, so undo may leave no trace of the edit in any other part of
    // it.
    EXPECT_EQ(window->score->document.dump(), before);
    window->undoStack.redo();
    EXPECT_EQ(storedBar(0), edited);

    // This bar is never stored: it goes straight to the audition, with a note on string 12, which
    // the track does not have.
    Json broken = edited;
    broken["voices"][0]["beats"][0]["notes"][0]["string"] = 12;
    window->auditionEdit(broken, window->scorePage->cursorTick());
    pumpEventsFor(100);
    // Covers both failures, since no preview has been started in this window so far.
    EXPECT_EQ(previewCount(), 0);
    EXPECT_FALSE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 1, std::chrono::milliseconds(100)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Auditions a program on the track and looks for its three keys on the first channel at velocity
// 95, then asks again with no output chosen.
TEST_F(PreviewWindow, InstrumentAuditionsPlayOnTheTracksOutputAndNoneOnlyStops)
{
    install(chordScore(120));
    const Json track = window->score->document["song"]["tracks"][0];
    window->auditionInstrument(track, 25, 0);
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 3));
    // The size for device 0 alone equals the size for all devices only if no other device received
    // a message.
    EXPECT_EQ(tesk::testing::sentMessages(0).size(), tesk::testing::sentMessages().size()) << "all on device 0";
    const std::vector<std::uint32_t> sent = tesk::testing::sentMessages();
    for (const int key : {60, 64, 67})
        EXPECT_NE(std::count(sent.begin(), sent.end(), packed(0x90, key, 95)), 0) << key;

    // The first chord may still be sounding at this point. The second call must end it, and only
    // note-ons sent from here on are counted.
    recording::clear();
    window->preferences.outputDevice = QStringLiteral("@none");
    window->auditionInstrument(track, 25, 0);
    pumpEventsFor(100);
    EXPECT_FALSE(window->previewPlayer.running());
    EXPECT_EQ(noteOnsSent(), 0);
}

// Sends one click to a named output and checks its device, channel and length. Status bytes 0x99
// and 0x89 are note-on and note-off on MIDI channel 10, the percussion channel.
TEST_F(PreviewWindow, TheMetronomeAuditionClicksOnThePortOneDevice)
{
    window->preferences.outputDevice = QStringLiteral("Recording Destination 1");
    // Lets the effects of the changed output pass before the log is cleared.
    pumpEventsFor(30);
    recording::clear();
    window->auditionMetronome(37, 127);
    // Waiting for the note-off means the note-on is in the log as well, so the search below can
    // expect to find both.
    ASSERT_TRUE(tesk::testing::waitForMessages([](std::uint32_t m) { return m == packed(0x89, 37, 0); }, 1));
    const std::vector<recording::Sent> log = recording::sent();
    const auto on = std::find_if(log.begin(), log.end(), [](const recording::Sent& s) { return s.message == packed(0x99, 37, 127); });
    const auto off = std::find_if(log.begin(), log.end(), [](const recording::Sent& s) { return s.message == packed(0x89, 37, 0); });
    ASSERT_NE(on, log.end());
    EXPECT_EQ(on->device, 1);
    EXPECT_EQ(off->device, 1);
    // At 120 bpm a quarter of 960 ticks lasts 500 ms, so 240 ticks last 125 ms.
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(off->time - on->time).count();
    EXPECT_GT(gap, 100) << "240 ticks at 120 bpm";
    EXPECT_LT(gap, 400);

    window->preferences.outputDevice = QStringLiteral("@none");
    recording::clear();
    window->auditionMetronome(37, 127);
    pumpEventsFor(50);
    // Not even a setup message may be sent, so the whole log has to be empty.
    EXPECT_TRUE(recording::sent().empty()) << "no output chosen";
}

// Drives the callbacks the dialog would use without opening it, with lambdas in the place of its
// fields.
TEST_F(PreviewWindow, ApplyingAndRevertingPreferencesRestoresThemAndTheShortcuts)
{
    QAction* open = window->actions.value(QStringLiteral("File_Open"));
    ASSERT_NE(open, nullptr);
    const QKeySequence openedKeys = open->shortcut();
    const Preferences opened = window->preferences;
    Preferences edited = opened;
    edited.zoom = 150;
    edited.midiInputEnabled = true;
    edited.midiInputDevice = QStringLiteral("Recording Source 1");
    const std::map<QString, QKeySequence> shortcuts{{QStringLiteral("File_Open"), QKeySequence(QStringLiteral("Ctrl+Shift+F9"))}};
    // The callbacks fetch the record and the shortcuts through these lambdas, which refer to the
    // locals above; those must outlive every call. Revert is given no record, so the window has to
    // remember the opened state itself.
    const MainWindow::PreferenceCallbacks callbacks =
        window->preferenceCallbacks([&] { return edited; }, [&] { return shortcuts; });

    callbacks.apply();
    EXPECT_EQ(window->preferences.zoom, 150);
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F9")));
    // Applying really opens the MIDI input, and the revert below has to close it again, not just
    // restore the stored flag.
    EXPECT_EQ(recording::openInputs(), 1);
    EXPECT_EQ(window->midiInputName, QStringLiteral("Recording Source 1"));

    callbacks.revert();
    EXPECT_EQ(window->preferences.zoom, opened.zoom);
    EXPECT_EQ(window->preferences.midiInputEnabled, opened.midiInputEnabled);
    EXPECT_EQ(open->shortcut(), openedKeys);
    EXPECT_EQ(recording::openInputs(), 0);

    bool interactive = false;
    // Replaced by a recorder, so no real check runs. True marks a check the user asked for.
    window->checkForUpdates = [&](bool asked) { interactive = asked; };
    callbacks.checkForUpdates();
    EXPECT_TRUE(interactive);
}

// Looks up program 25 for tracks on different ports. Ports are held to 1 to 4, and a port whose
// set is not in the library falls back to General MIDI.
TEST_F(PreviewWindow, ATracksPortChoosesItsPatchNames)
{
    QStringList mine;
    for (int program = 0; program < 128; ++program)
        mine << QStringLiteral("Mine %1").arg(program);
    window->patchLibrary->addSet(QStringLiteral("Mine"), mine);
    // Element 0 belongs to port 1. "Gone" is never added to the library, so port 4 names a set
    // that cannot be found.
    window->preferences.patchSets = {QStringLiteral("General MIDI"), QString(), QStringLiteral("Mine"), QStringLiteral("Gone")};
    // Taken from the library's first set, so the test does not depend on the wording of the
    // General MIDI names.
    const QString generalMidi25 = window->patchLibrary->sets.front().programs.at(25);
    const struct {
        const char* name;
        Json track;
        QString program25;
    } cases[] = {
        {"port 3 names a user set", {{"port", 3}}, QStringLiteral("Mine 25")},
        {"port 0 counts as port 1", {{"port", 0}}, generalMidi25},
        {"port 7 counts as port 4, whose set is gone", {{"port", 7}}, generalMidi25},
        {"no port is port 1", Json::object(), generalMidi25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->trackPatchNames(c.track).at(25), c.program25) << c.name;
}

// Starts a window with stored preferences and counts how often its output is opened, although no
// note is ever asked for.
TEST(PreviewWarmUp, AtStartUpThePreviewOutputOpensBeforeTheFirstPreviewWhenPreviewsAreOn)
{
    const struct {
        const char* name;
        bool preview;
        int opens;
    } cases[] = {{"previews on", true, 1}, {"previews off", false, 0}};
    for (const auto& c : cases) {
        // Each case has its own backend and folder, so neither openings nor settings carry over
        // from the case before.
        const tesk::testing::RecordingBackendScope backend;
        QTemporaryDir folder;
        Preferences stored;
        stored.previewNotes = c.preview;
        stored.outputDevice = QStringLiteral("Recording Destination 2");
        // The settings must be on disk before the window is made, because the warm-up belongs to
        // its start.
        ASSERT_TRUE(stored.save(folder.filePath(QStringLiteral("TeskRivare.ini"))));
        auto window = tesk::testing::testWindow(folder);
        // Ends at the first opening. With previews off it runs for the full 500 ms, which gives an
        // unwanted opening time to happen.
        pumpEventsUntil([] { return recording::opens(2) > 0; }, 500);
        EXPECT_EQ(recording::opens(2), c.opens) << c.name;
        window.reset();
    }
}

// A window whose preview device fails to open, the warm-up included; its boxes are gathered.
struct FailingPreviewDevice {
    // The order matters: the output is stored and its failure armed before the window exists,
    // since the warm-up comes at start-up. The wait at the end lets that attempt fail before a
    // test begins.
    FailingPreviewDevice()
    {
        Preferences stored;
        stored.outputDevice = QStringLiteral("Recording Destination 2");
        EXPECT_TRUE(stored.save(folder.filePath(QStringLiteral("TeskRivare.ini"))));
        recording::failOpen(2, -10851);
        window = tesk::testing::testWindow(folder);
        window->reportMessagesTo([this](const QString& title, const QString& text) { messages << title + ": " + text; });
        pumpEventsFor(300);
    }
    // The messages are declared after the window and would be destroyed before it, while its
    // handler still refers to them, so the window is ended first.
    ~FailingPreviewDevice() { window.reset(); }

    // Declared first, so the recording backend is in place before the window is made and remains
    // until after it has gone.
    const tesk::testing::RecordingBackendScope backend;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    QStringList messages;
};

// The warm-up's failure must leave no trace, while the first failed preview asked for afterwards
// is explained in the status bar.
TEST(PreviewWarmUp, AFailedWarmUpIsNotReportedAndAFailedNotePreviewGoesToTheStatusBarInWords)
{
    FailingPreviewDevice device;
    auto& window = device.window;
    QStringList& messages = device.messages;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << window->statusBar()->currentMessage().toStdString();
    // The sentence gives a cause and a remedy and does not carry the error number -10851.
    const QString expected = QStringLiteral("Note preview: No audio output could be opened: no sound server or sound "
                                            "card was found. Choose another output in Sound \u25b8 Audio and MIDI "
                                            "Settings.");
    // Armed anew before each attempt, so that the next opening fails as the warm-up did.
    recording::failOpen(2, -10851);
    window->auditionMetronome(37, 127);
    // The failure reaches the status bar through the event loop, so it is waited for and not read
    // straight after the call.
    ASSERT_TRUE(pumpEventsUntil([&] { return !window->statusBar()->currentMessage().isEmpty(); }));
    EXPECT_EQ(window->statusBar()->currentMessage(), expected);
    // Every later note fails the same way: it is said once, and none of them opens a box that would take the keys
    // typed next.
    window->statusBar()->clearMessage();
    recording::failOpen(2, -10851);
    window->auditionMetronome(37, 127);
    pumpEventsFor(300);
    EXPECT_EQ(window->statusBar()->currentMessage(), QString());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Types a fret the track does not have while each opening of the output fails, so two messages
// compete for the status bar. The refusal must win, and the preview's failure must follow once it
// is gone.
TEST(PreviewWarmUp, ARefusedFretStaysReadableAndThePreviewFailureIsSaidOnceAfterIt)
{
    FailingPreviewDevice device;
    MainWindow& window = *device.window;
    std::int64_t now = 1000;
    // Digit entry reads this clock in place of the real one, so whether digits join into one fret
    // does not depend on the machine's speed.
    window.entry.fretDigitTimer.clock = [&now] { return now; };
    build::ScoreBuilder builder;
    builder.bar();
    builder.beats(4, build::beat(build::duration(4), {build::note(1, 0)}));
    window.installScore(std::make_shared<tesk::Score>(builder.take()), true);
    window.resize(1280, 900);
    window.show();
    window.activateWindow();
    // The strokes are sent as key events, so the window has to be active and the editing view
    // focused before the first one.
    ASSERT_TRUE(pumpEventsUntil([&] { return window.isActiveWindow(); }, 5000));
    window.focusEditingView();
    window.scorePage->cursorBar = 0;
    window.scorePage->cursorBeat = 1;
    window.scorePage->cursorString = 1;
    // The cursor fields are set directly, so the views have to be told before keys are typed.
    window.syncViewsToCursor(false);
    pumpEventsFor(100);
    // Keeps every text the status bar takes on, in order, which lets the checks below count
    // messages that have already been replaced.
    QStringList shown;
    QObject::connect(window.statusBar(), &QStatusBar::messageChanged, &window,
                     [&shown](const QString& text) { shown << text; });

    // Every opening of the output fails, however the previews' threads meet the keys.
    recording::failEveryOpen(2, -10851);

    // "1", "2", "3" as one fret.
    const QString refusal = QStringLiteral("Fret 123 is beyond the 24 frets of this track.");
    for (const int digit : {1, 2, 3}) {
        // The clock reads 1200, 1400 and 1600 at the three digits. Frets 1 and 12 exist on the
        // track, and only the third digit makes 123.
        now += 200;
        tesk::testing::strokeDigit(window.scorePage, digit);
    }
    // Leaves time for failed previews to report, so one that overwrote the refusal would be seen.
    pumpEventsFor(400);
    EXPECT_EQ(window.statusBar()->currentMessage(), refusal) << shown.join(QLatin1Char('\n')).toStdString();

    // Whatever failed is said once the refusal has been read and the cursor moves on, and only once.
    const auto previewFailures = [&shown] {
        return shown.filter(QStringLiteral("Note preview: No audio output could be opened")).size();
    };
    tesk::testing::strokeKey(window.scorePage, Qt::Key_Right);
    pumpEventsFor(200);
    EXPECT_EQ(previewFailures(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    // Equal first and last positions mean the refusal appears once in the list; the check above
    // has already shown that it is there.
    EXPECT_EQ(shown.indexOf(refusal), shown.lastIndexOf(refusal));
    // Starts another preview that fails for the same reason, which must add no second message.
    tesk::testing::strokeDigit(window.scorePage, 5);
    pumpEventsFor(300);
    EXPECT_EQ(previewFailures(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(device.messages.isEmpty()) << device.messages.join(QLatin1Char('\n')).toStdString();
}

// A sample played at the press of a button has to answer the user directly, so its failure goes to
// the message handler and not only to the status bar.
TEST(PreviewWarmUp, AFailedOutputSampleAskedForByAButtonSaysSoInABox)
{
    FailingPreviewDevice device;
    QStringList& messages = device.messages;
    recording::failOpen(2, -10851);
    device.window->auditionOutput(QStringLiteral("Recording Destination 2"));
    ASSERT_TRUE(pumpEventsUntil([&] { return !messages.isEmpty(); }));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("MIDI output: No audio output could be opened")))
        << messages[0].toStdString();
    // The backend's error number stays out of the text.
    EXPECT_FALSE(messages[0].contains(QStringLiteral("10851")));
}

// Checks the listening helper itself on tones of known pitch, so that the sound test after it can
// rely on what the helper reports.
TEST(PreviewSound, TheReaderJudgesATuneByItsFundamentalNotItsLoudestPartial)
{
    // One second of a tone made of partials of a fundamental at the given amplitudes, written as a 16-bit WAV file:
    // the key heard is the fundamental's, whichever partial is loudest.
    struct Tone {
        const char* name;
        int key;
        std::vector<double> partials; // amplitude of the 1st, 2nd, ... partial
    };
    const Tone tones[] = {
        {"A4, a pure tone", 69, {1.0}},
        {"A4 with a third partial four times its own", 69, {0.25, 0.2, 1.0, 0.1, 0.15}},
        {"E3 with a weak fundamental and a loud third partial", 52, {0.25, 0.3, 1.0, 0.2, 0.3, 0.2}},
        {"C5 with its octave loudest", 72, {0.5, 1.0, 0.3}},
    };
    QTemporaryDir folder;
    for (const Tone& tone : tones) {
        constexpr int rate = 22050;
        // Equal temperament around A4, key 69, at 440 Hz: key 52 lies 17 semitones lower, at about
        // 164.8 Hz.
        const double frequency = 440.0 * std::pow(2.0, (tone.key - 69) / 12.0);
        QByteArray samples;
        // Dividing by the sum of the amplitudes keeps each sample within 20000, below the 16-bit
        // limit of 32767, even if all partials peak together.
        double amplitudes = 0;
        for (const double a : tone.partials)
            amplitudes += a;
        for (int i = 0; i < rate; ++i) {
            double value = 0;
            // Index 0 is the fundamental, so the frequency is multiplied by n + 1.
            for (std::size_t n = 0; n < tone.partials.size(); ++n)
                value += tone.partials[n] * std::sin(2 * M_PI * frequency * double(n + 1) * i / rate);
            const auto sample = static_cast<std::int16_t>(std::lround(value / amplitudes * 20000));
            samples.append(reinterpret_cast<const char*>(&sample), 2);
        }
        // Writes the lowest byte first, as WAV headers need: le(22050, 4) gives 22 56 00 00 in
        // hexadecimal.
        const auto le = [](std::uint32_t value, int bytes) {
            QByteArray out;
            for (int b = 0; b < bytes; ++b)
                out.append(char((value >> (8 * b)) & 0xFF));
            return out;
        };
        // A 44-byte header for one channel of 16-bit PCM. The RIFF size leaves out its own first 8
        // bytes, hence 36 plus the data: 44136 for these 44100 bytes.
        const QByteArray wav = "RIFF" + le(36 + std::uint32_t(samples.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) +
                               le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) + le(16, 2) + "data" +
                               le(std::uint32_t(samples.size()), 4) + samples;
        // Both A4 tones use 69.wav. Opening for writing empties the file, and the first tone has
        // been heard by then.
        const QString path = folder.filePath(QString::number(tone.key) + QStringLiteral(".wav"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(wav);
        // Closed before it is read, so no samples are left in the buffer.
        file.close();
        const tesk::testing::HeardSound heard = tesk::testing::hearWav(path);
        ASSERT_EQ(heard.failure, "") << tone.name;
        EXPECT_EQ(heard.key, tone.key) << tone.name;
        EXPECT_NEAR(heard.seconds, 1.0, 0.05) << tone.name;
    }
}

// Goes the whole way from a stored edit to rendered sound. The lambda makes the edit in the window
// it is given and returns the preview's length in ticks to the helper.
TEST(PreviewSound, AnEditedNoteSoundsForAboutOneSecondAtItsPitch)
{
    const tesk::testing::HeardSound heard = tesk::testing::hearPreview([](MainWindow& window) -> std::int64_t {
        TestScore score(1, 1);
        score.beats(0, 0, 0, 1, 1);
        window.installScore(std::make_shared<tesk::Score>(score.build()), true);
        Json measure = window.score->document["song"]["tracks"][0]["measures"][0];
        // A4 on string 1, fret 5: 440 Hz.
        measure["voices"][0]["beats"][0]["notes"] = Json::array({TestScore::note(1, 5)});
        window.commitSingleMeasure(QStringLiteral("Edit"), 0, 0, measure, Selection{0, 0, 0, 0, 1}, true);
        EXPECT_EQ(window.scorePage->property("PreviewCount").toInt(), 1);
        return window.scorePage->property("PreviewTicks").toLongLong();
    });
    ASSERT_EQ(heard.failure, "");
    // The bounds are wide because a synthesized note does not begin and fade exactly at its
    // note-on and note-off.
    EXPECT_GT(heard.seconds, 0.7) << "sounding";
    EXPECT_LT(heard.seconds, 1.6) << "sounding";
    // Only the pitch class is compared: 69 % 12 is 9, so an A heard an octave off, such as key 57
    // or 81, passes too.
    EXPECT_EQ(heard.key % 12, 69 % 12) << "heard as key " << heard.key;
}

}
