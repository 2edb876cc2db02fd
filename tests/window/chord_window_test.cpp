// The chord at the cursor and while playing in the status bar, the chord diagram command through the window's
// dispatcher (proposal, OK, Cancel, Clear, a beat past the last one, undo), and the chord audition on the
// preview player: on the recording backend and rendered by the synthesizer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <functional>
#include <memory>

#include "dialogs/chords/chord_diagram_dialog.h"
#include "model/score.h"
#include "tests/common/modal_script.h"
#include "tests/common/recording_backend.h"
#include "tests/playback/test_score.h"
#include "tests/window/event_settling.h"
#include "tests/window/heard_preview.h"
#include "tests/window/recording_window_fixture.h"
#include "tests/window/test_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
using tesk::testing::pumpEventsUntil;
using tesk::testing::TestScore;
namespace recording = tesk::midi::recording;

void setShape(Json& beat, const std::vector<int>& frets)
{
    beat["notes"] = Json::array();
    for (std::size_t i = 0; i < frets.size(); ++i)
        if (frets[i] >= 0)
            beat["notes"].push_back(TestScore::note(int(i) + 1, frets[i]));
}

Json storedChord()
{
    Json chord = tesk::chords::blankChord(6);
    chord["strings"] = std::vector<int>{3, 0, 0, 0, 2, 3};
    tesk::chords::autoFingering(chord);
    tesk::chords::Definition g;
    g.root = g.bass = 7;
    tesk::chords::toJson(chord, g);
    chord["name"] = "Gmaj";
    return chord;
}

// Bar 1: C major, a beat carrying a G chord, a rest; bar 2: a whole G major; bar 3: E minor, then A minor; at
// 240 bpm so that playback passes a bar a second.
TestScore chordScore()
{
    TestScore score(1, 3);
    setShape(score.beat(0, 0, 0, 4), {0, 1, 0, 2, 3, -1});
    Json& carrying = score.beat(0, 0, 0, 4);
    setShape(carrying, {3, 0, 0, 0, 2, 3});
    carrying["effect"]["chord"] = storedChord();
    score.beat(0, 0, 0, 2, 2);
    setShape(score.beat(0, 1, 0, 1), {3, 0, 0, 0, 2, 3});
    setShape(score.beat(0, 2, 0, 2), {0, 0, 0, 2, 2, 0});
    setShape(score.beat(0, 2, 0, 2), {0, 1, 2, 2, 0, -1});
    TestScore::setMixChange(score.song()["tracks"][0]["measures"][0]["voices"][0]["beats"][0],
                            TestScore::mixChange({{"tempo", TestScore::mixItem(240)}}));
    return score;
}

struct ChordWindow : tesk::testing::RecordingWindowFixture {
    void SetUp() override
    {
        RecordingWindowFixture::SetUp();
        window->installScore(std::make_shared<tesk::Score>(chordScore().build()), true);
    }

    void cursorTo(int bar, int beat)
    {
        window->scorePage->selectionActive = false;
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorVoice = 0;
        window->scorePage->cursorBeat = beat;
        window->scorePage->cursorString = 1;
        window->syncViewsToCursor(false);
    }

    QString label() const { return window->statusPanels.value(QStringLiteral("StatusChord"))->text(); }
    const Json& beats(int bar) const
    {
        return window->score->document["song"]["tracks"][0]["measures"][std::size_t(bar)]["voices"][0]["beats"];
    }
    QString undoLabel() const { return window->undoStack.entries.back().command->text(); }

    // Runs the command with a script that gets the dialog.
    void chordDiagram(const std::function<void(ChordDiagramDialog&)>& script)
    {
        window->modalRunner.setScript([&](QDialog& dialog) {
            auto* chord = dynamic_cast<ChordDiagramDialog*>(&dialog);
            ASSERT_NE(chord, nullptr);
            script(*chord);
        });
        window->dispatch(QStringLiteral("Beat_ChordDiagram"), QStringLiteral("&Chord Diagram..."));
    }
};

