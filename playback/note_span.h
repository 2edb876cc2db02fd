#pragma once
// The event builder's record of one sounding note: when it starts and stops in played ticks, its key and
// velocity, and the effects that note rendering turns into messages. It never leaves the builder.
#include "model/measure.h"

#include <cstdint>
#include <vector>

namespace tesk {

struct NoteSpan {
    std::int64_t start = 0;
    std::int64_t end = 0; // exclusive
    int pitch = 0;
    int velocity = 0;
    int tremoloPicking = 0;  // 0, or a note value: one strike every 3840 / value ticks
    std::vector<int> slides; // the note's slide codes
    int slideTarget = -1;    // pitch reached by a slide or a grace glide
    // Grace spans: the grace transition 0..3; main spans: 4 shift slide or 5 legato slide to the next note.
    int transition = 0;
    std::int64_t notatedEnd = -1; // a ringing note: the end of its beat
    std::vector<BendPoint> bendPoints;
    std::vector<BendPoint> tremoloBarPoints;
    bool vibrato = false;
    bool wideVibrato = false;
    bool fadeIn = false;
    int trillPitch = -1;
    int trillDuration = 16; // a note value, 1..128
    std::int64_t slideEnd = -1;
    bool legatoOut = false;
    int legatoFrom = -1; // index of the span that slides legato into this one
    // -1, or where a hammer-on or pull-off hands the string over to the next note: the span sounds one tick past it,
    // so that a legato synthesizer joins the two notes.
    std::int64_t handOver = -1;
    // Continuation pieces of one sounding note; the first is a copy of the span's own first part.
    std::vector<NoteSpan> pieces;

    bool operator==(const NoteSpan&) const = default;
};

// Where the span's own sound ends: before the tick by which a hammer-on or pull-off holds it into the next note.
inline std::int64_t ownEnd(const NoteSpan& span)
{
    return span.handOver >= 0 && span.handOver + 1 == span.end ? span.handOver : span.end;
}

// Where a build's ticks start: played tick = max(0, score tick - firstTick) + leadIn.
struct SpanTiming {
    std::int64_t firstTick = 0;
    std::int64_t leadIn = 0;

    std::int64_t played(std::int64_t scoreTick) const { return (scoreTick > firstTick ? scoreTick - firstTick : 0) + leadIn; }
};

}
