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

// The ports a playback plays through: those of the tracks heard as it starts (under solo and mute), and the
// metronome's (the first port with a device) when its clicks sound. A port no played track uses stays shut, so that a
// device set there can neither fail nor hold up the start.
std::array<bool, 4> portsInUse(const Json& song, const std::array<int, 4>& devices, bool clicks);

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