TEST_F(ChordWindow, TheLabelNamesTheChordAtTheCursorAndOverTheRange)
{
    cursorTo(0, 0);
    window->updateChordLabel();
    EXPECT_EQ(label(), "Cmaj");
    cursorTo(0, 2);
    window->updateChordLabel();
    EXPECT_EQ(label(), "—") << "a rest";
    cursorTo(1, 0);
    window->updateChordLabel();
    EXPECT_EQ(label(), "Gmaj");

    const std::int64_t bar3 = window->score->tracks[0].measures[2].start;
    window->scorePage->selectionActive = true;
    window->scorePage->selectionAnchor = {2, bar3 + 3839};
    window->scorePage->selectionEnd = {2, bar3};
    window->updateChordLabel();
    EXPECT_EQ(label(), "Amin9/E")
        << "E minor for a half and A minor for a half sound A C E G B over the bar, E the bass heard most";
    EXPECT_GE(window->statusPanels.value(QStringLiteral("StatusChord"))->width(),
              window->statusPanels.value(QStringLiteral("StatusChord"))->fontMetrics().horizontalAdvance(label()));
}

TEST_F(ChordWindow, OkWithoutAnEditCancelAndClear)
{
    cursorTo(0, 1);
    const std::string before = window->score->document.dump();
    chordDiagram([](ChordDiagramDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); });
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_EQ(window->undoStack.index, 0);

    chordDiagram([](ChordDiagramDialog& dialog) {
        tesk::testing::widgetNamed<QLineEdit>(dialog, "ChordName").setText("Changed");
        tesk::testing::press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(window->score->document.dump(), before);

    chordDiagram([](ChordDiagramDialog& dialog) { tesk::testing::widgetNamed<QPushButton>(dialog, "ChordClear").click(); });
    EXPECT_TRUE(beats(0)[1]["effect"]["chord"].is_null());
    EXPECT_EQ(window->undoStack.index, 1);
    EXPECT_EQ(undoLabel(), "Chord Diagram...");
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document.dump(), before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(ChordWindow, ABeatWithoutChordGetsTheRecognisedOneInItsEasiestShape)
{
    cursorTo(0, 0);
    QString proposed;
    chordDiagram([&](ChordDiagramDialog& dialog) {
        proposed = tesk::testing::widgetNamed<QLineEdit>(dialog, "ChordName").text();
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(proposed, "Cmaj");
    const Json& chord = beats(0)[0]["effect"]["chord"];
    ASSERT_TRUE(chord.is_object());
    EXPECT_EQ(chord["strings"].get<std::vector<int>>(), (std::vector<int>{0, 1, 0, 2, 3, -1}));
    EXPECT_EQ(chord["name"], "Cmaj");
    EXPECT_EQ(window->undoStack.index, 1);

    const std::string before = window->score->document.dump();
    cursorTo(0, 2);
    chordDiagram([](ChordDiagramDialog& dialog) { tesk::testing::widgetNamed<QPushButton>(dialog, "ChordClear").click(); });
    EXPECT_EQ(window->undoStack.index, 1) << "clearing a beat without chord records nothing";
    EXPECT_EQ(window->score->document.dump(), before);
}

TEST_F(ChordWindow, TheDialogOpensOnTheBarreShapePlayedAndTheLabelNamesA7b5OnItsBass)
{
    TestScore played(1, 1);
    setShape(played.beat(0, 0, 0, 2), {1, 1, 2, 3, 3, 1});
    setShape(played.beat(0, 0, 0, 2), {-1, 5, 3, 4, 3, -1});
    window->installScore(std::make_shared<tesk::Score>(played.build()), true);
    cursorTo(0, 1);
    window->updateChordLabel();
    EXPECT_EQ(label(), "C7/5-") << "x3435x sounds C E Gb Bb over C, every tone of C7b5";
    cursorTo(0, 0);
    window->updateChordLabel();
    EXPECT_EQ(label(), "Fmaj");

    std::vector<int> shown;
    QString name;
    chordDiagram([&](ChordDiagramDialog& dialog) {
        for (int string = 1; string <= 6; ++string)
            shown.push_back(tesk::testing::widgetNamed<QSpinBox>(dialog, QStringLiteral("ChordString_%1").arg(string))
                                .value());
        name = tesk::testing::widgetNamed<QLineEdit>(dialog, "ChordName").text();
        tesk::testing::press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 2, 3, 3, 1})) << "the F barre as played, string 1 first";
    EXPECT_EQ(name, "Fmaj");
    EXPECT_EQ(beats(0)[0]["effect"]["chord"]["strings"].get<std::vector<int>>(), (std::vector<int>{1, 1, 2, 3, 3, 1}));
}

TEST_F(ChordWindow, PastTheLastBeatARestCarriesTheChordOnlyOnOk)
{
    cursorTo(1, 1);
    const std::string before = window->score->document.dump();
    chordDiagram([](ChordDiagramDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Cancel); });
    EXPECT_EQ(window->score->document.dump(), before);
    chordDiagram([](ChordDiagramDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); });
    ASSERT_EQ(beats(1).size(), 2u);
    EXPECT_EQ(beats(1)[1]["status"]["value"], 2) << "a rest";
    EXPECT_TRUE(beats(1)[1]["effect"]["chord"].is_object());
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document.dump(), before);
}

