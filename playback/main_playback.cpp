/*
 * Builds a score's sequence, then adds clicks, scales the tempos and lays the loop over the
 * result, in that order, each step changing the same sequence in place.
 */
#include "playback/main_playback.h"

#include "model/score.h"
#include "playback/sequence_assembly.h"

namespace tesk {

int metronomePort(const std::array<int, 4>& portDevices)
{
    // Devices {-1, 5, -1, -1} give port 2: index 1 holds the first device, and ports count from 1.
    for (std::size_t i = 0; i < portDevices.size(); ++i)
        if (portDevices[i] >= 0)
            return int(i) + 1;
    return 1;
}

PlaybackSequence prepareMainPlayback(const Score& score, const MainPlaybackOptions& options)
{
    PlaybackSequence sequence = buildPlaybackSequence(score, 0);
    sequence.clickAccentNote = options.metronomeNotes[0];
    sequence.clickNote = options.metronomeNotes[1];
    sequence.clickAccentVelocity = options.metronomeVelocities[0];
    sequence.clickVelocity = options.metronomeVelocities[1];
    // The click notes and velocities must be set by now, since they are packed into the events
    // here.
    sequence.addMetronome(score, metronomePort(options.portDevices));
    if (options.applyCoefficient)
        for (PlaybackTempo& tempo : sequence.tempos)
            tempo.bpm = scaledBpm(tempo.bpm, options.coefficientPercent);
    if (options.loop.enabled) {
        PlaybackLoopSettings settings;
        settings.loop = true;
        settings.speedTrainer = options.loop.speedTrainer;
        settings.startPercent = options.loop.startPercent;
        settings.targetPercent = options.loop.targetPercent;
        settings.stepPercent = options.loop.stepPercent;
        settings.passes = options.passes;
        if (options.loop.wholeSong) {
            settings.startTick = 0;
            settings.endTick = sequence.length;
        } else {
            settings.startTick = sequence.playedTick(options.loop.startTick, 0);
            // endTick is exclusive, so the last tick inside the range is mapped and one added.
            // Mapping endTick itself would look up the tick after the range, which repeats may
            // play elsewhere.
            settings.endTick = sequence.playedTick(options.loop.endTick - 1, settings.startTick) + 1;
        }
        sequence.applyLoop(settings);
    }
    return sequence;
}

}
