// One refresh of the panels from a score: audibility while playing (mute, solo), the pads' lit drum notes, the
// keyboard's playable keys and notes, the fretboard's mode button, strings and height, the names both panels give
// the notes, and the piano roll's stripes, which a percussion track never gets.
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

// Holds one scale, at index 0, as semitones above its root. The refresh calls pick a row with the
// point's scaleIndex and shift it by scaleRoot: root 2 turns 0, 2, 4, 7, 9 into the pitch classes
// 2, 4, 6, 9, 11.
const tesk::keyboard::ScaleTable pentatonic{{0, 2, 4, 7, 9}};

// Track 0: a guitar with E4 at 960 and G3 held from 960 to 2880; track 1: a seven-string guitar; track 2: drums
// with a snare and a closed hi-hat at 960.
std::unique_ptr<tesk::Score> syncScore(bool muteGuitar, bool soloDrums)
{
    ScoreBuilder builder;
    // The builder starts with one track, so these two calls bring the score to the three tracks
    // indexed below.
    builder.track(7).track();
    builder.bar();
    builder.onTrack(0).beat(beat(duration(4), {note(1, 0)})).beat(beat(duration(4), {note(2, 1)}));
    builder.voice(1).beat(beat(duration(2), {note(3, 0)}));
    // Voice 0 is chosen again because the guitar's half note went into voice 1.
    builder.onTrack(1).voice(0).beat(beat(duration(4), {note(7, 0)}));
    // On the drum track the second number of a note is the drum itself: the pad test expects 38
    // and 42 back unchanged, not added to the string pitches 64 and 59.
    builder.onTrack(2).beat(beat(duration(4), {note(1, 38), note(2, 42)}));
    // The JSON is shaped in place, so each change to it has to come before take() hands it over
    // for compiling.
    auto& tracks = builder.song()["tracks"];
    shapeTrack(tracks[0], standardTuning);
    shapeTrack(tracks[1], {64, 59, 55, 50, 45, 40, 35});
    shapeTrack(tracks[2], standardTuning, 0, false, true);
    tracks[0]["isMute"] = muteGuitar;
    tracks[2]["isSolo"] = soloDrums;
    // Differs from the 24 frets the guitar reaches, so the fretboard test can tell that the count
    // came from this track.
    tracks[1]["fretCount"] = 12;
    return std::make_unique<tesk::Score>(builder.take());
}

// Root 0 and scale 0 give C pentatonic with the table above; a test that needs another scale
// overwrites the two fields on the returned point.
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

// Refreshes a keyboard for track 0 under different mute and solo flags and compares two sets: the
// current notes, which a mute or another track's solo empties during playback, and the highlights,
// which stay the same in each case.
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
        // Stopped at 960, E4 (64) and G3 (55) start together. Playing at 2000, the quarter C4 (60)
        // has sounded since 1920 and the half note G3 since 960, both until 2880, hence {60, 55}.
        const std::int64_t tick = c.playing ? 2000 : 960;
        // A new keyboard for each case, so no notes of the previous refresh can satisfy the
        // checks.
        PianoKeyboard keyboard;
        tesk::panels::refreshKeyboard(keyboard, *score, pointAt(0, tick, c.playing, 2), pentatonic);
        EXPECT_EQ(keyboard.currentNotes(), c.current) << c.name;
        EXPECT_EQ(keyboard.highlightedNotes(), (std::set<int>{64, 60, 55})) << c.name << ": highlights stay";
        // The optional is dereferenced next, so an empty one has to end the test here.
        ASSERT_TRUE(keyboard.playableNotes().has_value()) << c.name;
        EXPECT_EQ(*keyboard.playableNotes()->begin(), 40) << c.name;
        // The range runs from open string 6 at 40 to string 1 at its last fret, 64 + 24 = 88.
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
    // The last case stands on the guitar at 960, a tick where the drum track does have notes: the
    // pads follow the point's own track.
    for (const auto& c : cases) {
        const auto score = syncScore(c.muteGuitar, c.soloDrums);
        EXPECT_EQ(tesk::panels::litDrumNotes(*score, pointAt(c.track, 960, c.playing, 1)), c.lit) << c.name;
    }
    auto soloGuitar = syncScore(false, false);
    // The flag is written into the document after the Score was built and still silences the drums
    // below, so the solo state is taken from the document at the time of the call.
    soloGuitar->document["song"]["tracks"][0]["isSolo"] = true;
    EXPECT_TRUE(tesk::panels::litDrumNotes(*soloGuitar, pointAt(2, 960, true, 1)).empty())
        << "playing with another track soloed";
    // The same score and tick when stopped: another track's solo counts only during playback.
    EXPECT_FALSE(tesk::panels::litDrumNotes(*soloGuitar, pointAt(2, 960, false, 1)).empty()) << "stopped";
}

