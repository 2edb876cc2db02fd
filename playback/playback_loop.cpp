// The loop range and the speed trainer of a sequence: which played ticks repeat, and the tempo of the pass.
#include "playback/playback_sequence.h"

#include <algorithm>
#include <cmath>

namespace tesk {

// bpm x percent / 100, rounded half away from zero, and 1 when that is below 2.
std::int32_t scaledBpm(std::int32_t bpm, double percent)
{
    const double scaled = std::round(double(bpm) * percent / 100.0);
    if (!(scaled >= 2.0))
        return 1;
    return std::int32_t(std::min(scaled, 2147483647.0));
}

}

void PlaybackSequence::applyLoop(const PlaybackLoopSettings& settings)
{
    loopEnabled = settings.loop;
    trainerEnabled = settings.speedTrainer;
    trainerStartPercent = settings.startPercent;
    trainerTargetPercent = settings.targetPercent;
    trainerStepPercent = settings.stepPercent;
    loopPasses = settings.passes;
    loopStart = std::clamp<std::int64_t>(settings.startTick, 0, std::max<std::int64_t>(length, 0));
    loopEnd = std::clamp<std::int64_t>(settings.endTick, loopStart, std::max<std::int64_t>(length, loopStart));
    if (loopEnd <= loopStart)
        loopEnabled = false;
    baseTempos = tempos;
    if (!loopEnabled)
        return;
    double factor = 100.0;
    if (trainerEnabled) {
        const double advance = double(std::max(settings.stepPercent, 0)) * double(std::max(settings.passes, 0));
        factor = settings.startPercent > settings.targetPercent
                     ? std::max(double(settings.startPercent) - advance, double(settings.targetPercent))
                     : std::min(double(settings.startPercent) + advance, double(settings.targetPercent));
    }
    for (PlaybackTempo& tempo : tempos)
        tempo.bpm = tesk::scaledBpm(tempo.bpm, factor);
}
