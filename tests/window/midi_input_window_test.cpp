// MIDI chord entry in the window on the recording backend: bytes fed into its source from another thread become
// a chord at the cursor as one undo step that undoes to the same bytes, the cursor moves on, the last bar grows a
// new one, rejected chords say why, nothing is gathered while playing or under a dialog, and the preferences
// reopen the input only when they name another device.
#include <gtest/gtest.h>

#include <QDialog>
#include <QStatusBar>

#include <functional>
#include <memory>
#include <thread>

#include "model/score.h"
#include "tests/common/recording_backend.h"
#include "tests/playback/test_score.h"
#include "tests/window/event_settling.h"
#include "tests/window/recording_window_fixture.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"

namespace {

using tesk::testing::pumpEventsFor;
using tesk::testing::pumpEventsUntil;

using tesk::Json;
using tesk::testing::TestScore;
namespace recording = tesk::midi::recording;

// Note-on bytes are fed to the recording source from a second thread, and the tests pump the event
// loop until the window has turned them into an edit or a status text. SetUp opens the input
// through the preferences, and installRests gives a score whose beats are known. An accepted chord
// shows as undo index 1, a rejected one as a status text over an unchanged document. Where nothing
// may happen there is no event to wait for, so those tests pump for a fixed time. This helper
// writes three bytes for each key: 60 at velocity 100 becomes 0x90, 60, 100.
std::vector<std::uint8_t> noteOns(std::initializer_list<int> keys, int velocity = 100, int channel = 0)
{
    std::vector<std::uint8_t> bytes;
    for (const int key : keys)
        bytes.insert(bytes.end(), {std::uint8_t(0x90 | channel), std::uint8_t(key), std::uint8_t(velocity)});
    return bytes;
}

// Keys played on the source from a thread of their own, as a keyboard's reader thread delivers them.
void playKeys(const std::vector<std::uint8_t>& bytes)
{
    // The thread has its own copy of the bytes. After the join they have been fed in, but the
    // window still needs its event loop to run before a chord appears.
    std::thread keyboard([bytes] { recording::feedInput(0, bytes); });
    keyboard.join();
}

struct MidiInputWindow : tesk::testing::RecordingWindowFixture {
    void SetUp() override
    {
        // The base class comes first because the window used below has to exist.
        RecordingWindowFixture::SetUp();
        window->preferences.midiInputEnabled = true;
        window->preferences.midiInputDevice = QStringLiteral("Recording Source 1");
        window->preferences.midiInputSensitivity = 0;
        window->preferences.midiInputChannels = 2;
        // Changing the preferences opens nothing by itself; this call applies them.
        window->syncMidiInput();
    }

    // Bars of four quarter rests on the blank guitar.
    void installRests(int bars)
    {
        TestScore score(1, bars);
        for (int bar = 0; bar < bars; ++bar)
            score.beats(0, bar, 0, 4, 4, 2);
        window->installScore(std::make_shared<tesk::Score>(score.build()), true);
    }

