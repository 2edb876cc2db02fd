// What the transport commands decide before they hand a sequence to the player: the count-in of the bar playback
// starts in, the played tick it starts at, the range a selection loops, the loop range the page shows, and the
// tempo coefficient's text.
#pragma once
#include <QString>

#include <array>
#include <cstdint>

#include "model/json.h"
#include "playback/main_playback.h"
#include "playback/playback_sequence.h"
#include "view/selection_point.h"

namespace tesk {
class Score;
}

namespace tesk::transport {

inline constexpr const char* noOutputText =
    "No MIDI output device is available. Connect a device and restart the app, or export a MIDI file.";

// What a playback opens: the ports of the tracks heard as it starts (under solo and mute), and the port the
// metronome and the count-in click on, the first with a device, else port 1. A port no played track uses stays
// shut, so that a device set there can neither fail nor hold up the start; the clicks' port is opened only when
// they sound (also when the metronome is switched on while playing), and a failure there silences the clicks
// alone, as the clicks serve beside the music.
struct OutputPlan {
    std::array<int, 4> ports{-1, -1, -1, -1}; // device of each port, -1 where nothing is opened
    // The port (0-3) only the clicks use; -1 when they share a device with the tracks or have none.
    int clicksOnlySlot = -1;
    int clickPort = 1;        // 1-4
    bool clicksHeard = false; // the clicks' port has a device
    bool silent = false;      // every port of the heard tracks is set to "None": they play on no device
    bool missing = false;     // the heard tracks' ports name only devices that are gone
};

// devices: the device of each port (-1 for none); setToNone: the ports the user set to "None".
OutputPlan outputPlan(const Json& song, const std::array<int, 4>& devices, const std::array<bool, 4>& setToNone);

struct CountIn {
    std::int32_t beats = 0;
    std::int32_t beatTicks = 960;
};

// The count-in of the first track's bar at or before the score tick: 4 beats of 1440 ticks in 12/8, else one beat
// per numerator of 3840 / denominator ticks.
CountIn countInAt(const Score& score, std::int64_t scoreTick);

// The played tick playback starts at: the loop's start when the sequence loops; else 0 from the start, or the
// cursor's played tick kept inside the sequence.
std::int64_t playStart(const PlaybackSequence& sequence, bool fromStart, std::int64_t cursorScoreTick);

// A range of score ticks, end exclusive; -1 for none.
struct TickRange {
    std::int64_t start = -1;
    std::int64_t end = -1;
};

// The range a selection plays as a loop: whole bars from the first selected bar's start to the last one's end, or
// from the earlier anchor to the later one, stretched to the end of every beat of the track that starts inside.
TickRange selectionRange(const Score& score, int track, SelectionPoint a, SelectionPoint b, bool wholeBars);

// "x 0.50" for 50 percent.
QString coefficientText(int percent);
// The percent a "Tempo_Coefficient" id names ("Tempo_Coefficient075" is 75); 0 when unreadable.
int coefficientPercent(const QString& id);
// The tempo as written: "x 1.00", which stands for the coefficient switched off.
inline constexpr int unchangedTempoPercent = 100;
// The percent the tempo is played at: the coefficient while its toggle is on, else the written tempo.
constexpr int appliedTempoPercent(bool on, int coefficient)
{
    return on ? coefficient : unchangedTempoPercent;
}

}
