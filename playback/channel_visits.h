#pragma once
// Where a track's notes visit a channel another track plays as its own (a track whose effect channel is another's
// own bends or glides there between that track's notes). A visit leaves the visitor's bank, program, volume and pan
// on the channel, so the owner's first note there after it sends the owner's own again, and the owner's mix changes
// that fall inside a visit wait for that note instead of reaching the visitor's.
#include "playback/effect_channels.h"
#include "playback/note_rendering.h"
#include "playback/note_span.h"

#include <vector>

namespace tesk {

// One track as the event builder has planned its spans.
struct PlannedTrack {
    int channel = 0; // its own
    int port = 1;
    bool audible = true;
    const std::vector<NoteSpan>* spans = nullptr;
    ChannelPlan* plan = nullptr;
};

// Marks in each track's plan the spans on the track's own channel that come first after another track's visit there
// (SpanChannel::reclaims), and returns for each track the played intervals during which others visit its own channel.
// Tracks that name the same channel of one port as their own share it by design: their notes are no visits.
std::vector<BusyIntervals> markChannelVisits(const std::vector<PlannedTrack>& tracks);

}