    std::string documentBytes() const { return window->score->document.dump(); }
    // Refers into the live document, so fetch it again after an edit, an undo or a new score
    // instead of keeping it.
    const Json& beat(int bar, int index) const
    {
        return window->score->document["song"]["tracks"][0]["measures"][bar]["voices"][0]["beats"][index];
    }
    QString status() const { return window->statusBar()->currentMessage(); }
    // The index counts the applied steps, so the latest one sits at index - 1. With no step
    // applied the cast wraps to a huge number and at() throws.
    QString topUndoText() const { return window->undoStack.entries.at(std::size_t(window->undoStack.index - 1)).command->text(); }
};

// Pairs of string and fret in the order in which the document stores the notes, so a comparison
// checks that order too.
std::vector<std::pair<int, int>> fretsOf(const Json& beat)
{
    std::vector<std::pair<int, int>> list;
    for (const Json& note : beat.at("notes"))
        list.emplace_back(note.at("string").get<int>(), note.at("value").get<int>());
    return list;
}

TEST_F(MidiInputWindow, AChordPlayedIsWrittenAtTheCursorAsOneStepThatUndoesToTheSameBytes)
{
    installRests(2);
    // Shows that the input is open before any key is played, so a later timeout points to the
    // chord handling and not to the device.
    ASSERT_EQ(window->midiInputName, QStringLiteral("Recording Source 1"));
    const std::string before = documentBytes();
    playKeys(noteOns({60, 64, 67}));
    ASSERT_TRUE(pumpEventsUntil([&] { return window->undoStack.index == 1; })) << status().toStdString();
    EXPECT_EQ(topUndoText(), QStringLiteral("MIDI note input"));
    // With open strings 64, 59 and 55, the frets give 64 + 3 = 67, 59 + 5 = 64 and 55 + 5 = 60:
    // the three keys, highest on string 1.
    const std::vector<std::pair<int, int>> chord{{1, 3}, {2, 5}, {3, 5}};
    EXPECT_EQ(fretsOf(beat(0, 0)), chord);
    EXPECT_EQ(beat(0, 0)["status"]["value"], 1);
    // Waited for separately, as the undo step can be there before the cursor has moved.
    ASSERT_TRUE(pumpEventsUntil([&] { return window->scorePage->cursorBeat == 1; })) << "the cursor moves one beat on";
    EXPECT_EQ(window->scorePage->cursorBar, 0);
    EXPECT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOnMessage, 3)) << "the chord sounds";
    const std::string after = documentBytes();

    window->undoStack.undo();
    EXPECT_EQ(documentBytes(), before);
    window->undoStack.redo();
    EXPECT_EQ(documentBytes(), after);
    EXPECT_EQ(fretsOf(beat(0, 0)), chord);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MidiInputWindow, AChordThatFillsTheLastBarAddsABarInTheSameStep)
{
    installRests(1);
    // Beats count from 0, so 3 is the last quarter of the only bar and there is no next bar to
    // move to.
    window->scorePage->cursorBeat = 3;
    const std::string before = documentBytes();
    playKeys(noteOns({64}));
    ASSERT_TRUE(pumpEventsUntil([&] { return window->undoStack.index == 1; })) << status().toStdString();
    EXPECT_EQ(topUndoText(), QStringLiteral("MIDI note input and next bar"));
    EXPECT_EQ(window->score->barCount, 2);
    // Key 64 is the open first string, hence fret 0.
    EXPECT_EQ(fretsOf(beat(0, 3)), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(window->scorePage->cursorBar, 1);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
    // One undo takes back both the note and the added bar.
    window->undoStack.undo();
    EXPECT_EQ(documentBytes(), before);
    EXPECT_EQ(window->score->barCount, 1);
}

TEST_F(MidiInputWindow, AChordOnTheLastBeatOfAnInnerBarMovesToTheNextBar)
{
    installRests(2);
    window->scorePage->cursorBeat = 3;
    playKeys(noteOns({64}));
    ASSERT_TRUE(pumpEventsUntil([&] { return window->undoStack.index == 1; })) << status().toStdString();
    EXPECT_EQ(topUndoText(), QStringLiteral("MIDI note input"));
    // A bar already follows, so the cursor moves into it and none is added.
    EXPECT_EQ(window->score->barCount, 2);
    EXPECT_EQ(window->scorePage->cursorBar, 1);
    EXPECT_EQ(window->scorePage->cursorBeat, 0);
}

TEST_F(MidiInputWindow, RejectedChordsShowWhyAndChangeNothing)
{
    std::vector<std::uint8_t> seventeen;
    // Keys 40 to 56 are seventeen. That is also more than six strings, yet the expected text is
    // about the number of messages, so that limit is the one reported first.
    for (int key = 40; key < 57; ++key)
        seventeen.insert(seventeen.end(), {0x90, std::uint8_t(key), 100});
    // The cases fail for different reasons: too many messages, seven keys for six strings, key 30
    // below the lowest open string 40, and key 100, which would need fret 100 - 64 = 36 on the
    // highest string.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int channels;
        const char* status;
    } cases[] = {
        {"seventeen keys", seventeen, 2, "MIDI chord rejected: too many simultaneous note-on messages."},
        {"more keys than strings", noteOns({40, 45, 50, 55, 59, 64, 69}), 2,
         "MIDI chord rejected: 7 notes exceed 6 available strings."},
        {"a key below the lowest string", noteOns({30}), 2, "MIDI chord cannot fit these pitches onto distinct strings."},
        {"a fret out of range", noteOns({100}), 0, "MIDI note is outside the track's fret range."},
    };
    for (const auto& c : cases) {
        // A new score for each case, so neither the cursor nor the undo stack carries anything
        // over.
        installRests(1);
        window->preferences.midiInputChannels = c.channels;
        const std::string before = documentBytes();
        // The wait below ends at the first non-empty status, so an old text would end it before
        // this case's chord was handled.
        window->statusBar()->clearMessage();
        playKeys(c.bytes);
        ASSERT_TRUE(pumpEventsUntil([&] { return !status().isEmpty(); })) << c.name;
        EXPECT_EQ(status().toStdString(), c.status) << c.name;
        EXPECT_EQ(documentBytes(), before) << c.name;
        EXPECT_EQ(window->undoStack.index, 0) << c.name;
    }
}

