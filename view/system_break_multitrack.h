#pragma once
// Systems of several tracks shown together: every visible track is spaced on its own, their bars are merged
// into one box per bar so that all tracks of a system line up, and the merged bars are broken into systems
// and justified like a single track's.
#include "model/score.h"
#include "model/tie_chain.h"
#include "view/merged_spacing_cache.h"
#include "view/system_break.h"

#include <map>
#include <vector>

namespace tesk::engraving {

// Room for the clef repeated at the start of every system but the first.
inline constexpr double systemClefRoom = 22.0;

struct MultitrackRequest {
    std::vector<int> visibleTracks;
    int availableWidth = 0;
    int currentTrack = 0;       // its line breaks and bar lengths rule
    const AppendCursor* appendCursor = nullptr;  // joins currentTrack's bar appendBar
    int appendBar = -1;
    bool horizontal = false;
    const std::map<int, std::map<int, double>>* lyricWidths = nullptr;  // track -> tick -> widest syllable
    QString musicFont;
    std::vector<int> transpositions;  // per track index: semitones its notation is shown transposed by
    std::vector<bool> chordNames;     // per track index: the track writes its chords' names over their beats
    std::vector<const StruckTies*> struckTies; // per track index: its ties that hold nothing; none when null
    int spacing = 100;
    int progressive = 100;
};

// The merged box of one bar from the visible tracks' spacing of it (the caches must hold the bar).
MeasureBox mergeBar(const Score& score, const std::vector<int>& visibleTracks,
                    const std::map<int, SpacingCache>& trackCaches, int bar, int currentTrack);

// Lays out the visible tracks together; the caches are reused where their bars are still valid and may be null.
SystemLayout layoutMultitrackBars(const Score& score, const MultitrackRequest& request,
                                  std::map<int, SpacingCache>* trackCaches, MergedSpacingCache* merged);

}
