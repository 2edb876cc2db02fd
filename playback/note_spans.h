#pragma once
// The sounding notes of one track as NoteSpan records, from its compiled bars: grace notes, ties, let ring,
// dead and ghost notes, sound duration, staccato, palm mute, strokes, harmonics and the links to the next note
// that hammer-ons and slides make; then the joining of legato runs and the octave doubling of 12-string tracks.
#include "model/note_pitch.h"
#include "playback/note_span.h"

#include "model/score.h"

#include <cstdint>
#include <vector>

namespace tesk {

struct SpanTrack {
    const Track* track = nullptr;
    SpanTiming timing;
    std::int64_t trackEnd = 0; // played tick where ringing notes stop
    bool autoLetRing = false;  // the track's "settings"."autoLetRing": every normal note rings
};

// The spans of one audible track in the order they were started; `length` is raised to every bar end.
std::vector<NoteSpan> collectNoteSpans(const SpanTrack& input, std::int64_t& length);

// Each legato run becomes one sounding note: the chain head takes every joining span as a piece and its end,
// and the joining spans keep no time of their own.
void joinLegatoChains(std::vector<NoteSpan>& spans);

// An octave copy of every span whose pitches all stay within MIDI range an octave up; a ringing span, copy or not,
// stops where a later span strikes its key.
void doubleTwelveStringSpans(std::vector<NoteSpan>& spans);

// A trill step's note value as playback uses it: 1..128, so that 3840 / value is at least 30 ticks.
int playableTrillDuration(int duration);

}
