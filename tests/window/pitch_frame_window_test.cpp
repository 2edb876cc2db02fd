// One pitch frame across the tools on a guitar tuned a whole step down (serenade.gp5): the piano roll, the
// keyboard panel, the fretboard and the status bar's chord label show its notes as written, a whole step above
// their sound, and the panels' titles say so.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolBar>

#include "panels/fretboard.h"
#include "panels/panel_holders.h"
#include "panels/piano_keyboard.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/files/score_files.h"

namespace {

void settle(int ms = 30)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}

TEST(PitchFrameWindow, DownTunedTrackShowsTheSameFirstNoteEverywhere)
{
    QTemporaryDir folder;
    QStringList messages;
    auto window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    window->resize(1280, 900);
    window->show();
    window->installScore(tesk::scoreFiles::loadScore(corpusFolder() + QStringLiteral("/gp5/serenade.gp5")), true);
    window->keyboardToolbar->show();
    window->fretboardToolbar->show();
    window->actions.value(QStringLiteral("View_PianoRoll"))->trigger();
    settle();
    ASSERT_FALSE(window->score->tracks.empty());
    const tesk::Track& track = window->score->tracks[0];
    // The guitar is tuned a whole step down: D G C F A D.
    ASSERT_EQ(track.tuning, (std::vector<int>{62, 57, 53, 48, 43, 38}));

    window->scorePage->setCurrentTrack(0);
    window->scorePage->cursorBar = 0;
    window->scorePage->cursorVoice = 0;
    window->scorePage->cursorBeat = 0;
    window->syncViewsToCursor(false);
    window->updateInstrumentPanels();
    window->updateChordLabel();
    settle();

    // The first note is fret 3 on string 2, tuned A3 a whole step below B3: it sounds C4 (57 + 3 = 60). Shown as
    // written, a whole step up, it is D4 (MIDI 62) in every tool.
    const int written = 62;
    EXPECT_EQ(window->keyboardPanel->keyboard->currentNotes(), std::set<int>{written});
    const Fretboard& fretboard = *window->fretboardPanel->fretboard;
    ASSERT_EQ(fretboard.currentPositions().size(), 1u);
    const auto [string, fret] = *fretboard.currentPositions().begin();
    EXPECT_EQ(fretboard.positionPitch(string, fret), written - 2) << "the fretboard's position sounds C4";
    EXPECT_EQ(fretboard.positionPitch(string, fret) + fretboard.transposition(), written);
    const auto& items = window->pianoRoll->canvas()->items();
    ASSERT_FALSE(items.isEmpty());
    int firstTick = items.front().tick;
    for (const auto& item : items)
        firstTick = std::min(firstTick, item.tick);
    for (const auto& item : items) {
        if (item.tick == firstTick) {
            EXPECT_EQ(item.pitch, written) << "the piano roll's first note";
        }
    }
    EXPECT_EQ(window->statusPanels.value(QStringLiteral("StatusChord"))->text(), QStringLiteral("—"))
        << "a lone note is no chord";
    EXPECT_EQ(window->keyboardToolbar->windowTitle(), QStringLiteral("Keyboard — Written pitch: sounds 2 semitones lower"));
    EXPECT_EQ(window->fretboardToolbar->windowTitle(),
              QStringLiteral("Fretboard — Written pitch: sounds 2 semitones lower"));
}
