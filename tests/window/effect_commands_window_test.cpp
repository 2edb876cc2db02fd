// The effect, notation, position, voice and quick-edit commands through the window's dispatcher: each reaches
// its handler as one undo step, the voice and selection commands move what the page shows, and a playhead
// leaves only the starting tempo of the editing controls enabled.
#include <gtest/gtest.h>

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Bar 1: four quarters on string 3 fret 5 with a second voice of two halves on string 5; bar 2: an eighth
// triplet and a half on string 1; bar 3: a whole note on string 2.
std::shared_ptr<tesk::Score> commandScore()
{
    // Each bar is full at 960 ticks a quarter. In bar 2 the three triplet eighths take 3 x 320 =
    // 960 ticks and the dotted half takes the other 2880, which makes 3840.
    ScoreBuilder builder;
    builder.bar().beats(4, beat(duration(4), {note(3, 5)}));
    // The second voice goes into the bar added just before, so this line must come before the next
    // bar() call.
    builder.voice(1).beats(2, beat(duration(2), {note(5, 2)}));
    builder.bar().beats(3, beat(duration(8, false, 3, 2), {note(1, 3)})).beat(beat(duration(2, true), {note(1, 1)}));
    builder.bar().beat(beat(duration(1), {note(2, 0)}));
    return std::make_shared<tesk::Score>(builder.document());
}

struct EffectWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList notices;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
        window->installScore(commandScore(), true);
    }

    // The beat index counts within the given voice. A selection left from an earlier step is
    // dropped, so that a command acts on the cursor's beat alone.
    void cursorTo(int bar, int beat, int string, int voice = 0)
    {
        window->scorePage->selectionActive = false;
        window->scorePage->cursorBar = bar;
        window->scorePage->cursorVoice = voice;
        window->scorePage->cursorBeat = beat;
        window->scorePage->cursorString = string;
        window->syncViewsToCursor(false);
    }

    void dispatch(const char* id) { window->dispatch(QLatin1String(id), QLatin1String(id)); }
    // The beat is looked up in the window's present score on each call, so it also reads correctly
    // after an edit or an undo has changed the document.
    const Json& beatAt(int bar, int beat, int voice = 0) const
    {
        return window->score->document["song"]["tracks"][0]["measures"][static_cast<std::size_t>(bar)]["voices"]
                                      [static_cast<std::size_t>(voice)]["beats"][static_cast<std::size_t>(beat)];
    }
    // A missing action reads as disabled, so a misspelled id fails wherever the test expects an
    // enabled one.
    bool enabled(const char* id) const
    {
        const QAction* action = window->actions.value(QLatin1String(id));
        return action != nullptr && action->isEnabled();
    }
};

TEST_F(EffectWindow, EachCommandReachesItsHandlerAsOneUndoStep)
{
    // The changed check reads one value that the command must have set, such as fret 5 becoming 6
    // for a semitone up, or four beats becoming five for a copied beat. The tuplet bracket is the
    // odd one: the cursor is on the triplet's second beat, but the setting is looked for on its
    // first.
    struct Case {
        const char* id;
        int bar, beat, string;
        std::function<bool(const EffectWindow&)> changed;
    } const cases[] = {
        {"NoteEffect_PalmMute", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["effect"]["palmMute"] == true; }},
        {"NoteEffect_Accent", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["velocity"] == 111; }},
        {"Fingering_Left2", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["effect"]["leftHandFinger"]["value"] == 2; }},
        {"NoteEffect_SlideOutUp", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["effect"]["slides"].size() == 1; }},
        {"NoteEffect_TremoloPicking_3", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["effect"]["tremoloPicking"]["duration"]["value"] == 32; }},
        {"Note_8va", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["octave"]["value"] == 1; }},
        {"WahWah_Close", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["effect"]["mixTableChange"]["wah"]["value"] == 100; }},
        {"Note_ForceTupletBracket", 1, 1, 1, [](const EffectWindow& w) { return w.beatAt(1, 0)["display"]["forceBracket"] == true; }},
        {"Note_ChangeAccidental", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["swapAccidentals"] == true; }},
        {"Note_InvertDirection", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["display"]["beamDirection"]["value"] != 0; }},
        {"Note_TransposeUpSemitone", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["value"] == 6; }},
        {"Note_MoveDown", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["string"] == 4; }},
        {"Note_Tie", 0, 1, 3, [](const EffectWindow& w) { return w.beatAt(0, 1)["notes"][0]["type"]["value"] == 2; }},
        {"Beat_CopyBeatToTheEnd", 0, 1, 3, [](const EffectWindow& w) { return w.window->score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"].size() == 5; }},
    };
    for (const Case& c : cases) {
        notices.clear();
        // Calling SetUp again replaces the window and the score for each row, so an undo index of
        // 1 below means one step by this command and not a running total.
        SetUp();
        cursorTo(c.bar, c.beat, c.string);
        const std::string before = window->score->document.dump();
        // A disabled command ends the test here, because the checks that follow would say nothing
        // about its handler.
        ASSERT_TRUE(enabled(c.id)) << c.id;
        dispatch(c.id);
        EXPECT_TRUE(c.changed(*this)) << c.id;
        EXPECT_EQ(window->undoStack.index, 1) << c.id;
        EXPECT_TRUE(notices.isEmpty()) << c.id << ": " << notices.join(QLatin1Char('|')).toStdString();
        dispatch("Edit_Undo");
        // One undo must bring back the exact document, so a command that also changed something
        // the row does not look at is caught here.
        EXPECT_EQ(window->score->document.dump(), before) << c.id;
    }
}