TEST_F(ChordWindow, AFailedLibraryStoreIsSaidInTheStatusBar)
{
    window->settingsPath = QStringLiteral("/proc/self/TeskRivare.ini");
    cursorTo(0, 1);
    chordDiagram([](ChordDiagramDialog& dialog) { tesk::testing::press(dialog, QDialogButtonBox::Ok); });
    EXPECT_EQ(window->statusBar()->currentMessage(), "The chord library could not be saved.");
}

TEST_F(ChordWindow, TheAuditionStaysOnTheTracksChannelOfItsPort)
{
    window->preferences.outputDevice = QStringLiteral("Recording Destination 1");
    window->preferences.outputDevices = {QStringLiteral("Recording Destination 2"), QStringLiteral("@none"),
                                         QStringLiteral("@none")};
    Json document = window->score->document;
    document["song"]["tracks"][0]["port"] = 2;
    document["song"]["tracks"][0]["channel"]["channel"] = 17;
    window->installScore(std::make_shared<tesk::Score>(std::move(document)), true);
    const int device = window->outputDeviceForTrack(window->score->document["song"]["tracks"][0]);
    ASSERT_GE(device, 0);
    window->auditionChord(0, {48, 52, 55});
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOffMessage, 3));
    const auto sent = tesk::testing::sentMessages(device);
    ASSERT_FALSE(sent.empty());
    for (const std::uint32_t message : sent)
        EXPECT_EQ(message & 0x0F, 1u) << std::hex << message;
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), tesk::testing::noteOnMessage), 3);

    recording::clear();
    Json drums = window->score->document;
    drums["song"]["tracks"][0]["isPercussionTrack"] = true;
    window->installScore(std::make_shared<tesk::Score>(std::move(drums)), true);
    window->auditionChord(0, {36});
    ASSERT_TRUE(tesk::testing::waitForMessages(tesk::testing::noteOffMessage, 1));
    for (const std::uint32_t message : tesk::testing::sentMessages(device)) {
        if (tesk::testing::noteOnMessage(message) || tesk::testing::noteOffMessage(message)) {
            EXPECT_EQ(message & 0x0F, 9u) << std::hex << message;
        }
    }
}

TEST_F(ChordWindow, TheLabelFollowsPlaybackAndShowsADashAfterTheStop)
{
    window->preferences.outputDevice = QStringLiteral("Recording Destination 1");
    cursorTo(0, 0);
    window->dispatch(QStringLiteral("Transport_Play"), QStringLiteral("Play"));
    ASSERT_TRUE(window->playing) << messages.join('\n').toStdString();
    EXPECT_TRUE(pumpEventsUntil([&] { return label() == "Cmaj"; })) << label().toStdString();
    EXPECT_TRUE(pumpEventsUntil([&] { return label() == "Gmaj"; })) << label().toStdString();
    window->stopPlayback();
    window->updateStatusBar();
    EXPECT_EQ(label(), "—");
}

// The synthesizer writing what it plays to a WAV file instead of the sound card.
TEST(ChordAuditionSound, TheDiagramSoundsForAQuarterAtItsPitch)
{
    const tesk::testing::HeardSound heard = tesk::testing::hearPreview([](MainWindow& window) -> std::int64_t {
        window.installScore(std::make_shared<tesk::Score>(TestScore(1, 1).build()), true);
        window.auditionChord(0, {69});
        return 960;
    });
    ASSERT_EQ(heard.failure, "");
    EXPECT_GT(heard.seconds, 0.3) << "sounding";
    EXPECT_LT(heard.seconds, 1.0) << "one quarter at 120 bpm, with the release";
    EXPECT_EQ(heard.key % 12, 9) << "A, heard as key " << heard.key;
}

}
