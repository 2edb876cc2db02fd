#pragma once
// Builders of compiled tracks for layout tests: bars, beats and notes as the compiled records hold them, with
// bar and beat starts stamped as the timeline would (bar 1 at tick 960, each voice running on from the bar
// start), so a fixture reads as what it means: TrackBuilder().bar(4, 4).beats(4, played(4, {tab(1, 0)})).
#include "model/defaults.h"
#include "model/measure.h"
#include "model/score.h"
#include "model/ticks.h"

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tesk::testing {

// A normal note on a 1-based string.
inline Note tab(int string, int fret)
{
    Note note;
    note.string = string;
    note.fret = fret;
    note.type = 1;
    return note;
}

inline Note tied(Note note)
{
    note.type = 2;
    return note;
}

// A played beat of the given duration value (4 = quarter) holding the notes.
inline Beat played(int value, std::initializer_list<Note> notes)
{
    Beat beat;
    beat.durationValue = value;
    beat.status = 1;
    beat.notes = notes;
    return beat;
}

inline Beat rested(int value)
{
    Beat beat;
    beat.durationValue = value;
    beat.status = 2;
    return beat;
}

inline Beat dotted(Beat beat)
{
    beat.isDotted = true;
    return beat;
}

inline Beat tuplet(Beat beat, int enters, int times)
{
    beat.tupletEnters = enters;
    beat.tupletTimes = times;
    return beat;
}

class TrackBuilder {
public:
    // Standard tuning, string 1 the highest: E4 B3 G3 D3 A2 E2 and, beyond six, lower fourths.
    explicit TrackBuilder(int strings = 6)
    {
        static constexpr int standard[] = {64, 59, 55, 50, 45, 40};
        track_.stringCount = strings;
        for (int s = 0; s < strings; ++s)
            track_.tuning.push_back(s < 6 ? standard[s] : 40 - 5 * (s - 5));
    }

    TrackBuilder& percussion()
    {
        track_.isPercussionTrack = true;
        return *this;
    }

    TrackBuilder& bar(int numerator = 4, int denominator = 4)
    {
        Measure measure;
        measure.numerator = numerator;
        measure.denominator = denominator;
        measure.start = track_.measures.empty() ? firstBarTick
                                                : track_.measures.back().start + track_.measures.back().length;
        measure.length = static_cast<int>(barTicks(numerator, denominator));
        if (!track_.measures.empty())
            measure.keyAccidentals = track_.measures.back().keyAccidentals;
        track_.measures.push_back(std::move(measure));
        voice_ = 0;
        next_[0] = next_[1] = track_.measures.back().start;
        return *this;
    }

    TrackBuilder& voice(int index)
    {
        voice_ = index;
        return *this;
    }

    // Appends a beat to the current voice; its start and ticks follow from the voice's earlier beats.
    TrackBuilder& beat(Beat added)
    {
        added.voice = voice_;
        added.start = next_[voice_];
        added.ticks = added.status == 0 ? 0
                                         : static_cast<int>(durationTicks(added.durationValue, added.isDotted,
                                                                          added.tupletEnters, added.tupletTimes));
        next_[voice_] += added.ticks;
        auto& beats = track_.measures.back().beats;
        // Voice 0's beats come first in a compiled bar.
        auto at = beats.end();
        if (voice_ == 0)
            for (at = beats.begin(); at != beats.end() && at->voice == 0; ++at) {
            }
        const auto inserted = beats.insert(at, std::move(added));
        lastBeat_ = static_cast<std::size_t>(inserted - beats.begin());
        return *this;
    }

    TrackBuilder& beats(int count, const Beat& each)
    {
        for (int i = 0; i < count; ++i)
            beat(each);
        return *this;
    }

    // The bar being built, for the few fields a fixture sets by hand.
    Measure& last() { return track_.measures.back(); }
    Beat& lastBeat() { return last().beats.at(lastBeat_); }
    Track& track() { return track_; }
    Track build() const { return track_; }

private:
    Track track_;
    int voice_ = 0;
    int next_[2] = {0, 0};
    std::size_t lastBeat_ = 0;
};

// A score holding the given tracks (which must have the same bar count).
inline Score scoreOf(std::vector<Track> tracks)
{
    Score score(tesk::editing::blankScore());
    score.barCount = tracks.empty() ? 0 : static_cast<int>(tracks.front().measures.size());
    score.tracks = std::move(tracks);
    return score;
}

}