TEST(PanelSync, TheFretboardFollowsTheTrackAndTheMode)
{
    const auto score = syncScore(false, false);
    // The panel starts in mode 4, whose label differs from that of mode 5, so the label checked
    // after the refresh must have come from the point.
    FretboardPanel panel(4);
    EXPECT_EQ(panel.modeButton->text(), QStringLiteral("Beat & Next"));
    tesk::panels::refreshFretboard(panel, *score, pointAt(1, 960, false, 5), pentatonic);
    EXPECT_EQ(panel.modeButton->text(), QStringLiteral("Beat & Scale"));
    // The button is sized to its text plus 22 pixels, so its width changes with the mode's label
    // and the panel's width with it.
    EXPECT_EQ(panel.modeButton->width(), panel.modeButton->fontMetrics().horizontalAdvance(QStringLiteral("Beat & Scale")) + 22);
    EXPECT_EQ(panel.fretboard->stringCount(), 7);
    EXPECT_EQ(panel.fretboard->fretCount(), 12);
    // Seven strings give 108 pixels and the six of the drum track below give 96, so one more
    // string adds 12.
    EXPECT_EQ(panel.fretboard->height(), 108);
    EXPECT_EQ(panel.height(), 108);
    // The panel's width counts only the wider of the two buttons, not their sum.
    EXPECT_EQ(panel.width(), 720 + std::max(panel.modeButton->width(), panel.scalesButton->width()) + 3);
    EXPECT_EQ(panel.fretboard->currentPositions(), (std::set<Fretboard::Position>{{7, 0}}));
    // The scale is spread over all MIDI notes 0 to 127, whatever the tuning and the 12 frets. C
    // runs from 0 to 120, which is 11 notes, but A from 9 to 117, only 10, since 129 would be past
    // the end.
    EXPECT_EQ(panel.fretboard->scalePitches().size(), 54u) << "C, D, E, G and A: 11 + 11 + 11 + 11 + 10";
    int checked = 0;
    // The menu must agree with the button: one checked entry, carrying the mode number 5 as its
    // data.
    for (QAction* action : panel.modeButton->menu()->actions())
        if (action->isChecked()) {
            ++checked;
            EXPECT_EQ(action->data().toInt(), 5);
        }
    EXPECT_EQ(checked, 1);

    // The same panel is moved on to the drum track, so positions and scale pitches left from the
    // seven-string guitar would show up here.
    tesk::panels::refreshFretboard(panel, *score, pointAt(2, 960, false, 5), pentatonic);
    EXPECT_TRUE(panel.fretboard->percussion());
    EXPECT_TRUE(panel.fretboard->currentPositions().empty() && panel.fretboard->scalePitches().empty());
    EXPECT_EQ(panel.fretboard->height(), 96);
}

// A standard-tuned guitar. Bar 0 (from 960) in E-flat major: B-flat on string 5 fret 1 and C-sharp/D-flat on string
// 2 fret 2. Bar 1 (from 4800) in G major: the same B-flat and F-sharp on string 1 fret 2.
std::unique_ptr<tesk::Score> keyedScore()
{
    // A whole note lasts 3840 ticks, so the bar after the one at 960 starts at 4800; the cases
    // choose their key by these two ticks.
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(1), {note(5, 1), note(2, 2)}));
    // The first value counts sharps, or flats when negative: -3 is E-flat major, 1 is G major.
    // lastHeader() means the newest bar, so the key is set before the next bar() call.
    builder.lastHeader()["keySignature"]["value"] = Json::array({-3, 0});
    builder.bar().beat(beat(duration(1), {note(5, 1), note(1, 2)}));
    builder.lastHeader()["keySignature"]["value"] = Json::array({1, 0});
    shapeTrack(builder.song()["tracks"][0], standardTuning);
    return std::make_unique<tesk::Score>(builder.take());
}

