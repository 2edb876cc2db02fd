#pragma once
// The timing of a run of the player: milliseconds of played ticks over a tempo map and back, port delays, the
// merging of port slots that play on one device, the speed trainer's tempo for a loop pass, and the schedule of
// (event, time) pairs the sequencer thread works through.
#include <array>
#include <cstdint>
#include <vector>

#include "playback/playback_sequence.h"

namespace tesk::midi {

// A tempo map made ready for lookups both ways; 120 bpm before its first entry.
class TempoMap {
public:
    TempoMap() = default;
    explicit TempoMap(const std::vector<PlaybackTempo>& tempos);

    // Milliseconds from played tick 0 to the tick.
    double time(std::int64_t tick) const;
    // The tick reached after the milliseconds: the span's start tick plus whole ticks at its tempo.
    std::int64_t tickAt(double milliseconds) const;

private:
    struct Span {
        std::int64_t tick = 0;
        double start = 0.0; // milliseconds at `tick`
        std::int32_t bpm = 120;
    };
    std::vector<Span> spans{Span{}};
};

// Port delays: each slot's delay clamped to -500..500 ms, and the base delay that keeps the earliest port's events
// from being due before their run starts.
struct PortTiming {
    std::array<double, 4> delay{};
    double base = 0.0;
};
PortTiming portTiming(const std::array<int, 4>& ports, const std::array<int, 4>& delays);

// The slot a message of slot k plays on: the lowest slot with the same device.
int mergedSlot(int slot, const std::array<int, 4>& ports);
std::uint32_t mergedMessage(std::uint32_t message, const std::array<int, 4>& ports);
void mergeEqualPorts(PlaybackSequence& sequence, const std::array<int, 4>& ports);

// The tempo percent of loop pass n under the speed trainer, and the base tempos scaled by it.
std::int32_t trainerPercent(const PlaybackSequence& sequence, std::int32_t pass);
std::vector<PlaybackTempo> trainerTempos(const PlaybackSequence& sequence, std::int32_t pass);

struct ScheduleEntry {
    std::uint32_t event = 0; // index into the sequence's events
    double time = 0.0;       // milliseconds, the port's delay included
};

// The entries from played tick `start` in time order. With the loop on, only the loop range is taken and the
// note-offs of notes struck inside it that fall at or past its end move just before the end.
std::vector<ScheduleEntry> buildSchedule(const PlaybackSequence& sequence, const TempoMap& tempoMap, std::int64_t start,
                                         const PortTiming& timing);

bool isMetronomeEvent(const PlaybackEvent& event);
bool hasMetronome(const PlaybackSequence& sequence);

}
