/*
 * Takes the furthest bar end as the track's limit, collects the note spans up to it, and then
 * joins legato chains within that list before returning it.
 */
#include "playback/track_sound.h"

#include "playback/note_spans.h"

#include <algorithm>

namespace tesk {

std::vector<NoteSpan> trackSound(const Track& swungTrack, bool autoLetRing)
{
    std::int64_t trackEnd = 0;
    for (const Measure& bar : swungTrack.measures)
        trackEnd = std::max<std::int64_t>(trackEnd, std::int64_t(bar.start) + bar.length);
    std::int64_t length = 0;
    std::vector<NoteSpan> spans = collectNoteSpans({&swungTrack, SpanTiming{0, 0}, trackEnd, autoLetRing}, length);
    joinLegatoChains(spans);
    return spans;
}

}