TEST_F(EffectWindow, VoiceSwitchKeepsTheTickAndSelectAllCoversTheTrack)
{
    // The third quarter starts 2 x 960 = 1920 ticks into the bar. In the second voice, made of
    // halves, the beat at that tick is the one at index 1, and switching back finds index 2 again.
    cursorTo(0, 2, 3);
    dispatch("Voice_Edit_2");
    EXPECT_EQ(window->scorePage->cursorVoice, 1);
    EXPECT_EQ(window->scorePage->cursorBeat, 1);
    EXPECT_TRUE(window->actions.value(QStringLiteral("Voice_Edit_2"))->isChecked());
    dispatch("Voice_Edit_1");
    EXPECT_EQ(window->scorePage->cursorBeat, 2);

    dispatch("Edit_SelectAll");
    EXPECT_TRUE(window->scorePage->selectionActive);
    EXPECT_TRUE(window->scorePage->wholeBarSelection);
    // Index 2 is the last of the three bars, though the cursor was in the first.
    EXPECT_EQ(window->scorePage->selectionEnd.bar, 2);
    EXPECT_TRUE(enabled("Note_BreakLink")) << "a selection of many beats";
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
}

TEST_F(EffectWindow, APlayheadLeavesOnlyTheStartingTempoEnabled)
{
    cursorTo(0, 1, 3);
    EXPECT_TRUE(enabled("NoteEffect_PalmMute"));
    // Setting the tick directly stands for a running playback without any sound. The action states
    // do not follow by themselves, hence the refresh on the next line.
    window->scorePage->playbackTick = 960;
    window->refreshActionStates();
    for (const char* id : {"NoteEffect_PalmMute", "Note_TransposeUpSemitone", "WahWah_Open", "Note_Tie", "Edit_Paste",
                           "Voice_Edit_2", "Edit_SelectAll", "Beat_Link"})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled("Tempo_StartingTempo"));
    const std::string before = window->score->document.dump();
    // The two handlers are called directly, past the disabled actions, to show that they check for
    // the playhead themselves and leave the document unchanged.
    window->wahCommand(0);
    window->noteEffectCommand(QStringLiteral("NoteEffect_PalmMute"));
    EXPECT_EQ(window->score->document.dump(), before) << "the handlers refuse by themselves too";
}

TEST_F(EffectWindow, DynamicsToChordIsStoredAndShown)
{
    QAction* chord = window->actions.value(QStringLiteral("Dynamic_ApplyToChord"));
    ASSERT_NE(chord, nullptr);
    // Dispatching by id does not toggle the action as a click would, so the check mark is set
    // first.
    chord->setChecked(true);
    dispatch("Dynamic_ApplyToChord");
    EXPECT_TRUE(window->dynamicsToChord);
    EXPECT_TRUE(chord->isChecked());
    // A second QSettings object on the same file reads the value back, which shows that it was
    // stored and not just kept in the window.
    EXPECT_TRUE(QSettings(window->settingsPath, QSettings::IniFormat).value(QStringLiteral("Editor/DynamicsToChord")).toBool());
}

}
