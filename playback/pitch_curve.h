#pragma once
// The sounding pitch of a note over time (bends, tremolo bar, vibrato, trills, slides in, out and to the next
// note, legato runs and grace glides), the instants at which its stepped slides change, and the pitch bends of a
// slide into or out of a note.
#include "playback/note_span.h"
#include "playback/playback_sequence.h"

#include <cstdint>
#include <set>
#include <vector>

namespace tesk {

using TickSet = std::set<std::int64_t>;

// Semitones from the span's pitch at a played tick.
double notePitchOffset(const NoteSpan& span, std::int64_t tick);

// Where a shift or legato slide of `piece` (the span itself or one of its pieces) reaches each semitone.
void addSlideStepTicks(TickSet& ticks, const NoteSpan& span, const NoteSpan& piece);

// Where a slide into a note, or into a piece of it, [start, end) changes.
void addSlideInTicks(TickSet& ticks, std::int64_t start, std::int64_t end, const std::vector<int>& slides);

// Where the slide out that ends the span changes: in the last part of the note it leaves.
void addSlideOutTicks(TickSet& ticks, const NoteSpan& span);

// Where slides into and out of a note [start, end) change.
void addSlideInOutTicks(TickSet& ticks, std::int64_t start, std::int64_t end, const std::vector<int>& slides);

// The pitch bends of a slide into or out of a note whose channel keeps the bend range (12 semitones unless it keeps
// another for good), ending with the centre at `end`; track -1, as the event builder stamps its own later.
void appendSlideInOutBends(PlaybackSequence& sequence, int channel, std::int64_t start, std::int64_t end,
                           const std::vector<int>& slides, int bendRange = 12);

}
