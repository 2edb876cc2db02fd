#pragma once
// One automation lane of the mix (a track's volume, the score's tempo, ...): its changes by tick, resolved into
// ramps, and the value in force at any tick.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace tesk::mixing {

struct Change {
    double value = 0.0;
    std::int32_t duration = 0; // ramp length in quarter notes; 0 = immediate
    double from = std::numeric_limits<double>::quiet_NaN(); // NaN: the value in force at the change's tick
    bool restore = false;
};

struct LaneSegment {
    std::int64_t start = 0;
    std::int64_t end = 0;
    double from = 0.0;
    double to = 0.0;
};

struct Lane {
    double initial = 0.0;
    std::map<std::int64_t, Change> changes;
    std::vector<LaneSegment> segments;

    double valueAt(std::int64_t tick) const;
    void finalize();

    // The lane as stepped bpm values keyed by played tick (score tick - firstTick + leadIn), each in 1..1000.
    void tempoSteps(std::int64_t lastTick, std::int64_t firstTick, std::map<std::int64_t, std::int32_t>& steps,
                    std::int32_t leadIn) const;

    // The one walk behind every tempo-step list: visits (score tick, value rounded half away from zero) for each
    // change at or before lastTick, a ramp spread into steps of about one unit that stop at the next change.
    // Later visits at a tick already visited replace it.
    void forEachStep(std::int64_t lastTick, const std::function<void(std::int64_t, double)>& visit) const;
};

}