// The name of a pitch depends on context: string 2 fret 2 is 59 + 2 = 61, "Db" in the E-flat major
// bar without a scale but "C#" in that same bar once E major is shown. A note outside the shown
// scale falls back to the key.
TEST(PanelSync, NotesAreNamedByTheShownScaleElseByTheKeyInForce)
{
    const auto score = keyedScore();
    const tesk::keyboard::ScaleTable scales{{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}};
    // These two indices must match the order of the rows in the table above.
    constexpr int major = 0;
    constexpr int minor = 1;
    const struct {
        const char* name;
        std::int64_t tick;
        int mode;
        int root;
        int scale;
        int string;
        int fret;
        const char* label;
    } cases[] = {
        {"no scale, E-flat major: the cursor's B-flat", 960, 4, 0, 0, 5, 1, "Bb"},
        {"no scale, E-flat major: the cursor's D-flat", 960, 4, 0, 0, 2, 2, "Db"},
        {"no scale, G major: the cursor's A-sharp", 4800, 4, 0, 0, 5, 1, "A#"},
        {"no scale, G major: the cursor's F-sharp", 4800, 4, 0, 0, 1, 2, "F#"},
        {"F major shown: B-flat on the G string", 4800, 5, 5, major, 3, 3, "Bb"},
        {"F major shown: the cursor's B-flat in a sharp key", 4800, 5, 5, major, 5, 1, "Bb"},
        {"F major shown: the cursor's F-sharp lies outside it, named by G major", 4800, 5, 5, major, 1, 2, "F#"},
        {"F major shown: the cursor's D-flat lies outside it, named by E-flat major", 960, 5, 5, major, 2, 2, "Db"},
        {"B-flat minor: its third", 4800, 5, 10, minor, 2, 2, "Db"},
        {"B-flat minor: its fourth", 4800, 5, 10, minor, 4, 1, "Eb"},
        {"B-flat minor: its sixth", 4800, 5, 10, minor, 1, 2, "Gb"},
        {"B-flat minor: its seventh", 4800, 5, 10, minor, 3, 1, "Ab"},
        {"E major in a flat key: its third", 960, 5, 4, major, 3, 1, "G#"},
        {"E major in a flat key: its sixth", 960, 5, 4, major, 2, 2, "C#"},
        {"E major in a flat key: its seventh", 960, 5, 4, major, 4, 1, "D#"},
        {"E major in a flat key: its second", 960, 5, 4, major, 1, 2, "F#"},
    };
    // Both widgets are shared by all cases, so each refresh has to replace the names the previous
    // case left.
    FretboardPanel panel(4);
    PianoKeyboard keyboard;
    for (const auto& c : cases) {
        PanelPoint point = pointAt(0, c.tick, false, c.mode);
        point.scaleRoot = c.root;
        point.scaleIndex = c.scale;
        tesk::panels::refreshFretboard(panel, *score, point, scales);
        // A kind other than 0 means a label is drawn at that place, so the text compared next is
        // one the user sees.
        EXPECT_NE(panel.fretboard->drawnLabelKind(c.string, c.fret), 0) << c.name << ": a label stands there";
        EXPECT_EQ(panel.fretboard->labelText(c.string, c.fret), QLatin1String(c.label)) << c.name;
        tesk::panels::refreshKeyboard(keyboard, *score, point, scales);
        const int pitch = panel.fretboard->positionPitch(c.string, c.fret);
        // The keyboard holds one name for each pitch class, so octaves share it: string 5 fret 1
        // is 45 + 1 = 46, and 46 % 12 = 10 selects the name.
        EXPECT_EQ(keyboard.noteNames()[std::size_t(pitch % 12)], QLatin1String(c.label)) << c.name << ": the key";
    }
}

TEST(PanelSync, ThePianoRollGetsStripesOnlyForAPitchedTrackInTheScaleMode)
{
    const auto score = syncScore(false, false);
    PianoRollView view(nullptr, 0, 0, nullptr);
    int changes = 0;
    // Attached before the first refresh, so that the counter sees the first change of the stripes
    // too.
    view.canvas()->changed = [&] { ++changes; };
    // Both opacities lie outside 0 to 100 on purpose: 150 has to arrive as 100 and -4 as 0. The
    // second colour is the one for the scale stripes.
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

    // Mode and scale table are still those that gave stripes before; the percussion track alone
    // has to clear the mask.
    tesk::panels::refreshPianoRoll(view, *score, pointAt(2, 960, false, 5), stripes, pentatonic);
    EXPECT_EQ(view.canvas()->stripes.scaleMask, 0) << "a percussion track shows no scale stripes";
    // Index -1 names no row of the table, so even the pitched guitar in mode 5 gets an empty mask.
    point.scaleIndex = -1;
    tesk::panels::refreshPianoRoll(view, *score, point, stripes, pentatonic);
    EXPECT_EQ(view.canvas()->stripes.scaleMask, 0) << "no scale chosen";
}

}