TEST_F(MidiInputWindow, NothingIsGatheredWhileOffPlayingOrUnderADialog)
{
    installRests(2);
    const std::string before = documentBytes();
    const struct {
        const char* name;
        std::function<void()> enter;
        std::function<void()> leave;
    } cases[] = {
        {"input off", [&] { window->preferences.midiInputEnabled = false; },
         [&] { window->preferences.midiInputEnabled = true; }},
        {"playing",
         [&] { window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play")); },
         [&] { window->stopPlayback(); }},
    };
    for (const auto& c : cases) {
        // For "input off" just the preference changes and syncMidiInput is not called, so the
        // device opened in SetUp stays open and the preference alone has to stop the chord.
        c.enter();
        playKeys(noteOns({60, 64, 67}));
        pumpEventsFor(150);
        c.leave();
        // Pumped again after leaving the state, to catch a chord that was held back and would be
        // written once input is allowed.
        pumpEventsFor(50);
        EXPECT_EQ(documentBytes(), before) << c.name;
        // An unchanged document is not enough: keys still gathered here could join the next chord
        // played.
        EXPECT_TRUE(window->gatheredChord.idle()) << c.name;
    }
    {
        QDialog dialog(window.get());
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        // The dialog has to be the active modal widget before the keys are played, or they would
        // reach a window that is still free to take them.
        ASSERT_TRUE(pumpEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        playKeys(noteOns({60, 64, 67}));
        pumpEventsFor(150);
        dialog.hide();
    }
    pumpEventsFor(50);
    EXPECT_EQ(documentBytes(), before) << "under a dialog";
}

TEST_F(MidiInputWindow, ThePreferencesOpenTheNamedInputOnceAndSayWhenItIsMissing)
{
    EXPECT_EQ(recording::openInputs(), 1);
    // Called with unchanged preferences; the count must stay at 1, neither reopened beside the
    // first nor closed.
    window->syncMidiInput();
    EXPECT_EQ(recording::openInputs(), 1) << "the same device twice stays open";
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();

    window->preferences.midiInputEnabled = false;
    window->syncMidiInput();
    EXPECT_EQ(recording::openInputs(), 0);
    EXPECT_TRUE(window->midiInputName.isEmpty());
    window->preferences.midiInputEnabled = true;
    window->syncMidiInput();
    EXPECT_EQ(recording::openInputs(), 1) << "off then on reopens";
    EXPECT_EQ(window->midiInputName, QStringLiteral("Recording Source 1"));

    window->preferences.midiInputDevice = QStringLiteral("Unplugged Keys");
    window->syncMidiInput();
    // The earlier device is closed even though the new one cannot be opened, so the window does
    // not go on listening to a device the preferences no longer name.
    EXPECT_EQ(recording::openInputs(), 0);
    EXPECT_EQ(status(), QStringLiteral("MIDI input device unavailable: Unplugged Keys"));
    EXPECT_TRUE(window->midiInputName.isEmpty());
}

}
