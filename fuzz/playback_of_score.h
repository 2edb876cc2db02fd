#pragma once
// What the score-reading fuzz targets do with every document they accept: compile it into a score and build the
// sequence Play would play, so that a hostile file reaches the playback builder too. Refusals are expected; only
// a crash, a hang or unbounded memory is a finding.
#include "model/score.h"
#include "playback/sequence_assembly.h"

#include <exception>
#include <utility>

namespace tesk::fuzzing {

inline void buildPlaybackOf(Json&& document)
{
    try {
        const Score score(std::move(document));
        PlaybackSequence sequence = buildPlaybackSequence(score, 0);
        sequence.addMetronome(score, 1);
    } catch (const std::exception&) {
    }
}

}
