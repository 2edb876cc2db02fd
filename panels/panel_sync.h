#pragma once
// One refresh of the instrument panels from the score at one point: the notes the keyboard, the fretboard, the
// pads and the piano roll's keyboard column and stripes show. The window gathers the point and the display state;
// the setters repaint only what changed, so a refresh per playback-position update stays cheap.
#include <QColor>

#include <cstdint>
#include <set>

#include "model/json.h"
#include "panels/displayed_notes.h"

namespace tesk {
class Score;
}
class FretboardPanel;
class PianoKeyboard;
class PianoRollView;

namespace tesk::panels {

// The point shown and how it is shown.
struct PanelPoint {
    int track = 0;
    // While playing the score tick of the player's position, every note still sounding there counting; while
    // stopped the cursor tick, only the beats starting there counting.
    std::int64_t tick = 0;
    bool playing = false;
    int mode = 4;
    int scaleRoot = 0;
    int scaleIndex = 0;
    // The score transposition of the track (0 on a percussion track).
    int transposition = 0;
};

// While playing, a muted track, or one not soloed while another is, is not heard; stopped, every track is.
bool trackAudible(const Json& document, int track, bool playing);

// The track's "fretCount", 24 when missing or unreadable.
int trackFretCount(const Json& document, int track);

// The drum notes the pads light: those starting (or, playing, sounding) at the point on an audible percussion
// track; none on a pitched track.
std::set<int> litDrumNotes(const Score& score, const PanelPoint& point);

// The keyboard's playable keys, then its current and highlighted notes (no current ones on an inaudible track) and
// the names its tooltips give the keys.
void refreshKeyboard(PianoKeyboard& keyboard, const Score& score, const PanelPoint& point,
                     const keyboard::ScaleTable& scales);

// The fretboard panel's mode button, the fretboard's strings and frets, its height, its positions and their names.
void refreshFretboard(FretboardPanel& panel, const Score& score, const PanelPoint& point,
                      const keyboard::ScaleTable& scales);

// The piano roll's stripe settings (each opacity clamped to 0..100).
struct StripeChoice {
    int keyStripeOpacity = 15;
    int scaleStripeOpacity = 25;
    QColor keyStripeColor{0x00, 0x00, 0x00};
    QColor scaleStripeColor{0x00, 0x55, 0xff};
};

// The piano roll's keyboard column gets the current notes; its canvas gets the scale's pitch classes in the scale
// mode on a pitched track, and repaints only when the stripes changed.
void refreshPianoRoll(PianoRollView& pianoRoll, const Score& score, const PanelPoint& point,
                      const StripeChoice& stripes, const keyboard::ScaleTable& scales);

}
