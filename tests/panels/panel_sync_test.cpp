// One refresh of the panels from a score: audibility while playing (mute, solo), the pads' lit drum notes, the
// keyboard's playable keys and notes, the fretboard's mode button, strings and height, and the piano roll's
// stripes, which a percussion track never gets.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "panels/fretboard.h"
#include "panels/keyboard_control_button.h"
#include "panels/panel_holders.h"
#include "panels/panel_sync.h"
#include "panels/piano_keyboard.h"
#include "pianoroll/piano_roll_canvas.h"
#include "pianoroll/piano_roll_view.h"
#include "tests/panels/panel_scores.h"

namespace {

using namespace tesk::testing;
using tesk::panels::PanelPoint;

const tesk::keyboard::ScaleTable pentatonic{{0, 2, 4, 7, 9}};

// Track 0: a guitar with E4 at 960 and G3 held from 960 to 2880; track 1: a seven-string guitar; track 2: drums
// with a snare and a closed hi-hat at 960.
std::unique_ptr<tesk::Score> syncScore(bool muteGuitar, bool soloDrums)
{
    ScoreBuilder builder;
    builder.track(7).track();
    builder.bar();
    builder.onTrack(0).beat(beat(duration(4), {note(1, 0)})).beat(beat(duration(4), {note(2, 1)}));
    builder.voice(1).beat(beat(duration(2), {note(3, 0)}));
    builder.onTrack(1).voice(0).beat(beat(duration(4), {note(7, 0)}));
    builder.onTrack(2).beat(beat(duration(4), {note(1, 38), note(2, 42)}));
    auto& tracks = builder.song()["tracks"];
    shapeTrack(tracks[0], standardTuning);
    shapeTrack(tracks[1], {64, 59, 55, 50, 45, 40, 35});
    shapeTrack(tracks[2], standardTuning, 0, false, true);
    tracks[0]["isMute"] = muteGuitar;
    tracks[2]["isSolo"] = soloDrums;
    tracks[1]["fretCount"] = 12;
    return std::make_unique<tesk::Score>(builder.take());
}

PanelPoint pointAt(int track, std::int64_t tick, bool playing, int mode)
{
    PanelPoint point;
    point.track = track;
    point.tick = tick;
    point.playing = playing;
    point.mode = mode;
    point.scaleRoot = 0;
    point.scaleIndex = 0;
    return point;
}

TEST(PanelSync, AnInaudibleTrackShowsNoCurrentNotesWhilePlaying)
{
    const struct {
        const char* name;
        bool mute;
        bool solo;
        bool playing;
        std::set<int> current;
    } cases[] = {
        {"stopped: every track is heard", true, true, false, {64, 55}},
        {"playing, nothing muted or soloed: the held note counts", false, false, true, {60, 55}},
        {"playing, the guitar muted", true, false, true, {}},
        {"playing, another track soloed", false, true, true, {}},
    };
    for (const auto& c : cases) {
        const auto score = syncScore(c.mute, c.solo);
        const std::int64_t tick = c.playing ? 2000 : 960;
        PianoKeyboard keyboard;
        tesk::panels::refreshKeyboard(keyboard, *score, pointAt(0, tick, c.playing, 2), pentatonic);
        EXPECT_EQ(keyboard.currentNotes(), c.current) << c.name;
        EXPECT_EQ(keyboard.highlightedNotes(), (std::set<int>{64, 60, 55})) << c.name << ": highlights stay";
        ASSERT_TRUE(keyboard.playableNotes().has_value()) << c.name;
        EXPECT_EQ(*keyboard.playableNotes()->begin(), 40) << c.name;
        EXPECT_EQ(*keyboard.playableNotes()->rbegin(), 88) << c.name;
    }
}

TEST(PanelSync, PadsLightTheDrumsHeardAtThePoint)
{
    const struct {
        const char* name;
        bool muteGuitar;
        bool soloDrums;
        int track;
        bool playing;
        std::set<int> lit;
    } cases[] = {
        {"stopped on the drums", false, false, 2, false, {38, 42}},
        {"playing, the drums soloed", true, true, 2, true, {38, 42}},
        {"a pitched track lights nothing", false, false, 0, false, {}},
    };
    for (const auto& c : cases) {
        const auto score = syncScore(c.muteGuitar, c.soloDrums);
        EXPECT_EQ(tesk::panels::litDrumNotes(*score, pointAt(c.track, 960, c.playing, 1)), c.lit) << c.name;
    }
    auto soloGuitar = syncScore(false, false);
    soloGuitar->document["song"]["tracks"][0]["isSolo"] = true;
    EXPECT_TRUE(tesk::panels::litDrumNotes(*soloGuitar, pointAt(2, 960, true, 1)).empty())
        << "playing with another track soloed";
    EXPECT_FALSE(tesk::panels::litDrumNotes(*soloGuitar, pointAt(2, 960, false, 1)).empty()) << "stopped";
}

TEST(PanelSync, TheFretboardFollowsTheTrackAndTheMode)
{
    const auto score = syncScore(false, false);
    FretboardPanel panel(4);
    EXPECT_EQ(panel.modeButton->text(), QStringLiteral("Beat & Next"));
    tesk::panels::refreshFretboard(panel, *score, pointAt(1, 960, false, 5), pentatonic);
    EXPECT_EQ(panel.modeButton->text(), QStringLiteral("Beat & Scale"));
    EXPECT_EQ(panel.modeButton->width(), panel.modeButton->fontMetrics().horizontalAdvance(QStringLiteral("Beat & Scale")) + 22);
    EXPECT_EQ(panel.fretboard->stringCount(), 7);
    EXPECT_EQ(panel.fretboard->fretCount(), 12);
    EXPECT_EQ(panel.fretboard->height(), 108);
    EXPECT_EQ(panel.height(), 108);
    EXPECT_EQ(panel.width(), 720 + std::max(panel.modeButton->width(), panel.scalesButton->width()) + 3);
    EXPECT_EQ(panel.fretboard->currentPositions(), (std::set<Fretboard::Position>{{7, 0}}));
    EXPECT_EQ(panel.fretboard->scalePitches().size(), 54u) << "C, D, E, G and A: 11 + 11 + 11 + 11 + 10";
    int checked = 0;
    for (QAction* action : panel.modeButton->menu()->actions())
        if (action->isChecked()) {
            ++checked;
            EXPECT_EQ(action->data().toInt(), 5);
        }
    EXPECT_EQ(checked, 1);

    tesk::panels::refreshFretboard(panel, *score, pointAt(2, 960, false, 5), pentatonic);
    EXPECT_TRUE(panel.fretboard->percussion());
    EXPECT_TRUE(panel.fretboard->currentPositions().empty() && panel.fretboard->scalePitches().empty());
    EXPECT_EQ(panel.fretboard->height(), 96);
}

TEST(PanelSync, ThePianoRollGetsStripesOnlyForAPitchedTrackInTheScaleMode)
{
    const auto score = syncScore(false, false);
    PianoRollView view(nullptr, 0, 0, nullptr);
    int changes = 0;
    view.canvas()->changed = [&] { ++changes; };
    const tesk::panels::StripeChoice stripes{150, -4, QColor(1, 2, 3), QColor(4, 5, 6)};
    PanelPoint point = pointAt(0, 960, false, 5);
    point.scaleRoot = 2;
    tesk::panels::refreshPianoRoll(view, *score, point, stripes, pentatonic);
    const PianoRollCanvas::Stripes& shown = view.canvas()->stripes;
    // D pentatonic: D, E, F#, A, B.
    EXPECT_EQ(shown.scaleMask, (1 << 2) | (1 << 4) | (1 << 6) | (1 << 9) | (1 << 11));
    EXPECT_EQ(shown.keyStripeOpacity, 100);
    EXPECT_EQ(shown.scaleStripeOpacity, 0);
    EXPECT_EQ(shown.scaleStripeColor, QColor(4, 5, 6));
    EXPECT_EQ(changes, 1);
    tesk::panels::refreshPianoRoll(view, *score, point, stripes, pentatonic);
    EXPECT_EQ(changes, 1) << "unchanged stripes repaint nothing";

    tesk::panels::refreshPianoRoll(view, *score, pointAt(2, 960, false, 5), stripes, pentatonic);
    EXPECT_EQ(view.canvas()->stripes.scaleMask, 0) << "a percussion track shows no scale stripes";
    point.scaleIndex = -1;
    tesk::panels::refreshPianoRoll(view, *score, point, stripes, pentatonic);
    EXPECT_EQ(view.canvas()->stripes.scaleMask, 0) << "no scale chosen";
}

}
